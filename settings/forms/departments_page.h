#pragma once
// The page "部門設定" of the environment settings: the department tree beside the department
// grid (kinds, classes, sub-groups, departments, short names, settlement titles, "表示"), kept on
// the same entry. The grid's pop-up menu (right click, the menu key or Shift+F10) offers the
// commands of the selected cell; names are typed into the input dialog in its several-value
// mode. Every change is an operation of DepartmentsEditor; chartChanged() follows each one.

#include "settings/core/departments_edit.h"
#include "slips/core/inputdialog.h"

#include <QWidget>

#include <functional>

class QMenu;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace sora {

class AppContext;

class DepartmentsPage : public QWidget {
    Q_OBJECT

public:
    // Asks for the values of a request and gives back what the dialog left in HandOverText (the
    // empty text when nothing is to be done).
    using InputAsker = std::function<QString(const InputRequest&)>;

    DepartmentsPage(AppContext& ctx, QWidget* parent = nullptr);

    // Replaces the input dialog (tests answer without a window).
    void setInputAsker(InputAsker asker) { asker_ = std::move(asker); }

    // Fills the tree and the grid again from the caches, keeping the selected cell.
    void reload();

    // The pop-up menu of a cell with the entries offered there (selecting that cell first), or
    // null when none is offered (nothing may be edited, or the cell has no command).
    QMenu* prepareMenu(int row, int column);
    // Runs one command on the selected cell, asking for its values first.
    void runCommand(DepartmentCommand command);

    const DepartmentsEditor& editor() const { return editor_; }
    QTableWidget* grid() const { return grid_; }
    QTreeWidget* tree() const { return tree_; }

Q_SIGNALS:
    // The department structure changed (the opening-balance page shows the kinds).
    void chartChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillTree();
    void fillGrid();
    void popupAt(int row, int column, const QPoint& globalPos);
    void popupAtCurrent();
    void gridCellChanged(int row, int column);
    void treeNodeChosen(QTreeWidgetItem* item);
    void selectTreeNode(int code, int parentKind = 0);
    void shownToggled(int row, int column);

    AppContext& ctx_;
    DepartmentsEditor editor_;
    InputAsker asker_;
    QTreeWidget* tree_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QMenu* menu_ = nullptr;
    bool filling_ = false;
    bool syncing_ = false;
};

} // namespace sora
