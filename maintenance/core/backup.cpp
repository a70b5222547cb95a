/*
 * Makes backups of a data set and keeps the settings and texts of the backup page. BackupDataSet
 * is the core. Under the root it uses one folder per data set ("(dat)" for the empty name) and
 * makes a folder named by a 12-digit minute stamp or an 8-digit day stamp. It then prunes old
 * minute-stamped folders down to the history count and copies the settings file, the dictionary
 * tree and the data folder into it. A shared CopyState counts the bytes for progress. ManualBackup
 * wraps BackupDataSet with the checks and questions of the manual button and closes the books
 * session around the copy. Folder choices are stored in the CkSet ini: path1 is the base, kept
 * with a trailing slash, and path2 is a sub-folder name.
 */
#include "maintenance/core/backup.h"

#include "books/core/context.h"
#include "books/core/fileops.h"
#include "books/core/ini.h"
#include "books/core/textfile.h"
#include "books/core/textutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace sora {

namespace {

// Folder used under the root for the data set with the empty name.
const QString kEmptyNameFolder = QStringLiteral("(dat)");
// Name the copied settings file gets at the top of each backup folder.
const QString kBackupSettingsName = QStringLiteral("kankyoSet.ini");
const QString kBackupSection = QStringLiteral("BackUp設定");
const QString kPath1Key = QStringLiteral("BackUpPath1");
const QString kPath2Key = QStringLiteral("BackUpPath2");
const QString kCrLf = QStringLiteral("\r\n");
// Files are copied in reads of 4 MiB, and progress is reported after each read.
constexpr qint64 kChunk = 4 * 1024 * 1024;

// Hidden and system entries are included, so they are both copied and counted; "." and ".." are
// left out.
constexpr QDir::Filters kEntries =
    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

// Keeps the order of ListFolder. The pruning in BackupDataSet treats the first entries of this
// list as the ones to delete.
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

// Converts to '/' separators and appends a slash. Example: "C:\bk" becomes "C:/bk/". An empty path
// stays empty, so the emptiness tests on path1 still work.
QString withSlash(const QString& path) {
    QString p = QDir::fromNativeSeparators(path);
    if (!p.isEmpty() && !p.endsWith(QLatin1Char('/')))
        p += QLatin1Char('/');
    return p;
}

// A folder name made from a text typed for another purpose (the organisation name): characters
// a folder name cannot hold become "_".
QString folderNameOf(const QString& text) {
    // The text is trimmed; '/', '\' and control characters become '_'. Example: " A/B " gives
    // "A_B". "." or ".." give an empty name, which callers treat as no sub-folder or refuse.
    QString out;
    for (const QChar c : text.trimmed())
        out += (c == QLatin1Char('/') || c == QLatin1Char('\\') ||
                c.category() == QChar::Other_Control)
                   ? QLatin1Char('_')
                   : c;
    if (out == QLatin1String(".") || out == QLatin1String(".."))
        out.clear();
    return out;
}

// done counts the bytes copied so far across all files of one copy, and total is measured before
// copying starts. progress may be null or hold an empty function; report() checks both.
struct CopyState {
    qint64 done = 0;
    qint64 total = 0;
    const CopyProgress* progress = nullptr;
    void report() const {
        if (progress && *progress)
            (*progress)(done, total);
    }
};

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// The target is truncated first. An empty read ends the loop: with a read error it throws,
// otherwise it is the end of the file. A zero-length file therefore makes no report inside the
// loop.
void copyOneFile(const QString& from, const QString& to, bool sync, CopyState& state) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("%1 を読めません（%2）").arg(shown(from), in.errorString()));
    QFile out(to);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw FileError(
            QStringLiteral("%1 を書き込めません（%2）").arg(shown(to), out.errorString()));
    QByteArray buffer;
    for (;;) {
        buffer = in.read(kChunk);
        if (buffer.isEmpty()) {
            if (in.error() != QFileDevice::NoError)
                throw FileError(
                    QStringLiteral("%1 を読めません（%2）").arg(shown(from), in.errorString()));
            break;
        }
        if (out.write(buffer) != buffer.size())
            throw FileError(
                QStringLiteral("%1 を書き込めません（%2）").arg(shown(to), out.errorString()));
        state.done += buffer.size();
        state.report();
    }
    // flush pushes Qt's buffer to the file before fsync, so fsync covers every byte written.
    // Permissions are copied only after the file is closed.
    if (!out.flush() || (sync && ::fsync(out.handle()) != 0))
        throw FileError(
            QStringLiteral("%1 を書き込めません（%2）").arg(shown(to), out.errorString()));
    out.close();
    out.setPermissions(in.permissions());
}

void copyTree(const QString& source, const QString& target, bool filesOnly, bool sync,
              CopyState& state) {
    // The target folder is made first, and entries are copied in name order. A symbolic link
    // anywhere in the tree stops the whole copy with a FileError.
    ForceFolder(target);
    const QFileInfoList entries = QDir(source).entryInfoList(kEntries, QDir::Name);
    for (const QFileInfo& fi : entries) {
        const QString to = QDir(target).filePath(fi.fileName());
        if (fi.isSymLink())
            throw FileError(QStringLiteral("%1 はリンクのため、コピーしません")
                                .arg(shown(fi.absoluteFilePath())));
        if (fi.isDir()) {
            // With filesOnly, sub-folders at the top level are skipped.
            if (!filesOnly)
                copyTree(fi.absoluteFilePath(), to, false, sync, state);
            continue;
        }
        copyOneFile(fi.absoluteFilePath(), to, sync, state);
        // Reports once more after each file, so a zero-byte file also moves the progress.
        state.report();
    }
}

// Picks the same entries as copyTree, but skips links instead of throwing, so for an unchanged
// tree the total equals the bytes copyTree copies.
qint64 treeSize(const QString& source, bool filesOnly) {
    qint64 size = 0;
    for (const QFileInfo& fi : QDir(source).entryInfoList(kEntries, QDir::Name)) {
        if (fi.isSymLink())
            continue;
        if (fi.isDir()) {
            if (!filesOnly)
                size += treeSize(fi.absoluteFilePath(), false);
        } else {
            size += fi.size();
        }
    }
    return size;
}

} // namespace

void CopyFolderContents(const QString& source, const QString& target, bool filesOnly,
                        const CopyProgress& progress, bool sync) {
    CopyState state;
    state.total = treeSize(source, filesOnly);
    state.progress = &progress;
    copyTree(source, target, filesOnly, sync, state);
}

qint64 FolderContentsSize(const QString& source, bool filesOnly) {
    return treeSize(source, filesOnly);
}

QString BackupSetFolder(const QString& root, const QString& dataSetName) {
    return FindPath(root, dataSetName.isEmpty() ? kEmptyNameFolder : dataSetName);
}

// Returns false without copying when the stamped target already exists, and true after a full
// copy. A FileError during the copy removes the partial target and is raised again.
bool BackupDataSet(AppContext& ctx, const QString& root, bool manual, const QDateTime& now,
                   const CopyProgress& progress) {
    const Seti_r& s = ctx.Seti;
    if (!s.DataSetName.isEmpty() && !IsSafeDataSetName(s.DataSetName))
        throw FileError(
            QStringLiteral("データ名「%1」はフォルダ名として使えません").arg(s.DataSetName));

    ForceFolder(root);
    const QString setFolder = BackupSetFolder(root, s.DataSetName);
    ForceFolder(setFolder);

    // The day stamp (8 digits) is used only for an automatic backup with auto backup on and
    // per-day mode. Every other backup uses the minute stamp (12 digits).
    const bool perDayStamp = !manual && s.AutoBackupOn && s.AutoBackupPerDay;
    const QString stamp =
        now.toString(perDayStamp ? QStringLiteral("yyyyMMdd") : QStringLiteral("yyyyMMddHHmm"));
    const QString target = QDir(setFolder).filePath(stamp);

    // In automatic per-day mode, a folder with this same stamp is deleted so the day's backup is
    // made afresh, and every minute-stamped folder is deleted too.
    if (!manual && s.AutoBackupPerDay) {
        // Per-day mode keeps no minute-stamped backups. Folders of other names are left alone.
        for (const QString& name : subFolders(setFolder))
            if (name == stamp || IsTimestamp12(name))
                deleteFolder(QDir(setFolder).filePath(name));
    }

    // For example, a second manual backup within the same minute finds its folder and copies
    // nothing.
    if (QFileInfo::exists(target))
        return false;
    // The new folder is made before counting, so it is one of the folders kept by the history
    // count.
    ForceFolder(target);

    const QStringList folders = subFolders(setFolder);
    // Example: with history 3 and 5 folders including the new one, excess is 2. The first two
    // entries are deleted if they are minute stamps and not the new stamp. An entry of another
    // name still uses up one of the two without being deleted.
    const int excess = static_cast<int>(folders.size()) - std::max(s.BackupHistory, 1);
    for (int i = 0; i < excess; ++i) {
        const QString& name = folders.at(i);
        if (IsTimestamp12(name) && name != stamp)
            deleteFolder(QDir(setFolder).filePath(name));
    }

    try {
        const QString dicTarget = QDir(target).filePath(files::DicFolder);
        const QString datTarget = QDir(target).filePath(files::DatFolder);
        const QString settings = ctx.path(files::KankyoSet);
        const QString dic = ctx.dicDir();
        // With the empty name the tables lie in "dat" itself, beside the other data sets'
        // folders: only its files belong to this data set.
        const QString data = ctx.datasetDir();
        // The empty data-set name copies only the files of the data folder; see the comment below.
        const bool filesOnly = s.DataSetName.isEmpty();

        CopyState state;
        state.progress = &progress;
        // The total is fixed before anything is copied: the settings file, plus the whole
        // dictionary tree, plus the data tree.
        state.total = (QFileInfo::exists(settings) ? QFileInfo(settings).size() : 0) +
                      (QFileInfo(dic).isDir() ? treeSize(dic, false) : 0) +
                      treeSize(data, filesOnly);
        // The dictionary folder of the backup is made even when there is no dictionary to copy.
        ForceFolder(dicTarget);
        if (QFileInfo::exists(settings))
            copyOneFile(settings, QDir(target).filePath(kBackupSettingsName), false, state);
        if (QFileInfo(dic).isDir())
            copyTree(dic, dicTarget, false, false, state);
        // A missing data folder is found only after the settings and dictionary were copied; the
        // catch below then removes the whole target.
        if (!QFileInfo(data).isDir())
            throw FileError(QStringLiteral("データフォルダ %1 がありません").arg(shown(data)));
        copyTree(data, datTarget, filesOnly, false, state);
    } catch (const FileError&) {
        DeleteFiles(target); // an incomplete copy must not pass for a backup
        throw;
    }
    return true;
}

BackupFolders ReadBackupFolders(const AppContext& ctx) {
    const QString file = ctx.path(files::CkSet);
    BackupFolders f;
    // Only path1 gets the trailing slash; path2 is a bare folder name.
    f.path1 = withSlash(ReadIni(file, kBackupSection, kPath1Key));
    f.path2 = ReadIni(file, kBackupSection, kPath2Key);
    return f;
}

// Empty when no base is set. Otherwise the base alone, or the base joined with the sub-folder when
// one is set.
QString ManualBackupRoot(const BackupFolders& folders) {
    if (folders.path1.isEmpty())
        return QString();
    return folders.path2.isEmpty() ? folders.path1 : QDir(folders.path1).filePath(folders.path2);
}

QString ManualBackupRoot(const AppContext& ctx) {
    return ManualBackupRoot(ReadBackupFolders(ctx));
}

// Returns false and writes nothing when a base is already set. Otherwise it uses the program
// folder and, when no sub-folder is stored, the organisation name as the sub-folder; it shows
// them, writes both keys and returns true.
bool EnsureBackupFolders(AppContext& ctx) {
    BackupFolders f = ReadBackupFolders(ctx);
    if (!f.path1.isEmpty())
        return false;
    f.path1 = withSlash(ctx.appDir());
    if (f.path2.isEmpty())
        f.path2 = folderNameOf(ctx.Seti.OrgName2);
    ctx.prompter().message(QStringLiteral("バックアップフォルダを") + kCrLf + shown(f.path1) +
                               QStringLiteral("と") + kCrLf + f.path2 +
                               QStringLiteral("に設定します"),
                           QStringLiteral("確認"));
    WriteIniValues(ctx.path(files::CkSet), kBackupSection,
                   {{kPath1Key, f.path1}, {kPath2Key, f.path2}});
    return true;
}

// Yes stores the path itself with no sub-folder. No stores the path with a sub-folder made from
// the organisation name; if that name is empty, No has the same effect as Yes. Cancel writes
// nothing and returns nullopt. No folder is created here.
std::optional<BackupFolders> ChooseBackupFolder(AppContext& ctx, const QString& path) {
    BackupFolders f;
    f.path1 = withSlash(path);
    f.path2 = folderNameOf(ctx.Seti.OrgName2);
    const QString p = shown(f.path1);
    const Answer a = ctx.prompter().ask(
        QStringLiteral("はい : 保存先を") + p + QStringLiteral("にしますか") + kCrLf +
            QStringLiteral("いいえ : 保存先を") + p + QStringLiteral("にし､その下に") + f.path2 +
            QStringLiteral("作成しますか") + kCrLf + QStringLiteral("キャンセル : 戻る"),
        QStringLiteral("確認"), Buttons::YesNoCancel);
    if (a == Answer::Cancel)
        return std::nullopt;
    if (a == Answer::Yes)
        f.path2.clear();
    WriteIniValues(ctx.path(files::CkSet), kBackupSection,
                   {{kPath1Key, f.path1}, {kPath2Key, f.path2}});
    return f;
}

bool CreateBackupSubFolder(AppContext& ctx, const QString& folder, const QString& name) {
    const QString base = withSlash(folder);
    const QString clean = folderNameOf(name);
    // The name must survive folderNameOf unchanged apart from trimming. "a/b" becomes "a_b" and is
    // refused; "  x  " is accepted as "x".
    if (clean.isEmpty() || clean != name.trimmed()) {
        ctx.prompter().message(QStringLiteral("フォルダ名「%1」は使えません").arg(name),
                               QStringLiteral("確認"));
        return false;
    }
    const QString path = QDir(base).filePath(clean);
    if (QFileInfo::exists(path)) {
        ctx.prompter().message(QStringLiteral("同じフォルダがあります"), QStringLiteral("確認"));
        return false;
    }
    if (ctx.prompter().ask(shown(base) + kCrLf + QStringLiteral("の下にフォルダ") + clean +
                               QStringLiteral("を作成しますか"),
                           QStringLiteral("確認"), Buttons::YesNo) != Answer::Yes)
        return false;
    // The ini is written before the folder is created.
    WriteIni(ctx.path(files::CkSet), kBackupSection, kPath2Key, clean);
    ForceFolder(path);
    return true;
}

void SetAutoBackupOn(AppContext& ctx, bool on) {
    // The stored value is inverted: on is written as "0" and off as "1".
    WriteIni(ctx.path(files::CkSet), kBackupSection, QStringLiteral("AutoBackUp"),
             on ? QStringLiteral("0") : QStringLiteral("1"));
    ctx.Seti.AutoBackupOn = on;
}

void SetAutoBackupPerDay(AppContext& ctx, bool perDay) {
    // Stored inverted like AutoBackUp: per-day is written as "0".
    WriteIni(ctx.path(files::CkSet), kBackupSection, QStringLiteral("AutoBackUp種別"),
             perDay ? QStringLiteral("0") : QStringLiteral("1"));
    ctx.Seti.AutoBackupPerDay = perDay;
}

void SetBackupHistory(AppContext& ctx, int count) {
    // The count is clamped before it is stored, so the ini and ctx.Seti hold the same value.
    count = std::clamp(count, kMinBackupHistory, kMaxBackupHistory);
    WriteIni(ctx.path(files::CkSet), kBackupSection, QStringLiteral("履歴数"),
             QString::number(count));
    ctx.Seti.BackupHistory = count;
}

QString BackupExplanation(const Seti_r& seti) {
    QString text = QStringLiteral("［手動バックアップ］") + kCrLf +
                   QStringLiteral("実行すると現在の年月日時分のファイルダがない場合") + kCrLf +
                   QStringLiteral("年月日時分のファイルダが作成されバックアップされます") + kCrLf +
                   QStringLiteral("履歴数の数だけ履歴が残ります。") + kCrLf +
                   QStringLiteral("（超えた場合は古い分から削除されます）") + kCrLf +
                   QStringLiteral("履歴は最大１００個までの設定が可能です。") + kCrLf +
                   QStringLiteral("※勘定科目と仕訳のデータは暗号化したまま保存されます。") + kCrLf +
                   QStringLiteral("開くには、バックアップした時のパスワードが必要です。");
    text += kCrLf + kCrLf + QStringLiteral("［オートバックアップ］") + kCrLf;
    // The per-day text is chosen only when auto backup is on as well; per-day with auto backup off
    // gives the "no automatic backup" text.
    if (seti.AutoBackupOn && seti.AutoBackupPerDay)
        text += QStringLiteral("終了時に当日の日付のファイルダが作成され") + kCrLf +
                QStringLiteral("バックアップされます") + kCrLf +
                QStringLiteral("同じ日に２回目以降は上書きするかのメッセージが出ますので") + kCrLf +
                QStringLiteral("はいをクリックするとバックアップします。") + kCrLf +
                QStringLiteral("※年月日時分の履歴ファイルダは全て削除されます。");
    else if (seti.AutoBackupOn)
        text += QStringLiteral("終了時に現在の年月日時分のファイルダがない場合") + kCrLf +
                QStringLiteral("年月日時分のファイルダが作成されバックアップされます。") + kCrLf +
                QStringLiteral("履歴数の数だけ履歴が残ります。") + kCrLf +
                QStringLiteral("（超えた場合は古い分から削除されます）") + kCrLf +
                QStringLiteral("履歴は最大１００個までの設定が可能です。") + kCrLf +
                QStringLiteral("※年月日の履歴ファイルダは全て削除されます。");
    else
        text += QStringLiteral("終了時にオートバックアップはしません。");
    return text;
}

QString BackupDoneExplanation(const QString& folder, const QString& name, int history) {
    // The folder is shown with a trailing slash, followed directly by the sub-folder name.
    return QStringLiteral("ﾊﾞｯｸｱｯﾌﾟ先") + kCrLf + shown(withSlash(folder)) + name + kCrLf +
           QStringLiteral("にリストのデータフォルダが作成されバックアップされます") + kCrLf +
           kCrLf + QStringLiteral("バックアップは最大 ") + QString::number(history) +
           QStringLiteral("個までで古い分から削除されます") + kCrLf +
           QStringLiteral("リストアの時は一番新しいデータをリストアします") + kCrLf + kCrLf +
           QStringLiteral("フォルダ名の変更をすると、新しいフォルダ名を作成します。");
}

QString BackupListText(const QString& folderName) {
    // A 12-digit stamp or exactly eight digits is shown as a date with the raw name in brackets.
    // Any other name, or digits QDateTime cannot parse (such as month 13), is returned unchanged.
    const bool minute = IsTimestamp12(folderName);
    const bool day =
        folderName.size() == 8 && std::all_of(folderName.begin(), folderName.end(), [](QChar c) {
            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        });
    if (!minute && !day)
        return folderName;
    const QDateTime t = QDateTime::fromString(folderName, minute ? QStringLiteral("yyyyMMddHHmm")
                                                                 : QStringLiteral("yyyyMMdd"));
    if (!t.isValid())
        return folderName;
    return t.toString(minute ? QStringLiteral("yyyy年MM月dd日 HH:mm")
                             : QStringLiteral("yyyy年MM月dd日")) +
           QStringLiteral("  [") + folderName + QLatin1Char(']');
}

// Lists only minute-stamped folders, so day-stamped backups are never listed; an unset root gives
// an empty list.
QStringList MinuteBackups(const QString& root, const QString& dataSetName) {
    if (root.isEmpty())
        return {};
    QStringList out;
    for (const QString& name : subFolders(BackupSetFolder(root, dataSetName)))
        if (IsTimestamp12(name))
            out << name;
    return out;
}

// Returns the name of a removable volume whose mount folder is missing. Example:
// "/media/user/USB/bk" has depth 3, so "/media/user/USB" is tested and "USB" is returned if it is
// not a folder. "/run/media/u/V/x" tests "/run/media/u/V", and "/media/V" tests itself. Any other
// path returns an empty name.
QString MissingVolume(const QString& root) {
    const QStringList parts = QDir::cleanPath(QDir::fromNativeSeparators(root))
                                  .split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // /media/<user>/<volume>/… or /run/media/<user>/<volume>/… (and /media/<volume>/…)
    int depth = -1;
    if (parts.size() >= 3 && parts.at(0) == QLatin1String("run") &&
        parts.at(1) == QLatin1String("media"))
        depth = 4;
    else if (parts.size() >= 2 && parts.at(0) == QLatin1String("media"))
        depth = parts.size() >= 3 ? 3 : 2;
    if (depth < 0 || parts.size() < depth)
        return QString();
    const QString volume = QLatin1Char('/') + parts.mid(0, depth).join(QLatin1Char('/'));
    return QFileInfo(volume).isDir() ? QString() : parts.at(depth - 1);
}

// The checks run in order: editable data, root set, volume mounted, root present (created after an
// optional question), target minute free, final confirmation. Any refusal returns nullopt; on
// success it returns the path of the new backup folder.
std::optional<QString> ManualBackup(AppContext& ctx, const QString& root, const QDateTime& now,
                                    const ManualBackupOptions& options) {
    Prompter& p = ctx.prompter();
    const QString confirm = QStringLiteral("確認");
    if (!ctx.Seti.DataEditable) {
        p.message(QStringLiteral("編集が出来ないようになっていますのでバックアップが出来ません"),
                  confirm);
        return std::nullopt;
    }
    if (root.isEmpty())
        throw FileError(QStringLiteral("バックアップフォルダが設定されていません"));
    const QString volume = MissingVolume(root);
    if (!volume.isEmpty()) {
        p.message(volume + QStringLiteral("ﾄﾞﾗｲﾌﾞはドライブの準備ができていません"), confirm);
        return std::nullopt;
    }
    if (!QFileInfo(root).isDir()) {
        // Without options.ask, a missing root is created without asking.
        if (options.ask && p.ask(shown(root) + QStringLiteral("フォルダがありませんので") + kCrLf +
                                     QStringLiteral("フォルダを作成しますか"),
                                 confirm, Buttons::YesNo) != Answer::Yes)
            return std::nullopt;
        ForceFolder(root);
    }
    // The same minute stamp BackupDataSet uses for a manual backup, so this check gives a message
    // where BackupDataSet would only return false.
    const QString target = QDir(BackupSetFolder(root, ctx.Seti.DataSetName))
                               .filePath(now.toString(QStringLiteral("yyyyMMddHHmm")));
    if (QFileInfo::exists(target)) {
        p.message(QStringLiteral("同じ日付時間があります、もう１分たってから実行してください"),
                  confirm);
        return std::nullopt;
    }
    if (options.ask &&
        p.askWithDefault(QStringLiteral("バックアップを実行しますか"), QStringLiteral("実行確認"),
                         Buttons::YesNo, Answer::Yes) != Answer::Yes)
        return std::nullopt;

    // No table file stays open while it is copied.
    const bool wasActive = ctx.books.isActive();
    // The books are reopened on both paths, but only if they were active before, and an exception
    // is raised again after reopening.
    ctx.books.endSession();
    try {
        BackupDataSet(ctx, root, true, now, options.progress);
    } catch (...) {
        if (wasActive)
            ctx.books.ensureActive();
        throw;
    }
    if (wasActive)
        ctx.books.ensureActive();
    // Called after the copy and before the completion message.
    if (options.beforeDoneMessage)
        options.beforeDoneMessage();
    p.message(QStringLiteral("バックアップが完了しました"), QStringLiteral("完了確認"));
    return target;
}

} // namespace sora
