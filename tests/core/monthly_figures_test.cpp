// Monthly figures by account: the list of journal rows of a category, the summary of every
// account of it, carried-forward amounts by department scope, and the slip hand-over.

#include "monthly_fixture.h"

#include "books_reports/core/figures_by_account.h"

#include <gtest/gtest.h>

using namespace sora;
using soratest::ReportBooks;
namespace acc = soratest::acc;

namespace {

// Cash and current account (both category 1) moved by one row; fees into cash for two kinds.
void Fixture(ReportBooks& b) {
    b.opening(acc::Cash, 1, 10000);
    b.opening(acc::Cash, 2, 2000);
    b.row(20240403, acc::Cash, acc::Fees, 3000, 1, 7, 2, "会費");   // receipt slip 7
    b.row(20240410, acc::Bank, acc::Cash, 1000, 0, 8, 1, "預入");   // transfer slip 8
    b.row(20240502, acc::Cash, acc::Fees, 400, 11, 9, 2, "会費");   // May, kind 2
    b.row(20240503, acc::Cash, acc::Fees, 50, 8, 0, 0, "直接入力"); // May, ledger row
}

} // namespace

TEST(MonthlyFigures, ListShowsEveryRowOfTheCategoryOnce) {
    ReportBooks b;
    Fixture(b);
    const FiguresList list = FiguresListRows(b.ctx, {20240401, 20240430}, ReportScope::All(), 1);
    EXPECT_EQ(list.grid.row(0).join(","),
              QStringLiteral(
                  "伝票No,日付,借方金額,部門,借方科目,摘要,貸方科目,貸方金額,振替別,振替別No"));
    ASSERT_EQ(list.grid.rowCount(), 3);
    EXPECT_EQ(
        list.grid.row(1),
        QStringList({"7", "2024/04/03", "3,000", "特定非営利活動に係る事業\n会費", "流動資産\n現金",
                     "会費", "経常収入\n会費収入", "3,000", "入金\n伝票", ""}));
    // Both sides in the category: one row.
    EXPECT_EQ(list.grid.row(2), QStringList({"8", "2024/04/10", "1,000", "\n", "流動資産\n普通預金",
                                             "預入", "流動資産\n現金", "1,000", "振替\n伝票", ""}));
    EXPECT_EQ(list.slips[2].slipNo, 8);
    EXPECT_EQ(list.slips[2].kind, 1);

    // A department scope keeps its rows only.
    const FiguresList may = FiguresListRows(b.ctx, {20240501, 20240531}, ReportScope::OfKind(1), 1);
    ASSERT_EQ(may.grid.rowCount(), 2);
    EXPECT_EQ(may.grid.cell(1, 0), QString());
    EXPECT_EQ(may.grid.cell(1, 8), QStringLiteral("直接\n入力"));
}

// Texts that repeat from row to row (slip numbers, amounts, descriptions) are made once and
// shared; every row still shows its own.
TEST(MonthlyFigures, RepeatedTextsStayTheRowsOwn) {
    ReportBooks b;
    b.row(20240405, acc::Travel, acc::Cash, 500, 0, 5, 3, "交通費");
    b.row(20240405, acc::Travel, acc::Cash, 500, 0, 0, 0, "交通費");
    b.row(20240406, acc::Travel, acc::Cash, 500, 0, 5, 3, "会議費");
    b.row(20240406, acc::Travel, acc::Cash, 1500, 0, 6, 3, "");
    const FiguresList list = FiguresListRows(b.ctx, {20240401, 20240430}, ReportScope::All(), 1);
    ASSERT_EQ(list.grid.rowCount(), 5);
    const QStringList expected[] = {{"5", "500", "交通費", "500", "出金\n伝票"},
                                    {"", "500", "交通費", "500", "直接\n入力"},
                                    {"5", "500", "会議費", "500", "出金\n伝票"},
                                    {"6", "1,500", "", "1,500", "出金\n伝票"}};
    for (int r = 1; r <= 4; ++r)
        EXPECT_EQ(QStringList({list.grid.cell(r, 0), list.grid.cell(r, 2), list.grid.cell(r, 5),
                               list.grid.cell(r, 7), list.grid.cell(r, 8)}),
                  expected[r - 1])
            << r;
}

TEST(MonthlyFigures, SummaryListsEveryAccountWithCarriedAmountsOfTheScope) {
    ReportBooks b;
    Fixture(b);
    const DateRange may{20240501, 20240531};
    struct Case {
        ReportScope scope;
        QStringList cash; // carried, debit, credit, balance
        QStringList total;
    };
    const Case cases[] = {
        // All departments: opening 12,000 + 3,000 − 1,000 in April.
        {ReportScope::All(), {"14,000", "450", "", "14,450"}, {"15,000", "450", "0", "15,450"}},
        // Kind 1: opening 10,000 and April's rows of kind 1 (the row without department too).
        {ReportScope::OfKind(1), {"12,000", "50", "", "12,050"}, {"13,000", "50", "0", "13,050"}},
        // A single department: no carried-forward amount.
        {{ReportScope::Level::Department, 0, 0, 0, 11},
         {"0", "400", "", "400"},
         {"0", "400", "0", "400"}},
    };
    for (const Case& c : cases) {
        const ReportGrid g = FiguresSummaryRows(b.ctx, may, c.scope, 1);
        ASSERT_EQ(g.rowCount(), 1 + 9 + 1); // every account of category 1, also without rows
        EXPECT_EQ(g.row(0).join(","),
                  QStringLiteral("科目名,繰越金額,借方金額,貸方金額,残高金額,科目id,貸借"));
        EXPECT_EQ(g.row(1).mid(0, 5), QStringList({"流動資産\n現金"}) + c.cash)
            << ReportScopeKey(c.scope).toStdString();
        EXPECT_EQ(g.row(1).mid(5), QStringList({"1", "1"}));
        EXPECT_EQ(g.row(10).first(), QStringLiteral("合計金額"));
        EXPECT_EQ(g.row(10).mid(1, 4), c.total) << ReportScopeKey(c.scope).toStdString();
    }
}

TEST(MonthlyFigures, RowCountedOnBothSidesInSummary) {
    ReportBooks b;
    Fixture(b);
    const ReportGrid g = FiguresSummaryRows(b.ctx, {20240401, 20240430}, ReportScope::All(), 1);
    EXPECT_EQ(g.row(1).mid(1, 4), QStringList({"12,000", "3,000", "1,000", "14,000"}));
    EXPECT_EQ(g.row(2).mid(1, 4), QStringList({"0", "1,000", "", "1,000"}));
    EXPECT_EQ(g.row(3).mid(1, 4), QStringList({"0", "", "", "0"}));
}

TEST(MonthlyFigures, CategoryItemsPrintAndSlipHandOver) {
    ReportBooks b;
    Fixture(b);
    const QStringList items = FiguresCategoryItems(b.ctx);
    ASSERT_EQ(items.size(), b.ctx.cache.categories.size() - 1);
    EXPECT_EQ(items.first(), QStringLiteral("流動資産"));
    EXPECT_EQ(items.last(), QStringLiteral("前期繰越収支差額"));

    const DateRange april{20240401, 20240430};
    const ReportGrid g = FiguresSummaryRows(b.ctx, april, ReportScope::All(), 1);
    PrepareFiguresPrint(b.ctx, g, true, april, "全部門", "流動資産");
    EXPECT_EQ(b.ctx.hand.ReportFamily, QStringLiteral("月次"));
    EXPECT_EQ(b.ctx.hand.FormMode, 3);
    EXPECT_EQ(b.ctx.hand.HandOverText, QStringLiteral("全部門,流動資産,"));
    EXPECT_EQ(b.ctx.hand.LedgerPrintTotals.value(0), QStringLiteral("科目別集計一覧表"));
    EXPECT_EQ(b.ctx.hand.LedgerPrintTotals.value(4),
              QStringLiteral("2024年04月01日～2024年04月30日"));

    // A receipt row opens its slip as a receipt slip; a copy gets the next free number; a ledger
    // row has no slip.
    const FiguresList list = FiguresListRows(b.ctx, april, ReportScope::All(), 1);
    ASSERT_TRUE(PrepareSlipOpen(b.ctx, list.slips[1], false));
    EXPECT_EQ(b.ctx.hand.FormMode, 2);
    EXPECT_EQ(b.ctx.hand.SlipOpenNo, 7);
    EXPECT_EQ(b.ctx.hand.SlipCopyNo, 0);
    EXPECT_EQ(b.ctx.hand.SlipOpenDate, 20240403);
    ASSERT_TRUE(PrepareSlipOpen(b.ctx, list.slips[1], true));
    EXPECT_EQ(b.ctx.hand.SlipCopyNo, 10);
    EXPECT_FALSE(PrepareSlipOpen(b.ctx, {0, 20240503, 0}, false));
}
