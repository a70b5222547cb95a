/*
 * Restores a backup over the current data set in stages that can each be undone. RestoreBackup
 * first checks that a restore is allowed, checks the data set name, checks that the backup holds
 * the three required tables, and asks for confirmation. It then copies the backup's dat and dic
 * into hidden folders and runs checkFile on every copied table file. Only after that does it close
 * the books and swap the folders by rename. Each rename is recorded in order, so a throw from any
 * later step, including one injected through step(), undoes the renames in reverse. Progress runs
 * over twice the backup's size: the copy fills the first half and the check fills the second.
 */
#include "maintenance/core/restore.h"

#include "books/core/books.h"
#include "books/core/caches.h"
#include "books/core/context.h"
#include "books/core/fileops.h"
#include "books/core/sqlite_db.h"
#include "books/core/textfile.h"
#include "maintenance/core/recovery.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

#include <utility>
#include <vector>

namespace sora {

namespace {

// Function-local static, so the hook starts empty and step() injects nothing until SetRestoreFault
// installs a function.
RestoreFault& faultHook() {
    static RestoreFault fault;
    return fault;
}

const QString kCrLf = QStringLiteral("\r\n");

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// Asks the test hook before each step; on true it throws a FileError carrying the step's position
// in RestoreStep (Check gives 2), which RestoreBackup's catch handles like any real failure.
void step(RestoreStep s) {
    if (faultHook() && faultHook()(s))
        throw FileError(QStringLiteral("障害を起こしました（手順 %1）").arg(static_cast<int>(s)));
}

// The tables without which a folder holds no books.
const QStringList& requiredTables() {
    static const QStringList t{tables::Kamoku, tables::Siwake, tables::Bumon};
    return t;
}

// False when the folder is missing or when any of the three required tables has no ".dat" file in
// it; other tables may be absent.
bool holdsBooks(const QString& datFolder) {
    if (!QFileInfo(datFolder).isDir())
        return false;
    for (const QString& t : requiredTables())
        if (!QFileInfo(FindPath(datFolder, t + QStringLiteral(".dat"))).isFile())
            return false;
    return true;
}

// Called by SQLite every so many steps of a long check, so that the window stays painted.
int checkTick(void* state) {
    // state is the address of the tick passed to checkFile, which stays alive because the query
    // runs inside checkFile.
    const auto* tick = static_cast<const std::function<void()>*>(state);
    if (*tick)
        (*tick)();
    // Returning zero lets SQLite continue; a non-zero value would interrupt the integrity check.
    return 0;
}

// SQLite's integrity check of one file of the copy; a "<Table>.dat" must also hold its table.
void checkFile(const QString& file, const std::function<void()>& tick) {
    QString findings;
    try {
        Database db;
        // Opening or querying a broken file throws DbError, which is caught below and reported as
        // the findings.
        db.open(file);
        // SQLite calls checkTick every 200000 virtual machine steps; the const_cast is only needed
        // because the handler's state is a void pointer, and checkTick only calls the function.
        sqlite3_progress_handler(db.handle(), 200000, checkTick,
                                 const_cast<std::function<void()>*>(&tick));
        QStringList lines;
        for (const Row& r : db.query(QStringLiteral("PRAGMA integrity_check")))
            lines << r.values.value(0).toString();
        // A sound file gives the single row "ok"; otherwise at most the first three lines are
        // joined for the message.
        if (lines != QStringList{QStringLiteral("ok")})
            findings = lines.mid(0, 3).join(QStringLiteral("、"));
        const QFileInfo fi(file);
        // Only a file with the .dat suffix, without regard to case, must also hold a table named
        // after its base name, so "Books.db" passes on the integrity check alone and a sound file
        // lacking its table still fails.
        if (findings.isEmpty() &&
            fi.suffix().compare(QLatin1String("dat"), Qt::CaseInsensitive) == 0 &&
            db.count(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name=?1 "
                                    "COLLATE NOCASE"),
                     {fi.completeBaseName()}) == 0)
            findings = QStringLiteral("テーブルがありません");
        db.close();
    } catch (const DbError& e) {
        findings = e.message();
    }
    // Any finding aborts the restore with the file's name; the caller's catch then deletes the
    // copy.
    if (!findings.isEmpty())
        throw FileError(QStringLiteral("バックアップの %1 が壊れています（%2）")
                            .arg(QFileInfo(file).fileName(), findings));
}

// Checks every table file of the folder; `checked` grows by each file's size.
void checkCopy(const QString& folder, qint64& checked, const std::function<void()>& tick) {
    // Only the folder's own files are checked, hidden ones included, in name order; sub-folders
    // are not entered.
    const QFileInfoList entries =
        QDir(folder).entryInfoList({QStringLiteral("*.dat"), QStringLiteral("Books.db")},
                                   QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& fi : entries) {
        checkFile(fi.absoluteFilePath(), tick);
        // The count grows after each file, so the bar moves file by file between the calls SQLite
        // makes during a long check.
        checked += fi.size();
        tick();
    }
}

// Throws rather than returning false, so a failed rename lands in RestoreBackup's catch and starts
// the undo.
void renameFolder(const QString& from, const QString& to) {
    if (!QDir().rename(from, to))
        throw FileError(
            QStringLiteral("%1 を %2 に名前変更できません").arg(shown(from), shown(to)));
}

} // namespace

void SetRestoreFault(RestoreFault fault) {
    // Replaces the hook for every later restore; an empty function turns injection off.
    faultHook() = std::move(fault);
}

QString ManualRestoreSource(const AppContext& ctx) {
    const QString root = ManualBackupRoot(ctx);
    // Without a manual backup root there is no source, and the empty result makes BackupsIn return
    // nothing.
    return root.isEmpty() ? QString() : BackupSetFolder(root, ctx.Seti.DataSetName);
}

QString AutoRestoreSource(const AppContext& ctx) {
    return BackupSetFolder(ctx.path(files::AutoBackupFolder), ctx.Seti.DataSetName);
}

QStringList BackupsIn(const QString& source) {
    QStringList out;
    if (source.isEmpty())
        return out;
    // Names starting with "." and plain files are skipped.
    for (const QString& name : ListFolder(source))
        if (!name.startsWith(QLatin1Char('.')) && QFileInfo(QDir(source).filePath(name)).isDir())
            out << name;
    return out;
}

bool RestoreBackup(AppContext& ctx, const QString& backupFolder, const CopyProgress& progress) {
    Prompter& p = ctx.prompter();
    // Books read-only only because of damaged files are what a restore mends.
    const bool damaged = ctx.books.readOnlyForDamageOnly();
    // When the damage flag is not set, either a non-editable data set or read-only books refuses
    // the restore before anything is touched.
    if (!damaged && (!ctx.Seti.DataEditable || ctx.books.isReadOnly())) {
        p.message(QStringLiteral("編集が出来ないようになっていますのでリストアが出来ません"),
                  QStringLiteral("確認"));
        return false;
    }
    const QString name = ctx.Seti.DataSetName;
    // The name becomes part of hidden folder names below, so an empty name or one
    // IsSafeDataSetName rejects stops here, before any path is built from it.
    if (name.isEmpty() || !IsSafeDataSetName(name))
        throw FileError(QStringLiteral("データ名「%1」のデータはリストアできません").arg(name));
    const QString sourceDat = FindPath(backupFolder, files::DatFolder);
    const QString sourceDic = FindPath(backupFolder, files::DicFolder);
    // The backup must hold the three required tables under its dat folder; a missing dic is
    // allowed and becomes an empty folder.
    if (backupFolder.isEmpty() || !holdsBooks(sourceDat)) {
        p.message(QStringLiteral("%1 にはリストアできる帳簿のデータがありません")
                      .arg(shown(backupFolder)),
                  QStringLiteral("確認"));
        return false;
    }
    // No is the default, so dismissing the question leaves the books as they are.
    if (p.askWithDefault(
            QStringLiteral("データをリストアしますか") + kCrLf +
                QStringLiteral("リストアを実行しますと、現在のデータを置き換えますので") + kCrLf +
                QStringLiteral("元には戻せなくなります"),
            QStringLiteral("実行確認"), Buttons::YesNo, Answer::No) != Answer::Yes)
        return false;

    const QString datParent = ctx.path(files::DatFolder);
    const QString target = ctx.datasetDir();
    // The hidden copies sit beside their targets, so the final switch is a rename within the same
    // parent folder.
    const QString newDat = QDir(datParent).filePath(QStringLiteral(".restore-") + name);
    const QString oldDat = QDir(datParent).filePath(QStringLiteral(".restore-old-") + name);
    const QString dic = ctx.dicDir();
    const QString newDic = QDir(ctx.appDir()).filePath(QStringLiteral(".restore-dic"));
    const QString oldDic = QDir(ctx.appDir()).filePath(QStringLiteral(".restore-old-dic"));

    // What an earlier restore cut off may have left: copies that never came into use, and old
    // folders that were already replaced.
    DeleteFiles(newDat);
    DeleteFiles(newDic);
    // The old-dat folder is deleted only when the data set folder exists; if the target is
    // missing, that old folder may hold the only copy of the books, so it is kept and the check
    // below refuses the restore.
    if (QFileInfo(target).isDir())
        DeleteFiles(oldDat);
    if (QFileInfo(dic).isDir())
        DeleteFiles(oldDic);
    // Any old folder that survives the clean-up blocks the restore, so a later rename aside never
    // finds its name taken.
    if (QFileInfo::exists(oldDat) || QFileInfo::exists(oldDic))
        throw FileError(
            QStringLiteral("前のリストアの途中のフォルダ %1 が残っているため、リストアできません")
                .arg(shown(QFileInfo::exists(oldDat) ? oldDat : oldDic)));

    // Every successful rename is recorded in order, so the catch block reverses exactly the
    // renames done.
    std::vector<std::pair<QString, QString>> renamed; // (from, to), in the order done
    const auto move = [&renamed](const QString& from, const QString& to) {
        renameFolder(from, to);
        renamed.emplace_back(from, to);
    };
    try {
        // The copy and the check of what was copied, each counted by the bytes.
        const qint64 size =
            FolderContentsSize(sourceDat, false) +
            (QFileInfo(sourceDic).isDir() ? FolderContentsSize(sourceDic, false) : 0);
        // The bar counts the bytes twice: with 10 MB in the backup, the copy reports up to 10 MB
        // and the check runs from 10 MB to 20 MB.
        const qint64 total = 2 * size;
        qint64 base = 0;
        // Each file's progress is added on top of base and clamped, so the bar never passes total.
        const CopyProgress partial = [&progress, &base, total](qint64 done, qint64) {
            if (progress)
                progress(std::min(base + done, total), total);
        };
        step(RestoreStep::CopyTables);
        CopyFolderContents(sourceDat, newDat, false, partial, true);
        // base becomes the bytes already copied, so the dictionary copy continues the bar from the
        // end of the table copy.
        base = FolderContentsSize(newDat, false);
        step(RestoreStep::CopyDictionary);
        // Without a dic in the backup an empty folder is made, so the later rename into the dic
        // place always has a source.
        if (QFileInfo(sourceDic).isDir())
            CopyFolderContents(sourceDic, newDic, false, partial, true);
        else
            ForceFolder(newDic);
        step(RestoreStep::Check);
        qint64 checked = 0;
        const std::function<void()> tick = [&progress, &checked, size, total] {
            if (progress)
                progress(std::min(size + checked, total), total);
        };
        // Both copies are checked before any current folder is touched, so a damaged backup fails
        // while the books are still in place.
        checkCopy(newDat, checked, tick);
        checkCopy(newDic, checked, tick);
        if (progress)
            progress(total, total);

        // The books are closed so their files can be renamed; from here on, every failure must
        // reopen them.
        ctx.books.endSession();
        step(RestoreStep::MoveOldTables);
        // The target is renamed aside before the copy takes its name; the undo reverses this
        // order.
        move(target, oldDat);
        step(RestoreStep::MoveNewTables);
        move(newDat, target);
        step(RestoreStep::MoveOldDictionary);
        // A data set without a dic folder skips this rename, so there is nothing to undo for it.
        if (QFileInfo(dic).isDir())
            move(dic, oldDic);
        step(RestoreStep::MoveNewDictionary);
        move(newDic, dic);
        step(RestoreStep::Open);
        OpenBooks(ctx);
        // Books that open read-only count as a failed restore, which rolls back to the old books.
        if (ctx.books.isReadOnly())
            throw FileError(ctx.books.readOnlyNotice());
    } catch (const std::exception& e) {
        // The message is taken from a FileError or DbError where the exception is one of those,
        // else from what().
        const QString reason =
            dynamic_cast<const FileError*>(&e) ? static_cast<const FileError&>(e).message()
            : dynamic_cast<const DbError*>(&e) ? static_cast<const DbError&>(e).message()
                                               : QString::fromUtf8(e.what());
        ctx.books.endSession();
        QString undoError;
        // Renames are undone newest first; the first undo that fails stops the loop and leaves the
        // remaining folders where they are.
        for (auto it = renamed.rbegin(); it != renamed.rend(); ++it) {
            try {
                renameFolder(it->second, it->first);
            } catch (const FileError& u) {
                undoError = u.message();
                break;
            }
        }
        // When the undo failed, both old folder paths are named so the user can find the books;
        // the copies are not deleted in that case.
        if (!undoError.isEmpty())
            throw FileError(QStringLiteral("リストアが途中で止まり、元に戻せませんでした（%1）。"
                                           "%2 と %3 を確かめてください（%4）")
                                .arg(reason, shown(oldDat), shown(oldDic), undoError));
        // Reached only after a full undo: the unused copies are removed and the old books are
        // opened again.
        DeleteFiles(newDat);
        DeleteFiles(newDic);
        try {
            OpenBooks(ctx);
        } catch (const std::exception&) {
            // The old books are back in place; the next opening says what stops them.
        }
        throw FileError(
            QStringLiteral("リストアできませんでした。帳簿は元のままです（%1）").arg(reason));
    }
    // The damaged books replaced may still hold rows the backup lacks: they are kept.
    QString kept;
    // Damaged books are kept in a separate folder instead of being deleted; the hidden old folders
    // are moved into it as its dat and dic.
    if (damaged) {
        kept = KeepAsideFolder(ctx, name);
        try {
            // A failure to create the folder is ignored; the renames below then fail and the
            // folders stay under their hidden names.
            ForceFolder(kept);
        } catch (const FileError&) {
        }
        // (What cannot be moved stays under its hidden name; the next start keeps it aside.)
        if (QFileInfo(oldDic).isDir())
            QDir().rename(oldDic, QDir(kept).filePath(files::DicFolder));
        // If the dat folder cannot be moved, the final message names the hidden old folder
        // instead.
        if (!QDir().rename(oldDat, QDir(kept).filePath(files::DatFolder)))
            kept = oldDat;
        // The restored books replace the damaged ones, so editing is switched back on.
        ctx.Seti.DataEditable = true;
    } else {
        // The old folders are deleted only after a complete restore.
        DeleteFiles(oldDat);
        DeleteFiles(oldDic);
    }
    // The journal amounts are brought up to date first, then the cached department kinds,
    // departments and accounts are reloaded from the restored tables.
    UpgradeJournalAmounts(ctx);
    LoadDepartmentKinds(ctx);
    LoadDepartments(ctx);
    LoadAccounts(ctx);
    p.message(QStringLiteral("リストアが完了しました"), QStringLiteral("完了確認"));
    if (!kept.isEmpty())
        p.message(
            QStringLiteral("壊れていたデータは次のフォルダに残しました\r\n%1").arg(shown(kept)),
            QStringLiteral("完了確認"));
    return true;
}

} // namespace sora
