/*
 * Checks the maker's web folder for a newer program and starts the updater when the user agrees.
 * CheckVersion downloads set.ini and reads its [DODar] Ver through ServerNumber and IniTextValue.
 * ConcludeVersionUp then turns that VersionCheck into a message, a question or the start of the
 * updater, and writes the hand-over file from VerSettingLines before the start. The starter is
 * injected and defaults to StartDetached.
 */
#include "online/core/versionup.h"

#include "books/core/context.h"
#include "books/core/csv.h"
#include "books/core/textfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSysInfo>

namespace sora {

QString WindowsName() {
    return QSysInfo::kernelType() + QLatin1Char('_') + QSysInfo::kernelVersion();
}

// Scans the text line by line, taking CR LF, CR or LF as a line end; each bracketed line switches
// inSection on or off, and the first key=value found in a matching section wins. Example:
// "[dodar]\nver = 12" asked for DODar and Ver gives "12". A line that begins with '=' never
// matches, because eq must be above 0.
QString IniTextValue(const QString& text, const QString& section, const QString& key) {
    bool inSection = false;
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            inSection =
                line.mid(1, line.size() - 2).trimmed().compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        if (inSection && eq > 0 && line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed();
    }
    return QString();
}

int ServerNumber(const QString& setIniText, const QString& key) {
    try {
        const qint64 n = NumberFromText(IniTextValue(setIniText, QStringLiteral("DODar"), key));
        // Numbers at or below 0, or beyond the range of int, count as 0, just like a missing key.
        return n > 0 && n <= std::numeric_limits<int>::max() ? static_cast<int>(n) : 0;
    } catch (const ConversionError&) {
        return 0;
    }
}

VersionCheck CheckVersion(const QString& webFolder, int localVersion, int timeoutSeconds,
                          const HttpProgress& progress) {
    VersionCheck c;
    c.localVersion = localVersion;
    const HttpTextResult r = HttpGetText(webFolder + files::SetIni, timeoutSeconds, progress);
    c.fetch = r;
    // When the fetch fails, serverVersion stays 0, and offered() also requires a good fetch.
    if (r.ok())
        c.serverVersion = ServerNumber(r.text, QStringLiteral("Ver"));
    return c;
}

QStringList VerSettingLines(const QString& webFolder) {
    return {QStringLiteral("[Ver設定]"), QStringLiteral("set=") + kUpdateSet,
            QStringLiteral("offline=0"), QStringLiteral("GETURL=") + webFolder};
}

QString WriteVerSetting(const AppContext& ctx, const QString& webFolder) {
    const QString path = ctx.path(kVerSettingFile);
    WriteTextLines(path, VerSettingLines(webFolder));
    return path;
}

bool StartDetached(const QString& program, const QStringList& args) {
    return QProcess::startDetached(program, args);
}

UpdaterPlace UpdaterPlaceOf(const QString& programDir, const QString& restartProgram) {
    UpdaterPlace p;
    p.programDir = QDir(programDir).absolutePath();
    p.updater = QDir(p.programDir).filePath(QStringLiteral("be_up"));
    p.restart = restartProgram;
    return p;
}

VersionUpOutcome ConcludeVersionUp(AppContext& ctx, const VersionCheck& check, bool automatic,
                                   const QString& webFolder, const UpdaterPlace& place,
                                   const StartProgram& start) {
    // A cancelled fetch ends without any message; any other failure shows the fetch's error.
    if (check.fetch.cancelled())
        return VersionUpOutcome::Failed;
    if (!check.fetch.ok()) {
        ctx.prompter().message(check.fetch.error, QStringLiteral("エラー"));
        return VersionUpOutcome::Failed;
    }
    if (!check.offered()) {
        if (!automatic)
            ctx.prompter().message(QStringLiteral("ご使用のプログラムが最新版です"),
                                   QStringLiteral("バージョンの確認"));
        return VersionUpOutcome::UpToDate;
    }
    const QString product = ctx.Seti.ProductName;
    const QString question =
        product + QStringLiteral("の最新版が見つかりました。バージョンアップを行いますか。") +
        QLatin1Char('\r') + QStringLiteral("※バージョンアップは自動的に行われ､その後に") + product +
        QStringLiteral("に戻ります｡");
    if (ctx.prompter().ask(question, QStringLiteral("バージョンアップ確認"), Buttons::OkCancel) !=
        Answer::Ok)
        return VersionUpOutcome::Declined;

    // The updater is looked for before anything is written, so a missing updater leaves the data
    // folder untouched.
    if (!QFileInfo(place.updater).isExecutable()) {
        ctx.prompter().message(
            QStringLiteral("バージョンアップ用のプログラムが見つかりません。\n") + place.updater,
            QStringLiteral("エラー"));
        return VersionUpOutcome::Failed;
    }
    const QString handOver = WriteVerSetting(ctx, webFolder);
    // The local set.ini is removed only after the hand-over file has been written.
    QFile::remove(ctx.path(files::SetIni));
    // The arguments pass the hand-over file, the absolute program folder, the program to restart,
    // this process's id and the absolute data folder.
    const QStringList args{handOver,
                           QStringLiteral("--program-dir"),
                           place.programDir,
                           QStringLiteral("--restart"),
                           place.restart,
                           QStringLiteral("--wait-pid"),
                           QString::number(QCoreApplication::applicationPid()),
                           QStringLiteral("--home"),
                           QDir(ctx.appDir()).absolutePath()};
    if (!start(place.updater, args)) {
        ctx.prompter().message(
            QStringLiteral("バージョンアップ用のプログラムを起動できませんでした。"),
            QStringLiteral("エラー"));
        return VersionUpOutcome::Failed;
    }
    return VersionUpOutcome::Started;
}

} // namespace sora
