/*
 * Builds the statement of changes in net property for one department kind. It totals the year's
 * postings of activity categories 10 to 17, signed by each account's natural side, folds them into
 * an increase U and a decrease R, and lays out the two sections, the year's change, and the
 * opening and closing net property as rows.
 */
#include "statements/core/net_property.h"

#include "books/core/caches.h"
#include "books/core/money.h"
#include "books_reports/core/report_common.h"

#include <QHash>

namespace sora {

StatementRows NetPropertyStatement(AppContext& ctx, int kind) {
    // the year's movement of each activity category 10 to 17, in the accounts' natural direction
    qint64 moved[18] = {};
    // Only the first cache entry of an account id sets its side; Taisyaku true means a debit
    // raises the account.
    QHash<int, bool> debitNatured;
    for (const Kamokudata_Type& a : ctx.cache.accounts)
        if (!debitNatured.contains(a.Kamokuid))
            debitNatured.insert(a.Kamokuid, a.Taisyaku);
    const DeptFilter depts = ScopeDepartments(ctx, ReportScope::OfKind(kind));
    const QVector<int> accounts = AccountsOf(ctx, {10, 11, 12, 13, 14, 15, 16, 17});
    for (Side side : {Side::Debit, Side::Credit}) {
        for (const SideSum& s :
             SideSums(ctx, side, ctx.Seti.PeriodStart, ctx.Seti.PeriodEnd, depts, accounts)) {
            if (s.category < 10 || s.category > 17)
                continue;
            qint64& m = moved[s.category];
            // A debit to a debit-natured account or a credit to a credit-natured one adds. For
            // example, a credit of 500 to a credit-natured account raises moved by 500, and a
            // debit of 200 to it lowers moved by 200.
            const bool adds = (side == Side::Debit) == debitNatured.value(s.account);
            m = adds ? AddMoney(m, s.amount) : SubMoney(m, s.amount);
        }
    }
    // With U 1000 and R 1200, change is −200.
    const qint64 u = AddMoney(moved[10], moved[16]);
    qint64 r = 0;
    for (int c : {11, 12, 14, 15, 17})
        r = AddMoney(r, moved[c]);
    r = SubMoney(r, moved[13]);
    const qint64 change = SubMoney(u, r);
    const qint64 opening = CategoryOpeningBalance(ctx, 9, kind);

    StatementRows rows;
    AddRow(rows, QString());
    AddRow(rows, QStringLiteral("【増加原因の部】"));
    // At most one section gets the difference; when U equals R, neither section gets a row.
    if (r < u) {
        AddRow(rows, QStringLiteral("当期収支差額"), 1, change);
        AddRow(rows, Indent(10) + QStringLiteral("増加額合計"), 3, change);
    }
    AddRow(rows, QString());
    AddRow(rows, QStringLiteral("【減少原因の部】"));
    if (u < r) {
        AddRow(rows, QStringLiteral("当期収支差額"), 1, SubMoney(r, u));
        AddRow(rows, Indent(10) + QStringLiteral("減少額合計"), 3, SubMoney(r, u));
    }
    // When R ≥ U the row carries change, which is 0 or negative, with decreaseMark set. With U
    // 1000 and R 1200 it carries −200.
    if (r >= u)
        AddRow(rows, Indent(10) + QStringLiteral("当期正味財産減少額"), 3, change).decreaseMark =
            true;
    else
        AddRow(rows, Indent(10) + QStringLiteral("当期正味財産増加額"), 3, change);
    AddRow(rows, Indent(10) + QStringLiteral("前期正味財産額"), 3, opening);
    AddRow(rows, Indent(10) + QStringLiteral("期末正味財産額"), 3, AddMoney(change, opening));
    return rows;
}

} // namespace sora
