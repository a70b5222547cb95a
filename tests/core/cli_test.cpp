#include "cli/cli.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

using namespace sora;

namespace {

struct CliRun {
    int rc = 0;
    QString out;
    QString err;
};

CliRun run(const QString& home, const QStringList& args) {
    CliRun r;
    QTextStream out(&r.out);
    QTextStream err(&r.err);
    r.rc = RunCli(QStringList{"--home", home} + args, out, err, QDir::currentPath());
    out.flush();
    err.flush();
    return r;
}

} // namespace

TEST(Cli, InitThenInfoReportsTheNewBooks) {
    QTemporaryDir home;
    const CliRun init = run(home.path(), {"init", "--start", "20240401", "--org2", "そらまめの会"});
    ASSERT_EQ(init.rc, 0) << init.err.toStdString();

    const CliRun info = run(home.path(), {"info"});
    ASSERT_EQ(info.rc, 0) << info.err.toStdString();
    const QStringList lines = info.out.split('\n', Qt::SkipEmptyParts);
    const QStringList expected{"version: 2082",   "period: 1",     "dataset: 2024",
                               "start: 20240401", "end: 20250331", "year: 6"};
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(lines.value(i), expected.at(i));
    EXPECT_TRUE(info.out.contains("journal: 0\n"));
    EXPECT_TRUE(info.out.contains("trash: 0\n"));
    EXPECT_FALSE(info.out.contains("accounts: 0\n"));
}

TEST(Cli, ErrorsGiveOneLineAndANonZeroStatus) {
    QTemporaryDir home;
    struct Case {
        QStringList args;
        const char* message;
    };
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
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
    }
    ASSERT_EQ(run(home.path(), {"init", "--start", "20240401", "--name", "first"}).rc, 0);
    const CliRun again = run(home.path(), {"init", "--start", "20250401"});
    EXPECT_NE(again.rc, 0);
    EXPECT_TRUE(again.err.contains("already registered"));
    EXPECT_TRUE(run(home.path(), {"info"}).out.contains("dataset: first\n"));
}
