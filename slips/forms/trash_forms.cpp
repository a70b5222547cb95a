/*
 * Builds the two trash dialogs on one QDialog base, TrashWindow, which creates the menu bar, the
 * list's pop-up menu and the help strip, and whose buildList adds the list table that reports its
 * selection to the model as 1-based rows. Each subclass supplies model() and fillList(). Every
 * restore or delete goes through the model and then afterAction, which accepts the dialog once the
 * model reports closed and refills the list otherwise. The filling_ flag mutes the selection and
 * current-cell handlers while a refill runs, so a refill does not write back into the model.
 * TDenGomiF adds a line grid under a splitter, redrawn for the current slip row, and TGomiF
 * reloads its rows each time it is activated.
 */
#include "slips/forms/trash_forms.h"

#include "books/core/context.h"
#include "books/forms/help.h"
#include "books/forms/messagebox_prompter.h"
#include "books/forms/pictures.h"
#include "books/forms/windowstate.h"
#include "slips/forms/slipform.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace sora {

namespace {

constexpr int kHelpTopic = 10058;
constexpr int kSlipTrashKeyHelpTopic = 10059;
constexpr int kListRowHeight = 21;
constexpr int kLineRowHeight = 35;
constexpr int kLedgerRowHeight = 38;
constexpr int kLineGridRows = 9;
// Twenty-six pixels; with it kLineGridHeight works out to 24 + 9 × 35 + 26 + 4 = 369.
constexpr int kFooterRowHeight = kListRowHeight + 5;
// The line grid shows its header, nine lines and the totals row without scrolling.
constexpr int kLineGridHeight =
    (kListRowHeight + 3) + kLineGridRows * kLineRowHeight + kFooterRowHeight + 4;

// Fill of the even rows of the slip list; the odd rows use the palette's base colour.
const QColor kAqua(0x00, 0xff, 0xff);
// The tool-tip yellow of the classic Windows scheme ("info background").
const QColor kInfoBackground(0xff, 0xff, 0xe1);
const QColor kSplitterYellow(0xff, 0xff, 0x00);

// Two-line department and account cells show each line cut to the cell; only the description
// column wraps.
class LineCellDelegate : public QStyledItemDelegate {
public:
    // The cell in wrapColumn keeps word wrap; every other column has it cleared. A wrapColumn of
    // -1 matches no column, so no cell wraps.
    LineCellDelegate(int wrapColumn, QObject* parent)
        : QStyledItemDelegate(parent), wrapColumn_(wrapColumn) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // The base call sets WrapText from the table's wordWrap(true), so clearing it here is what
        // keeps every other column on one line per text line.
        if (index.column() != wrapColumn_)
            option->features &= ~QStyleOptionViewItem::WrapText;
    }

private:
    int wrapColumn_;
};

// A read-only, selectable cell. An invalid colour, such as a default-constructed QColor, leaves
// the default background. The table owns the item once it is passed to setItem.
QTableWidgetItem* Cell(const QString& text, Qt::Alignment align, const QColor& back) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(align);
    // ItemIsEditable is left out, so cells stay read-only whatever the edit triggers.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (back.isValid())
        item->setBackground(back);
    return item;
}

void SetupTable(QTableWidget* t, const QStringList& captions, const QVector<int>& widths,
                int wrapColumn) {
    // The delegate is parented to the table and goes away with it.
    t->setItemDelegate(new LineCellDelegate(wrapColumn, t));
    t->setColumnCount(static_cast<int>(captions.size()));
    t->setHorizontalHeaderLabels(captions);
    t->verticalHeader()->hide();
    t->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    t->horizontalHeader()->setHighlightSections(false);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setWordWrap(true);
    // Nothing is typed into the trash lists.
    t->setAttribute(Qt::WA_InputMethodEnabled, false);
    // Widths are applied by column index, starting at column 0.
    for (int c = 0; c < widths.size(); ++c)
        t->setColumnWidth(c, widths[c]);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Shared

TrashWindow::TrashWindow(AppContext& ctx, const QString& name, int helpTopic, int keyHelpTopic,
                         QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      ctx_(ctx), name_(name), helpTopic_(helpTopic), keyHelpTopic_(keyHelpTopic) {
    // The restore calls in the subclasses read this object name, while done() saves under name_;
    // the two hold the same string.
    setObjectName(name);

    menuBar_ = new QMenuBar(this);
    QMenu* file = menuBar_->addMenu(QStringLiteral("ファイル(&F)"));
    emptyAction_ =
        file->addAction(QStringLiteral("ゴミ箱を空にする"), this, &TrashWindow::EmptyClick);
    emptyAction_->setObjectName(QStringLiteral("EmptyAction"));
    file->addSeparator();
    // close() on a shown dialog ends in reject(), so it passes through done() and the window state
    // is saved.
    exitAction_ = file->addAction(QStringLiteral("終了(&X)"), this, &QDialog::close);
    exitAction_->setObjectName(QStringLiteral("ExitAction"));
    QMenu* edit = menuBar_->addMenu(QStringLiteral("ゴミ箱編集(&E)"));
    restoreAction_ =
        edit->addAction(QStringLiteral("データを戻す"), this, &TrashWindow::RestoreClick);
    restoreAction_->setObjectName(QStringLiteral("RestoreAction"));
    deleteAction_ =
        edit->addAction(QStringLiteral("データを削除する"), this, &TrashWindow::DeleteClick);
    deleteAction_->setObjectName(QStringLiteral("DeleteAction"));

    // The pop-up offers restore and delete only; emptying the trash is on the File menu alone.
    listMenu_ = new QMenu(this);
    listMenu_->setObjectName(QStringLiteral("ListMenu"));
    listMenu_->addAction(QStringLiteral("データを元に戻す"), this, &TrashWindow::RestoreClick);
    listMenu_->addAction(QStringLiteral("データを削除"), this, &TrashWindow::DeleteClick);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    // The menu bar sits above every item of the layout.
    root->setMenuBar(menuBar_);

    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("TopPanel"));
    auto* stripBox = new QHBoxLayout(strip);
    stripBox->setContentsMargins(6, 3, 6, 3);
    helpButton_ = new QToolButton(strip);
    helpButton_->setObjectName(QStringLiteral("HelpButton"));
    helpButton_->setToolTip(QStringLiteral("ヘルプを開く"));
    helpButton_->setIcon(QIcon(DrawPicture(Picture::Help, 48)));
    helpButton_->setIconSize(QSize(24, 24));
    helpButton_->setAutoRaise(true);
    connect(helpButton_, &QToolButton::clicked, this, &TrashWindow::HelpClick);
    stripBox->addWidget(helpButton_);
    stripBox->addStretch(1);
    // The strip is the first item; the subclasses append the list or the splitter to this same
    // layout.
    root->addWidget(strip);
}

void TrashWindow::buildList(const QStringList& captions, const QVector<int>& widths,
                            int stretchColumn) {
    list_ = new QTableWidget(this);
    list_->setObjectName(QStringLiteral("Grid1"));
    SetupTable(list_, captions, widths, stretchColumn);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // A contiguous selection is always one first..last range, which the model stores as a pair.
    list_->setSelectionMode(QAbstractItemView::ContiguousSelection);
    list_->horizontalHeader()->setFixedHeight(kListRowHeight + 3);
    // With -1 no column stretches.
    if (stretchColumn >= 0)
        list_->horizontalHeader()->setSectionResizeMode(stretchColumn, QHeaderView::Stretch);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { listMenu_->popup(list_->viewport()->mapToGlobal(pos)); });
    connect(list_, &QTableWidget::itemSelectionChanged, this, [this] {
        // fillList selects rows itself and hands the clamped range to the model afterwards, so
        // selections made during a refill are ignored here.
        if (filling_)
            return;
        const QModelIndexList rows = list_->selectionModel()->selectedRows();
        if (rows.isEmpty())
            return;
        // The lowest and highest selected rows are turned into 1-based numbers; for example, rows
        // 2 to 4 counted from 0 become setSelection(3, 5).
        int first = rows.first().row();
        int last = first;
        for (const QModelIndex& i : rows) {
            first = std::min(first, i.row());
            last = std::max(last, i.row());
        }
        model().setSelection(first + 1, last + 1);
    });
    connect(list_, &QTableWidget::currentCellChanged, this, [this](int row, int, int old, int) {
        // Only a move to another row counts. A row of -1, as when the table is cleared, is
        // ignored.
        if (!filling_ && row != old && row >= 0)
            currentRowChanged(row + 1);
    });
}

void TrashWindow::selectRows(int first, int last) {
    // Ranges that are empty, reversed or past the last row are ignored without notice.
    if (first < 1 || last < first || last > list_->rowCount())
        return;
    list_->setCurrentCell(first - 1, 0);
    // setCurrentCell already selects its cell, so the selection is cleared before the full-width
    // range is set.
    list_->clearSelection();
    list_->setRangeSelected(
        QTableWidgetSelectionRange(first - 1, 0, last - 1, list_->columnCount() - 1), true);
}

void TrashWindow::afterAction() {
    // This runs even when the model command threw, so the list always shows what the model now
    // holds.
    if (model().closed()) {
        accept();
        return;
    }
    fillList();
}

void TrashWindow::reportError(const std::exception& e) {
    ShowError(this, e);
}

void TrashWindow::RestoreClick() {
    try {
        model().restoreSelected();
    } catch (const std::exception& e) {
        reportError(e);
    }
    afterAction();
}

void TrashWindow::DeleteClick() {
    try {
        model().deleteSelected();
    } catch (const std::exception& e) {
        reportError(e);
    }
    afterAction();
}

// Unlike restore and delete, this only closes the window when the model reports closed and does
// not refill the list here.
void TrashWindow::EmptyClick() {
    try {
        model().emptyTrash();
    } catch (const std::exception& e) {
        reportError(e);
    }
    if (model().closed())
        accept();
}

void TrashWindow::HelpClick() {
    ShowHelp(this, helpTopic_);
}

void TrashWindow::done(int result) {
    // The state is saved on every way out (accept, reject, Esc, close) before the dialog finishes.
    WindowState(ctx_).save(this, name_);
    QDialog::done(result);
}

void TrashWindow::keyPressEvent(QKeyEvent* event) {
    // F1 opens keyHelpTopic_ and the help button opens helpTopic_; for TGomiF both are the same
    // topic.
    if (event->key() == Qt::Key_F1) {
        ShowHelp(this, keyHelpTopic_);
        return;
    }
    QDialog::keyPressEvent(event); // Esc closes the window
}

// ---------------------------------------------------------------------------------------------
// Slip trash

TDenGomiF::TDenGomiF(AppContext& ctx, QWidget* parent)
    : TrashWindow(ctx, QStringLiteral("TDenGomiF"), kHelpTopic, kSlipTrashKeyHelpTopic, parent),
      model_(ctx) {
    setWindowTitle(QStringLiteral("伝票ゴミ箱"));
    // The height of 569 matches the splitter sizes set below.
    resize(798, 569);

    // -1 leaves the slip list with no stretched column and no wrapped column.
    buildList(SlipTrashModel::ListCaptions(), SlipTrashModel::ListWidths(), -1);
    list_->verticalHeader()->setDefaultSectionSize(kListRowHeight);
    list_->verticalHeader()->setMinimumSectionSize(kListRowHeight);

    lines_ = new QTableWidget(this);
    lines_->setObjectName(QStringLiteral("Grid2"));
    // Column 3 is the only wrapped column, and it also takes the spare width.
    SetupTable(lines_, SlipTrashModel::LineCaptions(), SlipTrashModel::LineWidths(), 3);
    lines_->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    lines_->horizontalHeader()->setFixedHeight(kListRowHeight + 3);
    lines_->verticalHeader()->setDefaultSectionSize(kLineRowHeight);
    lines_->setSelectionMode(QAbstractItemView::SingleSelection);
    lines_->setMinimumHeight(120);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    // Neither pane can be dragged down to nothing.
    splitter->setChildrenCollapsible(false);
    splitter->setHandleWidth(3);
    splitter->setStyleSheet(
        QStringLiteral("QSplitter::handle { background: %1; }").arg(kSplitterYellow.name()));
    splitter->addWidget(list_);
    splitter->addWidget(lines_);
    // Extra height goes to the slip list; the line grid keeps its size.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    // This gives 569 - 369 = 200 pixels to the list and 369 to the grid, which the splitter scales
    // to its actual height.
    splitter->setSizes({569 - kLineGridHeight, kLineGridHeight});
    // layout() is the QVBoxLayout made in the TrashWindow constructor, which is what this cast
    // relies on.
    static_cast<QVBoxLayout*>(layout())->addWidget(splitter, 1);

    // The restore comes after the widgets and the resize, so saved geometry overrides them.
    WindowState(ctx_.appDir()).restore(this, objectName());
    fillList();
}

void TDenGomiF::fillList() {
    filling_ = true;
    const QVector<TrashedSlip>& slips = model_.slips();
    list_->clearContents();
    // There is at least one row, blank when the trash is empty, so that the clamps below always
    // produce a valid 1..rowCount range.
    list_->setRowCount(std::max<int>(1, static_cast<int>(slips.size())));
    const QColor fixed = palette().color(QPalette::Button);
    const QColor window = palette().color(QPalette::Base);
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const Qt::Alignment centre = Qt::AlignCenter;
    for (int r = 0; r < slips.size(); ++r) {
        const QStringList& cells = slips[r].cells;
        const QColor back = r % 2 == 0 ? kAqua : window;
        // Column 0 has the button colour like a fixed column. value() gives an empty string when a
        // slip has fewer cells.
        list_->setItem(r, 0, Cell(cells.value(0), right, fixed));
        list_->setItem(r, 1, Cell(cells.value(1), right, back));
        list_->setItem(r, 2, Cell(cells.value(2), centre, back));
        list_->setItem(r, 3, Cell(cells.value(3), centre, back));
    }
    // The model's range is forced into the list; for example, 5..7 with three rows becomes 3..3,
    // and a first of 0 becomes 1.
    const int first = std::clamp(model_.firstSelected(), 1, list_->rowCount());
    const int last = std::clamp(model_.lastSelected(), first, list_->rowCount());
    selectRows(first, last);
    filling_ = false;
    // The clamped range is written back so the model agrees with what is shown.
    model_.setSelection(first, last);
    // With -1 the call below always redraws, even when the first row was already shown.
    shownRow_ = -1;
    showLines(first);
}

void TDenGomiF::currentRowChanged(int row) {
    if (row != shownRow_)
        showLines(row);
}

void TDenGomiF::showLines(int row) {
    shownRow_ = row;
    const TrashedSlipLines shown = model_.linesOfRow(row);
    // Nine line rows at least, more when the slip has more, plus one footer row after them; for
    // example, twelve lines give rows 0 to 11 and the footer at row 12.
    const int lineRows = std::max<int>(kLineGridRows, static_cast<int>(shown.rows.size()));
    lines_->clearContents();
    lines_->setRowCount(lineRows + 1);
    const QColor window = palette().color(QPalette::Base);
    auto alignOf = [](int column) -> Qt::Alignment {
        // Columns 1 and 6 are right-aligned and every other column is left-aligned.
        return column == 1 || column == 6 ? Qt::AlignRight | Qt::AlignVCenter
                                          : Qt::AlignLeft | Qt::AlignVCenter;
    };
    for (int r = 0; r < lineRows; ++r) {
        // Padding rows get an empty list and so show as blank cells that still carry the stripe
        // colour.
        const QStringList cells = shown.rows.value(r);
        const QColor back = r % 2 == 0 ? kInfoBackground : window;
        for (int c = 0; c < lines_->columnCount(); ++c)
            lines_->setItem(r, c, Cell(cells.value(c), alignOf(c), back));
    }
    // The fixed footer row with the totals under both amount columns.
    const QColor fixed = palette().color(QPalette::Button);
    for (int c = 0; c < lines_->columnCount(); ++c) {
        // Column 3 carries the caption; every other footer cell takes the model's footer text for
        // that column, empty where it has none.
        const QString text = c == 3 ? QStringLiteral("合計金額") : shown.footer.value(c);
        QTableWidgetItem* item = Cell(text, c == 3 ? Qt::AlignCenter : alignOf(c), fixed);
        // Without ItemIsSelectable the footer cannot be selected.
        item->setFlags(Qt::ItemIsEnabled);
        lines_->setItem(lineRows, c, item);
    }
    // The footer is 26 pixels high rather than the 35 of a line row.
    lines_->setRowHeight(lineRows, kFooterRowHeight);
}

// ---------------------------------------------------------------------------------------------
// Ledger-row trash

TGomiF::TGomiF(AppContext& ctx, QWidget* parent)
    : TrashWindow(ctx, QStringLiteral("TGomiF"), kHelpTopic, kHelpTopic, parent), model_(ctx) {
    // The title comes from the model, not from a fixed string.
    setWindowTitle(model_.caption());
    resize(833, 478);
    // Column 5 is the wrapped column and takes the spare width.
    buildList(RowTrashModel::Captions(), RowTrashModel::Widths(), 5);
    list_->verticalHeader()->setDefaultSectionSize(kLedgerRowHeight);
    static_cast<QVBoxLayout*>(layout())->addWidget(list_, 1);
    WindowState(ctx_.appDir()).restore(this, objectName());
    fillList();
}

void TGomiF::fillList() {
    filling_ = true;
    const QVector<TrashedRow>& rows = model_.rows();
    list_->clearContents();
    list_->setRowCount(std::max<int>(1, static_cast<int>(rows.size())));
    const QColor fixed = palette().color(QPalette::Button);
    const QColor window = palette().color(QPalette::Base);
    auto alignOf = [](int column) -> Qt::Alignment {
        if (column <= 1)
            return Qt::AlignCenter;
        if (column == 2 || column == 7)
            return Qt::AlignRight | Qt::AlignVCenter;
        return Qt::AlignLeft | Qt::AlignVCenter;
    };
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList& cells = rows[r].cells;
        const QColor back = r % 2 == 0 ? kInfoBackground : window;
        for (int c = 0; c < list_->columnCount(); ++c)
            list_->setItem(r, c, Cell(cells.value(c), alignOf(c), c == 0 ? fixed : back));
    }
    const int first = std::clamp(model_.firstSelected(), 1, list_->rowCount());
    const int last = std::clamp(model_.lastSelected(), first, list_->rowCount());
    selectRows(first, last);
    filling_ = false;
    model_.setSelection(first, last);
}

void TGomiF::changeEvent(QEvent* event) {
    TrashWindow::changeEvent(event);
    // The list is read again whenever the window comes to the front.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !model_.closed()) {
        try {
            model_.reload();
        } catch (const std::exception& e) {
            reportError(e);
            // A failed reload leaves the list as it was.
            return;
        }
        fillList();
    }
}

// ---------------------------------------------------------------------------------------------
// Openers

void OpenSlipTrash(QWidget* parent, AppContext& ctx) {
    TDenGomiF form(ctx, parent);
    // Modal; the call returns only after the window has closed.
    form.exec();
}

bool OpenRowTrash(QWidget* parent, AppContext& ctx) {
    TGomiF form(ctx, parent);
    form.exec();
    // True when ctx.hand.HandOverText holds any text once the window has closed.
    return !ctx.hand.HandOverText.isEmpty();
}

} // namespace sora
