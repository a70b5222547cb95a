/*
 * Tests the caches that BooksFixture loads from the shipped chart of accounts and departments. The
 * tests cover lookups by id and name with their empty defaults, opening balances and their
 * per-kind difference, BalanceAt over journal rows, the department and account trees and the
 * department tabs. Rows and balances are written straight into the database with the books_rows
 * helpers. loadCaches has to run again before the caches reflect a change, and sums that leave the
 * 64-bit range must throw MoneyOverflow.
 */
#include "books/core/caches.h"
#include "books/core/context.h"
#include "books/core/money.h"
#include "core/books_rows.h"
#include "core/fixture.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <limits>

using namespace sora;

namespace {

using soratest::accountId;
using soratest::addRow;
using soratest::departmentId;
using soratest::setOpening;

// A tree as lines: one '-' per level, the image code, the text, " +" when expanded.
QStringList render(const QVector<TreeNode>& nodes) {
    QStringList out;
    for (const TreeNode& n : nodes) {
        // Depth counts parent links until a negative parent, so parents index into the same vector
        // and roots carry a negative one; a node with two ancestors and image 1002 renders as
        // "--1002 " followed by its text.
        int depth = 0;
        for (int p = n.parent; p >= 0; p = nodes[p].parent)
            ++depth;
        out << QString(depth, QLatin1Char('-')) + QString::number(n.image) + QLatin1Char(' ') +
                   n.text + (n.expanded ? QStringLiteral(" +") : QString());
    }
    return out;
}

} // namespace

TEST(Caches, LookupsOverTheShippedChartAndDepartments) {
    soratest::BooksFixture f;
    f.loadCaches();
    AppContext& ctx = f.ctx;

    EXPECT_EQ(KindCount(ctx), 2);
    EXPECT_EQ(KindName(ctx, 1), "特定非営利活動に係る事業");
    // Only two kinds exist, so kind 3 gives an empty name rather than failing; the unknown
    // sub-group below likewise gives 0.
    EXPECT_EQ(KindName(ctx, 3), "");
    EXPECT_EQ(SubGroupName(ctx, 1, 2), "事業収入・事業費");
    EXPECT_EQ(SubGroupKubun(ctx, 2, 6), 2);
    EXPECT_EQ(SubGroupKubun(ctx, 2, 9), 0);

    const int town = departmentId(ctx, "まちづくり推進事業");
    ASSERT_GT(town, 0);
    const CurrentDepartment& d = DepartmentById(ctx, town);
    EXPECT_EQ(d.BumonBetu, 1);
    EXPECT_EQ(d.SubNo, 1);
    EXPECT_EQ(d.SubName, "地域支援事業");
    EXPECT_EQ(d.BumonName, "まちづくり推進事業");
    // Both id 0 and an id with no department give an empty record of kind 0.
    for (int unknown : {0, 9999}) {
        const CurrentDepartment& none = DepartmentById(ctx, unknown);
        EXPECT_EQ(none.BumonBetu, 0);
        EXPECT_TRUE(none.BumonName.isEmpty());
    }

    const int bank = accountId(ctx, "普通預金");
    EXPECT_EQ(bank, 2);
    const CurrentAccount& a = AccountById(ctx, bank);
    EXPECT_EQ(a.KamokuBun, 1);
    EXPECT_EQ(a.KamokuBunName, "流動資産");
    EXPECT_TRUE(a.Taisyaku && a.KoteiChk && a.HyoujiChk);
    EXPECT_TRUE(AccountById(ctx, 9999).KamokuName.isEmpty());
    // The test expects the cache's current account to be blank after the lookup of an unknown id,
    // even though the bank was looked up before it.
    EXPECT_EQ(ctx.cache.currentAccount.KamokuBun, 0);

    // The bank, id 2, sits at index 1; an unknown id also yields 0.
    EXPECT_EQ(AccountIndex(ctx, bank), 1);
    EXPECT_EQ(AccountIndex(ctx, 9999), 0);
    EXPECT_TRUE(AccountDebitNatured(ctx, 1));
    EXPECT_FALSE(AccountDebitNatured(ctx, accountId(ctx, "未払金")));
    EXPECT_FALSE(AccountDebitNatured(ctx, 9999));
    EXPECT_EQ(AccountName(ctx, 1), "現金");
    EXPECT_EQ(AccountName(ctx, 9999), "");
    EXPECT_EQ(FirstAccountName(ctx, 9), "正味財産");
    // Category 9 opens with the net-assets account; category 19 has no account and gives an empty
    // name.
    EXPECT_EQ(FirstAccountName(ctx, 19), "");
}

TEST(Caches, OpeningBalancesAndDifference) {
    soratest::BooksFixture f;
    Database& db = f.ctx.books.db();
    f.loadCaches();
    const int cash = 1;
    const int bank = accountId(f.ctx, "普通預金");
    const int payable = accountId(f.ctx, "未払金");
    const int net = accountId(f.ctx, "正味財産");
    const int income = accountId(f.ctx, "会費収入");
    setOpening(db, cash, {100000, 2000});
    // Ten values set kinds 1 to 10 for the bank; only kind 10 is nonzero, which is where the 7 in
    // the difference comes from.
    setOpening(db, bank, {50000, 0, 0, 0, 0, 0, 0, 0, 0, 7});
    setOpening(db, payable, {30000});
    setOpening(db, net, {100000, 2000});
    setOpening(db, income, {999}); // activity accounts do not enter the difference
    db.exec("UPDATE KamokuTable SET KisyuKingaku_3=?1 WHERE Kamokuid=?2", {555, net});
    // Reloaded after the writes so the caches pick up the new opening balances.
    f.loadCaches();

    const auto& diff = f.ctx.cache.OpeningDifference;
    // Assets add and liabilities and net assets subtract: kind 1 is 100000 + 50000 - 30000 -
    // 100000 = 20000, kind 2 is cash 2000 minus net 2000 = 0, and kind 3 holds only net's 555, so
    // -555.
    EXPECT_EQ(diff[1], 100000 + 50000 - 30000 - 100000);
    EXPECT_EQ(diff[2], 0);
    EXPECT_EQ(diff[3], -555);
    EXPECT_EQ(diff[10], 7);

    EXPECT_EQ(OpeningBalance(f.ctx, cash, 2), 2000);
    // Kind 99 sums all kinds, 100000 + 2000 = 102000; kind 11, beyond the ten set above, gives 0.
    EXPECT_EQ(OpeningBalance(f.ctx, cash, 99), 102000);
    EXPECT_EQ(OpeningBalance(f.ctx, cash, 11), 0);
    EXPECT_EQ(OpeningBalance(f.ctx, 9999, 1), 0);
    // Category 9 holds the net-assets account: 100000 + 2000 + 555 = 102555.
    EXPECT_EQ(CategoryOpeningBalance(f.ctx, 9, 99), 102555);
    EXPECT_EQ(CategoryOpeningBalance(f.ctx, 19, 1), 0);

    // a difference beyond 64-bit yen is an error, never a wrapped figure
    setOpening(db, cash, {std::numeric_limits<qint64>::max()});
    // The top qint64 value for cash plus the bank's 50000 cannot be held, so the reload must throw
    // instead of keeping a wrapped sum.
    EXPECT_THROW(f.loadCaches(), MoneyOverflow);
}

TEST(BalanceAt, OpeningPlusLiveRowsBeforeTheDateInTheAccountsDirection) {
    soratest::BooksFixture f;
    Database& db = f.ctx.books.db();
    f.loadCaches();
    const int cash = 1;
    const int payable = accountId(f.ctx, "未払金");
    const int fee = accountId(f.ctx, "会費収入");
    const int town = departmentId(f.ctx, "まちづくり推進事業"); // kind 1
    const int shop = departmentId(f.ctx, "物品販売事業");       // kind 2
    ASSERT_GT(town, 0);
    ASSERT_GT(shop, 0);
    setOpening(db, cash, {100000, 40000});
    setOpening(db, payable, {30000, 1000});

    addRow(db, 20240331, 0, cash, fee, 999999);       // before the period: ignored
    addRow(db, 20240401, 0, cash, fee, 5000);         // no department: kind 1
    addRow(db, 20240402, town, cash, fee, 7000);      // kind 1
    addRow(db, 20240403, shop, cash, fee, 11000);     // kind 2
    addRow(db, 20240404, town, payable, cash, 2000);  // pays a debt: cash down, payable down
    addRow(db, 20240405, town, cash, fee, 800, true); // in the trash: ignored
    addRow(db, 20240406, 999, cash, fee, 40);         // unknown department: only in 99
    addRow(db, 20240410, 0, cash, payable, 300);      // on the date asked: not yet counted
    f.loadCaches();

    struct Case {
        int date, account, kind;
        qint64 want;
    };
    // Trace for cash at 20240410, kind 1: opening 100000, plus 5000 without department and 7000
    // for town, minus the 2000 paid out, gives 110000. The 300 row dated 20240410 counts only from
    // 20240411, and kind 99 also takes the 40 of the unknown department.
    const Case cases[] = {
        {20240401, cash, 1, 100000}, // period start: the opening balance
        {20240401, cash, 99, 140000},
        {20240410, cash, 1, 100000 + 5000 + 7000 - 2000},
        {20240410, cash, 2, 40000 + 11000},
        {20240410, cash, 99, 140000 + 5000 + 7000 + 11000 - 2000 + 40},
        {20240411, cash, 1, 100000 + 5000 + 7000 - 2000 + 300},
        {20240410, payable, 1, 30000 - 2000}, // credit-natured
        {20240411, payable, 1, 30000 - 2000 + 300},
        {20240411, payable, 99, 31000 - 2000 + 300},
        {20240410, fee, 99, 5000 + 7000 + 11000 + 40}, // income grows on the credit side
        {20240410, fee, 1, 5000 + 7000},
        {20240410, cash, 3, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BalanceAt(f.ctx, c.date, c.account, c.kind), c.want)
            << c.date << " account " << c.account << " kind " << c.kind;
}

TEST(BalanceAt, SumsBeyond64BitsAreAnError) {
    soratest::BooksFixture f;
    Database& db = f.ctx.books.db();
    f.loadCaches();
    // Just over half the maximum, so the two debits below sum one past the qint64 maximum.
    const qint64 big = std::numeric_limits<qint64>::max() / 2 + 1;
    addRow(db, 20240402, 0, 1, 2, big);
    addRow(db, 20240403, 0, 1, 2, big);
    // The rows are added without reloading the caches, so the test expects BalanceAt to read them
    // from the database.
    EXPECT_THROW(BalanceAt(f.ctx, 20240410, 1, 99), MoneyOverflow);
    setOpening(db, 2, {std::numeric_limits<qint64>::min() + 5});
    db.exec("DELETE FROM SiwakeTable WHERE Hizuke=20240403");
    // The reload brings in the new bank opening; with the 20240403 row deleted, one credit of big
    // remains, and it pushes min + 5 below the lowest value.
    f.loadCaches();
    // bank: opening near the lowest value, then a credit of `big` takes it below
    EXPECT_THROW(BalanceAt(f.ctx, 20240410, 2, 1), MoneyOverflow);
}

TEST(Trees, DepartmentNodesCarryTheirMeaningInTheImage) {
    soratest::BooksFixture f;
    Database& db = f.ctx.books.db();
    // Department 9 is hidden, so modes 1 and 2 must leave it out while mode 0 keeps it.
    db.exec("UPDATE BumonTable SET HyojiChk=0 WHERE Bumonid=9"); // 子育て支援事業
    f.loadCaches();

    // kind 1 of the shipped departments: defaults of sub-groups 1, 3 … 6 (ids 1 … 7), then the
    // three business departments of the kind section (ids 8, 9 in group 1; 10 without group)
    const QStringList kind1{"1 特定非営利活動に係る事業 +",
                            "-11 会費・入会金",
                            "--1001 会費",
                            "--1002 入会金",
                            "-12 事業収入・事業費",
                            "--1010 講座・研修事業",
                            "--101 地域支援事業",
                            "---1008 まちづくり推進事業",
                            "---1009 子育て支援事業",
                            "-13 寄付金",
                            "--1003 寄付金",
                            "-14 補助金・助成金",
                            "--1004 補助金",
                            "--1005 助成金",
                            "-15 その他収入",
                            "--1006 その他",
                            "-16 管理費",
                            "--1007 管理費"};
    // Images carry meaning: kind nodes show the kind number, group headings 10 plus their number,
    // department sub-groups 100 plus theirs, and departments 1000 plus their id.
    const QStringList all = render(FillDepartmentTree(f.ctx, 0));
    EXPECT_EQ(all.mid(0, kind1.size()), kind1);
    EXPECT_EQ(all.value(kind1.size()), "2 その他の事業 +");
    // Only kind nodes render without a leading dash, so lines starting with a digit count the top
    // level.
    EXPECT_EQ(all.filter(QRegularExpression("^\\d")).size(), 2); // two top-level kind nodes

    // shown departments only; mode 1 starts with "全部門", mode 2 does not
    QStringList shown = kind1;
    shown.removeAll("---1009 子育て支援事業");
    shown.prepend("99 全部門");
    EXPECT_EQ(render(FillDepartmentTree(f.ctx, 1)).mid(0, shown.size()), shown);
    shown.removeFirst();
    EXPECT_EQ(render(FillDepartmentTree(f.ctx, 2)).mid(0, shown.size()), shown);

    // one kind only: no "全部門"
    db.exec("DELETE FROM BumonTable WHERE BumonBetu=2");
    f.loadCaches();
    EXPECT_EQ(render(FillDepartmentTree(f.ctx, 1)).value(0), kind1.first());
}

TEST(Trees, AccountNodesWithSubGroupsAndHiddenAccounts) {
    soratest::BooksFixture f;
    Database& db = f.ctx.books.db();
    // Accounts 2 and 3 go into account sub-group 1, which the tree shows as a node with image 101
    // holding both; account 4 is then hidden.
    db.exec("UPDATE KamokuTable SET KamokuSub=1, KamokuSubName=?1 WHERE Kamokuid IN (2,3)",
            {QStringLiteral("銀行預金")});
    db.exec("UPDATE KamokuTable SET HyoujiChk=0 WHERE Kamokuid=4");
    f.loadCaches();

    // mode 0: one node per category first (even for one without accounts), then the accounts;
    // accounts of a sub-group follow those without one
    const QStringList all = render(FillAccountTree(f.ctx, 0));
    ASSERT_GT(all.size(), 19);
    // Mode 0 starts with nodes 1 to 19, one per category in order, before any account.
    for (int i = 0; i < 19; ++i)
        EXPECT_TRUE(all[i].startsWith(QString::number(i + 1) + " ")) << all[i].toStdString();
    EXPECT_EQ(all[0], "1 流動資産 +");
    EXPECT_EQ(all[18], "19 予備費 +");
    EXPECT_EQ(all.mid(19, 10),
              (QStringList{"-1001 現金", "-1004 郵便振替口座", "-1005 定期預金", "-1006 未収金",
                           "-1007 前払金", "-1008 仮払金", "-1009 立替金", "-101 銀行預金",
                           "--1002 普通預金", "--1003 当座預金"}));

    // mode 1: shown accounts only, categories when they have one
    const QStringList shown = render(FillAccountTree(f.ctx, 1));
    EXPECT_EQ(shown.mid(0, 12),
              (QStringList{"1 流動資産 +", "-1001 現金", "-1005 定期預金", "-1006 未収金",
                           "-1007 前払金", "-1008 仮払金", "-1009 立替金", "-101 銀行預金",
                           "--1002 普通預金", "--1003 当座預金", "2 棚卸資産 +", "-1010 商品"}));
    EXPECT_TRUE(shown.filter("予備費").isEmpty());
    // The two lines missing in mode 1 are the hidden account 4 and category 19, which has no
    // account.
    EXPECT_EQ(shown.size(), all.size() - 2);
}

TEST(DepartmentTabs, HiddenForOneKindOrAUnifiedBalanceSheet) {
    soratest::BooksFixture f;
    f.loadCaches();
    struct Case {
        int page;
        bool withAll, unified, visible;
        int firstKind;
        QStringList tabs;
    };
    const QString k1 = "特定非営利活動に係る事業", k2 = "その他の事業";
    // Page 1 with a unified balance sheet hides the tabs and lists none, page 2 keeps them even
    // then, and firstKind is 99 whenever the all-departments tab leads.
    const Case cases[] = {
        {2, true, false, true, 99, {"全部門", k1, k2}}, {3, false, false, true, 1, {k1, k2}},
        {1, true, false, true, 99, {"全部門", k1, k2}}, {1, true, true, false, 1, {}},
        {2, true, true, true, 99, {"全部門", k1, k2}},
    };
    for (const Case& c : cases) {
        f.ctx.Periods[0].UnifiedBalanceSheet = c.unified;
        const DepartmentTabSet t = DepartmentTabs(f.ctx, c.page, c.withAll);
        EXPECT_EQ(t.visible, c.visible) << c.page;
        EXPECT_EQ(t.firstKind, c.firstKind) << c.page;
        EXPECT_EQ(t.tabs, c.tabs) << c.page;
    }
    // Reset because the last case left the flag set.
    f.ctx.Periods[0].UnifiedBalanceSheet = false;
    // With a single kind the tabs stay hidden even when the all tab is asked for, and the first
    // kind is 1.
    f.ctx.cache.kinds.resize(1);
    const DepartmentTabSet one = DepartmentTabs(f.ctx, 2, true);
    EXPECT_FALSE(one.visible);
    EXPECT_EQ(one.firstKind, 1);
}
