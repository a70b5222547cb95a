/*
 * Computes the bookkeeping reports as grids, either listed as text or CSV or, for printing, with
 * their print hand-over values prepared. reportGrid is the single place that turns a report name
 * and its options into a grid. It derives the fiscal period, department kind, department scope,
 * category or list item from the options and calls the matching report core. CliReport parses
 * options, opens the books and writes the rows. CliPrepareReportPrint expects the books to be open
 * already, as CliPrint opens them, and returns whether there is anything to print.
 */
#include "cli/cli_reports.h"

#include "books/core/caches.h"
#include "books/core/context.h"
#include "books/core/period.h"
#include "books_reports/core/aggregation.h"
#include "books_reports/core/figures_by_account.h"
#include "books_reports/core/monthly_statements.h"
#include "books_reports/core/report_common.h"
#include "books_reports/core/trial_balance.h"
#include "cli/cli_statements.h"
#include "cli/cli_support.h"

namespace sora {

namespace {

const QString kTrial = QStringLiteral("trial-balance");
const QString kBalance = QStringLiteral("monthly-bs");
const QString kIncome = QStringLiteral("monthly-is");
const QString kByAccount = QStringLiteral("by-account");
const QString kAggregation = QStringLiteral("aggregation");
const QString kAnnual = QStringLiteral("annual-list");

// --csv is allowed only when listing; print parses without it, so the option is refused there.
CliOptions parseOptions(const QStringList& args, bool csv) {
    QSet<QString> flags{QStringLiteral("--year"), QStringLiteral("--next"),
                        QStringLiteral("--current-month"), QStringLiteral("--summary")};
    if (csv)
        flags << QStringLiteral("--csv");
    return CliOptions(args,
                      {QStringLiteral("--month"), QStringLiteral("--kind"),
                       QStringLiteral("--dept"), QStringLiteral("--category"),
                       QStringLiteral("--list")},
                      flags);
}

struct Period {
    PeriodKind kind = PeriodKind::Current;
    int month = 1;
    DateRange range;
};

// Resolves the period options. --year, which is forced for the annual list, covers the whole year
// and excludes --month and --next. Otherwise --month picks a fiscal month, 1 by default, within
// the month count of the current or next period, e.g. 1 to 12 for a twelve-month period.
Period period(const AppContext& ctx, const CliOptions& opt, bool forceYear = false) {
    Period p;
    const bool year = forceYear || opt.has(QStringLiteral("--year"));
    const bool next = opt.has(QStringLiteral("--next"));
    if (year && (next || opt.has(QStringLiteral("--month"))))
        throw CliUsageError(QStringLiteral("--year takes neither --month nor --next"));
    p.kind = year ? PeriodKind::Year : next ? PeriodKind::Next : PeriodKind::Current;
    if (!year) {
        const int count = FiscalMonthCount(ctx.Seti, p.kind);
        p.month = int(opt.number(QStringLiteral("--month"), 1, 1, count));
    }
    p.range = FiscalMonthRange(ctx.Seti, p.kind, p.month);
    return p;
}

// The department kind of a statement: the first tab's kind unless --kind names a shown one.
int statementKind(const AppContext& ctx, const CliOptions& opt, int page) {
    const DepartmentTabSet tabs = DepartmentTabs(ctx, page, true);
    if (!opt.has(QStringLiteral("--kind")))
        return tabs.firstKind;
    const int kind = int(opt.number(QStringLiteral("--kind"), 1, 1, 99));
    // When the tabs are hidden only kind 1 is accepted. With tabs, 99 passes without a name check
    // and any other kind must have a name.
    if (!tabs.visible) {
        if (kind != 1)
            throw CliUsageError(QStringLiteral("--kind: this report shows department kind 1 only"));
        return 1;
    }
    if (kind != 99 && KindName(ctx, kind).isEmpty())
        throw CliUsageError(QStringLiteral("--kind: no department kind %1").arg(kind));
    return kind;
}

// A department scope written as "all", "kind:K", "group:K:G", "sub:N" or "dept:ID".
ReportScope ParseReportScope(const QString& text) {
    // The text is trimmed and split on colons. The head is compared in lower case, so 'Kind:2'
    // works, and each form needs exactly its own number of parts.
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    auto number = [&](int i) {
        bool ok = false;
        const int v = parts.value(i).toInt(&ok);
        if (!ok || v < 0)
            throw CliUsageError(QStringLiteral("bad department scope: %1").arg(text));
        return v;
    };
    const QString head = parts.value(0).toLower();
    if (head == QLatin1String("all") && parts.size() == 1)
        return ReportScope::All();
    if (head == QLatin1String("kind") && parts.size() == 2)
        return ReportScope::OfKind(number(1));
    // For example, 'group:2:5' gives the group level with kind 2 and group 5, while 'kind:-1' or
    // 'kind:x' fails in number.
    if (head == QLatin1String("group") && parts.size() == 3)
        return {ReportScope::Level::Group, number(1), number(2), 0, 0};
    if (head == QLatin1String("sub") && parts.size() == 2)
        return {ReportScope::Level::SubGroup, 0, 0, number(1), 0};
    if (head == QLatin1String("dept") && parts.size() == 2)
        return {ReportScope::Level::Department, 0, 0, 0, number(1)};
    // Any other head or a wrong part count, such as 'all:1', ends here.
    throw CliUsageError(
        QStringLiteral("bad department scope: %1 (all, kind:K, group:K:G, sub:N, dept:ID)")
            .arg(text));
}

ReportScope scopeOf(const CliOptions& opt) {
    return opt.has(QStringLiteral("--dept")) ? ParseReportScope(opt.value(QStringLiteral("--dept")))
                                             : ReportScope::All();
}

int listItem(const CliOptions& opt) {
    // Without --list the default item 0 is used. 'business' selects the business list, and any
    // other value must be 0, 1 or 2.
    const QString list = opt.value(QStringLiteral("--list"), QStringLiteral("0"));
    if (list == QLatin1String("business"))
        return kBusinessListItem;
    bool ok = false;
    const int item = list.toInt(&ok);
    if (!ok || item < 0 || item > 2)
        throw CliUsageError(QStringLiteral("--list takes 0, 1, 2 or business"));
    return item;
}

int categoryOf(const AppContext& ctx, const CliOptions& opt) {
    const int items = int(FiguresCategoryItems(ctx).size());
    if (items == 0)
        throw CliUsageError(QStringLiteral("the chart of accounts has no category"));
    // The category is 1-based, from 1 to the number of category items, and defaults to 1.
    return int(opt.number(QStringLiteral("--category"), 1, 1, items));
}

int businessKind(const AppContext& ctx, const CliOptions& opt) {
    // Only kinds 1 to 10 are accepted, and only those that have a name.
    const int kind = int(opt.number(QStringLiteral("--kind"), 1, 1, 10));
    if (KindName(ctx, kind).isEmpty())
        throw CliUsageError(QStringLiteral("--kind: no department kind %1").arg(kind));
    return kind;
}

// The grid of a report (and, for printing, its hand-over values).
ReportGrid reportGrid(AppContext& ctx, const QString& name, const CliOptions& opt, bool print,
                      bool* printable) {
    *printable = true;
    // printable starts true and is cleared only for the business list and for an aggregation
    // without accounts. When printing, the hand-over values are prepared from the same grid that
    // is returned.
    if (name == kTrial) {
        const Period p = period(ctx, opt);
        // The trial balance and balance sheet take the department tabs of page 1, the income
        // statement those of page 2.
        const int kind = statementKind(ctx, opt, 1);
        ReportGrid g = TrialBalanceGrid(ctx, p.range, kind);
        if (print)
            PrepareTrialBalancePrint(ctx, g, p.range, kind);
        return g;
    }
    if (name == kBalance) {
        const Period p = period(ctx, opt);
        const int kind = statementKind(ctx, opt, 1);
        // The balance sheet is computed at one end date of the chosen month rather than over a
        // range.
        const int end = StatementEndDate(ctx.Seti, p.kind, p.month);
        ReportGrid g = BalanceSheetGrid(ctx, end, kind);
        if (print)
            PrepareBalanceSheetPrint(ctx, g, end, kind);
        return g;
    }
    if (name == kIncome) {
        const Period p = period(ctx, opt);
        const int kind = statementKind(ctx, opt, 2);
        // --current-month has no meaning for a whole year and is dropped there.
        const bool current =
            opt.has(QStringLiteral("--current-month")) && p.kind != PeriodKind::Year;
        const DateRange range = IncomeStatementRange(ctx.Seti, p.kind, p.month, current);
        ReportGrid g = IncomeStatementGrid(ctx, range, kind, current);
        if (print)
            PrepareIncomeStatementPrint(ctx, g, range, kind);
        return g;
    }
    if (name == kByAccount) {
        const Period p = period(ctx, opt);
        const ReportScope scope = scopeOf(opt);
        const int category = categoryOf(ctx, opt);
        const bool summary = opt.has(QStringLiteral("--summary"));
        ReportGrid g = summary ? FiguresSummaryRows(ctx, p.range, scope, category)
                               : FiguresListRows(ctx, p.range, scope, category).grid;
        if (print)
            PrepareFiguresPrint(ctx, g, summary, p.range,
                                ReportScopeText(ctx, scope, QStringLiteral("全部門")),
                                FiguresCategoryItems(ctx).value(category - 1));
        return g;
    }
    if (name == kAggregation || name == kAnnual) {
        const Period p = period(ctx, opt, name == kAnnual);
        const int item = listItem(opt);
        // The business list has its own kind option and is never printed from here.
        if (item == kBusinessListItem) {
            *printable = false;
            return BusinessListRows(ctx, p.range, businessKind(ctx, opt)).grid;
        }
        const ReportScope scope = scopeOf(opt);
        const CategoryList list = AggregationCategoryList(ctx, item, p.kind, p.range, scope);
        // With no accounts in the list the grid is empty and nothing is printed.
        if (!list.hasAccounts) {
            *printable = false;
            return {};
        }
        if (print)
            PrepareAggregationPrint(ctx, list.grid, p.kind, p.range,
                                    ReportScopeText(ctx, scope, QStringLiteral("部門全て")),
                                    AggregationListItems(ctx).value(item));
        return list.grid;
    }
    throw CliUsageError(QStringLiteral("unknown report: %1 (known: %2)")
                            .arg(name, CliReportNames().join(QStringLiteral(", "))));
}

} // namespace

// annual-list is left out, so 'report annual-list' is refused while printing accepts it through
// CliPrepareReportPrint.
QStringList CliReportNames() {
    return {kTrial, kBalance, kIncome, kByAccount, kAggregation};
}

int CliReport(AppContext& ctx, const QStringList& argsIn, QTextStream& out) {
    // Settlement statement names are passed on before any checking, with the arguments untouched.
    if (!argsIn.isEmpty() && CliStatementNames().contains(argsIn.first()))
        return CliStatementReport(ctx, argsIn, out); // the settlement statements
    QStringList args = argsIn;
    if (args.isEmpty() || args.first().startsWith(QLatin1Char('-')))
        throw CliUsageError(QStringLiteral("report needs a name (%1)")
                                .arg(CliReportNames().join(QStringLiteral(", "))));
    const QString name = args.takeFirst();
    if (!CliReportNames().contains(name))
        throw CliUsageError(QStringLiteral("unknown report: %1 (known: %2)")
                                .arg(name, CliReportNames().join(QStringLiteral(", "))));
    const CliOptions opt = parseOptions(args, true);
    CliOpenBooks(ctx);
    bool printable = true;
    const ReportGrid grid = reportGrid(ctx, name, opt, false, &printable);
    // An empty aggregation is a usage error rather than empty output; other reports with no rows
    // print nothing.
    if (name == kAggregation && grid.rowCount() == 0)
        throw CliUsageError(QStringLiteral("集計する科目がありません"));
    const bool csv = opt.has(QStringLiteral("--csv"));
    for (int r = 0; r < grid.rowCount(); ++r)
        out << (csv ? GridCsvLine(grid, r) : GridTextLine(grid, r)) << "\n";
    return 0;
}

bool CliPrepareReportPrint(AppContext& ctx, const QString& name, const QStringList& args) {
    // The annual list is allowed here in addition to the listable reports.
    if (name != kAnnual && !CliReportNames().contains(name))
        throw CliUsageError(QStringLiteral("unknown report: %1").arg(name));
    const CliOptions opt = parseOptions(args, false);
    bool printable = true;
    reportGrid(ctx, name, opt, true, &printable);
    return printable;
}

} // namespace sora
