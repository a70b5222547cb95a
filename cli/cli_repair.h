#pragma once
// The commands over the check and repair of the table files and the journal tidy-up:
// `check`, `repair TABLE`, `tidy --outside-period|--trash [--yes]`.

#include <QStringList>
#include <QTextStream>

namespace sora {

class AppContext;

// The program's start-up, as CliOpenBooks runs it, except that books with damaged files stay open
// (read-only, the damaged files marked): mending them is what repair and restore are for.
void CliOpenBooksAllowingDamage(AppContext& ctx);

int CliCheck(AppContext& ctx, const QStringList& args, QTextStream& out);
int CliRepair(AppContext& ctx, const QStringList& args, QTextStream& out);
int CliTidy(AppContext& ctx, const QStringList& args, QTextStream& out);

} // namespace sora
