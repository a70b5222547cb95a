#pragma once
// The pages of the settlement view. Pages 1 to 5 show a statement's rows for a department kind
// (with the kind tabs where the statement has them); the inventory page adds its one-line note,
// the budget page lets the user type the amount of a line, choose the lines, show all lines and
// set the year printed in the header. Pages 6 to 8 are the document pages.

#include "books/core/context.h"

#include <QWidget>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidgetItem;
class QVBoxLayout;

namespace sora {

class KindTabs;
class ReportGridView;

class SettlementPage : public QWidget {
    Q_OBJECT
public:
    SettlementPage(AppContext& ctx, int page, QWidget* parent);
    int pageNo() const { return page_; }
    // Whether "印刷" prints this page.
    virtual bool printable() const { return false; }
    // Fills the print hand-over values; false when there is nothing to print.
    virtual bool preparePrint(const QString& dateText) {
        (void)dateText;
        return false;
    }

protected:
    AppContext& ctx_;
    int page_;
};

// Pages 1 to 5: the statement grid of the selected kind.
class StatementPage : public SettlementPage {
    Q_OBJECT
public:
    StatementPage(AppContext& ctx, int page, QWidget* parent);
    bool printable() const override { return true; }
    bool preparePrint(const QString& dateText) override;

    KindTabs* kindTabs() const { return tabs_; }
    ReportGridView* gridView() const { return grid_; }
    int kind() const { return kind_; }
    // Shows a kind (99 = all departments); false when the page has no tab for it.
    bool selectKind(int kind);
    // Computes the rows again and shows them.
    virtual void refresh();

protected:
    // Called when the kind changes, before the rows are computed.
    virtual void kindChanged() {}
    virtual bool showAll() const { return false; }
    void showRows();

    KindTabs* tabs_ = nullptr;
    QHBoxLayout* bar_ = nullptr;
    QVBoxLayout* layout_ = nullptr;
    ReportGridView* grid_ = nullptr;
    int kind_ = 1;
};

// Page 4: the inventory and its note of the kind, saved with its own buttons.
class InventoryPage : public StatementPage {
    Q_OBJECT
public:
    InventoryPage(AppContext& ctx, QWidget* parent);
    QLineEdit* noteEdit() const { return note_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }
    void saveNote();
    void cancelNote();

protected:
    void kindChanged() override;

private:
    void loadNote();
    QLineEdit* note_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* cancel_ = nullptr;
    bool loading_ = false;
};

// Page 5: the budget of the kind.
class BudgetPage : public StatementPage {
    Q_OBJECT
public:
    BudgetPage(AppContext& ctx, QWidget* parent);
    QCheckBox* showAllBox() const { return showAll_; }
    QLineEdit* yearEdit() const { return year_; }
    QLabel* editHint() const { return hint_; }
    void refresh() override;

    // The line key of a grid row ("" for a heading or a total).
    QString keyOf(int gridRow) const;
    // Whether the amount and choice of a grid row may be changed.
    bool rowEditable(int gridRow) const;
    // Types an amount into a row (as finishing the cell's editor does); false when refused.
    bool typeAmount(int gridRow, const QString& text);
    // Ticks or clears a row's check box.
    bool setChosen(int gridRow, bool chosen);

protected:
    bool showAll() const override;

private:
    void itemChanged(QTableWidgetItem* item);
    void currentCellChanged(int row, int column);
    QCheckBox* showAll_ = nullptr;
    QLineEdit* year_ = nullptr;
    QLabel* hint_ = nullptr;
    bool filling_ = false;
};

// The document pages, each made by its own function (placeholders until their editors exist).
SettlementPage* MakeConfirmationPage(AppContext& ctx, QWidget* parent);
SettlementPage* MakeBusinessReportPage(AppContext& ctx, QWidget* parent);
SettlementPage* MakeSubmissionLetterPage(AppContext& ctx, QWidget* parent);

// The page of a tab position + 1.
SettlementPage* MakeSettlementPage(AppContext& ctx, int page, QWidget* parent);

} // namespace sora
