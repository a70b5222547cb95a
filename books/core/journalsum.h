#pragma once
// Daily sums of the live journal rows, kept in the journal's own file and kept current by
// triggers on every insert, update and delete of a journal row, so that they change in the same
// transaction as the rows. Statements and lists sum these few rows instead of the journal.
//
// A live row (DelChk=0 AND PASSWORDCHK=0) counts once on the debit side (Side 0, keyed by Kariid)
// and once on the credit side (Side 1, keyed by Kasiid), under its date and department, with
// both of its amounts and a row count. A missing account or department is kept as -1 and a
// missing date as 0, so that every live row is counted and none matches a real account,
// department or date range by accident.

#include <QHash>
#include <QString>
#include <QtGlobal>

namespace sora {

class Books;

inline const QString kJournalSumTable = QStringLiteral("SiwakeSum");
inline constexpr int kJournalSumNoKey = -1;

// Creates the sums table and its triggers in the journal's file when they are missing (or of an
// older make) and fills the table from the journal then. Does nothing while the journal lacks a
// column the sums are made of (books of an old layout that the upgrade could not bring up yet).
// Runs inside the caller's transaction.
void EnsureJournalSummary(Books& books);

// True when the sums and their triggers are in place, so that the sums equal the journal.
bool JournalSummaryReady(Books& books);

// Recomputes every sum from the journal.
void RebuildJournalSummary(Books& books);

// Daily sums gathered in memory by a bulk load from the live rows it writes, so that the sums
// need no pass over the whole journal afterwards (see JournalSummaryPause::finish).
class JournalSumBuilder {
public:
    JournalSumBuilder() = default;
    JournalSumBuilder(const JournalSumBuilder&) = delete; // holds a pointer into its own sums
    JournalSumBuilder& operator=(const JournalSumBuilder&) = delete;

    // One live row: its debit and credit account, date, department and both amounts. Sums
    // beyond 64-bit yen throw MoneyOverflow.
    void addRow(int kariId, int kasiId, int date, int dept, qint64 kari, qint64 kasi);

private:
    friend class JournalSummaryPause;
    // The sums of one date by side, account and department: a load writes rows in about date
    // order, so the sums it adds to stay few and close together.
    struct Key {
        int side, account, dept;
        bool operator==(const Key&) const = default;
        friend size_t qHash(const Key& k, size_t seed) {
            return qHashMulti(seed, k.side, k.account, k.dept);
        }
    };
    struct Sum {
        qint64 kari = 0;
        qint64 kasi = 0;
        qint64 count = 0;
    };
    using Day = QHash<Key, Sum>;
    static void add(Day& day, const Key& key, qint64 kari, qint64 kasi);
    QHash<int, Day> days_;
    int lastDate_ = 0;
    Day* lastDay_ = nullptr;
};

// Stops the triggers for a bulk load inside one transaction: the constructor removes them,
// finish() brings the sums up to date once and puts the triggers back. Without finish() (an
// error), the caller's transaction must be rolled back, which restores the triggers and sums.
class JournalSummaryPause {
public:
    explicit JournalSummaryPause(Books& books);
    // Recomputes every sum from the journal.
    void finish();
    // Adds the gathered sums to the sums kept at the pause instead. Only for a load whose
    // changes to the live rows are exactly the rows given to `added`: new rows, none of them
    // changed or deleted afterwards, and no row that was live at the pause touched.
    void finish(const JournalSumBuilder& added);
    JournalSummaryPause(const JournalSummaryPause&) = delete;
    JournalSummaryPause& operator=(const JournalSummaryPause&) = delete;

private:
    Books& books_;
    bool active_ = false;
};

} // namespace sora
