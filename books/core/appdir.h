#pragma once
// Choosing the data folder (AppDir): everything the program keeps beside itself — settings,
// seed files, grid widths, window positions, the data sets, the dictionary and the backups —
// lives there.

#include <QString>
#include <QStringList>

namespace sora {

// The data folder, in this order: the folder after "--home" in args; the environment variable
// SORAMAME_HOME; the program's own folder when it is writable and holds the seed files (a
// portable install); otherwise the per-user data folder (~/.local/share/soramame). The folder is
// created when missing and receives the shipped seed files it lacks. Throws FileError when the
// folder cannot be created or "--home" has no value.
QString ResolveAppDir(const QStringList& args, const QString& programDir);

// The shipped folder `sub` ("seed", "help"): next to the program, in ../share/soramame/, or in
// the source tree of this build. Empty when none exists.
QString ProgramDataDir(const QString& programDir, const QString& sub);

// Copies the shipped seed files that `appDir` lacks ("Kamoku.ini", "bumon.ini").
void EnsureSeedFiles(const QString& appDir, const QString& programDir);

} // namespace sora
