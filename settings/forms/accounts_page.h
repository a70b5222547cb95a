#pragma once
// The pages "科目設定" (the account tree beside the account grid, with the pop-up commands that
// add, rename and delete) and "科目分類" (the read-only list of account categories) of the
// environment settings. Both are thin views over settings/core/accounts_edit; every change goes
// through its operations and is followed by chartChanged().

#include "settings/core/accounts_edit.h"
#include "slips/core/inputdialog.h"

#include <QPoint>
#include <QWidget>

#include <functional>

class QLabel;
class QMenu;
class QTableWidget;
class QTableWidgetItem;

namespace sora {

class ActivityLinePanel;
class AppContext;
class TreePicker;

class AccountsPage : public QWidget {
    Q_OBJECT

public:
    // Asks the user for the names of a command and returns what the input dialog leaves in
    // HandOverText (empty: nothing to do). The default shows the input dialog in its
    // several-value mode; tests put in their own.
    using ValueAsker = std::function<QString(const InputRequest&)>;

    AccountsPage(AppContext& ctx, QWidget* parent = nullptr);

    void setValueAsker(ValueAsker ask) { ask_ = std::move(ask); }

    // Rebuilds the tree and the grid from the caches (after a change made elsewhere).
    void rebuild();

    TreePicker* tree() const { return tree_; }
    QTableWidget* grid() const { return grid_; }
    const QVector<AccountGridRow>& rows() const { return rows_; }
    // The strip of the current account's line of the NPO activity statement.
    ActivityLinePanel* activityLine() const { return activity_; }

    // The pop-up entries of the current cell; empty when the books may not be edited.
    QVector<PopUpEntry> offeredEntries() const;
    // Runs a pop-up command on the current cell; true when the chart changed.
    bool runCommand(int tag);
    // Builds the pop-up menu of the current cell (nullptr when nothing is offered); the caller
    // owns it. Public for tests, which look at it without showing it.
    QMenu* makePopUpMenu();
    // The cell a click on an empty cell of column 1 or 2 goes back to.
    QPoint lastValidCell() const { return lastValid_; }

Q_SIGNALS:
    // The chart of accounts changed (an account added, renamed, deleted or a flag toggled).
    void chartChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillGrid();
    void selectCell(int row, int column);
    void treeNodeChanged();
    void gridCellChanged(int row, int column);
    void gridCellPressed(int row, int column);
    void gridItemChanged(QTableWidgetItem* item);
    void openPopUp(const QPoint& globalPos);
    QPoint popUpPosition() const;
    QString askValues(const InputRequest& request);

    AppContext& ctx_;
    ValueAsker ask_;
    TreePicker* tree_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QLabel* hint_ = nullptr;
    ActivityLinePanel* activity_ = nullptr;
    QVector<AccountGridRow> rows_;
    QPoint lastValid_; // x = column, y = row
    bool filling_ = false;
    bool syncing_ = false;
};

class CategoriesPage : public QWidget {
    Q_OBJECT

public:
    CategoriesPage(AppContext& ctx, QWidget* parent = nullptr);

    // Refills the list from the caches (also done each time the page is shown).
    void rebuild();
    QTableWidget* grid() const { return grid_; }

Q_SIGNALS:
    // Never emitted: the categories' names are changed on the page "科目設定". Declared so that
    // every page of the chart offers the same signal.
    void chartChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    AppContext& ctx_;
    QTableWidget* grid_ = nullptr;
};

} // namespace sora
