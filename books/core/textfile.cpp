/*
 * Reads and writes the program's CP932 text files and replaces files on disk without leaving a
 * half-written one. Paths are resolved part by part against the folder's real entries without
 * regard to case. Text is decoded and encoded strictly, so an unreadable or unwritable character
 * raises FileError. WriteTextLines joins the lines and hands the bytes to WriteFileSafely, which
 * fills a temporary file beside the target, checks each system call and only then renames it over
 * the target. Before each step a test hook or the SORAMAME_WRITE_FAULT variable may force an error
 * number.
 */
#include "books/core/textfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include <atomic>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sora {

FileError::FileError(const QString& message)
    : std::runtime_error(message.toStdString()), message_(message) {}

namespace {

// The exact name is tried first, so the folder is listed only when the case differs. With no
// matching entry the exact path is returned, so later parts, or a file about to be created, keep
// the name as given.
QString findOne(const QString& folder, const QString& part) {
    const QString exact = QDir(folder).filePath(part);
    if (QFileInfo::exists(exact))
        return exact;
    const QDir dir(folder);
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& e : entries)
        if (e.compare(part, Qt::CaseInsensitive) == 0)
            return dir.filePath(e);
    return exact;
}

} // namespace

QString FindPath(const QString& folder, const QString& name) {
    QString current = folder;
    // Backslashes count as separators and empty parts are dropped, so "Data\\BOOK.TXT" and
    // "data//book.txt" reach the same existing file. Once a part is missing, each later part is
    // joined beneath it unchanged.
    const QStringList parts = QString(name)
                                  .replace(QLatin1Char('\\'), QLatin1Char('/'))
                                  .split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts)
        current = findOne(current, part);
    return current;
}

bool PathExists(const QString& folder, const QString& name) {
    return QFileInfo::exists(FindPath(folder, name));
}

QString DecodeCp932(const QByteArray& bytes, const QString& fileName) {
    QStringDecoder dec("Shift_JIS");
    if (!dec.isValid())
        throw FileError(QStringLiteral("Shift-JIS の変換が使えません: %1").arg(fileName));
    QString text = dec.decode(bytes);
    // Bytes with no Shift_JIS meaning set the decoder's error state instead of throwing, so the
    // state is checked after the whole buffer is decoded.
    if (dec.hasError())
        throw FileError(QStringLiteral("%1 は Shift-JIS のテキストとして読めません").arg(fileName));
    return text;
}

QByteArray EncodeCp932(const QString& text, const QString& fileName) {
    QStringEncoder enc("Shift_JIS");
    if (!enc.isValid())
        throw FileError(QStringLiteral("Shift-JIS の変換が使えません: %1").arg(fileName));
    QByteArray bytes = enc.encode(text);
    if (enc.hasError())
        throw FileError(QStringLiteral("%1 に Shift-JIS で書けない文字があります").arg(fileName));
    return bytes;
}

int Cp932Length(const QString& text) {
    int n = 0;
    for (QChar c : text) {
        const ushort u = c.unicode();
        // A character beyond the basic plane is a surrogate pair: the high half counts two bytes
        // and the low half is skipped.
        if (c.isLowSurrogate())
            continue;
        if (u < 0x80 || (u >= 0xFF61 && u <= 0xFF9F))
            n += 1; // ASCII and half-width katakana take one byte
        else
            n += 2;
    }
    return n;
}

QString ReadText(const QString& path, bool* exists) {
    QFile f(path);
    if (!f.exists()) {
        if (exists)
            *exists = false;
        return QString();
    }
    if (exists)
        *exists = true;
    if (!f.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("%1 を開けません: %2").arg(path, f.errorString()));
    return DecodeCp932(f.readAll(), QFileInfo(path).fileName());
}

QStringList ReadTextLines(const QString& path, bool* exists) {
    QString text = ReadText(path, exists);
    if (text.isEmpty())
        return {};
    // CR LF is replaced before lone CR so that it does not become two line ends. "a\r\nb\rc\r\n"
    // gives a, b, c once the empty piece after the final end is dropped.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void WriteTextLines(const QString& path, const QStringList& lines) {
    QString text;
    for (const QString& l : lines) {
        text += l;
        text += QLatin1String("\r\n");
    }
    WriteFileSafely(path, EncodeCp932(text, QFileInfo(path).fileName()));
}

namespace {

WriteFault& writeFault() {
    static WriteFault fault;
    return fault;
}

// The fault SORAMAME_WRITE_FAULT asks for at this step of writing the file, or 0.
int environmentFault(const QString& path, WriteStep step) {
    const QString faults = qEnvironmentVariable("SORAMAME_WRITE_FAULT");
    if (faults.isEmpty())
        return 0;
    static const char* const kSteps[] = {"open", "write", "sync", "close", "rename"};
    const QString file = QFileInfo(path).fileName();
    // For example "sync:books.txt,*" fails the sync of books.txt and the write step of every file.
    // The step's enum value indexes kSteps, so their orders must match.
    for (const QString& entry : faults.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QString name = entry.trimmed();
        QString stepName = QStringLiteral("write");
        const int colon = name.indexOf(QLatin1Char(':'));
        if (colon >= 0) {
            stepName = name.left(colon).trimmed().toLower();
            name = name.mid(colon + 1).trimmed();
        }
        if (stepName != QLatin1String(kSteps[static_cast<int>(step)]))
            continue;
        if (name == QLatin1String("*") || name.compare(file, Qt::CaseInsensitive) == 0)
            return ENOSPC;
    }
    return 0;
}

// The hook takes precedence; the environment is read only when the hook is empty or returns 0.
int injectedFault(const QString& path, WriteStep step) {
    if (const WriteFault& f = writeFault())
        if (const int e = f(path, step))
            return e;
    return environmentFault(path, step);
}

// Common error numbers get their own reason followed by the system text in parentheses; any other
// number gives the system text alone.
QString reasonText(int err) {
    QString reason;
    switch (err) {
    case ENOSPC:
        reason = QStringLiteral("ディスクの空き容量が足りません");
        break;
    case EDQUOT:
        reason = QStringLiteral("ディスクの使用量が上限に達しています");
        break;
    case EACCES:
    case EPERM:
        reason = QStringLiteral("書き込む権限がありません");
        break;
    case EROFS:
        reason = QStringLiteral("読み取り専用の場所です");
        break;
    case EIO:
        reason = QStringLiteral("ディスクの読み書きでエラーが起きました");
        break;
    case ENOENT:
    case ENOTDIR:
        reason = QStringLiteral("フォルダがありません");
        break;
    default:
        return QString::fromLocal8Bit(std::strerror(err));
    }
    return reason + QStringLiteral(" (") + QString::fromLocal8Bit(std::strerror(err)) +
           QLatin1Char(')');
}

} // namespace

void SetWriteFault(WriteFault fault) {
    writeFault() = std::move(fault);
}

void WriteFileSafely(const QString& path, const QByteArray& bytes) {
    // A symbolic link stays a link: the file it points to gets the new content.
    QString target = path;
    const QFileInfo linkInfo(path);
    if (linkInfo.isSymLink() && !linkInfo.symLinkTarget().isEmpty())
        target = linkInfo.symLinkTarget();
    const QFileInfo info(target);
    // Whether the target existed decides both whether its permission bits are copied and whether
    // the message says the old file is untouched.
    const bool existed = info.exists();
    const QByteArray targetName = QFile::encodeName(target);

    static std::atomic<unsigned> serial{0};
    // The temporary file is created in the target's own folder so that the final rename stays
    // within one file system and swaps the name in one step. The process id and the atomic counter
    // keep the names of concurrent writes apart.
    const QByteArray temp =
        QFile::encodeName(QDir(info.absolutePath())
                              .filePath(QStringLiteral(".%1.%2-%3.tmp")
                                            .arg(info.fileName())
                                            .arg(static_cast<qint64>(::getpid()))
                                            .arg(++serial)));

    int fd = -1;
    bool created = false;
    // Every failure goes through here: the descriptor is closed and the temporary file removed,
    // and the message names the path as the caller passed it.
    auto fail = [&](int err) {
        if (fd >= 0)
            ::close(fd);
        if (created)
            ::unlink(temp.constData());
        QString text = QStringLiteral("%1 に書き込めません: %2").arg(path, reasonText(err));
        if (existed)
            text += QStringLiteral("。元のファイルはそのまま残っています");
        throw FileError(text);
    };

    int err = injectedFault(path, WriteStep::Open);
    if (!err) {
        // O_EXCL makes the open fail instead of reusing a file that already has this name.
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0)
            err = errno;
        else
            created = true;
    }
    if (err)
        fail(err);
    struct stat st;
    // Only the permission bits of the existing target are copied; a new file keeps 0666 as reduced
    // by the process umask.
    if (existed && ::stat(targetName.constData(), &st) == 0)
        ::fchmod(fd, st.st_mode & 07777);

    if ((err = injectedFault(path, WriteStep::Write)))
        fail(err);
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    // write may store fewer bytes than asked, so the loop resumes where it stopped. An interrupted
    // call is retried, and a return of 0 is reported as EIO so the loop cannot spin.
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            fail(n < 0 ? errno : EIO);
        p += n;
        left -= n;
    }

    if ((err = injectedFault(path, WriteStep::Sync)) || (::fsync(fd) != 0 && (err = errno)))
        fail(err);

    // The descriptor is closed even when a fault is injected, and fd is cleared before fail can
    // run so it is not closed twice. An injected error wins over the result of close.
    err = injectedFault(path, WriteStep::Close);
    const int closed = ::close(fd);
    fd = -1;
    if (!err && closed != 0)
        err = errno;
    if (err)
        fail(err);

    // On a failed rename, fail removes the temporary file and the target keeps its old content.
    if ((err = injectedFault(path, WriteStep::Rename)) ||
        (::rename(temp.constData(), targetName.constData()) != 0 && (err = errno)))
        fail(err);

    // The new name is made durable as well; the content is already in place, so a folder that
    // cannot be synced is no reason to report the write as failed.
    const int dirFd = ::open(QFile::encodeName(info.absolutePath()).constData(),
                             O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

} // namespace sora
