#pragma once
// Backups of the current data set. Under a backup root R each data set D has its own folder
// R/D, holding one stamped folder per backup: "yyyymmddhhmm" (a minute stamp) or "yyyymmdd"
// (an automatic backup in per-day mode). A backup folder holds "kankyoSet.ini" (the settings
// file), "dic/" (the description dictionary) and "dat/" (the tables of the data set).
//
// The manual backups go below the folder of "CkSet.ini" [BackUp設定] BackUpPath1, with the
// sub-folder BackUpPath2 appended when it is set (ManualBackupRoot); the restore reads them from
// the same place. The automatic backups go below "AutoBackUp" of the data folder.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace sora {

class AppContext;
struct Seti_r;

// Progress of a long copy: bytes copied so far of the total. Called often enough (every few
// megabytes and after each file) for a window to stay responsive.
using CopyProgress = std::function<void(qint64 done, qint64 total)>;

// Copies every file and sub-folder of `source` (only its files with filesOnly) into `target`,
// which is created when missing, reporting the bytes copied. With sync each file is flushed to
// the disk before it counts as copied. Symbolic links are not followed and make the copy fail.
// Throws FileError naming the file that could not be read or written.
void CopyFolderContents(const QString& source, const QString& target, bool filesOnly,
                        const CopyProgress& progress, bool sync);
// The bytes CopyFolderContents would copy.
qint64 FolderContentsSize(const QString& source, bool filesOnly);

// The folder of a data set's backups under root. The data set with the empty name (its tables
// lie in "dat" itself) keeps its backups in "(dat)", so that they never mix with the folders of
// other data sets.
QString BackupSetFolder(const QString& root, const QString& dataSetName);

// Copies the current data set (ctx.Seti.DataSetName) into a new stamped folder under root, taken
// from `now`. manual is false for the automatic backup on exit. The books session must be
// inactive: the caller ends it; this routine never opens it.
//
// Steps: the stamp is the day when !manual and both AutoBackupOn and AutoBackupPerDay are set,
// otherwise the minute. In automatic per-day mode the folder of today and every minute-stamped
// folder of the data set are removed first. An existing target folder means no backup (returns
// false). After creating the target, the minute-stamped folders among the oldest (count −
// BackupHistory) folders of the data set are deleted; the new one is always kept. Then the
// settings file, the dictionary and the data set are copied. Returns true when a backup was made.
// Throws FileError when a folder cannot be created or a copy fails (the incomplete backup folder
// is removed again), or when the data set name is not a plain folder name.
bool BackupDataSet(AppContext& ctx, const QString& root, bool manual, const QDateTime& now,
                   const CopyProgress& progress = {});

// The two keys of the manual backup folder in "CkSet.ini" [BackUp設定].
struct BackupFolders {
    QString path1; // the chosen folder, ending with '/'
    QString path2; // a sub-folder name below it, possibly empty
};
BackupFolders ReadBackupFolders(const AppContext& ctx);
// The root of the manual backups: path1, with path2 appended when it is set.
QString ManualBackupRoot(const BackupFolders& folders);
QString ManualBackupRoot(const AppContext& ctx);

// The first opening of the backup page: when no backup folder is configured, BackUpPath1 becomes
// the data folder and (when it is empty too) BackUpPath2 the second organisation name line; the
// user is told so and both keys are written. Returns true when it set them.
bool EnsureBackupFolders(AppContext& ctx);
// Choosing another backup folder P: asks whether the backups go into P itself (Yes), into a
// sub-folder named after the organisation below it (No) or nowhere new (Cancel). Writes both keys
// and returns the new folders; nothing on Cancel. The folder itself is made by the next backup.
std::optional<BackupFolders> ChooseBackupFolder(AppContext& ctx, const QString& path);
// Enter in the sub-folder name field: refuses a folder that exists ("同じフォルダがあります"),
// otherwise asks and, on Yes, writes BackUpPath2 and creates folder/name. Returns true when it
// did; the caller shows BackUpPath2 again otherwise.
bool CreateBackupSubFolder(AppContext& ctx, const QString& folder, const QString& name);

// The automatic-backup options: each sets the settings record and writes its key of "CkSet.ini".
void SetAutoBackupOn(AppContext& ctx, bool on);
void SetAutoBackupPerDay(AppContext& ctx, bool perDay);
void SetBackupHistory(AppContext& ctx, int count);
inline constexpr int kMinBackupHistory = 3;
inline constexpr int kMaxBackupHistory = 100;

// The explanation the backup page shows for the current options.
QString BackupExplanation(const Seti_r& seti);
// The explanation after a manual backup into folder + name, keeping `history` backups.
QString BackupDoneExplanation(const QString& folder, const QString& name, int history);
// How a backup folder is shown in the lists: its stamp as a date and time, with the folder name
// ("2025年04月30日 18:15  [202504301815]"); other names as they are.
QString BackupListText(const QString& folderName);
// The minute-stamped backups of a data set under root, oldest first.
QStringList MinuteBackups(const QString& root, const QString& dataSetName);

// Why the removable volume of `root` is not there (the volume's name, for the message), or
// empty when it is there or root is not on a removable volume ("/media/…", "/run/media/…").
QString MissingVolume(const QString& root);

struct ManualBackupOptions {
    // The window asks before creating a missing root and before the backup; a command line that
    // names the folder has asked for both already.
    bool ask = true;
    CopyProgress progress;
    // Runs after the backup, before the completion message (the page refreshes its list).
    std::function<void()> beforeDoneMessage;
};
// The manual backup of the backup page: refused for books that may not be changed, on a
// removable volume that is not there, and within the minute of an earlier backup; asks before
// creating a missing root and before the copy. The books session is ended for the copy and
// started again. Returns the new backup folder, or nothing when refused or declined. Errors of
// the copy reach the caller (the incomplete backup is removed).
std::optional<QString> ManualBackup(AppContext& ctx, const QString& root, const QDateTime& now,
                                    const ManualBackupOptions& options = {});

} // namespace sora
