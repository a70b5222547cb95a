/*
 * Builds the monthly trial balance. TrialBalanceLines makes one line per account below category
 * 18, seeded with its opening balance. It then adds the signed debit and credit sums from the
 * period start up to the day before the month, adds the month's own debits and credits, and drops
 * lines whose figures are all zero. TrialBalanceGrid lays those lines out as seven two-sided
 * columns and appends a totals row. PrepareTrialBalancePrint writes that grid and its header text
 * into the print hand-over values.
 */
#include "books_reports/core/trial_balance.h"

#include "books/core/caches.h"
#include "books/core/money.h"
#include "books_reports/core/report_common.h"

#include <QHash>

namespace sora {

QVector<TrialBalanceLine> TrialBalanceLines(AppContext& ctx, const DateRange& month, int deptKind) {
    // Department filter for the chosen kind, applied to both sum queries below.
    const DeptFilter depts = ScopeDepartments(ctx, ReportScope::OfSelectedKind(deptKind));
    const int start = ctx.Seti.PeriodStart;
    QVector<TrialBalanceLine> lines;
    QHash<int, int> index; // account id -> line
    for (const Kamokudata_Type& a : ctx.cache.accounts) {
        // Accounts of category 18 and above get no line, so the index lookups below drop any of
        // their sums.
        if (a.KamokuBun >= 18)
            continue;
        TrialBalanceLine l;
        l.account = a.Kamokuid;
        l.name = a.KamokuName;
        l.debitNatured = a.Taisyaku;
        l.carried = OpeningBalance(ctx, a.Kamokuid, deptKind);
        // If an account id appears twice, the index keeps its first line; all sums go there, and
        // the later duplicate carries only its opening balance.
        if (!index.contains(a.Kamokuid))
            index.insert(a.Kamokuid, int(lines.size()));
        lines.push_back(l);
    }
    const QVector<int> accounts = AccountsOf(ctx, {}, 18);
    // The months before: from the fiscal start to the day before the month (integer bound, as
    // the rows are compared as yyyymmdd numbers).
    if (month.from > start) {
        for (Side side : {Side::Debit, Side::Credit}) {
            for (const SideSum& s : SideSums(ctx, side, start, month.from - 1, depts, accounts)) {
                const auto it = index.constFind(s.account);
                if (it == index.constEnd())
                    continue;
                TrialBalanceLine& l = lines[*it];
                // A sum on the account's natural side raises the balance, and the other side
                // lowers it. Example: a credit-natured account with carried 1000 and a prior debit
                // sum of 300 ends at 700.
                const bool adds = (side == Side::Debit) == l.debitNatured;
                l.carried = adds ? AddMoney(l.carried, s.amount) : SubMoney(l.carried, s.amount);
            }
        }
    }
    for (Side side : {Side::Debit, Side::Credit}) {
        for (const SideSum& s : SideSums(ctx, side, month.from, month.to, depts, accounts)) {
            const auto it = index.constFind(s.account);
            if (it == index.constEnd())
                continue;
            TrialBalanceLine& l = lines[*it];
            if (side == Side::Debit)
                l.debit = AddMoney(l.debit, s.amount);
            else
                l.credit = AddMoney(l.credit, s.amount);
        }
    }
    QVector<TrialBalanceLine> shown;
    // Any non-zero figure keeps the line, including a negative carried balance.
    for (const TrialBalanceLine& l : lines)
        if (l.carried != 0 || l.debit != 0 || l.credit != 0)
            shown.push_back(l);
    return shown;
}

ReportGrid TrialBalanceGrid(AppContext& ctx, const DateRange& month, int deptKind) {
    ReportGrid grid;
    grid.columnKeys = {QStringLiteral("kurikosi1"), QStringLiteral("kari"), QStringLiteral("zan1"),
                       QStringLiteral("kamoku"),    QStringLiteral("zan2"), QStringLiteral("kasi"),
                       QStringLiteral("kurikosi2")};
    grid.columnCaptions = {QStringLiteral("前月繰越"), QStringLiteral("当月分"),
                           QStringLiteral("残高"),     QStringLiteral("科目名"),
                           QStringLiteral("残高"),     QStringLiteral("当月分"),
                           QStringLiteral("前月繰越")};
    grid.columnWidths = {90, 90, 90, 200, 90, 90, 90};
    grid.appendRow(grid.columnCaptions);

    qint64 totals[7] = {0, 0, 0, 0, 0, 0, 0};
    for (const TrialBalanceLine& l : TrialBalanceLines(ctx, month, deptKind)) {
        qint64 v[7] = {0, 0, 0, 0, 0, 0, 0};
        (l.debitNatured ? v[0] : v[6]) = l.carried;
        v[1] = l.debit;
        v[5] = l.credit;
        const qint64 left = AddMoney(v[0], v[1]);
        const qint64 right = AddMoney(v[5], v[6]);
        // The closing balance goes to the heavier side. Example: carried 5000 on the debit side,
        // debit 2000 and credit 1000 give left 7000 and right 1000, so column 2 shows 6000. On a
        // tie, column 4 gets 0.
        if (right >= left)
            v[4] = SubMoney(right, left);
        else
            v[2] = SubMoney(left, right);
        QStringList cells;
        for (int c = 0; c < 7; ++c) {
            // Column 3 holds the account name; its total stays 0 and the totals row leaves it
            // blank.
            if (c == 3) {
                cells << l.name;
                continue;
            }
            cells << Yen(v[c], false);
            totals[c] = AddMoney(totals[c], v[c]);
        }
        grid.appendRow(cells);
    }
    // The last line row is underlined only when at least one line follows the caption row 0.
    if (grid.rowCount() > 1)
        grid.setUnderline(grid.rowCount() - 1, QStringLiteral("0123456"));
    QStringList last;
    for (int c = 0; c < 7; ++c)
        last << (c == 3 ? QString() : Yen(totals[c], true));
    grid.appendRow(last);
    grid.setUnderline(0, QStringLiteral("0123456"));
    grid.setUnderline(grid.rowCount() - 1, QStringLiteral("0123456"));
    return grid;
}

QString TrialBalanceTitle(const DateRange& month) {
    return QStringLiteral("試算表 ") + RangeText(month);
}

QString DeptKindText(int deptKind) {
    // Kind 99 stands for all departments; any other number is shown as its kind number.
    return deptKind == 99 ? QStringLiteral("全部門")
                          : QStringLiteral("部門") + QString::number(deptKind);
}

void PrepareTrialBalancePrint(AppContext& ctx, const ReportGrid& grid, const DateRange& month,
                              int deptKind) {
    HandOver& h = ctx.hand;
    h.MonthlyPrintRequest = false;
    h.ReportFamily = QStringLiteral("月次");
    h.FormMode = 4;
    // Header text: the department kind text and the period, joined by a comma.
    h.HandOverText = DeptKindText(deptKind) + QLatin1Char(',') + RangeText(month);
    h.PrintGrids = {grid};
}

} // namespace sora
