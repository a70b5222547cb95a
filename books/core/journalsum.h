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

#include <QString>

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

// Stops the triggers for a bulk load inside one transaction: the constructor removes them,
// finish() rebuilds the sums from the journal once and puts the triggers back. Without finish()
// (an error), the caller's transaction must be rolled back, which restores the triggers and sums.
class JournalSummaryPause {
public:
    explicit JournalSummaryPause(Books& books);
    void finish();
    JournalSummaryPause(const JournalSummaryPause&) = delete;
    JournalSummaryPause& operator=(const JournalSummaryPause&) = delete;

private:
    Books& books_;
    bool active_ = false;
};

} // namespace sora
