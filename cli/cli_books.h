#pragma once
// Command-line commands of the books: the general ledger and the journal book as a readable table
// or as CSV, and the print hand-over values of both for the print command.
//
//   ledger  --account ID [--dept SCOPE] [--month N | --year] [--next] [--csv]
//   journal --month N [--next] [--csv]
//
// --account  the account number (Kamokuid) of the ledger.
// --dept     the department scope of the ledger (default: all):
//              all          every department
//              kind:N       department kind N (rows without a department count as kind 1)
//              group:N:G    aggregation group G of department kind N (group:N.G too)
//              sub:N        department group N (SubNo)
//              dept:ID      the single department with that number (Bumonid)
// --month N  fiscal month N of the current period (1 … 12), or of the three months after it
//            with --next (1 … 3). The ledger shows month 1 when neither --month nor --year is
//            given; the journal needs --month.
// --year     the whole fiscal period (ledger only; not with --next).
// --next     the months after the current period.
// --csv      CSV with a header line; amounts as plain integers, dates as yyyymmdd.
//
// Each command opens the books as the program does (CliOpenBooks) and throws CliUsageError for
// bad options.

#include <QString>
#include <QStringList>
#include <QTextStream>

namespace sora {

class AppContext;

int CliLedger(AppContext& ctx, const QStringList& args, QTextStream& out);
int CliJournal(AppContext& ctx, const QStringList& args, QTextStream& out);

// Parse the options of `ledger` / `journal` (without --csv), open the books and fill the print
// hand-over values exactly as the forms' print commands do. True when filled.
bool CliPrepareLedgerPrint(AppContext& ctx, const QStringList& args);
bool CliPrepareJournalPrint(AppContext& ctx, const QStringList& args);

} // namespace sora
