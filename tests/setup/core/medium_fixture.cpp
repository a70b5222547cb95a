/*
 * Builds the files and surroundings the installer tests need. WriteText and WriteDated create
 * missing parent folders first. WriteDated throws std::runtime_error when the bytes or the time
 * cannot be set. MakeProduct lays out a product folder and hands back its Program folder for the
 * caller to fill. TestHome moves three environment variables below a test folder for its lifetime
 * and puts the saved values back in its destructor. ValidateDesktopEntry runs an external checker
 * and reduces its output to the lines that count.
 */
#include "medium_fixture.h"

#include "books/core/textfile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <stdexcept>

namespace kestrova::test {

void WriteText(const QString& path, const QStringList& lines) {
    // mkpath's result is ignored; a folder that cannot be made shows up as a failed write.
    QDir().mkpath(QFileInfo(path).path());
    sora::WriteTextLines(path, lines);
}

void WriteDated(const QString& path, const QByteArray& content, const QString& time) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // The data is flushed before the time is set, so bytes written later on close cannot move the
    // modification time again.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(content) != content.size() ||
        !f.flush())
        throw std::runtime_error("cannot write test file");
    // The time is read as local time; a string not in "yyyyMMdd hh:mm" form gives an invalid
    // QDateTime and a throw.
    const QDateTime when = QDateTime::fromString(time, QStringLiteral("yyyyMMdd hh:mm"));
    if (!when.isValid() || !f.setFileTime(when, QFileDevice::FileModificationTime))
        throw std::runtime_error("cannot date test file");
}

QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    // A marker instead of an empty array, so a missing file never compares equal to empty content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QString MakeProduct(const QString& medium, const QString& product, const QStringList& shortcutIni) {
    const QString dir = QDir(medium).filePath(product);
    WriteText(QDir(dir).filePath(QStringLiteral("Shortcut.ini")), shortcutIni);
    const QString program = QDir(dir).filePath(QStringLiteral("Program"));
    QDir().mkpath(program);
    return program;
}

TestHome::TestHome(const QString& home) : home_(home) {
    const char* names[3] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"};
    // The old values are saved first so the destructor can restore them in the same order of
    // names.
    for (int i = 0; i < 3; ++i)
        saved_[i] = qgetenv(names[i]);
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_CONFIG_HOME", QDir(home).filePath(QStringLiteral(".config")).toUtf8());
    qputenv("XDG_DATA_HOME", QDir(home).filePath(QStringLiteral(".local/share")).toUtf8());
    QDir().mkpath(QDir(home).filePath(QStringLiteral(".config")));
    QFile dirs(QDir(home).filePath(QStringLiteral(".config/user-dirs.dirs")));
    // A failure to open this file is ignored, so the desktop folder then falls back to whatever
    // lookup applies without it.
    if (dirs.open(QIODevice::WriteOnly))
        dirs.write("# written by the test\nXDG_DESKTOP_DIR=\"$HOME/\xe3\x83\x87\xe3\x82\xb9"
                   "\xe3\x82\xaf\xe3\x83\x88\xe3\x83\x83\xe3\x83\x97\"\n");
}

TestHome::~TestHome() {
    const char* names[3] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"};
    for (int i = 0; i < 3; ++i)
        qputenv(names[i], saved_[i]);
}

QString TestHome::desktop() const {
    return QDir(home_).filePath(QStringLiteral("デスクトップ"));
}

QString TestHome::applications() const {
    return QDir(home_).filePath(QStringLiteral(".local/share/applications"));
}

QString ValidateDesktopEntry(const QString& path) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (tool.isEmpty())
        return QStringLiteral("skip");
    QProcess p;
    p.start(tool, {path});
    // The wait is bounded at 30 seconds; the exit code is read whatever the wait returned.
    p.waitForFinished(30000);
    const QString out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    if (p.exitCode() != 0)
        return out.isEmpty() ? QStringLiteral("exit %1").arg(p.exitCode()) : out;
    // hints are advice only; errors and warnings count
    QStringList bad;
    // Only lines marked as hints are dropped; an empty result means the entry passed.
    for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (!line.contains(QLatin1String("hint:")))
            bad << line;
    return bad.join(QLatin1Char('\n'));
}

} // namespace kestrova::test
