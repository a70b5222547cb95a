// Start-up, the info command and saving a slip on a journal of many rows: none of them may read
// the whole journal. Measured in steps of SQLite's virtual machine per statement, never in time:
// a statement that visits every journal row takes at least one step per row.

#include "books/core/books.h"
#include "books/core/context.h"
#include "cli/cli.h"
#include "cli/cli_support.h"
#include "core/fixture.h"
#include "slips/core/slip.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QDir>
#include <QTemporaryDir>
#include <QTextStream>

using namespace sora;

namespace {

struct Heaviest {
    qint64 steps = 0;
    QString sql;
};
Heaviest gHeaviest;

int onProfile(unsigned, void*, void* statement, void*) {
    auto* st = static_cast<sqlite3_stmt*>(statement);
    const qint64 steps = sqlite3_stmt_status(st, SQLITE_STMTSTATUS_VM_STEP, 0);
    if (steps > gHeaviest.steps)
        gHeaviest = {steps, QString::fromUtf8(sqlite3_sql(st))};
    return 0;
}

int watchConnection(sqlite3* db, const char**, const sqlite3_api_routines*) {
    sqlite3_trace_v2(db, SQLITE_TRACE_PROFILE, onProfile, nullptr);
    return SQLITE_OK;
}

// Records the heaviest statement of every connection opened while it lives.
struct StepWatch {
    StepWatch() {
        gHeaviest = {};
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(watchConnection));
    }
    ~StepWatch() { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(watchConnection)); }
    Heaviest take() {
        const Heaviest h = gHeaviest;
        gHeaviest = {};
        return h;
    }
};

QString runCli(const QString& home, const QStringList& args) {
    QString out;
    QString err;
    QTextStream o(&out);
    QTextStream e(&err);
    const int rc = RunCli(QStringList{"--home", home} + args, o, e, QDir::currentPath());
    o.flush();
    e.flush();
    EXPECT_EQ(rc, 0) << err.toStdString();
    return out;
}

constexpr int kRows = 20000; // every tenth row trashed

} // namespace

TEST(JournalScans, StartUpInfoAndSavingASlipReadNoJournalInFull) {
    QTemporaryDir home;
    soratest::CopySeedFiles(home.path());
    runCli(home.path(), {"init", "--start", "20240401"});
    {
        Database db;
        db.open(QDir(home.path()).filePath("dat/2024/SiwakeTable.dat"));
        db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<?1) "
                "INSERT INTO SiwakeTable (DenNo, GyoNo, Hizuke, Bumonid, Bumonid1, KariBun, "
                "KariSub, Kariid, Kari_KingakuC, KasiBun, KasiSub, Kasiid, Kasi_KingakuC, DelChk, "
                "PASSWORDCHK) SELECT i, 1, 20240401 + i % 28, 1, 1, 1, 0, 1, 1000, 11, 0, 50, "
                "1000, i % 10 = 0, 0 FROM n",
                {kRows});
    }

    StepWatch watch;
    // The first start-up after the rows came in may still build what it keeps; the next ones
    // must find everything in place.
    runCli(home.path(), {"info"});
    watch.take();
    const QString info = runCli(home.path(), {"info"});
    EXPECT_TRUE(info.contains(QStringLiteral("journal: %1\n").arg(kRows - kRows / 10)))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("trash: %1\n").arg(kRows / 10))) << info.toStdString();
    Heaviest h = watch.take();
    EXPECT_LT(h.steps, kRows) << h.sql.toStdString();

    ScriptedPrompter prompter;
    AppContext ctx(home.path(), &prompter);
    CliOpenBooks(ctx);
    watch.take();
    SlipLines lines;
    const int no = NewSlip(ctx, lines);
    EXPECT_EQ(no, kRows + 1);
    const Kamokudata_Type* cash = FindAccount(ctx, kCashAccount);
    ASSERT_NE(cash, nullptr);
    const Kamokudata_Type* other = nullptr;
    for (const Kamokudata_Type& a : ctx.cache.accounts)
        if (!other && a.Kamokuid != kCashAccount && a.KamokuBun > 0)
            other = &a;
    ASSERT_NE(other, nullptr);
    SetLineDepartment(lines[0], nullptr);
    SetLineAccount(lines[0], 0, *other);
    SetLineAccount(lines[0], 1, *cash);
    lines[0].Kari_KingakuC = lines[0].Kasi_KingakuC = 500;
    SaveSlip(ctx, lines, no, kSlipTransfer, 20240501);
    h = watch.take();
    EXPECT_LT(h.steps, kRows) << h.sql.toStdString();
    EXPECT_EQ(ctx.books.db().count("SELECT 1 FROM SiwakeTable WHERE DenNo=?1", {no}), 1);

    // The watch itself sees a statement that does read every row.
    ctx.books.db().scalar("SELECT SUM(Kari_KingakuC) FROM SiwakeTable");
    EXPECT_GE(watch.take().steps, kRows);
}

TEST(JournalScans, JournalTransactionLocksOtherFilesOnlyWhenWritten) {
    soratest::BooksFixture f;
    Database& db = f.ctx.books.db();
    sqlite3* h = db.handle();
    const qint64 accounts = db.count("SELECT 1 FROM KamokuTable");
    {
        Transaction tx(db, tables::Siwake, tables::Siwake);
        EXPECT_EQ(sqlite3_txn_state(h, "SiwakeTable"), SQLITE_TXN_WRITE);
        EXPECT_EQ(sqlite3_txn_state(h, "KamokuTable"), SQLITE_TXN_NONE);
        db.exec("INSERT INTO SiwakeTable (DenNo, DelChk, PASSWORDCHK) VALUES (1, 0, 0)");
        db.exec("DELETE FROM KamokuTable WHERE PASSWORDCHK=0");
        EXPECT_EQ(sqlite3_txn_state(h, "KamokuTable"), SQLITE_TXN_WRITE);
    } // not committed: both files roll back together
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(db.count("SELECT 1 FROM SiwakeTable WHERE PASSWORDCHK=0"), 0);
    EXPECT_EQ(db.count("SELECT 1 FROM KamokuTable"), accounts);

    EXPECT_THROW(Transaction(db, tables::Siwake, QStringLiteral("NoSuchTable")), DbError);
    EXPECT_FALSE(db.inTransaction());
}
