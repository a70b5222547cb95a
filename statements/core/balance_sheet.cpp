/*
 * Builds the fiscal year's balance sheet for a department kind. ClosingBalances moves each
 * account's opening balance by the period's debit and credit sums. CategoryTotal adds those
 * balances up by category. BalanceSheetStatement lays out each category's accounts, the subtotals
 * and section Ⅲ from those totals.
 */
#include "statements/core/balance_sheet.h"

#include "books/core/caches.h"
#include "books/core/money.h"
#include "books_reports/core/report_common.h"

namespace sora {

// Only the first cache entry of a Kamokuid is taken, and its Taisyaku decides the direction of
// every later movement. Example: a debit-natured account opening at 100, with debits of 30 and
// credits of 10, closes at 120.
QHash<int, qint64> ClosingBalances(AppContext& ctx, int kind) {
    QHash<int, qint64> balance;
    QHash<int, bool> debitNatured;
    for (const Kamokudata_Type& a : ctx.cache.accounts) {
        if (a.KamokuBun < 1 || a.KamokuBun > 9 || balance.contains(a.Kamokuid))
            continue;
        balance.insert(a.Kamokuid, OpeningBalance(ctx, a.Kamokuid, kind));
        debitNatured.insert(a.Kamokuid, a.Taisyaku);
    }
    const DeptFilter depts = ScopeDepartments(ctx, ReportScope::OfSelectedKind(kind));
    const QVector<int> accounts = AccountsOf(ctx, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    for (Side side : {Side::Debit, Side::Credit}) {
        for (const SideSum& s :
             SideSums(ctx, side, ctx.Seti.PeriodStart, ctx.Seti.PeriodEnd, depts, accounts)) {
            const auto it = balance.find(s.account);
            // A sum whose account has no opening entry in the map is dropped rather than inserted.
            if (it == balance.end())
                continue;
            // A side that matches the account's nature increases the balance, and the other side
            // decreases it.
            const bool adds = (side == Side::Debit) == debitNatured.value(s.account);
            *it = adds ? AddMoney(*it, s.amount) : SubMoney(*it, s.amount);
        }
    }
    return balance;
}

qint64 CategoryTotal(const AppContext& ctx, const QHash<int, qint64>& balances, int category) {
    qint64 sum = 0;
    for (const Kamokudata_Type& a : ctx.cache.accounts)
        if (a.KamokuBun == category)
            sum = AddMoney(sum, balances.value(a.Kamokuid));
    return sum;
}

StatementRows BalanceSheetStatement(AppContext& ctx, int kind) {
    const QHash<int, qint64> balance = ClosingBalances(ctx, kind);
    qint64 total[10] = {};
    for (int c = 1; c <= 9; ++c)
        total[c] = CategoryTotal(ctx, balance, c);
    auto sum = [&](int from, int to) {
        qint64 s = 0;
        for (int c = from; c <= to; ++c)
            s = AddMoney(s, total[c]);
        return s;
    };

    StatementRows rows;
    // The category's name and its accounts (zero balances too); its total in column 2 with a
    // rule below when it is not 0.
    auto category = [&](int c) {
        bool any = false;
        for (const Kamokudata_Type& a : ctx.cache.accounts) {
            if (a.KamokuBun != c)
                continue;
            if (!any)
                AddRow(rows, Indent(8) + CategoryName(ctx, c));
            any = true;
            AddRow(rows, Indent(14) + a.KamokuName, 1, balance.value(a.Kamokuid));
        }
        // A zero total leaves column 2 and the rule of the last row untouched.
        if (total[c] != 0) {
            SetLastAmount(rows, 2, total[c]);
            SetLastUnderline(rows, QStringLiteral("2"));
        }
    };

    const qint64 assets = sum(1, 5);
    const qint64 liabilities = sum(6, 8);
    const qint64 q = total[9];
    // P is the amount that balances the sheet. With assets of 1000, liabilities of 400 and Q of
    // 500, P is 100, so the last row shows 400 + 600 = 1000, equal to the assets.
    const qint64 p = SubMoney(assets, AddMoney(liabilities, q));

    AddRow(rows, QStringLiteral("Ⅰ資産の部"));
    category(1);
    // Replaces whatever rule category(1) set on its last row with "12".
    SetLastUnderline(rows, QStringLiteral("12"));
    category(2);
    category(3);
    AddRow(rows, Indent(12) + QStringLiteral("流動資産合計"), 2, sum(1, 3));
    category(4);
    category(5);
    SetLastUnderline(rows, QStringLiteral("23"));
    AddRow(rows, Indent(16) + QStringLiteral("資産合計"), 3, assets);
    AddRow(rows, QString());

    AddRow(rows, QStringLiteral("Ⅱ負債の部"));
    category(6);
    category(7);
    AddRow(rows, Indent(12) + QStringLiteral("流動負債合計"), 2, sum(6, 7));
    category(8);
    SetLastUnderline(rows, QStringLiteral("23"));
    AddRow(rows, Indent(16) + QStringLiteral("負債合計"), 3, liabilities);
    AddRow(rows, QString());

    // Every caption of section Ⅲ is built from the name of the first category-9 account.
    const QString n = FirstAccountName(ctx, 9);
    const QString rule = QStringLiteral("3");
    AddRow(rows, QStringLiteral("Ⅲ資本の部"));
    AddRow(rows, QStringLiteral("前期") + n, 3, q).underline = rule;
    AddRow(rows, Indent(2) + QStringLiteral("当期") + n + QStringLiteral("増加額(減少額)"), 3, p)
        .underline = rule;
    AddRow(rows, Indent(12) + n + QStringLiteral("合計"), 3, AddMoney(p, q)).underline = rule;
    AddRow(rows, Indent(2) + QStringLiteral("負債及び") + n + QStringLiteral("合計"), 3,
           AddMoney(liabilities, AddMoney(p, q)))
        .underline = rule;
    return rows;
}

} // namespace sora
