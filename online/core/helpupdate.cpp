/*
 * Checks for and installs a newer program help. CheckHelp compares the local help folder's
 * modification date with the HELP date in the web folder's set.ini. ConcludeHelpCheck turns that
 * result into a message or a question. UpdateHelp downloads the archive into a temporary folder
 * beside the help folder, unpacks it with libgcab and swaps it in by renaming, and
 * ReportHelpUpdate tells the result. HelpVerUp chains these four calls on one thread.
 */
#include "online/core/helpupdate.h"

#include "books/core/context.h"
#include "books/core/dates.h"
#include "online/core/versionup.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <libgcab.h>

namespace sora {

int InstalledHelpDate(const QString& helpFolder) {
    const QFileInfo info(helpFolder);
    if (!info.exists())
        return 0;
    // The date is an integer of the form yyyymmdd, taken in local time, so plain integer
    // comparison orders the dates.
    return info.lastModified().toLocalTime().date().toString(QStringLiteral("yyyyMMdd")).toInt();
}

QString HelpArchivePath(const QString& programName) {
    // For the program name "abc" this gives "help/abc_help.cab", relative to the web folder.
    return QStringLiteral("help/") + programName + QStringLiteral("_help.cab");
}

HelpCheck CheckHelp(const QString& webFolder, const QString& helpFolder, int timeoutSeconds,
                    const HttpProgress& progress) {
    HelpCheck c;
    c.installedDate = InstalledHelpDate(helpFolder);
    const HttpTextResult r = HttpGetText(webFolder + files::SetIni, timeoutSeconds, progress);
    c.fetch = r;
    if (r.ok())
        c.serverDate = ServerNumber(r.text, QStringLiteral("HELP"));
    return c;
}

namespace {

// The entry name as a relative path with '/' separators; empty when it is not a safe one.
QString SafeEntryName(const char* raw) {
    QString name = QString::fromUtf8(raw);
    // Backslash separators become '/' first, so the checks below see every part of the name.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Refuses an empty name, a name that starts at the root, and any ':' such as a drive letter.
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char(':')))
        return QString();
    for (const QString& part : name.split(QLatin1Char('/'))) {
        // Empty parts (a doubled or trailing separator), "." and ".." are refused; "a\..\b"
        // becomes "a/../b" and is refused.
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return QString();
    }
    return name;
}

struct UnpackState {
    // Holds the raw name of the first refused entry; later ones are not kept.
    QString refused;
};

gboolean OnEntry(GCabFile* file, gpointer user) {
    auto* state = static_cast<UnpackState*>(user);
    const QString name = SafeEntryName(gcab_file_get_name(file));
    if (name.isEmpty()) {
        if (state->refused.isEmpty())
            state->refused = QString::fromUtf8(gcab_file_get_name(file));
        // FALSE makes libgcab skip this entry; the other entries are still extracted, and the
        // refusal is reported once extraction ends.
        return FALSE;
    }
    // Entries are written under their normalised name, relative to the target folder.
    gcab_file_set_extract_name(file, name.toUtf8().constData());
    return TRUE;
}

} // namespace

bool UnpackCabinetArchive(const QString& cabPath, const QString& folder, QString* error) {
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("フォルダを作成できません: ") + folder);
    GError* gerror = nullptr;
    GFile* source = g_file_new_for_path(QFile::encodeName(cabPath).constData());
    GFileInputStream* in = g_file_read(source, nullptr, &gerror);
    GCabCabinet* cab = gcab_cabinet_new();
    UnpackState state;
    // A file that cannot be opened leaves `in` null, which skips loading and extraction, and the
    // call fails with gerror's message.
    bool ok = in && gcab_cabinet_load(cab, G_INPUT_STREAM(in), nullptr, &gerror);
    if (ok) {
        GFile* target = g_file_new_for_path(QFile::encodeName(folder).constData());
        ok = gcab_cabinet_extract_simple(cab, target, OnEntry, &state, nullptr, &gerror);
        g_object_unref(target);
    }
    QString why;
    // A libgcab error is reported first. A refused name makes the call fail even though the other
    // entries were already written into `folder`.
    if (!ok)
        why = QStringLiteral("アーカイブを展開できません: ") +
              (gerror ? QString::fromUtf8(gerror->message) : cabPath);
    else if (!state.refused.isEmpty())
        why = QStringLiteral("アーカイブに不正なファイル名があります: ") + state.refused;
    // Every object created above is released here, on each path, before the result is returned.
    if (gerror)
        g_error_free(gerror);
    g_object_unref(cab);
    if (in)
        g_object_unref(in);
    g_object_unref(source);
    if (!why.isEmpty())
        return fail(why);
    return true;
}

bool SwitchFolder(const QString& fresh, const QString& target, QString* error) {
    const QFileInfo t(target);
    // The old folder is moved to a hidden name beside it that carries the current time in
    // milliseconds, so ".../help" becomes ".../.help-old-<ms>" and a leftover from an earlier
    // switch does not block the rename.
    const QString aside = QDir(t.absolutePath())
                              .filePath(QStringLiteral(".%1-old-%2")
                                            .arg(t.fileName())
                                            .arg(QDateTime::currentMSecsSinceEpoch()));
    const bool hadOld = t.exists();
    QDir dir;
    if (hadOld && !dir.rename(target, aside)) {
        if (error)
            *error = QStringLiteral("フォルダを置き換えられません: ") + target;
        return false;
    }
    if (!dir.rename(fresh, target)) {
        // Puts the old folder back when the new one cannot take its place.
        if (hadOld)
            dir.rename(aside, target);
        if (error)
            *error = QStringLiteral("フォルダを置き換えられません: ") + target;
        return false;
    }
    // The old folder is deleted only after the new one is in place; a failure to delete it is not
    // reported.
    if (hadOld)
        QDir(aside).removeRecursively();
    return true;
}

HelpUpdateResult UpdateHelp(const QString& webFolder, const QString& programName,
                            const QString& helpFolder, int timeoutSeconds,
                            const HttpProgress& progress) {
    HelpUpdateResult r;
    const QFileInfo target(helpFolder);
    QDir parent(target.absolutePath());
    // A parent folder that cannot be created is reported as a read failure.
    if (!parent.exists() && !QDir().mkpath(parent.path())) {
        r.fetch.status = HttpResult::Status::ReadFailed;
        r.error = kHttpReadError;
        return r;
    }
    // The work folder sits in the same parent as the help folder, so SwitchFolder's renames stay
    // on one file system. The folder and anything left in it are deleted when `work` goes out of
    // scope.
    QTemporaryDir work(parent.filePath(QStringLiteral(".help-update-XXXXXX")));
    if (!work.isValid()) {
        r.fetch.status = HttpResult::Status::ReadFailed;
        r.error = QStringLiteral("ヘルプのフォルダに書き込めません: ") + parent.path();
        return r;
    }
    const QString cab = QDir(work.path()).filePath(QStringLiteral("help.cab"));
    r.fetch = DownloadFile(webFolder + HelpArchivePath(programName), cab, progress, timeoutSeconds);
    if (!r.fetch.ok()) {
        r.error = r.fetch.error;
        return r;
    }
    const QString fresh = QDir(work.path()).filePath(QStringLiteral("help"));
    QString why;
    // The download itself stayed ok, so only `error` marks an unpack or switch failure and makes
    // ok() false.
    if (!UnpackCabinetArchive(cab, fresh, &why) || !SwitchFolder(fresh, helpFolder, &why))
        r.error = why;
    return r;
}

bool ConcludeHelpCheck(AppContext& ctx, const HelpCheck& check) {
    // A cancelled check ends without any message.
    if (check.fetch.cancelled())
        return false;
    if (!check.fetch.ok()) {
        ctx.prompter().message(check.fetch.error, QStringLiteral("エラー"));
        return false;
    }
    if (!check.offered()) {
        ctx.prompter().message(QStringLiteral("ご使用のプログラムが最新版です"),
                               QStringLiteral("バージョンの確認"));
        return false;
    }
    const QString question = QStringLiteral("ヘルプの最新版が見つかりました。更新を行いますか。") +
                             QLatin1Char('\r') +
                             QStringLiteral("※バージョンアップは自動的に行われ､その後に") +
                             ctx.Seti.ProductName + QStringLiteral("に戻ります｡");
    return ctx.prompter().ask(question, QStringLiteral("バージョンアップ確認"), Buttons::YesNo) ==
           Answer::Yes;
}

void ReportHelpUpdate(AppContext& ctx, const HelpUpdateResult& result, int serverDate) {
    if (result.fetch.cancelled())
        return;
    if (!result.ok()) {
        ctx.prompter().message(result.error, QStringLiteral("エラー"));
        return;
    }
    ctx.prompter().message(QStringLiteral("ヘルプの更新が完了しました(") +
                               DateText(serverDate, QStringLiteral("/")) + QLatin1Char(')'),
                           QStringLiteral("バージョンアップ確認"));
}

void HelpVerUp(AppContext& ctx, const QString& webFolder, const QString& helpFolder,
               int timeoutSeconds) {
    // No progress callback is given, so the calls block without reporting.
    const HelpCheck check = CheckHelp(webFolder, helpFolder, timeoutSeconds);
    if (!ConcludeHelpCheck(ctx, check))
        return;
    ReportHelpUpdate(ctx, UpdateHelp(webFolder, ctx.Seti.ProgramName, helpFolder, timeoutSeconds),
                     check.serverDate);
}

} // namespace sora
