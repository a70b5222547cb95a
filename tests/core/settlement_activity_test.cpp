// The activity statement of the year: its two sections by department kind, aggregation group and
// department, "管理費" by account, the expenditure total shown twice, the carried differences,
// and accounts placed by their category as it is now.

#include "settlement_fixture.h"

#include <gtest/gtest.h>

using namespace sora;
using soratest::Blanks;
using soratest::CheckAcrossStatements;
using soratest::Find;
using soratest::Lines;
using soratest::ReportBooks;
namespace acc = soratest::acc;
namespace dept = soratest::dept;

namespace {

// Two department kinds with balanced openings (kind 1: cash 100,000 and equipment 20,000 against
// net property 80,000 and the carried difference 40,000; kind 2: cash 10,000 against the carried
// difference 10,000), a year of income and expenditure in both kinds, depreciation (12) of
// 2,000 and a received asset (13) of 1,500 in kind 1, a trashed slip and a row after the year.
struct YearBooks : ReportBooks {
    YearBooks() {
        opening(acc::Cash, 1, 100000);
        opening(acc::Equipment, 1, 20000);
        opening(acc::NetAssets, 1, 80000);
        opening(acc::CarriedOver, 1, 40000);
        opening(acc::Cash, 2, 10000);
        opening(acc::CarriedOver, 2, 10000);
        row(20240410, acc::Cash, acc::Fees, 30000, dept::Fees);
        row(20240415, acc::Cash, acc::Donations, 12000, dept::Donations);
        row(20240420, acc::Wages, acc::Cash, 50000, dept::Town);
        row(20240425, acc::Travel, acc::Cash, 5000, dept::Admin);
        row(20240426, acc::Postage, acc::Cash, 700, dept::Admin);
        row(20240501, acc::Cash, acc::Fees, 8000, dept::Fees2);
        row(20240502, acc::AdminWages, acc::Cash, 3000, dept::Admin2);
        row(20240601, acc::Depreciation, acc::Equipment, 2000, dept::Admin);
        row(20240602, acc::Equipment, acc::Gifts, 1500, dept::Admin);
        row(20240701, acc::Cash, acc::Fees, 999, dept::Fees, 77);
        ctx.books.db().exec("UPDATE SiwakeTable SET DelChk=1 WHERE DenNo=77");
        row(20250401, acc::Cash, acc::Fees, 888, dept::Fees); // the next year
    }
};

} // namespace

TEST(SettlementActivity, AllDepartmentsBySectionKindGroupAndDepartment) {
    YearBooks b;
    const StatementRows rows = ActivityStatement(b.ctx, 99);
    const QStringList expected{
        "【収入部】||||",
        Blanks(5) + "《特定非営利活動に係る事業収入》||||",
        Blanks(8) + "会費・入会金||||",
        Blanks(12) + "会費|30,000|30,000||12",
        Blanks(8) + "寄付金||||",
        Blanks(12) + "寄付金|12,000|12,000||12",
        Blanks(5) + "《その他の事業収入》||||",
        Blanks(8) + "会費・入会金||||",
        Blanks(12) + "会費|8,000|8,000||123",
        Blanks(19) + "【収入部合計】|||50,000|",
        "||||",
        "【支出部】||||",
        Blanks(5) + "《特定非営利活動に係る事業支出》||||",
        Blanks(8) + "事業収入・事業費||||",
        Blanks(12) + "まちづくり推進事業|50,000|50,000||12",
        // the department "管理費" by account, its total on its last account
        Blanks(8) + "管理費||||",
        Blanks(16) + "旅費交通費|5,000|||",
        Blanks(16) + "通信運搬費|700|5,700||12",
        Blanks(5) + "《その他の事業支出》||||",
        Blanks(8) + "管理費||||",
        Blanks(16) + "給料手当|3,000|3,000||123",
        // the expenditure total twice: the section's own and the closing one
        Blanks(19) + "【支出部合計】|||58,700|3",
        Blanks(20) + "【支出の部合計】|||58,700|3",
        Blanks(24) + "当期収支差額|||-8,700|3",
        Blanks(24) + "前期 繰越収支差額|||50,000|3",
        Blanks(24) + "次期 繰越収支差額|||41,300|3",
    };
    EXPECT_EQ(Lines(rows), expected);
    // depreciation (12) and the received asset (13) appear nowhere
    for (const StatementRow& r : rows) {
        EXPECT_FALSE(r.caption.contains(QStringLiteral("減価償却費")));
        EXPECT_FALSE(r.caption.contains(QStringLiteral("受贈益")));
    }
    CheckAcrossStatements(b.ctx, {{1, 500}});
}

TEST(SettlementActivity, OneKindHasNoKindRowsAndItsOwnCarriedDifference) {
    YearBooks b;
    const QStringList kind2{
        "【収入部】||||",
        Blanks(8) + "会費・入会金||||",
        Blanks(12) + "会費|8,000|8,000||123",
        Blanks(19) + "【収入部合計】|||8,000|",
        "||||",
        "【支出部】||||",
        Blanks(8) + "管理費||||",
        Blanks(16) + "給料手当|3,000|3,000||123",
        Blanks(19) + "【支出部合計】|||3,000|3",
        Blanks(20) + "【支出の部合計】|||3,000|3",
        Blanks(24) + "当期収支差額|||5,000|3",
        Blanks(24) + "前期 繰越収支差額|||10,000|3",
        Blanks(24) + "次期 繰越収支差額|||15,000|3",
    };
    EXPECT_EQ(Lines(ActivityStatement(b.ctx, 2)), kind2);
    const StatementRows kind1 = ActivityStatement(b.ctx, 1);
    EXPECT_EQ(Find(kind1, Blanks(5) + "《特定非営利活動に係る事業収入》"), -1);
    EXPECT_EQ(soratest::AmountOf(kind1, Blanks(24) + "次期 繰越収支差額", 3),
              42000 - 55700 + 40000);
}

TEST(SettlementActivity, NoExpenditureLeavesOutTheClosingTotalAndAnEmptyYearHasNoRows) {
    ReportBooks b;
    EXPECT_TRUE(ActivityStatement(b.ctx, 99).isEmpty());
    CheckAcrossStatements(b.ctx);

    b.row(20240410, acc::Cash, acc::Fees, 30000, dept::Fees);
    const QStringList tail{
        "【支出部】||||",
        Blanks(19) + "【支出部合計】|||0|",
        Blanks(24) + "当期収支差額|||30,000|3",
        Blanks(24) + "前期 繰越収支差額|||0|3",
        Blanks(24) + "次期 繰越収支差額|||30,000|3",
    };
    const QStringList lines = Lines(ActivityStatement(b.ctx, 1));
    // the section heading takes the section's rule when the section is empty
    EXPECT_EQ(lines.mid(lines.size() - 5),
              QStringList(tail).replaceInStrings("【支出部】||||", "【支出部】||||123"));
    CheckAcrossStatements(b.ctx);
}

TEST(SettlementActivity, AccountIsReportedUnderItsCategoryAsItIsNow) {
    ReportBooks b;
    b.row(20240410, acc::Cash, acc::Fees, 10000, dept::Town);
    b.row(20240601, acc::Depreciation, acc::Equipment, 2000, dept::Town);
    // depreciation (12) is not on the statement
    EXPECT_EQ(soratest::AmountOf(ActivityStatement(b.ctx, 1), Blanks(24) + "当期収支差額", 3),
              10000);
    CheckAcrossStatements(b.ctx, {{1, 2000}});

    // moved to the project costs (11) after posting: the rows keep category 12, the statement
    // follows the chart
    b.ctx.books.db().exec("UPDATE KamokuTable SET KamokuBun=11 WHERE Kamokuid=?1",
                          {acc::Depreciation});
    b.loadCaches();
    const StatementRows rows = ActivityStatement(b.ctx, 1);
    const int spending = Find(rows, "【支出部】");
    ASSERT_GE(spending, 0);
    EXPECT_EQ(soratest::Line(rows[spending + 2]),
              Blanks(12) + "まちづくり推進事業|2,000|2,000||123");
    EXPECT_EQ(soratest::AmountOf(rows, Blanks(24) + "当期収支差額", 3), 8000);
    CheckAcrossStatements(b.ctx);
}
