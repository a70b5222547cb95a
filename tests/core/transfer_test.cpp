/*
 * Tests moving the books to and from a removable drive. The fixture replaces the drive lister with
 * one fake drive backed by a temporary folder, writes a settings file and one journal row, and
 * TearDown resets the lister. CopyToDrive must ask first, empty the transfer folder, then copy the
 * data sets and the dictionary; CopyFromDrive must refuse a drive without a transfer copy and
 * leave the data folder as it was when a table on the drive is damaged. Further tests cover
 * editing a working copy on the drive and finding removable mounts from a fake mounts file and
 * device tree.
 */
#include "books/core/context.h"
#include "books/core/fileops.h"
#include "books/core/sqlite_db.h"
#include "books/core/textfile.h"
#include "fixture.h"
#include "maintenance/core/transfer.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace sora;

namespace {

// Creates the parent folders first, so tests can place files deep in the fake drive or device
// tree.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
// Empty when the file cannot be opened.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Books of their own data folder, and a folder standing in for a removable drive.
class TransferTest : public ::testing::Test {
protected:
    soratest::BooksFixture f;
    QTemporaryDir usb;
    RemovableDrive drive;

    void SetUp() override {
        drive = {QStringLiteral("USBSTICK"), usb.path()};
        // The lister captures this, so TearDown clears it before the fixture goes away.
        SetDriveLister([this] { return QVector<RemovableDrive>{drive}; });
        writeFile(f.ctx.path(files::KankyoSet), EncodeCp932("[会計期間]\r\n", "x"));
        f.ctx.books.ExecSql(
            QStringLiteral("INSERT INTO SiwakeTable (PASSWORDCHK, DelChk, Hizuke, "
                           "Kari_KingakuC, Kasi_KingakuC) VALUES (0,0,20240501,7,7)"));
    }
    void TearDown() override { SetDriveLister({}); }
};

TEST_F(TransferTest, ToTheDriveReplacesTheTransferCopy) {
    ASSERT_EQ(RemovableDrives().size(), 1);
    EXPECT_EQ(DriveRowText(drive), "USBSTICKドライブ");
    EXPECT_FALSE(HoldsTransferCopy(drive));
    // A stray file where the transfer copy will go, used below to show the folder is emptied
    // before copying.
    writeFile(TransferFolder(drive) + "/stale.txt", "old");
    f.prompter.push(Answer::No);
    // Answering No leaves the drive untouched.
    EXPECT_FALSE(CopyToDrive(f.ctx, drive));
    EXPECT_EQ(f.prompter.lastText(), "USBメモリ(USBSTICK:)にコピーしますか");
    EXPECT_EQ(f.prompter.prompts().last().defaultAnswer, Answer::No);
    EXPECT_TRUE(QFileInfo::exists(TransferFolder(drive) + "/stale.txt"));

    f.prompter.push(Answer::Yes);
    ASSERT_TRUE(CopyToDrive(f.ctx, drive));
    EXPECT_EQ(f.prompter.lastText(), "USBにコピーが完了しました。");
    EXPECT_TRUE(HoldsTransferCopy(drive));
    EXPECT_FALSE(QFileInfo::exists(TransferFolder(drive) + "/stale.txt")); // emptied first
    EXPECT_TRUE(QFileInfo(TransferFolder(drive) + "/dat/2024/SiwakeTable.dat").isFile());
    EXPECT_TRUE(QFileInfo(TransferFolder(drive) + "/dic").isDir());
    EXPECT_EQ(ListFolder(usb.path()), QStringList{kTransferFolder}); // nothing left beside
    // The books are still open after the copy.
    EXPECT_TRUE(f.ctx.books.isActive());
}

TEST_F(TransferTest, FromTheDriveNeedsATransferCopy) {
    f.prompter.push(Answer::Yes);
    // The drive holds no transfer copy yet, so copying back is refused with a message.
    EXPECT_FALSE(CopyFromDrive(f.ctx, drive));
    EXPECT_EQ(f.prompter.lastText(),
              "USBドライブが違います、データをコピーしたUSBに変えてください");

    // Row count before the round trip, compared with the restored journal at the end.
    const qint64 rows = f.ctx.books.QueryCount(QStringLiteral("SELECT * FROM SiwakeTable"));
    f.prompter.push(Answer::Yes);
    ASSERT_TRUE(CopyToDrive(f.ctx, drive));

    // a damaged table file on the drive: nothing of the data folder changes
    const QString onDrive = TransferFolder(drive) + "/dat/2024/KamokuTable.dat";
    const QByteArray sound = readFile(onDrive);
    QByteArray bytes = sound;
    // Overwrites four bytes of the table file on the drive so that reading it fails.
    bytes.replace(100, 4, "\xff\xff\xff\xff");
    writeFile(onDrive, bytes);
    // Empties the live journal so the check below can tell whether the data folder was replaced;
    // it is still empty after the failure.
    f.ctx.books.ExecSql(QStringLiteral("DELETE FROM SiwakeTable"));
    f.prompter.push(Answer::Yes);
    EXPECT_THROW(CopyFromDrive(f.ctx, drive), FileError);
    EXPECT_EQ(readFile(f.ctx.path(files::KankyoSet)), EncodeCp932("[会計期間]\r\n", "x"));
    EXPECT_EQ(f.ctx.books.QueryCount(QStringLiteral("SELECT * FROM SiwakeTable")), 0);
    // No staging folder is left after the failed copy.
    EXPECT_FALSE(QFileInfo::exists(f.ctx.appDir() + "/.transfer-dat"));

    // a sound copy replaces the settings file, the data sets and the dictionary
    writeFile(onDrive, sound);
    writeFile(TransferFolder(drive) + "/KankyoSet.ini", "[other]\r\n");
    f.prompter.push(Answer::Yes);
    ASSERT_TRUE(CopyFromDrive(f.ctx, drive));
    EXPECT_TRUE(f.prompter.lastText().startsWith("処理が完了しました\r\n"));
    // The settings file is taken from the drive byte for byte.
    EXPECT_EQ(readFile(f.ctx.path(files::KankyoSet)), "[other]\r\n");
    EXPECT_FALSE(f.ctx.Seti.DataEditable);
    f.ctx.books.endSession();
    Database db;
    // The session is ended so the data set's file can be opened directly and its rows counted.
    db.open(f.ctx.appDir() + "/dat/2024/SiwakeTable.dat", true);
    EXPECT_EQ(db.count(QStringLiteral("SELECT * FROM SiwakeTable")), rows);
    for (const char* left :
         {".transfer-dat", ".transfer-dic", ".transfer-old-dat", ".transfer-old-dic"})
        EXPECT_FALSE(QFileInfo::exists(f.ctx.appDir() + "/" + left)) << left;
}

TEST_F(TransferTest, WorkingCopy) {
    f.prompter.push(Answer::Yes);
    ASSERT_TRUE(CopyToDrive(f.ctx, drive));
    const QString work = OpenWorkingCopy(drive);
    // The working copy is the drive's corrected folder.
    EXPECT_EQ(work, CorrectedFolder(drive));
    EXPECT_EQ(WorkingDataSets(work), QStringList{"2024"});
    // The settings text comes back without its trailing CRLF.
    EXPECT_EQ(ReadWorkingSettings(work), "[会計期間]");

    f.prompter.push(Answer::Yes);
    EXPECT_TRUE(SaveWorkingSettings(f.ctx, work, "[会計期間]\r\n会期=2"));
    EXPECT_EQ(f.prompter.lastText(), "登録が完了しました");
    // The saved text is stored in CP932 with a final CRLF added.
    EXPECT_EQ(readFile(work + "/KankyoSet.ini"), EncodeCp932("[会計期間]\r\n会期=2\r\n", "x"));
    // opened again, the working copy keeps its edits
    EXPECT_EQ(ReadWorkingSettings(OpenWorkingCopy(drive)), "[会計期間]\r\n会期=2");

    // The data and dictionary folders and the transfer folder's own name are refused, each with a
    // message naming the folder.
    for (const QString fixed : {"dat", "dic", "ソラマメ会計データ管理用"}) {
        EXPECT_FALSE(DeleteWorkingFolder(f.ctx, work, fixed));
        EXPECT_EQ(f.prompter.lastText(), "この" + fixed + "フォルダは削除できません");
    }
    // A folder under dat that holds a file is deleted whole, and the list of data sets is still
    // 2024 alone.
    writeFile(work + "/dat/old/x.dat", "x");
    f.prompter.push(Answer::Yes);
    EXPECT_TRUE(DeleteWorkingFolder(f.ctx, work, "old"));
    EXPECT_EQ(f.prompter.lastText(), "oldを削除しました");
    EXPECT_EQ(WorkingDataSets(work), QStringList{"2024"});
}

TEST(TransferDrives, MountedRemovableVolumesOnly) {
    QTemporaryDir sys;
    // Writes a device's removable flag into the fake device tree.
    const auto flag = [&sys](const QString& dev, const char* value) {
        writeFile(sys.path() + "/" + dev + "/removable", value);
    };
    flag("sdb", "1");
    flag("sda", "0");
    // sdb1 is a partition folder inside sdb, also reached through a top-level link; it is listed
    // below, so a partition counts as removable through its parent disk.
    writeFile(sys.path() + "/sdb/sdb1/partition", "1");
    QDir().mkpath(sys.path() + "/sdb/sdb1");
    QFile::link(sys.path() + "/sdb/sdb1", sys.path() + "/sdb1");
    // Only the sdb mounts count: sda is not removable and tmpfs is not a device. The escaped \040
    // in the mount point decodes to a space.
    writeFile(sys.path() + "/mounts", "/dev/sda2 / ext4 rw 0 0\n"
                                      "/dev/sdb1 /media/hanako/MY\\040USB vfat rw 0 0\n"
                                      "/dev/sda3 /media/hanako/DATA ext4 rw 0 0\n"
                                      "/dev/sdb /run/media/hanako/STICK vfat rw 0 0\n"
                                      "tmpfs /run/user/1000 tmpfs rw 0 0\n");
    const QVector<RemovableDrive> drives =
        SystemRemovableDrives(sys.path() + "/mounts", sys.path());
    // Both the partition and the whole-disk mount of sdb are listed, in mounts-file order, each
    // named after the last part of its mount point.
    ASSERT_EQ(drives.size(), 2);
    EXPECT_EQ(drives.at(0).name, "MY USB");
    EXPECT_EQ(drives.at(0).root, "/media/hanako/MY USB");
    EXPECT_EQ(drives.at(1).name, "STICK");
}

} // namespace
