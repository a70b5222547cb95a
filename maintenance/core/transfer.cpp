/*
 * Moves the program's data to and from a removable drive. It finds mounted removable drives from a
 * mounts table and the block devices' removable flags. It copies the settings file, dat and dic
 * into a folder on the drive, and copies such a folder back over the program's own data. Each
 * replacement is built under a hidden name, then switched in by rename; the old folder is renamed
 * aside and put back if a later step throws. A working copy on the drive can be opened, its
 * settings edited, its data sets deleted and the corrected copy put back. After data is copied in,
 * the books are reopened but left uneditable until the next start.
 */
#include "maintenance/core/transfer.h"

#include "books/core/books.h"
#include "books/core/caches.h"
#include "books/core/context.h"
#include "books/core/fileops.h"
#include "books/core/settings.h"
#include "books/core/textfile.h"
#include "maintenance/core/repair.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <utility>
#include <vector>

namespace sora {

namespace {

const QString kCaption = QStringLiteral("確認");
const QString kCrLf = QStringLiteral("\r\n");

// Empty by default, so RemovableDrives scans the system until a test installs a lister.
DriveLister& listerHook() {
    static DriveLister lister;
    return lister;
}

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// A mount point of /proc/mounts with its octal escapes (\040 for a space) decoded.
QString unescapeMount(const QByteArray& field) {
    // A backslash followed by three characters that read as an octal number becomes that byte:
    // "\040" reads as 32, a space. Anything else is copied as it is, and the result is read as
    // UTF-8.
    QByteArray out;
    for (int i = 0; i < field.size(); ++i) {
        // i + 3 < size ensures the three digits exist before they are read.
        if (field.at(i) == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int c = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out.append(static_cast<char>(c));
                i += 3;
                continue;
            }
        }
        out.append(field.at(i));
    }
    return QString::fromUtf8(out);
}

// Devices outside "/dev/" are never treated as removable.
bool removableDevice(const QString& blockDir, const QString& device) {
    if (!device.startsWith(QLatin1String("/dev/")))
        return false;
    // The device's entry below the block folder: "/dev/sdb1" gives "<blockDir>/sdb1".
    QString dir = QDir(blockDir).filePath(device.mid(5));
    // A partition's flag is on its disk, the folder above it.
    if (QFileInfo::exists(dir + QStringLiteral("/partition")))
        dir = QFileInfo(QFileInfo(dir).canonicalFilePath()).path();
    QFile flag(dir + QStringLiteral("/removable"));
    // A device counts as removable only when its flag file can be read and holds "1".
    return flag.open(QIODevice::ReadOnly) && flag.readAll().trimmed() == "1";
}

void renameOrThrow(const QString& from, const QString& to) {
    if (!QDir().rename(from, to))
        throw FileError(
            QStringLiteral("%1 を %2 に名前変更できません").arg(shown(from), shown(to)));
}

// The file is read whole and written with WriteFileSafely into the folder under its own name.
void copyFileSynced(const QString& from, const QString& toFolder) {
    ForceFolder(toFolder);
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("%1 を読めません").arg(shown(from)));
    const QByteArray bytes = in.readAll();
    WriteFileSafely(QDir(toFolder).filePath(QFileInfo(from).fileName()), bytes);
}

// Every table file below the folder must pass SQLite's integrity check.
void checkTableFiles(const QString& folder) {
    // Both spellings of the suffix are listed and sub-folders are searched, so the data set
    // folders below dat are checked too.
    QDirIterator it(folder, {QStringLiteral("*.dat"), QStringLiteral("*.DAT")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // The file named by files::GridSize is skipped by name, without regard to case.
        if (QFileInfo(file).fileName().compare(files::GridSize, Qt::CaseInsensitive) == 0)
            continue;
        const QString findings = IntegrityFindings(file);
        if (!findings.isEmpty())
            throw FileError(QStringLiteral("%1 が壊れています（%2）").arg(shown(file), findings));
    }
}

// Falls back to what() for exceptions other than FileError and DbError.
QString errorText(const std::exception& e) {
    if (const auto* f = dynamic_cast<const FileError*>(&e))
        return f->message();
    if (const auto* d = dynamic_cast<const DbError*>(&e))
        return d->message();
    return QString::fromUtf8(e.what());
}

// Replaces the settings file, "dat" and "dic" of the data folder by those of `source`: copies
// built beside, checked, renamed into place, the settings file written last.
void replaceProgramData(AppContext& ctx, const QString& source, const CopyProgress& progress) {
    const QString app = ctx.appDir();
    const QString srcDat = FindPath(source, files::DatFolder);
    const QString srcDic = FindPath(source, files::DicFolder);
    const QString srcSettings = FindPath(source, files::KankyoSet);
    QFile settingsFile(srcSettings);
    // A source without a dat folder or without a readable settings file is refused before anything
    // is deleted or copied.
    if (!QFileInfo(srcDat).isDir() || !settingsFile.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("%1 にデータがありません").arg(shown(source)));
    // The settings are held in memory and written last, after both folder switches have succeeded.
    const QByteArray settings = settingsFile.readAll();
    settingsFile.close();

    const QString dat = ctx.path(files::DatFolder);
    const QString dic = ctx.path(files::DicFolder);
    const QString newDat = QDir(app).filePath(QStringLiteral(".transfer-dat"));
    const QString newDic = QDir(app).filePath(QStringLiteral(".transfer-dic"));
    const QString oldDat = QDir(app).filePath(QStringLiteral(".transfer-old-dat"));
    const QString oldDic = QDir(app).filePath(QStringLiteral(".transfer-old-dic"));
    // Leftovers of an earlier transfer are removed unconditionally before the new copies are
    // built.
    DeleteFiles(newDat);
    DeleteFiles(newDic);
    DeleteFiles(oldDat);
    DeleteFiles(oldDic);
    // Unlike a restore, the bar covers only the copying; the check reports no progress.
    const qint64 total = FolderContentsSize(srcDat, false) +
                         (QFileInfo(srcDic).isDir() ? FolderContentsSize(srcDic, false) : 0);
    qint64 base = 0;
    const CopyProgress partial = [&progress, &base, total](qint64 done, qint64) {
        if (progress)
            progress(std::min(base + done, total), total);
    };
    std::vector<std::pair<QString, QString>> renamed;
    const QString settingsPath = ctx.path(files::KankyoSet);
    try {
        CopyFolderContents(srcDat, newDat, false, partial, true);
        // base becomes the bytes copied so far, so the dic copy continues the bar after the
        // tables.
        base = FolderContentsSize(newDat, false);
        if (QFileInfo(srcDic).isDir())
            CopyFolderContents(srcDic, newDic, false, partial, true);
        else
            ForceFolder(newDic);
        // Both copies must pass the integrity check before the books are closed and the current
        // folders moved.
        checkTableFiles(newDat);
        checkTableFiles(newDic);
        // The books are closed before the renames, so their files are not open while they are
        // moved.
        ctx.books.endSession();
        const auto move = [&renamed](const QString& from, const QString& to) {
            renameOrThrow(from, to);
            renamed.emplace_back(from, to);
        };
        // A missing current dat or dic is not moved aside, so there is nothing to undo for it.
        if (QFileInfo(dat).isDir())
            move(dat, oldDat);
        move(newDat, dat);
        if (QFileInfo(dic).isDir())
            move(dic, oldDic);
        move(newDic, dic);
        // A failure writing the settings file also rolls back both folder switches.
        WriteFileSafely(settingsPath, settings);
    } catch (const std::exception& e) {
        const QString reason = errorText(e);
        // Each recorded rename is reversed once, newest first.
        for (auto it = renamed.rbegin(); it != renamed.rend(); ++it)
            QDir().rename(it->second, it->first);
        DeleteFiles(newDat);
        DeleteFiles(newDic);
        try {
            // The old books are activated again; an error doing so is swallowed, so the copy error
            // is the one reported.
            ctx.books.ensureActive();
        } catch (const std::exception&) {
        }
        throw FileError(
            QStringLiteral("コピーできませんでした。データは元のままです（%1）").arg(reason));
    }
    // The old folders are removed only after every switch has worked.
    DeleteFiles(oldDat);
    DeleteFiles(oldDic);
    if (progress)
        progress(total, total);
    // The program runs on the copied data until it is started again, without changing it.
    try {
        // Loading errors are swallowed: the data is already in place, and the user is told to
        // restart.
        LoadSettings(ctx);
        OpenBooks(ctx);
        LoadDepartmentKinds(ctx);
        LoadDepartments(ctx);
        LoadAccounts(ctx);
    } catch (const std::exception&) {
    }
    // Editing stays off until the next start, whatever the loaded settings say.
    ctx.Seti.DataEditable = false;
}

QString doneText() {
    return QStringLiteral("処理が完了しました") + kCrLf +
           QStringLiteral("ソフトを終了させてから起動してください") + kCrLf +
           QStringLiteral("データが正しいか元帳なので確認してください");
}

} // namespace

void SetDriveLister(DriveLister lister) {
    listerHook() = std::move(lister);
}

QVector<RemovableDrive> RemovableDrives() {
    // A test lister replaces the scan of the system.
    return listerHook() ? listerHook()() : SystemRemovableDrives();
}

QVector<RemovableDrive> SystemRemovableDrives(const QString& mounts, const QString& blockDir) {
    QVector<RemovableDrive> out;
    QFile table(mounts);
    if (!table.open(QIODevice::ReadOnly))
        return out;
    // Each line of the mounts table is split on spaces; the first field is the device and the
    // second is the mount point.
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 2)
            continue;
        const QString point = unescapeMount(fields.at(1));
        const QStringList parts = point.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        // /media/<user>/<name> or /run/media/<user>/<name>
        const bool underMedia = (parts.size() == 3 && parts.at(0) == QLatin1String("media")) ||
                                (parts.size() == 4 && parts.at(0) == QLatin1String("run") &&
                                 parts.at(1) == QLatin1String("media"));
        if (!underMedia || !removableDevice(blockDir, QString::fromUtf8(fields.at(0))))
            continue;
        // The drive's name is the mount point's last part, and its root is the whole mount point.
        out.append({parts.last(), point});
    }
    return out;
}

QString TransferFolder(const RemovableDrive& drive) {
    return QDir(drive.root).filePath(kTransferFolder);
}

QString CorrectedFolder(const RemovableDrive& drive) {
    return QDir(drive.root).filePath(kCorrectedFolder);
}

bool HoldsTransferCopy(const RemovableDrive& drive) {
    // A drive holds a copy when its transfer folder has the settings file; a drive without a root
    // never does.
    return !drive.root.isEmpty() &&
           QFileInfo(FindPath(TransferFolder(drive), files::KankyoSet)).isFile();
}

QString NoTransferCopyText() {
    return QStringLiteral("このドライブにはソラマメ会計のデータがありません") + kCrLf +
           QStringLiteral("データ管理でUSBにコピーしていないかUSBが違います。");
}

QString DriveRowText(const RemovableDrive& drive) {
    return drive.name + QStringLiteral("ドライブ");
}

bool CopyToDrive(AppContext& ctx, const RemovableDrive& drive, const CopyProgress& progress) {
    Prompter& p = ctx.prompter();
    // The copy replaces what is there: No is the safe answer.
    if (p.askWithDefault(QStringLiteral("USBメモリ(") + drive.name +
                             QStringLiteral(":)にコピーしますか"),
                         kCaption, Buttons::YesNo, Answer::No) != Answer::Yes)
        return false;
    const QString target = TransferFolder(drive);
    // The new copy is built under a hidden name on the drive and renamed over the transfer folder
    // only when complete.
    const QString fresh =
        QDir(drive.root).filePath(QStringLiteral(".") + kTransferFolder + QStringLiteral("-new"));
    const QString old =
        QDir(drive.root).filePath(QStringLiteral(".") + kTransferFolder + QStringLiteral("-old"));
    DeleteFiles(fresh);
    // Leftovers of an interrupted copy are cleared first.
    DeleteFiles(old);
    const QString dat = ctx.path(files::DatFolder);
    const QString dic = ctx.path(files::DicFolder);
    // The settings file is not in the total; the bar covers only dat and dic.
    const qint64 total = FolderContentsSize(dat, false) +
                         (QFileInfo(dic).isDir() ? FolderContentsSize(dic, false) : 0);
    qint64 base = 0;
    const CopyProgress partial = [&progress, &base, total](qint64 done, qint64) {
        if (progress)
            progress(std::min(base + done, total), total);
    };
    // The session is reopened at the end only if it was active before.
    const bool wasActive = ctx.books.isActive();
    ctx.books.endSession(); // every table file closed and complete while it is copied
    bool movedOld = false;
    try {
        copyFileSynced(ctx.path(files::KankyoSet), fresh);
        CopyFolderContents(dat, QDir(fresh).filePath(files::DatFolder), false, partial, true);
        // base is the size of the source dat, so the dic copy continues the bar after it.
        base = FolderContentsSize(dat, false);
        if (QFileInfo(dic).isDir())
            CopyFolderContents(dic, QDir(fresh).filePath(files::DicFolder), false, partial, true);
        // An existing transfer folder is renamed aside, not deleted, so it can be put back if the
        // last rename fails.
        if (QFileInfo::exists(target)) {
            renameOrThrow(target, old);
            movedOld = true;
        }
        renameOrThrow(fresh, target);
    } catch (const std::exception& e) {
        const QString reason = errorText(e);
        // The old copy is put back only if it had been moved; the partial new copy is then
        // deleted.
        if (movedOld)
            QDir().rename(old, target);
        DeleteFiles(fresh);
        if (wasActive)
            ctx.books.ensureActive();
        throw FileError(QStringLiteral("USBにコピーできませんでした（%1）").arg(reason));
    }
    // The replaced copy on the drive is deleted only after the new one is in place.
    DeleteFiles(old);
    if (wasActive)
        ctx.books.ensureActive();
    if (progress)
        progress(total, total);
    p.message(QStringLiteral("USBにコピーが完了しました。"), kCaption);
    return true;
}

bool CopyFromDrive(AppContext& ctx, const RemovableDrive& drive, const CopyProgress& progress) {
    Prompter& p = ctx.prompter();
    // The copy replaces what is there: No is the safe answer.
    if (p.askWithDefault(QStringLiteral("USBメモリ(") + drive.name +
                             QStringLiteral(":)からコピーしますか"),
                         kCaption, Buttons::YesNo, Answer::No) != Answer::Yes)
        return false;
    if (!HoldsTransferCopy(drive)) {
        p.message(QStringLiteral("USBドライブが違います、データをコピーしたUSBに変えてください"),
                  kCaption);
        return false;
    }
    replaceProgramData(ctx, TransferFolder(drive), progress);
    p.message(doneText(), kCaption);
    return true;
}

QString OpenWorkingCopy(const RemovableDrive& drive, const CopyProgress& progress) {
    const QString work = CorrectedFolder(drive);
    // The folder is created first, so an empty one exists before anything is copied into it.
    ForceFolder(work);
    // An existing working copy with a settings file is reused as it is, so earlier corrections
    // survive; otherwise the transfer folder is copied in.
    if (!QFileInfo(FindPath(work, files::KankyoSet)).isFile()) {
        const QString fresh =
            QDir(drive.root)
                .filePath(QStringLiteral(".") + kCorrectedFolder + QStringLiteral("-new"));
        DeleteFiles(fresh);
        CopyFolderContents(TransferFolder(drive), fresh, false, progress, true);
        // The empty or partial working folder is deleted so the complete copy can take its name.
        DeleteFiles(work);
        renameOrThrow(fresh, work);
    }
    return work;
}

QString ReadWorkingSettings(const QString& workingFolder) {
    // The lines are joined with CRLF; SaveWorkingSettings turns CRLF back into single line breaks
    // before writing.
    return ReadTextLines(FindPath(workingFolder, files::KankyoSet)).join(kCrLf);
}

bool SaveWorkingSettings(AppContext& ctx, const QString& workingFolder, const QString& text) {
    Prompter& p = ctx.prompter();
    if (p.ask(QStringLiteral("変更を登録しますか"), kCaption, Buttons::YesNo) != Answer::Yes)
        return false;
    ForceFolder(workingFolder);
    QString lines = text;
    // CRLF and lone LF endings both become line breaks, so the text is written line by line in
    // either form.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    WriteTextLines(FindPath(workingFolder, files::KankyoSet), lines.split(QLatin1Char('\n')));
    p.ask(QStringLiteral("登録が完了しました"), kCaption, Buttons::YesNo);
    return true;
}

QStringList WorkingDataSets(const QString& workingFolder) {
    QStringList out;
    const QString dat = FindPath(workingFolder, files::DatFolder);
    // The data sets are the non-hidden sub-folders of the working copy's dat folder.
    for (const QString& name : ListFolder(dat))
        if (!name.startsWith(QLatin1Char('.')) && QFileInfo(QDir(dat).filePath(name)).isDir())
            out << name;
    return out;
}

bool DeleteWorkingFolder(AppContext& ctx, const QString& workingFolder, const QString& name) {
    Prompter& p = ctx.prompter();
    // The dat and dic names and the transfer folder's name are refused with a message.
    if (name.compare(files::DatFolder, Qt::CaseInsensitive) == 0 ||
        name.compare(files::DicFolder, Qt::CaseInsensitive) == 0 || name == kTransferFolder) {
        p.message(QStringLiteral("この") + name + QStringLiteral("フォルダは削除できません"),
                  kCaption);
        return false;
    }
    // Only a name listed by WorkingDataSets is deleted; any other name returns false without a
    // message.
    if (!WorkingDataSets(workingFolder).contains(name))
        return false;
    if (p.askWithDefault(name + QStringLiteral("を削除しますか"), kCaption, Buttons::YesNo,
                         Answer::No) != Answer::Yes)
        return false;
    const QString folder = QDir(FindPath(workingFolder, files::DatFolder)).filePath(name);
    // A failed deletion throws rather than returning false.
    if (!DeleteFiles(folder))
        throw FileError(QStringLiteral("%1 を削除できません").arg(shown(folder)));
    p.message(name + QStringLiteral("を削除しました"), kCaption);
    return true;
}

bool PutCorrectedCopyBack(AppContext& ctx, const RemovableDrive& drive,
                          const CopyProgress& progress) {
    Prompter& p = ctx.prompter();
    const QString work = CorrectedFolder(drive);
    if (p.askWithDefault(QStringLiteral("データを削除してからUSBメモリの修正した") + kCrLf +
                             QStringLiteral("データをソラマメ会計に戻しますか"),
                         kCaption, Buttons::YesNo, Answer::No) != Answer::Yes)
        return false;
    // Without a settings file in the working copy there is nothing to put back.
    if (!QFileInfo(FindPath(work, files::KankyoSet)).isFile()) {
        p.message(NoTransferCopyText(), kCaption);
        return false;
    }
    replaceProgramData(ctx, work, progress);
    p.message(doneText(), kCaption);
    // The working copy is deleted only after its data has replaced the program's; a failed
    // transfer throws before this point and leaves the copy on the drive.
    DeleteFiles(work);
    return true;
}

} // namespace sora
