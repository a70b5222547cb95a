#pragma once
// The automatic backup when the main window closes.

#include <QDateTime>

namespace sora {

class AppContext;

// Ends the books session, then (unless the switch is off or no fiscal period is registered)
// backs the current data set up into "AutoBackUp" as the backup options say
// (ctx.Seti.AutoBackupOn, AutoBackupPerDay, BackupHistory), with `now` as the time of the backup.
// In per-day mode an existing folder of today raises the Yes/No/Cancel question
// "同じ日付がありますが、上書きしますか": Yes replaces it, No closes without a backup, Cancel keeps
// the program open. Returns true when the main window may close; after Cancel it returns false
// and the books session is active again. Errors of the backup (a folder that cannot be created,
// a failed copy) reach the caller, which reports them and closes anyway.
bool AutoBackupOnExit(AppContext& ctx, const QDateTime& now);

} // namespace sora
