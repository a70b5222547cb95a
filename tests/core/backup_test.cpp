/*
 * Tests the data-set backups. BackupDataSet copies the settings file, the dictionary folder and
 * the data set's tables into a minute-stamped folder under root/<data set>. AutoBackupOnExit backs
 * up at exit, per run or per day, thins the history and ends the books session unless the user
 * cancels. ManualBackup asks its questions, refuses and thins the history before any copy. A
 * temporary folder serves as the program folder, and ScriptedPrompter answers the questions in the
 * order pushed and records every prompt, so the tests check both the files and the messages.
 */
#include "books/core/context.h"
#include "books/core/fileops.h"
#include "books/core/ini.h"
#include "books/core/settings.h"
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

// Members are built in declaration order, so dir and prompter exist before ctx takes the folder
// path and the prompter's address.
class BackupTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    AppContext ctx{dir.path(), &prompter};

    // Each data set's Ver.ini holds the data set's name, so a copy's content shows which data set
    // it came from. The settings start with auto backup on, per-run stamps and a history of 100.
    void SetUp() override {
        write("KankyoSet.ini", "settings");
        write("dic/dict.txt", "dictionary");
        useDataSet("2024");
        ctx.Seti.PeriodStart = 20240401;
        ctx.Seti.AutoBackupOn = true;
        ctx.Seti.AutoBackupPerDay = false;
        ctx.Seti.BackupHistory = 100;
    }

    // On failure, ASSERT_TRUE in a void helper returns only from the helper, and the test goes on.
    void write(const QString& relative, const QByteArray& content) {
        const QString path = dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // A missing file reads as an empty array, so it fails any comparison with expected content.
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
    // Every stamp falls in May 2024 at 30 seconds past the minute. Folder names keep only year to
    // minute, so two calls in one minute share a name.
    static QDateTime at(int day, int hour, int minute) {
        return QDateTime(QDate(2024, 5, day), QTime(hour, minute, 30));
    }
};

} // namespace

TEST_F(BackupTest, LayoutOfOneBackup) {
    ctx.Seti.AutoBackupPerDay = true; // a manual backup is stamped by the minute all the same
    const QString root = dir.filePath("manual");
    EXPECT_TRUE(BackupDataSet(ctx, root, true, at(1, 10, 30)));
    // The backup is root/<data set>/<yyyyMMddhhmm>, holding kankyoSet.ini, dic, and the data set's
    // files under dat.
    const QString t = QStringLiteral("manual/2024/202405011030/");
    EXPECT_EQ(read(t + "kankyoSet.ini"), QByteArray("settings"));
    EXPECT_EQ(read(t + "dic/dict.txt"), QByteArray("dictionary"));
    EXPECT_EQ(read(t + "dat/Ver.ini"), QByteArray("2024"));
    EXPECT_EQ(ListFolder(dir.filePath(t)), (QStringList{"dat", "dic", "kankyoSet.ini"}));
    // Same minute again: skipped, the first backup untouched.
    write("dat/2024/Ver.ini", "changed");
    // A second backup in the same minute returns false and leaves the existing folder as it was,
    // even though the data has changed.
    EXPECT_FALSE(BackupDataSet(ctx, root, true, at(1, 10, 30)));
    EXPECT_EQ(read(t + "dat/Ver.ini"), QByteArray("2024"));
}

// With a history of 3, the four runs leave the three newest minute folders: 202405011000 is
// removed, while the day folder is kept and not counted. Per-run mode asks nothing.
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

// Per-day folders are named yyyyMMdd. A second exit on the same day asks a question. No keeps the
// morning backup and returns true. Cancel returns false and leaves the books session open. Yes
// replaces the whole folder with the evening copy and ends the session.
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

    // The session is started so that Cancel can be seen to leave it active.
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

// Switching to per-day mode deletes the data set's minute-stamped folders; a folder whose name is
// not a stamp stays.
TEST_F(BackupTest, SwitchingToPerDayRemovesMinuteFolders) {
    EXPECT_TRUE(AutoBackupOnExit(ctx, at(1, 10, 0)));
    EXPECT_TRUE(AutoBackupOnExit(ctx, at(1, 10, 1)));
    QDir().mkpath(dir.filePath("AutoBackUp/2024/my own folder")); // not a backup: left alone
    ctx.Seti.AutoBackupPerDay = true;
    EXPECT_TRUE(AutoBackupOnExit(ctx, at(2, 10, 5)));
    EXPECT_EQ(backups("2024"), (QStringList{"20240502", "my own folder"}));
}

// Thinning and the per-day cleanup act only on the current data set's folder: 2023 keeps its three
// minute folders, while 2024's four are replaced by one day folder.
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

// An empty data-set name backs up under the folder "(dat)".
TEST_F(BackupTest, EmptyDataSetNameKeepsItsOwnFolder) {
    ctx.Seti.DataSetName.clear(); // tables directly in "dat", beside the other data sets
    write("dat/Ver.ini", "plain");
    EXPECT_TRUE(AutoBackupOnExit(ctx, at(1, 10, 0)));
    EXPECT_EQ(ListFolder(dir.filePath("AutoBackUp")), QStringList{"(dat)"});
    EXPECT_EQ(ListFolder(dir.filePath("AutoBackUp/(dat)/202405011000/dat")),
              QStringList{"Ver.ini"});
}

// When switched off, the exit backup still returns true and ends the session, but it creates no
// AutoBackUp folder.
TEST_F(BackupTest, NothingWhenSwitchedOffAndNothingHalfDone) {
    ctx.books.startSession(ctx.datasetDir(), ctx.dicDir());
    ctx.Seti.AutoBackupOn = false;
    EXPECT_TRUE(AutoBackupOnExit(ctx, at(1, 10, 0)));
    EXPECT_FALSE(ctx.books.isActive());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("AutoBackUp")));

    // A copy that fails leaves no folder that would pass for a backup.
    ctx.Seti.AutoBackupOn = true;
    // A symbolic link in the dictionary folder makes the copy throw FileError, and no folder is
    // left in the history. A data-set name of ".." is refused with FileError as well.
    ASSERT_TRUE(QFile::link(dir.filePath("KankyoSet.ini"), dir.filePath("dic/link.dat")));
    EXPECT_THROW(AutoBackupOnExit(ctx, at(1, 10, 0)), FileError);
    EXPECT_TRUE(backups("2024").isEmpty());

    ctx.Seti.DataSetName = QStringLiteral("..");
    EXPECT_THROW(BackupDataSet(ctx, dir.filePath("AutoBackUp"), true, at(1, 10, 0)), FileError);
}

// With the books open, AutoBackupOnExit ends the session. The copied KamokuTable.dat, attached to
// an in-memory database, holds the same count of accounts with PASSWORDCHK false.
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

// The manual backup of the backup page and its settings.
class ManualBackupTest : public BackupTest {
protected:
    QString root() const { return dir.filePath("backups/"); }
    QStringList manual() const { return ListFolder(dir.filePath("backups/2024")); }
    // Reads one key of the BackUp設定 section of CkSet.ini, where the backup options are written.
    QString ckSet(const QString& key) const {
        return ReadIni(dir.filePath("CkSet.ini"), QStringLiteral("BackUp設定"), key);
    }
};

// The folder names come out as 202404011000 to 202404011059 and 202404021000 to 202404021039. The
// Yes answers the question before the copy. The new folder takes the count to 101, and thinning to
// the history of 100 removes the oldest.
TEST_F(ManualBackupTest, ThinsTheHistoryToItsCountAndRefusesASecondBackupInOneMinute) {
    // 100 minute folders and a day folder; the history keeps 100 folders with the new one.
    for (int i = 0; i < 100; ++i)
        QDir().mkpath(dir.filePath(QStringLiteral("backups/2024/2024040%1%2")
                                       .arg(1 + i / 60)
                                       .arg(i % 60 + 1000, 4, 10, QLatin1Char('0'))));
    ASSERT_EQ(manual().size(), 100);
    const QString oldest = manual().first();
    prompter.push(Answer::Yes);
    const std::optional<QString> made = ManualBackup(ctx, root(), at(1, 10, 30));
    ASSERT_TRUE(made.has_value());
    EXPECT_EQ(QFileInfo(*made).fileName(), QStringLiteral("202405011030"));
    EXPECT_EQ(manual().size(), 100);
    EXPECT_FALSE(manual().contains(oldest));
    EXPECT_EQ(manual().last(), QStringLiteral("202405011030"));
    EXPECT_EQ(prompter.prompts().last().text, QStringLiteral("バックアップが完了しました"));
    EXPECT_EQ(prompter.prompts().last().caption, QStringLiteral("完了確認"));

    // The same minute again: refused before the question, nothing copied.
    prompter.clear();
    write("dat/2024/Ver.ini", "changed");
    // The repeat in the same minute shows a single prompt, the refusal, and the earlier copy still
    // holds the old Ver.ini.
    EXPECT_FALSE(ManualBackup(ctx, root(), at(1, 10, 30)).has_value());
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_EQ(prompter.lastText(),
              QStringLiteral("同じ日付時間があります、もう１分たってから実行してください"));
    EXPECT_EQ(read("backups/2024/202405011030/dat/Ver.ini"), QByteArray("2024"));
}

// Each case stops before a copy. Books that cannot be edited are refused with no question. No to
// creating the missing folder stops there. Yes to the folder followed by No to the backup stops at
// the second question. No backup folder exists after any of them.
TEST_F(ManualBackupTest, RefusalsAndQuestionsComeBeforeAnyCopy) {
    struct Case {
        const char* name;
        bool editable;
        QVector<Answer> answers;
        QString lastPrompt;
    };
    const QString missing = QDir::toNativeSeparators(root()) +
                            QStringLiteral("フォルダがありませんので\r\nフォルダを作成しますか");
    const QVector<Case> cases{
        {"not editable",
         false,
         {},
         QStringLiteral("編集が出来ないようになっていますのでバックアップが出来ません")},
        {"no to the folder", true, {Answer::No}, missing},
        {"no to the backup",
         true,
         {Answer::Yes, Answer::No},
         QStringLiteral("バックアップを実行しますか")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.clear();
        ctx.Seti.DataEditable = c.editable;
        for (Answer a : c.answers)
            prompter.push(a);
        EXPECT_FALSE(ManualBackup(ctx, root(), at(1, 10, 0)).has_value());
        EXPECT_EQ(prompter.lastText(), c.lastPrompt);
        EXPECT_TRUE(manual().isEmpty());
    }
    // A volume of a removable drive that is not there.
    ctx.Seti.DataEditable = true;
    prompter.clear();
    // For a path on a removable volume that is not there, the volume name from the path appears in
    // the refusal.
    EXPECT_FALSE(ManualBackup(ctx, "/media/nobody/NOSUCHSTICK/backup", at(1, 10, 0)).has_value());
    EXPECT_EQ(prompter.lastText(),
              QStringLiteral("NOSUCHSTICKﾄﾞﾗｲﾌﾞはドライブの準備ができていません"));
}

// The first call writes BackUpPath1 as the program folder with a trailing slash and BackUpPath2 as
// OrgName2, tells the user and returns true. ManualBackupRoot joins the two keys.
TEST_F(ManualBackupTest, FirstOpeningSetsTheFolderAndSaysSo) {
    ctx.Seti.OrgName2 = QStringLiteral("そらまめの会");
    EXPECT_TRUE(EnsureBackupFolders(ctx));
    const QString appDir = QDir(dir.path()).absolutePath() + "/";
    EXPECT_EQ(ckSet("BackUpPath1"), appDir);
    EXPECT_EQ(ckSet("BackUpPath2"), QStringLiteral("そらまめの会"));
    EXPECT_EQ(prompter.lastText(), QStringLiteral("バックアップフォルダを\r\n") + appDir +
                                       QStringLiteral("と\r\nそらまめの会に設定します"));
    EXPECT_EQ(ManualBackupRoot(ctx), appDir + QStringLiteral("そらまめの会"));
    // Later openings leave a configured folder alone and say nothing.
    prompter.clear();
    EXPECT_FALSE(EnsureBackupFolders(ctx));
    EXPECT_TRUE(prompter.prompts().isEmpty());
}

// No puts the backups in a sub-folder named after OrgName2, and Yes in the chosen folder itself,
// given a trailing slash. Cancel returns no value and leaves the stored keys as they were.
TEST_F(ManualBackupTest, ChoosingAFolderWritesBothKeys) {
    ctx.Seti.OrgName2 = QStringLiteral("会");
    prompter.push(Answer::No); // a sub-folder named after the organisation
    std::optional<BackupFolders> f = ChooseBackupFolder(ctx, "/mnt/usb");
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(prompter.lastText(), QStringLiteral("はい : 保存先を/mnt/usb/にしますか\r\nいいえ : "
                                                  "保存先を/mnt/usb/にし､その下に会作成しますか\r\n"
                                                  "キャンセル : 戻る"));
    EXPECT_EQ(ManualBackupRoot(ctx), QStringLiteral("/mnt/usb/会"));
    prompter.push(Answer::Yes);
    ChooseBackupFolder(ctx, "/mnt/usb");
    EXPECT_EQ(ManualBackupRoot(ctx), QStringLiteral("/mnt/usb/"));
    prompter.push(Answer::Cancel);
    EXPECT_FALSE(ChooseBackupFolder(ctx, "/elsewhere").has_value());
    EXPECT_EQ(ckSet("BackUpPath1"), QStringLiteral("/mnt/usb/"));
}

// AutoBackUp is stored inverted: "1" when switched off, "0" when on. Per-day mode writes "0" under
// AutoBackUp種別. A history of 250 is stored and kept as 100. After Seti is reset, LoadBackupOptions
// reads the same options back.
TEST_F(ManualBackupTest, OptionsAndExplanation) {
    SetAutoBackupOn(ctx, false);
    EXPECT_EQ(ckSet("AutoBackUp"), QStringLiteral("1"));
    EXPECT_TRUE(BackupExplanation(ctx.Seti).endsWith(
        QStringLiteral("終了時にオートバックアップはしません。")));
    SetAutoBackupOn(ctx, true);
    SetAutoBackupPerDay(ctx, true);
    EXPECT_EQ(ckSet("AutoBackUp"), QStringLiteral("0"));
    EXPECT_EQ(ckSet("AutoBackUp種別"), QStringLiteral("0"));
    EXPECT_TRUE(BackupExplanation(ctx.Seti).endsWith(
        QStringLiteral("※年月日時分の履歴ファイルダは全て削除されます。")));
    SetBackupHistory(ctx, 250);
    EXPECT_EQ(ckSet("履歴数"), QStringLiteral("100"));
    EXPECT_EQ(ctx.Seti.BackupHistory, 100);
    // the options are read back as the start-up reads them
    ctx.Seti = Seti_r{};
    LoadBackupOptions(ctx);
    EXPECT_TRUE(ctx.Seti.AutoBackupOn);
    EXPECT_TRUE(ctx.Seti.AutoBackupPerDay);
    EXPECT_EQ(ctx.Seti.BackupHistory, 100);
}
