/*
 * Keeps a table of daily sums of the live journal rows, in the journal's attached file, equal to
 * those rows. Small helpers build the SQL text for one row's key, its live test and an upsert into
 * the sums, and triggerSql joins them into insert, delete and update triggers.
 * EnsureJournalSummary creates the table, fills it with RebuildJournalSummary and installs the
 * triggers whenever JournalSummaryReady finds any part missing. JournalSummaryPause drops the
 * triggers inside an open transaction for a bulk load. Its finish then either rebuilds the sums or
 * upserts the per-date sums a JournalSumBuilder gathered, and puts the triggers back.
 */
#include "books/core/journalsum.h"

#include "books/core/books.h"
#include "books/core/money.h"
#include "books/core/sqlite_db.h"

#include <QStringList>

#include <algorithm>
#include <tuple>
#include <vector>

namespace sora {

namespace {

// The triggers carry the make of the sums in their names: a journal file whose triggers are of
// another make gets new ones and its sums are recomputed.
const QString kInsertTrigger = QStringLiteral("SiwakeSum1_Insert");
const QString kDeleteTrigger = QStringLiteral("SiwakeSum1_Delete");
const QString kUpdateTrigger = QStringLiteral("SiwakeSum1_Update");

// The journal columns the sums read. Both the update trigger's column list and the check that lets
// EnsureJournalSummary run come from this list.
const QStringList& neededColumns() {
    static const QStringList c{QStringLiteral("Hizuke"),        QStringLiteral("Bumonid"),
                               QStringLiteral("Kariid"),        QStringLiteral("Kasiid"),
                               QStringLiteral("Kari_KingakuC"), QStringLiteral("Kasi_KingakuC"),
                               QStringLiteral("DelChk"),        QStringLiteral("PASSWORDCHK")};
    return c;
}

// The journal's file is attached under the journal table's name, so that quoted name qualifies
// sqlite_master, the sums table and the trigger names.
QString schema() {
    return QuoteId(tables::Siwake);
}

// The key and amount expressions of a journal row seen as `r` (NEW, OLD or a table alias).
QString keyValues(const QString& r, int side) {
    const QString account = side == 0 ? QStringLiteral("Kariid") : QStringLiteral("Kasiid");
    // For r = NEW and side 1 this gives "1, COALESCE(NEW.Kasiid,-1), COALESCE(NEW.Hizuke,0),
    // COALESCE(NEW.Bumonid,-1)". These are the four primary-key columns of a sums row, in table
    // order.
    return QStringLiteral("%2, COALESCE(%1.%3,%4), COALESCE(%1.Hizuke,0), COALESCE(%1.Bumonid,%4)")
        .arg(r)
        .arg(side)
        .arg(account)
        .arg(kJournalSumNoKey);
}

QString isLive(const QString& r) {
    return QStringLiteral("%1.DelChk=0 AND %1.PASSWORDCHK=0").arg(r);
}

// Adds the sums `source` gives (a SELECT or VALUES of side, account, date, department, both
// amounts and a row count) to `table`; a key already summed adds to its sum.
QString addToSums(const QString& table, const QString& source) {
    // With no conflict target, the upsert fires on the sums table's primary key. The source must
    // therefore yield its columns in the order listed here.
    return QStringLiteral("INSERT INTO %1 (Side, Kamokuid, Hizuke, Bumonid, Kari_KingakuC, "
                          "Kasi_KingakuC, Kensu) %2 ON CONFLICT DO UPDATE SET "
                          "Kari_KingakuC=Kari_KingakuC+excluded.Kari_KingakuC, "
                          "Kasi_KingakuC=Kasi_KingakuC+excluded.Kasi_KingakuC, "
                          "Kensu=Kensu+excluded.Kensu")
        .arg(table, source);
}

// Adds the row `r` (NEW) to the sums of one side.
QString addRow(const QString& r, int side) {
    // The table name stays unqualified because SQLite resolves names in a trigger body within the
    // trigger's own schema. The live test in the WHERE makes a deleted or marker row insert
    // nothing.
    return addToSums(kJournalSumTable, QStringLiteral("SELECT %1, COALESCE(%2.Kari_KingakuC,0), "
                                                      "COALESCE(%2.Kasi_KingakuC,0), 1 WHERE %3")
                                           .arg(keyValues(r, side), r, isLive(r))) +
           QLatin1Char(';');
}

// Takes the row `r` (OLD) out of the sums of one side; a sum left without rows goes.
QString removeRow(const QString& r, int side) {
    const QString account = side == 0 ? QStringLiteral("Kariid") : QStringLiteral("Kasiid");
    const QString key =
        QStringLiteral("Side=%2 AND Kamokuid=COALESCE(%1.%3,%4) AND Hizuke=COALESCE(%1.Hizuke,0) "
                       "AND Bumonid=COALESCE(%1.Bumonid,%4)")
            .arg(r)
            .arg(side)
            .arg(account)
            .arg(kJournalSumNoKey);
    // Subtracts first, then deletes a sum whose Kensu has fallen to zero, so no key without live
    // rows lingers. An OLD row that was not live touches no sum, mirroring addRow.
    return QStringLiteral("UPDATE %1 SET Kari_KingakuC=Kari_KingakuC-COALESCE(%2.Kari_KingakuC,0), "
                          "Kasi_KingakuC=Kasi_KingakuC-COALESCE(%2.Kasi_KingakuC,0), "
                          "Kensu=Kensu-1 WHERE %3 AND %4; "
                          "DELETE FROM %1 WHERE %3 AND Kensu<=0 AND %4;")
        .arg(kJournalSumTable, r, key, isLive(r));
}

QStringList triggerSql() {
    const QString s = schema();
    // CREATE TRIGGER takes its ON table unqualified; the schema goes only on the trigger name.
    const QString t = QuoteId(tables::Siwake);
    QStringList sql;
    sql << QStringLiteral("CREATE TRIGGER %1.%2 AFTER INSERT ON %3 BEGIN %4 %5 END")
               .arg(s, QuoteId(kInsertTrigger), t, addRow(QStringLiteral("NEW"), 0),
                    addRow(QStringLiteral("NEW"), 1));
    sql << QStringLiteral("CREATE TRIGGER %1.%2 AFTER DELETE ON %3 BEGIN %4 %5 END")
               .arg(s, QuoteId(kDeleteTrigger), t, removeRow(QStringLiteral("OLD"), 0),
                    removeRow(QStringLiteral("OLD"), 1));
    QStringList watched;
    for (const QString& c : neededColumns())
        watched << QuoteId(c);
    // Fires only when a watched column is set. It takes OLD out of both sides and adds NEW, which
    // also covers a row becoming live or deleted through DelChk or PASSWORDCHK.
    sql << QStringLiteral("CREATE TRIGGER %1.%2 AFTER UPDATE OF %3 ON %4 BEGIN %5 %6 %7 %8 END")
               .arg(s, QuoteId(kUpdateTrigger), watched.join(QLatin1Char(',')), t,
                    removeRow(QStringLiteral("OLD"), 0), removeRow(QStringLiteral("OLD"), 1),
                    addRow(QStringLiteral("NEW"), 0), addRow(QStringLiteral("NEW"), 1));
    return sql;
}

QStringList presentTriggers(Database& db) {
    QStringList names;
    // Every trigger on the journal table in the journal's schema, with the table name matched
    // without regard to case.
    for (const Row& r : db.query(QStringLiteral("SELECT name FROM %1.sqlite_master WHERE "
                                                "type='trigger' AND tbl_name=?1 COLLATE NOCASE")
                                     .arg(schema()),
                                 {tables::Siwake}))
        names << r.values.at(0).toString();
    return names;
}

bool sumTablePresent(Database& db) {
    return db.count(QStringLiteral("SELECT 1 FROM %1.sqlite_master WHERE type='table' AND name=?1")
                        .arg(schema()),
                    {kJournalSumTable}) > 0;
}

void dropTriggers(Database& db) {
    // The prefix match also catches triggers of another make, whose names differ only after
    // SiwakeSum.
    for (const QString& name : presentTriggers(db))
        if (name.startsWith(QStringLiteral("SiwakeSum"), Qt::CaseInsensitive))
            db.exec(QStringLiteral("DROP TRIGGER IF EXISTS %1.%2").arg(schema(), QuoteId(name)));
}

void createTriggers(Database& db) {
    for (const QString& sql : triggerSql())
        db.exec(sql);
}

bool hasNeededColumns(Books& books) {
    for (const QString& c : neededColumns())
        if (!books.FieldExists(tables::Siwake, c))
            return false;
    return true;
}

} // namespace

bool JournalSummaryReady(Books& books) {
    Database& db = books.db();
    if (!db.isAttached(tables::Siwake) || !sumTablePresent(db))
        return false;
    const QStringList names = presentTriggers(db);
    // Any of the three current names missing makes this false, even when triggers under older
    // names exist; EnsureJournalSummary then replaces them.
    for (const QString& t : {kInsertTrigger, kDeleteTrigger, kUpdateTrigger})
        if (!names.contains(t))
            return false;
    return true;
}

void RebuildJournalSummary(Books& books) {
    Database& db = books.db();
    Transaction tx(db);
    db.exec(QStringLiteral("DELETE FROM %1.%2").arg(schema(), QuoteId(kJournalSumTable)));
    // Each side is grouped in the order of its covering account index, so nothing is sorted.
    // Missing keys are grouped as they are (NULL) and written as their stand-ins; should a stand-in
    // value also be stored as such, the two groups are added together.
    for (int side = 0; side < 2; ++side) {
        const QString account = side == 0 ? QStringLiteral("s.Kariid") : QStringLiteral("s.Kasiid");
        db.exec(addToSums(
            schema() + QLatin1Char('.') + QuoteId(kJournalSumTable),
            QStringLiteral("SELECT %1, SUM(COALESCE(s.Kari_KingakuC,0)), "
                           "SUM(COALESCE(s.Kasi_KingakuC,0)), COUNT(*) FROM %2 AS s WHERE %3 "
                           "GROUP BY %4, s.Hizuke, s.Bumonid")
                .arg(keyValues(QStringLiteral("s"), side), QuoteId(tables::Siwake),
                     isLive(QStringLiteral("s")), account)));
    }
    tx.commit();
}

void EnsureJournalSummary(Books& books) {
    Database& db = books.db();
    // Creates nothing while a needed column is missing, since the trigger SQL names each of them.
    if (!db.isAttached(tables::Siwake) || !hasNeededColumns(books))
        return;
    if (JournalSummaryReady(books))
        return;
    Transaction tx(db);
    // Dropping every SiwakeSum trigger first lets createTriggers run when only some of the three
    // were present, since CREATE TRIGGER fails on an existing name.
    dropTriggers(db);
    // The primary key is the upsert target of addToSums. WITHOUT ROWID stores rows in that key's
    // order, the order in which finish(added) writes them.
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1.%2 (Side INTEGER NOT NULL, "
                           "Kamokuid INTEGER NOT NULL, Hizuke INTEGER NOT NULL, "
                           "Bumonid INTEGER NOT NULL, Kari_KingakuC INTEGER NOT NULL, "
                           "Kasi_KingakuC INTEGER NOT NULL, Kensu INTEGER NOT NULL, "
                           "PRIMARY KEY (Side, Kamokuid, Hizuke, Bumonid)) WITHOUT ROWID")
                .arg(schema(), QuoteId(kJournalSumTable)));
    RebuildJournalSummary(books);
    // The triggers come after the rebuild, so the sums start exactly from the journal.
    createTriggers(db);
    tx.commit();
}

JournalSummaryPause::JournalSummaryPause(Books& books) : books_(books) {
    Database& db = books_.db();
    // Inside a transaction, a failed load rolls back to the dropped triggers and the old sums.
    if (!db.inTransaction())
        throw DbError(QStringLiteral("日計の停止は取引の中でだけ行えます"));
    // When the sums were not in place, nothing is dropped and both finish overloads return at
    // once; a pause never creates the sums.
    active_ = JournalSummaryReady(books_);
    if (active_)
        dropTriggers(db);
}

void JournalSummaryPause::finish() {
    if (!active_)
        return;
    RebuildJournalSummary(books_);
    createTriggers(books_.db());
    active_ = false;
}

void JournalSummaryPause::finish(const JournalSumBuilder& added) {
    if (!active_)
        return;
    // Written in key order, many rows to a statement; a key already summed adds to its sum.
    struct Row {
        int side, account, date, dept;
        const JournalSumBuilder::Sum* sum;
    };
    std::vector<Row> rows;
    // Keys are unique within a date, so no statement holds the same key twice.
    for (auto day = added.days_.cbegin(); day != added.days_.cend(); ++day)
        for (auto it = day.value().cbegin(); it != day.value().cend(); ++it)
            rows.push_back(
                {it.key().side, it.key().account, day.key(), it.key().dept, &it.value()});
    std::sort(rows.begin(), rows.end(), [](const Row& x, const Row& y) {
        return std::tie(x.side, x.account, x.date, x.dept) <
               std::tie(y.side, y.account, y.date, y.dept);
    });
    constexpr int kValues = 7;
    // 64 rows of 7 values make 448 parameters per statement.
    constexpr int kRowsPerStatement = 64;
    Database& db = books_.db();
    auto statement = [&](int count) {
        QStringList values;
        for (int i = 0; i < count; ++i)
            values << QStringLiteral("(?,?,?,?,?,?,?)");
        return db.prepare(addToSums(schema() + QLatin1Char('.') + QuoteId(kJournalSumTable),
                                    QStringLiteral("VALUES ") + values.join(QLatin1Char(','))));
    };
    // Only two shapes occur: the 64-row statement, reused with reset for each full chunk, and one
    // shorter statement for the final chunk. For 150 rows: 64 and 64 through full, then 22 through
    // rest.
    Statement full;
    Statement rest; // the last, shorter statement
    const int total = static_cast<int>(rows.size());
    for (int at = 0; at < total;) {
        const int count = std::min(kRowsPerStatement, total - at);
        Statement& st = count == kRowsPerStatement ? full : rest;
        if (!st.isPrepared())
            st = statement(count);
        st.reset();
        for (int i = 0; i < count; ++i) {
            const Row& r = rows[static_cast<size_t>(at + i)];
            // Parameters are 1-based, so row i takes b+1 to b+7; the third row (i=2) binds 15 to
            // 21.
            const int b = i * kValues;
            st.bind(b + 1, r.side).bind(b + 2, r.account).bind(b + 3, r.date);
            st.bind(b + 4, r.dept).bind(b + 5, r.sum->kari).bind(b + 6, r.sum->kasi);
            st.bind(b + 7, r.sum->count);
        }
        st.step();
        at += count;
    }
    // No Kensu cleanup is needed here, since the gathered sums are only added.
    createTriggers(db);
    active_ = false;
}

void JournalSumBuilder::add(Day& day, const Key& key, qint64 kari, qint64 kasi) {
    // operator[] inserts a zero Sum for a new key, so a key's first row starts from 0.
    Sum& s = day[key];
    s.kari = AddMoney(s.kari, kari);
    s.kasi = AddMoney(s.kasi, kasi);
    ++s.count;
}

void JournalSumBuilder::addRow(int kariId, int kasiId, int date, int dept, qint64 kari,
                               qint64 kasi) {
    // The null check matters on the first call, where a date of 0 would otherwise match the
    // initial lastDate_. days_ grows only here, and lastDay_ is taken again right after, so the
    // pointer stays current.
    if (!lastDay_ || date != lastDate_) {
        lastDay_ = &days_[date];
        lastDate_ = date;
    }
    // Both side entries get both amounts, as the triggers do. Side 0 is keyed by the debit account
    // and side 1 by the credit account.
    add(*lastDay_, {0, kariId, dept}, kari, kasi);
    add(*lastDay_, {1, kasiId, dept}, kari, kasi);
}

} // namespace sora
