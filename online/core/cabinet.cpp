/*
 * Packs the regular files lying directly in a folder into one MSZIP cabinet using libgcab and
 * returns their names in name order. All files go into a single cabinet folder. The cabinet is
 * written to cabPath plus ".part", and only after the write and the close both succeed is the old
 * cabinet removed and the part file renamed into its place. A failure while writing removes the
 * part file and leaves an existing cabinet untouched. Each failure throws FileError naming the
 * native path and, when there is a GError, the library's reason.
 */
#include "online/core/cabinet.h"

#include "books/core/textfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gio/gio.h>
#include <libgcab.h>

namespace sora {

namespace {

// Frees a GObject when the scope ends.
template <typename T> struct GOwned {
    // GOwned holds one reference. Copying is deleted, so g_object_unref runs once per pointer.
    T* p = nullptr;
    explicit GOwned(T* ptr) : p(ptr) {}
    GOwned(const GOwned&) = delete;
    GOwned& operator=(const GOwned&) = delete;
    ~GOwned() {
        if (p)
            g_object_unref(p);
    }
};

// Takes ownership of error and frees it. For example, what "a" and error message "b" give "a: b",
// and a null error gives just "a".
[[noreturn]] void Fail(const QString& what, GError* error) {
    QString reason;
    if (error) {
        reason = QString::fromUtf8(error->message);
        g_error_free(error);
    }
    throw FileError(what + (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason));
}

} // namespace

QStringList PackFolderCabinet(const QString& folder, const QString& cabPath) {
    const QDir dir(folder);
    if (!dir.exists())
        throw FileError(QStringLiteral("フォルダがありません: ") +
                        QDir::toNativeSeparators(folder));
    // Lists only files, not subfolders, sorted by name. An empty folder gives an empty list and
    // adds no file.
    const QStringList names = dir.entryList(QDir::Files, QDir::Name);

    GOwned<GCabCabinet> cabinet(gcab_cabinet_new());
    GOwned<GCabFolder> cabFolder(gcab_folder_new(GCAB_COMPRESSION_MSZIP));
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        // Checked up front so that an unreadable file gets its own message; the contents are read
        // only when the cabinet is written.
        if (!QFileInfo(path).isReadable())
            throw FileError(QStringLiteral("ファイルを読めません: ") +
                            QDir::toNativeSeparators(path));
        GOwned<GFile> file(g_file_new_for_path(QFile::encodeName(path).constData()));
        // Stores the bare file name as UTF-8, without the folder.
        GOwned<GCabFile> cabFile(gcab_file_new_with_file(name.toUtf8().constData(), file.p));
        GError* error = nullptr;
        if (!gcab_folder_add_file(cabFolder.p, cabFile.p, FALSE, nullptr, &error))
            Fail(QDir::toNativeSeparators(path), error);
    }
    GError* error = nullptr;
    // The cabinet folder is added only after every file is in it.
    if (!gcab_cabinet_add_folder(cabinet.p, cabFolder.p, &error))
        Fail(QDir::toNativeSeparators(cabPath), error);

    const QString part = cabPath + QStringLiteral(".part");
    // Removes a leftover part file from an earlier run before writing a new one.
    QFile::remove(part);
    {
        GOwned<GFile> out(g_file_new_for_path(QFile::encodeName(part).constData()));
        GOwned<GFileOutputStream> stream(
            g_file_replace(out.p, nullptr, FALSE, G_FILE_CREATE_NONE, nullptr, &error));
        if (!stream.p)
            Fail(QDir::toNativeSeparators(cabPath), error);
        const bool written = gcab_cabinet_write_simple(cabinet.p, G_OUTPUT_STREAM(stream.p),
                                                       nullptr, nullptr, nullptr, &error);
        if (!written) {
            // The stream is closed even on failure before the part file is removed.
            g_output_stream_close(G_OUTPUT_STREAM(stream.p), nullptr, nullptr);
            QFile::remove(part);
            Fail(QDir::toNativeSeparators(cabPath), error);
        }
        if (!g_output_stream_close(G_OUTPUT_STREAM(stream.p), nullptr, &error)) {
            QFile::remove(part);
            Fail(QDir::toNativeSeparators(cabPath), error);
        }
    }
    // QFile::rename does not overwrite an existing file, so the old cabinet is removed first.
    QFile::remove(cabPath);
    if (!QFile::rename(part, cabPath)) {
        QFile::remove(part);
        throw FileError(QStringLiteral("ファイルを書き込めません: ") +
                        QDir::toNativeSeparators(cabPath));
    }
    // Returns the same names, in the same order, that were added to the cabinet.
    return names;
}

} // namespace sora
