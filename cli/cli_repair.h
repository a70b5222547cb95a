#pragma once
// The commands over the check and repair of the table files and the journal tidy-up:
// `check`, `repair TABLE`, `tidy --outside-period|--trash [--yes]`.

#include <QStringList>
#include <QTextStream>

namespace sora {

class AppContext;

int CliCheck(AppContext& ctx, const QStringList& args, QTextStream& out);
int CliRepair(AppContext& ctx, const QStringList& args, QTextStream& out);
int CliTidy(AppContext& ctx, const QStringList& args, QTextStream& out);

} // namespace sora
