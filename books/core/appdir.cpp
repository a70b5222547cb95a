/*
 * Picks and prepares the data folder. ResolveAppDir chooses a folder by precedence, creates it
 * through makeFolder, then has EnsureSeedFiles copy in any seed file it lacks. The seed files come
 * from the first shipped "seed" folder that ProgramDataDir finds. Failures to create the folder or
 * copy a seed file are thrown as FileError.
 */
#include "books/core/appdir.h"

#include "books/core/context.h"
#include "books/core/textfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace sora {

namespace {

// Resolves to an absolute path; mkpath also succeeds when the folder already exists, so only a
// real failure throws.
QString makeFolder(const QString& dir) {
    const QString abs = QDir(dir).absolutePath();
    if (!QDir().mkpath(abs))
        throw FileError(QStringLiteral("データフォルダを作成できません: %1").arg(abs));
    return abs;
}

bool writableFolder(const QString& dir) {
    const QFileInfo fi(dir);
    return fi.isDir() && fi.isWritable();
}

} // namespace

QString ProgramDataDir(const QString& programDir, const QString& sub) {
    const QStringList candidates{
        QDir(programDir).filePath(sub),
        QDir(programDir).filePath(QStringLiteral("../share/soramame/") + sub),
        QDir(QStringLiteral(SORAMAME_SOURCE_DIR)).filePath(sub),
    };
    // The first existing candidate wins: beside the program, then the installed share folder, then
    // the build's source tree.
    for (const QString& c : candidates)
        if (QFileInfo(c).isDir())
            return QDir(c).absolutePath();
    return QString();
}

void EnsureSeedFiles(const QString& appDir, const QString& programDir) {
    const QString seedDir = ProgramDataDir(programDir, QStringLiteral("seed"));
    if (seedDir.isEmpty())
        return;
    for (const QString& name : {files::KamokuSeed, files::BumonSeed}) {
        if (PathExists(appDir, name))
            continue;
        const QString src = FindPath(seedDir, name);
        // A seed file absent from the shipped folder is skipped without error; only a failed copy
        // throws.
        if (QFileInfo::exists(src) && !QFile::copy(src, QDir(appDir).filePath(name)))
            throw FileError(QStringLiteral("%1 をデータフォルダにコピーできません").arg(name));
        QFile(QDir(appDir).filePath(name))
            .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                            QFileDevice::ReadGroup | QFileDevice::ReadOther);
    }
}

QString ResolveAppDir(const QStringList& args, const QString& programDir) {
    QString chosen;
    const int at = args.indexOf(QStringLiteral("--home"));
    if (at >= 0) {
        // "--home" as the last argument, or followed by an empty one, is refused rather than
        // falling through.
        if (at + 1 >= args.size() || args.at(at + 1).isEmpty())
            throw FileError(QStringLiteral("--home にはフォルダを指定してください"));
        chosen = args.at(at + 1);
    } else if (!qEnvironmentVariableIsEmpty("SORAMAME_HOME")) {
        chosen = qEnvironmentVariable("SORAMAME_HOME");
    } else if (writableFolder(programDir) && PathExists(programDir, files::KamokuSeed)) {
        // A portable folder is returned as is: it is neither created nor given seed files.
        return QDir(programDir).absolutePath();
    } else {
        chosen = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                     .filePath(QStringLiteral("soramame"));
    }
    const QString dir = makeFolder(chosen);
    EnsureSeedFiles(dir, programDir);
    return dir;
}

} // namespace sora
