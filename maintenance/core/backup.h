#pragma once
// Backups of the current data set. Under a backup root R each data set D has its own folder
// R/D, holding one stamped folder per backup: "yyyymmddhhmm" (a minute stamp) or "yyyymmdd"
// (an automatic backup in per-day mode). A backup folder holds "kankyoSet.ini" (the settings
// file), "dic/" (the description dictionary) and "dat/" (the tables of the data set).

#include <QDateTime>
#include <QString>

namespace sora {

class AppContext;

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
bool BackupDataSet(AppContext& ctx, const QString& root, bool manual, const QDateTime& now);

} // namespace sora
