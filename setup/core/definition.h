#pragma once
// The setup definition file "setupteigi.dat" beside the installer: the comma list of file names
// that an install never copies into the top of the install folder (the user's own settings),
// enciphered with Blowfish so that the list is not edited by accident.
//
// The key is a fixed word of seven lower-case letters held by the program and by the medium
// maker. It only keeps the list from being read or changed in a text editor; it protects no
// secret. The file is "KSD1", an 8-byte random IV, then the Shift-JIS text enciphered in CBC
// mode with PKCS#7 padding; the Blowfish key is the first 16 bytes of SHA-256 of the word.

#include <QByteArray>
#include <QString>

namespace kestrova {

inline constexpr auto kDefinitionFile = "setupteigi.dat";
inline constexpr auto kDefinitionWord = "mameseq";

QByteArray EncipherDefinition(const QString& list);
// Throws sora::FileError when the bytes are not a definition file (wrong header, length or
// padding: a damaged file or another key).
QString DecipherDefinition(const QByteArray& bytes);

// Writes and reads the file. Reading a missing or unreadable file throws sora::FileError naming
// it.
void WriteDefinitionFile(const QString& path, const QString& list);
QString ReadDefinitionFile(const QString& path);

} // namespace kestrova
