/*
 * Tests the update path end to end: signing and verifying with generated key pairs, packing an
 * update folder into a cabinet, installing it into a program folder, and running the separate
 * be_up program against a local web server. The install test injects a failure at chosen rename
 * steps through a hook. Each failing case must leave the folder exactly as the snapshot taken
 * before the install, down to permissions. The updater test serves the packed archive, with or
 * without a signature file, from a temporary folder. It then checks the exit code, the error text,
 * the installed files and the restart of the program.
 */
#include "core/http_server.h"

#include "app/be_up/updater.h"
#include "books/core/textfile.h"
#include "online/core/versionup.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

using namespace sora;

namespace {

// Missing parent folders are created first, so callers can name nested paths such as
// help/10007.html; a failed open ends only this helper, since ASSERT_TRUE returns from the void
// function.
void Write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    // An unreadable file yields the marker "<missing>", so a comparison fails with readable output
    // instead of matching empty content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Every entry below a folder with the hash of its content and its permissions, hidden ones too.
QMap<QString, QByteArray> Snapshot(const QString& folder) {
    // Keys are relative to the folder, so snapshots of two different temporary folders can compare
    // equal; a file maps to its SHA-256 hex, a space and its permission flags in hex, so a restore
    // that loses the executable bit still shows as a difference.
    QMap<QString, QByteArray> out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        out.insert(
            QDir(folder).relativeFilePath(path),
            info.isDir()
                ? QByteArray("<dir>")
                : QCryptographicHash::hash(ReadAll(path), QCryptographicHash::Sha256).toHex() +
                      ' ' + QByteArray::number(int(info.permissions()), 16));
    }
    return out;
}

// Both start with the ELF magic byte but differ afterwards, so a content check tells the old and
// the new program apart.
const QByteArray kOldProgram = QByteArray("\x7f"
                                          "ELF old program");
const QByteArray kNewProgram = QByteArray("\x7f"
                                          "ELF new program");

// A program folder as installed: the program, its help and a seed file.
void InstallOld(const QString& dir) {
    Write(QDir(dir).filePath("soramame"), kOldProgram);
    // Owner read, write and execute are set after writing; the snapshot records them, and the
    // successful install must leave the program executable.
    QFile(QDir(dir).filePath("soramame"))
        .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    Write(QDir(dir).filePath("help/10007.html"), "old help");
    Write(QDir(dir).filePath("kamoku.ini"), "old chart");
    // Absent from kUpdate, so every case expects this file to survive untouched.
    Write(QDir(dir).filePath("KankyoSet.ini"), "the user's settings");
}

// The update's files packed into `cab`.
void PackNew(const QString& cab, const QMap<QString, QByteArray>& files) {
    QTemporaryDir src;
    for (auto it = files.begin(); it != files.end(); ++it)
        Write(src.filePath(it.key()), it.value());
    QString error;
    // The temporary folder is the packing root, so the archive entries carry the map's relative
    // names; the error text is printed only when packing fails.
    ASSERT_TRUE(beup::PackCabinet(src.path(), cab, &error)) << error.toStdString();
}

// Kamoku.ini differs only in case from the installed kamoku.ini, and help/10021.html has no
// installed counterpart, so the install must both replace across a case difference and add new
// files.
const QMap<QString, QByteArray> kUpdate{{"soramame", kNewProgram},
                                        {"help/10007.html", "new help"},
                                        {"help/10021.html", "new page"},
                                        {"Kamoku.ini", "new chart"}};
// The whole install case expects success with this list, so it has to admit each name packed from
// kUpdate.
const QStringList kAllowed = kUpdateSet.split(',');

} // namespace

TEST(BeUp, SignaturesVerifyOnlyForTheSignedBytesAndTheSigningKey) {
    const beup::KeyPair key = beup::GenerateKeyPair();
    const beup::KeyPair other = beup::GenerateKeyPair();
    ASSERT_EQ(key.publicKey.size(), 32);
    ASSERT_EQ(key.secretKey.size(), 32);
    const QByteArray data = "the update archive";
    const QByteArray sig = beup::Sign(data, key);
    ASSERT_EQ(sig.size(), 64);
    QByteArray flippedSig = sig;
    flippedSig[10] = char(flippedSig[10] ^ 1);
    QByteArray flippedData = data;
    flippedData[0] = 'T';
    // Each case changes one input of a good signature: the bytes, one signature bit, the key, the
    // built-in release key, a 63-byte signature or none at all; only the untouched triple may
    // verify.
    struct Case {
        const char* name;
        QByteArray data, sig, publicKey;
        bool ok;
    } cases[] = {
        {"signed", data, sig, key.publicKey, true},
        {"data changed", flippedData, sig, key.publicKey, false},
        {"signature changed", data, flippedSig, key.publicKey, false},
        {"another key", data, sig, other.publicKey, false},
        {"the release key", data, sig, beup::ReleasePublicKey(), false},
        {"short signature", data, sig.left(63), key.publicKey, false},
        {"no signature", data, QByteArray(), key.publicKey, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(beup::Verify(c.data, c.sig, c.publicKey), c.ok);
    }
    // signatures of many messages verify (no signature half shorter than its 32 bytes is lost)
    for (int i = 0; i < 64; ++i) {
        const QByteArray m = QByteArray::number(i);
        EXPECT_TRUE(beup::Verify(m, beup::Sign(m, key), key.publicKey)) << i;
    }
    EXPECT_EQ(beup::ReleasePublicKey().size(), 32);
}

TEST(BeUp, InstallReplacesAllNamedFilesOrNone) {
    QTemporaryDir work;
    const QString cab = work.filePath("vostel.cab");
    PackNew(cab, kUpdate);
    struct Case {
        const char* name;
        int faultAt; // the rename that fails, -1 for none
        QStringList allowed;
        bool ok;
    } cases[] = {
        {"whole", -1, kAllowed, true},
        {"first rename fails", 0, kAllowed, false},
        {"a middle rename fails", 3, kAllowed, false},
        {"last rename fails", 5, kAllowed, false},
        {"a name not to be replaced", -1, {"soramame", "help"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir program;
        InstallOld(program.path());
        const auto before = Snapshot(program.path());
        // The hook gets each rename step's index and fails the one equal to faultAt, so -1 never
        // fires; it is reset right after the call so later cases and tests run without faults.
        beup::SetInstallFault([&](int step) { return step == c.faultAt; });
        QString error;
        EXPECT_EQ(beup::InstallArchive(cab, program.path(), c.allowed, &error), c.ok);
        beup::SetInstallFault({});
        if (!c.ok) {
            EXPECT_FALSE(error.isEmpty());
            // Whatever step failed, renames already done before it must have been undone, since
            // content and permissions have to match the snapshot taken before the install.
            EXPECT_EQ(Snapshot(program.path()), before);
            continue;
        }
        EXPECT_EQ(ReadAll(program.filePath("soramame")), kNewProgram);
        EXPECT_TRUE(QFileInfo(program.filePath("soramame")).isExecutable());
        EXPECT_EQ(ReadAll(program.filePath("help/10007.html")), "new help");
        EXPECT_EQ(ReadAll(program.filePath("help/10021.html")), "new page");
        EXPECT_EQ(ReadAll(program.filePath("kamoku.ini")), "new chart"); // its own spelling kept
        EXPECT_EQ(ReadAll(program.filePath("KankyoSet.ini")), "the user's settings");
        QStringList names =
            QDir(program.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        names.sort();
        // Exactly four top-level entries: no leftover temporary names and no second, differently
        // cased chart file beside kamoku.ini.
        EXPECT_EQ(names, (QStringList{"KankyoSet.ini", "help", "kamoku.ini", "soramame"}));
    }
}

namespace {

struct UpdaterRun {
    int exitCode = -1;
    QString err;
};

// Runs the be_up program as the program would start it, with the test's public key.
UpdaterRun RunBeUp(const QStringList& args) {
    QProcess p;
    // SORAMAME_BE_UP names the updater program to run; the wait is capped at 60 seconds, and the
    // exit code and whatever standard error holds are returned as they stand.
    p.start(QStringLiteral(SORAMAME_BE_UP), args);
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

TEST(BeUp, TheUpdaterInstallsOnlyAnArchiveSignedByTheGivenKeyAndRestartsTheProgram) {
    QTemporaryDir maker;
    // The server serves the maker folder, so the archive and signature written there are what the
    // updater fetches from web.url().
    soratest::LocalHttpServer web(maker.path());
    const beup::KeyPair key = beup::GenerateKeyPair();
    const beup::KeyPair stranger = beup::GenerateKeyPair();
    QTemporaryDir keys;
    // The public key is stored as hex text; it is passed with --public-key only in cases where
    // testKey is set.
    ASSERT_TRUE(beup::WriteKeyFile(keys.filePath("test.pub"), key.publicKey.toHex()));
    const QString cab = maker.filePath(kUpdateArchive);
    PackNew(cab, kUpdate);
    // Covers the archive bytes exactly as packed; the release-key case reuses it to show that a
    // good signature under a key not given is still rejected.
    const QByteArray goodSig = beup::Sign(ReadAll(cab), key);

    // Without a signature file on the server the updater fails while fetching, so that case
    // expects a different message from the three signature failures.
    struct Case {
        const char* name;
        QByteArray sig; // empty: no signature on the server
        bool testKey;   // the test's key is given; else the release key is used
        bool installed;
        const char* message;
    } cases[] = {
        {"signed by another key", beup::Sign(ReadAll(cab), stranger), true, false,
         "署名が正しくありません"},
        {"signature of other bytes", beup::Sign("something else", key), true, false,
         "署名が正しくありません"},
        {"no signature", QByteArray(), true, false, "URLを開けませんでした。"},
        {"the release key", goodSig, false, false, "署名が正しくありません"},
        {"good", goodSig, true, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed first so a signature left by an earlier case never reaches a case that expects
        // none.
        QFile::remove(maker.filePath(kUpdateSignature));
        if (!c.sig.isEmpty())
            Write(maker.filePath(kUpdateSignature), c.sig);
        QTemporaryDir program, home;
        InstallOld(program.path());
        const auto before = Snapshot(program.path());
        // the hand-over file as the program writes it, and a stand-in for the program restarted
        WriteTextLines(home.filePath(kVerSettingFile), VerSettingLines(web.url()));
        const QString restarted = home.filePath("restarted");
        // The script writes its own arguments into the restarted file, which shows how the updater
        // started the program again.
        Write(home.filePath("restart.sh"),
              "#!/bin/sh\necho \"$@\" > '" + restarted.toUtf8() + "'\n");
        QFile(home.filePath("restart.sh"))
            .setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);

        QStringList args{home.filePath(kVerSettingFile),
                         "--program-dir",
                         program.path(),
                         "--restart",
                         home.filePath("restart.sh"),
                         "--home",
                         home.path(),
                         "--timeout",
                         "2"};
        if (c.testKey)
            args << "--public-key" << keys.filePath("test.pub");
        const UpdaterRun run = RunBeUp(args);
        // Exit code 0 only when installed and 1 otherwise; the good case's empty message is
        // contained in any output.
        EXPECT_EQ(run.exitCode, c.installed ? 0 : 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << run.err.toStdString();
        if (c.installed) {
            EXPECT_EQ(ReadAll(program.filePath("soramame")), kNewProgram);
            EXPECT_EQ(ReadAll(program.filePath("help/10021.html")), "new page");
        } else {
            EXPECT_EQ(Snapshot(program.path()), before);
        }
        // the program comes back in either case, on the same data folder
        for (int i = 0; i < 50 && !QFileInfo::exists(restarted); ++i)
            QThread::msleep(100);
        // The restart can arrive after the updater has exited, hence the poll above of up to 50
        // times 100 ms; the restart must receive only --home and the same home path.
        EXPECT_EQ(ReadAll(restarted), "--home " + home.path().toUtf8() + "\n");
    }
}

TEST(BeUp, APackedFolderNamedRelativelyHoldsItsFilesUnderTheirOwnNames) {
    QTemporaryDir work;
    Write(work.filePath("new/help/10007.html"), "page");
    Write(work.filePath("new/soramame"), kNewProgram);
    const QString saved = QDir::currentPath();
    // The work folder becomes current so "new" and "update.cab" are relative names; the old
    // directory is restored before the ASSERT, so a failed pack does not leave later tests in the
    // wrong folder.
    QDir::setCurrent(work.path());
    QString error;
    const bool packed = beup::PackCabinet("new", "update.cab", &error);
    QDir::setCurrent(saved);
    ASSERT_TRUE(packed) << error.toStdString();
    QTemporaryDir program;
    ASSERT_TRUE(beup::InstallArchive(work.filePath("update.cab"), program.path(), kAllowed, &error))
        << error.toStdString();
    // The files come out without the "new/" prefix of the packed folder.
    EXPECT_EQ(ReadAll(program.filePath("help/10007.html")), "page");
    EXPECT_EQ(ReadAll(program.filePath("soramame")), kNewProgram);
}
