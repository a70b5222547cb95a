#pragma once
// Folder and file operations of the data folder: creating folders, copying and deleting files,
// folders or wildcard patterns, and listing a folder in a defined order.
//
// A wildcard pattern is a path whose last part holds "*" or "?" ("dic/*.*", "KankyoTable.*");
// names match without regard to case, "*.*" matches every name and "name.*" also matches "name"
// itself. Symbolic links are never followed: a copy skips them (and reports the copy as
// incomplete), a deletion removes the link and not what it points to.

#include <QString>
#include <QStringList>

namespace sora {

// Creates the folder and every missing parent. Throws FileError naming the folder on failure.
void ForceFolder(const QString& path);

enum class CopyMode { Everything, FilesOnly };

// Copies a file, a folder (with everything below it) or every entry matching a pattern into the
// target folder, which is created when missing. Existing files of the same name are replaced.
// A folder is never copied into itself. Returns true when everything was copied; false when the
// source is missing or anything could not be copied (what could be copied is copied).
// FilesOnly copies only the files a pattern or folder holds directly, no sub-folders.
bool CopyFiles(const QString& source, const QString& targetFolder,
               CopyMode mode = CopyMode::Everything);
// Copies one file to the given file path, replacing it.
bool CopyFileAs(const QString& sourceFile, const QString& targetFile);

// Deletes a file, a folder with everything below it, or every entry matching a pattern (folders
// with their content), without confirmation. Only absolute paths below the file-system root are
// accepted. Returns true when nothing of it is left (also when nothing existed).
bool DeleteFiles(const QString& pathOrPattern);

// The names of the files and sub-folders directly in the folder, sorted in ascending order (so
// that stamped backup folders come oldest first). Empty when the folder does not exist.
QStringList ListFolder(const QString& path);

} // namespace sora
