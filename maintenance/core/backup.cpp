#include "maintenance/core/backup.h"

#include "books/core/context.h"
#include "books/core/fileops.h"
#include "books/core/textfile.h"
#include "books/core/textutil.h"

#include <QDir>
#include <QFileInfo>

namespace sora {

namespace {

const QString kEmptyNameFolder = QStringLiteral("(dat)");
const QString kBackupSettingsName = QStringLiteral("kankyoSet.ini");

QStringList subFolders(const QString& folder) {
    QStringList out;
    for (const QString& name : ListFolder(folder))
        if (QFileInfo(QDir(folder).filePath(name)).isDir())
            out << name;
    return out;
}

void deleteFolder(const QString& path) {
    if (!DeleteFiles(path))
        throw FileError(QStringLiteral("バックアップフォルダ %1 を削除できません").arg(path));
}

} // namespace

QString BackupSetFolder(const QString& root, const QString& dataSetName) {
    return FindPath(root, dataSetName.isEmpty() ? kEmptyNameFolder : dataSetName);
}

bool BackupDataSet(AppContext& ctx, const QString& root, bool manual, const QDateTime& now) {
    const Seti_r& s = ctx.Seti;
    if (!s.DataSetName.isEmpty() && !IsSafeDataSetName(s.DataSetName))
        throw FileError(
            QStringLiteral("データ名「%1」はフォルダ名として使えません").arg(s.DataSetName));

    ForceFolder(root);
    const QString setFolder = BackupSetFolder(root, s.DataSetName);
    ForceFolder(setFolder);

    const bool perDayStamp = !manual && s.AutoBackupOn && s.AutoBackupPerDay;
    const QString stamp =
        now.toString(perDayStamp ? QStringLiteral("yyyyMMdd") : QStringLiteral("yyyyMMddHHmm"));
    const QString target = QDir(setFolder).filePath(stamp);

    if (!manual && s.AutoBackupPerDay) {
        // Per-day mode keeps no minute-stamped backups. Folders of other names are left alone.
        for (const QString& name : subFolders(setFolder))
            if (name == stamp || IsTimestamp12(name))
                deleteFolder(QDir(setFolder).filePath(name));
    }

    if (QFileInfo::exists(target))
        return false;
    ForceFolder(target);

    const QStringList folders = subFolders(setFolder);
    const int excess = static_cast<int>(folders.size()) - std::max(s.BackupHistory, 1);
    for (int i = 0; i < excess; ++i) {
        const QString& name = folders.at(i);
        if (IsTimestamp12(name) && name != stamp)
            deleteFolder(QDir(setFolder).filePath(name));
    }

    try {
        const QString dicTarget = QDir(target).filePath(files::DicFolder);
        const QString datTarget = QDir(target).filePath(files::DatFolder);
        ForceFolder(dicTarget);
        const QString settings = ctx.path(files::KankyoSet);
        if (QFileInfo::exists(settings) &&
            !CopyFileAs(settings, QDir(target).filePath(kBackupSettingsName)))
            throw FileError(QStringLiteral("%1 をバックアップできません").arg(settings));
        const QString dic = ctx.dicDir();
        if (QFileInfo(dic).isDir() &&
            !CopyFiles(QDir(dic).filePath(QStringLiteral("*.*")), dicTarget))
            throw FileError(QStringLiteral("%1 をバックアップできません").arg(dic));
        ForceFolder(datTarget);
        // With the empty name the tables lie in "dat" itself, beside the other data sets'
        // folders: only its files belong to this data set.
        const QString data = ctx.datasetDir();
        const CopyMode mode = s.DataSetName.isEmpty() ? CopyMode::FilesOnly : CopyMode::Everything;
        if (!CopyFiles(QDir(data).filePath(QStringLiteral("*.*")), datTarget, mode))
            throw FileError(QStringLiteral("%1 をバックアップできません").arg(data));
    } catch (const FileError&) {
        DeleteFiles(target); // an incomplete copy must not pass for a backup
        throw;
    }
    return true;
}

} // namespace sora
