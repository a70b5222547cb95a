#pragma once
// Command-line commands of the fiscal-year renewal:
//
//   renew [--name NAME]
//       carries the books into the next fiscal period under the data name NAME (without it, the
//       name the renewal page proposes), with the page's checks and questions (--yes answers
//       them).
//   cancel-renewal
//       takes the books back to the period before the last renewal (within the first two months
//       of the renewed period), keeping the renewed data set among the backups.
//
// Both open the books as the program does (CliOpenBooks) and return 1 when the operation refused.

#include <QString>
#include <QStringList>
#include <QTextStream>

namespace sora {

class AppContext;

int CliRenew(AppContext& ctx, const QStringList& args, QTextStream& out);
int CliCancelRenewal(AppContext& ctx, const QStringList& args, QTextStream& out);

} // namespace sora
