#pragma once
// Command-line commands that make and export books:
//
//   generate --rows N [--seed S] [--kinds K]
//       fills the current (empty) data set with N journal rows of a made-up fiscal year
//       (GenerateBooks); the same seed gives the same books. K department kinds carry figures
//       (default: the kinds the data set has).
//   export --format ledger|csv -o FILE
//       writes the live journal as a ledger/hledger journal or as slips in the CSV format of the
//       import command.
//
// Both open the books as the program does (CliOpenBooks) and throw CliUsageError for bad options.

#include <QString>
#include <QStringList>
#include <QTextStream>

namespace sora {

class AppContext;

int CliGenerate(AppContext& ctx, const QStringList& args, QTextStream& out);
int CliExport(AppContext& ctx, const QStringList& args, QTextStream& out);

} // namespace sora
