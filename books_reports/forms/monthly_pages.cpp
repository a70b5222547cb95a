/*
 * Builds the monthly statement pages. A shared base lays out a period bar above a grid view and
 * recomputes whenever the period changes, and the department-kind tabs add a second trigger. Each
 * statement supplies its own compute, print preparation and look. recompute runs the page's
 * compute under error reporting, keeps the rows in grid_ and hands them to display; compute also
 * sets the title, which goes both to the hand-over values and out by signal. Each most-derived
 * constructor ends with recompute, since compute is pure virtual and cannot be reached while the
 * base constructor runs.
 */
#include "books_reports/forms/monthly_pages.h"

#include "books/core/caches.h"
#include "books/forms/kindtabs.h"
#include "books/forms/periodbar_widget.h"
#include "books/forms/reportgrid_view.h"
#include "books/forms/treecombo.h"
#include "books_reports/core/monthly_statements.h"
#include "books_reports/core/trial_balance.h"
#include "books_reports/forms/report_links.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

namespace sora {

namespace {

// Read only from column 1 of a row, so one flag there rules the whole row.
constexpr int kUnderlineRole = Qt::UserRole + 1; // as ReportGridView marks underlined cells

// The trial balance's look: red vertical lines between the columns, no horizontal ones, and the
// underlines in red.
class RedRuleDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // Default painting comes first, so the red rules are drawn over the cell's background and
        // text.
        QStyledItemDelegate::paint(painter, option, index);
        // save and restore keep the red pen from staying on the painter that the view goes on
        // using for the following cells.
        painter->save();
        painter->setPen(QPen(Qt::red, 1));
        const QRect r = option.rect;
        // Only the right edge is ruled: each cell's line is its border with the right neighbour,
        // so the lines are vertical only. Each cell of an underlined row draws its own bottom
        // segment, and together these form the row's rule.
        painter->drawLine(r.right(), r.top(), r.right(), r.bottom());
        // A row whose amounts are underlined gets the rule across the whole row.
        if (index.sibling(index.row(), 1).data(kUnderlineRole).toBool())
            painter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        painter->restore();
    }
};

} // namespace

// ------------------------------------------------------------------------------ MonthlyPage

MonthlyPage::MonthlyPage(AppContext& ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
    // Only the outer layout, the top row, the bar and the view are made here; where the bar and
    // view go is left to each subclass's constructor.
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(4, 4, 4, 4);
    top_ = new QHBoxLayout;
    layout_->addLayout(top_);
    bar_ = new PeriodBarWidget(ctx.Seti, 0, this);
    view_ = new ReportGridView(this);
    // Connected first, so on a period change this recompute runs before any handler a subclass
    // later connects to the same signal.
    connect(bar_, &PeriodBarWidget::periodChanged, this, [this] { recompute(); });
}

void MonthlyPage::setTitle(const QString& title) {
    title_ = title;
    // The title also goes to the shared hand-over values with MonthlyTitleChanged raised; the
    // monthly view lowers the flag again once it has shown the title.
    ctx_.hand.MonthlyViewTitle = title;
    ctx_.hand.MonthlyTitleChanged = true;
    Q_EMIT titleChanged(title);
}

void MonthlyPage::recompute() {
    RunShowingErrors(this, [this] {
        // The rows go to a local first: if compute throws, grid_ keeps the previous statement and
        // display is skipped, so the shown rows and the printed grid_ stay the same.
        ReportGrid g = compute();
        grid_ = std::move(g);
        display(grid_);
    });
}

void MonthlyPage::display(const ReportGrid& grid) {
    view_->setGrid(grid);
}

void MonthlyPage::printReport() {
    // The guard drops a request made while one is still running; an exception from preparePrint is
    // shown and keeps the preview from opening.
    guard_.print(this, ctx_, [this] {
        preparePrint();
        return true;
    });
}

// ------------------------------------------------------------------------------ KindTabPage

KindTabPage::KindTabPage(AppContext& ctx, int tabPage, QWidget* parent) : MonthlyPage(ctx, parent) {
    tabs_ = new KindTabs(this);
    // tabPage picks the tab set: 1 for the balance sheet and trial balance pages, 2 for the income
    // statement.
    tabs_->setTabSet(DepartmentTabs(ctx, tabPage, true));
    // The hand-over kind is set before the first recompute, so it matches the initially selected
    // tab.
    ctx.hand.SelectedDeptKind = tabs_->currentKind();
    connect(tabs_, &KindTabs::kindChanged, this, [this](int kind) {
        // Written before recompute so the hand-over value matches the tab the statement is
        // computed for.
        ctx_.hand.SelectedDeptKind = kind;
        recompute();
    });
    bar_->setNextVisible(ctx.Seti.LatestPeriod);
    // The period bar goes on the top row, pushed left by the stretch; the tabs come below it, then
    // the view, which takes all spare height.
    top_->addWidget(bar_);
    top_->addStretch();
    layout_->addWidget(tabs_);
    layout_->addWidget(view_, 1);
}

int KindTabPage::deptKind() const {
    return tabs_->currentKind();
}

// ------------------------------------------------------------------------- TrialBalancePage

TrialBalancePage::TrialBalancePage(AppContext& ctx, QWidget* parent) : KindTabPage(ctx, 1, parent) {
    setWindowTitle(QStringLiteral("月次試算表"));
    // The delegate draws this page's only rules, so the view's own grid is switched off.
    view_->setItemDelegate(new RedRuleDelegate(view_));
    view_->setShowGrid(false);
    view_->setAmountKeys({QStringLiteral("kurikosi1"), QStringLiteral("kari"),
                          QStringLiteral("zan1"), QStringLiteral("zan2"), QStringLiteral("kasi"),
                          QStringLiteral("kurikosi2")});
    // The header gets the same red right and bottom borders, so its columns line up with the
    // delegate's rules.
    view_->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { border: none; border-right: 1px solid red; "
                       "border-bottom: 1px solid red; padding: 2px; }"));
    recompute();
}

ReportGrid TrialBalancePage::compute() {
    const DateRange month = bar_->range();
    setTitle(TrialBalanceTitle(month));
    return TrialBalanceGrid(ctx_, month, deptKind());
}

void TrialBalancePage::preparePrint() {
    PrepareTrialBalancePrint(ctx_, grid_, bar_->range(), deptKind());
}

// ------------------------------------------------------------------------- BalanceSheetPage

BalanceSheetPage::BalanceSheetPage(AppContext& ctx, QWidget* parent) : KindTabPage(ctx, 1, parent) {
    setWindowTitle(QStringLiteral("貸借対照表"));
    // Column 4 carries the underlines; selected cells show black text on yellow.
    view_->setUnderlineColumn(4);
    view_->setShowGrid(false);
    view_->setStyleSheet(QStringLiteral("QTableView { selection-background-color: yellow; "
                                        "selection-color: black; }"));
    recompute();
}

int BalanceSheetPage::endDate() const {
    // The closing date comes from the bar's period kind and month, not from its date range.
    return StatementEndDate(ctx_.Seti, bar_->model().kind(), bar_->model().month());
}

ReportGrid BalanceSheetPage::compute() {
    const int end = endDate();
    setTitle(BalanceSheetTitle(ctx_.Seti, end));
    return BalanceSheetGrid(ctx_, end, deptKind());
}

void BalanceSheetPage::preparePrint() {
    PrepareBalanceSheetPrint(ctx_, grid_, endDate(), deptKind());
}

// ----------------------------------------------------------------------- IncomeStatementPage

IncomeStatementPage::IncomeStatementPage(AppContext& ctx, QWidget* parent)
    : KindTabPage(ctx, 2, parent) {
    setWindowTitle(QStringLiteral("収支計算書"));
    check_ = new QCheckBox(QStringLiteral("現在の月集計"), this);
    // Index 1 puts the box after the period bar, which KindTabPage placed at 0, and before the
    // stretch.
    top_->insertWidget(1, check_);
    view_->setUnderlineColumn(4);
    view_->setShowGrid(false);
    view_->setStyleSheet(QStringLiteral("QTableView { selection-background-color: yellow; "
                                        "selection-color: black; }"));
    connect(check_, &QCheckBox::toggled, this, [this] { recompute(); });
    // This handler runs after the base class's recompute for the same change. When a year is
    // chosen while the box is ticked, that recompute has already run with the box still ticked, so
    // compute itself ignores the box for a year.
    connect(bar_, &PeriodBarWidget::periodChanged, this, [this] {
        const bool year = bar_->model().kind() == PeriodKind::Year;
        if (year && check_->isChecked()) {
            // Blocks toggled, so clearing the box does not cause a second recompute.
            const QSignalBlocker block(check_);
            check_->setChecked(false);
        }
        // The month-alone choice is offered only for periods other than a year.
        check_->setEnabled(!year);
    });
    recompute();
}

DateRange IncomeStatementPage::range() const {
    // While no box exists, the range counts as cumulative.
    return IncomeStatementRange(ctx_.Seti, bar_->model().kind(), bar_->model().month(),
                                check_ && check_->isChecked());
}

ReportGrid IncomeStatementPage::compute() {
    // Month-alone only when the box is ticked and the period is not a year; ticked with a year
    // period, the title and grid are cumulative.
    const bool current = check_ && check_->isChecked() && bar_->model().kind() != PeriodKind::Year;
    const DateRange r = range();
    setTitle(IncomeStatementTitle(r, current));
    return IncomeStatementGrid(ctx_, r, deptKind(), current);
}

void IncomeStatementPage::preparePrint() {
    PrepareIncomeStatementPrint(ctx_, grid_, range(), deptKind());
}

// ---------------------------------------------------------------------- FiguresByAccountPage

FiguresByAccountPage::FiguresByAccountPage(AppContext& ctx, QWidget* parent)
    : MonthlyPage(ctx, parent) {
    setWindowTitle(QStringLiteral("補助科目"));
    // The combo shows 全部門 until a department node is chosen.
    dept_ = MakeDepartmentCombo(ctx, QStringLiteral("全部門"), this);
    category_ = new QComboBox(this);
    category_->addItems(FiguresCategoryItems(ctx));
    category_->setCurrentIndex(0);
    summary_ = new QCheckBox(QStringLiteral("集計チェック"), this);
    auto* row = new QHBoxLayout;
    row->addWidget(dept_);
    row->addSpacing(12);
    row->addWidget(new QLabel(QStringLiteral("集計別"), this));
    row->addWidget(category_);
    row->addSpacing(12);
    row->addWidget(summary_);
    row->addStretch();
    layout_->addLayout(row);
    // layout_ already holds the top row from the base constructor, so the filter row lands between
    // it and the view, and the frozen total row comes last.
    top_->addWidget(bar_);
    top_->addStretch();
    layout_->addWidget(view_, 1);
    // Shows a copy of the view's last row below the view; display decides when it is on.
    total_ = new FrozenLastRow(view_, this);
    layout_->addWidget(total_);
    layout_->setSpacing(2);
    view_->setGridKey(ctx.appDir(), QStringLiteral("furika"), &ctx.prompter());
    view_->setAlternatingRowColors(true);
    view_->setContextMenuPolicy(Qt::CustomContextMenu);

    popup_ = new QMenu(this);
    QAction* open = popup_->addAction(QStringLiteral("振替別で伝票閲覧"));
    popup_->addAction(QStringLiteral("振替伝票のみで開く")); // no action of its own
    QAction* copy = popup_->addAction(QStringLiteral("伝票複写"));
    connect(open, &QAction::triggered, this, [this] { openSlip(view_->currentGridRow(), false); });
    connect(copy, &QAction::triggered, this, [this] { openSlip(view_->currentGridRow(), true); });
    connect(view_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // rowAt gives a 0-based view row, or -1 outside the rows. Grid rows are 1-based, so view
        // row 0 is grid row 1, the index used for list_.slips.
        const int r = view_->rowAt(pos.y());
        if (r < 0)
            return;
        // The row under the pointer is selected before the menu opens, because the actions read
        // currentGridRow.
        view_->selectGridRow(r + 1);
        if (QMenu* m = popupMenuFor(r + 1))
            m->popup(view_->viewport()->mapToGlobal(pos));
    });
    // Activating a row opens its slip only in list mode; summary rows have no slips.
    connect(view_, &ReportGridView::rowActivated, this, [this](int r) {
        if (!summaryMode())
            openSlip(r, false);
    });
    connect(dept_, &TreeCombo::nodeChosen, this, [this] { recompute(); });
    connect(category_, &QComboBox::currentIndexChanged, this, [this] { recompute(); });
    connect(summary_, &QCheckBox::toggled, this, [this] { recompute(); });
    recompute();
}

bool FiguresByAccountPage::summaryMode() const {
    // False while the box does not yet exist.
    return summary_ && summary_->isChecked();
}

int FiguresByAccountPage::category() const {
    // Combo index 0 is category 1; an empty combo (index -1) gives 0.
    return category_ ? category_->currentIndex() + 1 : 1;
}

ReportGrid FiguresByAccountPage::compute() {
    const DateRange r = bar_->range();
    setTitle(FiguresTitle(r));
    const ReportScope scope = ScopeOfCombo(dept_);
    if (summaryMode()) {
        // Summary mode empties list_, so popupMenuFor and openSlip find no slip references left
        // over from the list.
        list_ = FiguresList();
        return FiguresSummaryRows(ctx_, r, scope, category());
    }
    // List mode keeps the slip references in list_ and shows the grid built with them.
    list_ = FiguresListRows(ctx_, r, scope, category());
    return list_.grid;
}

void FiguresByAccountPage::display(const ReportGrid& grid) {
    view_->setGrid(grid);
    const bool list = !summaryMode();
    // List rows are 35 pixels high. Summary rows hold two text lines plus 8: a font height of 13
    // gives 34.
    view_->verticalHeader()->setDefaultSectionSize(list ? 35
                                                        : view_->fontMetrics().height() * 2 + 8);
    view_->setWordWrap(true);
    if (list) {
        // The slip kind column in the colour of its kind.
        const QColor colours[] = {Qt::white, palette().color(QPalette::Light),
                                  QColor(0x00, 0xff, 0xff), QColor(0xff, 0x00, 0xff)};
        // Grid row r is view row r-1, and grid row 0 has no view row, so the loop starts at 1. It
        // stops at the number of slip references.
        for (int r = 1; r < list_.slips.size(); ++r) {
            const int kind = list_.slips.at(r).kind;
            if (QTableWidgetItem* it = view_->item(r - 1, 8)) {
                // Kinds 0 to 3 index the colour table; any other kind is left uncoloured but still
                // centred.
                if (kind >= 0 && kind <= 3)
                    it->setBackground(colours[kind]);
                it->setTextAlignment(Qt::AlignCenter);
            }
            for (int c : {0, 2, 7})
                if (QTableWidgetItem* it = view_->item(r - 1, c))
                    it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (QTableWidgetItem* it = view_->item(r - 1, 1))
                it->setTextAlignment(Qt::AlignCenter);
        }
    } else {
        // Summary rows: columns 1 to 4 are right-aligned.
        for (int r = 1; r < grid.rowCount(); ++r)
            for (int c = 1; c <= 4; ++c)
                if (QTableWidgetItem* it = view_->item(r - 1, c))
                    it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    // Only summary mode pins the last row under the view; refresh(false) also unhides that row in
    // list mode.
    total_->refresh(!list);
}

QMenu* FiguresByAccountPage::popupMenuFor(int gridRow) {
    // Nothing is offered in summary mode or while the books are not editable.
    if (summaryMode() || !ctx_.Seti.DataEditable)
        return nullptr;
    // Rows outside the slip list, or with a slip number of 0 or less, have no slip.
    if (gridRow < 1 || gridRow >= list_.slips.size() || list_.slips.at(gridRow).slipNo <= 0)
        return nullptr;
    return popup_;
}

bool FiguresByAccountPage::openSlip(int gridRow, bool copy) {
    if (summaryMode() || gridRow < 1 || gridRow >= list_.slips.size())
        return false;
    const FiguresSlipRef slip = list_.slips.at(gridRow);
    bool ready = false;
    // PrepareSlipOpen fills the hand-over values; an error from it is shown and leaves ready
    // false.
    RunShowingErrors(this, [&] { ready = PrepareSlipOpen(ctx_, slip, copy); });
    if (!ready)
        return false;
    const ReportLinks& links = CurrentReportLinks();
    // Without a registered slip form nothing opens.
    if (!links.slip)
        return false;
    // Either the form's return value or the hand-over flag SlipChanged triggers a recompute. True
    // is returned even when nothing changed.
    if (links.slip(this, ctx_) || ctx_.hand.SlipChanged)
        recompute();
    return true;
}

void FiguresByAccountPage::preparePrint() {
    // Passes the combos' display texts for the printout.
    PrepareFiguresPrint(ctx_, grid_, summaryMode(), bar_->range(), dept_->currentText(),
                        category_->currentText());
}

} // namespace sora
