// The command-line ledger and journal book on a small data folder.

#include "fixture.h"

#include "books/core/context.h"
#include "cli/cli_books.h"
#include "cli/cli_init.h"
#include "cli/cli_support.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

using namespace sora;

namespace {

// Each fixture gets its own temporary data folder: seed files, books started 1 April 2024, four
// journal rows and an opening cash balance of 100,000.
struct CliFixture {
    QTemporaryDir dir;

    CliFixture() {
        soratest::CopySeedFiles(dir.path());
        ScriptedPrompter prompter;
        AppContext ctx(dir.path(), &prompter);
        InitRequest req;
        req.start = 20240401;
        // A non-empty result from InitBooks is treated as failure and aborts the fixture.
        if (!InitBooks(ctx, req).isEmpty())
            throw std::runtime_error("init failed");
        // The parameters fill slip, date, department (both columns), debit id, credit id, one
        // amount for both sides, kind, line and description. The account groups are looked up from
        // the account table.
        Database& db = ctx.books.db();
        const QString insert = QStringLiteral(
            "INSERT INTO SiwakeTable (Tourokubi, Kousinbi, DenNo, Hizuke, Bumonid, Bumonid1, "
            "KariBun, KariSub, Kariid, KasiBun, KasiSub, Kasiid, Kari_KingakuC, Kasi_KingakuC, "
            "FurikaeBetu, GyoNo, DelChk, PASSWORDCHK, Tekiyou) VALUES (20240401, 20240401, ?1, "
            "?2, ?3, ?3, (SELECT KamokuBun FROM KamokuTable WHERE Kamokuid=?4), 0, ?4, "
            "(SELECT KamokuBun FROM KamokuTable WHERE Kamokuid=?5), 0, ?5, ?6, ?6, ?7, ?8, 0, 0, "
            "?9)");
        // cash 1, dues 35 (会費収入), supplies 47 (消耗品費)
        db.exec(insert, {0, 20240405, 0, 1, 35, 12000, 0, 0, QStringLiteral("会費, 4月")});
        // Slip 3 has two lines in department 8, with supplies on the debit side and cash on the
        // credit side, totalling 1,500 plus 500.
        db.exec(insert, {3, 20240410, 8, 47, 1, 1500, 3, 1, QStringLiteral("文具")});
        db.exec(insert, {3, 20240410, 8, 47, 1, 500, 3, 2, QString()});
        db.exec(insert, {0, 20240502, 0, 1, 35, 700, 0, 0, QString()});
        db.exec(QStringLiteral("UPDATE KamokuTable SET KisyuKingaku_1=100000 WHERE Kamokuid=1"));
    }

    // Runs a command on a fresh context, as the program does.
    QString run(int (*command)(AppContext&, const QStringList&, QTextStream&),
                const QStringList& args) {
        // A fresh context per command makes each run reopen the books from disk. A non-zero exit
        // code fails the test.
        ScriptedPrompter prompter;
        AppContext ctx(dir.path(), &prompter);
        QString text;
        QTextStream out(&text);
        EXPECT_EQ(command(ctx, args, out), 0);
        out.flush();
        return text;
    }
};

} // namespace

// Cash for April: 100,000 plus 12,000 gives 112,000, less 1,500 gives 110,500, less 500 gives
// 110,000. The totals line is 12,000 debit, 2,000 credit and 10,000 net.
TEST(LedgerCli, LedgerAsCsvWithPlainAmounts) {
    CliFixture f;
    EXPECT_EQ(f.run(CliLedger, {"--account", "1", "--csv"}),
              "date,slip,department,counter_account,description,debit,credit,balance\n"
              ",,,,前期残高,,,100000\n"
              "20240405,,,会費収入,\"会費, 4月\",12000,0,112000\n"
              "20240410,3,まちづくり推進事業,消耗品費,文具,0,1500,110500\n"
              "20240410,3,まちづくり推進事業,消耗品費,,0,500,110000\n"
              ",,,,合計金額,12000,2000,10000\n");
    // Cash in May restricted to department 8 has no rows, and its brought-forward line reads 0.
    EXPECT_EQ(f.run(CliLedger, {"--account", "1", "--month", "2", "--dept", "dept:8", "--csv"}),
              "date,slip,department,counter_account,description,debit,credit,balance\n"
              ",,,,前月残高,,,0\n"
              ",,,,合計金額,0,0,0\n");
    const QString year = f.run(CliLedger, {"--account", "35", "--year", "--csv"});
    // Over the whole year, the dues account collects 12,000 plus 700, so the May line closes at
    // 12,700.
    EXPECT_TRUE(year.contains("20240502,,,現金,,0,700,12700\n")) << year.toStdString();
}

TEST(LedgerCli, LedgerTable) {
    CliFixture f;
    // The table prints three header lines. The brought-forward line is at index 5, the first entry
    // at 6 and the totals at 9, with amounts using thousands separators.
    const QString text = f.run(CliLedger, {"--account", "1", "--dept", "kind:1"});
    const QStringList lines = text.split('\n');
    ASSERT_GE(lines.size(), 9);
    EXPECT_EQ(lines.at(0), "元帳  流動資産 現金");
    EXPECT_EQ(lines.at(1), "部門  特定非営利活動に係る事業 (全て)");
    EXPECT_EQ(lines.at(2), "期間  今期 2024年04月01日～2024年04月30日");
    EXPECT_TRUE(lines.at(5).contains("前期残高"));
    EXPECT_TRUE(lines.at(5).endsWith("100,000"));
    EXPECT_TRUE(lines.at(6).startsWith("2024/04/05"));
    EXPECT_TRUE(lines.at(6).contains(QRegularExpression("会費収入 +会費, 4月 +12,000 +112,000$")))
        << lines.at(6).toStdString();
    EXPECT_TRUE(lines.at(9).contains("合計金額"));
    EXPECT_TRUE(lines.at(9).endsWith("10,000"));
}

TEST(LedgerCli, JournalAsCsv) {
    CliFixture f;
    // Only April rows appear. The kind column reads 直接入力 for the kind-0 row and 出金 for the kind-3
    // slip lines.
    EXPECT_EQ(f.run(CliJournal, {"--month", "1", "--csv"}),
              "date,slip,department,debit_account,credit_account,description,amount,kind\n"
              "20240405,,,現金,会費収入,\"会費, 4月\",12000,直接入力\n"
              "20240410,3,まちづくり推進事業,消耗品費,現金,文具,1500,出金\n"
              "20240410,3,まちづくり推進事業,消耗品費,現金,,500,出金\n");
}

TEST(LedgerCli, BadOptionsAreUsageErrors) {
    CliFixture f;
    const QVector<QStringList> bad{
        {},
        {"--account", "1", "--month", "13"},
        {"--account", "1", "--year", "--month", "2"},
        {"--account", "1", "--dept", "floor:1"},
        {"--account", "1", "--dept", "dept:999"},
        {"--account", "9999"},
        {"--account", "1", "--next", "--month", "4"},
    };
    // Every refused argument set runs on its own fresh context and must throw a usage error
    // instead of returning a code.
    for (const QStringList& args : bad) {
        ScriptedPrompter prompter;
        AppContext ctx(f.dir.path(), &prompter);
        QString text;
        QTextStream out(&text);
        EXPECT_THROW(CliLedger(ctx, args, out), CliUsageError) << args.join(' ').toStdString();
    }
    {
        ScriptedPrompter prompter;
        AppContext ctx(f.dir.path(), &prompter);
        QString text;
        QTextStream out(&text);
        EXPECT_THROW(CliJournal(ctx, {"--year"}, out), CliUsageError);
    }
    ScriptedPrompter prompter;
    AppContext ctx(f.dir.path(), &prompter);
    // The print preparation for April cash sets the report family and hands over three ledger
    // lines.
    EXPECT_TRUE(CliPrepareLedgerPrint(ctx, {"--account", "1", "--month", "1"}));
    EXPECT_EQ(ctx.hand.ReportFamily, "元帳");
    EXPECT_EQ(ctx.hand.LedgerPrintLines.size(), 3);
}
