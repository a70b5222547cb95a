/*
 * Builds the rows of the inventory statement for one department kind from the closing balance of
 * each account. ClosingBalances gives balances by account id and CategoryTotal gives a total for
 * each category 1 to 9. Rows are added in order through AddRow, while SetLastAmount and
 * SetLastUnderline act on the row added last, so the order of calls decides which row carries a
 * total or a rule. Assets come from categories 1 to 5 and liabilities from 6 to 8. The last
 * section takes the name of category 9's first account, with assets minus liabilities.
 */
#include "statements/core/inventory.h"

#include "books/core/caches.h"
#include "books/core/money.h"
#include "statements/core/balance_sheet.h"

namespace sora {

StatementRows InventoryStatement(AppContext& ctx, int kind) {
    const QHash<int, qint64> balance = ClosingBalances(ctx, kind);
    // Indexed by category number; index 0 stays zero.
    qint64 total[10] = {};
    for (int c = 1; c <= 9; ++c)
        total[c] = CategoryTotal(ctx, balance, c);

    StatementRows rows;
    // The category's name and every account of it with its balance.
    auto list = [&](int c) {
        // The category heading is added only before its first account, so a category with no
        // account adds no rows.
        bool any = false;
        for (const Kamokudata_Type& a : ctx.cache.accounts) {
            if (a.KamokuBun != c)
                continue;
            if (!any)
                AddRow(rows, Indent(8) + CategoryName(ctx, c));
            any = true;
            // Accounts follow the cache order, and an account without a balance shows 0 through
            // value().
            AddRow(rows, Indent(14) + a.KamokuName, 1, balance.value(a.Kamokuid));
        }
    };
    const QString rule12 = QStringLiteral("12");

    AddRow(rows, QStringLiteral("Ⅰ資産の部"));
    AddRow(rows, Indent(3) + QStringLiteral("１流動資産"));
    list(1);
    // The total is set on the row added last: the last category 1 account, or the 流動資産 heading
    // when there is none. A zero total is not shown.
    if (total[1] != 0)
        SetLastAmount(rows, 2, total[1]);
    SetLastUnderline(rows, rule12);
    if (total[2] != 0)
        AddRow(rows, Indent(8) + CategoryName(ctx, 2), 1, total[2]);
    if (total[3] != 0)
        AddRow(rows, CategoryName(ctx, 3), 1, total[3]);
    SetLastUnderline(rows, rule12);
    // Example: 300000, 20000 and 0 give a current-asset total of 320000.
    const qint64 current = AddMoney(total[1], AddMoney(total[2], total[3]));
    AddRow(rows, Indent(12) + QStringLiteral("流動資産合計"), 2, current);
    list(4);
    SetLastUnderline(rows, rule12);
    // The depreciable and fixed totals each show their own category only; the asset total below
    // adds current assets and categories 4 and 5.
    AddRow(rows, Indent(12) + QStringLiteral("償却資産合計"), 2, total[4]);
    list(5);
    SetLastUnderline(rows, rule12);
    AddRow(rows, Indent(12) + QStringLiteral("固定資産合計"), 2, total[5]);
    SetLastUnderline(rows, QStringLiteral("3"));
    const qint64 assets = AddMoney(current, AddMoney(total[4], total[5]));
    AddRow(rows, Indent(16) + QStringLiteral("資産合計"), 3, assets);

    AddRow(rows, QString());
    AddRow(rows, QStringLiteral("Ⅱ負債の部"));
    AddRow(rows, QStringLiteral("   流動負債"));
    list(6);
    // The rule under category 6 is drawn only when its total is shown.
    if (total[6] != 0) {
        SetLastAmount(rows, 2, total[6]);
        SetLastUnderline(rows, rule12);
    }
    list(7);
    if (total[7] != 0)
        SetLastAmount(rows, 2, total[7]);
    // AddRow returns the new row, so its underline is set directly.
    AddRow(rows, Indent(12) + QStringLiteral("流動負債合計"), 2, AddMoney(total[6], total[7]))
        .underline = rule12;
    list(8);
    if (total[8] != 0)
        SetLastAmount(rows, 2, total[8]);
    const qint64 liabilities = AddMoney(AddMoney(total[6], total[7]), total[8]);
    AddRow(rows, Indent(16) + QStringLiteral("負債合計"), 3, liabilities).underline =
        QStringLiteral("3");

    AddRow(rows, QString());
    const QString n = FirstAccountName(ctx, 9);
    AddRow(rows, QStringLiteral("Ⅲ") + n);
    // The net amount is assets minus liabilities, not category 9's total. Example: 500000 and
    // 200000 give 300000.
    AddRow(rows, Indent(12) + n, 3, SubMoney(assets, liabilities)).underline = QStringLiteral("3");
    return rows;
}

} // namespace sora
