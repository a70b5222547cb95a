/*
 * Implements copying, deletion and listing with Qt's file classes. Each public call first turns
 * backslashes into slashes and cleans the path, then branches on whether the last path part is a
 * wildcard pattern, a folder or a file. Pattern matching runs over the entries of one folder
 * through matchingEntries. Copying recurses through copyEntry and copyFolder, which call each
 * other, and every single file goes through CopyFileAs, which writes a ".part" file beside the
 * target and renames it. Results are gathered into one boolean, so a failed entry does not stop
 * the rest from being processed.
 */
#include "books/core/fileops.h"

#include "books/core/textfile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace sora {

namespace {

// Hidden and system entries are included so that copies and deletions reach them too; "." and ".."
// are left out so that no recursion climbs up or loops on itself.
constexpr QDir::Filters kAllEntries =
    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

// Backslashes become slashes before cleaning, so "C:\data\..\dic" gives "C:/dic".
QString normalised(const QString& path) {
    return QDir::cleanPath(QString(path).replace(QLatin1Char('\\'), QLatin1Char('/')));
}

bool isPattern(const QString& name) {
    return name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'));
}

// '*' matches any run of characters, '?' one character; case is ignored.
bool wildcardMatch(QStringView name, QStringView pattern) {
    // A greedy match with one backtrack point: starP holds the position of the last '*' and starN
    // the name position it started at; on a mismatch the star swallows one more character.
    // Example: "ab.txt" against "*.txt": the star first takes nothing, "a" fails against ".", so
    // the star takes "a", then "ab", after which ".txt" matches to the end.
    qsizetype n = 0, p = 0, starP = -1, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == QLatin1Char('*')) {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == QLatin1Char('?') ||
                                          name[n].toCaseFolded() == pattern[p].toCaseFolded())) {
            ++n;
            ++p;
        } else if (starP >= 0) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Stars left at the end of the pattern match the empty rest, so "abc" matches "abc*".
    while (p < pattern.size() && pattern[p] == QLatin1Char('*'))
        ++p;
    return p == pattern.size();
}

// "*.*" matches every name; "name.*" also matches "name" without any extension.
bool nameMatches(const QString& name, const QString& pattern) {
    if (pattern == QLatin1String("*") || pattern == QLatin1String("*.*"))
        return true;
    if (wildcardMatch(name, pattern))
        return true;
    // The full pattern was tried first, so "KankyoTable.dat" matches "KankyoTable.*" there; here
    // the chopped pattern "KankyoTable" matches the bare name.
    if (pattern.endsWith(QLatin1String(".*")))
        return wildcardMatch(name, QStringView(pattern).chopped(2));
    return false;
}

QFileInfoList matchingEntries(const QString& folder, const QString& pattern) {
    QFileInfoList out;
    // Entries come sorted by name, so they are processed in a fixed order.
    const QFileInfoList all = QDir(folder).entryInfoList(kAllEntries, QDir::Name);
    for (const QFileInfo& fi : all)
        if (nameMatches(fi.fileName(), pattern))
            out << fi;
    return out;
}

// QFileInfo::exists follows links and is false for a dangling link, so the link is checked on its
// own; a broken link then still counts as something to remove or replace.
bool present(const QFileInfo& fi) {
    return fi.isSymLink() || fi.exists();
}

// Whether `inner` is `outer` or lies below it (both as canonical paths).
bool isWithin(const QString& inner, const QString& outer) {
    // A path that cannot be canonicalised arrives empty and never counts as inside. The added
    // slash keeps "/data/dic2" from counting as inside "/data/dic".
    if (inner.isEmpty() || outer.isEmpty())
        return false;
    return inner == outer ||
           inner.startsWith(outer.endsWith(QLatin1Char('/')) ? outer : outer + QLatin1Char('/'));
}

// Declared ahead because copyFolder and copyEntry call each other.
bool copyEntry(const QFileInfo& src, const QString& targetFolder, CopyMode mode);

// Copies the folder's content into `target` (created when missing).
bool copyFolder(const QString& folder, const QString& target, CopyMode mode) {
    // A folder copied into itself or below itself would never end.
    if (isWithin(QFileInfo(QFileInfo(target).path()).canonicalFilePath() + QLatin1Char('/') +
                     QFileInfo(target).fileName(),
                 QFileInfo(folder).canonicalFilePath()))
        return false;
    // The containment test before this canonicalises only the target's parent and appends the
    // name, because the target usually does not exist yet and a missing path canonicalises to
    // empty. mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(target))
        return false;
    bool ok = true;
    const QFileInfoList entries = QDir(folder).entryInfoList(kAllEntries, QDir::Name);
    for (const QFileInfo& e : entries)
        ok = copyEntry(e, target, mode) && ok;
    return ok;
}

bool copyEntry(const QFileInfo& src, const QString& targetFolder, CopyMode mode) {
    if (src.isSymLink())
        return false; // never followed
    const QString target = QDir(targetFolder).filePath(src.fileName());
    if (src.isFile())
        return CopyFileAs(src.filePath(), target);
    if (!src.isDir())
        return false;
    // Sub-folders are skipped without counting as a failure.
    if (mode == CopyMode::FilesOnly)
        return true;
    return copyFolder(src.filePath(), target, mode);
}

bool removeEntry(const QFileInfo& fi) {
    // isDir follows links, so a link to a folder is removed as a single entry and the folder
    // behind it stays.
    if (fi.isDir() && !fi.isSymLink())
        return QDir(fi.filePath()).removeRecursively();
    return QFile::remove(fi.filePath());
}

} // namespace

void ForceFolder(const QString& path) {
    // mkpath returns true for a folder that already exists, so only a real failure or an empty
    // path throws.
    if (path.isEmpty() || !QDir().mkpath(normalised(path)))
        throw FileError(QStringLiteral("フォルダ %1 を作成できません").arg(path));
}

bool CopyFileAs(const QString& sourceFile, const QString& targetFile) {
    const QFileInfo src(sourceFile);
    if (!src.isFile())
        return false;
    const QFileInfo dst(targetFile);
    if (dst.isDir())
        return false;
    // A file copied onto itself is reported as done without touching it.
    if (dst.exists() && dst.canonicalFilePath() == src.canonicalFilePath())
        return true;
    // Copy beside the target first, so that a failed copy leaves the old file in place.
    const QString temp = targetFile + QStringLiteral(".part");
    // QFile::copy refuses to overwrite, so a ".part" left by an earlier failed copy is removed
    // first.
    QFile::remove(temp);
    if (!QFile::copy(sourceFile, temp))
        return false;
    {
        QFile f(temp);
        // The source's modification time is carried over; if the file cannot be opened for this,
        // the copy still counts as done.
        if (f.open(QIODevice::ReadWrite))
            f.setFileTime(src.lastModified(), QFileDevice::FileModificationTime);
    }
    // QFile::rename does not overwrite, so an existing target (or a dangling link in its place) is
    // removed first; on any failure the ".part" file is removed.
    if ((present(dst) && !QFile::remove(targetFile)) || !QFile::rename(temp, targetFile)) {
        QFile::remove(temp);
        return false;
    }
    return true;
}

bool CopyFiles(const QString& source, const QString& targetFolder, CopyMode mode) {
    const QString src = normalised(source);
    const QString target = normalised(targetFolder);
    const QFileInfo info(src);
    try {
        // For a pattern the folder holding it must exist; matching entries land directly in the
        // target.
        if (isPattern(info.fileName())) {
            if (!QFileInfo(info.path()).isDir())
                return false;
            ForceFolder(target);
            bool ok = true;
            for (const QFileInfo& e : matchingEntries(info.path(), info.fileName()))
                ok = copyEntry(e, target, mode) && ok;
            return ok;
        }
        if (info.isDir()) {
            ForceFolder(target);
            // FilesOnly puts the folder's direct files into the target itself, without the
            // folder's own name.
            if (mode == CopyMode::FilesOnly) {
                bool ok = true;
                for (const QFileInfo& e : QDir(src).entryInfoList(kAllEntries, QDir::Name))
                    ok = copyEntry(e, target, mode) && ok;
                return ok;
            }
            // The folder is recreated under its own name: "/d/dic" copied to "/b" ends up as
            // "/b/dic".
            return copyFolder(src, QDir(target).filePath(info.fileName()), mode);
        }
        if (info.isFile()) {
            ForceFolder(target);
            return CopyFileAs(src, QDir(target).filePath(info.fileName()));
        }
    } catch (const FileError&) {
        // A folder that cannot be created turns into a plain false instead of an exception.
        return false;
    }
    return false;
}

bool DeleteFiles(const QString& pathOrPattern) {
    const QString path = normalised(pathOrPattern);
    const QFileInfo info(path);
    // Empty, relative and root paths are refused before anything is removed.
    if (path.isEmpty() || !QDir::isAbsolutePath(path) || QDir(path).isRoot())
        return false;
    if (isPattern(info.fileName())) {
        if (QDir(info.path()).isRoot())
            return false;
        bool ok = true;
        for (const QFileInfo& e : matchingEntries(info.path(), info.fileName()))
            ok = removeEntry(e) && ok;
        return ok;
    }
    if (!present(info))
        return true;
    return removeEntry(info);
}

QStringList ListFolder(const QString& path) {
    QStringList names = QDir(normalised(path)).entryList(kAllEntries, QDir::NoSort);
    // Case is ignored first, and the case-sensitive comparison only breaks ties, so "A" and "a"
    // still get a fixed order; "Backup2" sorts after "backup1".
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

} // namespace sora
