/*
 * Implements the updater's pieces and the whole run. RunUpdate waits for the program to end, reads
 * the hand-over file and picks the key. It then downloads the archive and its signature into a
 * temporary folder, checks them with Verify, and only then hands the archive to InstallArchive.
 * The Ed25519 helpers build libgcrypt S-expressions from raw 32-byte keys and 64-byte signatures
 * and take raw bytes back out, after InitCrypto has run once per process. The install fault is
 * process-wide state; SetInstallFault sets it and each rename of the exchange reads it.
 */
#include "app/be_up/updater.h"

#include "books/core/textfile.h"
#include "online/core/helpupdate.h"
#include "online/core/http.h"
#include "online/core/versionup.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gcrypt.h>
#include <libgcab.h>

#include <csignal>
#include <mutex>

namespace beup {

namespace {

// Runs libgcrypt's setup once per process, however many threads call it, and every crypto function
// here calls it first; secure memory is turned off before initialization is declared finished.
void InitCrypto() {
    static std::once_flag once;
    std::call_once(once, [] {
        gcry_check_version(nullptr);
        gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    });
}

// The bytes of a token's first value, e.g. "q" of a key.
QByteArray TokenData(gcry_sexp_t sexp, const char* token) {
    // Empty when the token is absent or carries no value; the found sub-expression is released
    // before returning, so the bytes are copied into out first.
    gcry_sexp_t t = gcry_sexp_find_token(sexp, token, 0);
    if (!t)
        return QByteArray();
    size_t n = 0;
    const char* p = gcry_sexp_nth_data(t, 1, &n);
    QByteArray out = p ? QByteArray(p, static_cast<qsizetype>(n)) : QByteArray();
    gcry_sexp_release(t);
    return out;
}

// The public point in its 32-byte form (libgcrypt may prefix it with 0x40).
QByteArray Point32(QByteArray q) {
    // Only a 33-byte value starting with 0x40 is trimmed, e.g. 0x40 followed by 32 bytes gives
    // those 32; any other size passes through and is caught by the callers' size checks.
    if (q.size() == 33 && static_cast<unsigned char>(q.at(0)) == 0x40)
        q.remove(0, 1);
    return q;
}

// A signature half padded to its 32 bytes.
QByteArray Half32(QByteArray v) {
    // A shorter half, e.g. 31 bytes, gets one zero byte in front, so that r and s each fill
    // exactly 32 of the 64 signature bytes.
    while (v.size() < 32)
        v.prepend('\0');
    return v;
}

// A function-local static gives the fault one home per process; an empty function means no fault.
std::function<bool(int)>& InstallFault() {
    static std::function<bool(int)> fault;
    return fault;
}

// Writes the reason only when the caller asked for one and always returns false, so callers can
// return Fail(...) directly.
bool Fail(QString* error, const QString& why) {
    if (error)
        *error = why;
    return false;
}

} // namespace

bool ReadHandOver(const QString& path, HandOver* out, QString* error) {
    bool exists = false;
    QStringList lines;
    // A FileError while reading becomes the reason; a missing file is reported separately through
    // exists.
    try {
        lines = sora::ReadTextLines(path, &exists);
    } catch (const sora::FileError& e) {
        return Fail(error, e.message());
    }
    if (!exists)
        return Fail(error, QStringLiteral("引き渡しファイルがありません: ") + path);
    HandOver h;
    bool inSection = false, hasUrl = false, hasSet = false;
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        // Any section header switches the state: only keys under [Ver設定] count, and keys before
        // the first header are ignored.
        if (line.startsWith(QLatin1Char('['))) {
            inSection = line == QStringLiteral("[Ver設定]");
            continue;
        }
        // Lines without '=' or starting with it are skipped; keys compare without case, so GETURL
        // and geturl match.
        const int eq = line.indexOf(QLatin1Char('='));
        if (!inSection || eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed().toLower();
        const QString value = line.mid(eq + 1).trimmed();
        // Several set lines add up; names are trimmed and empty pieces dropped, e.g. "a,,b" gives
        // a and b.
        if (key == QLatin1String("set")) {
            for (const QString& name : value.split(QLatin1Char(','), Qt::SkipEmptyParts))
                h.set << name.trimmed();
            hasSet = true;
        } else if (key == QLatin1String("offline")) {
            // Only exactly 1 means offline; a later line overrides an earlier one.
            h.offline = value == QLatin1String("1");
        } else if (key == QLatin1String("geturl")) {
            h.getUrl = value;
            // A later GETURL replaces an earlier one, and an empty value clears hasUrl again.
            hasUrl = !value.isEmpty();
        }
    }
    // A line such as "set=" makes hasSet true but leaves set empty, so it fails here as well.
    if (!hasUrl || !hasSet || h.set.isEmpty())
        return Fail(error,
                    QStringLiteral("引き渡しファイルに set または GETURL がありません: ") + path);
    // File names are appended directly later, so a value ending in upd becomes upd/.
    if (!h.getUrl.endsWith(QLatin1Char('/')))
        h.getUrl += QLatin1Char('/');
    *out = h;
    return true;
}

// Returns empty keys if generation fails; the release tool rejects anything but a 32-byte public
// key.
KeyPair GenerateKeyPair() {
    InitCrypto();
    gcry_sexp_t params = nullptr, key = nullptr;
    gcry_sexp_build(&params, nullptr, "(genkey (ecc (curve Ed25519) (flags eddsa)))");
    KeyPair pair;
    if (gcry_pk_genkey(&key, params) == 0) {
        pair.publicKey = Point32(TokenData(key, "q"));
        pair.secretKey = TokenData(key, "d");
    }
    gcry_sexp_release(params);
    gcry_sexp_release(key);
    return pair;
}

// Empty when a key or message S-expression cannot be built or signing fails; the whole data is
// signed, not a digest made by the caller.
QByteArray Sign(const QByteArray& data, const KeyPair& pair) {
    InitCrypto();
    gcry_sexp_t key = nullptr, msg = nullptr, sig = nullptr;
    QByteArray out;
    if (gcry_sexp_build(&key, nullptr,
                        "(private-key (ecc (curve Ed25519) (flags eddsa) (q %b) (d %b)))",
                        static_cast<int>(pair.publicKey.size()), pair.publicKey.constData(),
                        static_cast<int>(pair.secretKey.size()), pair.secretKey.constData()) == 0 &&
        gcry_sexp_build(&msg, nullptr, "(data (flags eddsa) (hash-algo sha512) (value %b))",
                        static_cast<int>(data.size()), data.constData()) == 0 &&
        gcry_pk_sign(&sig, msg, key) == 0) {
        out = Half32(TokenData(sig, "r")) + Half32(TokenData(sig, "s"));
    }
    gcry_sexp_release(key);
    gcry_sexp_release(msg);
    gcry_sexp_release(sig);
    return out;
}

// Wrong sizes are rejected before libgcrypt is touched; any failed build or check yields false.
bool Verify(const QByteArray& data, const QByteArray& signature, const QByteArray& publicKey) {
    if (signature.size() != 64 || publicKey.size() != 32)
        return false;
    InitCrypto();
    gcry_sexp_t key = nullptr, msg = nullptr, sig = nullptr;
    // The signature is split the way Sign writes it: r in the first 32 bytes, s in the last 32.
    const QByteArray r = signature.left(32), s = signature.mid(32);
    const bool ok =
        gcry_sexp_build(&key, nullptr, "(public-key (ecc (curve Ed25519) (flags eddsa) (q %b)))",
                        32, publicKey.constData()) == 0 &&
        gcry_sexp_build(&msg, nullptr, "(data (flags eddsa) (hash-algo sha512) (value %b))",
                        static_cast<int>(data.size()), data.constData()) == 0 &&
        gcry_sexp_build(&sig, nullptr, "(sig-val (eddsa (r %b) (s %b)))", 32, r.constData(), 32,
                        s.constData()) == 0 &&
        gcry_pk_verify(sig, msg, key) == 0;
    gcry_sexp_release(key);
    gcry_sexp_release(msg);
    gcry_sexp_release(sig);
    return ok;
}

// Takes the last hex word, so a public key file and a key pair file ("secret public") both yield
// the public key; an unreadable or empty file gives an empty result, which RunUpdate rejects by
// size.
QByteArray ReadPublicKeyFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    const QList<QByteArray> parts = f.readAll().simplified().split(' ');
    return QByteArray::fromHex(parts.last());
}

// Exactly two words are required and each must decode to 32 bytes; out may be partly written even
// when false is returned.
bool ReadKeyPairFile(const QString& path, KeyPair* out) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> parts = f.readAll().simplified().split(' ');
    if (parts.size() != 2)
        return false;
    out->secretKey = QByteArray::fromHex(parts.at(0));
    out->publicKey = QByteArray::fromHex(parts.at(1));
    return out->secretKey.size() == 32 && out->publicKey.size() == 32;
}

// Owner-only permissions are set on the file after opening and before the key text is written;
// success needs the text and its newline written in full.
bool WriteKeyFile(const QString& path, const QByteArray& text) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return f.write(text + '\n') == text.size() + 1;
}

QByteArray ReleasePublicKey() {
    // Decoded from the hex text of BE_UP_RELEASE_KEY; RunUpdate refuses any result that is not 32
    // bytes.
    return QByteArray::fromHex(BE_UP_RELEASE_KEY);
}

bool PackCabinet(const QString& folderIn, const QString& cabPath, QString* error) {
    const QString folder = QDir(folderIn).absolutePath();
    GCabCabinet* cab = gcab_cabinet_new();
    GCabFolder* cabFolder = gcab_folder_new(GCAB_COMPRESSION_MSZIP);
    GError* gerror = nullptr;
    bool ok = true;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    QStringList names;
    while (it.hasNext())
        names << QDir(folder).relativeFilePath(it.next());
    // Hidden files and subfolders are included; sorting fixes the entry order in the archive
    // whatever order the folder listing gives.
    names.sort();
    for (const QString& name : names) {
        GFile* file =
            g_file_new_for_path(QFile::encodeName(QDir(folder).filePath(name)).constData());
        QString cabName = name;
        // Cabinet entry names separate folders with backslashes.
        cabName.replace(QLatin1Char('/'), QLatin1Char('\\'));
        GCabFile* entry = gcab_file_new_with_file(cabName.toUtf8().constData(), file);
        // The first file that cannot be added stops the loop, and its error stays in gerror.
        ok = gcab_folder_add_file(cabFolder, entry, FALSE, nullptr, &gerror);
        g_object_unref(entry);
        g_object_unref(file);
        if (!ok)
            break;
    }
    ok = ok && gcab_cabinet_add_folder(cab, cabFolder, &gerror);
    GFile* outFile = nullptr;
    GFileOutputStream* out = nullptr;
    if (ok) {
        outFile = g_file_new_for_path(QFile::encodeName(cabPath).constData());
        out = g_file_replace(outFile, nullptr, FALSE, G_FILE_CREATE_NONE, nullptr, &gerror);
        ok = out && gcab_cabinet_write_simple(cab, G_OUTPUT_STREAM(out), nullptr, nullptr, nullptr,
                                              &gerror);
        // The stream is closed even after a failed write, but close receives gerror only while it
        // is unset, since a GError may be set once; ok stays false if either step failed.
        ok = out && g_output_stream_close(G_OUTPUT_STREAM(out), nullptr, ok ? &gerror : nullptr) &&
             ok;
    }
    if (!ok && error)
        *error = gerror ? QString::fromUtf8(gerror->message) : QStringLiteral("cannot pack");
    if (gerror)
        g_error_free(gerror);
    if (out)
        g_object_unref(out);
    if (outFile)
        g_object_unref(outFile);
    g_object_unref(cabFolder);
    g_object_unref(cab);
    return ok;
}

void SetInstallFault(std::function<bool(int step)> fault) {
    InstallFault() = std::move(fault);
}

namespace {

// Reads four bytes: the ELF magic or a leading "#!" marks a program; unreadable or shorter files
// are not programs.
bool IsProgram(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(4);
    return head == QByteArray("\x7f"
                              "ELF") ||
           head.startsWith("#!");
}

// Adds execute for owner, group and others to each program found, keeping its other permission
// bits.
void MakeProgramsExecutable(const QString& folder) {
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (IsProgram(path))
            QFile(path).setPermissions(QFile(path).permissions() | QFileDevice::ExeOwner |
                                       QFileDevice::ExeGroup | QFileDevice::ExeOther);
    }
}

} // namespace

bool InstallArchive(const QString& cabPath, const QString& programDir, const QStringList& allowed,
                    QString* error) {
    // The stage lives inside programDir so that each exchange rename stays within that folder's
    // file system; the folder, with the old files left in it, is removed when stage goes out of
    // scope.
    QTemporaryDir stage(QDir(programDir).filePath(QStringLiteral(".be_up-stage-XXXXXX")));
    if (!stage.isValid())
        return Fail(error, QStringLiteral("プログラムのフォルダに書き込めません: ") + programDir);
    const QString fresh = QDir(stage.path()).filePath(QStringLiteral("new"));
    const QString aside = QDir(stage.path()).filePath(QStringLiteral("old"));
    // fresh holds the unpacked archive and aside receives the replaced entries; an unpack failure
    // keeps the error that call wrote.
    if (!sora::UnpackCabinetArchive(cabPath, fresh, error) || !QDir().mkpath(aside))
        return false;
    // Only top-level names are checked and exchanged, in name order, so a folder in the archive
    // replaces the whole folder of that name.
    const QStringList entries =
        QDir(fresh).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    if (entries.isEmpty())
        return Fail(error, QStringLiteral("更新ファイルが空です"));
    for (const QString& name : entries) {
        // One disallowed name rejects the archive before any program file is touched.
        if (!allowed.contains(name, Qt::CaseInsensitive))
            return Fail(error, QStringLiteral("更新できないファイルが含まれています: ") + name);
    }
    MakeProgramsExecutable(fresh);

    // The exchange: old entry aside, new entry in, one name after the other.
    struct Done {
        QString target;
        QString name;
        bool hadOld;
    };
    QVector<Done> done;
    QDir dir;
    int step = 0;
    // Every attempt counts a step, faulted or not. With entries a and b, where only a had an old
    // entry, step 0 moves old a aside, step 1 moves new a in and step 2 moves new b in.
    auto rename = [&](const QString& from, const QString& to) {
        const bool faulty = InstallFault() && InstallFault()(step);
        ++step;
        return !faulty && dir.rename(from, to);
    };
    QString why;
    for (const QString& name : entries) {
        const QString target = sora::FindPath(programDir, name);
        // QFileInfo::exists is false for a dangling symbolic link, so isSymLink makes sure such a
        // link is also moved aside.
        const bool hadOld = QFileInfo::exists(target) || QFileInfo(target).isSymLink();
        if (hadOld && !rename(target, QDir(aside).filePath(name))) {
            why = QStringLiteral("置き換えられません: ") + target;
            break;
        }
        if (!rename(QDir(fresh).filePath(name), target)) {
            // The old entry goes back before breaking, so a name that failed here needs no record
            // in done.
            if (hadOld)
                dir.rename(QDir(aside).filePath(name), target);
            why = QStringLiteral("置き換えられません: ") + target;
            break;
        }
        done.push_back({target, name, hadOld});
    }
    if (!why.isEmpty()) {
        // Undoes in reverse order: each new entry returns to fresh, then its old entry comes back.
        // With a fault at step 2 above, b never moved, and only a is undone.
        for (auto it = done.crbegin(); it != done.crend(); ++it) {
            dir.rename(it->target, QDir(fresh).filePath(it->name));
            if (it->hadOld)
                dir.rename(QDir(aside).filePath(it->name), it->target);
        }
        return Fail(error, why);
    }
    return true; // the stage with the old files goes away with `stage`
}

namespace {

bool ProcessRuns(qint64 pid) {
    // Signal 0 only tests that the process exists and may be signalled; a pid of 0 or less counts
    // as not running, so there is no wait.
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == 0;
}

} // namespace

int RunUpdate(const UpdateOptions& options, QString* error) {
    // The options are copied so that programDir can be made absolute.
    UpdateOptions o = options;
    o.programDir = QDir(o.programDir).absolutePath();
    QString why;
    // Every exit after this point goes through finish, so the program is restarted with
    // restartArgs whether the update succeeded or not.
    auto finish = [&](int code) {
        if (!o.restart.isEmpty())
            QProcess::startDetached(o.restart, o.restartArgs);
        if (error)
            *error = why;
        return code;
    };
    // Polls every 100 ms for at most 600 rounds, about 60 seconds; the check after the loop
    // decides.
    for (int i = 0; i < 600 && ProcessRuns(o.waitPid); ++i)
        QThread::msleep(100);
    if (ProcessRuns(o.waitPid)) {
        why = QStringLiteral("プログラムが終了しないため、バージョンアップできません。");
        return finish(1);
    }
    HandOver h;
    if (!ReadHandOver(o.handOverFile, &h, &why))
        return finish(1);
    // A given public key file replaces the compiled-in key; either must come to exactly 32 bytes.
    const QByteArray key =
        o.publicKeyFile.isEmpty() ? ReleasePublicKey() : ReadPublicKeyFile(o.publicKeyFile);
    if (key.size() != 32) {
        why = QStringLiteral("署名の確認に使う鍵がありません。");
        return finish(1);
    }
    // The downloads land in a temporary folder that is removed when RunUpdate returns.
    QTemporaryDir work;
    if (!work.isValid()) {
        why = QStringLiteral("作業フォルダを作成できません。");
        return finish(1);
    }
    const QString cab = QDir(work.path()).filePath(sora::kUpdateArchive);
    const QString sig = QDir(work.path()).filePath(sora::kUpdateSignature);
    // The archive and then its signature are fetched from GETURL plus their names; the first
    // failure stops the run, with the name added to the reason.
    for (const auto& [name, path] :
         {std::pair{sora::kUpdateArchive, cab}, std::pair{sora::kUpdateSignature, sig}}) {
        const sora::HttpResult r = sora::DownloadFile(h.getUrl + name, path, {}, o.timeoutSeconds);
        if (!r.ok()) {
            why = r.error + QStringLiteral(" (") + name + QLatin1Char(')');
            return finish(1);
        }
    }
    QFile cabFile(cab), sigFile(sig);
    if (!cabFile.open(QIODevice::ReadOnly) || !sigFile.open(QIODevice::ReadOnly)) {
        why = sora::kHttpReadError;
        return finish(1);
    }
    // The whole archive is checked before InstallArchive sees it; a failed check leaves the
    // program files as they were.
    if (!Verify(cabFile.readAll(), sigFile.readAll(), key)) {
        why = QStringLiteral(
            "更新ファイルの署名が正しくありません。バージョンアップを中止しました。");
        return finish(1);
    }
    // h.set limits the top-level names the archive may replace.
    if (!InstallArchive(cab, o.programDir, h.set, &why))
        return finish(1);
    return finish(0);
}

} // namespace beup
