/*
 * The ledger window: a dialog over LedgerModel with a top strip (department and account tree
 * combos, icon buttons, period bar), a grid fed lazily by GridModel, a one-row totals table under
 * it, and a bottom panel (calendar and stacked pickers) shown only in simple edit mode. An edit
 * starts in LedgerDelegate::createEditor, which calls beginEdit, and ends in a queued cellEdited
 * that hands the text to the model. Every command or pick changes the model first and then calls
 * refresh(), which rebuilds the combos, period bar, grid and footer from the model and restores
 * the current cell. The syncing_ flag stops the grid's selection handlers from writing back into
 * the model while refresh() or applyColumnWidths() move the grid themselves. Column widths and the
 * first cell placement wait for the first showEvent.
 */
#include "books_reports/forms/ledger_form.h"

#include "books/core/context.h"
#include "books/core/textutil.h"
#include "books/forms/messagebox_prompter.h"
#include "books/forms/panel_menu.h"
#include "books/forms/periodbar_widget.h"
#include "books/forms/toolbuttons.h"
#include "books/forms/treecombo.h"
#include "books/forms/treepicker.h"
#include "books/forms/ui_conventions.h"
#include "books_reports/forms/book_openers.h"
#include "books_reports/forms/ledger_panels.h"
#include "printing/forms/printpreview.h"
#include "slips/core/inputdialog.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

namespace sora {

namespace {

// Help topic number passed to BookDialog, which owns the help button made in buildTop.
constexpr int kHelpTopic = 10054;
// Default height of grid rows; the opening row (grid row 0) gets kOpeningRowHeight instead in
// fillGrid.
constexpr int kDataRowHeight = 35;
constexpr int kOpeningRowHeight = 24;
// Window name given to BookDialog.
const QString kWindowName = QStringLiteral("TMotoTyo_f");
// Widths of the columns when GridSize.dat has none.
const int kDefaultWidths[LedgerModel::kColumns] = {48, 44, 48, 170, 170, 260, 100, 100, 110};

// Colour of the line drawn over the totals footer.
const QColor kTotalsLine(0x10, 0x30, 0xd0);
// Used for negative balances in column 8, in the grid and the footer, and for the slip-row warning
// label.
const QColor kNegative(0xd0, 0x00, 0x00);
// Background of the opening row (model row 1).
const QColor kOpeningBack(0xee, 0xf3, 0xf9);
// Background of the row holding the model's input line.
const QColor kInputLineBack(0xff, 0xfb, 0xe6);

// Columns 0 to 2 are centred, columns 6 and up are right-aligned, and columns 3 to 5 are
// left-aligned.
Qt::Alignment columnAlignment(int column) {
    if (column <= 2)
        return Qt::AlignCenter;
    if (column >= 6)
        return Qt::AlignRight | Qt::AlignVCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

// The cell editor of the grid: typed text goes to the model, never straight into the cell.
class LedgerDelegate : public QStyledItemDelegate {
public:
    // The delegate is parented to the form, so it lives as long as the window.
    explicit LedgerDelegate(TMotoTyo_f* form) : QStyledItemDelegate(form), form_(form) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        // One frameless line edit serves every editable column.
        auto* edit = new QLineEdit(parent);
        edit->setFrame(false);
        const int column = index.column();
        // The input method is on only in the description column.
        edit->setAttribute(Qt::WA_InputMethodEnabled, column == 5);
        // Columns 6 and up hold amounts, so the editor lines up with the right-aligned cell text.
        if (column >= 6)
            edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The model row is the grid row plus one, the same offset GridModel uses.
        form_->beginEdit(index.row() + 1, column);
        return edit;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* edit = static_cast<QLineEdit*>(editor);
        QString text = index.data(Qt::DisplayRole).toString();
        // Amounts are shown with thousands separators; the editor gets the bare digits, e.g.
        // "1,234" becomes "1234".
        if (index.column() >= 6)
            text.remove(QLatin1Char(','));
        edit->setText(text);
        // The whole text is selected, so typing replaces the old value.
        edit->selectAll();
    }

    void setModelData(QWidget* editor, QAbstractItemModel*,
                      const QModelIndex& index) const override {
        // The item model passed in is ignored; nothing is written through Qt's setData.
        const QString text = static_cast<QLineEdit*>(editor)->text();
        const int row = index.row() + 1;
        const int column = index.column();
        // The grid is rebuilt afterwards, so the model is told once the editor is gone.
        QTimer::singleShot(0, form_,
                           [f = form_, row, column, text] { f->cellEdited(row, column, text); });
    }

private:
    TMotoTyo_f* form_;
};

// The state of an open cell editor that decides its commands.
struct InCellFlags {
    // Fields read by updateMenus to enable the in-cell actions of the edit menu.
    bool undo;
    bool selected;
    // True only when the whole non-empty text is selected, so "select all" has nothing left to do.
    bool allSelected;
    bool clipboard;
};

// Builds a non-editable or editable table item; every caller in this file passes false.
QTableWidgetItem* cellItem(const QString& text, Qt::Alignment align, bool editable) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(align);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editable)
        flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
    return item;
}

} // namespace

// The grid's rows are the model rows from the carried-forward row to the last line; their texts
// are asked of the model only for the rows in view.
class TMotoTyo_f::GridModel : public QAbstractTableModel {
public:
    // Holds a reference to the form's LedgerModel, which outlives it as a member of the form.
    GridModel(LedgerModel& model, QObject* parent) : QAbstractTableModel(parent), model_(model) {}

    // Takes the model's rows anew (after every load or change).
    void reload() {
        beginResetModel();
        // Grid row r shows model row r + 1. When a totals row exists it goes to the footer
        // instead. Example: rowCount 12 with totals at row 11 gives 10 grid rows showing model
        // rows 1 to 10. Without totals, rowCount 12 gives 11 grid rows showing model rows 1 to 11.
        rows_ = model_.totalsRow() >= 0 ? model_.totalsRow() - 1 : model_.rowCount() - 1;
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : rows_;
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : LedgerModel::kColumns;
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid())
            return QVariant();
        const int mr = index.row() + 1;
        const int c = index.column();
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            // The editor's start text and the shown text both come from cellText.
            return model_.cellText(mr, c);
        case Qt::TextAlignmentRole: {
            Qt::Alignment align = columnAlignment(c);
            // In the opening row, columns 0 to 7 are merged by fillGrid, so their text is centred
            // across the span. Column 8, the balance, stays right-aligned.
            if (mr == 1)
                align = c == 8 ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignCenter;
            return QVariant::fromValue(align);
        }
        case Qt::ForegroundRole:
            if (c == 8 && model_.negativeBalance(mr))
                return QBrush(kNegative);
            return QVariant();
        case Qt::BackgroundRole:
            if (mr == 1)
                return QBrush(kOpeningBack);
            // The model's input line is its last line. Its row is tinted only while hasInputLine
            // is true.
            if (model_.hasInputLine() && mr == model_.rowOfLine(model_.lineCount() - 1))
                return QBrush(kInputLineBack);
            return QVariant();
        default:
            return QVariant();
        }
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        if (!index.isValid())
            return Qt::NoItemFlags;
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // Whether a cell can be edited is decided by the model per model row and column. The
        // delegate is only created for cells flagged editable here.
        if (model_.cellEditable(index.row() + 1, index.column()))
            f |= Qt::ItemIsEditable;
        return f;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return LedgerModel::ColumnCaptions().value(section);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    // Reads every row, flag and text through this reference at draw time; reload() only refreshes
    // the row count.
    LedgerModel& model_;
    int rows_ = 0;
};

TMotoTyo_f::TMotoTyo_f(AppContext& ctx, QWidget* parent)
    : BookDialog(ctx, kWindowName, kHelpTopic, parent), model_(ctx, ctx.hand.LedgerClipboard) {
    // The slip opener is set before open() and before any double click can ask the model to open a
    // slip.
    model_.setSlipOpener(BooksSlipOpener());
    resize(980, 680);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    // The menu bar must exist before the layout takes it.
    buildMenus();
    root->setMenuBar(menuBar_);

    top_ = new QWidget(this);
    top_->setAutoFillBackground(true);
    buildTop(top_);
    root->addWidget(top_);

    splitter_ = new QSplitter(Qt::Vertical, this);
    // Neither the grid area nor the bottom panel can be collapsed to nothing by dragging.
    splitter_->setChildrenCollapsible(false);
    auto* gridArea = new QWidget(splitter_);
    auto* gridBox = new QVBoxLayout(gridArea);
    gridBox->setContentsMargins(4, 0, 4, 0);
    gridBox->setSpacing(0);

    grid_ = new QTableView(gridArea);
    grid_->setObjectName(QStringLiteral("Grid_"));
    gridModel_ = new GridModel(model_, this);
    grid_->setModel(gridModel_);
    grid_->verticalHeader()->hide();
    // Lowers the section minimum so the opening row can be set shorter than the default height.
    grid_->verticalHeader()->setMinimumSectionSize(kOpeningRowHeight);
    grid_->verticalHeader()->setDefaultSectionSize(kDataRowHeight);
    grid_->setWordWrap(true);
    // All edits go through LedgerDelegate, which reports to beginEdit and cellEdited.
    grid_->setItemDelegate(new LedgerDelegate(this));
    grid_->setSelectionMode(QAbstractItemView::ContiguousSelection);
    grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
    // F2 does not open the editor; typing or a double click does.
    grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed);
    // Tab leaves the grid for the selectors, the period bar and the buttons; the arrow keys move
    // between the cells.
    grid_->setTabKeyNavigation(false);
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    grid_->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    grid_->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    grid_->setStyleSheet(QStringLiteral("QTableView { gridline-color: #c8d0da; }"));
    gridBox->addWidget(grid_, 1);

    // The totals sit in a separate one-row table under the grid. It has no scroll bars of its own
    // and follows the grid's column widths and horizontal scrolling.
    footer_ = new QTableWidget(1, LedgerModel::kColumns, gridArea);
    footer_->setObjectName(QStringLiteral("TotalsRow"));
    footer_->horizontalHeader()->hide();
    footer_->verticalHeader()->hide();
    footer_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    footer_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    footer_->setSelectionMode(QAbstractItemView::NoSelection);
    footer_->setFocusPolicy(Qt::NoFocus);
    footer_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    footer_->setRowHeight(0, 26);
    footer_->setFixedHeight(30);
    footer_->setStyleSheet(
        QStringLiteral(
            "QTableWidget#TotalsRow { border: none; border-top: 2px solid %1; background: #f6f8fb;"
            " gridline-color: #c8d0da; }")
            .arg(kTotalsLine.name()));
    gridBox->addWidget(footer_);
    // A resized grid column resizes the same footer column and stores the widths in the model.
    connect(grid_->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int size) {
                footer_->setColumnWidth(column, size);
                storeColumnWidths(LedgerModel::kColumns, [this](const QVector<int>& widths) {
                    model_.saveColumnWidths(widths);
                });
            });
    connect(grid_->horizontalScrollBar(), &QScrollBar::valueChanged, footer_->horizontalScrollBar(),
            &QScrollBar::setValue);
    // Only the grid row and column are passed on; onCurrentCellChanged adds the +1 row offset.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) {
                if (current.isValid())
                    onCurrentCellChanged(current.row(), current.column());
            });
    connect(grid_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TMotoTyo_f::onSelectionChanged);
    connect(grid_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        const int modelRow = index.row() + 1;
        // Double clicks on rows that do not open a slip are ignored, so they can still open the
        // cell editor.
        if (!model_.rowOpensSlip(modelRow))
            return;
        try {
            // The window is rebuilt only when openSlip reports a change.
            if (model_.openSlip(modelRow))
                refresh();
        } catch (const std::exception& e) {
            reportError(e);
        }
    });
    connect(grid_, &QWidget::customContextMenuRequested, this, &TMotoTyo_f::gridContextMenu);
    connect(grid_->horizontalHeader(), &QWidget::customContextMenuRequested, this,
            &TMotoTyo_f::headerContextMenu);

    buildBottom();
    buildKeys();
    splitter_->addWidget(gridArea);
    splitter_->addWidget(bottom_);
    splitter_->setStretchFactor(0, 1);
    splitter_->setStretchFactor(1, 0);
    // The model may refuse a new panel height. The splitter is then set back to the stored height.
    // Example: sizes 500/180 refused with a stored 150 give 530/150.
    connect(splitter_, &QSplitter::splitterMoved, this, [this](int, int) {
        const int height = splitter_->sizes().value(1);
        if (!model_.setPanelHeight(height)) {
            const int total = splitter_->sizes().value(0) + height;
            const int wanted = model_.preferences().panelHeight;
            splitter_->setSizes({total - wanted, wanted});
        }
    });
    root->addWidget(splitter_, 1);

    // A failure to open is reported, but the window is still built, styled and filled from
    // whatever state the model holds.
    try {
        model_.open();
    } catch (const std::exception& e) {
        reportError(e);
    }
    // Runs before the window is shown, so the splitter height is not real yet; showEvent applies
    // the preferences again.
    applyPreferences();
    restoreWindowState();
    refresh();
}

TMotoTyo_f::~TMotoTyo_f() = default;

// ---------------------------------------------------------------------------------------------
// Building

void TMotoTyo_f::buildMenus() {
    // The menu bar belongs to the dialog and is placed by the root layout in the constructor.
    menuBar_ = new QMenuBar(this);
    QMenu* file = menuBar_->addMenu(QStringLiteral("ファイル(&F)"));
    printAction_ = file->addAction(QStringLiteral("印刷(&P)"), this, &TMotoTyo_f::PrintClick);
    printAction_->setShortcut(QKeySequence::Print);
    file->addAction(QStringLiteral("終了(&X)"), this, &QDialog::close);

    editMenu_ = menuBar_->addMenu(QStringLiteral("編集(&E)"));
    // Makes an edit-menu action that acts on the open cell editor and does nothing when no editor
    // is open. The actions are appended to inCellActions_, and updateMenus addresses them by index
    // 0 to 5 in this order.
    auto inCell = [this](const QString& text, auto slot) {
        QAction* a = editMenu_->addAction(text);
        connect(a, &QAction::triggered, this, [this, slot] {
            if (auto* edit = qobject_cast<QLineEdit*>(openEditor()))
                slot(edit);
        });
        inCellActions_ << a;
        return a;
    };
    inCell(QStringLiteral("元に戻す"), [](QLineEdit* e) { e->undo(); });
    inCell(QStringLiteral("切り取り"), [](QLineEdit* e) { e->cut(); });
    inCell(QStringLiteral("コピー"), [](QLineEdit* e) { e->copy(); });
    inCell(QStringLiteral("貼り付け"), [](QLineEdit* e) { e->paste(); });
    inCell(QStringLiteral("全て選択"), [](QLineEdit* e) { e->selectAll(); });
    // Registers the editor's selected text in the description dictionary. The description picker
    // is redrawn only when registerSelection reports success.
    inCell(QStringLiteral("摘要辞書登録"), [this](QLineEdit* e) {
        try {
            if (model_.registerSelection(e->selectedText()))
                showDescriptions();
        } catch (const std::exception& ex) {
            reportError(ex);
        }
    });
    // The separator is hidden together with the in-cell actions in updateMenus.
    rowSeparator_ = editMenu_->addSeparator();
    // Row commands go through runRowCommand, which ignores them while a cell editor is open.
    insertAction_ = editMenu_->addAction(QStringLiteral("行挿入"), this,
                                         [this] { runRowCommand([this] { model_.insertRow(); }); });
    addAction_ = editMenu_->addAction(QStringLiteral("行追加"), this,
                                      [this] { runRowCommand([this] { model_.addRow(); }); });
    cutAction_ = editMenu_->addAction(QStringLiteral("行切り取り"), this,
                                      [this] { runRowCommand([this] { model_.cutRows(); }); });
    copyAction_ = editMenu_->addAction(QStringLiteral("行コピー"), this,
                                       [this] { runRowCommand([this] { model_.copyRows(); }); });
    pasteAction_ = editMenu_->addAction(QStringLiteral("行貼り付け"), this,
                                        [this] { runRowCommand([this] { model_.pasteRows(); }); });
    deleteAction_ = editMenu_->addAction(
        QStringLiteral("行削除"), this, [this] { runRowCommand([this] { model_.deleteRows(); }); });
    // The enabled state of the actions is computed each time the menu opens.
    connect(editMenu_, &QMenu::aboutToShow, this, &TMotoTyo_f::updateMenus);

    QMenu* settings = menuBar_->addMenu(QStringLiteral("設定(&S)"));
    // The menu's getter and setters for panel colours and font size. A colour name that does not
    // parse falls back to the window's palette colour.
    fontActions_ = AddPanelMenuItems(
        settings, this,
        {QStringLiteral("上部分背景"), QStringLiteral("下部分背景色"),
         [this](bool top) {
             const LedgerPreferences& p = model_.preferences();
             const QColor current(top ? p.topColour : p.bottomColour);
             return current.isValid() ? current : palette().color(QPalette::Window);
         },
         [this](bool top, const QString& name) {
             // name is captured by reference, which holds because writePreference calls the lambda
             // before it returns.
             writePreference([this, top, &name] {
                 if (top)
                     model_.setTopColour(name);
                 else
                     model_.setBottomColour(name);
             });
         },
         [this](int size) { writePreference([this, size] { model_.setFontSize(size); }); }});
    // The number of description cells per row; writePreference also redraws the picker through
    // applyPreferences.
    cellActions_ = AddCellCountMenu(settings, this, [this](int cells) {
        writePreference([this, cells] { model_.setCellsPerRow(cells); });
    });
}

void TMotoTyo_f::buildTop(QWidget* top) {
    auto* box = new QVBoxLayout(top);
    box->setContentsMargins(8, 6, 8, 4);
    box->setSpacing(4);

    auto* line = new QHBoxLayout;
    line->setSpacing(6);
    auto* deptLabel = new QLabel(QStringLiteral("部門(&B)"), top);
    line->addWidget(deptLabel);
    deptCombo_ = new TreeCombo(top);
    deptLabel->setBuddy(deptCombo_);
    deptCombo_->setObjectName(QStringLiteral("TreeCombo1"));
    deptCombo_->setMinimumWidth(230);
    line->addWidget(deptCombo_);
    line->addSpacing(8);
    auto* accountLabel = new QLabel(QStringLiteral("科目(&K)"), top);
    line->addWidget(accountLabel);
    accountCombo_ = new TreeCombo(top);
    accountLabel->setBuddy(accountCombo_);
    accountCombo_->setObjectName(QStringLiteral("TreeCombo2"));
    accountCombo_->setMinimumWidth(230);
    // Only nodes whose image is 1000 or more can be chosen. Elsewhere an image is 1000 plus the
    // id, as in updatePanels and buildBottom.
    accountCombo_->setAcceptImage([](int image) { return image >= 1000; });
    line->addWidget(accountCombo_);
    line->addStretch(1);

    trashButton_ = MakeIconButton(top, QStringLiteral("ゴミ箱"), BookIconOf(BookIcon::Trash));
    printButton_ = MakeIconButton(top, QStringLiteral("元帳印刷"), BookIconOf(BookIcon::Print));
    newSlipButton_ =
        MakeIconButton(top, QStringLiteral("新規伝票を開く"), BookIconOf(BookIcon::NewSlip));
    helpButton_ = makeHelpButton(top);
    trashButton_->setObjectName(QStringLiteral("IconButton1"));
    printButton_->setObjectName(QStringLiteral("IconButton2"));
    newSlipButton_->setObjectName(QStringLiteral("IconButton3"));
    helpButton_->setObjectName(QStringLiteral("IconButton4"));
    for (QToolButton* b : {trashButton_, printButton_, newSlipButton_, helpButton_})
        line->addWidget(b);
    connect(trashButton_, &QToolButton::clicked, this, &TMotoTyo_f::TrashClick);
    connect(printButton_, &QToolButton::clicked, this, &TMotoTyo_f::PrintClick);
    connect(newSlipButton_, &QToolButton::clicked, this, &TMotoTyo_f::NewSlipClick);
    box->addLayout(line);

    auto* second = new QHBoxLayout;
    // The "next" button of the period bar is shown only when data may be edited.
    bar_ = new PeriodBarWidget(ctx_.Seti, 0, top);
    bar_->setNextVisible(ctx_.Seti.DataEditable);
    second->addWidget(bar_);
    second->addStretch(1);
    // Shown by updatePanels only in simple edit mode while a slip row is selected.
    slipRowLabel_ = new QLabel(QStringLiteral("伝票の行は直接編集が出来ません"), top);
    slipRowLabel_->setObjectName(QStringLiteral("Label5"));
    QPalette pal = slipRowLabel_->palette();
    pal.setColor(QPalette::WindowText, kNegative);
    slipRowLabel_->setPalette(pal);
    slipRowLabel_->hide();
    second->addWidget(slipRowLabel_, 0, Qt::AlignBottom);
    box->addLayout(second);

    // The combos hold the model's node lists, so a chosen node's place is the model's node (an
    // aggregation group's code and name repeat in every department kind).
    connect(deptCombo_, &TreeCombo::nodeChosen, this, [this] {
        try {
            // refresh() runs even after an error, so the combo shows the node the model actually
            // kept.
            model_.chooseDepartmentNode(deptCombo_->currentNode());
        } catch (const std::exception& e) {
            reportError(e);
        }
        refresh();
        grid_->setFocus();
    });
    connect(accountCombo_, &TreeCombo::nodeChosen, this, [this] {
        try {
            model_.chooseAccountNode(accountCombo_->currentNode());
        } catch (const std::exception& e) {
            reportError(e);
        }
        refresh();
        grid_->setFocus();
    });
    connect(bar_, &PeriodBarWidget::periodChanged, this, [this] { onPeriodChanged(); });
}

void TMotoTyo_f::buildKeys() {
    // Month keys go to the period bar, whose periodChanged signal reaches onPeriodChanged.
    AddMonthKeys(this, bar_);
    // F4 in the grid goes to the picker under it (calendar, department or account tree,
    // description list); choosing there comes back to the grid.
    auto* picker = new QShortcut(QKeySequence(Qt::Key_F4), grid_);
    // The shortcut is bound to the grid widget only, so F4 inside the pickers is left alone.
    picker->setContext(Qt::WidgetShortcut);
    connect(picker, &QShortcut::activated, this, [this] {
        // F4 does nothing outside simple edit mode or while a cell editor is open.
        if (!model_.simpleEdit() || openEditor())
            return;
        switch (model_.picker()) {
        case LedgerPicker::Calendar:
            calendar_->setFocus(Qt::ShortcutFocusReason);
            break;
        case LedgerPicker::Department:
        case LedgerPicker::Account:
        case LedgerPicker::Description:
            pickers_->currentWidget()->setFocus(Qt::ShortcutFocusReason);
            // A tree with no current item gets its first top-level node, so the arrow keys have a
            // starting point.
            if (auto* tree = qobject_cast<TreePicker*>(pickers_->currentWidget());
                tree && !tree->currentItem())
                tree->setCurrentItem(tree->topLevelItem(0));
            // Likewise the description grid starts at cell 0,0 when it has entries and none is
            // current.
            if (pickers_->currentWidget() == descriptions_ && descriptions_->rowCount() > 0 &&
                descriptions_->currentRow() < 0)
                descriptions_->setCurrentCell(0, 0);
            break;
        default:
            break;
        }
    });
}

void TMotoTyo_f::buildBottom() {
    bottom_ = new QWidget(this);
    bottom_->setObjectName(QStringLiteral("BottomPanel"));
    bottom_->setAutoFillBackground(true);
    auto* box = new QHBoxLayout(bottom_);
    box->setContentsMargins(6, 4, 6, 4);
    calendar_ = new CalendarPanel(bottom_);
    calendar_->setObjectName(QStringLiteral("CalPanel1"));
    box->addWidget(calendar_);

    pickers_ = new QStackedWidget(bottom_);
    // Page 0 of the stack is this hint. updatePanels falls back to it with setCurrentIndex(0) for
    // the calendar or no picker, so it must be added first.
    auto* blank = new QLabel(QStringLiteral("日付はカレンダーをダブルクリックして入力します（表で "
                                            "F4 キーを押すとカレンダーへ移ります）"),
                             pickers_);
    blank->setAlignment(Qt::AlignCenter);
    blank->setStyleSheet(QStringLiteral("color: #667;"));
    deptTree_ = new TreePicker(pickers_);
    deptTree_->setObjectName(QStringLiteral("BumonTreeView_"));
    deptTree_->setAcceptImage([](int image) { return image >= 1000; });
    accountTree_ = new TreePicker(pickers_);
    accountTree_->setObjectName(QStringLiteral("KamokuTreeView_"));
    accountTree_->setAcceptImage([](int image) { return image >= 1000; });
    descriptions_ = new QTableWidget(pickers_);
    descriptions_->setObjectName(QStringLiteral("TekiyoGrid_"));
    descriptions_->horizontalHeader()->hide();
    descriptions_->verticalHeader()->hide();
    descriptions_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    descriptions_->setSelectionMode(QAbstractItemView::SingleSelection);
    descriptions_->setContextMenuPolicy(Qt::CustomContextMenu);
    descriptions_->setTabKeyNavigation(false);
    pickers_->addWidget(blank);
    pickers_->addWidget(deptTree_);
    pickers_->addWidget(accountTree_);
    pickers_->addWidget(descriptions_);
    box->addWidget(pickers_, 1);

    connect(calendar_, &CalendarPanel::dayActivated, this, [this](int date) {
        // Each pick goes through pickForCurrentRow. The lambda returns the column to move to, or a
        // negative value to stay.
        pickForCurrentRow([this, date] { return model_.pickDate(date); });
    });
    connect(calendar_, &CalendarPanel::todayClicked, this, [this] {
        try {
            // Jumps to today; the window is rebuilt only when gotoToday reports a change.
            if (model_.gotoToday())
                refresh();
        } catch (const std::exception& e) {
            reportError(e);
        }
    });
    connect(deptTree_, &TreePicker::nodeActivated, this, [this](int image, const QString&) {
        // Node images are 1000 plus the id, so subtracting 1000 gives the department id.
        pickForCurrentRow([this, image] { return model_.pickDepartment(image - 1000); });
    });
    connect(accountTree_, &TreePicker::nodeActivated, this, [this](int image, const QString&) {
        pickForCurrentRow([this, image] { return model_.pickCounterAccount(image - 1000); });
    });
    // A double click or Enter on an entry.
    connect(descriptions_, &QTableWidget::cellActivated, this, [this](int row, int column) {
        pickForCurrentRow([this, row, column] { return model_.pickDescription(row, column); });
    });
    connect(descriptions_, &QWidget::customContextMenuRequested, this,
            &TMotoTyo_f::descriptionContextMenu);
}

// ---------------------------------------------------------------------------------------------
// Showing the model

void TMotoTyo_f::refresh() {
    // Suppresses onCurrentCellChanged and onSelectionChanged while the grid is reset and refilled.
    syncing_ = true;
    setWindowTitle(model_.caption());
    deptCombo_->setNodes(model_.departmentNodes());
    // When no node matches, the combo shows the scope's text instead of a selection.
    if (!deptCombo_->selectNode(model_.departmentNode(), model_.scope().text))
        deptCombo_->setText(model_.scope().text);
    accountCombo_->setNodes(model_.accountNodes());
    // The account's node is looked up by its image, 1000 plus the account id.
    if (!accountCombo_->selectNode(FindTreeNode(model_.accountNodes(), 1000 + model_.accountId()),
                                   model_.accountText()))
        accountCombo_->setText(model_.accountText());
    syncPeriodBar();
    fillGrid();
    fillFooter();

    const bool simple = model_.simpleEdit();
    bottom_->setVisible(simple);
    editMenu_->menuAction()->setVisible(simple);
    // The trash button also needs an opener to be registered, which TrashClick checks again.
    trashButton_->setVisible(model_.trashVisible() && static_cast<bool>(LedgerTrashOpener()));
    printButton_->setEnabled(model_.printAvailable());
    printAction_->setEnabled(model_.printAvailable());
    newSlipButton_->setEnabled(model_.slipCommandsAvailable() && ctx_.Seti.DataEditable);
    calendar_->setCalendar(model_.calendar());
    calendar_->setTodayText(model_.todayLabel());
    // The picker trees are loaded only when the bottom panel is shown.
    if (simple) {
        deptTree_->setNodes(model_.departmentTree());
        accountTree_->setNodes(model_.accountTree());
    }
    syncing_ = false;
    // Runs after syncing_ is cleared, so the current-cell change it makes reaches the model
    // through onCurrentCellChanged.
    goToCell(model_.currentRow(), model_.currentColumn());
}

void TMotoTyo_f::syncPeriodBar() {
    const PeriodBarModel& p = model_.periodBar();
    // For a year period the month passed is 0.
    bar_->select(p.kind(), p.kind() == PeriodKind::Year ? 0 : p.month());
}

void TMotoTyo_f::fillGrid() {
    // Spans are cleared before the reset, so a stale span cannot outlive a change in row count.
    grid_->clearSpans();
    gridModel_->reload();
    if (gridModel_->rowCount() > 0) {
        // Grid row 0 is the opening row. Its first eight columns are merged and column 8 keeps the
        // balance.
        grid_->setRowHeight(0, kOpeningRowHeight);
        grid_->setSpan(0, 0, 1, 8);
    }
}

void TMotoTyo_f::fillFooter() {
    const int totals = model_.totalsRow();
    // Without a totals row the footer is hidden, but its items are still replaced with empty text.
    footer_->setVisible(totals >= 0);
    for (int c = 0; c < LedgerModel::kColumns; ++c) {
        // Columns 0 to 4 and column 5 are centred; columns 6 to 8 are right-aligned.
        QTableWidgetItem* item =
            cellItem(totals >= 0 ? model_.cellText(totals, c) : QString(),
                     c >= 5 ? (c == 5 ? Qt::AlignCenter : Qt::AlignRight | Qt::AlignVCenter)
                            : Qt::AlignCenter,
                     false);
        if (c == 8 && totals >= 0 && model_.negativeBalance(totals))
            item->setForeground(kNegative);
        if (c == 5) {
            QFont f = item->font();
            f.setBold(true);
            item->setFont(f);
        }
        footer_->setItem(0, c, item);
    }
}

void TMotoTyo_f::applyPreferences() {
    const LedgerPreferences& p = model_.preferences();
    auto paint = [](QWidget* w, const QString& name) {
        QPalette pal = w->palette();
        const QColor colour(name);
        pal.setColor(QPalette::Window,
                     colour.isValid() ? colour : QApplication::palette().color(QPalette::Window));
        w->setPalette(pal);
    };
    paint(top_, p.topColour);
    paint(bottom_, p.bottomColour);
    // The point size only applies to the three pickers; the grid keeps its font.
    for (QWidget* w : std::initializer_list<QWidget*>{deptTree_, accountTree_, descriptions_}) {
        QFont f = w->font();
        f.setPointSize(p.fontPoints);
        w->setFont(f);
    }
    CheckFontSize(fontActions_, p.fontSize);
    CheckCellCount(cellActions_, p.cellsPerRow);
    // Before the first show the splitter height can be 0, so at least 400 is used. Example: height
    // 0 and panel height 150 give sizes 250/150.
    const int total = std::max(splitter_->height(), 400);
    splitter_->setSizes({total - p.panelHeight, p.panelHeight});
    // The description cells depend on font and cells-per-row, so a visible description picker is
    // rebuilt.
    if (pickers_->currentWidget() == descriptions_)
        showDescriptions();
}

void TMotoTyo_f::applyColumnWidths() {
    syncing_ = true;
    // The stored widths depend on the viewport width, which is why this runs from showEvent.
    const QVector<int> stored = model_.columnWidths(grid_->viewport()->width());
    for (int c = 0; c < LedgerModel::kColumns; ++c) {
        // No stored widths uses all defaults. A shorter list uses the default for each missing
        // column.
        const int w = stored.isEmpty() ? kDefaultWidths[c] : stored.value(c, kDefaultWidths[c]);
        grid_->setColumnWidth(c, w);
        footer_->setColumnWidth(c, w);
    }
    syncing_ = false;
    // Keeps showEvent from applying the widths again on later shows.
    widthsApplied_ = true;
}

void TMotoTyo_f::goToCell(int modelRow, int column) {
    const int row = GridRow(modelRow);
    // A model row outside the grid is ignored, e.g. the totals row or a row past the end.
    if (row < 0 || row >= gridModel_->rowCount())
        return;
    grid_->setCurrentIndex(
        gridModel_->index(row, std::clamp(column, 0, LedgerModel::kColumns - 1)));
    grid_->scrollTo(gridModel_->index(row, 0));
    updatePanels();
}

// Runs for each change of current cell. The model may move the cursor to another column, and only
// a single-cell selection resets the model's selection.
void TMotoTyo_f::onCurrentCellChanged(int row, int column) {
    if (syncing_ || row < 0)
        return;
    const int modelRow = row + 1;
    // The model returns the column the cursor may actually stand in. When it differs, the grid is
    // moved there with syncing_ set, so this handler is not re-entered.
    const int adjusted = model_.enterCell(modelRow, column);
    if (adjusted != column) {
        syncing_ = true;
        grid_->setCurrentIndex(gridModel_->index(row, adjusted));
        syncing_ = false;
    }
    // A range selection is left to onSelectionChanged; a single cell selects just its row.
    if (grid_->selectionModel()->selectedIndexes().size() <= 1)
        model_.setSelection(modelRow, modelRow);
    updatePanels();
}

void TMotoTyo_f::onSelectionChanged() {
    if (syncing_)
        return;
    int first = -1;
    int last = -1;
    // Takes the lowest top and highest bottom over all ranges, then converts to model rows.
    // Example: grid rows 3 to 5 become model rows 4 to 6. An empty selection leaves the model's
    // selection as it was.
    for (const QItemSelectionRange& r : grid_->selectionModel()->selection()) {
        first = first < 0 ? r.top() : std::min(first, r.top());
        last = std::max(last, r.bottom());
    }
    if (first >= 0)
        model_.setSelection(first + 1, last + 1);
}

void TMotoTyo_f::updatePanels() {
    slipRowLabel_->setVisible(model_.simpleEdit() && model_.slipRowSelected());
    if (!model_.simpleEdit())
        return;
    // lineIndex is negative when the current row is not a line, e.g. the opening row; then no tree
    // node is preselected.
    const int index = model_.lineIndex(model_.currentRow());
    const std::optional<itiranSet> line =
        index >= 0 ? std::optional<itiranSet>(model_.line(index)) : std::nullopt;
    switch (model_.picker()) {
    case LedgerPicker::Department:
        // A department id of 0 or less means none; the tree keeps its selection.
        if (line && line->KariBumonid > 0)
            deptTree_->selectImage(1000 + line->KariBumonid);
        pickers_->setCurrentWidget(deptTree_);
        break;
    case LedgerPicker::Account:
        if (line && line->Aiteid > 0)
            accountTree_->selectImage(1000 + line->Aiteid);
        pickers_->setCurrentWidget(accountTree_);
        break;
    case LedgerPicker::Description:
        showDescriptions();
        pickers_->setCurrentWidget(descriptions_);
        break;
    default:
        pickers_->setCurrentIndex(0);
        break;
    }
}

// Rebuilds the description picker from the model's grid of entries, filling every cell.
void TMotoTyo_f::showDescriptions() {
    const DescriptionGrid g = model_.descriptionGrid();
    descriptions_->setRowCount(g.rows);
    descriptions_->setColumnCount(g.columns);
    // Column width is the table width less 15, shared by the columns but at least 40. Example:
    // width 615 and 4 columns give 150 each. max(columns, 1) avoids dividing by zero.
    const int width = (descriptions_->width() - 15) / std::max(g.columns, 1);
    for (int c = 0; c < g.columns; ++c)
        descriptions_->setColumnWidth(c, std::max(width, 40));
    for (int r = 0; r < g.rows; ++r) {
        descriptions_->setRowHeight(r, 20);
        for (int c = 0; c < g.columns; ++c)
            descriptions_->setItem(
                r, c, cellItem(g.cell(r, c).text, Qt::AlignLeft | Qt::AlignVCenter, false));
    }
}

void TMotoTyo_f::onPeriodChanged() {
    // Compares what the bar shows with the model's period and passes on only what differs.
    const PeriodBarModel& shown = bar_->model();
    try {
        // The period kind is changed first.
        if (shown.kind() != model_.periodBar().kind())
            model_.selectPeriod(shown.kind());
        // A month is then passed only when the kinds now agree and the period is not a year.
        // Example: bar on month 5, model on month 4 of the same kind, gives selectMonth(5).
        if (shown.kind() == model_.periodBar().kind() && shown.kind() != PeriodKind::Year &&
            shown.month() != model_.periodBar().month())
            model_.selectMonth(shown.month());
    } catch (const std::exception& e) {
        reportError(e);
    }
    // refresh() also sets the bar back to the model's period if the model refused the change.
    refresh();
}

// ---------------------------------------------------------------------------------------------
// Editing

QWidget* TMotoTyo_f::openEditor() const {
    // An open cell editor is recognised as a focused QLineEdit inside the grid; anything else
    // gives null.
    QWidget* focus = QApplication::focusWidget();
    if (focus && grid_->isAncestorOf(focus) && qobject_cast<QLineEdit*>(focus))
        return focus;
    return nullptr;
}

void TMotoTyo_f::beginEdit(int modelRow, int column) {
    // Called from LedgerDelegate::createEditor as the editor opens, before setEditorData fills it.
    model_.beginCellEdit(modelRow, column);
}

// Reached through the queued call from LedgerDelegate::setModelData after the editor has closed.
void TMotoTyo_f::cellEdited(int modelRow, int column, const QString& text) {
    try {
        model_.finishCellEdit(modelRow, column, text);
    } catch (const std::exception& e) {
        reportError(e);
    }
    // The grid is rebuilt even after an error, so the cell shows the model's value rather than the
    // typed text.
    refresh();
}

void TMotoTyo_f::runRowCommand(const std::function<void()>& command) {
    // Row commands are ignored while a cell editor is open.
    if (openEditor())
        return;
    try {
        command();
    } catch (const std::exception& e) {
        reportError(e);
    }
    refresh();
}

void TMotoTyo_f::updateMenus() {
    // The in-cell actions and the separator show only while an editor is open.
    QLineEdit* edit = qobject_cast<QLineEdit*>(openEditor());
    for (QAction* a : inCellActions_)
        a->setVisible(edit != nullptr);
    rowSeparator_->setVisible(edit != nullptr);
    if (edit) {
        const InCellFlags flags{edit->isUndoAvailable(), edit->hasSelectedText(),
                                edit->selectedText() == edit->text() && !edit->text().isEmpty(),
                                !QApplication::clipboard()->text().isEmpty()};
        // Indexes follow the order of the inCell calls in buildMenus: undo, cut, copy, paste,
        // select all, register.
        inCellActions_.at(0)->setEnabled(flags.undo);
        inCellActions_.at(1)->setEnabled(flags.selected);
        inCellActions_.at(2)->setEnabled(flags.selected);
        inCellActions_.at(3)->setEnabled(flags.clipboard);
        inCellActions_.at(4)->setEnabled(!flags.allSelected);
        // Registering a description is offered only in column 5 and when the model accepts the
        // selected text.
        inCellActions_.at(5)->setEnabled(model_.currentColumn() == 5 &&
                                         model_.canRegisterSelection(edit->selectedText()));
    }
    // While an editor is open, the row commands take a default LedgerRowCommands instead of the
    // model's.
    const LedgerRowCommands rc = edit ? LedgerRowCommands() : model_.rowCommands();
    insertAction_->setEnabled(rc.insert);
    addAction_->setEnabled(rc.add);
    cutAction_->setEnabled(rc.cut);
    copyAction_->setEnabled(rc.copy);
    pasteAction_->setEnabled(rc.paste);
    deleteAction_->setEnabled(rc.remove);
}

void TMotoTyo_f::gridContextMenu(const QPoint& pos) {
    // The context menu exists only in simple edit mode.
    if (!model_.simpleEdit())
        return;
    const int row = grid_->rowAt(pos.y());
    // A right click moves the current cell only when the model's selection is one row, so a
    // multi-row selection survives for cut, copy and delete. A click left of every column gives -1
    // from columnAt, clamped to 0.
    if (row >= 0 && model_.firstSelected() == model_.lastSelected())
        grid_->setCurrentIndex(gridModel_->index(row, std::max(grid_->columnAt(pos.x()), 0)));
    updateMenus();
    QMenu menu(this);
    for (QAction* a :
         {insertAction_, addAction_, cutAction_, copyAction_, pasteAction_, deleteAction_})
        menu.addAction(a);
    const int modelRow = model_.currentRow();
    // The slip entries are offered only for rows that open a slip. Their bool argument chooses
    // opening by transfer kind or as a transfer slip only.
    if (model_.rowOpensSlip(modelRow)) {
        menu.addSeparator();
        menu.addAction(QStringLiteral("振替別で伝票を開く"), this, [this, modelRow] {
            runRowCommand([this, modelRow] { model_.openSlip(modelRow, false); });
        });
        menu.addAction(QStringLiteral("振替伝票のみで開く"), this, [this, modelRow] {
            runRowCommand([this, modelRow] { model_.openSlip(modelRow, true); });
        });
    }
    menu.exec(grid_->viewport()->mapToGlobal(pos));
}

void TMotoTyo_f::headerContextMenu(const QPoint& pos) {
    const int column = grid_->horizontalHeader()->logicalIndexAt(pos);
    // Only the amount columns 6 and 7 have a column sum, and only when a totals row exists.
    if ((column != 6 && column != 7) || model_.totalsRow() < 0)
        return;
    QMenu menu(this);
    menu.addAction(QStringLiteral("列合計計算"), this, [this, column] {
        ctx_.prompter().message(model_.columnSumText(column), QStringLiteral("確認"));
    });
    menu.exec(grid_->horizontalHeader()->mapToGlobal(pos));
}

void TMotoTyo_f::descriptionContextMenu(const QPoint& pos) {
    const QModelIndex index = descriptions_->indexAt(pos);
    // A right click on a cell makes it current, so the commands act on the clicked entry.
    if (index.isValid())
        descriptions_->setCurrentCell(index.row(), index.column());
    const int row = descriptions_->currentRow();
    const int column = descriptions_->currentColumn();
    // Correcting and deleting need an entry in the cell; adding is always offered.
    const bool entry = model_.descriptionCellHasEntry(row, column);
    QMenu menu(this);
    // Each dialog works on its own InputDialogModel. The result goes back to the model, and the
    // picker is redrawn.
    auto runDialog = [this](const InputRequest& request) {
        InputDialogModel dialog(ctx_, request);
        RunDescriptionDialog(this, dialog);
        model_.finishDescriptionDialog(dialog);
        showDescriptions();
    };
    menu.addAction(QStringLiteral("適用辞書追加"), this,
                   [this, runDialog] { runDialog(model_.addDescriptionRequest()); });
    menu.addAction(QStringLiteral("摘要辞書訂正"), this,
                   [this, runDialog, row, column] {
                       runDialog(model_.correctDescriptionRequest(row, column));
                   })
        ->setEnabled(entry);
    menu.addAction(QStringLiteral("適用辞書削除"), this,
                   [this, row, column] {
                       model_.deleteDescription(row, column);
                       showDescriptions();
                   })
        ->setEnabled(entry);
    // Exceptions from the actions run inside exec are caught here.
    try {
        menu.exec(descriptions_->viewport()->mapToGlobal(pos));
    } catch (const std::exception& e) {
        reportError(e);
    }
}

void TMotoTyo_f::writePreference(const std::function<void()>& write) {
    // A preference file that cannot be written (a full disk) is reported and the screen keeps
    // what it shows; the error names the file and the reason.
    try {
        write();
    } catch (const std::exception& e) {
        // The error text comes from the exception as UTF-8.
        ctx_.prompter().message(QString::fromUtf8(e.what()), QStringLiteral("エラー"));
    }
    // Runs on success and failure alike, so the window shows what the model holds.
    applyPreferences();
}

// ---------------------------------------------------------------------------------------------
// Buttons

void TMotoTyo_f::PrintClick() {
    // The menu action is already disabled in this case, but the button slot can still be called.
    if (!model_.printAvailable())
        return;
    // printOnce comes from BookDialog; the print is prepared from the model before the preview
    // opens.
    printOnce([this] {
        PrepareLedgerPrint(ctx_, model_);
        ShowPrintPreview(this, ctx_);
    });
}

void TMotoTyo_f::TrashClick() {
    const WindowOpener& opener = LedgerTrashOpener();
    if (!opener)
        return;
    // The model is prepared before the trash window opens and reloaded after it closes.
    model_.beforeTrashWindow();
    opener(this, ctx_);
    try {
        model_.afterTrashWindow();
    } catch (const std::exception& e) {
        reportError(e);
    }
    refresh();
}

void TMotoTyo_f::NewSlipClick() {
    try {
        model_.openNewSlip();
    } catch (const std::exception& e) {
        reportError(e);
    }
    refresh();
}

void TMotoTyo_f::pickForCurrentRow(const std::function<int()>& pick) {
    try {
        // pick changes the model, so refresh() runs before goToCell moves to the returned column.
        const int column = pick();
        refresh();
        if (column >= 0)
            goToCell(model_.currentRow(), column);
        grid_->setFocus();
    } catch (const std::exception& e) {
        reportError(e);
        // The grid is rebuilt after a failed pick too.
        refresh();
    }
}

void TMotoTyo_f::reportError(const std::exception& e) {
    ShowError(this, e);
}

// On the first show only, the widths and preferences are applied and the cursor is placed. The
// viewport and splitter have real sizes by then.
void TMotoTyo_f::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!widthsApplied_) {
        applyColumnWidths();
        // FitColumns runs after the stored widths, so it sees them.
        FitColumns(this, grid_);
        applyPreferences();
        goToCell(model_.currentRow(), model_.currentColumn());
        grid_->setFocus();
    }
}

void OpenLedger(QWidget* parent, AppContext& ctx) {
    // The window lives on the stack and exec() blocks until it closes.
    TMotoTyo_f form(ctx, parent);
    form.exec();
}

} // namespace sora
