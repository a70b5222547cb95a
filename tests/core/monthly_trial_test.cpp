// The balance trial balance: carried balances, the month's totals and the side of the closing
// balance, the periods 年間 and 来期, and the department kind when the tabs are hidden.

#include "monthly_fixture.h"

#include "books/core/money.h"
#include "books/core/period.h"
#include "books_reports/core/trial_balance.h"

#include <gtest/gtest.h>

using namespace sora;
namespace acc = soratest::acc;
using soratest::ReportBooks;
using soratest::RowOf;

namespace {

QStringList Line(const ReportGrid& g, const QString& account) {
    for (int row = 1; row < g.rowCount(); ++row)
        if (g.cell(row, 3) == account)
            return g.row(row);
    return {};
}

} // namespace

TEST(TrialBalance, CarriedBalancesMonthTotalsAndClosingSides) {
    ReportBooks b;
    b.opening(acc::Cash, 1, 100000);
    b.opening(acc::NetAssets, 1, 100000);
    b.row(20240410, acc::Cash, acc::Fees, 30000);
    b.row(20240420, acc::Wages, acc::Cash, 50000);
    b.row(20240425, acc::Wages, acc::Bank, 10000); // overdrawn
    b.row(20240505, acc::Cash, acc::Donations, 20000);
    b.row(20240515, acc::Wages, acc::Cash, 120000);

    const DateRange may = FiscalMonthRange(b.ctx.Seti, PeriodKind::Current, 2);
    const ReportGrid g = TrialBalanceGrid(b.ctx, may, 99);
    const QStringList caps{"前月繰越", "当月分", "残高", "科目名", "残高", "当月分", "前月繰越"};
    EXPECT_EQ(g.row(0), caps);
    // Cash: 80,000 carried, 20,000 in and 120,000 out: the closing balance lies on the credit
    // side. The current account overdrawn in April carries a negative debit balance.
    const QVector<QStringList> expected{
        {"80,000", "20,000", "", "現金", "20,000", "120,000", ""},
        {"-10,000", "", "", "普通預金", "10,000", "", ""},
        {"", "", "", "正味財産", "100,000", "", "100,000"},
        {"", "", "", "会費収入", "30,000", "", "30,000"},
        {"", "", "", "寄付金収入", "20,000", "20,000", ""},
        {"60,000", "120,000", "180,000", "給料手当", "", "", ""},
    };
    ASSERT_EQ(g.rowCount(), 1 + expected.size() + 1); // accounts without figures have no row
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(g.row(i + 1), expected[i]) << "row " << i + 1;
    EXPECT_EQ(g.row(g.rowCount() - 1),
              QStringList({"130,000", "140,000", "180,000", "", "180,000", "140,000", "130,000"}));
    EXPECT_EQ(TrialBalanceTitle(may), QStringLiteral("試算表 2024年05月01日～2024年05月31日"));
}

TEST(TrialBalance, YearAndNextPeriodMonthTwo) {
    ReportBooks b;
    b.opening(acc::Cash, 1, 5000);
    b.row(20240401, acc::Cash, acc::Fees, 1000);
    b.row(20250320, acc::Cash, acc::Fees, 2000);
    b.row(20250410, acc::Cash, acc::Fees, 4000); // 来期 month 1
    b.row(20250510, acc::Cash, acc::Fees, 8000); // 来期 month 2
    b.row(20250601, acc::Cash, acc::Fees, 16000);

    struct Case {
        PeriodKind kind;
        int month;
        DateRange range;
        QStringList cash;
    };
    const Case cases[] = {
        // 年間: carried is the opening amount, the month columns cover the whole period.
        {PeriodKind::Year,
         0,
         {20240401, 20250331},
         {"5,000", "3,000", "8,000", "現金", "", "", ""}},
        // 来期 month 2: the fiscal start plus 13 months to the day before plus 14 months.
        {PeriodKind::Next,
         2,
         {20250501, 20250531},
         {"12,000", "8,000", "20,000", "現金", "", "", ""}},
    };
    for (const Case& c : cases) {
        const DateRange r = FiscalMonthRange(b.ctx.Seti, c.kind, c.month);
        EXPECT_EQ(r.from, c.range.from);
        EXPECT_EQ(r.to, c.range.to);
        EXPECT_EQ(Line(TrialBalanceGrid(b.ctx, r, 99), "現金"), c.cash);
    }
}

TEST(TrialBalance, HiddenTabsCountKindOneAndRowsWithoutDepartment) {
    ReportBooks b;
    // Two kinds, but the fiscal set unifies the balance sheet: the tabs are hidden, kind 1.
    b.ctx.Periods[0].UnifiedBalanceSheet = true;
    const DepartmentTabSet tabs = DepartmentTabs(b.ctx, 1, true);
    EXPECT_FALSE(tabs.visible);
    ASSERT_EQ(tabs.firstKind, 1);
    b.opening(acc::Cash, 1, 1000);
    b.opening(acc::Cash, 2, 500);
    b.row(20240402, acc::Cash, acc::Fees, 100, 1);   // kind 1 department
    b.row(20240403, acc::Cash, acc::Fees, 20);       // no department: kind 1
    b.row(20240404, acc::Cash, acc::Fees, 3, 11);    // kind 2: left out
    b.row(20240405, acc::Cash, acc::Fees, 7000, 99); // unknown department: no kind
    const DateRange april = FiscalMonthRange(b.ctx.Seti, PeriodKind::Current, 1);
    EXPECT_EQ(Line(TrialBalanceGrid(b.ctx, april, tabs.firstKind), "現金"),
              QStringList({"1,000", "120", "1,120", "現金", "", "", ""}));
    // All departments count every row and every kind's opening amount.
    EXPECT_EQ(Line(TrialBalanceGrid(b.ctx, april, 99), "現金"),
              QStringList({"1,500", "7,123", "8,623", "現金", "", "", ""}));
}

TEST(TrialBalance, PrintHandOver) {
    ReportBooks b;
    b.row(20240410, acc::Cash, acc::Fees, 30000);
    const DateRange april{20240401, 20240430};
    const ReportGrid g = TrialBalanceGrid(b.ctx, april, 2);
    b.ctx.hand.MonthlyPrintRequest = true;
    PrepareTrialBalancePrint(b.ctx, g, april, 2);
    EXPECT_FALSE(b.ctx.hand.MonthlyPrintRequest);
    EXPECT_EQ(b.ctx.hand.ReportFamily, QStringLiteral("月次"));
    EXPECT_EQ(b.ctx.hand.FormMode, 4);
    EXPECT_EQ(b.ctx.hand.HandOverText, QStringLiteral("部門2,2024年04月01日～2024年04月30日"));
    ASSERT_EQ(b.ctx.hand.PrintGrids.size(), 1);
    EXPECT_EQ(b.ctx.hand.PrintGrids[0].row(0), g.row(0));
    EXPECT_EQ(DeptKindText(99), QStringLiteral("全部門"));
}

TEST(TrialBalance, SumsBeyondSixtyFourBitYenAreAnErrorNotAFigure) {
    ReportBooks b;
    const qint64 huge = 5'000'000'000'000'000'000;
    b.row(20240410, acc::Cash, acc::Fees, huge);
    b.row(20240411, acc::Cash, acc::Fees, huge); // the database sum overflows
    EXPECT_THROW(TrialBalanceGrid(b.ctx, {20240401, 20240430}, 99), MoneyOverflow);
    ReportBooks c;
    c.opening(acc::Cash, 1, huge);
    c.row(20240410, acc::Cash, acc::Fees, huge); // the carried balance plus the month overflows
    EXPECT_THROW(TrialBalanceGrid(c.ctx, {20240401, 20240430}, 99), MoneyOverflow);
}
