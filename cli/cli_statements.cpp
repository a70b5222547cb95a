/*
 * Runs the settlement statements on the command line: their text or CSV reports, their print
 * preparation, and `budget set`. pageOf maps a statement name to its page in the settlement view
 * and to whether that page has an all-departments tab. pageKind checks --kind against
 * DepartmentTabs for that page, or takes the page's first tab when --kind is absent. activity-2012
 * and notes-2012 have no kind and go through npoReport instead. Kinds are resolved only after
 * CliOpenBooks, because the tabs depend on the open books.
 */
#include "cli/cli_statements.h"

#include "books/core/caches.h"
#include "books/core/context.h"
#include "cli/cli_support.h"
#include "statements/core/activity.h"
#include "statements/core/activity2012.h"
#include "statements/core/balance_sheet.h"
#include "statements/core/budget.h"
#include "statements/core/inventory.h"
#include "statements/core/net_property.h"
#include "statements/core/notes2012.h"
#include "statements/core/settlement_print.h"

namespace sora {

namespace {

const QString kActivity = QStringLiteral("settlement-is");
const QString kBalance = QStringLiteral("settlement-bs");
const QString kNetProperty = QStringLiteral("net-property");
const QString kInventory = QStringLiteral("inventory");
const QString kBudget = QStringLiteral("budget");
const QString kActivity2012 = QStringLiteral("activity-2012");
const QString kNotes2012 = QStringLiteral("notes-2012");

// The page of the settlement view (department-kind tabs) and whether it has a "全部門" tab.
struct PageTabs {
    // Page number of the settlement view; 1 is the balance sheet.
    int page = 1;
    bool withAll = false;
};

// Any name other than the first four, including kBudget, falls through to page 5 without an
// all-departments tab; the budget command relies on this.
PageTabs pageOf(const QString& name) {
    if (name == kBalance)
        return {1, true};
    if (name == kActivity)
        return {2, true};
    if (name == kNetProperty)
        return {3, false};
    if (name == kInventory)
        return {4, false};
    return {5, false};
}

// The department kind of a page: --kind when the page shows it, else the page's first tab.
int pageKind(const AppContext& ctx, const CliOptions& opt, const PageTabs& p) {
    const DepartmentTabSet tabs = DepartmentTabs(ctx, p.page, p.withAll);
    // Without --kind the page's first tab is taken unchecked.
    if (!opt.has(QStringLiteral("--kind")))
        return tabs.firstKind;
    const int kind = int(opt.number(QStringLiteral("--kind"), 1, 1, 99));
    // 99 is the all-departments kind. It is allowed only where the tabs are visible and the page
    // has that tab: `--kind 99` on inventory (page 4) is refused.
    if (kind == 99 && !(tabs.visible && p.withAll))
        throw CliUsageError(QStringLiteral("--kind: this statement has no all-departments page"));
    // With the tabs hidden, only kind 1 is accepted.
    if (!tabs.visible && kind != 1)
        throw CliUsageError(QStringLiteral("--kind: this statement shows department kind 1 only"));
    // Any other kind must have a name: `--kind 3` when no third department kind exists is refused.
    if (kind != 99 && KindName(ctx, kind).isEmpty())
        throw CliUsageError(QStringLiteral("--kind: no department kind %1").arg(kind));
    return kind;
}

// `report activity-2012|notes-2012 [--csv]`: the whole organisation, no kind.
int npoReport(AppContext& ctx, const QString& name, const QStringList& args, QTextStream& out) {
    // Only --csv is accepted here, so --kind on these two reports is refused as an unknown option.
    const CliOptions opt(args, {}, {QStringLiteral("--csv")});
    CliOpenBooks(ctx);
    const bool csv = opt.has(QStringLiteral("--csv"));
    if (name == kNotes2012) {
        const QVector<NoteSection> notes = Notes2012(ctx);
        for (const QString& line : csv ? NotesCsvLines(notes) : NotesTextLines(notes))
            out << line << "\n";
        return 0;
    }
    for (const StatementRow& r : Activity2012Statement(ctx))
        out << (csv ? StatementCsvLine(r) : StatementTextLine(r)) << "\n";
    return 0;
}

} // namespace

QStringList CliStatementNames() {
    return {kActivity, kBalance, kNetProperty, kInventory, kBudget, kActivity2012, kNotes2012};
}

int CliStatementReport(AppContext& ctx, const QStringList& argsIn, QTextStream& out) {
    QStringList args = argsIn;
    // args must hold at least the name. The name is taken off before parsing, so CliOptions never
    // sees it as an unexpected argument.
    const QString name = args.takeFirst();
    if (name == kActivity2012 || name == kNotes2012)
        return npoReport(ctx, name, args, out);
    // --all is accepted only for the budget; for the other statements it is an unknown option.
    QSet<QString> flags{QStringLiteral("--csv")};
    if (name == kBudget)
        flags << QStringLiteral("--all");
    const CliOptions opt(args, {QStringLiteral("--kind")}, flags);
    CliOpenBooks(ctx);
    const int kind = pageKind(ctx, opt, pageOf(name));
    StatementRows rows;
    // Any name not matched above is treated as the budget, so callers pass only names from
    // CliStatementNames.
    if (name == kActivity)
        rows = ActivityStatement(ctx, kind);
    else if (name == kBalance)
        rows = BalanceSheetStatement(ctx, kind);
    else if (name == kNetProperty)
        rows = NetPropertyStatement(ctx, kind);
    else if (name == kInventory)
        rows = InventoryStatement(ctx, kind);
    else
        rows = BudgetStatement(ctx, kind, opt.has(QStringLiteral("--all")));
    const bool csv = opt.has(QStringLiteral("--csv"));
    for (const StatementRow& r : rows) {
        if (csv) {
            out << StatementCsvLine(r) << "\n";
            continue;
        }
        QString line = StatementTextLine(r);
        // Only rows with a key (budget lines) get extra cells, and only in text mode. The line is
        // padded to five cells so the key always lands in the sixth. Example: "caption\tA\tB" gets
        // two empty cells, then the key and "[x]" or "[ ]".
        if (!r.key.isEmpty()) {
            QStringList cells = line.split(QLatin1Char('\t'));
            while (cells.size() < 5)
                cells << QString();
            cells << r.key << (r.chosen ? QStringLiteral("[x]") : QStringLiteral("[ ]"));
            line = cells.join(QLatin1Char('\t'));
        }
        out << line << "\n";
    }
    return 0;
}

bool CliPrepareSettlementPrint(AppContext& ctx, const QStringList& args) {
    const CliOptions opt(args, {QStringLiteral("--page"), QStringLiteral("--kind")},
                         {QStringLiteral("--all")});
    if (!opt.has(QStringLiteral("--page")))
        throw CliUsageError(QStringLiteral("print settlement needs --page 1..5"));
    const QString named = opt.value(QStringLiteral("--page"));
    // The two 2012 names are compared before --page is read as a number, so number() never sees
    // them.
    if (named == kActivity2012 || named == kNotes2012) {
        if (opt.has(QStringLiteral("--kind")) || opt.has(QStringLiteral("--all")))
            throw CliUsageError(QStringLiteral("--page %1 takes no --kind or --all").arg(named));
        // Both 2012 prints take the date text of kActivity2012Page.
        const QString dateText = SettlementDateText(ctx.Seti, kActivity2012Page);
        if (named == kActivity2012)
            PrepareActivity2012Print(ctx, dateText);
        else
            PrepareNotes2012Print(ctx, dateText);
        return true;
    }
    // The default 1 is never used, because the presence of --page was checked above.
    const int page = int(opt.number(QStringLiteral("--page"), 1, 1, 5));
    // Ordered by page number, so names[page - 1] gives back a name whose pageOf is this same page.
    static const QString names[] = {kBalance, kActivity, kNetProperty, kInventory, kBudget};
    const int kind = pageKind(ctx, opt, pageOf(names[page - 1]));
    PrepareSettlementPrint(ctx, page, kind, SettlementDateText(ctx.Seti, page), QString(),
                           opt.has(QStringLiteral("--all")));
    // Always true here; every failure is raised as an exception.
    return true;
}

int CliBudget(AppContext& ctx, const QStringList& argsIn, QTextStream& out) {
    QStringList args = argsIn;
    if (args.isEmpty() || args.first() != QLatin1String("set"))
        throw CliUsageError(QStringLiteral(
            "usage: budget set --key KEY [--kind K] [--amount A] [--choose yes|no]"));
    args.removeFirst();
    const CliOptions opt(args,
                         {QStringLiteral("--key"), QStringLiteral("--kind"),
                          QStringLiteral("--amount"), QStringLiteral("--choose")},
                         {});
    if (!opt.has(QStringLiteral("--key")))
        throw CliUsageError(QStringLiteral("budget set needs --key"));
    if (!opt.has(QStringLiteral("--amount")) && !opt.has(QStringLiteral("--choose")))
        throw CliUsageError(QStringLiteral("budget set needs --amount or --choose"));
    // Lower-cased, so "YES" is accepted. When --choose is absent the value is empty and is never
    // tested.
    const QString choose = opt.value(QStringLiteral("--choose")).toLower();
    if (opt.has(QStringLiteral("--choose")) && choose != QLatin1String("yes") &&
        choose != QLatin1String("no"))
        throw CliUsageError(QStringLiteral("--choose takes yes or no"));
    CliOpenBooks(ctx);
    CliRequireWritable(ctx);
    // The budget page has no all-departments tab, so `--kind 99` is refused here.
    const int kind = pageKind(ctx, opt, pageOf(kBudget));
    const QString key = opt.value(QStringLiteral("--key"));
    // The choice is stored before the amount. A refused choice skips the amount, while a refused
    // amount leaves an already stored choice in place.
    if (opt.has(QStringLiteral("--choose")) &&
        !SetBudgetChoice(ctx, kind, key, choose == QLatin1String("yes")))
        return 1;
    if (opt.has(QStringLiteral("--amount")) &&
        !SetBudgetAmount(ctx, kind, key, opt.value(QStringLiteral("--amount"))))
        return 1;
    out << "budget: kind " << kind << ", " << key << "\n";
    return 0;
}

} // namespace sora
