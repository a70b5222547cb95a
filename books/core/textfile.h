#pragma once
// Text files of the program's folder: Shift-JIS (CP932) on disk with CR LF line ends, Unicode
// inside. File names are looked up without regard to case, so one name always means one file.

#include <QString>
#include <QStringList>

#include <stdexcept>

namespace sora {

// A file that exists but cannot be read or decoded. The message names the file.
class FileError : public std::runtime_error {
public:
    explicit FileError(const QString& message);
    QString message() const { return message_; }

private:
    QString message_;
};

// The path of `name` inside `folder`: an existing entry whose name matches without regard to
// case, or folder/name when there is none. `name` may hold several parts separated by '/'.
QString FindPath(const QString& folder, const QString& name);
bool PathExists(const QString& folder, const QString& name);

// Decodes CP932 bytes. Throws FileError naming `fileName` when the bytes are not valid CP932.
QString DecodeCp932(const QByteArray& bytes, const QString& fileName);
// Encodes text as CP932; characters without a CP932 form raise FileError naming `fileName`.
QByteArray EncodeCp932(const QString& text, const QString& fileName);
// Number of bytes the text takes in CP932 (the unit of the tables' text widths); characters
// without a CP932 form count as two bytes.
int Cp932Length(const QString& text);

// Reads a whole CP932 text file as lines (CR LF, LF or CR ends a line; a final line end does
// not add an empty line). A missing file gives an empty list and `exists` false.
QStringList ReadTextLines(const QString& path, bool* exists = nullptr);
QString ReadText(const QString& path, bool* exists = nullptr);
// Writes the lines as CP932, each ended by CR LF, replacing the file atomically.
void WriteTextLines(const QString& path, const QStringList& lines);

} // namespace sora
