// Generated books: the same seed gives the same journal, the journal looks like a year of a
// non-profit organisation, the opening balances balance, and books that already hold figures
// are refused.

#include "fixture.h"

#include "books/core/journalsum.h"
#include "books/core/schema.h"
#include "slips/core/generator.h"
#include "slips/core/slip.h"

#include <QCryptographicHash>
#include <QDate>

#include <gtest/gtest.h>

using namespace sora;

namespace {

// A digest of every column the generator writes, row by row in id order.
QByteArray journalDigest(AppContext& ctx) {
    // Every value is hashed as UTF-8 text followed by '|', so neighbouring values cannot run
    // together: "12","3" and "1","23" hash differently. Only PASSWORDCHK=0 rows count. The journal
    // is read in id order, then the opening amounts of kinds 1 to 3.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    Statement st = ctx.books.db().prepare(QStringLiteral(
        "SELECT id_No, DenNo, Hizuke, Bumonid, Bumonid1, KariBun, KariSub, Kariid, Kari_KingakuC, "
        "KasiBun, KasiSub, Kasiid, Kasi_KingakuC, Tekiyou, Tourokubi, Kousinbi, FurikaeBetu, "
        "GyoNo, DelChk FROM SiwakeTable WHERE PASSWORDCHK=0 ORDER BY id_No"));
    while (st.step())
        for (int c = 0; c < st.columnCount(); ++c)
            hash.addData(st.value(c).toString().toUtf8() + '|');
    Statement k = ctx.books.db().prepare(QStringLiteral(
        "SELECT Kamokuid, KisyuKingaku_1, KisyuKingaku_2, KisyuKingaku_3 FROM KamokuTable "
        "WHERE PASSWORDCHK=0 ORDER BY Kamokuid"));
    while (k.step())
        for (int c = 0; c < k.columnCount(); ++c)
            hash.addData(k.value(c).toString().toUtf8() + '|');
    return hash.result();
}

// Returns how many rows the query yields, through QueryCount.
qint64 count(AppContext& ctx, const char* sql) {
    return ctx.books.QueryCount(QString::fromUtf8(sql));
}

struct Generated : ::testing::Test {
    soratest::BooksFixture f;
    AppContext& ctx = f.ctx;
    GenerateResult r;
    void SetUp() override {
        f.loadCaches();
        // Each test gets fresh books with caches loaded and then 3000 generated rows, using seed
        // 42 and 2 department kinds.
        r = GenerateBooks(ctx, 3000, 42, 2);
    }
};

} // namespace

TEST_F(Generated, SameSeedSameBooksOtherSeedOtherBooks) {
    // Two more sets of books are generated: one with the same arguments, which must hash the same,
    // and one with seed 43, which must hash differently.
    soratest::BooksFixture same;
    same.loadCaches();
    GenerateBooks(same.ctx, 3000, 42, 2);
    soratest::BooksFixture other;
    other.loadCaches();
    GenerateBooks(other.ctx, 3000, 43, 2);
    EXPECT_EQ(journalDigest(ctx), journalDigest(same.ctx));
    EXPECT_NE(journalDigest(ctx), journalDigest(other.ctx));
}

TEST_F(Generated, JournalOfAYear) {
    EXPECT_EQ(r.rows, 3000);
    EXPECT_EQ(count(ctx, "SELECT 1 FROM SiwakeTable WHERE PASSWORDCHK=0"), 3000);
    // Every slip has one of kinds 1 to 3, so the counts per kind add up to the reported slip
    // total.
    EXPECT_EQ(r.slipsOfKind[1] + r.slipsOfKind[2] + r.slipsOfKind[3], r.slips);

    // All three slip kinds, rows of no slip and trashed slips are there, as reported.
    for (int kind = 1; kind <= 3; ++kind) {
        EXPECT_GT(r.slipsOfKind[size_t(kind)], 0) << kind;
        // The distinct slip numbers of each kind must match what the generator reported for that
        // kind.
        EXPECT_EQ(ctx.books.QueryCount(QStringLiteral("SELECT DISTINCT DenNo FROM SiwakeTable "
                                                      "WHERE PASSWORDCHK=0 AND FurikaeBetu=?1"),
                                       {kind}),
                  r.slipsOfKind[size_t(kind)]);
    }
    EXPECT_GT(r.ledgerRows, 0);
    // Ledger rows belong to no slip: slip number, slip kind and line number are all 0.
    EXPECT_EQ(count(ctx, "SELECT 1 FROM SiwakeTable WHERE PASSWORDCHK=0 AND DenNo=0 AND "
                         "FurikaeBetu=0 AND GyoNo=0"),
              r.ledgerRows);
    // Trashed rows carry DelChk=1. Their count must equal trashedRows, and the GROUP BY query
    // below finds any slip mixing trashed and kept lines.
    EXPECT_GT(r.trashedSlips, 0);
    EXPECT_EQ(count(ctx, "SELECT 1 FROM SiwakeTable WHERE PASSWORDCHK=0 AND DelChk=1"),
              r.trashedRows);
    // A slip is trashed whole.
    EXPECT_EQ(count(ctx, "SELECT DenNo FROM SiwakeTable WHERE PASSWORDCHK=0 GROUP BY DenNo "
                         "HAVING MIN(DelChk)<>MAX(DelChk)"),
              0);

    // Slips of 1 to 10 lines, numbered from 1, lines numbered from 1; cash slips with cash on
    // their side.
    EXPECT_EQ(count(ctx, "SELECT DenNo FROM SiwakeTable WHERE PASSWORDCHK=0 AND DenNo>0 "
                         "GROUP BY DenNo HAVING COUNT(*)>10 OR MAX(GyoNo)<>COUNT(*)"),
              0);
    // At least one slip reaches the ten-line maximum.
    EXPECT_GT(count(ctx, "SELECT DenNo FROM SiwakeTable WHERE PASSWORDCHK=0 AND DenNo>0 "
                         "GROUP BY DenNo HAVING COUNT(*)=10"),
              0);
    // The highest slip number equals the reported slip count.
    EXPECT_EQ(ctx.books.db()
                  .scalar(QStringLiteral("SELECT MAX(DenNo) FROM SiwakeTable WHERE "
                                         "PASSWORDCHK=0"))
                  .toLongLong(),
              r.slips);
    // Kind-2 slips have cash (account 1) as the debit of every row, and kind-3 slips have it as
    // the credit.
    EXPECT_EQ(count(ctx, "SELECT 1 FROM SiwakeTable WHERE PASSWORDCHK=0 AND "
                         "((FurikaeBetu=2 AND Kariid<>1) OR (FurikaeBetu=3 AND Kasiid<>1))"),
              0);

    // Every row is complete, dated inside the period and positive; debit and credit differ.
    EXPECT_EQ(count(ctx, "SELECT 1 FROM SiwakeTable WHERE PASSWORDCHK=0 AND NOT (Hizuke BETWEEN "
                         "20240401 AND 20250331 AND Kari_KingakuC>0 AND "
                         "Kari_KingakuC=Kasi_KingakuC AND KariBun>0 AND KasiBun>0 AND "
                         "Kariid<>Kasiid AND Tekiyou<>'')"),
              0);
    // The cash account is on many rows, the bank accounts on many others.
    EXPECT_GT(count(ctx, "SELECT 1 FROM SiwakeTable WHERE PASSWORDCHK=0 AND (Kariid=1 OR "
                         "Kasiid=1)"),
              3000 / 3);
    // Cash must appear on over a third of the rows, and accounts 2 to 4 on over a fifth.
    EXPECT_GT(count(ctx, "SELECT 1 FROM SiwakeTable WHERE PASSWORDCHK=0 AND (Kariid IN (2,3,4) "
                         "OR Kasiid IN (2,3,4))"),
              3000 / 5);
    // Income and expenditure are booked to departments of both kinds, and some to none.
    for (int kind = 1; kind <= 2; ++kind)
        EXPECT_GT(
            ctx.books.QueryCount(QStringLiteral("SELECT 1 FROM SiwakeTable s JOIN BumonTable b ON "
                                                "b.Bumonid=s.Bumonid WHERE s.PASSWORDCHK=0 AND "
                                                "b.BumonBetu=?1 AND s.KariBun>=10"),
                                 {kind}),
            0)
            << kind;
    // Some rows passing the same KariBun>=10 filter are booked to no department (Bumonid 0).
    EXPECT_GT(count(ctx, "SELECT 1 FROM SiwakeTable WHERE PASSWORDCHK=0 AND Bumonid=0 AND "
                         "KariBun>=10"),
              0);
    EXPECT_EQ(r.kinds, 2);

    // Every entry is registered (and last changed) at the end of its month, the last month's at
    // the end of the period.
    Statement st = ctx.books.db().prepare(
        QStringLiteral("SELECT Hizuke, Tourokubi, Kousinbi FROM SiwakeTable WHERE PASSWORDCHK=0"));
    // months counts changes of month in the order the rows come back. The query has no ORDER BY,
    // so the count can exceed twelve, which is why the check below is a lower bound.
    int months = 0, lastMonth = 0;
    while (st.step()) {
        const QDate date = QDate::fromString(QString::number(st.intValue(0)), "yyyyMMdd");
        // The expected date is the last day of the entry's month, capped at the period end. For
        // example, 20240417 gives 20240430.
        const QDate end =
            std::min(date.addDays(date.daysInMonth() - date.day()),
                     QDate::fromString(QString::number(ctx.Seti.PeriodEnd), "yyyyMMdd"));
        const int expected = end.toString("yyyyMMdd").toInt();
        ASSERT_EQ(st.intValue(1), expected) << st.intValue(0);
        ASSERT_EQ(st.intValue(2), expected) << st.intValue(0);
        if (date.month() != lastMonth)
            ++months, lastMonth = date.month();
    }
    EXPECT_GE(months, 12);
}

// The load sets the daily sums aside; afterwards they are back and equal the journal, and every
// index of the journal is in place.
TEST_F(Generated, DailySumsAndIndexesAreBackAfterTheLoad) {
    // The journal lives in an attached database named by tables::Siwake. Each index its table
    // definition declares must appear once in that database's sqlite_master.
    Database& db = ctx.books.db();
    const QString master = QStringLiteral("SELECT 1 FROM %1.sqlite_master WHERE type='index' AND "
                                          "name=?1")
                               .arg(QuoteId(tables::Siwake));
    for (const IndexDef& ix : FindTableDef(tables::Siwake)->indexes)
        EXPECT_EQ(db.count(master, {ix.name}), 1) << ix.name.toStdString();
    ASSERT_TRUE(JournalSummaryReady(ctx.books));
    // Renders each summary row as its first seven values joined by commas, sorted by the first
    // four columns, so the two snapshots compare line by line.
    auto sums = [&] {
        QStringList rows;
        for (const Row& r : db.query(QStringLiteral("SELECT * FROM %1.%2 ORDER BY 1, 2, 3, 4")
                                         .arg(QuoteId(tables::Siwake), QuoteId(kJournalSumTable))))
            rows << r.values.at(0).toString() + QLatin1Char(',') + r.values.at(1).toString() +
                        QLatin1Char(',') + r.values.at(2).toString() + QLatin1Char(',') +
                        r.values.at(3).toString() + QLatin1Char(',') + r.values.at(4).toString() +
                        QLatin1Char(',') + r.values.at(5).toString() + QLatin1Char(',') +
                        r.values.at(6).toString();
        return rows;
    };
    const QStringList stored = sums();
    EXPECT_FALSE(stored.isEmpty());
    // Rebuilding the summary from the journal must reproduce exactly what the generation left in
    // place.
    RebuildJournalSummary(ctx.books);
    EXPECT_EQ(stored, sums());
}

TEST_F(Generated, OpeningBalancesBalanceForEveryKind) {
    // The caches are reloaded by the generator.
    bool any = false;
    // At least one account has a nonzero opening amount, yet the opening difference is 0 for every
    // kind from 1 to 10.
    for (const Kamokudata_Type& a : ctx.cache.accounts)
        for (qint64 v : a.KisyuKingaku)
            any = any || v != 0;
    EXPECT_TRUE(any);
    for (int kind = 1; kind <= 10; ++kind)
        EXPECT_EQ(ctx.cache.OpeningDifference[size_t(kind)], 0) << kind;
    EXPECT_NE(OpeningBalance(ctx, kCashAccount, 1), 0);
    EXPECT_NE(OpeningBalance(ctx, 2, 2), 0); // the main bank account of kind 2
}

TEST(Generate, MissingDepartmentKindsAreAddedAndBalanced) {
    soratest::BooksFixture f;
    f.loadCaches();
    // Asking for 4 kinds adds kinds 3 and 4 to the caches. Rows are booked to their departments,
    // and account 2 gets an opening amount in each of them.
    const GenerateResult r = GenerateBooks(f.ctx, 2000, 5, 4);
    EXPECT_EQ(r.kinds, 4);
    EXPECT_EQ(f.ctx.cache.kinds.size(), 4);
    for (int kind = 3; kind <= 4; ++kind) {
        EXPECT_GT(f.ctx.books.QueryCount(
                      QStringLiteral("SELECT 1 FROM SiwakeTable s JOIN BumonTable b ON "
                                     "b.Bumonid=s.Bumonid WHERE s.PASSWORDCHK=0 AND "
                                     "b.BumonBetu=?1"),
                      {kind}),
                  0)
            << kind;
        EXPECT_NE(OpeningBalance(f.ctx, 2, kind), 0) << kind;
    }
    for (int kind = 1; kind <= 10; ++kind)
        EXPECT_EQ(f.ctx.cache.OpeningDifference[size_t(kind)], 0) << kind;
}

TEST(Generate, RefusesBooksWithFiguresAndBadRequests) {
    struct Case {
        const char* what;
        qint64 rows;
        int kinds;
        bool slip;    // a slip is stored first
        bool opening; // an opening balance is entered first
    };
    // The refusals are: books holding a slip, books holding an opening amount, 0 rows, one row
    // more than kGenerateMaxRows, 0 kinds and 11 kinds. Each one throws GenerateError without
    // adding journal rows or kinds.
    const Case cases[] = {
        {"journal not empty", 100, 2, true, false},
        {"opening balance entered", 100, 2, false, true},
        {"no rows", 0, 2, false, false},
        {"too many rows", kGenerateMaxRows + 1, 2, false, false},
        {"no kind", 100, 0, false, false},
        {"eleven kinds", 100, 11, false, false},
    };
    for (const Case& c : cases) {
        soratest::BooksFixture f;
        f.loadCaches();
        AppContext& ctx = f.ctx;
        if (c.slip) {
            SlipLines lines;
            // Saves a one-line cash-receipt slip dated 20240410, with account 12 at 500 on both
            // sides.
            const int no = NewSlip(ctx, lines);
            SetLineAccount(lines[0], 2, *FindAccount(ctx, 12));
            lines[0].Kari_KingakuC = lines[0].Kasi_KingakuC = 500;
            SaveSlip(ctx, lines, no, kSlipCashReceipt, 20240410);
        }
        if (c.opening) {
            // Puts an opening amount in kind 3 of account 2, a kind the fixture's caches do not
            // hold, and reloads the cache.
            ctx.books.ExecSql(
                QStringLiteral("UPDATE KamokuTable SET KisyuKingaku_3=?1 WHERE Kamokuid=2"),
                {1000});
            LoadAccounts(ctx);
        }
        const qint64 before = count(ctx, "SELECT 1 FROM SiwakeTable WHERE PASSWORDCHK=0");
        EXPECT_THROW(GenerateBooks(ctx, c.rows, 1, c.kinds), GenerateError) << c.what;
        EXPECT_EQ(count(ctx, "SELECT 1 FROM SiwakeTable WHERE PASSWORDCHK=0"), before) << c.what;
        EXPECT_EQ(ctx.cache.kinds.size(), 2) << c.what;
    }
}
