/*
 * Dialog for the aggregation lists. A department tree combo, a list-choice combo, a
 * department-kind combo and a period bar all trigger ItiranView. ItiranView rebuilds either the
 * per-category grid (stack page 0, with a frozen totals row beneath it) or the by-business grid
 * (page 1). item_ holds the last accepted list choice, so listChosen can revert a choice with no
 * accounts. The category grid's shared amount-column width is loaded from and saved to a sizes
 * file in the application directory, and applyingWidths_ keeps the resize handler from reacting to
 * the form's own width changes. Printing, CSV export and ledger opening all use the last built
 * category_ or business_ results.
 */
#include "books_reports/forms/aggregation_form.h"

#include "books/core/caches.h"
#include "books/core/csv.h"
#include "books/core/gridsize.h"
#include "books/forms/help.h"
#include "books/forms/periodbar_widget.h"
#include "books/forms/reportgrid_view.h"
#include "books/forms/treecombo.h"
#include "books/forms/ui_conventions.h"
#include "books/forms/windowstate.h"
#include "books_reports/forms/report_links.h"
#include "books_reports/forms/report_widgets.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace sora {

namespace {

constexpr int kListHelpTopic = 10050;
const QString kWindowName = QStringLiteral("TSyukei1_f");
const QString kWidthKey = QStringLiteral("syukei");
const QString kWidthColumn = QStringLiteral("kingaku");
// Background of subtotal columns in the business grid's two header rows.
const QColor kCream(0xff, 0xf8, 0xdc);

} // namespace

TSyukei1_f::TSyukei1_f(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setWindowTitle(QStringLiteral("売上･仕入･経費集計"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 4);

    auto* menu = new QMenuBar(this);
    QMenu* file = menu->addMenu(QStringLiteral("ファイル(&F)"));
    printAction_ = file->addAction(QStringLiteral("印刷(&P)"));
    file->addSeparator();
    QAction* exit = file->addAction(QStringLiteral("終了(&X)"));
    connect(printAction_, &QAction::triggered, this, &TSyukei1_f::PrintClick);
    connect(exit, &QAction::triggered, this, &QDialog::accept);
    layout->setMenuBar(menu);

    auto* row = new QHBoxLayout;
    dept_ = MakeDepartmentCombo(ctx, QStringLiteral("部門全て"), this);
    list_ = new QComboBox(this);
    list_->addItems(AggregationListItems(ctx));
    kindLabel_ = new QLabel(QStringLiteral("集計別"), this);
    kind_ = new QComboBox(this);
    for (const BumonBunType& k : ctx.cache.kinds)
        kind_->addItem(k.BumonBunName, k.BumonBetu);
    printButton_ = new QPushButton(QStringLiteral("印刷"), this);
    auto* help = new QPushButton(QStringLiteral("ヘルプを開く"), this);
    auto* csv = new QPushButton(QStringLiteral("CSVエクスポート"), this);
    // Without auto-default, pressing Enter in the dialog does not press any of these buttons.
    for (QPushButton* b : {printButton_, help, csv})
        b->setAutoDefault(false);
    row->addWidget(dept_);
    row->addSpacing(8);
    row->addWidget(new QLabel(QStringLiteral("集計別"), this));
    row->addWidget(list_);
    row->addSpacing(8);
    // kindLabel_ is kept separately from the first label because ItiranView hides it together with
    // kind_.
    row->addWidget(kindLabel_);
    row->addWidget(kind_);
    row->addStretch();
    row->addWidget(printButton_);
    row->addWidget(help);
    row->addWidget(csv);
    layout->addLayout(row);

    bar_ = new PeriodBarWidget(ctx.Seti, 0, this);
    auto* barRow = new QHBoxLayout;
    barRow->addWidget(bar_);
    barRow->addStretch();
    layout->addLayout(barRow);

    stack_ = new QStackedWidget(this);
    auto* page = new QWidget(stack_);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    grid_ = new ReportGridView(page);
    grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
    // total_ sits under grid_ and is refreshed after each category rebuild.
    total_ = new FrozenLastRow(grid_, page);
    pageLayout->addWidget(grid_, 1);
    pageLayout->addWidget(total_);
    grid1_ = new ReportGridView(stack_);
    grid1_->setSelectionBehavior(QAbstractItemView::SelectItems);
    stack_->addWidget(page);
    stack_->addWidget(grid1_);
    layout->addWidget(stack_, 1);

    connect(printButton_, &QPushButton::clicked, this, &TSyukei1_f::PrintClick);
    connect(help, &QPushButton::clicked, this, [this] { ShowHelp(this, kListHelpTopic); });
    connect(csv, &QPushButton::clicked, this, &TSyukei1_f::CsvExportClick);
    connect(dept_, &TreeCombo::nodeChosen, this, [this] { ItiranView(); });
    connect(list_, &QComboBox::activated, this, &TSyukei1_f::listChosen);
    connect(kind_, &QComboBox::activated, this, [this] { ItiranView(); });
    connect(bar_, &PeriodBarWidget::periodChanged, this, [this] { ItiranView(); });
    // View row r shows grid row r + 1 (row 0 of the grid is not a body row), so the row is shifted
    // while the column passes unchanged.
    connect(grid_, &QTableWidget::cellDoubleClicked, this,
            [this](int r, int c) { openLedger(r + 1, c); });
    connect(grid_->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int size) {
                // Column 0 keeps its own width; all other columns share one width. The flag also
                // ignores the resize signals fired by the loop below.
                if (applyingWidths_ || column == 0)
                    return;
                applyingWidths_ = true;
                // Example: dragging column 2 to 120 sets every column from 1 onward to 120 and
                // stores "120" for the next list.
                for (int c = 1; c < grid_->columnCount(); ++c)
                    grid_->setColumnWidth(c, size);
                applyingWidths_ = false;
                try {
                    SaveGridSizes(ctx_.appDir(), kWidthKey, kWidthColumn, QString::number(size));
                } catch (const std::exception&) {
                    // Column widths are a convenience; an unwritable file keeps the old ones.
                }
            });

    resize(960, 680);
    // The window state is restored and the first list built before the column fit, so the fit sees
    // the real grid.
    WindowState(ctx.appDir()).restore(this, kWindowName);
    ItiranView();
    FitColumnsOnFirstShow(this, grid_);
}

bool TSyukei1_f::businessShown() const {
    return item_ == kBusinessListItem;
}

void TSyukei1_f::listChosen(int item) {
    // The business list is always accepted. Another list with no accounts shows a message, and the
    // combo goes back to item_ with its signals blocked so the revert starts no rebuild.
    if (item != kBusinessListItem && !AggregationHasAccounts(ctx_, item)) {
        ctx_.prompter().message(QStringLiteral("集計する科目がありません"),
                                QStringLiteral("科目確認"));
        const QSignalBlocker block(list_);
        list_->setCurrentIndex(item_);
        return;
    }
    item_ = item;
    ItiranView();
}

void TSyukei1_f::ItiranView() {
    const DateRange range = bar_->range();
    const PeriodKind kind = bar_->model().kind();
    setWindowTitle(AggregationCaption(kind, range));
    const bool business = businessShown();
    // The kind choice appears only on the business list, and only when there is more than one kind
    // to choose.
    kindLabel_->setVisible(business && kind_->count() > 1);
    kind_->setVisible(business && kind_->count() > 1);
    // The category list can be printed; the business list only exports as CSV.
    printButton_->setVisible(!business);
    printAction_->setEnabled(!business);
    RunShowingErrors(this, [&] {
        if (business) {
            // With no kinds loaded, kind 1 is used.
            const int deptKind = kind_->count() > 0 ? kind_->currentData().toInt() : 1;
            business_ = BusinessListRows(ctx_, range, deptKind);
            grid1_->setGrid(business_.grid);
            styleBusinessGrid();
            stack_->setCurrentWidget(grid1_);
        } else {
            category_ = AggregationCategoryList(ctx_, item_, kind, range, ScopeOfCombo(dept_));
            grid_->setGrid(category_.grid);
            // Widths are applied after setGrid so they cover the new column count.
            applyCategoryWidths();
            // In every category row, column 0 is centred and the amount columns are right-aligned.
            for (int r = 0; r < grid_->rowCount(); ++r) {
                if (QTableWidgetItem* it = grid_->item(r, 0))
                    it->setTextAlignment(Qt::AlignCenter);
                for (int c = 1; c < grid_->columnCount(); ++c)
                    if (QTableWidgetItem* it = grid_->item(r, c))
                        it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            total_->refresh();
            stack_->setCurrentIndex(0);
        }
    });
}

void TSyukei1_f::applyCategoryWidths() {
    // Default amount-column width, used when nothing valid is stored or the file cannot be read.
    int width = 80;
    try {
        const QString stored = LoadGridSizes(ctx_.appDir(), kWidthKey, kWidthColumn);
        // A stored width is used only if it is positive, and it is capped at 1000. Example: "1500"
        // gives 1000, while an empty or "0" entry keeps 80.
        if (!stored.isEmpty() && NumberFromText(stored) > 0)
            width = int(std::min<qint64>(NumberFromText(stored), 1000));
    } catch (const std::exception&) {
        // an unreadable file: the default width
    }
    // Guarded so these calls are not taken as user resizes, which would re-save the width.
    applyingWidths_ = true;
    grid_->setColumnWidth(0, 60);
    for (int c = 1; c < grid_->columnCount(); ++c)
        grid_->setColumnWidth(c, width);
    applyingWidths_ = false;
}

void TSyukei1_f::styleBusinessGrid() {
    const ReportGrid& g = business_.grid;
    grid1_->setColumnWidth(0, 110);
    // Rows 1 and 2 of the header are body rows of the view: centred on a header colour.
    const QColor header(0xe8, 0xe8, 0xe8);
    // Grid rows 1 and 2 are the header rows; they appear at view rows 0 and 1.
    for (int r = 1; r <= 2; ++r)
        for (int c = 0; c < g.columnCount(); ++c)
            if (QTableWidgetItem* it = grid1_->item(r - 1, c)) {
                it->setTextAlignment(Qt::AlignCenter);
                // value(c) gives false for a column missing from subtotalColumns, so such a column
                // gets the grey header colour.
                it->setBackground(business_.subtotalColumns.value(c) ? kCream : header);
            }
    for (int c = 0; c < g.columnCount(); ++c) {
        const bool subtotal = business_.subtotalColumns.value(c);
        for (int r = 1; r < g.rowCount(); ++r) {
            QTableWidgetItem* it = grid1_->item(r - 1, c);
            if (!it)
                continue;
            // Subtotal columns and the last grid row, the totals, are bold.
            if (subtotal || r == g.rowCount() - 1) {
                QFont f = it->font();
                f.setBold(true);
                it->setFont(f);
            }
            // Only from grid row 3 on, and outside column 0, are cells amounts that get
            // right-aligned.
            if (r >= 3 && c >= 1)
                it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
    }
}

bool TSyukei1_f::openLedger(int gridRow, int column) {
    // The ledger opens only from a category list and only when the data may be edited.
    if (businessShown() || !ctx_.Seti.DataEditable)
        return false;
    // Rejects row 0, column 0, columns beyond the column-account list and columns whose account id
    // is 0.
    if (gridRow < 1 || column < 1 || column >= category_.columnAccounts.size() ||
        category_.columnAccounts.at(column) == 0)
        return false;
    const auto& open = CurrentReportLinks().ledger;
    if (!open)
        return false;
    HandOver& h = ctx_.hand;
    h.LedgerAccountBun = category_.columnCategories.at(column);
    h.LedgerAccountId = category_.columnAccounts.at(column);
    // The ledger opens on the list's period and month, which it finds from these dates.
    h.LedgerPeriodFixed = true;
    h.PrintPeriod = bar_->range();
    open(this, ctx_);
    h.LedgerPeriodFixed = false;
    return true;
}

void TSyukei1_f::PrintClick() {
    // printing_ blocks a second print while the preview is open; nothing prints without accounts.
    if (businessShown() || printing_ || !category_.hasAccounts)
        return;
    printing_ = true;
    PrepareAggregationPrint(ctx_, category_.grid, bar_->model().kind(), bar_->range(),
                            dept_->currentText(), list_->currentText());
    CurrentReportLinks().preview(this, ctx_);
    printing_ = false;
}

void TSyukei1_f::CsvExportClick() {
    QString path;
    // A set chooser replaces the file dialog; an empty path from either cancels the export.
    if (chooser_)
        path = chooser_();
    else
        path = QFileDialog::getSaveFileName(this, QStringLiteral("CSVエクスポート"), ctx_.appDir(),
                                            QStringLiteral("CSVファイル (*.csv)"));
    if (path.isEmpty())
        return;
    // The export takes whichever list is on screen.
    const ReportGrid& g = businessShown() ? business_.grid : category_.grid;
    RunShowingErrors(this, [&] { WriteCsvFile(path, GridCsvLines(g)); });
}

void TSyukei1_f::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        ShowHelp(this, kListHelpTopic);
        return;
    }
    QDialog::keyPressEvent(event);
}

void TSyukei1_f::done(int result) {
    // done runs for every way the dialog closes, so the window state is saved each time.
    WindowState(ctx_).save(this, kWindowName);
    QDialog::done(result);
}

void OpenAggregationList(QWidget* parent, AppContext& ctx) {
    TSyukei1_f form(ctx, parent);
    form.exec();
}

} // namespace sora
