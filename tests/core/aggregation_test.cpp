// The aggregation lists: the per-category lists by day and by fiscal month, and the by-business
// list with its subtotal columns, total rows and exclusions.

#include "monthly_fixture.h"

#include "books/core/period.h"
#include "books_reports/core/aggregation.h"

#include <gtest/gtest.h>

using namespace sora;
using soratest::ReportBooks;
using soratest::RowOf;
namespace acc = soratest::acc;

namespace {

// Returns the first column whose header cell in row 0 equals the caption, or -1 when none does.
int ColumnOf(const ReportGrid& g, const QString& caption) {
    for (int c = 0; c < g.columnCount(); ++c)
        if (g.cell(0, c) == caption)
            return c;
    return -1;
}

} // namespace

// The first list covers categories 10 and 16. After the accounts of category 14 are dropped, list
// 2 has no accounts and hasAccounts is false.
TEST(AggregationList, ItemsAndCategories) {
    ReportBooks b;
    EXPECT_EQ(AggregationListItems(b.ctx), QStringList({"経常収入集計一覧表", "事業費集計一覧表",
                                                        "管理費集計一覧表", "事業別集計一覧表"}));
    EXPECT_EQ(AggregationCategories(0), QVector<int>({10, 16}));
    b.dropCategoryAccounts(14);
    EXPECT_FALSE(AggregationCategoryList(b.ctx, 2, PeriodKind::Current, {20240401, 20240430},
                                         ReportScope::All())
                     .hasAccounts);
}

TEST(AggregationList, DaysOfTheMonthAndARowOnBothSidesOfTheCategory) {
    ReportBooks b;
    b.row(20240401, acc::Cash, acc::Fees, 3000);
    b.row(20240415, acc::Cash, acc::Fees, 500, 11);   // kind 2
    b.row(20240415, acc::Fees, acc::Donations, 1200); // fees moved to donations
    b.row(20240430, acc::Cash, acc::OtherIncome, 70); // category 16
    b.row(20240501, acc::Cash, acc::Fees, 99999);     // next month
    b.row(20240420, acc::Wages, acc::Cash, 88888);    // another category

    // April is fiscal month 1 of a year starting 1 April, so the grid has the header row, one row
    // for each of the 30 days and the total row.
    const DateRange april = FiscalMonthRange(b.ctx.Seti, PeriodKind::Current, 1);
    const CategoryList all =
        AggregationCategoryList(b.ctx, 0, PeriodKind::Current, april, ReportScope::All());
    ASSERT_TRUE(all.hasAccounts);
    const ReportGrid& g = all.grid;
    ASSERT_EQ(g.rowCount(), 1 + 30 + 1);
    EXPECT_EQ(g.cell(1, 0), QStringLiteral("1日"));
    EXPECT_EQ(g.cell(30, 0), QStringLiteral("30日"));
    EXPECT_EQ(g.cell(31, 0), QStringLiteral("合計"));
    const int fees = ColumnOf(g, "会費収入");
    const int donations = ColumnOf(g, "寄付金収入");
    const int other = ColumnOf(g, "雑収入");
    const int total = g.columnCount() - 1;
    ASSERT_GT(fees, 0);
    EXPECT_EQ(all.columnAccounts[fees], acc::Fees);
    EXPECT_EQ(g.cell(0, total), QStringLiteral("合計"));
    // Counted once on each side with opposite signs: the day's total is the kind 2 fee only.
    EXPECT_EQ(g.cell(15, fees), QStringLiteral("-700"));
    EXPECT_EQ(g.cell(15, donations), QStringLiteral("1,200"));
    EXPECT_EQ(g.cell(15, total), QStringLiteral("500"));
    EXPECT_EQ(g.cell(2, fees), QStringLiteral("0"));
    EXPECT_EQ(g.cell(30, other), QStringLiteral("70"));
    // Fees total: 3,000 + 500 - 1,200 = 2,300. Grand total: 2,300 + 1,200 + 70 = 3,570. The May
    // row and the wages row fall outside the month or the category and add nothing.
    EXPECT_EQ(g.cell(31, fees), QStringLiteral("2,300"));
    EXPECT_EQ(g.cell(31, total), QStringLiteral("3,570"));

    // Kind 1 leaves the kind 2 row out.
    const ReportGrid k1 =
        AggregationCategoryList(b.ctx, 0, PeriodKind::Current, april, ReportScope::OfKind(1)).grid;
    EXPECT_EQ(k1.cell(15, fees), QStringLiteral("-1,200"));
    EXPECT_EQ(k1.cell(31, total), QStringLiteral("3,070"));
}

// The year runs from April 2024 to June 2025, but the grid keeps twelve month rows from 4月 to 3月.
// Months 13 to 15 fold into the first rows, so the 100 of May 2024 and the 20 of May 2025 show as
// 120 in row 2, and the total is 100 + 20 + 3 = 123.
TEST(AggregationList, YearLongerThanTwelveMonthsAddsRepeatedMonthsIntoTheFirstRow) {
    ReportBooks b(20240401, 20250630); // fifteen months
    b.row(20240510, acc::Cash, acc::Fees, 100);
    b.row(20250520, acc::Cash, acc::Fees, 20); // month 14: May again
    b.row(20250301, acc::Cash, acc::Fees, 3);
    const DateRange year = FiscalMonthRange(b.ctx.Seti, PeriodKind::Year, 0);
    const ReportGrid g =
        AggregationCategoryList(b.ctx, 0, PeriodKind::Year, year, ReportScope::All()).grid;
    ASSERT_EQ(g.rowCount(), 1 + 12 + 1);
    EXPECT_EQ(g.cell(1, 0), QStringLiteral("4月"));
    EXPECT_EQ(g.cell(10, 0), QStringLiteral("1月"));
    EXPECT_EQ(g.cell(12, 0), QStringLiteral("3月"));
    const int fees = ColumnOf(g, "会費収入");
    EXPECT_EQ(g.cell(2, fees), QStringLiteral("120"));
    EXPECT_EQ(g.cell(12, fees), QStringLiteral("3"));
    EXPECT_EQ(g.cell(13, fees), QStringLiteral("123"));
}

// 年間 has one row per fiscal month: a day goes into the month of the fiscal year that holds it,
// not into the row of its calendar month.
TEST(AggregationList, YearRowsAreTheFiscalMonths) {
    // Each case sets a fiscal year, posts 7 on one date and expects that 7 both in the given row
    // and in the total row at rows + 1.
    struct Case {
        const char* what;
        int start, end;
        int rows;
        int date;
        int row; // grid row of the date's fiscal month
        const char* caption;
    };
    // With a start on the 21st, fiscal month 1 runs from 21 April to 20 May and is captioned 4月,
    // so 10 May sits in row 1 and 21 May in row 2. 20 April 2025 is the last day of month 12. A
    // six-month year has six rows. In a fifteen-month year from January, January 2025 is month 13
    // and joins row 1.
    const Case cases[] = {
        {"from the 21st", 20240421, 20250420, 12, 20240510, 1, "4月"},
        {"from the 21st, next month", 20240421, 20250420, 12, 20240521, 2, "5月"},
        {"from the 21st, last day", 20240421, 20250420, 12, 20250420, 12, "3月"},
        {"6 months", 20241001, 20250331, 6, 20250331, 6, "3月"},
        {"15 months, month 13", 20240101, 20250331, 12, 20250110, 1, "1月"},
    };
    for (const Case& c : cases) {
        ReportBooks b(c.start, c.end);
        b.row(c.date, acc::Cash, acc::Fees, 7);
        const DateRange year = FiscalMonthRange(b.ctx.Seti, PeriodKind::Year, 0);
        const ReportGrid g =
            AggregationCategoryList(b.ctx, 0, PeriodKind::Year, year, ReportScope::All()).grid;
        ASSERT_EQ(g.rowCount(), 1 + c.rows + 1) << c.what;
        const int fees = ColumnOf(g, "会費収入");
        EXPECT_EQ(g.cell(c.row, 0), QString::fromUtf8(c.caption)) << c.what;
        EXPECT_EQ(g.cell(c.row, fees), QStringLiteral("7")) << c.what;
        EXPECT_EQ(g.cell(c.rows + 1, fees), QStringLiteral("7")) << c.what;
    }
}

// The monthly and yearly lists differ in report family and period text. The hand-over text joins
// department, title and period with commas, and SelectedDeptKind records the period kind as an
// int.
TEST(AggregationList, PrintHandOver) {
    ReportBooks b;
    const struct {
        PeriodKind kind;
        DateRange range;
        QString family;
        QString text;
    } cases[] = {
        {PeriodKind::Current,
         {20240501, 20240531},
         "一覧表",
         "部門全て,経常収入集計一覧表,(2024年5月度) 2024年05月01日～2024年05月31日"},
        {PeriodKind::Year,
         {20240401, 20250331},
         "年間一覧表",
         "部門全て,経常収入集計一覧表,(年間) 2024年04月01日～2025年03月31日"},
    };
    for (const auto& c : cases) {
        const ReportGrid g =
            AggregationCategoryList(b.ctx, 0, c.kind, c.range, ReportScope::All()).grid;
        PrepareAggregationPrint(b.ctx, g, c.kind, c.range, "部門全て", "経常収入集計一覧表");
        EXPECT_EQ(b.ctx.hand.ReportFamily, c.family);
        EXPECT_EQ(b.ctx.hand.HandOverText, c.text);
        EXPECT_EQ(b.ctx.hand.SelectedDeptKind, int(c.kind));
    }
}

// Worked: まちづくり推進事業 nets 50,000 - 5,000 = 45,000. The income total is 30,000 + 2,000 + 45,000 =
// 77,000, and the expenditure is 3,000 wages + 4,000 travel = 7,000. The rows without a
// department, of kind 2 and of May add to no figure.
TEST(BusinessList, SubtotalColumnsTotalRowsAndExclusions) {
    ReportBooks b;
    b.row(20240402, acc::Cash, acc::Fees, 30000, 1);    // 会費
    b.row(20240403, acc::Cash, acc::Entrance, 2000, 2); // 入会金
    b.row(20240404, acc::Cash, acc::Sales, 50000, 8);   // まちづくり推進事業
    b.row(20240405, acc::Sales, acc::Cash, 5000, 8);    // a refund
    b.row(20240406, acc::Travel, acc::Cash, 4000, 7);   // 管理費
    b.row(20240407, acc::Cash, acc::Fees, 9000);        // no department: left out
    b.row(20240408, acc::Cash, acc::Fees, 7000, 11);    // kind 2: left out
    b.row(20240409, acc::Wages, acc::Cash, 3000, 8);    // business costs (category 11)
    b.row(20240501, acc::Cash, acc::Fees, 600, 1);      // another month

    // With 1 as the last argument, the row posted with 11 is excluded; the list run with 2 in a
    // later test counts such a row.
    const BusinessList list = BusinessListRows(b.ctx, {20240401, 20240430}, 1);
    const ReportGrid& g = list.grid;
    // Columns: labels, total, 計 + 会費 + 入会金, 計 + three business departments, 寄付金,
    // 計 + 補助金 + 助成金, その他, 管理費.
    ASSERT_EQ(g.columnCount(), 15);
    const QStringList departments{"",
                                  "",
                                  "",
                                  "会費",
                                  "入会金",
                                  "",
                                  "講座・研修事業",
                                  "まちづくり推進事業",
                                  "子育て支援事業",
                                  "寄付金",
                                  "",
                                  "補助金",
                                  "助成金",
                                  "その他",
                                  "管理費"};
    for (int c = 0; c < 15; ++c) {
        EXPECT_EQ(list.subtotalColumns[c], c == 2 || c == 5 || c == 10) << c;
        if (c >= 2) {
            EXPECT_EQ(g.cell(2, c), departments[c]) << c;
        }
    }
    EXPECT_EQ(g.cell(0, 2), QStringLiteral("計"));
    EXPECT_EQ(g.cell(0, 6), QStringLiteral("事業収入・事業費"));
    EXPECT_EQ(g.cell(1, 7), QStringLiteral("地域支援事業"));
    EXPECT_EQ(g.cell(0, 9), QStringLiteral("寄付金"));
    EXPECT_EQ(QStringList({g.cell(0, 0), g.cell(1, 0), g.cell(2, 0), g.cell(3, 0)}),
              QStringList({"大　科　目", "定款事業名", "補助事業名", "収入"}));

    // RowOf matches the caption including its leading full-width space. Travel and wages are found
    // through rowAccounts, which gives each grid row's account, because one caption can appear
    // under both 事業費 and 管理費.
    const int fees = RowOf(g, "　会費収入");
    const int entrance = RowOf(g, "　入会金収入");
    const int sales = RowOf(g, "　事業収入");
    const int travel = int(list.rowAccounts.indexOf(acc::Travel)); // 管理費's, not 事業費's
    const int wages = int(list.rowAccounts.indexOf(acc::Wages));
    const int income = RowOf(g, "収入合計");
    ASSERT_EQ(list.incomeTotalRow, income);
    // After 収入合計 come one blank row and the 支出 heading, which puts the first expense account three
    // rows below the income total.
    EXPECT_EQ(g.cell(income + 1, 0), QString());
    EXPECT_EQ(g.cell(income + 2, 0), QStringLiteral("支出"));
    EXPECT_LT(RowOf(g, "　雑収入"), income); // category 16 with the income
    EXPECT_EQ(wages, income + 3);            // category 11 first, then 14, 15 and 17
    EXPECT_LT(wages, RowOf(g, "　役員報酬"));
    EXPECT_EQ(list.expenseTotalRow, g.rowCount() - 1);
    EXPECT_EQ(g.cell(list.expenseTotalRow, 0), QStringLiteral("支出合計"));

    // Account rows leave a column without an amount blank, while the total rows show 0. 会費's
    // 30,000 appears in the overall total, its group's 計 and its own column.
    EXPECT_EQ(g.row(fees).mid(1, 4), QStringList({"30,000", "30,000", "30,000", ""}));
    EXPECT_EQ(g.row(entrance).mid(1, 4), QStringList({"2,000", "2,000", "", "2,000"}));
    EXPECT_EQ(g.row(sales).mid(5, 3), QStringList({"45,000", "", "45,000"}));
    EXPECT_EQ(g.cell(sales, 1), QStringLiteral("45,000"));
    EXPECT_EQ(g.cell(travel, 14), QStringLiteral("4,000"));
    EXPECT_EQ(g.row(wages).mid(5, 3), QStringList({"3,000", "", "3,000"}));
    // Columns 1 to 8: overall 77,000, dues 計 32,000, 会費 30,000, 入会金 2,000, business 計 45,000, then
    // 0 for 講座・研修事業, 45,000 for まちづくり推進事業 and 0 for 子育て支援事業.
    EXPECT_EQ(g.row(income).mid(1, 8),
              QStringList({"77,000", "32,000", "30,000", "2,000", "45,000", "0", "45,000", "0"}));
    EXPECT_EQ(g.row(list.expenseTotalRow).mid(13), QStringList({"0", "4,000"}));
    EXPECT_EQ(g.row(list.expenseTotalRow).mid(5, 3), QStringList({"3,000", "0", "3,000"}));
    EXPECT_EQ(g.cell(list.expenseTotalRow, 1), QStringLiteral("7,000"));
    // The two total rows get fixed background colours, looked up per row in rowBackgrounds.
    EXPECT_EQ(g.rowBackgrounds.value(income), QStringLiteral("#87ceeb"));
    EXPECT_EQ(g.rowBackgrounds.value(list.expenseTotalRow), QStringLiteral("#ff00ff"));
}

// The by-business list against the activity statement of the same books: per department, the
// income is the net of the accounts of categories 10 and 16 and the expenditure the net of the
// accounts of categories 11, 14, 15 and 17, each in its natural direction. Figures computed by
// hand from the rows below.
TEST(BusinessList, AgreesWithTheActivityStatementPerBusiness) {
    ReportBooks b;
    b.row(20240402, acc::Cash, acc::Fees, 30000, 1);      // 会費: income
    b.row(20240403, acc::Cash, acc::Sales, 50000, 8);     // まちづくり推進事業: income
    b.row(20240404, acc::Wages, acc::Cash, 20000, 8);     // 事業費 (11)
    b.row(20240405, acc::Cash, acc::Wages, 2000, 8);      // 事業費 refunded
    b.row(20240406, acc::Travel, acc::Cash, 1500, 8);     // 管理費 (14)
    b.row(20240407, acc::Postage, acc::Cash, 6000, 7);    // 管理費 department
    b.row(20240408, acc::Interest, acc::Cash, 300, 7);    // その他の支出 (15)
    b.row(20240409, acc::Transfer, acc::Cash, 700, 9);    // 他会計への繰出 (17)
    b.row(20240410, acc::Wages, acc::Payable, 5000, 9);   // 事業費 on credit
    b.row(20240411, acc::Cash, acc::Bank, 99999, 9);      // no activity account
    b.row(20240412, acc::Wages, acc::AdminWages, 400, 9); // moved between two expense accounts

    struct Expected {
        int department;
        const char* income;
        const char* expenditure;
    };
    // 8: 20,000 - 2,000 + 1,500; 7: 6,000 + 300; 9: 700 + 5,000 + 400 - 400.
    const Expected expected[] = {
        {1, "30,000", "0"}, {8, "50,000", "19,500"}, {7, "0", "6,300"}, {9, "0", "5,700"}};
    // Totals: income 30,000 + 50,000 = 80,000; expenditure 19,500 + 6,300 + 5,700 = 31,500. The
    // cash-to-bank row touches no activity account and counts nowhere.
    const BusinessList list = BusinessListRows(b.ctx, {20240401, 20240430}, 1);
    const ReportGrid& g = list.grid;
    ASSERT_GT(list.incomeTotalRow, 0);
    for (const Expected& e : expected) {
        // columnDepartments gives each grid column's department id. ASSERT_GT keeps the label
        // column and the total column out.
        const int c = int(list.columnDepartments.indexOf(e.department));
        ASSERT_GT(c, 1) << e.department;
        EXPECT_EQ(g.cell(list.incomeTotalRow, c), QString::fromUtf8(e.income)) << e.department;
        EXPECT_EQ(g.cell(list.expenseTotalRow, c), QString::fromUtf8(e.expenditure))
            << e.department;
    }
    EXPECT_EQ(g.cell(list.incomeTotalRow, 1), QStringLiteral("80,000"));
    EXPECT_EQ(g.cell(list.expenseTotalRow, 1), QStringLiteral("31,500"));
    // Account by account: 事業費's 給料手当 in its own row, apart from 管理費's.
    const int c9 = int(list.columnDepartments.indexOf(9));
    EXPECT_EQ(g.cell(int(list.rowAccounts.indexOf(acc::Wages)), c9), QStringLiteral("5,400"));
    EXPECT_EQ(g.cell(int(list.rowAccounts.indexOf(acc::AdminWages)), c9), QStringLiteral("-400"));
    EXPECT_EQ(g.cell(int(list.rowAccounts.indexOf(acc::Wages)), 1), QStringLiteral("23,400"));
}

// Deleting department 12 leaves the dues group with 会費 alone, so column 2 is that department
// rather than a subtotal. With no accounts in categories 11, 14, 15 and 17 and kind 2 chosen, the
// 700 fee and the 40 sale posted with 18 both count: 740 in the last row, 支出合計.
TEST(BusinessList, FirstColumnOfASingleDepartmentGroupAndNoExpenseAccounts) {
    ReportBooks b;
    b.ctx.books.db().exec(QStringLiteral("DELETE FROM BumonTable WHERE Bumonid=12")); // 入会金
    for (int category : {11, 14, 15, 17})
        b.dropCategoryAccounts(category);
    b.row(20240402, acc::Cash, acc::Fees, 700, 11);
    b.row(20240403, acc::Cash, acc::Sales, 40, 18);
    const BusinessList list = BusinessListRows(b.ctx, {20240401, 20240430}, 2);
    const ReportGrid& g = list.grid;
    EXPECT_FALSE(list.subtotalColumns[2]);
    EXPECT_EQ(g.cell(2, 2), QStringLiteral("会費"));
    const int fees = RowOf(g, "　会費収入");
    EXPECT_EQ(g.row(fees).mid(1, 2), QStringList({"700", "700"}));
    // Without expense accounts there is no "収入合計"; "支出合計" holds the income total.
    EXPECT_EQ(list.incomeTotalRow, -1);
    EXPECT_EQ(RowOf(g, "収入合計"), -1);
    EXPECT_EQ(g.cell(list.expenseTotalRow, 0), QStringLiteral("支出合計"));
    EXPECT_EQ(g.cell(list.expenseTotalRow, 1), QStringLiteral("740"));
}

// Rows are placed by date rather than by day number. 29 February is row 1, and 29 March, 29 days
// later, is row 30 of the 31 days in the month.
TEST(AggregationList, DaysArePlacedByDateWhenADayNumberRepeats) {
    // A fiscal start on the 31st: month 2 runs from 29 February to 30 March, so "29日" is there
    // twice; each day keeps its own row.
    ReportBooks b(20240131, 20250130);
    b.row(20240229, acc::Cash, acc::Fees, 1);
    b.row(20240329, acc::Cash, acc::Fees, 20);
    const DateRange month = FiscalMonthRange(b.ctx.Seti, PeriodKind::Current, 2);
    ASSERT_EQ(month.from, 20240229);
    ASSERT_EQ(month.to, 20240330);
    const ReportGrid g =
        AggregationCategoryList(b.ctx, 0, PeriodKind::Current, month, ReportScope::All()).grid;
    const int fees = ColumnOf(g, "会費収入");
    ASSERT_EQ(g.cell(1, 0), QStringLiteral("29日"));
    ASSERT_EQ(g.cell(30, 0), QStringLiteral("29日"));
    EXPECT_EQ(g.cell(1, fees), QStringLiteral("1"));
    EXPECT_EQ(g.cell(30, fees), QStringLiteral("20"));
}
