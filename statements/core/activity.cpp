/*
 * Builds the activity statement rows from the IncomeFigures of the current fiscal period.
 * IncomeSide splits them into the income side (categories 10 and 16) and the expenditure side (11,
 * 14, 15 and 17), each walked from kind to group to department, with the 管理費 department listed
 * account by account. Amounts sit at three column levels, and the underline codes name the columns
 * ruled under a row. The difference, the carried balance taken from category 18's opening and
 * their sum close the statement.
 */
#include "statements/core/activity.h"

#include "books/core/caches.h"
#include "books/core/money.h"
#include "books_reports/core/monthly_statements.h"
#include "books_reports/core/report_common.h"

#include <QMap>

namespace sora {

StatementRows ActivityStatement(AppContext& ctx, int kind) {
    const QMap<IncomeFigureKey, IncomeFigureSums> sums =
        IncomeFigures(ctx, {ctx.Seti.PeriodStart, ctx.Seti.PeriodEnd}, kind);
    const QVector<IncomeKind> sections[2] = {IncomeSide(ctx, sums, {10, 16}),
                                             IncomeSide(ctx, sums, {11, 14, 15, 17})};
    StatementRows rows;
    // Both sides empty gives no rows, not even the headings.
    if (sections[0].isEmpty() && sections[1].isEmpty())
        return rows;
    const QString words[2] = {QStringLiteral("収入"), QStringLiteral("支出")};
    qint64 totals[2] = {0, 0};
    for (int s = 0; s < 2; ++s) {
        const QString& w = words[s];
        AddRow(rows, QStringLiteral("【") + w + QStringLiteral("部】"));
        for (const IncomeKind& k : sections[s]) {
            // A heading per department kind only in the all-departments statement.
            if (kind == 99)
                AddRow(rows, Indent(5) + QStringLiteral("《") + k.name + w + QStringLiteral("》"));
            for (const IncomeGroup& g : k.groups) {
                AddRow(rows, Indent(8) + g.name);
                for (const IncomeDepartment& d : g.departments) {
                    if (d.name == QStringLiteral("管理費")) {
                        for (const IncomeAccountFigure& a : d.accounts)
                            AddRow(rows, Indent(16) + AccountName(ctx, a.account), 1, a.amount);
                        // The department sum goes at level 2 on the row of its last account.
                        SetLastAmount(rows, 2, d.sum);
                        SetLastUnderline(rows, QStringLiteral("12"));
                    } else {
                        AddRow(rows, Indent(12) + d.name, 1, d.sum);
                    }
                }
                SetLastAmount(rows, 2, g.sum);
                SetLastUnderline(rows, QStringLiteral("12"));
                // AddMoney keeps a running total of the group sums per side.
                totals[s] = AddMoney(totals[s], g.sum);
            }
        }
        SetLastUnderline(rows, QStringLiteral("123"));
        AddRow(rows, Indent(19) + QStringLiteral("【") + w + QStringLiteral("部合計】"), 3,
               totals[s]);
        if (s == 0)
            AddRow(rows, QString());
    }
    const qint64 income = totals[0];
    const qint64 expenditure = totals[1];
    if (expenditure != 0) {
        // When the last row carries the rule "12", column 3 is added to it, giving "123"; any
        // other rule is replaced by "3".
        SetLastUnderline(rows, rows.last().underline == QStringLiteral("12") ? QStringLiteral("123")
                                                                             : QStringLiteral("3"));
        AddRow(rows, Indent(20) + QStringLiteral("【支出の部合計】"), 3, expenditure).underline =
            QStringLiteral("3");
    }
    // Income less expenditure; with a carried balance added, for example 1,000 income, 800
    // expenditure and 300 carried give 200 for the year and 500 for the next period.
    const qint64 difference = SubMoney(income, expenditure);
    const qint64 carried = CategoryOpeningBalance(ctx, 18, kind);
    AddRow(rows, Indent(24) + QStringLiteral("当期収支差額"), 3, difference).underline =
        QStringLiteral("3");
    AddRow(rows, Indent(24) + QStringLiteral("前期 繰越収支差額"), 3, carried).underline =
        QStringLiteral("3");
    AddRow(rows, Indent(24) + QStringLiteral("次期 繰越収支差額"), 3, AddMoney(difference, carried))
        .underline = QStringLiteral("3");
    return rows;
}

} // namespace sora
