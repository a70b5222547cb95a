/*
 * Journal book dialog. TNikiF owns a JournalBookModel and shows it through JournalTableModel in a
 * QTableView, where grid row r is model row r + 1, with KindDelegate painting column 7. The period
 * bar, clicks, double clicks, the Space and Enter shortcuts, the menus and the context menu all
 * call into the model, then run refresh or updateCommands. Slip commands go through
 * runSlipCommand, which refreshes when a command reports a change or throws. In conversion mode a
 * click toggles a row's tick until Save or Cancel ends the mode, and syncing_ stops the
 * current-row handler from writing back while refresh repositions the view.
 */
#include "books_reports/forms/journalbook_form.h"

#include "books/core/context.h"
#include "books/forms/messagebox_prompter.h"
#include "books/forms/periodbar_widget.h"
#include "books/forms/toolbuttons.h"
#include "books/forms/ui_conventions.h"
#include "books_reports/forms/book_openers.h"
#include "books_reports/forms/ledger_panels.h"
#include "printing/forms/printpreview.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace sora {

namespace {

constexpr int kHelpTopic = 10060;
constexpr int kRowHeight = 35;
constexpr int kKindColumn = 7;
const QString kWindowName = QStringLiteral("TNikiF");
// Per-column widths used when the model has no stored widths, or too few of them.
const int kDefaultWidths[JournalBookModel::kColumns] = {92, 48, 190, 150, 150, 250, 96, 44};

// Column 7: the slip kind in two short lines, or the tick of a ticked row.
class KindDelegate : public QStyledItemDelegate {
public:
    KindDelegate(TNikiF* form, QObject* parent) : QStyledItemDelegate(parent), form_(form) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        // Clearing the text makes the standard drawing paint only the background and selection;
        // the mark or tick is drawn on top of it.
        o.text.clear();
        o.widget->style()->drawControl(QStyle::CE_ItemViewItem, &o, p, o.widget);
        // Grid row r reads model row r + 1, as elsewhere in the form.
        const JournalBookRow& r = form_->model().record(index.row() + 1);
        // Unfilled rows get only the background.
        if (!r.filled)
            return;
        p->save();
        const QRect cell = option.rect;
        if (r.ticked) {
            // An 18-pixel box centred in the cell; for example, a 44 by 35 cell puts it 13 pixels
            // in from the left and 8 down from the top.
            const QRect box(cell.left() + (cell.width() - 18) / 2,
                            cell.top() + (cell.height() - 18) / 2, 18, 18);
            p->setRenderHint(QPainter::Antialiasing);
            p->setPen(QPen(QColor(0x1c, 0x6e, 0x2c), 1.5));
            p->setBrush(QColor(0xe4, 0xf6, 0xe4));
            p->drawRoundedRect(box, 3, 3);
            p->setPen(QPen(QColor(0x1c, 0x8e, 0x2c), 3, Qt::SolidLine, Qt::RoundCap));
            p->drawLine(box.left() + 4, box.top() + 9, box.left() + 8, box.top() + 13);
            p->drawLine(box.left() + 8, box.top() + 13, box.left() + 14, box.top() + 5);
        } else {
            // Unticked rows show the slip kind as two short lines in the mark's colour, black by
            // default.
            const JournalKindMark mark = KindMarkOf(r.FurikaeBetu);
            QColor colour = Qt::black;
            switch (mark.colour) {
            case JournalKindMark::Colour::GreyText:
                colour = QColor(0x80, 0x80, 0x80);
                break;
            case JournalKindMark::Colour::Blue:
                colour = QColor(0x00, 0x00, 0xff);
                break;
            case JournalKindMark::Colour::Red:
                colour = QColor(0xe0, 0x00, 0x00);
                break;
            case JournalKindMark::Colour::Black:
                break;
            }
            // On the selected row the mark takes the selection's text colour, to stay legible.
            if (option.state & QStyle::State_Selected)
                colour = option.palette.color(QPalette::HighlightedText);
            QFont f = p->font();
            f.setPixelSize(13);
            p->setFont(f);
            p->setPen(colour);
            // Two 16-pixel lines at offsets 2 and 18 fit inside the fixed 35-pixel row height.
            p->drawText(QRect(cell.left() + 5, cell.top() + 2, cell.width() - 5, 16),
                        Qt::AlignLeft | Qt::AlignVCenter, mark.first);
            p->drawText(QRect(cell.left() + 5, cell.top() + 18, cell.width() - 5, 16),
                        Qt::AlignLeft | Qt::AlignVCenter, mark.second);
        }
        p->restore();
    }

private:
    TNikiF* form_;
};

} // namespace

// The journal rows of the model as the grid shows them: grid row r is model row r + 1.
class JournalTableModel : public QAbstractTableModel {
public:
    JournalTableModel(const JournalBookModel& model, QObject* parent)
        : QAbstractTableModel(parent), model_(model) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        // Model row 0 is not shown, so the count is one less, floored at 0; a model with 0 or 1
        // rows shows none.
        return parent.isValid() ? 0 : std::max(0, model_.rowCount() - 1);
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : JournalBookModel::kColumns;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid())
            return QVariant();
        const int c = index.column();
        switch (role) {
        case Qt::DisplayRole:
            // Column 7 returns no text because KindDelegate paints it.
            return c == kKindColumn ? QString() : model_.cellText(index.row() + 1, c);
        case Qt::TextAlignmentRole:
            // Columns 0 and 1 are centred, column 6 is right-aligned and the rest are
            // left-aligned.
            return int(c == 0 || c == 1 ? Qt::AlignCenter
                       : c == 6         ? Qt::AlignRight | Qt::AlignVCenter
                                        : Qt::AlignLeft | Qt::AlignVCenter);
        case Qt::BackgroundRole:
            // Ticked rows get the same pale green as the tick box.
            if (model_.record(index.row() + 1).ticked)
                return QBrush(QColor(0xe4, 0xf6, 0xe4));
            return QVariant();
        default:
            return QVariant();
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return JournalBookModel::ColumnCaptions().value(section);
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }
    // A reset makes the view drop its cached rows after the model's rows change.
    void reload() {
        beginResetModel();
        endResetModel();
    }
    // Signals only a background change across all cells, enough for a changed tick.
    void repaintRows() {
        if (rowCount() > 0)
            Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                               {Qt::BackgroundRole});
    }

private:
    const JournalBookModel& model_;
};

TNikiF::TNikiF(AppContext& ctx, QWidget* parent)
    : BookDialog(ctx, kWindowName, kHelpTopic, parent), model_(ctx) {
    // The registered slip opener is handed to the model; it may be empty.
    model_.setSlipOpener(BooksSlipOpener());
    resize(1060, 680);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    buildMenus();
    root->setMenuBar(menuBar_);

    auto* top = new QWidget(this);
    auto* line = new QHBoxLayout(top);
    line->setContentsMargins(8, 6, 8, 4);
    bar_ = new PeriodBarWidget(ctx_.Seti, 1, top);
    bar_->setNextVisible(ctx_.Seti.LatestPeriod);
    line->addWidget(bar_);
    line->addStretch(1);
    cancelButton_ =
        MakeIconButton(top, QStringLiteral("編集キャンセル"), BookIconOf(BookIcon::Cancel));
    saveButton_ = MakeIconButton(top, QStringLiteral("保存"), BookIconOf(BookIcon::Save));
    helpButton_ = makeHelpButton(top);
    line->addWidget(cancelButton_);
    line->addWidget(saveButton_);
    line->addWidget(helpButton_);
    connect(cancelButton_, &QToolButton::clicked, this, &TNikiF::CancelClick);
    connect(saveButton_, &QToolButton::clicked, this, &TNikiF::SaveClick);
    connect(bar_, &PeriodBarWidget::periodChanged, this, [this] { onPeriodChanged(); });
    root->addWidget(top);

    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("Grid_"));
    table_ = new JournalTableModel(model_, grid_);
    grid_->setModel(table_);
    grid_->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid_->verticalHeader()->setDefaultSectionSize(kRowHeight);
    grid_->setWordWrap(true);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    // Tab leaves the grid for the period bar and the buttons.
    grid_->setTabKeyNavigation(false);
    // Only column 7 uses the custom delegate.
    grid_->setItemDelegateForColumn(kKindColumn, new KindDelegate(this, grid_));
    grid_->setStyleSheet(QStringLiteral("QTableView { gridline-color: #c8d0da; }"));
    connect(grid_, &QTableView::clicked, this,
            [this](const QModelIndex& index) { rowClicked(index.row() + 1); });
    connect(grid_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        const int r = index.row() + 1;
        runSlipCommand([this, r] { return model_.doubleClick(r); });
    });
    connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) {
                // Ignored while refresh sets the view, so the model's current row is not
                // overwritten mid-rebuild.
                if (!syncing_ && current.isValid()) {
                    model_.setCurrentRow(current.row() + 1);
                    updateCommands();
                }
            });
    connect(grid_, &QWidget::customContextMenuRequested, this, &TNikiF::gridContextMenu);
    // From the keyboard: Space on a row acts as a click on it, Enter as a double click.
    auto* space = new QShortcut(QKeySequence(Qt::Key_Space), grid_);
    // WidgetShortcut limits these keys to when the grid has focus.
    space->setContext(Qt::WidgetShortcut);
    connect(space, &QShortcut::activated, this, [this] {
        if (grid_->currentIndex().isValid())
            rowClicked(grid_->currentIndex().row() + 1);
    });
    for (const int enter : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        auto* key = new QShortcut(QKeySequence(enter), grid_);
        key->setContext(Qt::WidgetShortcut);
        connect(key, &QShortcut::activated, this, [this] {
            if (!grid_->currentIndex().isValid())
                return;
            const int r = grid_->currentIndex().row() + 1;
            runSlipCommand([this, r] { return model_.doubleClick(r); });
        });
    }
    AddMonthKeys(this, bar_);
    // Any column resize stores the whole set of widths through the model.
    connect(grid_->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        storeColumnWidths(JournalBookModel::kColumns,
                          [this](const QVector<int>& widths) { model_.saveColumnWidths(widths); });
    });
    auto* gridBox = new QVBoxLayout;
    gridBox->setContentsMargins(4, 0, 4, 4);
    gridBox->addWidget(grid_);
    root->addLayout(gridBox, 1);

    try {
        // If opening fails, the error is shown and the form still builds and refreshes.
        model_.open();
    } catch (const std::exception& e) {
        ShowError(this, e);
    }
    restoreWindowState();
    refresh();
}

void TNikiF::buildMenus() {
    menuBar_ = new QMenuBar(this);
    QMenu* file = menuBar_->addMenu(QStringLiteral("ファイル(&F)"));
    printAction_ = file->addAction(QStringLiteral("印刷(&P)"), this, &TNikiF::PrintClick);
    printAction_->setShortcut(QKeySequence::Print);
    file->addAction(QStringLiteral("終了(&X)"), this, &QDialog::close);
    slipMenu_ = menuBar_->addMenu(QStringLiteral("伝票(&D)"));
    newSlipAction_ = slipMenu_->addAction(QStringLiteral("新規振替伝票"), this, [this] {
        runSlipCommand([this] { return model_.openNewSlip(); });
    });
    viewAction_ = slipMenu_->addAction(QStringLiteral("伝票閲覧     "), this, [this] {
        // The current row is captured when the action fires.
        const int r = model_.currentRow();
        runSlipCommand([this, r] { return model_.viewSlip(r); });
    });
    copyAction_ = slipMenu_->addAction(QStringLiteral("伝票複写"), this, [this] {
        const int r = model_.currentRow();
        runSlipCommand([this, r] { return model_.copySlip(r); });
    });
    convertAction_ = slipMenu_->addAction(QStringLiteral("直接入力のデータを振替伝票にする"), this,
                                          &TNikiF::ConvertClick);
}

void TNikiF::refresh() {
    syncing_ = true;
    setWindowTitle(model_.caption());
    const PeriodBarModel& p = model_.periodBar();
    bar_->select(p.kind(), p.month());
    fillGrid();
    syncing_ = false;
    // Set after syncing_ is cleared, so the current-row handler passes the same row back to the
    // model.
    if (table_->rowCount() > 0)
        grid_->setCurrentIndex(table_->index(model_.currentRow() - 1, 0));
    updateCommands();
}

void TNikiF::fillGrid() {
    // Spans are cleared before the reset; the model's merges use model rows, hence row - 1.
    grid_->clearSpans();
    table_->reload();
    for (const ReportGrid::Span& s : model_.merges())
        grid_->setSpan(s.row - 1, s.column, s.rowSpan, s.columnSpan);
}

void TNikiF::updateCommands() {
    const bool editable = model_.slipMenuVisible();
    // The slip menu is hidden when the model does not offer it, and disabled during conversion.
    slipMenu_->menuAction()->setVisible(editable);
    slipMenu_->setEnabled(!model_.inConversion());
    newSlipAction_->setEnabled(model_.newSlipEnabled());
    viewAction_->setEnabled(model_.viewEnabled(model_.currentRow()));
    copyAction_->setEnabled(model_.viewEnabled(model_.currentRow()));
    convertAction_->setEnabled(model_.conversionCommandEnabled());
    cancelButton_->setVisible(model_.inConversion());
    saveButton_->setVisible(model_.saveVisible());
    printAction_->setEnabled(model_.printEnabled());
}

void TNikiF::rowClicked(int modelRow) {
    if (!model_.inConversion())
        return;
    if (model_.toggleTick(modelRow))
        paintTicks();
    updateCommands();
}

void TNikiF::paintTicks() {
    table_->repaintRows();
    grid_->viewport()->update();
}

void TNikiF::onPeriodChanged() {
    const PeriodBarModel& shown = bar_->model();
    try {
        // A kind change takes precedence, and only one change is sent. The refresh runs even after
        // an error, so the bar falls back to the model's period.
        if (shown.kind() != model_.periodBar().kind())
            model_.selectPeriod(shown.kind());
        else if (shown.month() != model_.periodBar().month())
            model_.selectMonth(shown.month());
    } catch (const std::exception& e) {
        ShowError(this, e);
    }
    refresh();
}

void TNikiF::gridContextMenu(const QPoint& pos) {
    const int row = grid_->rowAt(pos.y());
    // rowAt gives -1 below the last row; no menu appears there.
    if (row < 0)
        return;
    // A right-click first makes the clicked row current.
    grid_->setCurrentIndex(table_->index(row, 0));
    const int r = row + 1;
    if (!model_.popupOpens(r))
        return;
    QMenu menu(this);
    menu.addAction(QStringLiteral("新規伝票発行"))->setEnabled(model_.newSlipEnabled());
    menu.addAction(QStringLiteral("伝票閲覧"), this,
                   [this, r] { runSlipCommand([this, r] { return model_.viewSlip(r); }); });
    menu.addAction(QStringLiteral("伝票複写"), this,
                   [this, r] { runSlipCommand([this, r] { return model_.copySlip(r); }); });
    menu.exec(grid_->viewport()->mapToGlobal(pos));
}

void TNikiF::runSlipCommand(const std::function<bool()>& command) {
    try {
        // Refreshes only when the command reports a change. After an exception it still refreshes,
        // to show the model's actual state.
        if (command())
            refresh();
    } catch (const std::exception& e) {
        ShowError(this, e);
        refresh();
    }
}

void TNikiF::PrintClick() {
    if (!model_.printEnabled())
        return;
    printOnce([this] {
        PrepareJournalPrint(ctx_, model_);
        ShowPrintPreview(this, ctx_);
    });
}

void TNikiF::ConvertClick() {
    model_.startConversion();
    updateCommands();
}

void TNikiF::SaveClick() {
    try {
        if (model_.saveConversion())
            refresh();
    } catch (const std::exception& e) {
        ShowError(this, e);
        refresh();
    }
}

void TNikiF::CancelClick() {
    // Repaints only when cancelling changed any ticks.
    if (model_.cancelConversion())
        paintTicks();
    updateCommands();
}

void TNikiF::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Widths are applied once, on the first show, when the viewport width the model scales by is
    // known. An empty stored list uses the defaults, and any missing entries fall back per column.
    if (widthsApplied_)
        return;
    syncing_ = true;
    const QVector<int> stored = model_.columnWidths(grid_->viewport()->width());
    for (int c = 0; c < JournalBookModel::kColumns; ++c)
        grid_->setColumnWidth(c, stored.isEmpty() ? kDefaultWidths[c]
                                                  : stored.value(c, kDefaultWidths[c]));
    syncing_ = false;
    widthsApplied_ = true;
}

void OpenJournalBook(QWidget* parent, AppContext& ctx) {
    // Shown modally; the form is destroyed when exec returns.
    TNikiF form(ctx, parent);
    form.exec();
}

} // namespace sora
