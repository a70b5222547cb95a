/*
 * Keeps a department tree and a department grid on the same entry and routes every edit through
 * DepartmentsEditor. reload() rebuilds the editor, then the tree and the grid from it. Choosing a
 * cell selects its tree node, and choosing a node selects its cell. filling_ and syncing_ stop
 * each refill or programmatic selection from bouncing back through the signals. Pop-up menus, from
 * a right click, the menu key or Shift+F10, list the editor's entries for the current cell.
 * runCommand asks for values, runs the command, reloads and emits chartChanged.
 */
#include "settings/forms/departments_page.h"

#include "books/core/caches.h"
#include "books/core/context.h"
#include "slips/forms/inputdialog_form.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QShortcut>
#include <QSplitter>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace sora {

namespace {

// Holds the node's image code from FillDepartmentTree, read as its identity. Below 10 it is a
// kind, 10+n is class n, 100+n is sub-group n, and 1000+id is a department.
constexpr int kCodeRole = Qt::UserRole;
// The image of the top-level node a node hangs under, so equal class or sub-group numbers under
// different kinds can be told apart.
constexpr int kKindRole = Qt::UserRole + 1;

const QColor kTitleShade(192, 220, 192);

} // namespace

DepartmentsPage::DepartmentsPage(AppContext& ctx, QWidget* parent)
    : QWidget(parent), ctx_(ctx), editor_(ctx) {
    // The default asker puts the request's text into HandOverText, shows the dialog 200,100 from
    // the window's top-left and returns what it left there.
    asker_ = [this](const InputRequest& request) {
        ctx_.hand.HandOverText = request.text;
        ShowInputDialog(this, ctx_, request, window()->geometry().topLeft() + QPoint(200, 100));
        return ctx_.hand.HandOverText;
    };

    auto* layout = new QVBoxLayout(this);
    auto* hint = new QLabel(editor_.editable()
                                ? QStringLiteral("右クリック（またはメニューキー、Shift+"
                                                 "F10）で、選んだ欄の追加・訂正・削除ができます")
                                : QStringLiteral("この会期は編集できません"),
                            this);
    layout->addWidget(hint);

    auto* split = new QSplitter(Qt::Horizontal, this);
    tree_ = new QTreeWidget(split);
    tree_->setHeaderHidden(true);
    tree_->setAccessibleName(QStringLiteral("部門の一覧"));
    // The tree never opens its own menu; ContextMenu events reach eventFilter through the viewport
    // (mouse) or the widget (keyboard).
    tree_->setContextMenuPolicy(Qt::PreventContextMenu);
    tree_->viewport()->installEventFilter(this);
    tree_->installEventFilter(this);

    grid_ = new QTableWidget(split);
    grid_->setAccessibleName(QStringLiteral("部門設定"));
    grid_->setColumnCount(deptcol::Count);
    grid_->setHorizontalHeaderLabels(DepartmentGridHeaders());
    const QVector<int> widths = DepartmentGridWidths();
    for (int c = 0; c < deptcol::Count; ++c) {
        // A set width of 0 hides the column.
        if (widths.at(c) == 0)
            grid_->setColumnHidden(c, true);
        else
            grid_->setColumnWidth(c, widths.at(c));
    }
    grid_->horizontalHeader()->setStretchLastSection(false);
    grid_->verticalHeader()->setDefaultSectionSize(24);
    grid_->verticalHeader()->hide();
    // Cells are never edited in place; changes come only from the pop-up commands and the "表示"
    // check box.
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid_->setTabKeyNavigation(false);
    grid_->setWordWrap(false);
    grid_->viewport()->installEventFilter(this);
    grid_->installEventFilter(this);
    split->addWidget(tree_);
    split->addWidget(grid_);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({240, 760});
    layout->addWidget(split, 1);

    auto* shiftF10 = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), this);
    shiftF10->setContext(Qt::WidgetWithChildrenShortcut);
    // From the tree, the grid first moves to the chosen node's cell, so the menu acts on that
    // cell.
    connect(shiftF10, &QShortcut::activated, this, [this] {
        if (tree_->hasFocus()) {
            treeNodeChosen(tree_->currentItem());
            grid_->setFocus();
        }
        popupAtCurrent();
    });

    connect(grid_, &QTableWidget::currentCellChanged, this,
            [this](int row, int column, int, int) { gridCellChanged(row, column); });
    // Also fires for fillGrid's own items and check states; shownToggled drops those through
    // filling_.
    connect(grid_, &QTableWidget::itemChanged, this,
            [this](QTableWidgetItem* item) { shownToggled(item->row(), item->column()); });
    // A node chosen by the user (not by the grid) selects its cell.
    connect(tree_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { treeNodeChosen(item); });
    connect(tree_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { treeNodeChosen(item); });

    reload();
}

void DepartmentsPage::reload() {
    // Keeps the selected cell (-1 becomes 0) and clamps the row to the new count, e.g. row 7 with
    // 5 rows left goes to row 4.
    const int row = std::max(0, grid_->currentRow());
    const int column = std::max(0, grid_->currentColumn());
    editor_.rebuild();
    fillTree();
    fillGrid();
    if (grid_->rowCount() > 0)
        grid_->setCurrentCell(std::min(row, grid_->rowCount() - 1), column);
}

void DepartmentsPage::fillTree() {
    // Blocks treeNodeChosen while nodes are added and the first one is selected.
    syncing_ = true;
    tree_->clear();
    const QVector<TreeNode> nodes = FillDepartmentTree(ctx_, 0);
    QVector<QTreeWidgetItem*> items;
    int kind = 0;
    for (const TreeNode& n : nodes) {
        QTreeWidgetItem* item =
            n.parent < 0 ? new QTreeWidgetItem(tree_) : new QTreeWidgetItem(items.at(n.parent));
        if (n.parent < 0)
            kind = n.image;
        item->setText(0, n.text);
        item->setData(0, kCodeRole, n.image);
        item->setData(0, kKindRole, kind);
        items.push_back(item);
    }
    tree_->expandAll();
    if (tree_->topLevelItemCount() > 0)
        tree_->setCurrentItem(tree_->topLevelItem(0));
    syncing_ = false;
}

void DepartmentsPage::fillGrid() {
    filling_ = true;
    const DepartmentGrid& g = editor_.grid();
    grid_->clearSpans();
    // Dropping to zero rows first discards every old item before the new count is set.
    grid_->setRowCount(0);
    grid_->setRowCount(static_cast<int>(g.rows.size()));
    const bool editable = editor_.editable();
    for (int r = 0; r < g.rows.size(); ++r) {
        const DepartmentGridRow& row = g.rows.at(r);
        for (int c = 0; c < deptcol::Count; ++c) {
            auto* item = new QTableWidgetItem(row.cells.at(c));
            if (c < deptcol::Shown)
                item->setToolTip(row.cells.at(c));
            Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            // Only department rows (id > 0) get a box; it shows its state even when the books may
            // not be edited, but can be ticked only when they may.
            if (c == deptcol::Shown && row.id > 0) {
                if (editable)
                    flags |= Qt::ItemIsUserCheckable;
                item->setCheckState(row.shown ? Qt::Checked : Qt::Unchecked);
            }
            item->setFlags(flags);
            // Shades the title cell of the first row of each kind.
            if (c == deptcol::Title && row.kindFirst)
                item->setBackground(kTitleShade);
            else
                item->setBackground(Qt::white);
            grid_->setItem(r, c, item);
        }
    }
    for (const GridSpan& s : g.spans)
        grid_->setSpan(s.row, s.column, s.rows, s.columns);
    // The name columns widen to their longest text (never narrower than their set width).
    const QVector<int> widths = DepartmentGridWidths();
    const QFontMetrics fm(grid_->font());
    for (int c = deptcol::Kind; c < deptcol::Shown; ++c) {
        int wanted = widths.at(c);
        for (const DepartmentGridRow& row : g.rows) {
            // A text shared by columns 2 and 3 has both widths.
            const bool shared = c == deptcol::SubGroup && row.id > 0 && !row.hasSubGroup();
            if (!shared)
                wanted = std::max(wanted, fm.horizontalAdvance(row.cells.at(c)) + 16);
        }
        grid_->setColumnWidth(c, wanted);
    }
    filling_ = false;
}

QMenu* DepartmentsPage::prepareMenu(int row, int column) {
    if (row < 0 || column < 0)
        return nullptr;
    // runCommand reads the current cell, so the menu's cell must be made current first.
    if (grid_->currentRow() != row || grid_->currentColumn() != column)
        grid_->setCurrentCell(row, column);
    const QVector<DepartmentMenuEntry> entries = editor_.menuEntries(row, column);
    if (entries.isEmpty())
        return nullptr;
    // Only the latest menu is kept; the page owns it and deletes the previous one.
    delete menu_;
    menu_ = new QMenu(this);
    for (const DepartmentMenuEntry& e : entries) {
        QAction* a = menu_->addAction(e.caption);
        const DepartmentCommand command = e.command;
        connect(a, &QAction::triggered, this, [this, command] { runCommand(command); });
    }
    return menu_;
}

void DepartmentsPage::popupAt(int row, int column, const QPoint& globalPos) {
    if (QMenu* menu = prepareMenu(row, column))
        menu->popup(globalPos);
}

void DepartmentsPage::popupAtCurrent() {
    const int row = grid_->currentRow();
    const int column = grid_->currentColumn();
    if (row < 0 || column < 0)
        return;
    const QRect cell = grid_->visualRect(grid_->model()->index(row, column));
    popupAt(row, column, grid_->viewport()->mapToGlobal(cell.center()));
}

void DepartmentsPage::runCommand(DepartmentCommand command) {
    const int row = grid_->currentRow();
    const int column = grid_->currentColumn();
    if (row < 0 || column < 0)
        return;
    const DepartmentInput in = editor_.inputFor(command, row, column);
    QString result;
    // Commands without labels run without asking; an empty answer cancels the command.
    if (!in.labels.isEmpty()) {
        InputRequest request;
        request.caller = QStringLiteral("環境");
        request.labels = in.labels;
        request.text = in.text;
        request.addMode = in.addMode;
        result = asker_(request);
        if (result.isEmpty())
            return;
    }
    // When run reports no change there is no reload and no signal.
    if (!editor_.run(command, row, column, result))
        return;
    reload();
    Q_EMIT chartChanged();
}

void DepartmentsPage::shownToggled(int row, int column) {
    if (filling_ || column != deptcol::Shown)
        return;
    editor_.toggleShown(row);
    // The box shows what the books hold, whether the change was made or refused.
    filling_ = true;
    const DepartmentGrid& g = editor_.grid();
    if (row < g.rows.size())
        grid_->item(row, column)->setCheckState(g.rows.at(row).shown ? Qt::Checked : Qt::Unchecked);
    filling_ = false;
    // fillTree selects the first node, so the tree is then moved back to the current cell's node.
    fillTree();
    gridCellChanged(grid_->currentRow(), grid_->currentColumn());
    Q_EMIT chartChanged();
}

void DepartmentsPage::gridCellChanged(int row, int column) {
    // A cell changed by a refill or by treeNodeChosen must not move the tree.
    if (filling_ || syncing_ || row < 0 || row >= editor_.grid().rows.size())
        return;
    const DepartmentGridRow& r = editor_.grid().rows.at(row);
    switch (column) {
    case deptcol::Kind:
    case deptcol::Title:
        selectTreeNode(r.kind);
        break;
    case deptcol::Class:
        // E.g. class 3 under kind 2 is code 13, looked for among nodes whose kind is 2.
        selectTreeNode(10 + r.classNo, r.kind);
        break;
    case deptcol::SubGroup:
        // Without a sub-group the department node itself stands for column SubGroup, where its
        // text sits.
        selectTreeNode(r.hasSubGroup() ? 100 + r.subNo : 1000 + r.id, r.kind);
        break;
    case deptcol::Department:
    case deptcol::Short:
    case deptcol::Shown:
        if (r.id > 0)
            selectTreeNode(1000 + r.id, r.kind);
        break;
    default:
        break;
    }
}

void DepartmentsPage::selectTreeNode(int code, int parentKind) {
    QTreeWidgetItemIterator it(tree_);
    // Walks every node depth-first; the first one matching code and, when given, kind is selected.
    for (; *it; ++it) {
        QTreeWidgetItem* item = *it;
        if (item->data(0, kCodeRole).toInt() != code)
            continue;
        if (parentKind > 0 && item->data(0, kKindRole).toInt() != parentKind)
            continue;
        syncing_ = true;
        tree_->setCurrentItem(item);
        tree_->scrollToItem(item);
        syncing_ = false;
        return;
    }
}

void DepartmentsPage::treeNodeChosen(QTreeWidgetItem* item) {
    if (!item || syncing_)
        return;
    const int code = item->data(0, kCodeRole).toInt();
    const int kind = item->data(0, kKindRole).toInt();
    const QVector<DepartmentGridRow>& rows = editor_.grid().rows;
    int row = -1;
    int column = 0;
    // The first matching row wins, e.g. code 1005 finds the row of department 5. A department with
    // no sub-group is selected in column SubGroup, where its name is shown.
    for (int i = 0; i < rows.size() && row < 0; ++i) {
        const DepartmentGridRow& r = rows.at(i);
        if (code < 10 && r.kind == code) {
            row = i;
            column = deptcol::Kind;
        } else if (code > 10 && code < 100 && r.kind == kind && r.classNo == code - 10) {
            row = i;
            column = deptcol::Class;
        } else if (code > 100 && code < 1000 && r.kind == kind && r.subNo == code - 100) {
            row = i;
            column = deptcol::SubGroup;
        } else if (code > 1000 && r.id == code - 1000) {
            row = i;
            column = r.hasSubGroup() ? deptcol::Department : deptcol::SubGroup;
        }
    }
    if (row < 0)
        return;
    // Keeps gridCellChanged from moving the tree back.
    syncing_ = true;
    grid_->setCurrentCell(row, column);
    grid_->scrollTo(grid_->model()->index(row, column));
    syncing_ = false;
}

bool DepartmentsPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ContextMenu) {
        auto* e = static_cast<QContextMenuEvent*>(event);
        if (watched == grid_->viewport() || watched == grid_) {
            // A mouse click opens the menu of the cell under the pointer, at the pointer; the menu
            // key and other reasons open it at the current cell's centre. The event is consumed
            // either way.
            if (e->reason() == QContextMenuEvent::Mouse && watched == grid_->viewport()) {
                const QModelIndex index = grid_->indexAt(e->pos());
                if (index.isValid()) {
                    grid_->setFocus();
                    popupAt(index.row(), index.column(), e->globalPos());
                }
            } else {
                popupAtCurrent();
            }
            return true;
        }
        if (watched == tree_->viewport() || watched == tree_) {
            // A right click on the tree selects the clicked node, moves the grid to its cell and
            // opens that cell's menu.
            if (e->reason() == QContextMenuEvent::Mouse && watched == tree_->viewport()) {
                if (QTreeWidgetItem* item = tree_->itemAt(e->pos()))
                    tree_->setCurrentItem(item);
            }
            treeNodeChosen(tree_->currentItem());
            popupAtCurrent();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace sora
