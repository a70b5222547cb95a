// The balance sheet of the year (blocks, subtotals, section Ⅲ with P = A − D − Q), the
// statement of changes in net property (increase, decrease, "▲" for a decrease) and the
// inventory of property (category 1 listed, categories 2 and 3 as single lines).

#include "settlement_fixture.h"

#include <gtest/gtest.h>

using namespace sora;
using soratest::AmountOf;
using soratest::Blanks;
using soratest::CheckAcrossStatements;
using soratest::Find;
using soratest::Line;
using soratest::Lines;
using soratest::ReportBooks;
namespace acc = soratest::acc;
namespace dept = soratest::dept;

TEST(SettlementBalanceSheet, OpeningBalancesAloneGiveTheIncreaseAsAssetsLessLiabilitiesAndQ) {
    ReportBooks b;
    b.opening(acc::Cash, 1, 100000);
    b.opening(acc::Payable, 1, 30000);
    b.opening(acc::NetAssets, 1, 50000);
    b.opening(acc::Bank, 2, 7000);
    // Statement 99 sums both kinds, as the kind 1 and 99 cash figures of the next test show.
    const StatementRows rows = BalanceSheetStatement(b.ctx, 99);
    const QString a = Blanks(14);
    // category 1 sums to 107,000 on its last account, ruled "12"; the other asset categories sum
    // to 0 and carry no total, the last asset row is ruled "23"
    EXPECT_EQ(Line(rows[Find(rows, a + "普通預金")]), a + "普通預金|7,000|||");
    EXPECT_EQ(Line(rows[Find(rows, a + "立替金")]), a + "立替金|0|107,000||12");
    EXPECT_EQ(Line(rows[Find(rows, a + "前払費用")]), a + "前払費用|0|||");
    EXPECT_EQ(Line(rows[Find(rows, Blanks(12) + "流動資産合計")]),
              Blanks(12) + "流動資産合計||107,000||");
    EXPECT_EQ(Line(rows[Find(rows, a + "投資有価証券")]), a + "投資有価証券|0|||23");
    EXPECT_EQ(Line(rows[Find(rows, a + "仮受金")]), a + "仮受金|0|30,000||2");
    EXPECT_EQ(Line(rows[Find(rows, a + "退職給付引当金")]), a + "退職給付引当金|0|||23");
    // no account rows of category 9; P = 107,000 − 30,000 − 50,000
    EXPECT_EQ(Find(rows, a + "正味財産"), -1);
    // Section Ⅲ: the increase is 107,000 − 30,000 − 50,000 = 27,000, net property is 50,000 +
    // 27,000 = 77,000, and liabilities plus net property is 30,000 + 77,000 = 107,000.
    const QStringList third{
        "Ⅲ資本の部||||",
        "前期正味財産|||50,000|3",
        "  当期正味財産増加額(減少額)|||27,000|3",
        Blanks(12) + "正味財産合計|||77,000|3",
        "  負債及び正味財産合計|||107,000|3",
    };
    // Compares only the last five rows, which make up section Ⅲ.
    EXPECT_EQ(Lines(rows).mid(rows.size() - 5), third);
    // one kind: its own opening balances
    const StatementRows kind2 = BalanceSheetStatement(b.ctx, 2);
    EXPECT_EQ(AmountOf(kind2, Blanks(16) + "資産合計", 3), 7000);
    EXPECT_EQ(AmountOf(kind2, "  当期正味財産増加額(減少額)", 3), 7000);
    CheckAcrossStatements(b.ctx);
}

TEST(SettlementBalanceSheet, YearMovesTheBalancesOfTheKind) {
    ReportBooks b;
    b.opening(acc::Cash, 1, 50000);
    b.opening(acc::CarriedOver, 1, 50000);
    b.row(20240410, acc::Cash, acc::Fees, 30000, dept::Fees);
    b.row(20240420, acc::Travel, acc::Payable, 4000, dept::Admin);
    b.row(20240421, acc::Cash, acc::Fees, 6000, dept::Fees2);
    b.row(20240422, acc::Cash, acc::Fees, 500); // no department: kind 1
    // Kind 1 cash is 50,000 + 30,000 + 500 = 80,500. The Fees2 row belongs to the other kind, so
    // its 6,000 appears only in statement 99 as 86,500. The increase is 80,500 − 4,000 = 76,500,
    // with the carried difference not subtracted.
    const StatementRows kind1 = BalanceSheetStatement(b.ctx, 1);
    EXPECT_EQ(AmountOf(kind1, Blanks(14) + "現金", 1), 80500);
    EXPECT_EQ(AmountOf(kind1, Blanks(14) + "未払金", 1), 4000);
    EXPECT_EQ(AmountOf(kind1, "  当期正味財産増加額(減少額)", 3), 76500);
    EXPECT_EQ(AmountOf(BalanceSheetStatement(b.ctx, 99), Blanks(14) + "現金", 1), 86500);
    CheckAcrossStatements(b.ctx);
}

TEST(SettlementNetProperty, IncreaseDecreaseAndEqualTotals) {
    struct Case {
        const char* what;
        qint64 income, spending;
        QStringList rows;
    };
    const QString i = Blanks(10);
    // An increase puts the difference under 増加原因 with its total. A decrease puts it under 減少原因
    // with ▲. Equal amounts give no difference or total rows and show ▲0.
    const Case cases[] = {
        {"increase",
         9000,
         4000,
         {"||||", "【増加原因の部】||||", "当期収支差額|5,000|||", i + "増加額合計|||5,000|",
          "||||", "【減少原因の部】||||", i + "当期正味財産増加額|||5,000|",
          i + "前期正味財産額|||60,000|", i + "期末正味財産額|||65,000|"}},
        {"decrease",
         4000,
         9000,
         {"||||", "【増加原因の部】||||", "||||", "【減少原因の部】||||", "当期収支差額|5,000|||",
          i + "減少額合計|||5,000|", i + "当期正味財産減少額|||▲5,000|",
          i + "前期正味財産額|||60,000|", i + "期末正味財産額|||55,000|"}},
        {"equal",
         7000,
         7000,
         {"||||", "【増加原因の部】||||", "||||", "【減少原因の部】||||",
          i + "当期正味財産減少額|||▲0|", i + "前期正味財産額|||60,000|",
          i + "期末正味財産額|||60,000|"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReportBooks b;
        b.opening(acc::Cash, 2, 60000);
        b.opening(acc::NetAssets, 2, 60000);
        b.row(20240410, acc::Cash, acc::Fees, c.income, dept::Fees2);
        b.row(20240420, acc::AdminWages, acc::Cash, c.spending, dept::Admin2);
        // Recorded in kind 1; none of its 123,456 may reach the kind 2 statement.
        b.row(20240421, acc::Cash, acc::Fees, 123456, dept::Fees); // another kind
        const StatementRows rows = NetPropertyStatement(b.ctx, 2);
        EXPECT_EQ(Lines(rows), c.rows);
        // the decrease keeps its sign in the figures: change + start = end
        const int change = rows.size() - 3;
        EXPECT_EQ(*rows[change].amounts[2] + *rows[change + 1].amounts[2],
                  *rows[change + 2].amounts[2]);
        EXPECT_EQ(*rows[change].amounts[2], c.income - c.spending);
    }
}

TEST(SettlementNetProperty, DepreciationDecreasesAndReceivedAssetsIncrease) {
    ReportBooks b;
    b.opening(acc::Equipment, 1, 10000);
    b.opening(acc::NetAssets, 1, 10000);
    b.row(20240601, acc::Depreciation, acc::Equipment, 2000, dept::Admin);
    b.row(20240602, acc::Equipment, acc::Gifts, 500, dept::Admin);
    b.row(20240603, acc::Cash, acc::OtherIncome, 300, dept::Fees); // 16: an increase
    b.row(20240604, acc::Interest, acc::Cash, 100, dept::Fees);    // 15: a decrease
    b.row(20240605, acc::Transfer, acc::Cash, 50, dept::Fees);     // 17: a decrease
    // Depreciation, interest and transfer reduce net property and the received asset offsets them;
    // the difference 1,650 − 300 = 1,350 appears in the first column, and the end is 10,000 −
    // 1,350 = 8,650.
    const StatementRows rows = NetPropertyStatement(b.ctx, 1);
    // U = 300, R = 2,000 + 100 + 50 − 500 = 1,650
    EXPECT_EQ(Line(rows[Find(rows, "当期収支差額")]), "当期収支差額|1,350|||");
    EXPECT_EQ(AmountOf(rows, Blanks(10) + "期末正味財産額", 3), 10000 - 1350);
    CheckAcrossStatements(b.ctx, {{1, 2000 - 500}});
}

TEST(SettlementInventory, CategoryOneListedTwoAndThreeAsSingleLines) {
    ReportBooks b;
    b.opening(acc::Cash, 1, 20000);
    b.opening(acc::Goods, 1, 4000);
    b.opening(acc::ShortLoans, 1, 6000);
    b.opening(acc::Equipment, 1, 9000);
    b.opening(acc::Land, 1, 1000);
    b.opening(acc::Payable, 1, 3000);
    b.opening(acc::Retirement, 1, 2000);
    b.opening(acc::NetAssets, 1, 35000);
    // Kind 1 cash is 20,000 + 5,000 = 25,000; the 700 booked to Fees2 belongs to the other kind.
    b.row(20240410, acc::Cash, acc::Fees, 5000, dept::Fees);
    b.row(20240411, acc::Cash, acc::Fees, 700, dept::Fees2); // another kind
    const QString a = Blanks(14);
    const StatementRows rows = InventoryStatement(b.ctx, 1);
    QStringList expected{"Ⅰ資産の部||||", "   １流動資産||||", Blanks(8) + "流動資産||||",
                         a + "現金|25,000|||"};
    for (const char* name :
         {"普通預金", "当座預金", "郵便振替口座", "定期預金", "未収金", "前払金", "仮払金"})
        expected << a + name + "|0|||";
    // Goods 4,000 and short loans 6,000 become single lines, so current assets are 25,000 + 4,000
    // + 6,000 = 35,000.
    expected << a + "立替金|0|25,000||12" << Blanks(8) + "棚卸資産|4,000|||"
             << "その他の流動資産|6,000|||12" << Blanks(12) + "流動資産合計||35,000||"
             << Blanks(8) + "償却資産||||";
    EXPECT_EQ(Lines(rows).mid(0, expected.size()), expected);
    EXPECT_EQ(Line(rows[Find(rows, Blanks(12) + "償却資産合計")]),
              Blanks(12) + "償却資産合計||9,000||");
    EXPECT_EQ(Line(rows[Find(rows, Blanks(12) + "固定資産合計")]),
              Blanks(12) + "固定資産合計||1,000||3");
    EXPECT_EQ(Line(rows[Find(rows, a + "投資有価証券")]), a + "投資有価証券|0|||12");
    // Total assets are 35,000 + 9,000 + 1,000 = 45,000, liabilities are 3,000 + 2,000 = 5,000, and
    // net property is 45,000 − 5,000 = 40,000.
    const QStringList tail{
        Blanks(16) + "資産合計|||45,000|",
        "||||",
        "Ⅱ負債の部||||",
        "   流動負債||||",
        Blanks(8) + "流動負債||||",
        a + "未払金|3,000|||",
        a + "前受金|0|||",
        a + "預り金|0|||",
        a + "仮受金|0|3,000||12",
        Blanks(8) + "その他の流動負債||||",
        a + "短期借入金|0|||",
        a + "未払法人税等|0|||",
        Blanks(12) + "流動負債合計||3,000||12",
        Blanks(8) + "固定負債||||",
        a + "長期借入金|0|||",
        a + "退職給付引当金|2,000|2,000||",
        Blanks(16) + "負債合計|||5,000|3",
        "||||",
        "Ⅲ正味財産||||",
        Blanks(12) + "正味財産|||40,000|3",
    };
    EXPECT_EQ(Lines(rows).mid(Find(rows, Blanks(16) + "資産合計")), tail);

    // categories 2 and 3 at 0: no lines; the rule "12" stays on category 1's last account
    b.opening(acc::Goods, 1, 0);
    b.opening(acc::ShortLoans, 1, 0);
    const StatementRows without = InventoryStatement(b.ctx, 1);
    EXPECT_EQ(Find(without, Blanks(8) + "棚卸資産"), -1);
    EXPECT_EQ(Find(without, "その他の流動資産"), -1);
    EXPECT_EQ(Line(without[Find(without, Blanks(12) + "流動資産合計") - 1]),
              a + "立替金|0|25,000||12");
}
