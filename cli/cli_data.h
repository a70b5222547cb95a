#pragma once
// Command-line commands that bring slips in, make and export books:
//
//   import FILE.csv
//       stores the slips of a CSV file (ImportSlipsCsv): all of them, or none when a line is
//       refused (the file and the reason on standard error, exit status 1).
//   generate --rows N [--seed S] [--kinds K]
//       fills the current (empty) data set with N journal rows of a made-up fiscal year
//       (GenerateBooks); the same seed gives the same books. K department kinds carry figures
//       (default: the kinds the data set has).
//   export --format ledger|csv -o FILE
//       writes the live journal as a ledger/hledger journal or as slips in the CSV format of the
//       import command.
//
// Each opens the books as the program does (CliOpenBooks) and throw CliUsageError for bad options.

#include <QString>
#include <QStringList>
#include <QTextStream>

namespace sora {

class AppContext;

int CliImport(AppContext& ctx, const QStringList& args, QTextStream& out);
int CliGenerate(AppContext& ctx, const QStringList& args, QTextStream& out);
int CliExport(AppContext& ctx, const QStringList& args, QTextStream& out);

} // namespace sora
