#pragma once
// The updater be_up: reads the hand-over file "Ver設定.ini" that the program writes, downloads
// the update archive and its detached signature from the maker's web folder (GETURL), verifies
// the signature (Ed25519) against the public key shipped with the program, and only then replaces
// the program files, all or nothing, and starts the program again.
//
// The pieces are functions of their own so that tests drive them without a network or a restart,
// and so that the release tool (be_up-release) signs and packs with the same code.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace beup {

// "Ver設定.ini": [Ver設定] set (the names below the program folder an update may replace),
// offline, GETURL (the maker's web folder, ending in "/").
struct HandOver {
    QStringList set;
    bool offline = false;
    QString getUrl;
};
// Reads the hand-over file (Shift-JIS). False with the reason when it is missing or incomplete.
bool ReadHandOver(const QString& path, HandOver* out, QString* error);

// Ed25519 keys as raw bytes: the 32-byte public key, the 32-byte secret seed.
struct KeyPair {
    QByteArray publicKey;
    QByteArray secretKey;
};
KeyPair GenerateKeyPair();
// The 64-byte detached signature of data.
QByteArray Sign(const QByteArray& data, const KeyPair& key);
bool Verify(const QByteArray& data, const QByteArray& signature, const QByteArray& publicKey);

// Key files are one line of hex digits: the public key, or "secret public" for a key pair.
QByteArray ReadPublicKeyFile(const QString& path);
bool ReadKeyPairFile(const QString& path, KeyPair* out);
bool WriteKeyFile(const QString& path, const QByteArray& text);

// The release public key compiled into the updater.
QByteArray ReleasePublicKey();

// Packs the files below `folder` (names relative to it) into a cabinet archive (MSZIP).
bool PackCabinet(const QString& folder, const QString& cabPath, QString* error);

// Replaces the program files of `programDir` with the archive's content: every top-level name of
// the archive must be one of `allowed` (matched without regard to case). The archive is unpacked
// into a hidden folder inside programDir, the files that are programs (ELF or "#!") made
// executable, then each old entry is renamed aside and the new one renamed in; a failure renames
// everything back, so that the program files are either all old or all new.
bool InstallArchive(const QString& cabPath, const QString& programDir, const QStringList& allowed,
                    QString* error);
// A fault for tests: called before each rename of the exchange with its number from 0; returning
// true makes that rename fail.
void SetInstallFault(std::function<bool(int step)> fault);

struct UpdateOptions {
    QString handOverFile;
    QString programDir;
    QString restart; // the program started afterwards (none when empty)
    QStringList restartArgs;
    qint64 waitPid = 0;    // the program that must end first (0: none)
    QString publicKeyFile; // a key other than the release key, only when given
    int timeoutSeconds = 15;
};

// The whole update. Returns 0 on success; otherwise 1 with the reason in `error`, and the program
// files unchanged. The program is started again in both cases.
int RunUpdate(const UpdateOptions& options, QString* error);

} // namespace beup
