/*
 * Tests the journal tidy-up. PrepareTidyUp finds which rows each mode could remove and returns an
 * offer with captions and a memo; CarryOutTidyUp then asks for confirmation and deletes the kinds
 * of rows that were ticked. The fixture inserts one journal row for each case, each with its own
 * power-of-two amount, so the sum of amounts left shows exactly which rows survived. The prompter
 * is given an answer before each call that asks a question, and an answer of No must leave every
 * row. The CLI test drives the same flow through RunCli's tidy command on a fresh home folder.
 */
#include "books/core/context.h"
#include "books/core/sqlite_db.h"
#include "cli/cli.h"
#include "fixture.h"
#include "maintenance/core/tidy.h"

#include <gtest/gtest.h>

using namespace sora;

namespace {

// A journal with a row of every kind the tidy-up tells apart, in the period 2009-04-01 …
// 2010-03-31 (so the rows up to 2010-06-30 stay out of the first choice).
class TidyTest : public ::testing::Test {
protected:
    // Books whose accounting period runs from 2009-04-01 to 2010-03-31, in data set 2009.
    soratest::BooksFixture f{20090401, 20100331, QStringLiteral("2009")};

    void SetUp() override {
        add(20090331, 1);              // before the start
        add(20090401, 2);              // first day
        add(20100401, 4);              // after the end, within three months
        add(20100630, 8);              // last day of the three months
        add(20100701, 16);             // beyond the three months
        add(0, 32);                    // no date
        add(20090331, 64, 0, 0, true); // a row of the program's own: never removed
        // Trash rows have DelChk set to 1; FurikaeBetu 0 marks the ledger trash and 3 the slip
        // trash.
        add(20090501, 128, 1, 0);      // ledger trash
        add(20090502, 256, 1, 3);      // slip trash
        // Cleared so that each test sees only the prompts it causes itself.
        f.prompter.clear();
    }
    // Debit and credit amounts are equal and the accounts are fixed at 1 and 2; only the date, the
    // trash flag, the kind and the own-row flag vary between rows.
    void add(int date, qint64 amount, int del = 0, int kind = 0, bool own = false) {
        f.ctx.books.ExecSql(
            QStringLiteral("INSERT INTO SiwakeTable (PASSWORDCHK, DelChk, FurikaeBetu, Hizuke, "
                           "Kariid, Kasiid, Kari_KingakuC, Kasi_KingakuC) "
                           "VALUES (?, ?, ?, ?, 1, 2, ?, ?)"),
            {own, del, kind, date, amount, amount});
    }
    // The amounts of the rows left, added up: each row has its own bit.
    qint64 left() {
        return f.ctx.books.db()
            .scalar(QStringLiteral("SELECT sum(Kari_KingakuC) FROM SiwakeTable"), {}, 0)
            .toLongLong();
    }
    // Debit total of side 0 in the summary table, compared with the live journal rows to show that
    // a tidy-up keeps the summary matching the journal.
    qint64 sums() {
        return f.ctx.books.db()
            .scalar(QStringLiteral("SELECT sum(Kari_KingakuC) FROM SiwakeSum WHERE Side=0"), {}, 0)
            .toLongLong();
    }
    // Counts only rows that are neither in a trash nor the program's own.
    qint64 liveInJournal() {
        return f.ctx.books.db()
            .scalar(QStringLiteral("SELECT sum(Kari_KingakuC) FROM SiwakeTable WHERE DelChk=0 "
                                   "AND PASSWORDCHK=0"),
                    {}, 0)
            .toLongLong();
    }
};

// The sum of all nine row bits, 1 through 256: every row present.
constexpr qint64 kAll = 511;

TEST_F(TidyTest, ChoicesOfBothModes) {
    struct Case {
        TidyMode mode;
        bool latest;
        bool first, second; // ticked
        bool offersSecond;
        qint64 removed; // bits of the rows removed
        const char* question;
    };
    // In the first case the removed bits 1, 16 and 32 are the rows before the start, after
    // 2010-06-30 and without a date; the own row dated before the start stays. The second choice
    // takes every row dated after the end, 4, 8 and 16, whether within three months or beyond.
    const Case cases[] = {
        // newest period: only the first choice, rows after the end within three months stay
        {TidyMode::OutsidePeriod, true, true, false, false, 1 + 16 + 32,
         "会計期間 2009/04/01～2010/06/30以外の削除\r\n不要データを全て整理しますか?"},
        // older period: the second choice alone removes every row after the end
        {TidyMode::OutsidePeriod, false, false, true, true, 4 + 8 + 16,
         "会計終了年月日 2010/03/31以上の削除\r\n不要データを全て整理しますか?"},
        {TidyMode::OutsidePeriod, false, true, true, true, 1 + 4 + 8 + 16 + 32,
         "会計期間 2009/04/01～2010/06/30以外の削除\r\n会計終了年月日 2010/03/31以上の削除\r\n"
         "不要データを全て整理しますか?"},
        {TidyMode::Trash, true, true, false, true, 128,
         "元帳ゴミ箱を空にする\r\n不要データを全て整理しますか?"},
        {TidyMode::Trash, true, false, true, true, 256,
         "伝票ゴミ箱を空にする\r\n不要データを全て整理しますか?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question);
        // SetUp inserts every row again and clears the prompter, so each case starts from the full
        // 511.
        f.ctx.books.ExecSql(QStringLiteral("DELETE FROM SiwakeTable")); // fresh rows each case
        SetUp();
        f.ctx.Seti.LatestPeriod = c.latest;
        const std::optional<TidyOffer> offer = PrepareTidyUp(f.ctx, c.mode);
        ASSERT_TRUE(offer);
        // PrepareTidyUp records the chosen mode in the context's hand state.
        EXPECT_EQ(f.ctx.hand.TidyUpMode, static_cast<int>(c.mode));
        EXPECT_TRUE(offer->firstHasRows);
        EXPECT_EQ(offer->secondHasRows, c.offersSecond);
        // No keeps every row
        f.prompter.push(Answer::No);
        // The confirmation defaults to No; answering No returns false and deletes nothing.
        EXPECT_FALSE(CarryOutTidyUp(f.ctx, *offer, c.first, c.second));
        EXPECT_EQ(left(), kAll);
        EXPECT_EQ(f.prompter.lastText(), QString::fromUtf8(c.question));
        EXPECT_EQ(f.prompter.prompts().last().defaultAnswer, Answer::No);
        f.prompter.push(Answer::Yes);
        qint64 deleted = 0;
        // deleted receives the number of rows removed, which equals the count of set bits in the
        // removed sum: 1+16+32 has three.
        EXPECT_TRUE(CarryOutTidyUp(f.ctx, *offer, c.first, c.second, &deleted));
        EXPECT_EQ(left(), kAll - c.removed);
        EXPECT_EQ(deleted, __builtin_popcountll(static_cast<unsigned long long>(c.removed)));
        EXPECT_EQ(sums(), liveInJournal());
    }
}

TEST_F(TidyTest, MemoAndCaptions) {
    f.ctx.Seti.LatestPeriod = false;
    const auto outside = PrepareTidyUp(f.ctx, TidyMode::OutsidePeriod);
    ASSERT_TRUE(outside);
    EXPECT_EQ(outside->windowCaption(), "会計期間外の不要データの整理");
    EXPECT_EQ(outside->memo(),
              "会計期間 2009/04/01～2010/06/30以外の削除の時はチェックしてください。"
              "\r\n\r\n会計終了年月日 2010/03/31以上の削除整理する場合はチェックしてください。");
    // Emptying the ledger trash leaves only slip trash, so the first choice has no rows and the
    // memo mentions only the slip trash.
    f.ctx.books.ExecSql(QStringLiteral("DELETE FROM SiwakeTable WHERE FurikaeBetu=0 AND DelChk=1"));
    const auto trash = PrepareTidyUp(f.ctx, TidyMode::Trash);
    ASSERT_TRUE(trash);
    EXPECT_EQ(trash->windowCaption(), "不要ゴミ箱の整理");
    EXPECT_FALSE(trash->firstHasRows);
    EXPECT_EQ(trash->memo(),
              "\r\n伝票のゴミ箱にデータがあります、削除する場合はチェックしてください。");
    // In trash mode caption(false) is the label of the second choice, the slip trash.
    EXPECT_EQ(trash->caption(false), "伝票ゴミ箱を空にする");
}

TEST_F(TidyTest, NothingToTidy) {
    // Removes every row that either mode could take, leaving only rows inside the period and the
    // own row, so PrepareTidyUp offers nothing and tells the user so.
    f.ctx.books.ExecSql(QStringLiteral("DELETE FROM SiwakeTable WHERE PASSWORDCHK=0 AND "
                                       "(DelChk=1 OR Hizuke NOT BETWEEN 20090401 AND 20100630)"));
    for (TidyMode mode : {TidyMode::OutsidePeriod, TidyMode::Trash}) {
        f.prompter.clear();
        EXPECT_FALSE(PrepareTidyUp(f.ctx, mode));
        EXPECT_EQ(f.prompter.lastText(), "対象のデータがありませんでした");
        EXPECT_EQ(f.prompter.prompts().last().caption, "確認");
    }
}

TEST(TidyCli, TrashNeedsYes) {
    QTemporaryDir home;
    // Runs the CLI against the temporary home and captures both output streams; the QTextStreams
    // are flushed before the strings are copied out, so no buffered text is lost.
    const auto run = [&home](const QStringList& args, QString* outText, QString* errText) {
        QString o, e;
        QTextStream out(&o), err(&e);
        const int rc =
            RunCli(QStringList{"--home", home.path()} + args, out, err, QDir::currentPath());
        out.flush();
        err.flush();
        *outText = o;
        *errText = e;
        return rc;
    };
    QString out, err;
    ASSERT_EQ(run({"init", "--start", "20240401"}, &out, &err), 0);
    // Freshly created books have no trash, so the command exits with 1 and the nothing-to-tidy
    // message.
    EXPECT_EQ(run({"tidy", "--trash"}, &out, &err), 1);
    EXPECT_TRUE(err.contains("対象のデータがありませんでした")) << err.toStdString();
    // Without --trash the command exits with 2.
    EXPECT_EQ(run({"tidy"}, &out, &err), 2);
    {
        // Kept in its own block so this Database goes out of scope before the CLI runs on the same
        // file.
        Database db;
        db.open(home.path() + "/dat/2024/SiwakeTable.dat");
        db.exec(QStringLiteral("INSERT INTO SiwakeTable (PASSWORDCHK, DelChk, FurikaeBetu, "
                               "Hizuke) VALUES (0, 1, 1, 20240501)"));
    }
    // With trash present but no --yes, the question is printed and the command exits with 1; the
    // run with --yes below still finds the row to delete.
    EXPECT_EQ(run({"tidy", "--trash"}, &out, &err), 1);
    EXPECT_TRUE(err.contains("不要データを全て整理しますか?")) << err.toStdString();
    EXPECT_EQ(run({"tidy", "--trash", "--yes"}, &out, &err), 0) << err.toStdString();
    EXPECT_EQ(out, "deleted 1 journal rows\n");
    // The trash row is gone, so a further run finds nothing.
    EXPECT_EQ(run({"tidy", "--trash"}, &out, &err), 1);
    EXPECT_TRUE(err.contains("対象のデータがありませんでした"));
}

} // namespace
