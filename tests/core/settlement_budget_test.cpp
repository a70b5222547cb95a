// The budget: its lines and keys per department kind, the typed amounts and the chosen lines
// kept per page and kind, the totals, and "すべて表示".

#include "settlement_fixture.h"

#include "books/core/schema.h"
#include "statements/core/budget.h"

#include <gtest/gtest.h>

using namespace sora;
using soratest::Blanks;
using soratest::Find;
using soratest::Lines;
using soratest::ReportBooks;

namespace {

QStringList Keyed(const StatementRows& rows) {
    QStringList out;
    for (const StatementRow& r : rows)
        out << r.caption.trimmed() + "=" + r.key;
    return out;
}

QStringList KessanRows(ReportBooks& b) {
    QStringList out;
    for (const Row& r : b.ctx.books.db().query(
             "SELECT PageNo, BumonBetu, Str1, ifnull(Str2, 'null'), ifnull(Str3, 'null') "
             "FROM KessanTable ORDER BY id_No")) {
        QStringList cells;
        for (const QVariant& v : r.values)
            cells << v.toString();
        out << cells.join('|');
    }
    return out;
}

} // namespace

TEST(SettlementBudget, LinesAndKeysOfEachKind) {
    ReportBooks b;
    QStringList management;
    for (int id = 59; id <= 74; ++id)
        management << QStringLiteral("%1=2,0,%2,1,99").arg(AccountName(b.ctx, id)).arg(id);
    const QStringList kind2 = QStringList{"経常収入の部=",
                                          "会費・入会金=101",
                                          "会費=2,0,11,0,101",
                                          "入会金=2,0,12,0,101",
                                          "事業収入・事業費=102",
                                          "物品販売事業=2,0,18,0,102",
                                          "寄付金=103",
                                          "寄付金=2,0,13,0,103",
                                          "補助金・助成金=104",
                                          "補助金=2,0,14,0,104",
                                          "助成金=2,0,15,0,104",
                                          "その他収入=105",
                                          "その他=2,0,16,0,105",
                                          "経常収入合計=1",
                                          "=",
                                          "経常支出の部=",
                                          "事業費=",
                                          "物品販売事業=2,0,18,0,202",
                                          "管理費="} +
                              management + QStringList{"経常支出合計=2", "=", "経常支出差額=3"};
    EXPECT_EQ(Keyed(BudgetStatement(b.ctx, 2, true)), kind2);

    // kind 1: departments sharing a group ("地域支援事業") make one line keyed by the group
    const StatementRows kind1 = BudgetStatement(b.ctx, 1, true);
    const QStringList keyed1 = Keyed(kind1);
    EXPECT_EQ(keyed1.mid(4, 3), (QStringList{"事業収入・事業費=102", "講座・研修事業=1,0,10,0,102",
                                             "地域支援事業=1,1,0,0,102"}));
    const int projects = keyed1.indexOf("事業費=");
    EXPECT_EQ(keyed1.mid(projects, 4), (QStringList{"事業費=", "講座・研修事業=1,0,10,0,202",
                                                    "地域支援事業=1,1,0,0,202", "管理費="}));
    EXPECT_EQ(kind1[projects].caption, Blanks(8) + "事業費");
    EXPECT_EQ(kind1[projects + 1].caption, Blanks(12) + "講座・研修事業");
    EXPECT_EQ(kind1[Find(kind1, Blanks(16) + "経常収入合計")].key, "1");

    // a kind without a "管理費" group: no management block, no expenditure total or difference
    b.ctx.books.db().exec("DELETE FROM BumonTable WHERE Bumonid=17");
    b.loadCaches();
    const QStringList noManagement = Keyed(BudgetStatement(b.ctx, 2, true));
    EXPECT_EQ(noManagement.last(), "物品販売事業=2,0,18,0,202");
    EXPECT_FALSE(noManagement.contains("経常支出合計=2"));
    // a kind without departments: the heading alone
    EXPECT_EQ(Keyed(BudgetStatement(b.ctx, 3, true)), QStringList{"経常収入の部="});
}

TEST(SettlementBudget, ChosenLinesTotalsAndShowAll) {
    ReportBooks b;
    const struct {
        const char* key;
        const char* amount;
        bool chosen;
    } typed[] = {
        {"1,0,1,0,101", "100,000", true},      // 会費
        {"1,0,2,0,101", "5000", false},        // 入会金: typed, not chosen
        {"1,0,3,0,103", "５０，０００", true}, // 寄付金, full-width
        {"1,0,10,0,202", "80000", true},       // 講座・研修事業 (costs)
        {"1,0,63,1,99", "30000", true},        // 旅費交通費
        {"1,0,64,1,99", "", true},             // 通信運搬費: chosen without an amount
    };
    for (const auto& t : typed) {
        if (t.chosen) {
            ASSERT_TRUE(SetBudgetChoice(b.ctx, 1, t.key, true));
        }
        ASSERT_TRUE(SetBudgetAmount(b.ctx, 1, t.key, QString::fromUtf8(t.amount)));
    }
    const StatementRows chosen = BudgetStatement(b.ctx, 1, false);
    const QStringList expected{
        "経常収入の部||||",
        Blanks(8) + "会費・入会金||||",
        Blanks(12) + "会費|100,000|||",
        Blanks(8) + "事業収入・事業費||||",
        Blanks(8) + "寄付金||||",
        Blanks(12) + "寄付金|50,000|||",
        Blanks(8) + "補助金・助成金||||",
        Blanks(8) + "その他収入||||",
        Blanks(16) + "経常収入合計|||150,000|",
        "||||",
        "経常支出の部||||",
        Blanks(8) + "事業費||||",
        Blanks(12) + "講座・研修事業|80,000|||",
        Blanks(8) + "管理費||||",
        Blanks(12) + "旅費交通費|30,000|||",
        Blanks(12) + "通信運搬費||||",
        Blanks(16) + "経常支出合計|||110,000|",
        "||||",
        Blanks(16) + "経常支出差額|||40,000|",
    };
    EXPECT_EQ(Lines(chosen), expected);
    EXPECT_TRUE(chosen[2].chosen);
    EXPECT_EQ(chosen[2].key, "1,0,1,0,101");

    // every line with "すべて表示": the typed amount of a line not chosen counts too
    const StatementRows all = BudgetStatement(b.ctx, 1, true);
    const int fee = Find(all, Blanks(12) + "入会金");
    ASSERT_GE(fee, 0);
    EXPECT_FALSE(all[fee].chosen);
    EXPECT_EQ(*all[fee].amounts[0], 5000);
    EXPECT_EQ(soratest::AmountOf(all, Blanks(16) + "経常収入合計", 3), 155000);
    EXPECT_EQ(soratest::AmountOf(all, Blanks(16) + "経常支出差額", 3), 45000);

    // taken back: the row stays with its amount, the line leaves the chosen budget
    ASSERT_TRUE(SetBudgetChoice(b.ctx, 1, "1,0,3,0,103", false));
    EXPECT_EQ(soratest::AmountOf(BudgetStatement(b.ctx, 1, false), Blanks(16) + "経常収入合計", 3),
              100000);
    // another kind sees none of it
    for (const StatementRow& r : BudgetStatement(b.ctx, 2, true))
        EXPECT_FALSE(r.chosen || r.amounts[0]) << r.caption.toStdString();
}

// Rows of another page or another kind under the same key text are never read or written.
TEST(SettlementBudget, ReadsAndWritesAreScopedByPageAndKind) {
    ReportBooks b;
    CreateTable(b.ctx.books, tables::Kessan);
    const QString key = "1,0,1,0,101";
    Database& db = b.ctx.books.db();
    db.exec("INSERT INTO KessanTable (PageNo, BumonBetu, Str1, Str2, Str3) VALUES "
            "(5, 2, ?1, '777', '1'), (4, 1, ?1, '888', '1')",
            {key});
    EXPECT_TRUE(ReadBudget(b.ctx, 1).isEmpty());
    EXPECT_EQ(Find(BudgetStatement(b.ctx, 1, false), Blanks(12) + "会費"), -1);

    ASSERT_TRUE(SetBudgetChoice(b.ctx, 1, key, true));
    ASSERT_TRUE(SetBudgetAmount(b.ctx, 1, key, "1200"));
    EXPECT_EQ(KessanRows(b), (QStringList{"5|2|" + key + "|777|1", "4|1|" + key + "|888|1",
                                          "5|1|" + key + "|1200|1"}));
    const StatementRows rows = BudgetStatement(b.ctx, 1, false);
    EXPECT_EQ(soratest::AmountOf(rows, Blanks(16) + "経常収入合計", 3), 1200);
}

TEST(SettlementBudget, TypedAmountsAndRefusals) {
    ReportBooks b;
    const QString key = "1,0,1,0,101";
    const struct {
        const char* typed;
        const char* stored;
    } cases[] = {{"12,000", "12000"}, {"１２，０００", "12000"}, {"-500", "-500"},
                 {"－７", "-7"},      {"  42 ", "42"},           {"", ""}};
    for (const auto& c : cases) {
        ASSERT_TRUE(SetBudgetAmount(b.ctx, 1, key, QString::fromUtf8(c.typed))) << c.typed;
        EXPECT_EQ(ReadBudget(b.ctx, 1).value(key).amountText, QString::fromUtf8(c.stored));
    }
    // an amount typed before the line is chosen is kept (the line is not chosen)
    EXPECT_EQ(KessanRows(b), QStringList{"5|1|" + key + "||"});

    b.prompter.clear();
    EXPECT_FALSE(SetBudgetAmount(b.ctx, 1, key, "12a"));
    EXPECT_FALSE(SetBudgetAmount(b.ctx, 1, key, "1.5"));
    // the totals and headings are no editable lines, nor a key of another kind
    EXPECT_FALSE(SetBudgetChoice(b.ctx, 1, "101", true));
    EXPECT_FALSE(SetBudgetAmount(b.ctx, 1, "2,0,11,0,101", "5"));
    EXPECT_EQ(b.prompter.prompts().size(), 4u);
    EXPECT_EQ(KessanRows(b), QStringList{"5|1|" + key + "||"});

    // stored texts read back: digits and a leading "-" count, no digits is 0
    const struct {
        const char* text;
        qint64 value;
    } reads[] = {{"12,345", 12345}, {"-20", -20}, {"abc", 0}, {"", 0}, {"¥1,000円", 1000}};
    for (const auto& r : reads)
        EXPECT_EQ(BudgetAmountValue(QString::fromUtf8(r.text)), r.value) << r.text;
}

TEST(SettlementBudget, OpeningDropsRowsWithoutAChoiceValue) {
    ReportBooks b;
    ASSERT_TRUE(SetBudgetChoice(b.ctx, 1, "1,0,1,0,101", true));
    ASSERT_TRUE(SetBudgetChoice(b.ctx, 1, "1,0,2,0,101", false));
    b.ctx.books.db().exec("INSERT INTO KessanTable (PageNo, BumonBetu, Str1) VALUES "
                          "(5, 1, '1,0,3,0,103'), (4, 1, '財産目録')");
    DropUnchosenBudgetRows(b.ctx);
    EXPECT_EQ(KessanRows(b), (QStringList{"5|1|1,0,1,0,101|null|1", "5|1|1,0,2,0,101|null|",
                                          "4|1|財産目録|null|null"}));
}
