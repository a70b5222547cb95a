#pragma once
// The aggregation list "売上･仕入･経費集計": the per-category lists by day or by month with their
// totals, and the by-business list "事業別集計一覧表". Double-clicking an account cell of a
// monthly list opens that account's general ledger for the month; the lists export as CSV.

#include "books/core/context.h"
#include "books/core/period.h"
#include "books_reports/core/aggregation.h"

#include <QDialog>

#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace sora {

class FrozenLastRow;
class PeriodBarWidget;
class ReportGridView;
class TreeCombo;

class TSyukei1_f : public QDialog {
    Q_OBJECT

public:
    explicit TSyukei1_f(AppContext& ctx, QWidget* parent = nullptr);

    TreeCombo* departmentCombo() const { return dept_; }
    QComboBox* listCombo() const { return list_; }
    QComboBox* kindCombo() const { return kind_; }
    PeriodBarWidget* periodBar() const { return bar_; }
    ReportGridView* categoryGrid() const { return grid_; }
    ReportGridView* businessGrid() const { return grid1_; }
    QPushButton* printButton() const { return printButton_; }
    QAction* printAction() const { return printAction_; }
    const CategoryList& categoryList() const { return category_; }
    const BusinessList& businessList() const { return business_; }
    bool businessShown() const;

    // Rebuilds the shown list from the current choices.
    void ItiranView();
    // Opens the general ledger of the account of a grid column (1-based grid row and column of
    // the per-category list); false when the cell is no account cell or the ledger may not open.
    bool openLedger(int gridRow, int column);
    void PrintClick();
    // Asks for a file and writes the shown list as CSV; the chooser can be replaced (tests).
    void CsvExportClick();
    void setSaveFileChooser(std::function<QString()> chooser) { chooser_ = std::move(chooser); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    void listChosen(int item);
    void applyCategoryWidths();
    void styleBusinessGrid();

    AppContext& ctx_;
    TreeCombo* dept_ = nullptr;
    QComboBox* list_ = nullptr;
    QLabel* kindLabel_ = nullptr;
    QComboBox* kind_ = nullptr;
    PeriodBarWidget* bar_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    ReportGridView* grid_ = nullptr;
    ReportGridView* grid1_ = nullptr;
    FrozenLastRow* total_ = nullptr;
    QPushButton* printButton_ = nullptr;
    QAction* printAction_ = nullptr;
    CategoryList category_;
    BusinessList business_;
    int item_ = 0;
    bool applyingWidths_ = false;
    bool printing_ = false;
    std::function<QString()> chooser_;
};

// Opens the aggregation list modally.
void OpenAggregationList(QWidget* parent, AppContext& ctx);

} // namespace sora
