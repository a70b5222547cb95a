#pragma once
// Books of made-up but lifelike figures, for measuring and trying the program on large journals.
//
// GenerateBooks fills the journal of the current data set with one fiscal year of a non-profit
// organisation: transfer, cash receipt and cash payment slips of 1 to 10 lines dated through the
// period, most of them moving the cash or a bank account, income and expenditure booked to the
// departments of the chosen department kinds (business costs to business departments,
// administration costs to the administration group or to no department), some rows typed into
// the ledger (slip number 0) and some slips in the slip trash; and opening balances that balance
// for every department kind. The same seed always gives the same books.
//
// Slips go through SlipWriter, the storing code of the slip form, and trashed slips through
// TrashSlip. Everything is written in one transaction, so a million rows take seconds.

#include <QString>
#include <QtGlobal>

#include <array>
#include <stdexcept>

namespace sora {

class AppContext;

// The books could not be generated (bad request, or a data set that already holds figures).
class GenerateError : public std::runtime_error {
public:
    explicit GenerateError(const QString& m) : std::runtime_error(m.toStdString()), msg(m) {}
    QString msg;
};

struct GenerateResult {
    qint64 rows = 0;                     // journal rows written (live and trashed)
    qint64 slips = 0;                    // slips written (trashed ones included)
    std::array<qint64, 4> slipsOfKind{}; // by slip kind 1 to 3 (index 0 unused)
    qint64 ledgerRows = 0;               // rows of no slip (slip number 0)
    qint64 trashedSlips = 0;
    qint64 trashedRows = 0;
    int kinds = 0; // department kinds that carry figures
};

// Largest number of rows one call generates.
inline constexpr qint64 kGenerateMaxRows = 50'000'000;

// A small, fast generator of pseudo-random numbers (splitmix64): the same seed gives the same
// sequence on every machine.
class SplitMix64 {
public:
    explicit SplitMix64(quint64 seed) : state_(seed) {}
    quint64 next() {
        quint64 z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // A whole number from 0 to n - 1 (n > 0).
    quint64 below(quint64 n) { return next() % n; }
    // A whole number from lo to hi (lo <= hi).
    qint64 between(qint64 lo, qint64 hi) {
        return lo + static_cast<qint64>(below(static_cast<quint64>(hi - lo) + 1));
    }
    // True with the chance percent / 100.
    bool chance(int percent) { return below(100) < static_cast<quint64>(percent); }

private:
    quint64 state_;
};

// Fills the current data set (open, with its caches loaded) with `rows` journal rows from the
// seed. `kinds` is the number of department kinds that carry figures (1 to 10); kinds the data
// set lacks are added with their default departments. The data set must have a registered
// period, no journal row and no opening balance yet: anything else raises GenerateError and
// nothing is written. Errors of the store reach the caller with nothing written. The caches are
// reloaded afterwards.
GenerateResult GenerateBooks(AppContext& ctx, qint64 rows, quint64 seed, int kinds);

} // namespace sora
