#pragma once
// Text files of the program's folder: Shift-JIS (CP932) on disk with CR LF line ends, Unicode
// inside. File names are looked up without regard to case, so one name always means one file.

#include <QString>
#include <QStringList>

#include <functional>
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
// Writes the lines as CP932, each ended by CR LF, replacing the file through WriteFileSafely.
void WriteTextLines(const QString& path, const QStringList& lines);

// Replaces the file's content with `bytes`: the bytes go to a new file beside it, every write,
// the sync to the disk and the close are checked, and only then does the new file take the old
// one's name (and the folder is synced). On any failure the new file is removed, the old file
// stays exactly as it was, and FileError names the file and says why (a full disk, no
// permission, ...). A symbolic link is kept: the file it points to is replaced. An existing
// file's permissions are kept.
void WriteFileSafely(const QString& path, const QByteArray& bytes);

// The steps of WriteFileSafely, for making one of them fail on purpose.
enum class WriteStep { Open, Write, Sync, Close, Rename };
// A fault for tests and fault trials: called before each step with the target path; a non-zero
// return is taken as that step's error number (for example ENOSPC) and the step fails. An empty
// function (the default) injects nothing. Besides this, the environment variable
// SORAMAME_WRITE_FAULT makes writes fail from outside the program: a comma list of entries
// "name" or "step:name", where name is a file name (case ignored) or "*" for every file and step
// is one of open, write, sync, close, rename (write when left out); the step fails with ENOSPC.
using WriteFault = std::function<int(const QString& path, WriteStep step)>;
void SetWriteFault(WriteFault fault);

} // namespace sora
