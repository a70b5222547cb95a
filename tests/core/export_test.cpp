// The journal written for other programs: the CSV of slips reads back into the same figures,
// and the ledger journal holds the live rows and opening balances in the form the ledger tools
// read (checked with the tools themselves where they are installed).

#include "fixture.h"

#include "books_reports/core/aggregation.h"
#include "books_reports/core/monthly_statements.h"
#include "books_reports/core/trial_balance.h"
#include "cli/cli_data.h"
#include "cli/cli_init.h"
#include "cli/cli_support.h"
#include "slips/core/export.h"
#include "slips/core/generator.h"
#include "slips/core/slip.h"
#include "slips/core/slipimport.h"

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

using namespace sora;

namespace {

// A failed open records a test failure but still returns, giving an empty string.
QString readUtf8(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

// Debit and credit totals of every account over the live journal, and the rows of each kind.
QMap<QString, qint64> accountTotals(AppContext& ctx) {
    QMap<QString, qint64> totals;
    // Keys name side, account id and department, such as debit 2 dept 0; only rows with
    // PASSWORDCHK and DelChk 0 count, and the third part counts rows per FurikaeBetu.
    for (const Row& r : ctx.books.db().query(QStringLiteral(
             "SELECT 'debit ' || Kariid || ' dept ' || Bumonid, SUM(Kari_KingakuC) FROM "
             "SiwakeTable WHERE PASSWORDCHK=0 AND DelChk=0 GROUP BY Kariid, Bumonid UNION ALL "
             "SELECT 'credit ' || Kasiid || ' dept ' || Bumonid1, SUM(Kasi_KingakuC) FROM "
             "SiwakeTable WHERE PASSWORDCHK=0 AND DelChk=0 GROUP BY Kasiid, Bumonid1 UNION ALL "
             "SELECT 'rows of kind ' || FurikaeBetu, COUNT(*) FROM SiwakeTable WHERE "
             "PASSWORDCHK=0 AND DelChk=0 GROUP BY FurikaeBetu")))
        totals.insert(r.values.at(0).toString(), r.values.at(1).toLongLong());
    return totals;
}

// The closing balance of every account for the year in its debit sense, named as the ledger
// journal names it.
QMap<QString, qint64> trialBalance(AppContext& ctx) {
    QMap<QString, qint64> out;
    // The year spans the period set in the settings.
    const DateRange year{ctx.Seti.PeriodStart, ctx.Seti.PeriodEnd};
    for (const TrialBalanceLine& l : TrialBalanceLines(ctx, year, 99)) {
        // Carried amount plus movement in the account's natural sense; a credit-natured account
        // carried 100 with debit 30 and credit 80 closes at 100 + 50 = 150 and is stored as -150.
        const qint64 closing =
            l.carried + (l.debitNatured ? l.debit - l.credit : l.credit - l.debit);
        // Zero balances are left out, so the expected map holds only accounts with a balance.
        if (closing != 0)
            out.insert(LedgerAccountName(ctx, l.account), l.debitNatured ? closing : -closing);
    }
    return out;
}

QVector<QStringList> gridRows(const ReportGrid& grid) {
    QVector<QStringList> rows;
    for (int r = 0; r < grid.rowCount(); ++r)
        rows.push_back(grid.row(r));
    return rows;
}

// SetUp loads the caches before each test; file places outputs in the fixture's temporary folder.
struct Exported : ::testing::Test {
    soratest::BooksFixture f;
    AppContext& ctx = f.ctx;
    void SetUp() override { f.loadCaches(); }
    QString file(const char* name) { return f.dir.filePath(QString::fromUtf8(name)); }
};

} // namespace

TEST_F(Exported, CsvImportsIntoAnEmptyDataSetWithTheSameFigures) {
    GenerateBooks(ctx, 2500, 11, 2);
    // Counts live rows with slip number 0, which belong to no slip; at least one is needed so
    // their conversion on import is exercised.
    const qint64 ledgerRows = ctx.books.QueryCount(
        QStringLiteral("SELECT 1 FROM SiwakeTable WHERE PASSWORDCHK=0 AND DelChk=0 AND DenNo=0"));
    ASSERT_GT(ledgerRows, 0);
    const ExportResult e = ExportImportCsv(ctx, file("slips.csv"));
    // The export must write every live row, those in slips and those outside any slip alike.
    EXPECT_EQ(e.rows, ctx.books.QueryCount(QStringLiteral(
                          "SELECT 1 FROM SiwakeTable WHERE PASSWORDCHK=0 AND DelChk=0")));

    // A second, empty set of books receives the import.
    soratest::BooksFixture empty;
    empty.loadCaches();
    const ImportResult r = ImportSlipsCsv(empty.ctx, file("slips.csv"));
    ASSERT_TRUE(r.ok) << r.message().toStdString();
    EXPECT_EQ(r.rows, e.rows);
    // Each exported transaction must come back as one slip.
    EXPECT_EQ(r.slips, e.transactions);

    // Rows of no slip come back as one-line transfer slips; everything else as it was.
    QMap<QString, qint64> expected = accountTotals(ctx);
    // Kind-0 rows return as kind 1: with 40 of kind 0 and 300 of kind 1 the expectation becomes
    // 340 of kind 1, and take drops the kind-0 key.
    expected[QStringLiteral("rows of kind 1")] += expected.take(QStringLiteral("rows of kind 0"));
    EXPECT_EQ(accountTotals(empty.ctx), expected);

    // The reports built from the journal alone are identical.
    const DateRange year{20240401, 20250331};
    EXPECT_EQ(gridRows(IncomeStatementGrid(empty.ctx, year, 99, false)),
              gridRows(IncomeStatementGrid(ctx, year, 99, false)));
    EXPECT_EQ(gridRows(BusinessListRows(empty.ctx, year, 1).grid),
              gridRows(BusinessListRows(ctx, year, 1).grid));
}

TEST_F(Exported, CsvWritesControlCharactersOfDescriptionsAsBlanks) {
    // The description holds a newline, a comma, a carriage return, a tab and a NUL.
    ctx.books.ExecSql(
        QStringLiteral(
            "INSERT INTO SiwakeTable (DenNo, Hizuke, Bumonid, Bumonid1, KariBun, Kariid, KasiBun, "
            "Kasiid, Kari_KingakuC, Kasi_KingakuC, FurikaeBetu, GyoNo, DelChk, PASSWORDCHK, "
            "Tekiyou) "
            "VALUES (1, 20240402, 0, 0, 1, 2, 16, 77, 12, 12, 1, 1, 0, 0, ?1)"),
        {QStringLiteral("two\nlines,\r\t") + QChar(0) + QStringLiteral("end")});
    ExportImportCsv(ctx, file("slips.csv"));
    // Each of the newline, carriage return, tab and NUL becomes one blank while the comma stays,
    // giving "two lines," then three blanks and "end"; the field is quoted because it holds a
    // comma.
    EXPECT_TRUE(readUtf8(file("slips.csv")).endsWith(QStringLiteral(",\"two lines,   end\"\r\n")));

    soratest::BooksFixture empty;
    empty.loadCaches();
    // The blanked file must still import as a single row.
    const ImportResult r = ImportSlipsCsv(empty.ctx, file("slips.csv"));
    EXPECT_TRUE(r.ok) << r.message().toStdString();
    EXPECT_EQ(r.rows, 1);
}

TEST_F(Exported, LedgerJournalHoldsOpeningBalancesAndLiveRows) {
    // Account 1 gets 50000 and 20000 in two balance columns, shown together as 70000; account 25
    // gets 60000, so 70000 - 60000 leaves 10000 open, posted as -10000 to the difference account.
    ctx.books.ExecSql(QStringLiteral("UPDATE KamokuTable SET KisyuKingaku_1=?1 WHERE Kamokuid=?2"),
                      {50000, 1});
    ctx.books.ExecSql(QStringLiteral("UPDATE KamokuTable SET KisyuKingaku_2=?1 WHERE Kamokuid=?2"),
                      {20000, 1});
    ctx.books.ExecSql(QStringLiteral("UPDATE KamokuTable SET KisyuKingaku_1=?1 WHERE Kamokuid=?2"),
                      {60000, 25});
    // Reloads the accounts so the cache sees the new balances.
    LoadAccounts(ctx);
    const BumonData_r& dept = ctx.cache.departments.first();

    SlipLines lines;
    // The number NewSlip returns is the slip number, and it appears in parentheses on the exported
    // transaction.
    const int kept = NewSlip(ctx, lines);
    SetLineDepartment(lines[0], &dept);
    SetLineAccount(lines[0], 2, *FindAccount(ctx, 35));
    lines[0].Kari_KingakuC = lines[0].Kasi_KingakuC = 3000;
    // The double space becomes one space, the semicolon a full-width one and the tab a space,
    // since a semicolon would start a comment in the ledger format.
    lines[0].Tekiyou = QStringLiteral("会費  4月分;\t前納");
    SaveSlip(ctx, lines, kept, kSlipCashReceipt, 20240405);
    const int trashed = NewSlip(ctx, lines);
    SetLineAccount(lines[0], 2, *FindAccount(ctx, 35));
    lines[0].Kari_KingakuC = lines[0].Kasi_KingakuC = 999;
    SaveSlip(ctx, lines, trashed, kSlipCashReceipt, 20240406);
    // The trashed slip's amount, 999, must not appear anywhere in the journal.
    TrashSlip(ctx, trashed);
    // A raw row with slip number 0 and kind 0, belonging to no slip; it exports as a transaction
    // of its own dated before the slip.
    ctx.books.ExecSql(QStringLiteral(
        "INSERT INTO SiwakeTable (DenNo, Hizuke, Bumonid, Bumonid1, KariBun, Kariid, KasiBun, "
        "Kasiid, Kari_KingakuC, Kasi_KingakuC, FurikaeBetu, GyoNo, DelChk, PASSWORDCHK, Tekiyou) "
        "VALUES (0, 20240402, 0, 0, 1, 2, 16, 77, 12, 12, 0, 0, 0, 0, '')"));

    const ExportResult e = ExportLedgerJournal(ctx, file("books.journal"));
    // Two rows, the kept slip's line and the raw row, and three transactions, those two plus the
    // opening balances.
    EXPECT_EQ(e.rows, 2);
    EXPECT_EQ(e.transactions, 3);
    const QString text = readUtf8(file("books.journal"));
    // Opening balances of all kinds together, debit-natured positive; net property (credit
    // natured) negative; the difference the books leave open goes to an account of its own.
    const QString opening = QStringLiteral("2024-04-01 期首残高\n"
                                           "    流動資産:現金  JPY 70000\n"
                                           "    流動負債:未払金  JPY -60000\n"
                                           "    期首残高差額  JPY -10000\n\n");
    EXPECT_TRUE(text.contains(opening)) << text.toStdString();
    const QString slip = QStringLiteral("2024-04-05 (%1) 会費 4月分； 前納\n"
                                        "    ; 部門: %2\n"
                                        "    流動資産:現金  JPY 3000\n"
                                        "    経常収入:会費収入  JPY -3000\n\n")
                             .arg(kept)
                             .arg(dept.BumonName);
    EXPECT_TRUE(text.contains(slip)) << text.toStdString();
    const QString ledgerRow = QStringLiteral("2024-04-02 (元帳)\n"
                                             "    流動資産:普通預金  JPY 12\n"
                                             "    その他の収入:受取利息  JPY -12\n\n");
    EXPECT_TRUE(text.contains(ledgerRow)) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("999")));
    // Rows come in date order.
    EXPECT_LT(text.indexOf(QStringLiteral("2024-04-02")),
              text.indexOf(QStringLiteral("2024-04-05")));
}

TEST_F(Exported, AccountNamesAreSafeForTheLedgerFormat) {
    // A colon in a name would split the account path and a double space would end it in the ledger
    // format; the cases show both replaced.
    ctx.books.ExecSql(QStringLiteral("UPDATE KamokuTable SET KamokuName=?1 WHERE Kamokuid=3"),
                      {QStringLiteral("当座:預金  A")});
    ctx.books.ExecSql(QStringLiteral("UPDATE KamokuTable SET KamokuName=?1 WHERE Kamokuid=5"),
                      {QStringLiteral("普通預金")});
    LoadAccounts(ctx);
    const struct {
        int id;
        const char* name;
    } cases[] = {
        {1, "流動資産:現金"},         {3, "流動資産:当座：預金 A"},
        {2, "流動資産:普通預金 (2)"}, // two accounts of one category with one name
        {5, "流動資産:普通預金 (5)"}, {35, "経常収入:会費収入"},
        {999, "不明:科目999"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LedgerAccountName(ctx, c.id), QString::fromUtf8(c.name)) << c.id;
}

TEST_F(Exported, LedgerToolsReadTheJournalWithTheTrialBalanceFigures) {
    const QString ledger = QStandardPaths::findExecutable(QStringLiteral("ledger"));
    const QString hledger = QStandardPaths::findExecutable(QStringLiteral("hledger"));
    // With neither tool on the path the test is skipped rather than failed.
    if (ledger.isEmpty() && hledger.isEmpty())
        GTEST_SKIP() << "neither ledger nor hledger is installed";
    GenerateBooks(ctx, 1500, 3, 2);
    ExportLedgerJournal(ctx, file("books.journal"));
    const QMap<QString, qint64> expected = trialBalance(ctx);
    ASSERT_FALSE(expected.isEmpty());

    struct Tool {
        QString program;
        QStringList args;
    };
    QVector<Tool> tools;
    // The balance format prints the account, a tab and the total's quantity without commodity.
    if (!ledger.isEmpty())
        tools.push_back({ledger,
                         {QStringLiteral("-f"), file("books.journal"), QStringLiteral("balance"),
                          QStringLiteral("--flat"), QStringLiteral("--no-total"),
                          QStringLiteral("--balance-format"),
                          QStringLiteral("%(account)\t%(quantity(display_total))\n")}});
    // hledger prints CSV with quoted fields and a header row.
    if (!hledger.isEmpty())
        tools.push_back({hledger,
                         {QStringLiteral("-f"), file("books.journal"), QStringLiteral("balance"),
                          QStringLiteral("--flat"), QStringLiteral("--no-total"),
                          QStringLiteral("-O"), QStringLiteral("csv")}});
    for (const Tool& t : tools) {
        QProcess p;
        p.start(t.program, t.args);
        ASSERT_TRUE(p.waitForFinished(60000)) << t.program.toStdString();
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        QMap<QString, qint64> got;
        // Quotes and the JPY commodity are stripped, then the first tab or comma splits account
        // from amount; the header line and lines without a separator are skipped.
        for (QString line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
            // ledger: "account<TAB>amount"; hledger CSV: "\"account\",\"JPY amount\"".
            line.remove(QLatin1Char('"')).replace(QLatin1String("JPY"), QString());
            const int sep = int(line.indexOf(QRegularExpression(QStringLiteral("[\t,]"))));
            if (sep <= 0 || line.startsWith(QLatin1String("account")))
                continue;
            // A value with text left in it would parse as 0 and fail the comparison.
            got.insert(line.left(sep), line.mid(sep + 1).trimmed().toLongLong());
        }
        EXPECT_EQ(got, expected) << t.program.toStdString();
    }
}

TEST(ExportCli, GenerateAndExportCommands) {
    QTemporaryDir dir;
    soratest::CopySeedFiles(dir.path());
    {
        ScriptedPrompter prompter;
        AppContext ctx(dir.path(), &prompter);
        InitRequest req;
        req.start = 20240401;
        ASSERT_TRUE(InitBooks(ctx, req).isEmpty());
    }
    // Each run gets a fresh prompter and context and returns everything the command wrote.
    auto run = [&](int (*command)(AppContext&, const QStringList&, QTextStream&),
                   const QStringList& args) {
        ScriptedPrompter prompter;
        AppContext ctx(dir.path(), &prompter);
        QString text;
        QTextStream out(&text);
        command(ctx, args, out);
        out.flush();
        return text;
    };
    const QString journal = dir.filePath(QStringLiteral("out.journal"));
    const QString csv = dir.filePath(QStringLiteral("out.csv"));
    EXPECT_TRUE(run(CliGenerate, {QStringLiteral("--rows"), QStringLiteral("700"),
                                  QStringLiteral("--seed"), QStringLiteral("9")})
                    .startsWith(QStringLiteral("generated 700 row(s)")));
    EXPECT_TRUE(run(CliExport, {QStringLiteral("--format"), QStringLiteral("ledger"),
                                QStringLiteral("-o"), journal})
                    .startsWith(QStringLiteral("exported ")));
    EXPECT_TRUE(run(CliExport,
                    {QStringLiteral("--format"), QStringLiteral("csv"), QStringLiteral("-o"), csv})
                    .startsWith(QStringLiteral("exported ")));
    EXPECT_TRUE(readUtf8(journal).contains(QStringLiteral("期首残高")));
    EXPECT_TRUE(readUtf8(csv).contains(QStringLiteral("slip,date,kind,dept,debit,credit")));

    // A second generation on books that now hold figures is refused; bad options are usage
    // errors.
    EXPECT_THROW(run(CliGenerate, {QStringLiteral("--rows"), QStringLiteral("10")}), GenerateError);
    // Each must throw CliUsageError: no options, zero rows, --kinds 11, an unknown format, and an
    // export with no output path.
    const struct {
        int (*command)(AppContext&, const QStringList&, QTextStream&);
        QStringList args;
    } bad[] = {
        {CliGenerate, {}},
        {CliGenerate, {QStringLiteral("--rows"), QStringLiteral("0")}},
        {CliGenerate,
         {QStringLiteral("--rows"), QStringLiteral("10"), QStringLiteral("--kinds"),
          QStringLiteral("11")}},
        {CliExport, {QStringLiteral("--format"), QStringLiteral("qif"), QStringLiteral("-o"), csv}},
        {CliExport, {QStringLiteral("--format"), QStringLiteral("csv")}},
    };
    for (const auto& b : bad)
        EXPECT_THROW(run(b.command, b.args), CliUsageError) << b.args.join(' ').toStdString();
}
