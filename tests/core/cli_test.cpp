/*
 * Drives the command-line entry point RunCli end to end against a throwaway home folder, capturing
 * its exit status and both text streams. Each test starts from init and then checks the output of
 * info, the one-line error rule, the refusal of writing commands while a SingleInstance lock is
 * held, how a damaged journal file is reported, and behaviour on a read-only view of the data
 * folder. The last two tests cover CliPrompter, which turns questions into a refusal unless --yes
 * is given. Within a test the order matters: only a successful init gives later commands a fiscal
 * period to work on.
 */
#include "cli/cli.h"
#include "cli/cli_support.h"
#include "shell/core/startup.h"

#include "core/mounts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

using namespace sora;

namespace {

// Result of one CLI invocation: the exit status plus everything written to standard output and
// standard error.
struct CliRun {
    int rc = 0;
    QString out;
    QString err;
};

// Prepends --home so every command works on the given folder and points both streams at the CliRun
// strings. The flushes before returning push any buffered text into out and err before the caller
// inspects them.
CliRun run(const QString& home, const QStringList& args) {
    CliRun r;
    QTextStream out(&r.out);
    QTextStream err(&r.err);
    // The process's current directory is passed as the last argument.
    r.rc = RunCli(QStringList{"--home", home} + args, out, err, QDir::currentPath());
    out.flush();
    err.flush();
    return r;
}

// Writes a header row and exactly one data row, so a successful import raises the journal count
// from 0 to 1 in the tests below.
QString writeCsv(const QString& folder) {
    const QString path = QDir(folder).filePath("slips.csv");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("slip,date,kind,dept,debit,credit,amount,description\n"
            "B,20240406,2,,,12,3000,入金\n");
    return path;
}

} // namespace

// Lines are compared by position, so info must print these six fields first and in this order; the
// counts after them are only checked for presence.
TEST(Cli, InitThenInfoReportsTheNewBooks) {
    QTemporaryDir home;
    const CliRun init = run(home.path(), {"init", "--start", "20240401", "--org2", "そらまめの会"});
    ASSERT_EQ(init.rc, 0) << init.err.toStdString();

    const CliRun info = run(home.path(), {"info"});
    ASSERT_EQ(info.rc, 0) << info.err.toStdString();
    // SkipEmptyParts drops the empty piece after the final newline.
    const QStringList lines = info.out.split('\n', Qt::SkipEmptyParts);
    const QStringList expected{"version: 2082",   "period: 1",     "dataset: 2024",
                               "start: 20240401", "end: 20250331", "year: 6"};
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(lines.value(i), expected.at(i));
    EXPECT_TRUE(info.out.contains("journal: 0\n"));
    EXPECT_TRUE(info.out.contains("trash: 0\n"));
    // init is expected to leave the new books with accounts, so a zero count fails.
    EXPECT_FALSE(info.out.contains("accounts: 0\n"));
}

TEST(Cli, ErrorsGiveOneLineAndANonZeroStatus) {
    QTemporaryDir home;
    struct Case {
        QStringList args;
        const char* message;
    };
    // All of these run against the same uninitialised home. The date 20240231 is well-formed
    // digits but not a calendar day, while 2024x is not a number at all.
    const Case beforeInit[] = {
        {{"info"}, "no fiscal period"},
        {{"frobnicate"}, "unknown command"},
        {{"init"}, "needs --start"},
        {{"init", "--start", "20240231"}, "not a date"},
        {{"init", "--start", "2024x"}, "not a number"},
        {{"init", "--start", "20240401", "--bogus"}, "unknown option"},
        {{"init", "--start", "20240401", "--year", "301"}, "--year"},
    };
    for (const Case& c : beforeInit) {
        const CliRun r = run(home.path(), c.args);
        EXPECT_NE(r.rc, 0) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        // Exactly one newline means the error is a single line.
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
    }
    // A second init on a registered home is refused and leaves the first dataset name in place.
    ASSERT_EQ(run(home.path(), {"init", "--start", "20240401", "--name", "first"}).rc, 0);
    const CliRun again = run(home.path(), {"init", "--start", "20250401"});
    EXPECT_NE(again.rc, 0);
    EXPECT_TRUE(again.err.contains("already registered"));
    EXPECT_TRUE(run(home.path(), {"info"}).out.contains("dataset: first\n"));
}

TEST(Cli, WritingCommandsAreRefusedWhileTheProgramHoldsTheBooks) {
    QTemporaryDir home;
    ASSERT_EQ(run(home.path(), {"init", "--start", "20240401"}).rc, 0);
    const QString csv = writeCsv(home.path());
    {
        // The lock is held by this test's own process and released when the block ends.
        SingleInstance program(home.path());
        ASSERT_TRUE(program.tryLock());
        for (const QStringList& args :
             {QStringList{"import", csv}, QStringList{"generate", "--rows", "100"}}) {
            const CliRun r = run(home.path(), args);
            // Both writing commands fail with status 1 and name the lock file.
            EXPECT_EQ(r.rc, 1) << args.join(' ').toStdString();
            EXPECT_TRUE(r.err.contains("soramame.lock")) << r.err.toStdString();
        }
        // reading goes on alongside
        const CliRun info = run(home.path(), {"info"});
        EXPECT_EQ(info.rc, 0) << info.err.toStdString();
        EXPECT_TRUE(info.out.contains("journal: 0\n"));
    }
    // The lock is gone here, so the same import now succeeds.
    const CliRun r = run(home.path(), {"import", csv});
    EXPECT_EQ(r.rc, 0) << r.err.toStdString();
    EXPECT_TRUE(run(home.path(), {"info"}).out.contains("journal: 1\n"));
}

TEST(Cli, DamagedJournalIsReportedAndNeverWritten) {
    QTemporaryDir home;
    ASSERT_EQ(run(home.path(), {"init", "--start", "20240401"}).rc, 0);
    // Fills the journal with generated rows before part of it is overwritten.
    ASSERT_EQ(run(home.path(), {"generate", "--rows", "3000"}).rc, 0);
    const QString journal = QDir(home.path()).filePath("dat/2024/SiwakeTable.dat");
    {
        QFile f(journal);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray junk(4096, '\0');
        // Fixed seed 4 makes the damaged bytes identical on every run.
        QRandomGenerator gen(4);
        for (char& c : junk)
            c = static_cast<char>(gen.bounded(256));
        // The 4096 junk bytes are written starting at byte offset 65536 (2 × 32768).
        ASSERT_TRUE(f.seek(2 * 32768));
        ASSERT_EQ(f.write(junk), junk.size());
    }
    // Reading and writing commands alike must fail with status 1, name the damaged file in native
    // separator form, and include the fixed hint text.
    for (const QStringList& args :
         {QStringList{"info"}, QStringList{"import", writeCsv(home.path())},
          QStringList{"report", "trial-balance", "--year"}}) {
        const CliRun r = run(home.path(), args);
        EXPECT_EQ(r.rc, 1) << args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(QDir::toNativeSeparators(journal))) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("データ最適化")) << r.err.toStdString();
    }
}

TEST(Cli, ReadOnlyDataFolderIsReadButNotWritten) {
    QTemporaryDir home;
    ASSERT_EQ(run(home.path(), {"init", "--start", "20240401"}).rc, 0);
    const QString csv = writeCsv(home.path());
    ASSERT_EQ(run(home.path(), {"import", csv}).rc, 0);
    // A read-only view of the home may not be available in every environment; the test is skipped
    // with the reason then.
    soratest::Mount ro = soratest::Mount::readOnlyView(home.path());
    if (!ro.ok())
        GTEST_SKIP() << ro.why().toStdString();
    const CliRun info = run(ro.path(), {"info"});
    EXPECT_EQ(info.rc, 0) << info.err.toStdString();
    EXPECT_TRUE(info.out.contains("journal: 1\n"));
    // Reading the view works, but import is refused with status 1 and an error naming the view's
    // path.
    const CliRun import = run(ro.path(), {"import", csv});
    EXPECT_EQ(import.rc, 1);
    EXPECT_TRUE(import.err.contains(ro.path())) << import.err.toStdString();
}

// A command's questions stop it with the question's text unless the command line says --yes;
// messages go to the error stream one line each.
TEST(CliPrompterTest, QuestionsNeedYesAndMessagesAreWrittenOneLineEach) {
    // message splits on CRLF and writes each piece as its own line ending in LF.
    QString errText;
    QTextStream err(&errText);
    CliPrompter without(err, false);
    without.message(QStringLiteral("一行目\r\n二行目"), QStringLiteral("確認"));
    err.flush();
    EXPECT_EQ(errText, QStringLiteral("一行目\n二行目\n"));
    try {
        without.ask(QStringLiteral("削除しますか"), QStringLiteral("削除確認"), Buttons::YesNo);
        FAIL() << "a question without --yes must stop the command";
    } catch (const CliQuestionRefused& e) {
        EXPECT_EQ(e.text, QStringLiteral("削除しますか"));
    }
    // With yes set, askWithDefault answers Yes even though the default given is No.
    CliPrompter with(err, true);
    EXPECT_EQ(with.askWithDefault(QStringLiteral("削除しますか"), QStringLiteral("削除確認"),
                                  Buttons::YesNo, Answer::No),
              Answer::Yes);
}

TEST(CliPrompterTest, YesIsTakenFromAnywhereOnTheCommandLine) {
    QTemporaryDir home;
    // --yes after the command name is accepted rather than reported as an unknown option.
    const CliRun r = run(home.path(), {"info", "--yes"});
    // info refuses for want of a period, not for an unknown option.
    EXPECT_EQ(r.rc, 2);
    EXPECT_TRUE(r.err.contains("no fiscal period")) << r.err.toStdString();
}
