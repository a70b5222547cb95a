// soramame-cli report for the settlement statements (text and CSV lines, the department kind
// of each statement) and budget set.

#include "fixture.h"

#include "books/core/context.h"
#include "cli/cli.h"
#include "cli/cli_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

using namespace sora;

namespace {

struct SettlementHome {
    QTemporaryDir home;

    SettlementHome() {
        if (run({"init", "--start", "20240401"}) != 0)
            throw std::runtime_error("init failed");
        ScriptedPrompter prompter;
        AppContext ctx(home.path(), &prompter);
        CliOpenBooks(ctx);
        // cash against fees (kind 1, department 1) and admin wages (kind 2, department 17)
        const QString sql = QStringLiteral(
            "INSERT INTO SiwakeTable (DenNo, GyoNo, Hizuke, Bumonid, KariBun, Kariid, "
            "Kari_KingakuC, KasiBun, Kasiid, Kasi_KingakuC, FurikaeBetu, DelChk, PASSWORDCHK) "
            "VALUES (?1, 1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?6, 1, 0, 0)");
        ctx.books.db().exec(sql, {1, 20240405, 1, 1, 1, 1234567, 10, 35});
        ctx.books.db().exec(sql, {2, 20240510, 17, 14, 60, 2000, 1, 1});
    }

    int run(const QStringList& args, QString* out = nullptr, QString* err = nullptr) {
        QString o;
        QString e;
        QTextStream os(&o);
        QTextStream es(&e);
        const int rc =
            RunCli(QStringList{"--home", home.path()} + args, os, es, QDir::currentPath());
        os.flush();
        es.flush();
        if (out)
            *out = o;
        if (err)
            *err = e;
        return rc;
    }

    QStringList lines(const QStringList& args) {
        QString out;
        QString err;
        EXPECT_EQ(run(args, &out, &err), 0) << err.toStdString();
        return out.split('\n', Qt::SkipEmptyParts);
    }
};

} // namespace

TEST(SettlementCli, StatementsAsTextAndCsvForTheirKinds) {
    SettlementHome h;
    // the activity statement: all departments by default, so with kind rows
    QStringList is = h.lines({"report", "settlement-is", "--csv"});
    EXPECT_EQ(is.value(1), QStringLiteral("《特定非営利活動に係る事業収入》,,,,"));
    EXPECT_TRUE(is.contains(QStringLiteral("会費,1234567,1234567,,123")));
    EXPECT_EQ(is.last(), QStringLiteral("次期 繰越収支差額,,,1232567,3"));
    // one kind: no kind rows; the text form keeps the indentation and the separators
    is = h.lines({"report", "settlement-is", "--kind", "1"});
    EXPECT_EQ(is.value(1), QStringLiteral("        会費・入会金"));
    EXPECT_EQ(is.value(2), QStringLiteral("            会費\t1,234,567\t1,234,567\t\t123"));

    const QStringList bs = h.lines({"report", "settlement-bs", "--csv"});
    EXPECT_EQ(bs.value(2), QStringLiteral("現金,1232567,,,"));
    EXPECT_EQ(bs.last(), QStringLiteral("負債及び正味財産合計,,,1232567,3"));

    // changes in net property: kind 1 by default; a decrease is its negative amount in CSV
    EXPECT_TRUE(h.lines({"report", "net-property", "--csv"})
                    .contains(QStringLiteral("当期正味財産増加額,,,1234567,")));
    EXPECT_TRUE(h.lines({"report", "net-property", "--kind", "2", "--csv"})
                    .contains(QStringLiteral("当期正味財産減少額,,,-2000,")));
    EXPECT_TRUE(h.lines({"report", "net-property", "--kind", "2"})
                    .contains(QStringLiteral("          当期正味財産減少額\t\t\t▲2,000")));
    EXPECT_EQ(h.lines({"report", "inventory", "--kind", "2", "--csv"}).last(),
              QStringLiteral("正味財産,,,-2000,3"));

    // kinds a statement does not show
    QString err;
    EXPECT_EQ(h.run({"report", "net-property", "--kind", "99"}, nullptr, &err), 2);
    EXPECT_TRUE(err.contains("all-departments")) << err.toStdString();
    EXPECT_EQ(h.run({"report", "inventory", "--kind", "7"}, nullptr, &err), 2);
    EXPECT_EQ(h.run({"report", "budget", "--month", "1"}, nullptr, &err), 2);
}

TEST(SettlementCli, BudgetSetThenReport) {
    SettlementHome h;
    QString out;
    QString err;
    ASSERT_EQ(
        h.run({"budget", "set", "--key", "1,0,1,0,101", "--amount", "300,000", "--choose", "yes"},
              &out, &err),
        0)
        << err.toStdString();
    ASSERT_EQ(h.run({"budget", "set", "--kind", "2", "--key", "2,0,60,1,99", "--amount", "1000",
                     "--choose", "yes"}),
              0);
    QStringList kind1 = h.lines({"report", "budget", "--csv"});
    EXPECT_TRUE(kind1.contains(QStringLiteral("会費,300000,,,")));
    EXPECT_TRUE(kind1.contains(QStringLiteral("経常収入合計,,,300000,")));
    EXPECT_TRUE(kind1.contains(QStringLiteral("経常支出差額,,,300000,")));
    // the text form shows each line's key and choice
    kind1 = h.lines({"report", "budget", "--all"});
    EXPECT_TRUE(
        kind1.contains(QStringLiteral("            会費\t300,000\t\t\t\t1,0,1,0,101\t[x]")));
    EXPECT_TRUE(kind1.contains(QStringLiteral("            入会金\t\t\t\t\t1,0,2,0,101\t[ ]")));
    EXPECT_TRUE(h.lines({"report", "budget", "--kind", "2", "--csv"})
                    .contains(QStringLiteral("経常支出差額,,,-1000,")));

    // refusals: a line that is not the kind's, an amount that is none, a missing option
    EXPECT_EQ(h.run({"budget", "set", "--key", "2,0,60,1,99", "--amount", "5"}, &out, &err), 1);
    EXPECT_EQ(h.run({"budget", "set", "--key", "1,0,1,0,101", "--amount", "5円"}, &out, &err), 1);
    EXPECT_EQ(h.run({"budget", "set", "--key", "1,0,1,0,101"}, &out, &err), 2);
    EXPECT_TRUE(h.lines({"report", "budget", "--csv"}).contains(QStringLiteral("会費,300000,,,")));
}
