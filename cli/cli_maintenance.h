#pragma once
// Commands of the maintenance: backup, restore and the choice of the fiscal period.

#include <QStringList>
#include <QTextStream>

namespace sora {

class AppContext;

// backup [--to DIR]: a manual backup of the current data set into DIR (default: the backup
// folder of the backup page, set as its first opening sets it).
int CliBackup(AppContext& ctx, const QStringList& args, QTextStream& out);
// restore --from DIR: restores the backup folder DIR (one stamped folder of a backup).
int CliRestore(AppContext& ctx, const QStringList& args, QTextStream& out);
// period select N: works on fiscal period N (1-based) for this command, as the page
// "データ選択" does, and prints the period chosen.
int CliPeriodSelect(AppContext& ctx, const QStringList& args, QTextStream& out);

} // namespace sora
