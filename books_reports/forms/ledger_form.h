#pragma once
// The general ledger window "元帳": a view over LedgerModel. The top panel holds the department
// and account selectors, the period bar and the icon buttons; the grid lists the lines under the
// carried-forward row, the totals row stays fixed below it; with the simple-edit option a bottom
// panel holds the calendar, the department and account trees and the description list.

#include "books/forms/bookdialog.h"
#include "books_reports/core/ledger.h"

#include <functional>

class QLabel;
class QMenu;
class QSplitter;
class QStackedWidget;
class QTableWidget;

namespace sora {

class CalendarPanel;
class TreeCombo;
class TreePicker;

class TMotoTyo_f : public BookDialog {
    Q_OBJECT

public:
    TMotoTyo_f(AppContext& ctx, QWidget* parent = nullptr);
    ~TMotoTyo_f() override;

    LedgerModel& model() { return model_; }

    // The widgets, for tests.
    QTableWidget* footer() const { return footer_; }
    TreeCombo* departmentCombo() const { return deptCombo_; }
    TreeCombo* accountCombo() const { return accountCombo_; }
    QWidget* bottomPanel() const { return bottom_; }
    QStackedWidget* pickers() const { return pickers_; }
    CalendarPanel* calendarPanel() const { return calendar_; }
    QTableWidget* descriptionList() const { return descriptions_; }
    QToolButton* trashButton() const { return trashButton_; }
    QToolButton* printButton() const { return printButton_; }
    QToolButton* newSlipButton() const { return newSlipButton_; }
    QLabel* slipRowLabel() const { return slipRowLabel_; }
    QMenu* editMenu() const { return editMenu_; }

    // The grid row of a model row (row 1, the carried-forward row, is grid row 0).
    static int GridRow(int modelRow) { return modelRow - 1; }
    // Shows the model again.
    void refresh();
    // Puts the cursor on a cell of the model grid as a click would.
    void goToCell(int modelRow, int column);
    // Commits an edited cell (the grid's editor calls this).
    void cellEdited(int modelRow, int column, const QString& text);
    void beginEdit(int modelRow, int column);

public Q_SLOTS:
    void PrintClick();
    void TrashClick();
    void NewSlipClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildMenus();
    void buildTop(QWidget* top);
    void buildBottom();
    void buildKeys();
    void fillGrid();
    void fillFooter();
    void applyPreferences();
    void applyColumnWidths();
    void syncPeriodBar();
    void onPeriodChanged();
    void onCurrentCellChanged(int row, int column);
    void onSelectionChanged();
    void updatePanels();
    void updateMenus();
    void showDescriptions();
    void gridContextMenu(const QPoint& pos);
    void headerContextMenu(const QPoint& pos);
    void descriptionContextMenu(const QPoint& pos);
    void writePreference(const std::function<void()>& write);
    void runRowCommand(const std::function<void()>& command);
    // A pick in the calendar, a tree or the description list for the current row: the grid is
    // shown again with the cursor in the column the pick returns (none when refused).
    void pickForCurrentRow(const std::function<int()>& pick);
    void reportError(const std::exception& e);
    QWidget* openEditor() const;

    LedgerModel model_;

    QWidget* top_ = nullptr;
    TreeCombo* deptCombo_ = nullptr;
    TreeCombo* accountCombo_ = nullptr;
    QToolButton* trashButton_ = nullptr;
    QToolButton* printButton_ = nullptr;
    QToolButton* newSlipButton_ = nullptr;
    QLabel* slipRowLabel_ = nullptr;
    QSplitter* splitter_ = nullptr;
    // The lines are drawn from the model as they come into view: a grid model over LedgerModel.
    class GridModel;
    GridModel* gridModel_ = nullptr;
    QTableWidget* footer_ = nullptr;
    QWidget* bottom_ = nullptr;
    CalendarPanel* calendar_ = nullptr;
    QStackedWidget* pickers_ = nullptr;
    TreePicker* deptTree_ = nullptr;
    TreePicker* accountTree_ = nullptr;
    QTableWidget* descriptions_ = nullptr;

    QMenu* editMenu_ = nullptr;
    QList<QAction*> inCellActions_; // 元に戻す, 切り取り, コピー, 貼り付け, 全て選択, 摘要辞書登録
    QAction* rowSeparator_ = nullptr;
    QAction* insertAction_ = nullptr;
    QAction* addAction_ = nullptr;
    QAction* cutAction_ = nullptr;
    QAction* copyAction_ = nullptr;
    QAction* pasteAction_ = nullptr;
    QAction* deleteAction_ = nullptr;
    QList<QAction*> fontActions_;
    QList<QAction*> cellActions_;
};

// Opens the general ledger modally on the account of LedgerAccountId (the main menu sets 1, the
// cash account).
void OpenLedger(QWidget* parent, AppContext& ctx);

} // namespace sora
