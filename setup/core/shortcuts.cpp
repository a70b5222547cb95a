/*
 * Finds the user's desktop and applications-menu folders and writes desktop entry files into them.
 * SpecialFolder resolves a folder from the XDG variables and user-dirs.dirs. MakeShortcutFolder
 * creates a folder and, below the applications folder, writes a ".directory" entry for each level.
 * CreateShortcut builds its text with DesktopEntryText, writes it through QSaveFile so a failed
 * write does not replace an existing file, then adds the execute bits. Exec arguments are quoted
 * by ExecArgument first, and the whole line is escaped by EntryValue afterwards.
 */
#include "setup/core/shortcuts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

namespace kestrova {

namespace {

QString Home() {
    return QDir::homePath();
}

// An empty or relative value is ignored. With XDG_DATA_HOME unset, for example, the result is
// ~/.local/share.
QString XdgDir(const char* variable, const QString& fallbackBelowHome) {
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return value;
    return QDir(Home()).filePath(fallbackBelowHome);
}

// XDG_DESKTOP_DIR="$HOME/..." or an absolute path, as user-dirs.dirs writes it.
QString DesktopFromUserDirs() {
    QFile f(QDir(XdgDir("XDG_CONFIG_HOME", QStringLiteral(".config")))
                .filePath(QStringLiteral("user-dirs.dirs")));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (!line.startsWith(QLatin1String("XDG_DESKTOP_DIR=")))
            continue;
        // 16 is the length of "XDG_DESKTOP_DIR=".
        QString value = line.mid(16);
        // "\"$HOME/Desktop\"" loses its quotes here, and the next step turns it into the home path
        // followed by "/Desktop". The size check keeps a single quote character from being treated
        // as a quoted pair.
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) &&
            value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        if (value.startsWith(QLatin1String("$HOME")))
            value = Home() + value.mid(5);
        // A value that is still relative is skipped and the scan continues, so the first absolute
        // value in the file wins.
        if (QDir::isAbsolutePath(value))
            return QDir::cleanPath(value);
    }
    return QString();
}

QString ApplicationsFolder() {
    return QDir(XdgDir("XDG_DATA_HOME", QStringLiteral(".local/share")))
        .filePath(QStringLiteral("applications"));
}

// A value of a desktop entry: backslash, line ends and tabs escaped.
QString EntryValue(const QString& text) {
    QString v = text;
    // Backslashes are doubled first so that the backslashes added by the later replacements are
    // not doubled again.
    v.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    v.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    v.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    v.replace(QLatin1Char('\t'), QLatin1String("\\t"));
    return v;
}

// One argument of Exec, quoted when it holds a reserved character (before EntryValue).
QString ExecArgument(const QString& arg) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // An empty argument is quoted so that it does not vanish from the Exec line.
    bool quote = arg.isEmpty();
    for (const QChar c : arg)
        quote = quote || reserved.contains(c);
    QString a = arg;
    // "%" starts a field code in Exec, so it is doubled whether or not the argument is quoted.
    a.replace(QLatin1Char('%'), QLatin1String("%%"));
    if (!quote)
        return a;
    QString q;
    for (const QChar c : a) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            q += QLatin1Char('\\');
        q += c;
    }
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// This compares the cleaned absolute paths as strings; links are not resolved. The added "/" keeps
// "…/applications2" from counting as below "…/applications", and no folder counts as below itself.
bool IsBelow(const QString& path, const QString& folder) {
    const QString p = QDir::cleanPath(QDir(path).absolutePath());
    const QString f = QDir::cleanPath(QDir(folder).absolutePath());
    return p.startsWith(f + QLatin1Char('/'));
}

} // namespace

// StartMenu and Programs both resolve to the applications folder.
QString SpecialFolder(SpecialFolderId id) {
    if (id == SpecialFolderId::Desktop) {
        const QString fromUserDirs = DesktopFromUserDirs();
        return fromUserDirs.isEmpty() ? QDir(Home()).filePath(QStringLiteral("Desktop"))
                                      : fromUserDirs;
    }
    return ApplicationsFolder();
}

bool MakeShortcutFolder(const QString& folder) {
    if (!QDir().mkpath(folder))
        return false;
    // A folder outside the menu folder needs no ".directory" entries.
    if (!IsBelow(folder, ApplicationsFolder()))
        return true;
    // every level below the menu folder is a group of its own
    for (QString level = QDir::cleanPath(QDir(folder).absolutePath());
         IsBelow(level, ApplicationsFolder()); level = QFileInfo(level).path()) {
        const QString entry = QDir(level).filePath(QStringLiteral(".directory"));
        // An existing entry is left as it is, and the walk moves on to the parent.
        if (QFileInfo::exists(entry))
            continue;
        QSaveFile f(entry);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        const QString text = QStringLiteral("[Desktop Entry]\nType=Directory\nName=%1\n")
                                 .arg(EntryValue(QFileInfo(level).fileName()));
        f.write(text.toUtf8());
        if (!f.commit())
            return false;
    }
    return true;
}

QString DesktopEntryText(const QString& name, const QString& target, const QString& arguments,
                         const QString& workingFolder) {
    const QFileInfo fi(target);
    QStringList exec;
    // A target that is missing or is not an executable file is handed to xdg-open instead.
    if (!(fi.isFile() && fi.isExecutable()))
        exec << QStringLiteral("xdg-open");
    exec << ExecArgument(target);
    // The arguments are added exactly as given; ExecArgument does not quote them.
    if (!arguments.isEmpty())
        exec << arguments;
    QStringList lines{
        QStringLiteral("[Desktop Entry]"),
        QStringLiteral("Type=Application"),
        QStringLiteral("Version=1.0"),
        QStringLiteral("Name=") + EntryValue(name),
        QStringLiteral("Exec=") + EntryValue(exec.join(QLatin1Char(' '))),
        QStringLiteral("Path=") + EntryValue(workingFolder),
        QStringLiteral("Terminal=false"),
    };
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

bool CreateShortcut(const QString& linkFile, const QString& target, const QString& arguments,
                    const QString& workingFolder) {
    QString file = linkFile;
    // "Soramame.lnk" becomes "Soramame.desktop". The ".desktop" check is case-sensitive, so
    // "X.DESKTOP" becomes "X.DESKTOP.desktop".
    if (file.endsWith(QLatin1String(".lnk"), Qt::CaseInsensitive))
        file.chop(4);
    if (!file.endsWith(QLatin1String(".desktop")))
        file += QLatin1String(".desktop");
    // For "a.b.desktop" this gives "a.b".
    const QString name = QFileInfo(file).completeBaseName();
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(DesktopEntryText(name, target, arguments, workingFolder).toUtf8());
    if (!f.commit())
        return false;
    // This runs after the commit, so a false result here can leave a written file that is not
    // executable.
    return QFile::setPermissions(file, QFile::permissions(file) | QFileDevice::ExeOwner |
                                           QFileDevice::ExeUser);
}

} // namespace kestrova
