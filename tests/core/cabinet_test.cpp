/*
 * Checks PackFolderCabinet: it must pack only the regular, non-hidden files directly in a folder
 * into an MSZIP cabinet that gcab extracts byte for byte. It must also throw FileError for a
 * missing folder or an unwritable target, leaving neither the archive nor its .part file.
 */
#include "books/core/textfile.h"
#include "online/core/cabinet.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace sora;

namespace {

void Put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray Get(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

TEST(Cabinet, PacksEveryFileOfTheFolderWithMsZipAndGcabExtractsThemByteForByte) {
    QTemporaryDir tmp;
    const QString src = tmp.filePath("2024年度");
    ASSERT_TRUE(QDir().mkpath(src + "/sub"));
    // Seed 7 makes the same 300000 random bytes on each run; they barely compress and fill several
    // 32 KiB MSZIP blocks.
    QByteArray noise(300000, Qt::Uninitialized);
    QRandomGenerator rng(7);
    for (char& b : noise)
        b = static_cast<char>(rng.bounded(256));
    // The repeated line is 13 UTF-8 bytes, so 20000 copies give 260000 bytes, about eight MSZIP
    // blocks; the empty and binary files and the non-ASCII names cover edge cases.
    const QMap<QString, QByteArray> files{
        {"Books.db", noise}, // incompressible, > 32 KiB
        {"SiwakeTable.dat", QByteArray("仕訳,1000\r\n").repeated(20000)}, // many MSZIP blocks
        {"empty.dat", QByteArray()},
        {"メモ.txt", QByteArray("\x00\x01\xff", 3)},
    };
    for (auto it = files.begin(); it != files.end(); ++it)
        Put(src + "/" + it.key(), it.value());
    // Neither the subfolder file nor the dot file may be packed, so the returned list must equal
    // just the map's keys.
    Put(src + "/sub/left-out.dat", "x");
    Put(src + "/.hidden", "x");

    const QString cab = tmp.filePath("2024年度.cab");
    EXPECT_EQ(PackFolderCabinet(src, cab), QStringList(files.keys()));
    const QByteArray cabBytes = Get(cab);
    // A 36-byte cabinet header plus an 8-byte folder entry makes 44 bytes, which puts the first
    // folder's compression type at byte 42; 1 there means MSZIP.
    ASSERT_GT(cabBytes.size(), 44);
    EXPECT_EQ(cabBytes.left(4), QByteArray("MSCF"));
    EXPECT_EQ(static_cast<unsigned char>(cabBytes[42]), 1) << "first folder's compression: MSZIP";
    // The success path must not leave the .part file behind.
    EXPECT_FALSE(QFile::exists(cab + ".part"));

    const QString out = tmp.filePath("out");
    ASSERT_TRUE(QDir().mkpath(out));
    QProcess gcab;
    // An independent extractor must read the archive; the test stops if gcab fails to finish
    // within 60 seconds or exits nonzero.
    gcab.start("gcab", {"-x", "-C", out, cab});
    ASSERT_TRUE(gcab.waitForFinished(60000));
    ASSERT_EQ(gcab.exitCode(), 0) << gcab.readAllStandardError().toStdString();
    EXPECT_EQ(QDir(out).entryList(QDir::Files, QDir::Name), QStringList(files.keys()));
    for (auto it = files.begin(); it != files.end(); ++it)
        EXPECT_TRUE(Get(out + "/" + it.key()) == it.value()) << it.key().toStdString();
}

TEST(Cabinet, AMissingFolderOrAnUnwritableTargetIsAFileErrorAndLeavesNothingBehind) {
    QTemporaryDir tmp;
    EXPECT_THROW(PackFolderCabinet(tmp.filePath("none"), tmp.filePath("none.cab")), FileError);
    EXPECT_FALSE(QFile::exists(tmp.filePath("none.cab")));

    ASSERT_TRUE(QDir().mkpath(tmp.filePath("set")));
    Put(tmp.filePath("set/a.dat"), "a");
    EXPECT_THROW(PackFolderCabinet(tmp.filePath("set"), tmp.filePath("no/such/dir/set.cab")),
                 FileError);
    // The target folder does not exist, so no .part file may be left there either.
    EXPECT_FALSE(QFile::exists(tmp.filePath("no/such/dir/set.cab.part")));
}
