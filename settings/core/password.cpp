/*
 * Builds and checks the password verifiers with libgcrypt's PBKDF2-SHA256, reading the stored one
 * from the key 検証 in the section パスワード of CkSet.ini. UnlockBooks and ChangePassword both use that
 * stored value to decide whether the fixed table password or the user's own is in force.
 * ChangePassword works in three ordered stages: copies under the new key, then the verifier
 * written, then the copies switched in. So the verifier is written only after every copy was made
 * without error. The process-wide table password is set through SetTablePassword only after the
 * verifier is saved.
 */
#include "settings/core/password.h"

#include "books/core/books.h"
#include "books/core/context.h"
#include "books/core/ini.h"
#include "books/core/textfile.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <gcrypt.h>

namespace sora {

namespace {

const QString kSection = QStringLiteral("パスワード");
const QString kKey = QStringLiteral("検証");
const QString kScheme = QStringLiteral("pbkdf2-sha256");
// Each verifier carries its own round count, so a verifier made with another count still checks;
// only new verifiers use this one.
constexpr unsigned long kRounds = 200000;
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;

// Runs the libgcrypt start-up once per process, since a function-local static is initialised only
// once; the version check must come before any other libgcrypt call, which is why every function
// here that uses the library calls this first.
void initGcrypt() {
    static const bool ready = [] {
        gcry_check_version(nullptr);
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        return true;
    }();
    (void)ready;
}

// Stretches the UTF-8 bytes of the password to 32 bytes. On a libgcrypt failure the result is
// empty, which sameBytes never counts as a match, so a failed derivation reads as a wrong
// password.
QByteArray derive(const QString& password, const QByteArray& salt, unsigned long rounds) {
    initGcrypt();
    const QByteArray pw = password.toUtf8();
    QByteArray out(kHashBytes, '\0');
    if (gcry_kdf_derive(pw.constData(), static_cast<size_t>(pw.size()), GCRY_KDF_PBKDF2,
                        GCRY_MD_SHA256, salt.constData(), static_cast<size_t>(salt.size()), rounds,
                        static_cast<size_t>(out.size()), out.data()) != 0)
        return QByteArray();
    return out;
}

// Compares without stopping at the first difference.
bool sameBytes(const QByteArray& a, const QByteArray& b) {
    // Different lengths, or an empty value, never match: a damaged Base64 field that decodes to
    // fewer bytes, or an empty derivation, is a failure and not a match.
    if (a.size() != b.size() || a.isEmpty())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}

QString storedVerifier(AppContext& ctx) {
    // Trimmed, so an entry holding only spaces counts as no password set.
    return ReadIni(ctx.path(files::CkSet), kSection, kKey).trimmed();
}

// The folders of every data set: each folder below "dat" holding an encrypted table file, and
// the current data set's folder.
QStringList dataSetFolders(AppContext& ctx) {
    // The current data set's folder is listed first so that it is covered even when it lies
    // outside dat; the cleaned absolute paths drop the second listing when it lies inside.
    QStringList folders{ctx.datasetDir()};
    const QDir dat(ctx.path(files::DatFolder));
    for (const QString& name : dat.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        folders << dat.filePath(name);
    QStringList out;
    for (const QString& f : folders) {
        const QString clean = QDir::cleanPath(QFileInfo(f).absoluteFilePath());
        if (!out.contains(clean))
            out << clean;
    }
    return out;
}

} // namespace

// A fresh random salt each time makes two verifiers of the same password differ. The 16 salt bytes
// give 24 Base64 characters and the 32 hash bytes give 44; Base64 never contains '$', so the four
// fields split back cleanly.
QString MakePasswordVerifier(const QString& password) {
    initGcrypt();
    QByteArray salt(kSaltBytes, '\0');
    gcry_randomize(salt.data(), static_cast<size_t>(salt.size()), GCRY_STRONG_RANDOM);
    const QByteArray hash = derive(password, salt, kRounds);
    return QStringList{kScheme, QString::number(kRounds), QString::fromLatin1(salt.toBase64()),
                       QString::fromLatin1(hash.toBase64())}
        .join(QLatin1Char('$'));
}

bool CheckPasswordVerifier(const QString& verifier, const QString& password) {
    const QStringList parts = verifier.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts.at(0) != kScheme)
        return false;
    bool ok = false;
    // The round count is taken from the verifier, not from kRounds; a count of zero or one that is
    // not a number is refused before any derivation.
    const unsigned long rounds = parts.at(1).toULong(&ok);
    if (!ok || rounds == 0)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts.at(2).toLatin1());
    const QByteArray hash = QByteArray::fromBase64(parts.at(3).toLatin1());
    return sameBytes(derive(password, salt, rounds), hash);
}

bool OwnPasswordSet(AppContext& ctx) {
    return !storedVerifier(ctx).isEmpty();
}

QString PasswordWarningText() {
    return QStringLiteral("パスワードを忘れると、勘定科目と仕訳のデータは二度と開けなくなります。"
                          "パスワードを調べたり元に戻したりする方法はありません。"
                          "パスワードは控えて、安全な場所に保管してください。");
}

QString UnlockBooks(AppContext& ctx, const PasswordAsker& ask) {
    const QString verifier = storedVerifier(ctx);
    if (verifier.isEmpty()) {
        SetTablePassword(kDefaultTablePassword);
        return QString();
    }
    // Each wrong entry is reported through the prompter and asked for again; after the third the
    // books stay locked. Without an asker, the first round returns as if the user had cancelled.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::optional<QString> given =
            ask ? ask(QStringLiteral("帳簿のパスワードを入力してください。")) : std::nullopt;
        if (!given)
            return QStringLiteral("パスワードが入力されなかったため、帳簿を開きません。");
        if (CheckPasswordVerifier(verifier, *given)) {
            SetTablePassword(*given);
            return QString();
        }
        ctx.prompter().message(QStringLiteral("パスワードが違います。"), QStringLiteral("確認"));
    }
    return QStringLiteral("パスワードが違うため、帳簿を開きません。");
}

QString ChangePassword(AppContext& ctx, const QString& current, const QString& next) {
    const QString verifier = storedVerifier(ctx);
    // With no verifier stored the fixed password is in force, so an empty entry or the fixed
    // password itself is accepted as the current one.
    const bool currentOk = verifier.isEmpty()
                               ? (current.isEmpty() || current == kDefaultTablePassword)
                               : CheckPasswordVerifier(verifier, current);
    if (!currentOk)
        return QStringLiteral("現在のパスワードが違います。パスワードは変更していません。");
    if (ctx.books.isReadOnly())
        return QStringLiteral("帳簿が読み取り専用で開かれているため、パスワードを変更できません。");
    // The old key follows what the files are encrypted with now. An empty next means returning to
    // the fixed password, and in that case the verifier is erased rather than made from it.
    const QString oldPassword = verifier.isEmpty() ? kDefaultTablePassword : current;
    const QString newPassword = next.isEmpty() ? kDefaultTablePassword : next;
    const QByteArray oldKey = TableKey(oldPassword);
    const QByteArray newKey = TableKey(newPassword);

    // 1. every file copied under the new key and checked; nothing else changes yet
    ctx.books.endSession();
    QStringList files;
    QString error;
    try {
        for (const QString& folder : dataSetFolders(ctx)) {
            for (const QString& t : EncryptedTables()) {
                const QString file = FindPath(folder, t + QStringLiteral(".dat"));
                // Missing and empty table files are skipped; only the files collected here are
                // copied and later switched in.
                if (!QFileInfo(file).isFile() || QFileInfo(file).size() == 0)
                    continue;
                files << file;
                // A plain, unencrypted file is read with no key, so this step also encrypts it
                // under the new one.
                WriteCopyUnderKey(file, RekeyCopyOf(file),
                                  IsPlainDatabaseFile(file) ? QByteArray() : oldKey, newKey);
            }
        }
    } catch (const std::exception& e) {
        // Database errors carry their own message; any other exception falls back to what().
        const auto* db = dynamic_cast<const DbError*>(&e);
        error = db ? db->message() : QString::fromUtf8(e.what());
    }
    if (!error.isEmpty()) {
        // The partial copies are deleted so that a later opening does not switch them in while the
        // old verifier still stands.
        for (const QString& f : files)
            QFile::remove(RekeyCopyOf(f));
        ctx.books.ensureActive();
        return QStringLiteral("パスワードを変更できません（%1）。パスワードは変更していません。")
            .arg(error);
    }

    // 2. the new password is stored: from here on the copies are the files' latest state
    try {
        WriteIni(ctx.path(files::CkSet), kSection, kKey,
                 next.isEmpty() ? QString() : MakePasswordVerifier(next));
    } catch (const std::exception& e) {
        for (const QString& f : files)
            QFile::remove(RekeyCopyOf(f));
        ctx.books.ensureActive();
        return QStringLiteral("パスワードを保存できません（%1）。パスワードは変更していません。")
            .arg(QString::fromUtf8(e.what()));
    }
    // Only from this point does the process use the new password, which now matches the stored
    // verifier.
    SetTablePassword(newPassword);

    // 3. the copies switched in; one left over is switched in at its data set's next opening
    for (const QString& f : files) {
        // A failed switch does not fail the change, because the verifier is already stored.
        try {
            SwitchInCopy(RekeyCopyOf(f), f);
        } catch (const DbError&) {
        }
    }
    ctx.books.ensureActive();
    return QString();
}

} // namespace sora
