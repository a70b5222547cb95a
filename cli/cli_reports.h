#pragma once
// soramame-cli report NAME … : the rows of the monthly statements and the aggregation lists, one
// row per line (tab-separated cell texts, or CSV with amounts as plain integers), and the print
// hand-over values of the same reports for the print command.
//
//   report NAME [--month N | --year] [--next] [--kind K] [--dept SCOPE] [--category C]
//               [--current-month] [--summary] [--list 0|1|2|business] [--csv]
//
// NAME: trial-balance, monthly-bs, monthly-is, by-account, aggregation. SCOPE: all, kind:K,
// group:K:G, sub:N, dept:ID.

#include <QString>
#include <QStringList>
#include <QTextStream>

namespace sora {

class AppContext;

// The report names CliReport knows, in the order of the usage text.
QStringList CliReportNames();

// Opens the books (CliOpenBooks) and prints the rows of a report. Bad options raise
// CliUsageError; an unknown NAME lists the known ones.
int CliReport(AppContext& ctx, const QStringList& args, QTextStream& out);

// Fills the print hand-over values of a report on books already open, as the report's form does
// before its preview: names trial-balance, monthly-bs, monthly-is, by-account, aggregation and
// annual-list (the aggregation list of the year). Options as for CliReport (without --csv).
// False when the report has nothing to print (a list whose categories have no account, the
// by-business list, which has no printed layout). Bad options raise CliUsageError.
bool CliPrepareReportPrint(AppContext& ctx, const QString& name, const QStringList& args);

} // namespace sora
