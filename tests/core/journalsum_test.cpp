// The daily sums of the journal: kept equal to the journal by its triggers through inserts,
// changes, trashing and deletion, read by the statements' sums with the same results as summing
// the journal itself, paused and rebuilt for bulk loads.

#include "monthly_fixture.h"

#include "books/core/journalsum.h"
#include "books/core/money.h"
#include "books/core/sqlite_db.h"
#include "books_reports/core/report_common.h"

#include <gtest/gtest.h>

#include <random>

using namespace sora;
using soratest::ReportBooks;

namespace {

// Every grouping of both sides over a few department scopes, as text, read from wherever
// SideSums reads.
QStringList allSums(ReportBooks& b) {
    QStringList out;
    const QVector<int> accounts = AccountsOf(b.ctx, {}, 99);
    const QVector<ReportScope> scopes{ReportScope::All(), ReportScope::OfKind(1),
                                      ReportScope::OfKind(2),
                                      ReportScope{ReportScope::Level::Department, 0, 0, 0, 8},
                                      ReportScope{ReportScope::Level::SubGroup, 0, 0, 0, 0}};
    for (const ReportScope& scope : scopes) {
        const DeptFilter f = ScopeDepartments(b.ctx, scope);
        for (Side side : {Side::Debit, Side::Credit})
            for (int grouping : {0, kSumByDate, kSumByDepartment, kSumByDate | kSumByDepartment})
                for (bool own : {false, true}) {
                    QVector<SideSum> sums =
                        SideSums(b.ctx, side, 20240401, 20240630, f, accounts, grouping, own);
                    std::sort(sums.begin(), sums.end(), [](const SideSum& x, const SideSum& y) {
                        return std::tie(x.account, x.date, x.department) <
                               std::tie(y.account, y.date, y.department);
                    });
                    for (const SideSum& s : sums)
                        out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
                                   .arg(ReportScopeKey(scope))
                                   .arg(int(side))
                                   .arg(grouping)
                                   .arg(own)
                                   .arg(s.account)
                                   .arg(s.date)
                                   .arg(s.department)
                                   .arg(s.amount);
                }
    }
    return out;
}

// The same sums read from the journal itself: the triggers are removed for the reading and put
// back by a rebuild afterwards.
QStringList journalSums(ReportBooks& b) {
    Database& db = b.ctx.books.db();
    Transaction tx(db);
    JournalSummaryPause pause(b.ctx.books);
    EXPECT_FALSE(JournalSummaryReady(b.ctx.books));
    const QStringList sums = allSums(b);
    pause.finish();
    tx.commit();
    return sums;
}

} // namespace

TEST(JournalSummary, FollowsEveryChangeOfTheJournal) {
    ReportBooks b;
    ASSERT_TRUE(JournalSummaryReady(b.ctx.books));
    Database& db = b.ctx.books.db();
    std::mt19937 rng(7);
    auto pick = [&rng](int n) { return int(rng() % unsigned(n)); };
    const int accounts[] = {soratest::acc::Cash,  soratest::acc::Bank,   soratest::acc::Fees,
                            soratest::acc::Wages, soratest::acc::Travel, soratest::acc::Payable};
    const QVariant depts[] = {QVariant(), 0, 1, 8, 11, 18};
    Transaction tx(db); // one commit for the whole walk
    for (int i = 0; i < 400; ++i) {
        const QVariant debit = pick(20) == 0 ? QVariant() : QVariant(accounts[pick(6)]);
        const int date = 20240401 + pick(3) * 100 + pick(28);
        db.exec(QStringLiteral("INSERT INTO SiwakeTable (DenNo, Hizuke, Bumonid, Kariid, "
                               "Kari_KingakuC, Kasiid, Kasi_KingakuC, DelChk, PASSWORDCHK) "
                               "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, 0)"),
                {i, date, depts[pick(6)], debit, 100 + pick(1000), accounts[pick(6)],
                 pick(10) == 0 ? QVariant() : QVariant(100 + pick(1000)), pick(8) == 0 ? 1 : 0});
    }
    // changes of every kind a screen makes: amounts, dates, accounts, departments, trashing and
    // restoring, whole slips deleted
    for (int i = 0; i < 300; ++i) {
        const int id = 2 + pick(400);
        switch (pick(7)) {
        case 0:
            db.exec(QStringLiteral("UPDATE SiwakeTable SET Kari_KingakuC=?1, Kasi_KingakuC=?1 "
                                   "WHERE id_No=?2"),
                    {pick(5000), id});
            break;
        case 1:
            db.exec(QStringLiteral("UPDATE SiwakeTable SET Hizuke=?1 WHERE id_No=?2"),
                    {20240401 + pick(3) * 100 + pick(28), id});
            break;
        case 2:
            db.exec(QStringLiteral("UPDATE SiwakeTable SET Kasiid=?1, Bumonid=?2 WHERE id_No=?3"),
                    {accounts[pick(6)], depts[pick(6)], id});
            break;
        case 3:
            db.exec(QStringLiteral("UPDATE SiwakeTable SET DelChk=1 - DelChk WHERE id_No=?1"),
                    {id});
            break;
        case 4:
            db.exec(QStringLiteral("DELETE FROM SiwakeTable WHERE DenNo=?1 AND PASSWORDCHK=0"),
                    {pick(400)});
            break;
        case 5:
            db.exec(QStringLiteral("UPDATE SiwakeTable SET Tekiyou='x', Bumonid1=Bumonid "
                                   "WHERE id_No=?1"),
                    {id});
            break;
        default:
            db.exec(QStringLiteral("UPDATE SiwakeTable SET Hizuke=NULL WHERE id_No=?1"), {id});
            break;
        }
    }
    tx.commit();
    const QStringList daily = allSums(b);
    EXPECT_GT(daily.size(), 500);
    EXPECT_EQ(daily, journalSums(b));
    // a sum whose rows are all gone leaves no row behind
    db.exec(QStringLiteral("DELETE FROM SiwakeTable WHERE PASSWORDCHK=0"));
    EXPECT_EQ(db.count(QStringLiteral("SELECT 1 FROM SiwakeTable.SiwakeSum")), 0);
}

TEST(JournalSummary, PausedForABulkLoadAndRebuiltOnce) {
    ReportBooks b;
    Database& db = b.ctx.books.db();
    b.row(20240410, soratest::acc::Travel, soratest::acc::Cash, 500);
    {
        Transaction tx(db);
        JournalSummaryPause pause(b.ctx.books);
        b.row(20240411, soratest::acc::Travel, soratest::acc::Cash, 700);
        EXPECT_EQ(db.count(QStringLiteral("SELECT 1 FROM SiwakeTable.SiwakeSum")), 2);
        pause.finish();
        tx.commit();
    }
    ASSERT_TRUE(JournalSummaryReady(b.ctx.books));
    EXPECT_EQ(db.count(QStringLiteral("SELECT 1 FROM SiwakeTable.SiwakeSum")), 4);
    // an unfinished load rolled back keeps the triggers and the sums as they were
    {
        Transaction tx(db);
        JournalSummaryPause pause(b.ctx.books);
        b.row(20240412, soratest::acc::Travel, soratest::acc::Cash, 900);
    }
    ASSERT_TRUE(JournalSummaryReady(b.ctx.books));
    const QVector<SideSum> sums =
        SideSums(b.ctx, Side::Credit, 20240401, 20240430, {}, {soratest::acc::Cash});
    ASSERT_EQ(sums.size(), 1);
    EXPECT_EQ(sums[0].amount, 1200);
    EXPECT_THROW(JournalSummaryPause(b.ctx.books), DbError); // only inside a transaction
}

// A load that gathers the sums of its own rows adds them to the sums kept at the pause, equal
// to summing the journal afterwards: same keys as rows before the load, new keys, departments.
TEST(JournalSummary, SumsGatheredByALoadAreAddedToTheKeptOnes) {
    ReportBooks b;
    using namespace soratest::acc;
    b.row(20240410, Travel, Cash, 500);
    b.row(20240415, Travel, Cash, 60, 8);
    {
        Transaction tx(b.ctx.books.db());
        JournalSummaryPause pause(b.ctx.books);
        JournalSumBuilder added;
        struct Row {
            int date, debit, credit;
            qint64 amount;
            int dept;
        };
        for (const Row& r :
             {Row{20240410, Travel, Cash, 700, 0}, Row{20240410, Cash, Travel, 9, 0},
              Row{20240415, Travel, Cash, 40, 8}, Row{20240502, Travel, Cash, 3, 8}}) {
            b.row(r.date, r.debit, r.credit, r.amount, r.dept);
            added.addRow(r.debit, r.credit, r.date, r.dept, r.amount, r.amount);
        }
        pause.finish(added);
        tx.commit();
    }
    ASSERT_TRUE(JournalSummaryReady(b.ctx.books));
    const QStringList kept = allSums(b);
    EXPECT_EQ(kept, journalSums(b));
    const QVector<SideSum> cash = SideSums(b.ctx, Side::Credit, 20240401, 20240430, {}, {Cash});
    ASSERT_EQ(cash.size(), 1);
    EXPECT_EQ(cash[0].amount, 500 + 60 + 700 + 40);
}

TEST(JournalSummary, MadeForBooksThatLackItAndKeptAcrossOpenings) {
    ReportBooks b;
    Database& db = b.ctx.books.db();
    b.row(20240410, soratest::acc::Travel, soratest::acc::Cash, 500, 8);
    // books of an earlier make: no sums, no triggers
    db.exec(QStringLiteral("DROP TABLE SiwakeTable.SiwakeSum"));
    for (const char* t : {"SiwakeSum1_Insert", "SiwakeSum1_Update", "SiwakeSum1_Delete"})
        db.exec(QStringLiteral("DROP TRIGGER SiwakeTable.%1").arg(QLatin1String(t)));
    EXPECT_FALSE(JournalSummaryReady(b.ctx.books));
    b.row(20240411, soratest::acc::Travel, soratest::acc::Cash, 700, 8);
    // the statements still sum the journal meanwhile
    EXPECT_EQ(SideSums(b.ctx, Side::Debit, 20240401, 20240430, {}, {soratest::acc::Travel})
                  .value(0)
                  .amount,
              1200);
    OpenBooks(b.ctx);
    ASSERT_TRUE(JournalSummaryReady(b.ctx.books));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT SUM(Kari_KingakuC) FROM SiwakeTable.SiwakeSum "
                                       "WHERE Side=0 AND Kamokuid=?1 AND Bumonid=8"),
                        {soratest::acc::Travel})
                  .toLongLong(),
              1200);
    OpenBooks(b.ctx); // a second opening changes nothing
    EXPECT_EQ(db.count(QStringLiteral("SELECT 1 FROM SiwakeTable.SiwakeSum")), 4);
}

TEST(JournalSummary, SumsBeyondSixtyFourBitYenAreRefused) {
    ReportBooks b;
    const qint64 big = 5'000'000'000'000'000'000LL;
    b.row(20240410, soratest::acc::Travel, soratest::acc::Cash, big);
    b.row(20240410, soratest::acc::Travel, soratest::acc::Cash, big);
    EXPECT_THROW(SideSums(b.ctx, Side::Debit, 20240401, 20240430, {}, {soratest::acc::Travel}),
                 MoneyOverflow);
}
