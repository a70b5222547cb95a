/*
 * Shows the chart-of-accounts settings as two views that follow each other: a tree of nodes and a
 * grid built from rows_, the rows that AccountGridRows returns. Moving in either view selects the
 * matching place in the other. Two flags stop the echo that this would cause: syncing_ is set
 * while one view moves the other, and filling_ is set while the grid is refilled or a check box is
 * reset. Commands from the pop-up menu, and clicks on check boxes, change the chart through the
 * books functions. The grid is then reloaded from the context and chartChanged is emitted.
 * CategoriesPage lists the categories read-only and reloads them every time it is shown.
 */
#include "settings/forms/accounts_page.h"

#include "books/core/caches.h"
#include "books/core/context.h"
#include "books/forms/treepicker.h"
#include "settings/forms/activity_line_panel.h"
#include "slips/forms/inputdialog_form.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace sora {

namespace {

// Draws the check box of a cell in its middle and toggles it with a click anywhere on the box or
// with Space, as the check-box cells of a business grid do.
class CenteredCheckDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // First draws the cell's background and selection, with neither text nor the style's own
    // left-aligned indicator, and then draws the check indicator centred on the cell.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QVariant state = index.data(Qt::CheckStateRole);
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        opt.text.clear();
        const QWidget* w = option.widget;
        QStyle* style = w ? w->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
        // A cell with no check state, such as a non-account row outside the category-debit column,
        // gets only its background.
        if (!state.isValid())
            return;
        QStyleOptionViewItem box = option;
        box.rect = checkRect(option);
        // The focus frame is removed so that no dotted outline surrounds the small box.
        box.state = box.state & ~QStyle::State_HasFocus;
        box.state |= state.toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
        // A box the user cannot change is drawn greyed out, even though its cell is still enabled.
        if (!(index.flags() & Qt::ItemIsUserCheckable))
            box.state &= ~QStyle::State_Enabled;
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, w);
    }

    // The toggle happens on the left-button release. Presses and double-clicks inside the box are
    // consumed without toggling, and presses outside it are left to the view so that it can select
    // the cell.
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        if (!(index.flags() & Qt::ItemIsUserCheckable) || !(index.flags() & Qt::ItemIsEnabled))
            return false;
        const QVariant state = index.data(Qt::CheckStateRole);
        if (!state.isValid())
            return false;
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto* me = static_cast<QMouseEvent*>(event);
            // The box accepts clicks 3 pixels beyond its edge on each side; a 16×16 indicator, for
            // example, takes clicks over 22×22.
            if (me->button() != Qt::LeftButton ||
                !checkRect(option).adjusted(-3, -3, 3, 3).contains(me->position().toPoint()))
                return false;
        } else if (event->type() == QEvent::MouseButtonPress ||
                   event->type() == QEvent::MouseButtonDblClick) {
            const auto* me = static_cast<QMouseEvent*>(event);
            return me->button() == Qt::LeftButton &&
                   checkRect(option).adjusted(-3, -3, 3, 3).contains(me->position().toPoint());
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key != Qt::Key_Space && key != Qt::Key_Select)
                return false;
        } else {
            return false;
        }
        const Qt::CheckState next = state.toInt() == Qt::Checked ? Qt::Unchecked : Qt::Checked;
        // Setting the data on the model raises itemChanged, so AccountsPage::gridItemChanged acts
        // on the toggle.
        return model->setData(index, next, Qt::CheckStateRole);
    }

private:
    // Takes the indicator size from the style and centres it on the cell, so paint and editorEvent
    // agree on where the box is.
    static QRect checkRect(const QStyleOptionViewItem& option) {
        const QWidget* w = option.widget;
        QStyle* style = w ? w->style() : QApplication::style();
        QRect box(0, 0, style->pixelMetric(QStyle::PM_IndicatorWidth, &option, w),
                  style->pixelMetric(QStyle::PM_IndicatorHeight, &option, w));
        box.moveCenter(option.rect.center());
        return box;
    }
};

QTableWidgetItem* MakeItem(const QString& text, Qt::ItemFlags flags) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(flags);
    return item;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// 科目設定

AccountsPage::AccountsPage(AppContext& ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("AccountsPage"));
    tree_ = new TreePicker(this);
    tree_->setObjectName(QStringLiteral("AccountTree"));
    tree_->setMinimumWidth(220);
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);

    grid_ = new QTableWidget(this);
    grid_->setObjectName(QStringLiteral("AccountGrid"));
    grid_->setColumnCount(kAccountGridColumns);
    grid_->setHorizontalHeaderLabels(AccountGridHeaders());
    grid_->verticalHeader()->hide();
    // Rows are 8 pixels taller than the font.
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 8);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setTabKeyNavigation(false);
    grid_->setWordWrap(false);
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    // Nothing is typed into the grid: the input method stays off while it has the focus.
    grid_->setAttribute(Qt::WA_InputMethodEnabled, false);
    grid_->horizontalHeader()->setHighlightSections(false);
    auto* checks = new CenteredCheckDelegate(grid_);
    const QVector<int>& widths = AccountGridWidths();
    // The width of one full-width kana is the unit used to size the text columns.
    const int em = grid_->fontMetrics().horizontalAdvance(QChar(0x3042));
    int shownWidth = 0;
    for (int c = 0; c < kAccountGridColumns; ++c) {
        // A width of 0 hides the column; the text columns take the room the names need.
        if (widths.value(c) == 0) {
            grid_->setColumnHidden(c, true);
            continue;
        }
        // Name gets room for 18 such characters, category and group 13 each, plus 12 pixels. With
        // a 14-pixel kana, name needs 264 pixels, and the larger of that and the configured width
        // is used.
        const int chars = c == kAccName ? 18 : c == kAccCategory || c == kAccGroup ? 13 : 0;
        const int room = chars > 0 ? em * chars + 12 : 0;
        grid_->setColumnWidth(c, std::max(widths.value(c), room));
        shownWidth += grid_->columnWidth(c);
        if (AccountGridCheckColumn(c))
            grid_->setItemDelegateForColumn(c, checks);
    }

    // The grid is as wide as its columns; the tree takes the rest of the page.
    grid_->setMaximumWidth(shownWidth + grid_->frameWidth() * 2 +
                           grid_->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2);
    grid_->setMinimumWidth(grid_->maximumWidth());

    hint_ = new QLabel(this);
    hint_->setObjectName(QStringLiteral("AccountHint"));
    hint_->setWordWrap(true);

    auto* panes = new QHBoxLayout;
    panes->addWidget(tree_, 1);
    panes->addWidget(grid_, 0);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(panes, 1);
    layout->addWidget(hint_);
    activity_ = new ActivityLinePanel(ctx, this);
    layout->addWidget(activity_);
    setTabOrder(tree_, grid_);
    // This first connection runs before gridCellChanged, and it is not guarded by syncing_, so the
    // activity panel follows programmatic moves too. It shows account 0 when there is no valid
    // row.
    connect(grid_, &QTableWidget::currentCellChanged, this, [this](int row) {
        activity_->showAccount(row >= 0 && row < rows_.size() ? rows_[row].id : 0);
    });

    connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { treeNodeChanged(); });
    connect(grid_, &QTableWidget::currentCellChanged, this,
            [this](int row, int column) { gridCellChanged(row, column); });
    connect(grid_, &QTableWidget::cellPressed, this,
            [this](int row, int column) { gridCellPressed(row, column); });
    connect(grid_, &QTableWidget::itemChanged, this,
            [this](QTableWidgetItem* item) { gridItemChanged(item); });
    connect(grid_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { openPopUp(grid_->viewport()->mapToGlobal(pos)); });
    connect(tree_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // The tree's menu acts on the grid cell of the node under the mouse.
        if (QTreeWidgetItem* item = tree_->itemAt(pos))
            tree_->setCurrentItem(item);
        // The cell is taken from the tree's current node, which the line above has just set to the
        // node under the mouse.
        const GridCell cell = AccountCellOfNode(rows_, tree_->currentImage());
        if (cell.row >= 0)
            selectCell(cell.row, cell.column);
        openPopUp(tree_->viewport()->mapToGlobal(pos));
    });
    // The filters on the grid and tree catch the menu keys. The filter on the tree's viewport
    // catches mouse presses, which the viewport receives rather than the tree itself.
    for (QWidget* w : {static_cast<QWidget*>(grid_), static_cast<QWidget*>(tree_)})
        w->installEventFilter(this);
    tree_->viewport()->installEventFilter(this);

    rebuild();
}

// Keeps the current cell across the refill when its row still exists, and otherwise falls back to
// the first row's category column. syncing_ is set around setNodes so that the tree's selection
// change does not move the grid.
void AccountsPage::rebuild() {
    const int row = grid_->currentRow();
    const int column = grid_->currentColumn();
    fillGrid();
    syncing_ = true;
    tree_->setNodes(FillAccountTree(ctx_, 0));
    syncing_ = false;
    if (row >= 0 && row < grid_->rowCount())
        selectCell(row, column);
    else
        selectCell(0, kAccCategory);
    const bool editable = ChartEditable(ctx_);
    hint_->setText(
        editable ? QStringLiteral("項目の上で右クリック（またはメニューキー、Shift+F10）すると、"
                                  "科目分類名の訂正、科目の追加・訂正・削除ができます。"
                                  "「貸借」「表示」はチェックをクリック（またはスペース）で"
                                  "変えられます。")
                 : QStringLiteral("編集不可となっています"));
}

// filling_ keeps gridItemChanged from taking the new check states as user clicks. Clearing the
// spans and setting the row count to 0 first drops the old items and merges before the new rows go
// in.
void AccountsPage::fillGrid() {
    filling_ = true;
    rows_ = AccountGridRows(ctx_);
    const bool editable = ChartEditable(ctx_);
    grid_->setUpdatesEnabled(false);
    grid_->clearSpans();
    grid_->setRowCount(0);
    grid_->setRowCount(static_cast<int>(rows_.size()));
    const Qt::ItemFlags plain = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    for (int r = 0; r < rows_.size(); ++r) {
        const AccountGridRow& row = rows_[r];
        for (int c = 0; c < kAccountGridColumns; ++c) {
            QTableWidgetItem* item = MakeItem(row.text(c), plain);
            // Check states go only on account rows (id above 0), except the category-debit column,
            // which has one on every row. Of these, only debit and shown can be clicked, and only
            // while the chart is editable.
            if (AccountGridCheckColumn(c) && (row.id > 0 || c == kAccCategoryDebit)) {
                item->setCheckState(row.checked(c) ? Qt::Checked : Qt::Unchecked);
                if (editable && (c == kAccDebit || c == kAccShown))
                    item->setFlags(plain | Qt::ItemIsUserCheckable);
            }
            grid_->setItem(r, c, item);
        }
    }
    for (const GridSpan& s : AccountGridSpans(rows_)) {
        grid_->setSpan(s.row, s.column, s.rows, 1);
        // The merged name sits at the top of its block, where the block's first account is.
        grid_->item(s.row, s.column)->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    grid_->setUpdatesEnabled(true);
    filling_ = false;
}

void AccountsPage::selectCell(int row, int column) {
    if (row < 0 || row >= grid_->rowCount())
        return;
    // The previous value of syncing_ is restored rather than cleared, so a call made from inside
    // an already synced section keeps its guard on.
    const bool wasSyncing = syncing_;
    syncing_ = true;
    grid_->setCurrentCell(row, column);
    grid_->scrollToItem(grid_->item(row, column));
    syncing_ = wasSyncing;
    // lastValid_ holds the column as x and the row as y.
    lastValid_ = QPoint(column, row);
    // The tree follows, as it does when the user moves in the grid.
    if (const int node = AccountNodeOfCell(rows_, row, column); node > 0) {
        syncing_ = true;
        tree_->selectImage(node);
        syncing_ = wasSyncing;
    }
}

void AccountsPage::treeNodeChanged() {
    // Changes made by the page itself, and those raised while the grid is refilled, are ignored. A
    // node with no grid cell leaves the grid where it is.
    if (syncing_ || filling_)
        return;
    const GridCell cell = AccountCellOfNode(rows_, tree_->currentImage());
    if (cell.row < 0)
        return;
    syncing_ = true;
    grid_->setCurrentCell(cell.row, cell.column);
    grid_->scrollToItem(grid_->item(cell.row, cell.column));
    lastValid_ = QPoint(cell.column, cell.row);
    syncing_ = false;
}

void AccountsPage::gridCellChanged(int row, int column) {
    // Row -1 comes when the grid loses its current cell, for example while it is being emptied.
    if (syncing_ || filling_ || row < 0)
        return;
    const int node = AccountNodeOfCell(rows_, row, column);
    if (node <= 0)
        return;
    syncing_ = true;
    tree_->selectImage(node);
    syncing_ = false;
}

void AccountsPage::gridCellPressed(int row, int column) {
    // A click on an empty name cell goes back to the last cell that held something.
    QTableWidgetItem* item = grid_->item(row, column);
    // The return goes only to a row that still exists; lastValid_ may point past the end after a
    // refill.
    if ((column == kAccGroup || column == kAccName) && (!item || item->text().isEmpty())) {
        const QPoint back = lastValid_;
        if (back.y() >= 0 && back.y() < grid_->rowCount())
            selectCell(back.y(), back.x());
        return;
    }
    lastValid_ = QPoint(column, row);
}

void AccountsPage::gridItemChanged(QTableWidgetItem* item) {
    if (filling_ || !item)
        return;
    const int r = item->row();
    const int c = item->column();
    // Only the debit and shown columns act; a change in any other check column is ignored.
    if ((c != kAccDebit && c != kAccShown) || r < 0 || r >= rows_.size())
        return;
    const bool wanted = item->checkState() == Qt::Checked;
    // Copied rather than referenced, because rows_ is replaced below.
    const AccountGridRow row = rows_[r];
    if (wanted == row.checked(c))
        return;
    // Either way, the box is then set from the reloaded rows, so it always shows what the chart
    // holds. filling_ keeps that reset from coming back here.
    const bool changed = ToggleAccountCell(ctx_, row, c);
    filling_ = true;
    if (changed)
        rows_ = AccountGridRows(ctx_);
    // A refusal (No to the question) puts the box back.
    item->setCheckState(rows_[r].checked(c) ? Qt::Checked : Qt::Unchecked);
    filling_ = false;
    if (changed)
        Q_EMIT chartChanged();
}

QVector<PopUpEntry> AccountsPage::offeredEntries() const {
    const int r = grid_->currentRow();
    // An empty list makes makePopUpMenu return null, so openPopUp shows nothing when the chart is
    // locked or no row is current.
    if (!ChartEditable(ctx_) || r < 0 || r >= rows_.size())
        return {};
    return KamokuPopUpSet(rows_[r], grid_->currentColumn());
}

QMenu* AccountsPage::makePopUpMenu() {
    const QVector<PopUpEntry> entries = offeredEntries();
    if (entries.isEmpty())
        return nullptr;
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("AccountPopUp"));
    for (const PopUpEntry& e : entries) {
        QAction* a = menu->addAction(e.caption);
        // Tags are kept in the action data; openPopUp treats a tag of 0, or no choice at all, as
        // nothing to do.
        a->setData(e.tag);
    }
    return menu;
}

void AccountsPage::openPopUp(const QPoint& globalPos) {
    QMenu* menu = makePopUpMenu();
    if (!menu)
        return;
    QAction* chosen = menu->exec(globalPos);
    const int tag = chosen ? chosen->data().toInt() : 0;
    // deleteLater rather than delete, because the menu is owned by the page and exec has just
    // returned from its event loop.
    menu->deleteLater();
    if (tag > 0)
        runCommand(tag);
}

// When the tree has the focus, the menu opens below its current node; otherwise it opens below the
// current grid cell, or at the viewport's top-left corner when there is none.
QPoint AccountsPage::popUpPosition() const {
    if (tree_->hasFocus() && tree_->currentItem())
        return tree_->viewport()->mapToGlobal(
            tree_->visualItemRect(tree_->currentItem()).bottomLeft());
    const QRect r = grid_->visualRect(grid_->currentIndex());
    return grid_->viewport()->mapToGlobal(r.isValid() ? r.bottomLeft() : QPoint(0, 0));
}

bool AccountsPage::runCommand(int tag) {
    const int r = grid_->currentRow();
    const int column = grid_->currentColumn();
    if (r < 0 || r >= rows_.size())
        return false;
    const AccountGridRow row = rows_[r];
    // RunAccountCommand fills in the key of the cell the command ended on, so that the same
    // account can be found again after the refill.
    AccountCellKey after;
    const NameAsker asker = [this](const NameRequest& n) {
        InputRequest request;
        request.caller = QStringLiteral("環境");
        request.labels = n.labels;
        request.text = n.text;
        request.addMode = n.addMode;
        // An installed ask_ takes the place of the input dialog.
        return ask_ ? ask_(request) : askValues(request);
    };
    if (!RunAccountCommand(ctx_, row, column, tag, asker, &after))
        return false;
    fillGrid();
    syncing_ = true;
    tree_->setNodes(FillAccountTree(ctx_, 0));
    syncing_ = false;
    // When the key is not found, the old row is used, limited to the last row. For example, with r
    // = 10 and 8 rows left, the target is 7. With no rows at all the target is -1, and selectCell
    // ignores it.
    int target = AccountRowOf(rows_, after);
    int targetColumn = after.column;
    if (target < 0)
        target = std::min(r, static_cast<int>(rows_.size()) - 1);
    // An empty group or name cell in the target row sends the selection to its category column
    // instead.
    if (target >= 0 && rows_[target].text(targetColumn).isEmpty() &&
        (targetColumn == kAccGroup || targetColumn == kAccName))
        targetColumn = kAccCategory;
    selectCell(target, targetColumn);
    grid_->setFocus();
    Q_EMIT chartChanged();
    return true;
}

QString AccountsPage::askValues(const InputRequest& request) {
    // The dialog leaves its result in HandOverText; Escape leaves the text it started with.
    ctx_.hand.HandOverText = request.addMode ? QString() : request.text;
    QWidget* form = window();
    // The dialog opens 200 pixels right of and 100 pixels below the top-left corner of the page's
    // window.
    ShowInputDialog(this, ctx_, request, form->frameGeometry().topLeft() + QPoint(200, 100));
    return ctx_.hand.HandOverText;
}

bool AccountsPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && (watched == grid_ || watched == tree_)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Shift+F10 and the menu key open the pop-up menu at the current cell (the menu key is
        // taken here, before the window turns it into a context-menu event at the view's middle).
        if ((key->key() == Qt::Key_F10 && (key->modifiers() & Qt::ShiftModifier)) ||
            key->key() == Qt::Key_Menu) {
            if (watched == tree_) {
                const GridCell cell = AccountCellOfNode(rows_, tree_->currentImage());
                if (cell.row >= 0)
                    selectCell(cell.row, cell.column);
            }
            // Consumed, so that neither key reaches the views.
            openPopUp(popUpPosition());
            return true;
        }
    }
    if (event->type() == QEvent::ContextMenu && (watched == grid_ || watched == tree_)) {
        // The menu key: the menu opens at the current cell rather than the middle of the view.
        const auto* ce = static_cast<QContextMenuEvent*>(event);
        if (ce->reason() == QContextMenuEvent::Keyboard) {
            if (watched == tree_) {
                const GridCell cell = AccountCellOfNode(rows_, tree_->currentImage());
                if (cell.row >= 0)
                    selectCell(cell.row, cell.column);
            }
            openPopUp(popUpPosition());
            return true;
        }
    }
    // Handled on the press because currentItemChanged does not fire for a node that is already
    // current. A right press makes the node current first, so that the menu acts on it. The event
    // still goes on to the tree.
    if (watched == tree_->viewport() && event->type() == QEvent::MouseButtonPress &&
        ChartEditable(ctx_)) {
        // A press on the tree selects the node's cell in the grid at once, even when the node
        // was already the current one.
        const auto* me = static_cast<QMouseEvent*>(event);
        if (QTreeWidgetItem* item = tree_->itemAt(me->position().toPoint())) {
            if (me->button() == Qt::RightButton)
                tree_->setCurrentItem(item);
            const GridCell cell = AccountCellOfNode(rows_, TreePicker::ImageOf(item));
            if (cell.row >= 0) {
                syncing_ = true;
                grid_->setCurrentCell(cell.row, cell.column);
                grid_->scrollToItem(grid_->item(cell.row, cell.column));
                lastValid_ = QPoint(cell.column, cell.row);
                syncing_ = false;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// 科目分類

CategoriesPage::CategoriesPage(AppContext& ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("CategoriesPage"));
    grid_ = new QTableWidget(this);
    grid_->setObjectName(QStringLiteral("CategoryGrid"));
    grid_->setColumnCount(static_cast<int>(CategoryGridHeaders().size()));
    grid_->setHorizontalHeaderLabels(CategoryGridHeaders());
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 8);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setTabKeyNavigation(false);
    const QVector<int>& widths = CategoryGridWidths();
    const int em = grid_->fontMetrics().horizontalAdvance(QChar(0x3042));
    // Column 0 keeps its configured width; the name column gets 12 kana plus 12 pixels, and the
    // side column 2 kana plus 16.
    const QVector<int> room{0, em * 12 + 12, em * 2 + 16};
    for (int c = 0; c < widths.size(); ++c)
        grid_->setColumnWidth(c, std::max(widths.at(c), room.value(c)));
    // The 4 extra pixels are an allowance for the grid's frame.
    int total = 4;
    for (int c = 0; c < grid_->columnCount(); ++c)
        total += grid_->columnWidth(c);
    grid_->setMaximumWidth(total + grid_->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4);

    auto* note =
        new QLabel(QStringLiteral("科目分類名は「科目設定」のページで訂正できます。"), this);
    note->setObjectName(QStringLiteral("CategoryNote"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(grid_, 0);
    row->addStretch(1);
    layout->addLayout(row, 1);
    layout->addWidget(note);
    rebuild();
}

void CategoriesPage::rebuild() {
    // Items are replaced cell by cell, and the row count follows the list, so rows left over from
    // a longer list are dropped.
    const QVector<CategoryRow> rows = CategoryRows(ctx_);
    grid_->setRowCount(static_cast<int>(rows.size()));
    const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const QColor highlight = grid_->palette().color(QPalette::Highlight);
    for (int r = 0; r < rows.size(); ++r) {
        const CategoryRow& c = rows[r];
        QTableWidgetItem* number = MakeItem(QString::number(c.number), flags);
        number->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        number->setBackground(Qt::white);
        grid_->setItem(r, 0, number);
        grid_->setItem(r, 1, MakeItem(c.name, flags));
        QTableWidgetItem* side = MakeItem(c.side(), flags);
        side->setTextAlignment(Qt::AlignCenter);
        // Debit entries use the palette's highlight colour, and all others are magenta.
        side->setForeground(c.debit ? highlight : QColor(Qt::magenta));
        grid_->setItem(r, 2, side);
    }
}

void CategoriesPage::showEvent(QShowEvent* event) {
    // Reloaded on every show, so that names changed on the accounts page appear here.
    rebuild();
    QWidget::showEvent(event);
}

} // namespace sora
