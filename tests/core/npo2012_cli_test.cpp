// soramame-cli for the NPO activity statement and its notes: report lines (text and CSV), the
// options they refuse, and the two pages printed to PDF.

#include "fixture.h"

#include "books/core/context.h"
#include "cli/cli.h"
#include "cli/cli_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace sora;

namespace {

// Fees of 1,234,567 in kind 1 (department 会費) and management wages of 2,000 in kind 2
// (その他の事業, department 管理費), both paid in cash.
struct NpoHome {
    // Each fixture gets fresh books in its own temporary home folder.
    QTemporaryDir home;

    NpoHome() {
        if (run({"init", "--start", "20240401"}) != 0)
            throw std::runtime_error("init failed");
        ScriptedPrompter prompter;
        AppContext ctx(home.path(), &prompter);
        CliOpenBooks(ctx);
        // ?6 is bound to both the debit and credit amount columns, so each inserted row balances.
        const QString sql = QStringLiteral(
            "INSERT INTO SiwakeTable (DenNo, GyoNo, Hizuke, Bumonid, KariBun, Kariid, "
            "Kari_KingakuC, KasiBun, Kasiid, Kasi_KingakuC, FurikaeBetu, DelChk, PASSWORDCHK) "
            "VALUES (?1, 1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?6, 1, 0, 0)");
        ctx.books.db().exec(sql, {1, 20240405, 1, 1, 1, 1234567, 10, 35});
        ctx.books.db().exec(sql, {2, 20240510, 17, 14, 60, 2000, 1, 1});
    }

    // Prefixes --home so every command acts on this fixture's books. Standard output is handed
    // back only when out is given, error output is dropped, and the exit code is returned.
    int run(const QStringList& args, QString* out = nullptr) {
        QString o;
        QString e;
        QTextStream os(&o);
        QTextStream es(&e);
        const int rc =
            RunCli(QStringList{"--home", home.path()} + args, os, es, QDir::currentPath());
        os.flush();
        if (out)
            *out = o;
        return rc;
    }

    // Expects exit code 0 and returns the output lines with empty ones removed.
    QStringList lines(const QStringList& args) {
        QString out;
        EXPECT_EQ(run(args, &out), 0);
        return out.split('\n', Qt::SkipEmptyParts);
    }
};

} // namespace

TEST(Npo2012Cli, ReportsAsTextAndCsv) {
    NpoHome h;
    const QStringList csv = h.lines({"report", "activity-2012", "--csv"});
    EXPECT_EQ(csv.value(0), QStringLiteral("Ⅰ 経常収益,,,,"));
    EXPECT_TRUE(csv.contains(QStringLiteral("受取会費,1234567,0,1234567,")));
    EXPECT_TRUE(csv.contains(QStringLiteral("管理費計,0,2000,2000,123")));
    EXPECT_EQ(csv.last(), QStringLiteral("次期繰越正味財産額,1234567,-2000,1232567,"));
    const QStringList text = h.lines({"report", "activity-2012"});
    EXPECT_EQ(text.last(),
              QStringLiteral("      次期繰越正味財産額\t1,234,567\t-2,000\t1,232,567"));

    const QStringList notes = h.lines({"report", "notes-2012", "--csv"});
    const QStringList expected{
        "2,title,事業別損益の状況",
        "2,header,科目,事業部門計,共通,管理部門,合計",
        "2,row,Ⅰ 経常収益",
        "2,row,受取会費,0,1234567,0,1234567",
    };
    // Finds the title line, then compares the four lines from there as a block, so the test does
    // not depend on where the second note starts in the output.
    const qsizetype at = notes.indexOf(expected[0]);
    ASSERT_GE(at, 0);
    EXPECT_EQ(notes.mid(at, expected.size()), expected);
    EXPECT_TRUE(notes.contains(QStringLiteral("5,text,該当事項はありません。")));
    EXPECT_TRUE(
        h.lines({"report", "notes-2012"}).contains(QStringLiteral("4. 固定資産の増減内訳")));

    // the whole organisation only
    for (const char* name : {"activity-2012", "notes-2012"})
        EXPECT_EQ(h.run({"report", name, "--kind", "1"}), 2) << name;
}

// Runs the built soramame-cli as a separate process, and is skipped when the build has no print
// command.
TEST(Npo2012Cli, PagesPrintedToPdf) {
#ifndef SORAMAME_CLI_PRINTS
    GTEST_SKIP() << "this build's soramame-cli has no print command";
#endif
    NpoHome h;
    auto run = [&](const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral(SORAMAME_CLI), QStringList{"--home", h.home.path()} + args);
        EXPECT_TRUE(p.waitForFinished(60000));
        return p.exitCode();
    };
    for (const char* page : {"activity-2012", "notes-2012"}) {
        const QString pdf = h.home.filePath(QString::fromLatin1(page) + ".pdf");
        ASSERT_EQ(run({"print", "settlement", "--page", page, "-o", pdf}), 0) << page;
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // A PDF file begins with the "%PDF" marker.
        EXPECT_TRUE(file.read(5).startsWith("%PDF"));
        // The same page restricted to kind 1 is refused with exit code 2.
        EXPECT_EQ(run({"print", "settlement", "--page", page, "--kind", "1", "-o", pdf}), 2);
    }
}
