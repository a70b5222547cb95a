/*
 * Tests switching between the two fiscal periods of a home built by StartTwoPeriods, both from
 * code and from the command line. SelectPeriod takes a zero-based index into the list PeriodItems
 * returns. It fills ctx->Seti with that period's dates and flags, leaves the books read-only
 * unless the period is still editable, and reports the choice through the prompter. start() builds
 * the home and clears the prompter, so each test sees only its own messages. canWrite and hashOf
 * check from outside whether writes reach the store and whether files changed.
 */
#include "books/core/context.h"
#include "books/core/settings.h"
#include "books/core/textfile.h"
#include "cli/cli.h"
#include "fixture.h"
#include "maintenance/core/periodselect.h"
#include "shell/core/startup.h"
#include "two_periods.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>

using namespace sora;

namespace {

// Two fiscal periods: 2024 (closed by the renewal, or still open) and 2025 (the newest, current).
class PeriodSelectTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    std::unique_ptr<AppContext> ctx;

    void start(bool oldUpdatable) {
        ctx = soratest::StartTwoPeriods(dir.path(), prompter, oldUpdatable);
        prompter.clear();
    }
    // SHA-1 of the whole file, used only to compare a file before and after a step.
    QByteArray hashOf(const QString& relative) const {
        QFile f(dir.filePath(relative));
        f.open(QIODevice::ReadOnly);
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
    }
    // Attempts a real UPDATE on every row with PASSWORDCHK=0; a DbError means the store refused
    // it. When it succeeds, those descriptions really become x.
    bool canWrite() {
        try {
            ctx->books.ExecSql(
                QStringLiteral("UPDATE SiwakeTable SET Tekiyou=? WHERE PASSWORDCHK=0"),
                {QStringLiteral("x")});
            return true;
        } catch (const DbError&) {
            return false;
        }
    }
};

} // namespace

TEST_F(PeriodSelectTest, ItemTextsFollowThePeriods) {
    start(false);
    EXPECT_EQ(
        PeriodItems(*ctx),
        (QStringList{QStringLiteral("2024年度  (2024年04月01日～2025年03月31日) ﾃﾞｰﾀﾊﾟｽ名2024"),
                     QStringLiteral("2025年度  (2025年04月01日～2026年03月31日) ﾃﾞｰﾀﾊﾟｽ名2025")}));
}

TEST_F(PeriodSelectTest, AClosedPeriodCannotBeWrittenAndTheNewestCanAgain) {
    start(false);
    const QByteArray settings = hashOf("KankyoSet.ini");
    const QByteArray oldJournal = hashOf("dat/2024/SiwakeTable.dat");

    // Index 0 is the oldest item, and Seti.CurrentPeriod reports it one-based as 1.
    ASSERT_TRUE(SelectPeriod(*ctx, 0));
    const Seti_r& s = ctx->Seti;
    EXPECT_EQ(s.CurrentPeriod, 1);
    EXPECT_EQ(s.DataSetName, QStringLiteral("2024"));
    EXPECT_EQ(s.PeriodStart, 20240401);
    EXPECT_EQ(s.PeriodEnd, 20250331);
    EXPECT_EQ(s.NextPeriodStart, 20250401);
    EXPECT_EQ(s.FiscalYear, 2024);
    EXPECT_FALSE(s.DataEditable);
    EXPECT_FALSE(s.LatestPeriod);
    EXPECT_EQ(prompter.lastText(),
              QStringLiteral("前の会期に選択しましたのでデータの変更は出来なくなります"));
    EXPECT_EQ(prompter.prompts().last().caption, QStringLiteral("確認"));
    // Read-only down to the store: a write by any path fails, the file stays as it was.
    EXPECT_TRUE(ctx->books.isReadOnly());
    EXPECT_EQ(
        ctx->books.db().count(QStringLiteral("SELECT 1 FROM SiwakeTable WHERE Hizuke=20240501")),
        1);
    EXPECT_FALSE(canWrite());
    // The caches stay filled after the switch, so a read-only period still has its accounts.
    EXPECT_FALSE(ctx->cache.accounts.isEmpty());

    ASSERT_TRUE(SelectPeriod(*ctx, 1));
    EXPECT_EQ(s.DataSetName, QStringLiteral("2025"));
    EXPECT_EQ(s.PeriodStart, 20250401);
    EXPECT_TRUE(s.DataEditable);
    EXPECT_TRUE(s.LatestPeriod);
    EXPECT_EQ(prompter.lastText(), QStringLiteral("現在の会期を選択しました"));
    EXPECT_FALSE(ctx->books.isReadOnly());
    EXPECT_TRUE(canWrite());

    // The closed period's journal is byte for byte the same after selecting it and leaving it
    // again.
    EXPECT_EQ(hashOf("dat/2024/SiwakeTable.dat"), oldJournal);
    EXPECT_EQ(hashOf("KankyoSet.ini"), settings); // the choice is not written
}

TEST_F(PeriodSelectTest, AnOlderPeriodStillOpenStaysEditable) {
    // With oldUpdatable the 2024 period stays open, so selecting it keeps writes allowed even
    // though LatestPeriod is false.
    start(true);
    ASSERT_TRUE(SelectPeriod(*ctx, 0));
    EXPECT_TRUE(ctx->Seti.DataEditable);
    EXPECT_FALSE(ctx->Seti.LatestPeriod);
    EXPECT_EQ(prompter.lastText(), QStringLiteral("前の年度ですが編集は可能になっています"));
    EXPECT_TRUE(canWrite());
}

TEST_F(PeriodSelectTest, AMissingDataSetIsRefusedAndNothingChanges) {
    start(false);
    // With the 2024 folder deleted, the selection fails with a message about the missing data set,
    // while Seti and write access stay on 2025.
    ASSERT_TRUE(QDir(dir.filePath("dat/2024")).removeRecursively());
    EXPECT_FALSE(SelectPeriod(*ctx, 0));
    EXPECT_TRUE(prompter.lastText().contains(QStringLiteral("がありません")));
    EXPECT_EQ(ctx->Seti.DataSetName, QStringLiteral("2025"));
    EXPECT_TRUE(canWrite());
}

TEST_F(PeriodSelectTest, CommandLine) {
    start(false);
    const auto run = [this](const QStringList& args, QString* o, QString* e) {
        QTextStream out(o), err(e);
        const int rc =
            RunCli(QStringList{"--home", dir.path()} + args, out, err, QDir::currentPath());
        out.flush();
        err.flush();
        return rc;
    };
    ctx.reset(); // the program is not running
    QString out, err;
    // The command takes one-based period numbers: 1 is 2024, and 3 is past the two periods, so it
    // exits with code 2. Seti is printed as key: value lines on stdout, and the prompter's message
    // goes to stderr.
    ASSERT_EQ(run({"period", "select", "1"}, &out, &err), 0) << err.toStdString();
    EXPECT_TRUE(out.contains("period: 1\ndataset: 2024\nstart: 20240401\nend: 20250331\n"));
    EXPECT_TRUE(out.contains("editable: no\nlatest: no\n"));
    EXPECT_TRUE(
        err.contains(QStringLiteral("前の会期に選択しましたのでデータの変更は出来なくなります")));
    out.clear();
    ASSERT_EQ(run({"period", "select", "2"}, &out, &err), 0);
    EXPECT_TRUE(out.contains("editable: yes\nlatest: yes\n"));
    EXPECT_EQ(run({"period", "select", "3"}, &out, &err), 2);
}
