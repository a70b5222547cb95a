#pragma once
// Moving all data to another computer through a removable drive, and the corrected copy on the
// drive.
//
// The removable drives are the mounted volumes below /media/<user> or /run/media/<user> whose
// block device the system marks removable (/sys/block/<disk>/removable); a drive is shown by its
// mount name where a drive letter would stand. Tests put a folder in place of a drive through
// SetDriveLister.
//
// Every copy that replaces data is built beside its target first (each file synced), checked,
// and switched in with renames; the old data is removed only when everything worked. A failure
// at any step leaves the target as it was.

#include "maintenance/core/backup.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace sora {

class AppContext;

struct RemovableDrive {
    QString name; // the mount name, shown in place of a drive letter
    QString root; // the mount point
};

using DriveLister = std::function<QVector<RemovableDrive>()>;
// Replaces the system's drive list (tests); an empty function restores it.
void SetDriveLister(DriveLister lister);
QVector<RemovableDrive> RemovableDrives();
// The system's list from a mount table and the block devices' folder (parameters for tests).
QVector<RemovableDrive>
SystemRemovableDrives(const QString& mounts = QStringLiteral("/proc/mounts"),
                      const QString& blockDir = QStringLiteral("/sys/class/block"));

// The folders on the drive.
inline const QString kTransferFolder = QStringLiteral("ソラマメ会計データ管理用");
inline const QString kCorrectedFolder = QStringLiteral("ソラマメ会計の修正データ");

QString TransferFolder(const RemovableDrive& drive);
QString CorrectedFolder(const RemovableDrive& drive);
// Whether the drive holds a transfer copy (its settings file).
bool HoldsTransferCopy(const RemovableDrive& drive);
// The message for a drive without a transfer copy.
QString NoTransferCopyText();
// The text of the drive list's row.
QString DriveRowText(const RemovableDrive& drive);

// The copy to the drive: the settings file, every data set and the dictionary, replacing the
// transfer copy on the drive. Asks "USBメモリ(<drive>:)にコピーしますか" first. True when done.
bool CopyToDrive(AppContext& ctx, const RemovableDrive& drive, const CopyProgress& progress = {});
// The copy from the drive into the data folder, replacing the settings file, every data set and
// the dictionary. Asks first; refused for a drive without a transfer copy. True when done; the
// program is to be started again (the books stay closed to changes until then).
bool CopyFromDrive(AppContext& ctx, const RemovableDrive& drive, const CopyProgress& progress = {});

// The corrected copy: prepares the working copy on the drive (a copy of the transfer copy, kept
// as it is when it already holds a settings file) and returns its folder.
QString OpenWorkingCopy(const RemovableDrive& drive, const CopyProgress& progress = {});
// The working copy's settings file as text (CR LF line ends), and saving the edited text.
QString ReadWorkingSettings(const QString& workingFolder);
// Asks "変更を登録しますか"; saves on Yes and says "登録が完了しました". True when saved.
bool SaveWorkingSettings(AppContext& ctx, const QString& workingFolder, const QString& text);
// The data set folders of the working copy.
QStringList WorkingDataSets(const QString& workingFolder);
// Deletes a data set folder of the working copy after asking; "dat", "dic" and the transfer
// folder's name are refused. True when deleted.
bool DeleteWorkingFolder(AppContext& ctx, const QString& workingFolder, const QString& name);
// Puts the corrected copy back into the data folder (asked first), then removes the working copy.
bool PutCorrectedCopyBack(AppContext& ctx, const RemovableDrive& drive,
                          const CopyProgress& progress = {});

} // namespace sora
