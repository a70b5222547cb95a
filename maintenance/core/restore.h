#pragma once
// Restoring a backup (manual or automatic) over the current data set: its tables and the
// description dictionary are replaced; the settings files are not touched.
//
// The restore either completes or leaves the books as they were. The backup's tables and
// dictionary are first copied into hidden folders beside their targets ("dat/.restore-<name>",
// ".restore-dic"), each copied file synced to the disk; every table file of the copy must pass
// SQLite's integrity check; then the current folders are renamed aside and the copies renamed into
// their places, and the restored books are opened. A failure at any step undoes the steps before
// it (the renames in reverse order), opens the old books again and reports the error; only when
// everything worked are the old folders removed.

#include "maintenance/core/backup.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace sora {

class AppContext;

// The folder holding the manual backups of the current data set (below ManualBackupRoot), and
// the one holding its automatic backups (below "AutoBackUp"). Empty when no manual folder is set.
QString ManualRestoreSource(const AppContext& ctx);
QString AutoRestoreSource(const AppContext& ctx);
// The backups in a source folder: its sub-folders, oldest first.
QStringList BackupsIn(const QString& source);

// The steps of a restore, in order, for making one of them fail on purpose.
enum class RestoreStep {
    CopyTables,     // the backup's tables into the hidden folder beside the data set
    CopyDictionary, // the backup's dictionary into the hidden folder beside "dic"
    Check,          // the integrity check of the copied table files
    MoveOldTables,  // the data set folder renamed aside
    MoveNewTables,  // the copy renamed into its place
    MoveOldDictionary,
    MoveNewDictionary,
    Open, // the restored books opened
};
// A fault for tests: called before each step; returning true makes that step fail. An empty
// function (the default) injects nothing.
using RestoreFault = std::function<bool(RestoreStep)>;
void SetRestoreFault(RestoreFault fault);

// Restores the backup folder (one stamped folder holding "dat/" and "dic/") over the current
// data set. Refused with the message for books that may not be changed; asks "データをリストアし
// ますか…" first (No is the safe answer). Refuses a folder that holds no books. On success the
// books are open on the restored tables, the caches reloaded and "リストアが完了しました" shown;
// returns true. Declined or refused: false, nothing changed. A failure of any step throws
// FileError saying that the books are unchanged; the old books are open again.
bool RestoreBackup(AppContext& ctx, const QString& backupFolder, const CopyProgress& progress = {});

} // namespace sora
