// The slip trash and the ledger-row trash: listing, restore, delete and empty with their
// questions and the hand-over to the caller.

#include "slip_fixture.h"

#include "books/core/textutil.h"
#include "slips/core/trash.h"

#include <gtest/gtest.h>

using namespace sora;
using soratest::Journal;

namespace {

// Each test gets fresh books; SetUp calls loadCaches before the test body runs, and the range test
// below reads its first department from ctx.cache.
struct Trash : ::testing::Test {
    soratest::BooksFixture f;
    AppContext& ctx = f.ctx;
    void SetUp() override { f.loadCaches(); }

    // Stores a transfer slip from the given line triples, moves it to the trash and returns its
    // slip number, so later checks can match it against DenNo.
    int trashedSlip(int date, const QVector<std::array<qint64, 3>>& lines) {
        const int no = soratest::StoreTransferSlip(ctx, date, lines);
        TrashSlip(ctx, no);
        return no;
    }
    // A ledger row (slip number 0), trashed unless live.
    void ledgerRow(int date, qint64 amount, int dept = 0, bool trashed = true) {
        // DenNo 0 marks a ledger row rather than a slip line. The placeholders bind in order: ?1
        // is the date, ?2 the department in both department columns, ?3 the amount on both sides
        // and ?4 the DelChk flag, so trashed=false leaves a live row.
        ctx.books.db().exec(
            QStringLiteral("INSERT INTO SiwakeTable (DenNo, GyoNo, FurikaeBetu, Hizuke, Bumonid, "
                           "Bumonid1, Kariid, Kasiid, Kari_KingakuC, Kasi_KingakuC, Tekiyou, "
                           "DelChk, PASSWORDCHK) VALUES (0, 0, 0, ?1, ?2, ?2, 2, 1, ?3, ?3, "
                           "'ledger', ?4, 0)"),
            {date, dept, amount, trashed});
    }
    // Counts the journal rows in the whole table that match the SQL condition, whatever slip they
    // belong to.
    int count(const char* where) { return static_cast<int>(Journal(ctx, where).size()); }
    // The question the scripted prompter recorded most recently.
    ScriptedPrompter::Prompt last() const { return f.prompter.prompts().last(); }
};

// Of a trashed slip, a live slip and a trashed ledger row, only the first is listed. Rows are
// numbered from 1, so linesOfRow(1) is that slip, and its footer sums both lines: 1000 + 2500 =
// 3,500, shown in columns 1 and 6.
TEST_F(Trash, SlipTrashListsEachSlipOnceWithItsLines) {
    const int a = trashedSlip(20240420, {{2, 1, 1000}, {3, 1, 2500}});
    soratest::StoreTransferSlip(ctx, 20240421, {{2, 1, 5}}); // live
    ledgerRow(20240422, 7);                                  // ledger trash

    SlipTrashModel m(ctx);
    ASSERT_EQ(m.slips().size(), 1);
    EXPECT_EQ(m.slips()[0].cells,
              QStringList({"1", "2024/04/20", QString::number(a), QStringLiteral("振替伝票")}));
    const TrashedSlipLines lines = m.linesOfRow(1);
    ASSERT_EQ(lines.rows.size(), 2);
    const Kamokudata_Type& acc = *FindAccount(ctx, 3);
    EXPECT_EQ(lines.rows[1][1], QStringLiteral("2,500"));
    EXPECT_EQ(lines.rows[1][2], acc.KamokuBunName + QStringLiteral("\n") + acc.KamokuName);
    EXPECT_EQ(lines.rows[1][3], QStringLiteral("line 2"));
    EXPECT_TRUE(lines.rows[1][0].isEmpty()) << "a line without department";
    EXPECT_EQ(lines.footer[1], QStringLiteral("3,500"));
    EXPECT_EQ(lines.footer[6], QStringLiteral("3,500"));
}

// Four slips dated 20240410 to 20240413 with two lines each, so eight trashed rows at the start.
TEST_F(Trash, RestoreAndDeleteSelectedSlips) {
    int no[4];
    for (int i = 0; i < 4; ++i)
        no[i] = trashedSlip(20240410 + i, {{2, 1, 100}, {3, 1, 200}});
    SlipTrashModel m(ctx);
    ASSERT_EQ(m.slips().size(), 4);

    // Rows 2 to 4 inclusive select three slips and leave one in the list.
    m.setSelection(2, 4);
    f.prompter.push(Answer::Yes);
    m.restoreSelected();
    EXPECT_EQ(last().text, QStringLiteral("3件の伝票を元に戻しますか"));
    EXPECT_EQ(last().caption, QStringLiteral("戻し確認"));
    EXPECT_EQ(last().defaultAnswer, Answer::Yes) << "restoring loses nothing";
    EXPECT_EQ(ctx.hand.HandOverText, QStringLiteral("元に戻す"));
    EXPECT_EQ(m.slips().size(), 1);
    EXPECT_FALSE(m.closed());
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(Journal(ctx, QStringLiteral("DenNo=?1 AND DelChk=0"), {no[i]}).size(), 2);

    ctx.hand.HandOverText.clear();
    m.setSelection(1, 1);
    // With no answer queued the question is refused, so both trashed lines of the remaining slip
    // stay (count 2).
    m.deleteSelected(); // answered No
    EXPECT_EQ(
        last().text,
        QStringLiteral("1件伝票を削除してもいいですか\r削除するとデータは完全に削除されます"));
    EXPECT_EQ(last().caption, QStringLiteral("削除確認"));
    EXPECT_EQ(last().defaultAnswer, Answer::No) << "Enter keeps the slips";
    EXPECT_EQ(ctx.hand.HandOverText, QStringLiteral("削除"))
        << "the slip form renews even after No";
    EXPECT_EQ(count("DelChk=1"), 2);

    // After Yes the last slip goes for good; the six rows left are the three restored slips times
    // two lines.
    f.prompter.push(Answer::Yes);
    m.deleteSelected();
    EXPECT_EQ(count("DelChk=1"), 0);
    EXPECT_TRUE(m.closed()) << "the window closes when its list is left empty";
    EXPECT_EQ(count("1=1"), 6);
}

// The first call has no queued answer and changes nothing, so the slip's single line and the
// ledger row are still trashed (2). After Yes only the ledger row (DenNo 0) remains.
TEST_F(Trash, EmptyingTheSlipTrashLeavesLedgerRows) {
    trashedSlip(20240410, {{2, 1, 100}});
    ledgerRow(20240411, 50);
    SlipTrashModel m(ctx);
    m.emptyTrash();
    EXPECT_EQ(last().text,
              QStringLiteral("ゴミ箱を空にしてもいいですか\r削除すると伝票は完全に削除されます"));
    EXPECT_EQ(last().defaultAnswer, Answer::No);
    EXPECT_FALSE(m.closed());
    EXPECT_EQ(count("DelChk=1"), 2);
    f.prompter.push(Answer::Yes);
    m.emptyTrash();
    EXPECT_TRUE(m.closed());
    EXPECT_EQ(ctx.hand.HandOverText, QStringLiteral("空にする"));
    EXPECT_EQ(count("DelChk=1"), 1);
    EXPECT_EQ(count("DelChk=1 AND DenNo=0"), 1);
}

// Of the six rows only two are both trashed and in range: 20240331 and 20240701 fall outside it,
// 20240501 is live, and the slip's line has a DenNo above 0.
TEST_F(Trash, LedgerRowTrashOfADateRange) {
    const BumonData_r& dept = ctx.cache.departments.first();
    ledgerRow(20240331, 1);
    ledgerRow(20240401, 1200, dept.Bumonid);
    ledgerRow(20240630, 30);
    ledgerRow(20240701, 4);
    ledgerRow(20240501, 9, 0, false); // live
    trashedSlip(20240502, {{2, 1, 100}});

    // The range reaches the model as "start,end" in HandOverText, and the constructor consumes it,
    // leaving the text empty.
    ctx.hand.HandOverText = QStringLiteral("20240401,20240630");
    RowTrashModel m(ctx);
    EXPECT_TRUE(ctx.hand.HandOverText.isEmpty());
    EXPECT_EQ(m.caption(), QStringLiteral("ごみ箱 期間2024年04月01日～2024年06月30日"));
    ASSERT_EQ(m.rows().size(), 2);
    EXPECT_EQ(m.rows()[0].cells[1], QStringLiteral("2024/04/01"));
    EXPECT_EQ(m.rows()[0].cells[2], QStringLiteral("1,200"));
    EXPECT_EQ(m.rows()[0].cells[3], dept.BumonBunName + QStringLiteral("\n") + dept.BumonName);
    EXPECT_TRUE(m.rows()[1].cells[3].isEmpty()) << "a row without department";
    EXPECT_EQ(m.rows()[1].cells[5], QStringLiteral("ledger"));

    const int restored = m.rows()[0].id;
    f.prompter.push(Answer::Yes);
    m.restoreSelected();
    EXPECT_EQ(last().text, QStringLiteral("1件のデータを元に戻しますか"));
    EXPECT_EQ(Journal(ctx, QStringLiteral("id_No=?1 AND DelChk=0"), {restored}).size(), 1);
    EXPECT_EQ(ctx.hand.HandOverText, QStringLiteral("変更")) << "the ledger must show the row";
    EXPECT_EQ(m.rows().size(), 1);

    ctx.hand.HandOverText.clear();
    // Unlike the slip trash, declining here sets no hand-over text.
    m.deleteSelected(); // No
    EXPECT_EQ(
        last().text,
        QStringLiteral("1件のデータを削除してもいいですか\r削除するとデータは完全に削除されます"));
    EXPECT_EQ(last().defaultAnswer, Answer::No);
    EXPECT_TRUE(ctx.hand.HandOverText.isEmpty());

    f.prompter.push(Answer::Yes);
    // Emptying removes every trashed ledger row, including the out-of-range ones dated 20240331
    // and 20240701, and leaves the trashed slip line alone.
    m.emptyTrash();
    EXPECT_EQ(last().text,
              QStringLiteral("ゴミ箱を空にしてもいいですか\r削除するとデータは完全に削除されます"));
    EXPECT_EQ(last().defaultAnswer, Answer::No);
    EXPECT_TRUE(m.closed());
    EXPECT_EQ(ctx.hand.HandOverText, QStringLiteral("変更"));
    EXPECT_EQ(count("DelChk=1 AND DenNo=0"), 0) << "every date, not only the range shown";
    EXPECT_EQ(count("DelChk=1 AND DenNo>0"), 1) << "the slip trash is untouched";
}

} // namespace
