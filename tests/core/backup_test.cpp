#include "books/core/context.h"
#include "books/core/fileops.h"
#include "books/core/sqlite_db.h"
#include "books/core/textfile.h"
#include "fixture.h"
#include "maintenance/core/backup.h"
#include "shell/core/exitbackup.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace sora;

namespace {

class BackupTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    AppContext ctx{dir.path(), &prompter};

    void SetUp() override {
        write("KankyoSet.ini", "settings");
        write("dic/dict.txt", "dictionary");
        useDataSet("2024");
        ctx.Seti.PeriodStart = 20240401;
        ctx.Seti.AutoBackupOn = true;
        ctx.Seti.AutoBackupPerDay = false;
        ctx.Seti.BackupHistory = 100;
    }

    void write(const QString& relative, const QByteArray& content) {
        const QString path = dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QByteArray read(const QString& relative) const {
        QFile f(dir.filePath(relative));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void useDataSet(const QString& name) {
        ctx.Seti.DataSetName = name;
        write(QStringLiteral("dat/%1/Ver.ini").arg(name), name.toUtf8());
    }
    QStringList backups(const QString& name) const {
        return ListFolder(dir.filePath(QStringLiteral("AutoBackUp/") + name));
    }
    static QDateTime at(int day, int hour, int minute) {
        return QDateTime(QDate(2024, 5, day), QTime(hour, minute, 30));
    }
};

} // namespace

TEST_F(BackupTest, LayoutOfOneBackup) {
    ctx.Seti.AutoBackupPerDay = true; // a manual backup is stamped by the minute all the same
    const QString root = dir.filePath("manual");
    EXPECT_TRUE(BackupDataSet(ctx, root, true, at(1, 10, 30)));
    const QString t = QStringLiteral("manual/2024/202405011030/");
    EXPECT_EQ(read(t + "kankyoSet.ini"), QByteArray("settings"));
    EXPECT_EQ(read(t + "dic/dict.txt"), QByteArray("dictionary"));
    EXPECT_EQ(read(t + "dat/Ver.ini"), QByteArray("2024"));
    EXPECT_EQ(ListFolder(dir.filePath(t)), (QStringList{"dat", "dic", "kankyoSet.ini"}));
    // Same minute again: skipped, the first backup untouched.
    write("dat/2024/Ver.ini", "changed");
    EXPECT_FALSE(BackupDataSet(ctx, root, true, at(1, 10, 30)));
    EXPECT_EQ(read(t + "dat/Ver.ini"), QByteArray("2024"));
}

TEST_F(BackupTest, PerRunHistoryKeepsTheNewestMinuteFolders) {
    ctx.Seti.BackupHistory = 3;
    QDir().mkpath(dir.filePath("AutoBackUp/2024/20240430")); // a day folder is never thinned
    for (int minute = 0; minute < 4; ++minute)
        EXPECT_TRUE(AutoBackupOnExit(ctx, at(1, 10, minute)));
    EXPECT_EQ(backups("2024"),
              (QStringList{"20240430", "202405011001", "202405011002", "202405011003"}));
    // A second exit within the same minute makes no new backup.
    EXPECT_TRUE(AutoBackupOnExit(ctx, at(1, 10, 3)));
    EXPECT_EQ(backups("2024").size(), 4);
    EXPECT_TRUE(prompter.prompts().isEmpty());
}

TEST_F(BackupTest, PerDaySecondExitAsksYesNoCancel) {
    ctx.Seti.AutoBackupPerDay = true;
    EXPECT_TRUE(AutoBackupOnExit(ctx, at(1, 9, 0)));
    EXPECT_EQ(backups("2024"), QStringList{"20240501"});
    EXPECT_TRUE(prompter.prompts().isEmpty());
    write("AutoBackUp/2024/20240501/marker", "morning");
    write("dat/2024/Ver.ini", "evening");

    prompter.push(Answer::No);
    EXPECT_TRUE(AutoBackupOnExit(ctx, at(1, 18, 0)));
    EXPECT_EQ(read("AutoBackUp/2024/20240501/marker"), QByteArray("morning"));
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_EQ(prompter.prompts()[0].text, QStringLiteral("同じ日付がありますが、上書きしますか"));
    EXPECT_EQ(prompter.prompts()[0].caption, QStringLiteral("確認"));
    EXPECT_EQ(prompter.prompts()[0].buttons, Buttons::YesNoCancel);

    ctx.books.startSession(ctx.datasetDir(), ctx.dicDir());
    prompter.push(Answer::Cancel);
    EXPECT_FALSE(AutoBackupOnExit(ctx, at(1, 18, 1)));
    EXPECT_TRUE(ctx.books.isActive()); // the program goes on with working books
    EXPECT_EQ(read("AutoBackUp/2024/20240501/marker"), QByteArray("morning"));

    prompter.push(Answer::Yes);
    EXPECT_TRUE(AutoBackupOnExit(ctx, at(1, 18, 2)));
    EXPECT_FALSE(ctx.books.isActive());
    EXPECT_FALSE(QFile::exists(dir.filePath("AutoBackUp/2024/20240501/marker")));
    EXPECT_EQ(read("AutoBackUp/2024/20240501/dat/Ver.ini"), QByteArray("evening"));
    EXPECT_EQ(backups("2024"), QStringList{"20240501"});
}

TEST_F(BackupTest, SwitchingToPerDayRemovesMinuteFolders) {
    EXPECT_TRUE(AutoBackupOnExit(ctx, at(1, 10, 0)));
    EXPECT_TRUE(AutoBackupOnExit(ctx, at(1, 10, 1)));
    QDir().mkpath(dir.filePath("AutoBackUp/2024/my own folder")); // not a backup: left alone
    ctx.Seti.AutoBackupPerDay = true;
    EXPECT_TRUE(AutoBackupOnExit(ctx, at(2, 10, 5)));
    EXPECT_EQ(backups("2024"), (QStringList{"20240502", "my own folder"}));
}

TEST_F(BackupTest, DataSetsNeverThinEachOther) {
    ctx.Seti.BackupHistory = 3;
    useDataSet("2023");
    for (int minute = 0; minute < 3; ++minute)
        AutoBackupOnExit(ctx, at(1, 10, minute));
    useDataSet("2024");
    for (int minute = 3; minute < 7; ++minute)
        AutoBackupOnExit(ctx, at(1, 10, minute));
    ctx.Seti.AutoBackupPerDay = true;
    AutoBackupOnExit(ctx, at(1, 11, 0));
    EXPECT_EQ(backups("2023"), (QStringList{"202405011000", "202405011001", "202405011002"}));
    EXPECT_EQ(backups("2024"), QStringList{"20240501"});
    EXPECT_EQ(read("AutoBackUp/2023/202405011000/dat/Ver.ini"), QByteArray("2023"));
}

TEST_F(BackupTest, EmptyDataSetNameKeepsItsOwnFolder) {
    ctx.Seti.DataSetName.clear(); // tables directly in "dat", beside the other data sets
    write("dat/Ver.ini", "plain");
    EXPECT_TRUE(AutoBackupOnExit(ctx, at(1, 10, 0)));
    EXPECT_EQ(ListFolder(dir.filePath("AutoBackUp")), QStringList{"(dat)"});
    EXPECT_EQ(ListFolder(dir.filePath("AutoBackUp/(dat)/202405011000/dat")),
              QStringList{"Ver.ini"});
}

TEST_F(BackupTest, NothingWhenSwitchedOffAndNothingHalfDone) {
    ctx.books.startSession(ctx.datasetDir(), ctx.dicDir());
    ctx.Seti.AutoBackupOn = false;
    EXPECT_TRUE(AutoBackupOnExit(ctx, at(1, 10, 0)));
    EXPECT_FALSE(ctx.books.isActive());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("AutoBackUp")));

    // A copy that fails leaves no folder that would pass for a backup.
    ctx.Seti.AutoBackupOn = true;
    ASSERT_TRUE(QFile::link(dir.filePath("KankyoSet.ini"), dir.filePath("dic/link.dat")));
    EXPECT_THROW(AutoBackupOnExit(ctx, at(1, 10, 0)), FileError);
    EXPECT_TRUE(backups("2024").isEmpty());

    ctx.Seti.DataSetName = QStringLiteral("..");
    EXPECT_THROW(BackupDataSet(ctx, dir.filePath("AutoBackUp"), true, at(1, 10, 0)), FileError);
}

TEST(BackupOfBooks, CopiesTheTablesOfAnOpenedDataSet) {
    soratest::BooksFixture f; // books opened: the session holds the table files
    f.ctx.Seti.AutoBackupOn = true;
    f.ctx.Seti.AutoBackupPerDay = false;
    const qint64 accounts = f.ctx.books.db().count(
        QStringLiteral("SELECT 1 FROM KamokuTable WHERE PASSWORDCHK=?1"), {false});
    ASSERT_GT(accounts, 0);
    EXPECT_TRUE(AutoBackupOnExit(f.ctx, QDateTime(QDate(2024, 5, 1), QTime(10, 0))));
    EXPECT_FALSE(f.ctx.books.isActive());

    Database copy;
    copy.open(QStringLiteral(":memory:"));
    copy.attach(QStringLiteral("k"),
                f.dir.filePath("AutoBackUp/2024/202405011000/dat/KamokuTable.dat"));
    EXPECT_EQ(
        copy.count(QStringLiteral("SELECT 1 FROM k.KamokuTable WHERE PASSWORDCHK=?1"), {false}),
        accounts);
}
