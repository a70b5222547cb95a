// Editing the chart of accounts: the grid's rows and merged cells, the pop-up entries a cell
// offers, and the operations with their checks, questions and writes.

#include "fixture.h"

#include "cli/cli.h"
#include "settings/core/accounts_edit.h"

#include <gtest/gtest.h>

#include <QTextStream>

using namespace sora;

namespace {

// These helpers read ctx.cache, not the table. Any test that changes KamokuTable with SQL calls
// LoadAccounts before using id, account or firstOf again.
struct ChartBooks {
    soratest::BooksFixture f;
    AppContext& ctx = f.ctx;
    ChartBooks() { f.loadCaches(); }

    // This returns the first cached account with the name, or 0 when none has it.
    int id(const QString& name) const {
        for (const Kamokudata_Type& a : ctx.cache.accounts)
            if (a.KamokuName == name)
                return a.Kamokuid;
        return 0;
    }
    const Kamokudata_Type* account(int id) const {
        for (const Kamokudata_Type& a : ctx.cache.accounts)
            if (a.Kamokuid == id)
                return &a;
        return nullptr;
    }
    // The rows are rebuilt from ctx on each call, so they reflect the latest cache.
    QVector<AccountGridRow> rows() const { return AccountGridRows(ctx); }
    AccountGridRow rowOf(int id) const {
        for (const AccountGridRow& r : rows())
            if (r.id == id)
                return r;
        return {};
    }
    // This returns the category's first row. For a category without accounts, that is its
    // placeholder row with id 0.
    AccountGridRow categoryRow(int category) const {
        for (const AccountGridRow& r : rows())
            if (r.category == category)
                return r;
        return {};
    }
    // The first account of a category in cache order.
    int firstOf(int category) const {
        for (const Kamokudata_Type& a : ctx.cache.accounts)
            if (a.KamokuBun == category)
                return a.Kamokuid;
        return 0;
    }
    // This inserts one journal row of 500 on each side, binding the debit id, credit id and
    // trashed flag to ?1..?3. trashed sets DelChk.
    void journalRow(int debit, int credit, bool trashed) {
        ctx.books.db().exec(
            QStringLiteral(
                "INSERT INTO SiwakeTable (DenNo, GyoNo, FurikaeBetu, Hizuke, Bumonid, "
                "Bumonid1, Kariid, Kasiid, Kari_KingakuC, Kasi_KingakuC, DelChk, "
                "PASSWORDCHK) VALUES (0, 0, 0, 20240410, 0, 0, ?1, ?2, 500, 500, ?3, 0)"),
            {debit, credit, trashed});
    }
    // The where text is appended as raw SQL after PASSWORDCHK=0. For example, "DelChk=1" counts
    // the trashed rows that journalRow inserted.
    qint64 journalCount(const char* where) {
        return ctx.books.db()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM SiwakeTable WHERE "
                                   "PASSWORDCHK=0 AND ") +
                    QString::fromLatin1(where))
            .toLongLong();
    }
    // This counts in the table rather than the cache, so a deletion is checked where it is
    // written. The result is 1 or 0.
    qint64 storedAccounts(int id) {
        return ctx.books.db()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM KamokuTable WHERE Kamokuid=?1"), {id})
            .toLongLong();
    }
    // Answers queue on the fixture's prompter, and the questions consume them in order.
    void answer(std::initializer_list<Answer> answers) {
        for (Answer a : answers)
            f.prompter.push(a);
    }
};

// The order of the tags is kept, so the comparisons check the menu order as well as the entries.
QList<int> tags(const QVector<PopUpEntry>& entries) {
    QList<int> t;
    for (const PopUpEntry& e : entries)
        t << e.tag;
    return t;
}

// An asker that records the requests and answers from a list.
struct Asker {
    QStringList answers;
    QVector<NameRequest> requests;
    NameAsker fn() {
        return [this](const NameRequest& r) {
            requests.push_back(r);
            return answers.isEmpty() ? QString() : answers.takeFirst();
        };
    }
};

} // namespace

TEST(AccountsEdit, GridHasARowPerAccountAndKeepsEmptyCategories) {
    ChartBooks b;
    EXPECT_EQ(AccountGridHeaders().join(','),
              QStringLiteral("科目分類,科目SUB,科目名,貸借,表示,Tax1,Tax2,Tax3,Bun,Sub,科目id,"
                             "固定ﾁｪｯｸ,科目分類貸借"));
    // The width is zero from Tax1 onward, so only the first five of the thirteen columns show.
    EXPECT_EQ(AccountGridWidths(), (QVector<int>{100, 100, 120, 50, 50, 0, 0, 0, 0, 0, 0, 0, 0}));
    // Category 3 loses its accounts: its row stays with its name, number and nature.
    b.ctx.books.db().exec(QStringLiteral("DELETE FROM KamokuTable WHERE KamokuBun=3"));
    LoadAccounts(b.ctx);
    const QVector<AccountGridRow> rows = b.rows();
    // Category 19 has no account in the seeded chart either.
    EXPECT_EQ(rows.size(), b.ctx.cache.accounts.size() + 2);
    EXPECT_EQ(b.categoryRow(19).id, 0);
    EXPECT_EQ(tags(KamokuPopUpSet(b.categoryRow(19), kAccCategory)), (QList<int>{1}));
    const AccountGridRow empty = b.categoryRow(3);
    EXPECT_EQ(empty.id, 0);
    EXPECT_EQ(empty.text(kAccCategory), QStringLiteral("その他の流動資産"));
    EXPECT_EQ(empty.text(kAccCategoryNo), QStringLiteral("3"));
    EXPECT_TRUE(empty.checked(kAccCategoryDebit));
    // On a placeholder row, every column from 1 to 10 has no text and no check, except the
    // category number.
    for (int c = 1; c <= 10; ++c)
        if (c != kAccCategoryNo) {
            EXPECT_TRUE(empty.text(c).isEmpty()) << c;
            EXPECT_FALSE(empty.checked(c)) << c;
        }
    // Only the category's own entries are offered on it.
    EXPECT_EQ(tags(KamokuPopUpSet(empty, kAccCategory)), (QList<int>{1, 2, 3}));
    for (int c : {kAccGroup, kAccName, kAccDebit, kAccShown})
        EXPECT_TRUE(KamokuPopUpSet(empty, c).isEmpty()) << c;

    // The cash account's row: its category's first row, merged over the category in column 0.
    const AccountGridRow cash = rows.first();
    EXPECT_EQ(cash.text(kAccName), QStringLiteral("現金"));
    EXPECT_TRUE(cash.checked(kAccDebit));
    EXPECT_TRUE(cash.checked(kAccShown));
    EXPECT_TRUE(cash.checked(kAccFixed));
    // This counts the rows of category 1. The first span must start at row 0 and cover exactly
    // that many rows.
    int cat1 = 0;
    for (const AccountGridRow& r : rows)
        cat1 += r.category == 1;
    const QVector<GridSpan> spans = AccountGridSpans(rows);
    ASSERT_FALSE(spans.isEmpty());
    EXPECT_EQ(spans.first().row, 0);
    EXPECT_EQ(spans.first().column, kAccCategory);
    EXPECT_EQ(spans.first().rows, cat1);
    for (const GridSpan& s : spans)
        EXPECT_EQ(s.column, kAccCategory) << "no sub-groups in the seeded chart";

    // The category list: every category with its side.
    const QVector<CategoryRow> cats = CategoryRows(b.ctx);
    // Per the names and sides checked in these tests, category 1 is debit and category 6 is
    // credit.
    ASSERT_EQ(cats.size(), 19);
    EXPECT_EQ(cats.at(0).side(), QStringLiteral("借方"));
    EXPECT_EQ(cats.at(5).side(), QStringLiteral("貸方"));
}

TEST(AccountsEdit, PopUpEntriesFollowColumnCategoryAndFixedFlag) {
    ChartBooks b;
    struct Case {
        int category;
        QList<int> col0, col2;
    };
    // Categories 9, 12, 13 and 18 never offer "科目削除" and take no account.
    const Case cases[] = {
        {2, {1, 2, 3}, {6, 7}},  {8, {1, 2, 3}, {6, 7}},  {9, {1}, {6}},
        {10, {1, 2, 3}, {6, 7}}, {12, {1}, {6}},          {13, {1}, {6}},
        {14, {1, 2, 3}, {6, 7}}, {17, {1, 2, 3}, {6, 7}}, {18, {1}, {6}},
    };
    for (const Case& c : cases) {
        const AccountGridRow row = b.rowOf(b.firstOf(c.category));
        ASSERT_GT(row.id, 0) << c.category;
        // The seeded fixed accounts of 12 and 13 hide deletion anyway; show the category rule on a
        // row that is not fixed.
        AccountGridRow loose = row;
        // The copy clears fixed, so the category alone decides the entries. Nothing is written.
        loose.fixed = false;
        EXPECT_EQ(tags(KamokuPopUpSet(loose, kAccCategory)), c.col0) << c.category;
        for (int col : {kAccName, kAccDebit, kAccShown})
            EXPECT_EQ(tags(KamokuPopUpSet(loose, col)), c.col2) << c.category << " col " << col;
        EXPECT_TRUE(KamokuPopUpSet(loose, kAccGroup).isEmpty()) << "no sub-group";
    }
    // A fixed account offers no deletion; a sub-group cell offers renaming and adding (category
    // 18 too: its sub-groups take accounts).
    const AccountGridRow cash = b.rowOf(1);
    // Cash (id 1) is fixed, so its name cell loses tag 7, which is deletion.
    ASSERT_TRUE(cash.fixed);
    EXPECT_EQ(tags(KamokuPopUpSet(cash, kAccName)), (QList<int>{6}));
    AccountGridRow grouped = b.rowOf(b.firstOf(18));
    // Only the copy gets sub-group 4. In category 12 the adding entry, tag 5, disappears and
    // renaming, tag 4, stays.
    grouped.group = 4;
    EXPECT_EQ(tags(KamokuPopUpSet(grouped, kAccGroup)), (QList<int>{4, 5}));
    grouped.category = 12;
    EXPECT_EQ(tags(KamokuPopUpSet(grouped, kAccGroup)), (QList<int>{4}));
    const QVector<PopUpEntry> e = KamokuPopUpSet(b.categoryRow(1), kAccCategory);
    EXPECT_EQ(e.at(0).caption, QStringLiteral("科目分類名訂正"));
    EXPECT_EQ(e.at(1).caption, QStringLiteral("科目サブと科目を追加"));
    EXPECT_EQ(e.at(2).caption, QStringLiteral("科目追加"));
}

TEST(AccountsEdit, SubGroupsAreNumberedOverAllCategoriesAndRenamedForEveryAccount) {
    ChartBooks b;
    Asker ask;
    // A single answer carries both fields, split at the comma to match the two labels in the
    // request.
    ask.answers = {QStringLiteral("預金,ゆうちょ銀行")};
    AccountCellKey after;
    ASSERT_TRUE(
        RunAccountCommand(b.ctx, b.categoryRow(1), kAccCategory, kAddGroup, ask.fn(), &after));
    ASSERT_EQ(ask.requests.size(), 1);
    EXPECT_EQ(ask.requests[0].labels, QStringLiteral("科目サブ名,科目名"));
    EXPECT_TRUE(ask.requests[0].addMode);
    EXPECT_TRUE(ask.requests[0].text.isEmpty());
    const int bankId = after.id;
    const Kamokudata_Type* bank = b.account(bankId);
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(bank->KamokuSub, 1);
    EXPECT_EQ(bank->KamokuSubName, QStringLiteral("預金"));
    EXPECT_EQ(bank->KamokuName, QStringLiteral("ゆうちょ銀行"));
    EXPECT_TRUE(bank->Taisyaku) << "the category's nature";
    EXPECT_TRUE(bank->HyoujiChk);
    EXPECT_FALSE(bank->KoteiChk);
    // The seeded ids run 1..N. With N accounts, the new one gets N + 1, and the cache then holds N
    // + 1, so maxBefore equals N.
    const int maxBefore = after.id - 1;
    EXPECT_EQ(maxBefore, static_cast<int>(b.ctx.cache.accounts.size()) - 1);

    // A new sub-group in another category takes the next number, not 1 again.
    NewAccount n{10, NewAccount::kNewGroup, QStringLiteral("助成金"), QStringLiteral("県助成金")};
    const int grant = AddAccount(b.ctx, n);
    ASSERT_GT(grant, 0);
    EXPECT_EQ(b.account(grant)->KamokuSub, 2);
    // Category 10 has the credit nature, so the new account is not debit.
    EXPECT_FALSE(b.account(grant)->Taisyaku);

    // "科目追加" on the sub-group's cell adds to that sub-group with its name.
    ask.answers = {QStringLiteral("市助成金")};
    ASSERT_TRUE(RunAccountCommand(b.ctx, b.rowOf(grant), kAccGroup, kAddToGroup, ask.fn(), &after));
    EXPECT_EQ(b.account(after.id)->KamokuSub, 2);
    EXPECT_EQ(b.account(after.id)->KamokuSubName, QStringLiteral("助成金"));
    // "科目追加" on the category cell adds without sub-group.
    ask.answers = {QStringLiteral("雑収入2")};
    ASSERT_TRUE(
        RunAccountCommand(b.ctx, b.rowOf(grant), kAccCategory, kAddAccount, ask.fn(), &after));
    EXPECT_EQ(b.account(after.id)->KamokuSub, 0);
    EXPECT_TRUE(b.account(after.id)->KamokuSubName.isEmpty());

    // Column 1 is merged over the sub-group's two rows; the tree node of the sub-group finds it.
    const QVector<AccountGridRow> rows = b.rows();
    // This finds the first row of sub-group 2, which now holds the grant account and the one added
    // to it.
    const int first = AccountRowOf(rows, {10, 2, 0, kAccGroup});
    bool merged = false;
    for (const GridSpan& s : AccountGridSpans(rows))
        merged = merged || (s.column == kAccGroup && s.row == first && s.rows == 2);
    EXPECT_TRUE(merged);
    // Tree node 102 maps to that row's sub-group cell. An account's name cell maps to node 1000
    // plus its id, and a sub-group cell maps to node 0.
    EXPECT_EQ(AccountCellOfNode(rows, 102).row, first);
    EXPECT_EQ(AccountCellOfNode(rows, 102).column, kAccGroup);
    EXPECT_EQ(AccountNodeOfCell(rows, first, kAccName), 1000 + grant);
    EXPECT_EQ(AccountNodeOfCell(rows, first, kAccGroup), 0);

    // An account of another category with the same number (older books) is renamed too.
    const int other = b.firstOf(6);
    // An account in category 6 is forced into sub-group 2 through SQL, and the cache is reloaded
    // so the rename sees it.
    b.ctx.books.db().exec(
        QStringLiteral("UPDATE KamokuTable SET KamokuSub=2, KamokuSubName='x' WHERE Kamokuid=?1"),
        {other});
    LoadAccounts(b.ctx);
    ask.answers = {QStringLiteral("補助金・助成金")};
    ASSERT_TRUE(RunAccountCommand(b.ctx, b.rowOf(grant), kAccGroup, kRenameGroup, ask.fn()));
    EXPECT_EQ(ask.requests.last().labels, QStringLiteral("科目サブ名"));
    EXPECT_EQ(ask.requests.last().text, QStringLiteral("助成金"));
    EXPECT_FALSE(ask.requests.last().addMode);
    for (int id : {grant, other})
        EXPECT_EQ(b.account(id)->KamokuSubName, QStringLiteral("補助金・助成金")) << id;
    // Sub-group 1 of category 1 has a different number, so its name is untouched.
    EXPECT_EQ(b.account(bankId)->KamokuSubName, QStringLiteral("預金"));
}

TEST(AccountsEdit, RenamingKeepsNamesAsTypedAndChecksThem) {
    ChartBooks b;
    const int id = b.id(QStringLiteral("雑費"));
    // Quotes and a semicolon reach the table as typed.
    const QString odd = QStringLiteral("\"会議\"費'; DROP TABLE x");
    Asker ask;
    ask.answers = {odd};
    // The initial text in the request is the current name, which the dialog edits.
    ASSERT_TRUE(RunAccountCommand(b.ctx, b.rowOf(id), kAccName, kRenameAccount, ask.fn()));
    EXPECT_EQ(ask.requests[0].text, QStringLiteral("雑費"));
    EXPECT_EQ(
        b.ctx.books.db()
            .scalar(QStringLiteral("SELECT KamokuName FROM KamokuTable WHERE Kamokuid=?1"), {id})
            .toString(),
        odd);
    EXPECT_EQ(b.account(id)->KamokuName, odd);

    // Escape in a correction gives back the old text: nothing is written.
    ask.answers = {odd};
    // Answering with the current name counts like cancelling: the command returns false.
    EXPECT_FALSE(RunAccountCommand(b.ctx, b.rowOf(id), kAccName, kRenameAccount, ask.fn()));
    ask.answers = {QString()};
    EXPECT_FALSE(RunAccountCommand(b.ctx, b.rowOf(id), kAccName, kRenameAccount, ask.fn()));

    // Refused names: each says why and changes nothing.
    struct Case {
        QString name;
        const char* message;
    };
    const Case refused[] = {
        {QStringLiteral("絵文字😀"), "科目名に使えない文字「😀」"},
        {QString(31, QChar(0x3042)), "科目名が長すぎます（30文字まで、31文字あります）"},
        {QStringLiteral("  "), "科目名を入力してください"},
    };
    for (const Case& c : refused) {
        b.f.prompter.clear();
        EXPECT_FALSE(RenameAccount(b.ctx, id, c.name));
        EXPECT_TRUE(b.f.prompter.lastText().startsWith(QString::fromUtf8(c.message)))
            << b.f.prompter.lastText().toStdString();
        EXPECT_EQ(b.account(id)->KamokuName, odd);
    }
    // Exactly 30 characters is the largest accepted length.
    EXPECT_TRUE(RenameAccount(b.ctx, id, QString(30, QChar(0x3042))));

    // The category's name: label, initial text and the write.
    ask.answers = {QStringLiteral("現金・預金")};
    ASSERT_TRUE(
        RunAccountCommand(b.ctx, b.categoryRow(1), kAccCategory, kRenameCategory, ask.fn()));
    EXPECT_EQ(ask.requests.last().labels, QStringLiteral("科目分類名"));
    EXPECT_EQ(ask.requests.last().text, QStringLiteral("流動資産"));
    EXPECT_EQ(b.ctx.cache.categories.first().KamokuBunName, QStringLiteral("現金・預金"));
    // Renaming a category also updates the category name each account keeps, as account 1 shows.
    EXPECT_EQ(b.account(1)->KamokuBunName, QStringLiteral("現金・預金"));
}

TEST(AccountsEdit, DeletingTheOnlyAccountsOfACategoryKeepsItsRow) {
    ChartBooks b;
    const int goods = b.id(QStringLiteral("商品"));
    const int stock = b.id(QStringLiteral("貯蔵品"));
    AccountCellKey after;
    // The Yes is queued before the command, because the deletion question is asked inside it with
    // No as the default.
    b.answer({Answer::Yes});
    ASSERT_TRUE(
        RunAccountCommand(b.ctx, b.rowOf(goods), kAccName, kDeleteAccount, nullptr, &after));
    EXPECT_EQ(b.f.prompter.prompts().last().text, QStringLiteral("科目 商品を削除しますか"));
    EXPECT_EQ(b.f.prompter.prompts().last().caption, QStringLiteral("削除確認"));
    EXPECT_EQ(b.f.prompter.prompts().last().defaultAnswer, Answer::No);
    // After deleting 商品, the selection moves to 貯蔵品, the next account.
    EXPECT_EQ(after.id, stock) << "the neighbour takes the selection";
    EXPECT_EQ(b.storedAccounts(goods), 0);

    b.answer({Answer::Yes});
    ASSERT_TRUE(
        RunAccountCommand(b.ctx, b.rowOf(stock), kAccName, kDeleteAccount, nullptr, &after));
    // Deleting the category's last account leaves id 0 on the category column. The selection lands
    // on the placeholder row of category 2.
    EXPECT_EQ(after.id, 0);
    EXPECT_EQ(after.column, kAccCategory);
    const QVector<AccountGridRow> rows = b.rows();
    const int r = AccountRowOf(rows, after);
    ASSERT_GE(r, 0);
    EXPECT_EQ(rows[r].category, 2);
    EXPECT_EQ(rows[r].id, 0);
    EXPECT_EQ(rows[r].text(kAccCategory), QStringLiteral("棚卸資産"));
    EXPECT_TRUE(rows[r].text(kAccName).isEmpty());

    // No is the answer that keeps the account.
    const int deposit = b.id(QStringLiteral("定期預金"));
    b.answer({Answer::No});
    EXPECT_FALSE(DeleteAccount(b.ctx, deposit));
    EXPECT_EQ(b.storedAccounts(deposit), 1);
}

TEST(AccountsEdit, DeletionIsRefusedForKeptAccountsAndLiveRows) {
    ChartBooks b;
    const int supplies = b.id(QStringLiteral("消耗品費"));
    const int deposit = b.id(QStringLiteral("定期預金"));
    // An opening amount in KisyuKingaku_3 is enough to block deletion.
    b.ctx.books.db().exec(
        QStringLiteral("UPDATE KamokuTable SET KisyuKingaku_3=1 WHERE Kamokuid=?1"), {deposit});
    LoadAccounts(b.ctx);
    b.journalRow(supplies, 1, false);
    b.journalRow(supplies, 1, true);
    struct Case {
        int id;
        const char* message;
    };
    // Each refusal shows one message with the caption 確認 and asks no question. Reasons checked
    // here are fixed, used by live journal rows, having an opening amount, and unknown id.
    const Case refused[] = {
        {1, "この科目は固定チェックがありますので、削除できません"},
        {b.firstOf(9), "この科目は固定チェックがありますので、削除できません"},
        {supplies, "この科目は仕訳にデータがありますので、削除できません"},
        {deposit, "この科目は期首金額がありますので、削除できません"},
        {999, "科目id 999 の科目はありません"},
    };
    for (const Case& c : refused) {
        b.f.prompter.clear();
        EXPECT_FALSE(DeleteAccount(b.ctx, c.id)) << c.id;
        ASSERT_EQ(b.f.prompter.prompts().size(), 1) << c.id;
        EXPECT_EQ(b.f.prompter.lastText(), QString::fromUtf8(c.message));
        EXPECT_EQ(b.f.prompter.prompts().last().caption, QStringLiteral("確認"));
    }
    EXPECT_EQ(b.storedAccounts(supplies), 1);
    // The trashed row of 消耗品費 survives because the refusal comes before anything is removed.
    EXPECT_EQ(b.journalCount("DelChk=1"), 1) << "trashed rows stay while live rows use it";

    // A category that keeps its accounts keeps an unfixed one too.
    for (int cat : {9, 12, 13, 18}) {
        b.ctx.books.db().exec(
            QStringLiteral("UPDATE KamokuTable SET KoteiChk=0 WHERE KamokuBun=?1"), {cat});
        LoadAccounts(b.ctx);
        b.f.prompter.clear();
        EXPECT_FALSE(DeleteAccount(b.ctx, b.firstOf(cat))) << cat;
        EXPECT_TRUE(b.f.prompter.lastText().endsWith(QStringLiteral("の科目は削除できません")));
        EXPECT_EQ(b.storedAccounts(b.firstOf(cat)), 1);
    }
}

TEST(AccountsEdit, TrashedRowsGoWithTheAccountAfterTheQuestion) {
    ChartBooks b;
    const int supplies = b.id(QStringLiteral("消耗品費"));
    const int postage = b.id(QStringLiteral("通信運搬費"));
    b.journalRow(supplies, 1, true);
    // 消耗品費 has two trashed rows, one on each side, and 通信運搬費 has one trashed and one live row. All
    // four touch account 1.
    b.journalRow(1, supplies, true);
    b.journalRow(postage, 1, true);
    b.journalRow(postage, 1, false);

    b.answer({Answer::No});
    EXPECT_FALSE(DeleteAccount(b.ctx, supplies));
    EXPECT_EQ(b.f.prompter.lastText(),
              QStringLiteral("ゴミ箱のデータを削除してから、科目 消耗品費を削除しますか"));
    EXPECT_EQ(b.f.prompter.prompts().last().defaultAnswer, Answer::No);
    // No keeps all three trashed rows and the account.
    EXPECT_EQ(b.journalCount("DelChk=1"), 3);
    EXPECT_EQ(b.storedAccounts(supplies), 1);

    b.answer({Answer::Yes});
    EXPECT_TRUE(DeleteAccount(b.ctx, supplies));
    EXPECT_EQ(b.storedAccounts(supplies), 0);
    // Yes removes only the two trashed rows of 消耗品費. The trashed count goes from 3 to 1, and rows
    // touching account 1 go from 4 to 2.
    EXPECT_EQ(b.journalCount("(Kariid=1 OR Kasiid=1)"), 2) << "the other account's rows stay";
    EXPECT_EQ(b.journalCount("DelChk=1"), 1);
    EXPECT_EQ(b.account(supplies), nullptr);
}

TEST(AccountsEdit, FlagsToggleWithTheirQuestion) {
    ChartBooks b;
    const int id = b.id(QStringLiteral("雑費"));
    ASSERT_TRUE(b.account(id)->Taisyaku);
    b.answer({Answer::No});
    EXPECT_FALSE(ToggleAccountCell(b.ctx, b.rowOf(id), kAccDebit));
    EXPECT_EQ(b.f.prompter.lastText(), QStringLiteral("貸借の変更をしますか"));
    EXPECT_EQ(b.f.prompter.prompts().last().caption, QStringLiteral("確認"));
    EXPECT_TRUE(b.account(id)->Taisyaku);
    b.answer({Answer::Yes});
    EXPECT_TRUE(ToggleAccountCell(b.ctx, b.rowOf(id), kAccDebit));
    EXPECT_FALSE(b.account(id)->Taisyaku);
    EXPECT_EQ(
        b.ctx.books.db()
            .scalar(QStringLiteral("SELECT Taisyaku FROM KamokuTable WHERE Kamokuid=?1"), {id})
            .toInt(),
        0);

    b.f.prompter.clear();
    // Unlike the debit flag, the shown flag toggles at once, and two toggles restore it.
    EXPECT_TRUE(ToggleAccountCell(b.ctx, b.rowOf(id), kAccShown));
    EXPECT_TRUE(b.f.prompter.prompts().isEmpty()) << "the shown flag asks nothing";
    EXPECT_FALSE(b.account(id)->HyoujiChk);
    EXPECT_TRUE(ToggleAccountCell(b.ctx, b.rowOf(id), kAccShown));
    EXPECT_TRUE(b.account(id)->HyoujiChk);
    // The fixed column cannot be toggled, so this returns false.
    EXPECT_FALSE(ToggleAccountCell(b.ctx, b.rowOf(id), kAccFixed));
}

TEST(AccountsEdit, NothingChangesWhenThePeriodIsClosed) {
    ChartBooks b;
    b.ctx.Seti.DataEditable = false;
    const int id = b.id(QStringLiteral("雑費"));
    Asker ask;
    ask.answers = {QStringLiteral("新しい名前")};
    // The queued answers go unused: in a closed period, no question is asked and no dialog opens.
    b.answer({Answer::Yes, Answer::Yes});
    EXPECT_FALSE(RunAccountCommand(b.ctx, b.rowOf(id), kAccName, kRenameAccount, ask.fn()));
    EXPECT_TRUE(ask.requests.isEmpty()) << "no dialog";
    EXPECT_FALSE(ToggleAccountCell(b.ctx, b.rowOf(id), kAccShown));
    EXPECT_FALSE(ToggleAccountCell(b.ctx, b.rowOf(id), kAccDebit));
    EXPECT_TRUE(b.f.prompter.prompts().isEmpty());
    // The operations themselves refuse with a message (the command line reaches them directly).
    EXPECT_EQ(AddAccount(b.ctx, {1, 0, QString(), QStringLiteral("x")}), 0);
    EXPECT_EQ(b.f.prompter.lastText(), QStringLiteral("編集不可となっています"));
    EXPECT_FALSE(DeleteAccount(b.ctx, id));
    EXPECT_EQ(b.account(id)->KamokuName, QStringLiteral("雑費"));
    EXPECT_TRUE(b.account(id)->HyoujiChk);
}

TEST(AccountsEdit, AddingChecksCategoryAndSubGroup) {
    ChartBooks b;
    struct Case {
        NewAccount n;
        const char* message;
    };
    const Case refused[] = {
        {{9, 0, {}, QStringLiteral("x")}, "科目分類「正味財産」には科目を追加できません"},
        {{18, NewAccount::kNewGroup, QStringLiteral("g"), QStringLiteral("x")},
         "科目分類「前期繰越収支差額」には科目を追加できません"},
        {{1, 7, {}, QStringLiteral("x")}, "科目分類「流動資産」に科目サブ 7 はありません"},
        {{1, NewAccount::kNewGroup, QString(), QStringLiteral("x")},
         "科目サブ名を入力してください"},
        {{20, 0, {}, QStringLiteral("x")}, "科目分類 20 はありません"},
    };
    const auto count = b.ctx.cache.accounts.size();
    for (const Case& c : refused) {
        EXPECT_EQ(AddAccount(b.ctx, c.n), 0);
        EXPECT_EQ(b.f.prompter.lastText(), QString::fromUtf8(c.message));
    }
    // The account cache keeps its size after all five refusals.
    EXPECT_EQ(b.ctx.cache.accounts.size(), count);
}

// ---------------------------------------------------------------------------------------------
// The command line

namespace {

struct CliRun {
    int rc = 0;
    QString out;
    QString err;
};

// Both streams are flushed before returning, since QTextStream buffers its output. Every run uses
// the given home directory.
CliRun cli(const QString& home, const QStringList& args) {
    CliRun r;
    QTextStream out(&r.out);
    QTextStream err(&r.err);
    r.rc = RunCli(QStringList{"--home", home} + args, out, err, QDir::currentPath());
    out.flush();
    err.flush();
    return r;
}

} // namespace

TEST(AccountsCli, ListAddRenameAndDelete) {
    QTemporaryDir home;
    // Each later call reopens the books that init created in the temporary home.
    ASSERT_EQ(cli(home.path(), {"init", "--start", "20240401"}).rc, 0);

    CliRun r = cli(home.path(), {"accounts", "--csv"});
    ASSERT_EQ(r.rc, 0) << r.err.toStdString();
    QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.value(0), "id,category,category_name,group,group_name,name,debit,shown,fixed");
    EXPECT_EQ(lines.value(1), QStringLiteral("1,1,流動資産,0,,現金,1,1,1"));
    r = cli(home.path(), {"accounts"});
    EXPECT_TRUE(r.out.contains(QStringLiteral("現金"))) << r.out.toStdString();

    r = cli(home.path(), {"account", "add", "--category", "1", "--new-group", "預金", "--name",
                          "ゆうちょ\"銀行\""});
    ASSERT_EQ(r.rc, 0) << r.err.toStdString();
    // lines holds the header plus N accounts, so its size, N + 1, is the id of the next account
    // added.
    const int id = lines.size(); // one more than the accounts listed
    EXPECT_TRUE(
        r.out.startsWith(QStringLiteral("added account %1: 流動資産 / 預金 (1) / ").arg(id)))
        << r.out.toStdString();
    // --group 1 refers to the sub-group the previous add created.
    r = cli(home.path(), {"account", "add", "--category", "1", "--group", "1", "--name", "別段"});
    ASSERT_EQ(r.rc, 0) << r.err.toStdString();
    r = cli(home.path(), {"account", "rename", QString::number(id), "ゆうちょ銀行"});
    ASSERT_EQ(r.rc, 0) << r.err.toStdString();
    r = cli(home.path(), {"account", "rename-group", "1", "預貯金"});
    ASSERT_EQ(r.rc, 0) << r.err.toStdString();
    r = cli(home.path(), {"accounts", "--csv"});
    // In the CSV, the account shows sub-group 1 under its new name, debit 1, shown 1 and fixed 0.
    EXPECT_TRUE(r.out.contains(QStringLiteral("%1,1,流動資産,1,預貯金,ゆうちょ銀行,1,1,0").arg(id)))
        << r.out.toStdString();

    // A question needs --yes; a refusal exits non-zero with its message.
    r = cli(home.path(), {"account", "delete", QString::number(id)});
    // Exit code 1 covers both an unanswered question and a refusal, and the message goes to err.
    EXPECT_EQ(r.rc, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("科目 ゆうちょ銀行を削除しますか")))
        << r.err.toStdString();
    r = cli(home.path(), {"account", "delete", "1", "--yes"});
    EXPECT_EQ(r.rc, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("固定チェックがありますので")))
        << r.err.toStdString();
    r = cli(home.path(), {"account", "add", "--category", "9", "--name", "x"});
    EXPECT_EQ(r.rc, 1);
    r = cli(home.path(), {"account", "nature", QString::number(id), "credit"});
    EXPECT_EQ(r.rc, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("貸借の変更をしますか")));
    // --yes is accepted before the subcommand as well as after it.
    r = cli(home.path(), {"--yes", "account", "delete", QString::number(id)});
    ASSERT_EQ(r.rc, 0) << r.err.toStdString();
    r = cli(home.path(), {"accounts", "--csv"});
    EXPECT_FALSE(r.out.contains(QStringLiteral("ゆうちょ銀行")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("別段")));

    // Usage errors.
    for (const QStringList& bad :
         {QStringList{"account"}, QStringList{"account", "add", "--name", "x"},
          QStringList{"account", "rename", "x", "y"},
          QStringList{"account", "add", "--category", "1", "--group", "1", "--new-group", "g",
                      "--name", "x"}})
        EXPECT_EQ(cli(home.path(), bad).rc, 2) << bad.join(' ').toStdString();
}
