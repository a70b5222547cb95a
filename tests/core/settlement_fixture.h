#pragma once
// Books for the tests of the settlement statements (the seeded chart and departments of
// monthly_fixture.h), lookups of statement rows by caption, and the checks that every test book
// must pass across the statements.

#include "monthly_fixture.h"

#include "books/core/caches.h"
#include "books_reports/core/monthly_statements.h"
#include "statements/core/activity.h"
#include "statements/core/balance_sheet.h"
#include "statements/core/inventory.h"
#include "statements/core/net_property.h"
#include "statements/core/statement_rows.h"

#include <gtest/gtest.h>

#include <QHash>

namespace soratest {

// More accounts of the seeded chart (category in brackets).
namespace acc {
inline constexpr int Goods = 10;        // 商品 (2)
inline constexpr int ShortLoans = 12;   // 短期貸付金 (3)
inline constexpr int Equipment = 17;    // 什器備品 (4)
inline constexpr int Land = 19;         // 土地 (5)
inline constexpr int Depreciation = 56; // 減価償却費 (12)
inline constexpr int Gifts = 58;        // 固定資産受贈益 (13)
} // namespace acc

// Seeded departments (kind, aggregation group) by id.
namespace dept {
inline constexpr int Fees = 1;      // 会費 (1, 会費・入会金)
inline constexpr int Donations = 3; // 寄付金 (1, 寄付金)
inline constexpr int Admin = 7;     // 管理費 (1, 管理費)
inline constexpr int Town = 8; // まちづくり推進事業 (1, 事業収入・事業費; group 地域支援事業)
inline constexpr int Children = 9; // 子育て支援事業 (1, 事業収入・事業費; group 地域支援事業)
inline constexpr int Courses = 10; // 講座・研修事業 (1, 事業収入・事業費)
inline constexpr int Fees2 = 11;   // 会費 (2)
inline constexpr int Admin2 = 17;  // 管理費 (2)
inline constexpr int Sales2 = 18;  // 物品販売事業 (2, 事業収入・事業費)
} // namespace dept

// The first row whose caption is exactly the text; -1 when none.
inline int Find(const sora::StatementRows& rows, const QString& caption, int from = 0) {
    for (int i = from; i < rows.size(); ++i)
        if (rows[i].caption == caption)
            return i;
    return -1;
}

// A row as one line of text: caption, the three amount texts and the underline code.
inline QString Line(const sora::StatementRow& r) {
    QStringList cells{r.caption};
    for (int c = 1; c <= 3; ++c)
        cells << sora::StatementAmountText(r, c);
    cells << r.underline;
    return cells.join(QLatin1Char('|'));
}

inline QStringList Lines(const sora::StatementRows& rows) {
    QStringList out;
    for (const sora::StatementRow& r : rows)
        out << Line(r);
    return out;
}

// Amount column 1 to 3 of the row with the caption (the check fails when there is none).
inline qint64 AmountOf(const sora::StatementRows& rows, const QString& caption, int column) {
    const int i = Find(rows, caption);
    EXPECT_GE(i, 0) << caption.toStdString();
    if (i < 0 || !rows[i].amounts[size_t(column - 1)])
        return -1;
    return *rows[i].amounts[size_t(column - 1)];
}

// The grid texts of columns 0 to 4 from row 1 on.
inline QVector<QStringList> GridBody(const sora::ReportGrid& g) {
    QVector<QStringList> out;
    for (int r = 1; r < g.rowCount(); ++r)
        out << Cells(g, r);
    return out;
}

// The checks every test book passes, for all departments and each department kind:
// - balance sheet: assets = liabilities + net property, and its last row repeats the assets;
// - the inventory has the balance sheet's assets, liabilities and their difference;
// - the net-property change is the activity statement's year difference less the year's
//   depreciation and losses (category 12) plus the assets received (13), which only the former
//   counts: `gap1213` by kind (the sum of the kinds for all departments), 0 when not given;
// - with openings where assets = liabilities + net property + the carried difference, the
//   balance sheet's increase P is the activity statement's difference carried to the next period
//   less the same gap;
// - the year's statements equal the monthly statements of the whole year (年間).
inline void CheckAcrossStatements(sora::AppContext& ctx, const QHash<int, qint64>& gap1213 = {}) {
    using namespace sora;
    QVector<int> kinds{99};
    for (const BumonBunType& k : ctx.cache.kinds)
        kinds << k.BumonBetu;
    const QString n = FirstAccountName(ctx, 9);
    qint64 allGaps = 0;
    for (qint64 g : gap1213)
        allGaps += g;
    for (int kind : kinds) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        const qint64 gap = kind == 99 ? allGaps : gap1213.value(kind);
        const StatementRows bs = BalanceSheetStatement(ctx, kind);
        const qint64 assets = AmountOf(bs, Blanks(16) + "資産合計", 3);
        const qint64 liabilities = AmountOf(bs, Blanks(16) + "負債合計", 3);
        const qint64 netProperty = AmountOf(bs, Blanks(12) + n + "合計", 3);
        const qint64 p = AmountOf(bs, "  当期" + n + "増加額(減少額)", 3);
        EXPECT_EQ(assets, liabilities + netProperty);
        EXPECT_EQ(AmountOf(bs, "  負債及び" + n + "合計", 3), assets);

        const StatementRows is = ActivityStatement(ctx, kind);
        if (!is.isEmpty()) {
            EXPECT_EQ(p, AmountOf(is, Blanks(24) + "次期 繰越収支差額", 3) - gap);
        }

        // the monthly statements of the whole year
        const int end = ctx.Seti.PeriodEnd;
        const ReportGrid monthlyBs = BalanceSheetGrid(ctx, end, kind);
        QVector<QStringList> mine = GridBody(StatementGrid(bs, StatementColumnWidths()));
        QVector<QStringList> theirs = GridBody(monthlyBs);
        // the monthly sheet rules no line under the net property at the start
        const int start = Find(bs, "前期" + n);
        ASSERT_GE(start, 0);
        mine[start][4].clear();
        EXPECT_EQ(mine, theirs);
        if (!is.isEmpty()) {
            EXPECT_EQ(GridBody(StatementGrid(is, ActivityColumnWidths())),
                      GridBody(IncomeStatementGrid(ctx, {ctx.Seti.PeriodStart, end}, kind, false)));
        }

        if (kind == 99)
            continue;
        const StatementRows inv = InventoryStatement(ctx, kind);
        EXPECT_EQ(AmountOf(inv, Blanks(16) + "資産合計", 3), assets);
        EXPECT_EQ(AmountOf(inv, Blanks(16) + "負債合計", 3), liabilities);
        EXPECT_EQ(AmountOf(inv, Blanks(12) + n, 3), assets - liabilities);

        const StatementRows np = NetPropertyStatement(ctx, kind);
        const int change = std::max(Find(np, Blanks(10) + "当期正味財産増加額"),
                                    Find(np, Blanks(10) + "当期正味財産減少額"));
        ASSERT_GE(change, 0);
        const qint64 year = is.isEmpty() ? 0 : AmountOf(is, Blanks(24) + "当期収支差額", 3);
        EXPECT_EQ(*np[change].amounts[2], year - gap);
        EXPECT_EQ(AmountOf(np, Blanks(10) + "期末正味財産額", 3),
                  *np[change].amounts[2] + AmountOf(np, Blanks(10) + "前期正味財産額", 3));
    }
}

} // namespace soratest
