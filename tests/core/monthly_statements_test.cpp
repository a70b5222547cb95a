// The monthly balance sheet (category blocks, subtotals, section Ⅲ) and the monthly
// income-and-expenditure statement (kind headings, groups, departments, "管理費" by account and
// the expenditure total shown twice).

#include "monthly_fixture.h"

#include "books/core/dates.h"
#include "books/core/period.h"
#include "books_reports/core/monthly_statements.h"
#include "books_reports/core/trial_balance.h"

#include <gtest/gtest.h>

using namespace sora;
using soratest::Blanks;
using soratest::Cells;
using soratest::ReportBooks;
using soratest::RowOf;
namespace acc = soratest::acc;

TEST(MonthlyBalanceSheet, CategoryBlocksSubtotalsAndNetAssetsSection) {
    ReportBooks b;
    // With no accounts left in category 3, its block must be missing below.
    b.dropCategoryAccounts(3); // a category without accounts has no block
    b.opening(acc::Cash, 1, 100000);
    b.opening(acc::NetAssets, 1, 100000);
    b.row(20240410, acc::Cash, acc::Fees, 30000);
    b.row(20240420, acc::Wages, acc::Cash, 50000);
    b.row(20240425, acc::Travel, acc::Payable, 5000);
    // This row falls after the statement's end, so cash stays at 100,000 + 30,000 − 50,000 =
    // 80,000.
    b.row(20240505, acc::Cash, acc::Fees, 99999); // after the end: left out

    // Month 1 of the current period ends with the period's first month.
    const int end = StatementEndDate(b.ctx.Seti, PeriodKind::Current, 1);
    ASSERT_EQ(end, 20240430);
    // 99 is the department value that PrintHandOver below shows as 全部門.
    const ReportGrid g = BalanceSheetGrid(b.ctx, end, 99);
    EXPECT_EQ(g.columnCount(), 6);
    EXPECT_EQ(g.cell(0, 0), QStringLiteral("科  目・摘  要"));

    // Assets 80,000 (cash), liabilities 5,000, net assets 100,000 at the start: the year so far
    // lost 25,000.
    const QString a = Blanks(14);
    // The first rows are the section heading, the category heading indented by 8 and the accounts
    // indented by 14, with each account's balance in column 1.
    const QVector<QStringList> rows{
        {"Ⅰ資産の部", "", "", "", ""},
        {Blanks(8) + "流動資産", "", "", "", ""},
        {a + "現金", "80,000", "", "", ""},
        {a + "普通預金", "0", "", "", ""},
    };
    for (int i = 0; i < rows.size(); ++i)
        EXPECT_EQ(Cells(g, i + 1), rows[i]) << "row " << i + 1;
    // The last row of block 1 carries the category sum with code "12"; the blocks 2 and 3 follow
    // (3 has no accounts and therefore no block).
    const int advances = RowOf(g, a + "立替金");
    // The last account row of a category holds the category sum in column 2; column 4 and
    // underline give the same code.
    EXPECT_EQ(Cells(g, advances), QStringList({a + "立替金", "0", "80,000", "", "12"}));
    EXPECT_EQ(g.underline(advances), QStringLiteral("12"));
    EXPECT_EQ(g.cell(advances + 1, 0), Blanks(8) + "棚卸資産");
    // Category 3 would have this heading, but its accounts were dropped.
    EXPECT_EQ(RowOf(g, Blanks(8) + "その他の流動資産"), -1);
    EXPECT_EQ(Cells(g, RowOf(g, Blanks(12) + "流動資産合計")),
              QStringList({Blanks(12) + "流動資産合計", "", "80,000", "", ""}));
    // The asset total stands in column 3; the row above it is the last account of the last asset
    // category, with code "23".
    const int assets = RowOf(g, Blanks(16) + "資産合計");
    EXPECT_EQ(Cells(g, assets - 1), QStringList({a + "投資有価証券", "0", "", "", "23"}));
    EXPECT_EQ(Cells(g, assets), QStringList({Blanks(16) + "資産合計", "", "", "80,000", ""}));
    // An empty row separates section Ⅰ from section Ⅱ.
    EXPECT_EQ(g.cell(assets + 1, 0), QString());
    EXPECT_EQ(g.cell(assets + 2, 0), QStringLiteral("Ⅱ負債の部"));

    // A liability category with a sum: its last row holds it with code "2".
    EXPECT_EQ(Cells(g, RowOf(g, a + "仮受金")), QStringList({a + "仮受金", "0", "5,000", "", "2"}));
    EXPECT_EQ(Cells(g, RowOf(g, Blanks(12) + "流動負債合計")),
              QStringList({Blanks(12) + "流動負債合計", "", "5,000", "", ""}));
    // The last row of category 8 carries code "23", like the last asset row.
    EXPECT_EQ(g.cell(RowOf(g, a + "退職給付引当金"), 4), QStringLiteral("23"));
    EXPECT_EQ(Cells(g, RowOf(g, Blanks(16) + "負債合計")),
              QStringList({Blanks(16) + "負債合計", "", "", "5,000", ""}));

    // Section Ⅲ: no rows for the accounts of category 9, four computed rows.
    const int third = RowOf(g, QStringLiteral("Ⅲ資本の部"));
    // Ⅲ and its four computed rows are the last five rows of the grid.
    ASSERT_EQ(third, g.rowCount() - 5);
    EXPECT_EQ(RowOf(g, a + "正味財産"), -1);
    // Net assets are 100,000 at the start; the year's change is 30,000 − 50,000 − 5,000 = −25,000,
    // which leaves 75,000; 5,000 + 75,000 = 80,000 equals the total assets.
    const QVector<QStringList> last{
        {"前期正味財産", "", "", "100,000", ""},
        {"  当期正味財産増加額(減少額)", "", "", "-25,000", "3"},
        {Blanks(12) + "正味財産合計", "", "", "75,000", "3"},
        {"  負債及び正味財産合計", "", "", "80,000", "3"},
    };
    for (int i = 0; i < last.size(); ++i)
        EXPECT_EQ(Cells(g, third + 1 + i), last[i]);
    EXPECT_EQ(BalanceSheetTitle(b.ctx.Seti, end),
              QStringLiteral("貸借対照表 2024年04月01日～2024年04月30日"));
}

TEST(MonthlyBalanceSheet, EndDatesOfThePeriods) {
    ReportBooks b;
    const struct {
        PeriodKind kind;
        int month;
        int end;
    } cases[] = {{PeriodKind::Current, 1, 20240430},
                 {PeriodKind::Current, 12, 20250331},
                 {PeriodKind::Next, 2, 20250531},
                 {PeriodKind::Year, 0, 20250331}};
    // Current month 12 and Year both end with the period; Next counts its months from the next
    // period's start.
    for (const auto& c : cases)
        EXPECT_EQ(StatementEndDate(b.ctx.Seti, c.kind, c.month), c.end);
    // Next month 2 with true gives the range of that month alone.
    const DateRange month = IncomeStatementRange(b.ctx.Seti, PeriodKind::Next, 2, true);
    EXPECT_EQ(month.from, 20250501);
    EXPECT_EQ(month.to, 20250531);
    // 年間 is always cumulative to the end of the twelfth month.
    const DateRange year = IncomeStatementRange(b.ctx.Seti, PeriodKind::Year, 0, true);
    EXPECT_EQ(year.from, 20240401);
    EXPECT_EQ(year.to, 20250331);
}

// The year of periods that are not twelve months long: the balance sheet, the income statement
// and the trial balance all cover the period from its first to its last day, no more and no
// less; 来期 months of the statements follow the next period's start.
TEST(MonthlyStatements, YearOfShortAndLongPeriodsEndsAtThePeriodEnd) {
    struct Case {
        const char* what;
        int start, end;
        int inside;     // a day of the period's last months
        int nextMonth1; // the end of 来期 month 1
    };
    // The periods are 6, 12 and 15 months long; the last one starts on a 31st and ends on a 29th,
    // so its 来期 month 1 starts on the 30th and ends on the 29th of the following month.
    const Case cases[] = {
        {"6 months", 20241001, 20250331, 20250215, 20250430},
        {"12 months", 20240401, 20250331, 20250215, 20250430},
        {"15 months", 20240101, 20250331, 20250215, 20250430},
        {"15 months from the 31st", 20240131, 20250429, 20250420, 20250529},
    };
    for (const Case& c : cases) {
        ReportBooks b(c.start, c.end);
        // The rows on the first day, inside and on the last day sum to 1,000 + 200 + 30 = 1,230;
        // the 50,000 on the day after the end must be left out of every statement.
        b.row(c.start, acc::Cash, acc::Fees, 1000);
        b.row(c.inside, acc::Cash, acc::Fees, 200);
        b.row(c.end, acc::Cash, acc::Fees, 30);
        b.row(AddDays(c.end, 1), acc::Cash, acc::Fees, 50000); // the next period

        EXPECT_EQ(StatementEndDate(b.ctx.Seti, PeriodKind::Year, 0), c.end) << c.what;
        EXPECT_EQ(StatementEndDate(b.ctx.Seti, PeriodKind::Next, 1), c.nextMonth1) << c.what;
        const int end = StatementEndDate(b.ctx.Seti, PeriodKind::Year, 0);
        // The balance sheet to the period's end holds the 1,230 in cash.
        const ReportGrid bs = BalanceSheetGrid(b.ctx, end, 99);
        EXPECT_EQ(bs.cell(RowOf(bs, Blanks(14) + "現金"), 1), QStringLiteral("1,230")) << c.what;

        // With false the range is the whole period, from its first day to its last.
        const DateRange year = IncomeStatementRange(b.ctx.Seti, PeriodKind::Year, 0, false);
        EXPECT_EQ(year.from, c.start) << c.what;
        EXPECT_EQ(year.to, c.end) << c.what;
        const ReportGrid is = IncomeStatementGrid(b.ctx, year, 99, false);
        // The difference in column 3 equals the 1,230 of fees, because the period has no
        // expenditure.
        EXPECT_EQ(is.cell(RowOf(is, Blanks(24) + "当期収支差額"), 3), QStringLiteral("1,230"))
            << c.what;

        // The range of the Year period feeds the trial balance; cash is its first line and carries
        // the 1,230 as debit.
        const DateRange tb = FiscalMonthRange(b.ctx.Seti, PeriodKind::Year, 0);
        const QVector<TrialBalanceLine> lines = TrialBalanceLines(b.ctx, tb, 99);
        ASSERT_FALSE(lines.isEmpty()) << c.what;
        EXPECT_EQ(lines.first().account, acc::Cash) << c.what;
        EXPECT_EQ(lines.first().debit, 1230) << c.what;
    }
}

namespace {

// Kind 1: 会費 (1), 管理費 (7), まちづくり推進事業 (8); kind 2: 物品販売事業 (18).
void IncomeFixture(ReportBooks& b) {
    // The carried-over difference is 7,000 for kind 1 and 3,000 for kind 2, which makes 10,000 for
    // all kinds.
    b.opening(acc::CarriedOver, 1, 7000);
    b.opening(acc::CarriedOver, 2, 3000);
    b.row(20240405, acc::Cash, acc::Fees, 30000, 1);
    // Department 18 belongs to kind 2.
    b.row(20240406, acc::Cash, acc::Sales, 50000, 18);
    b.row(20240407, acc::Travel, acc::Cash, 4000, 7);
    b.row(20240408, acc::Postage, acc::Cash, 6000, 7);
    b.row(20240409, acc::Wages, acc::Cash, 20000, 8);
    b.row(20240410, acc::Cash, acc::OtherIncome, 1000); // no department: kind 1, "未定義"
    // A debit to fees lowers the income, so 30,000 − 500 = 29,500.
    b.row(20240411, acc::Fees, acc::Cash, 500, 1);      // a refund of fees
}

} // namespace

TEST(MonthlyIncomeStatement, AllKindsWithHeadingsGroupsAndAdministrationByAccount) {
    ReportBooks b;
    IncomeFixture(b);
    const DateRange range{20240401, 20240430};
    // 99 with false asks for all kinds, counted from the period's start.
    const ReportGrid g = IncomeStatementGrid(b.ctx, range, 99, false);
    EXPECT_EQ(g.columnCount(), 7);
    // Income is 1,000 + 29,500 + 50,000 = 80,500 and expenditure 20,000 + 4,000 + 6,000 = 30,000,
    // so the difference is 50,500, and 60,500 with the 10,000 carried. 管理費 lists its accounts
    // indented by 16 and puts its 10,000 sum on the last account row.
    const QVector<QStringList> expected{
        {"【収入部】", "", "", "", ""},
        {Blanks(5) + "《特定非営利活動に係る事業収入》", "", "", "", ""},
        {Blanks(8) + "未定義", "", "", "", ""},
        {Blanks(12) + "未定義", "1,000", "1,000", "", "12"},
        {Blanks(8) + "会費・入会金", "", "", "", ""},
        {Blanks(12) + "会費", "29,500", "29,500", "", "12"},
        {Blanks(5) + "《その他の事業収入》", "", "", "", ""},
        {Blanks(8) + "事業収入・事業費", "", "", "", ""},
        {Blanks(12) + "物品販売事業", "50,000", "50,000", "", "123"},
        {Blanks(19) + "【収入部合計】", "", "", "80,500", ""},
        {"", "", "", "", ""},
        {"【支出部】", "", "", "", ""},
        {Blanks(5) + "《特定非営利活動に係る事業支出》", "", "", "", ""},
        {Blanks(8) + "事業収入・事業費", "", "", "", ""},
        {Blanks(12) + "まちづくり推進事業", "20,000", "20,000", "", "12"},
        {Blanks(8) + "管理費", "", "", "", ""},
        {Blanks(16) + "旅費交通費", "4,000", "", "", ""},
        {Blanks(16) + "通信運搬費", "6,000", "10,000", "", "123"},
        {Blanks(19) + "【支出部合計】", "", "", "30,000", "3"},
        {Blanks(20) + "【支出の部合計】", "", "", "30,000", "3"},
        {Blanks(24) + "当期収支差額", "", "", "50,500", "3"},
        {Blanks(24) + "前期 繰越収支差額", "", "", "10,000", "3"},
        {Blanks(24) + "次期 繰越収支差額", "", "", "60,500", "3"},
    };
    // The extra row is the header row.
    ASSERT_EQ(g.rowCount(), expected.size() + 1);
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(Cells(g, i + 1), expected[i]) << "row " << i + 1;
    // Row 18 is the 通信運搬費 row that closes the 管理費 group.
    EXPECT_EQ(g.underline(18), QStringLiteral("123"));
}

TEST(MonthlyIncomeStatement, OneKindHasNoHeadingsAndItsOwnCarriedDifference) {
    ReportBooks b;
    IncomeFixture(b);
    const DateRange range{20240401, 20240430};
    struct Case {
        int kind;
        bool currentMonth;
        int rows;
        QString lastLabel;
        QString last;
    };
    // Kind 2 has no expenditure: no "【支出の部合計】"; the month alone has no carried rows.
    const Case cases[] = {
        {1, false, 19, "次期 繰越収支差額", "7,500"},
        {2, false, 11, "次期 繰越収支差額", "53,000"},
        {2, true, 9, "当期収支差額", "50,000"},
    };
    for (const Case& c : cases) {
        // For kind 1, 30,500 − 30,000 = 500, plus 7,000 carried gives 7,500; for kind 2, 50,000 +
        // 3,000 = 53,000; the month alone has no carried rows and ends at its 50,000 difference.
        const ReportGrid g = IncomeStatementGrid(b.ctx, range, c.kind, c.currentMonth);
        EXPECT_EQ(g.rowCount(), c.rows) << c.kind;
        // A single kind gets no 《》 kind headings.
        for (int r = 1; r < g.rowCount(); ++r)
            EXPECT_FALSE(g.cell(r, 0).contains(QStringLiteral("《"))) << c.kind;
        EXPECT_EQ(g.cell(g.rowCount() - 1, 0), Blanks(24) + c.lastLabel);
        EXPECT_EQ(g.cell(g.rowCount() - 1, 3), c.last);
        // Only kind 1 has expenditure, so only its grid has the expenditure total.
        EXPECT_EQ(RowOf(g, Blanks(20) + "【支出の部合計】") > 0, c.kind == 1);
    }
    EXPECT_EQ(IncomeStatementTitle(range, true),
              QStringLiteral("収支計算書(当月) 2024年04月01日～2024年04月30日"));
    // The first ten characters cover the title up to the space before the date range.
    EXPECT_EQ(IncomeStatementTitle(range, false).left(10), QStringLiteral("収支計算書(累計) "));
}

TEST(MonthlyStatements, PrintHandOver) {
    ReportBooks b;
    const ReportGrid bs = BalanceSheetGrid(b.ctx, 20240531, 99);
    // The hand-over text shows 99 as 全部門 and the range from the period's start to the end date.
    PrepareBalanceSheetPrint(b.ctx, bs, 20240531, 99);
    EXPECT_EQ(b.ctx.hand.FormMode, 1);
    EXPECT_EQ(b.ctx.hand.ReportFamily, QStringLiteral("月次"));
    EXPECT_EQ(b.ctx.hand.HandOverText, QStringLiteral("全部門,2024年04月01日～2024年05月31日"));
    const ReportGrid is = IncomeStatementGrid(b.ctx, {20240501, 20240531}, 1, true);
    // Kind 1 is shown as 部門1; the grid is handed over as the one print grid, with the same number
    // of rows.
    PrepareIncomeStatementPrint(b.ctx, is, {20240501, 20240531}, 1);
    EXPECT_EQ(b.ctx.hand.FormMode, 2);
    EXPECT_EQ(b.ctx.hand.HandOverText, QStringLiteral("部門1,2024年05月01日～2024年05月31日"));
    ASSERT_EQ(b.ctx.hand.PrintGrids.size(), 1);
    EXPECT_EQ(b.ctx.hand.PrintGrids[0].rowCount(), is.rowCount());
}
