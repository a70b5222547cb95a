/*
 * Enciphers and deciphers the setup definition text with libgcrypt's Blowfish in CBC mode.
 * EncipherDefinition encodes the list as CP932, pads it to whole 8-byte blocks and puts the magic
 * and a fresh IV in front. DecipherDefinition checks that layout, deciphers the bytes and strips
 * the padding. Both get their cipher from OpenCipher, which first makes sure libgcrypt is
 * initialised, and every failure surfaces as sora::FileError.
 */
#include "setup/core/definition.h"

#include "books/core/textfile.h"

#include <QFile>

#include <gcrypt.h>

#include <array>
#include <memory>

namespace kestrova {

namespace {

constexpr int kBlock = 8;
const QByteArray kMagic = QByteArrayLiteral("KSD1");

void InitGcrypt() {
    // The static lambda runs once per process. It sets up the library only if nothing has finished
    // its initialisation yet, and it turns secure memory off.
    static const bool ready = [] {
        if (!gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P)) {
            gcry_check_version(nullptr);
            gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
            gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        }
        return true;
    }();
    (void)ready;
}

// SHA-256 yields 32 bytes, and only the first 16 become the Blowfish key.
QByteArray BlowfishKey() {
    std::array<unsigned char, 32> digest{};
    const QByteArray word(kDefinitionWord);
    gcry_md_hash_buffer(GCRY_MD_SHA256, digest.data(), word.constData(),
                        static_cast<size_t>(word.size()));
    return QByteArray(reinterpret_cast<const char*>(digest.data()), 16);
}

// Cipher closes the handle when it leaves scope, including when OpenCipher throws after
// gcry_cipher_open has succeeded.
struct CipherCloser {
    void operator()(gcry_cipher_hd_t h) const { gcry_cipher_close(h); }
};
using Cipher = std::unique_ptr<std::remove_pointer_t<gcry_cipher_hd_t>, CipherCloser>;

Cipher OpenCipher(const QByteArray& iv) {
    InitGcrypt();
    gcry_cipher_hd_t h = nullptr;
    if (gcry_cipher_open(&h, GCRY_CIPHER_BLOWFISH, GCRY_CIPHER_MODE_CBC, 0) != 0)
        throw sora::FileError(QStringLiteral("Blowfish を使えません"));
    Cipher cipher(h);
    const QByteArray key = BlowfishKey();
    if (gcry_cipher_setkey(h, key.constData(), static_cast<size_t>(key.size())) != 0 ||
        gcry_cipher_setiv(h, iv.constData(), static_cast<size_t>(iv.size())) != 0)
        throw sora::FileError(QStringLiteral("Blowfish の鍵を設定できません"));
    return cipher;
}

QString NotADefinition() {
    return QStringLiteral("%1 はセットアップ定義ファイルとして読めません")
        .arg(QString::fromLatin1(kDefinitionFile));
}

} // namespace

QByteArray EncipherDefinition(const QString& list) {
    QByteArray plain = sora::EncodeCp932(list, QString::fromLatin1(kDefinitionFile));
    // Padding always adds 1 to 8 bytes. A 13-byte text gets three bytes of value 3, and a 16-byte
    // text gets a whole extra block of eight 8s, so the last byte always gives the pad length.
    const int pad = kBlock - plain.size() % kBlock;
    plain.append(QByteArray(pad, static_cast<char>(pad)));
    QByteArray iv(kBlock, '\0');
    InitGcrypt();
    // A new nonce for each call makes the output differ every time, even for the same list.
    gcry_create_nonce(reinterpret_cast<unsigned char*>(iv.data()), kBlock);
    Cipher cipher = OpenCipher(iv);
    QByteArray out(plain.size(), '\0');
    if (gcry_cipher_encrypt(cipher.get(), out.data(), static_cast<size_t>(out.size()),
                            plain.constData(), static_cast<size_t>(plain.size())) != 0)
        throw sora::FileError(NotADefinition());
    return kMagic + iv + out;
}

QString DecipherDefinition(const QByteArray& bytes) {
    // head is 4 magic bytes plus the 8-byte IV, which makes 12. After that the file must hold at
    // least one block and a whole number of blocks: 12 + 16 = 28 bytes passes, and 27 does not.
    const int head = static_cast<int>(kMagic.size()) + kBlock;
    if (!bytes.startsWith(kMagic) || bytes.size() < head + kBlock ||
        (bytes.size() - head) % kBlock != 0)
        throw sora::FileError(NotADefinition());
    Cipher cipher = OpenCipher(bytes.mid(kMagic.size(), kBlock));
    const QByteArray enciphered = bytes.mid(head);
    QByteArray plain(enciphered.size(), '\0');
    if (gcry_cipher_decrypt(cipher.get(), plain.data(), static_cast<size_t>(plain.size()),
                            enciphered.constData(), static_cast<size_t>(enciphered.size())) != 0)
        throw sora::FileError(NotADefinition());
    const int pad = static_cast<unsigned char>(plain.back());
    // After deciphering with the wrong key or from damaged bytes, the last byte usually falls
    // outside 1..8 or does not match the run before it, and that is reported as not a definition.
    if (pad < 1 || pad > kBlock || plain.right(pad) != QByteArray(pad, static_cast<char>(pad)))
        throw sora::FileError(NotADefinition());
    plain.chop(pad);
    return sora::DecodeCp932(plain, QString::fromLatin1(kDefinitionFile));
}

void WriteDefinitionFile(const QString& path, const QString& list) {
    sora::WriteFileSafely(path, EncipherDefinition(list));
}

QString ReadDefinitionFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw sora::FileError(QStringLiteral("%1 を読めません: %2").arg(path, f.errorString()));
    return DecipherDefinition(f.readAll());
}

} // namespace kestrova
