#pragma once
// Microsoft Cabinet archives of a data set folder, made with libgcab (MSZIP compression), for
// sending the books to the maker. Any cabinet tool (gcab -x, expand, cabextract) unpacks them.

#include <QString>
#include <QStringList>

namespace sora {

// Packs every file directly in `folder` (sorted by name; sub-folders and hidden files are left
// out) into the cabinet `cabPath`, replacing it. The archive is written beside its target and
// renamed into place when complete. Returns the names packed. Throws FileError naming the
// folder or the file when a file cannot be read or the archive cannot be written.
QStringList PackFolderCabinet(const QString& folder, const QString& cabPath);

} // namespace sora
