#pragma once
// The journal book window "仕訳日記帳": a view over JournalBookModel with the month bar, the grid
// of the month's journal rows (merged dates and slip numbers, the slip kind drawn in the last
// column), the slip menu and the conversion of ticked ledger rows into a transfer slip.

#include "books/forms/bookdialog.h"
#include "books_reports/core/journalbook.h"

#include <functional>

class QMenu;

namespace sora {

class JournalTableModel;

class TNikiF : public BookDialog {
    Q_OBJECT

public:
    TNikiF(AppContext& ctx, QWidget* parent = nullptr);

    // The grid (grid()) reads its cells from the model as they are shown (a month can hold tens
    // of thousands of rows).
    JournalBookModel& model() { return model_; }
    QMenu* slipMenu() const { return slipMenu_; }
    QAction* convertAction() const { return convertAction_; }
    QToolButton* saveButton() const { return saveButton_; }
    QToolButton* cancelButton() const { return cancelButton_; }

    void refresh();
    // A click on a grid row (model row), as the mouse gives it.
    void rowClicked(int modelRow);

public Q_SLOTS:
    void PrintClick();
    void SaveClick();
    void CancelClick();
    void ConvertClick();

protected:
    // Unsaved ticks of a conversion: asks before the window closes.
    bool canClose() override { return model_.canClose(); }
    void showEvent(QShowEvent* event) override;

private:
    void buildMenus();
    void fillGrid();
    void paintTicks();
    void updateCommands();
    void onPeriodChanged();
    void gridContextMenu(const QPoint& pos);
    void runSlipCommand(const std::function<bool()>& command);

    JournalBookModel model_;

    QMenu* slipMenu_ = nullptr;
    QAction* newSlipAction_ = nullptr;
    QAction* viewAction_ = nullptr;
    QAction* copyAction_ = nullptr;
    QAction* convertAction_ = nullptr;
    QToolButton* cancelButton_ = nullptr;
    QToolButton* saveButton_ = nullptr;
    JournalTableModel* table_ = nullptr;
};

// Opens the journal book modally.
void OpenJournalBook(QWidget* parent, AppContext& ctx);

} // namespace sora
