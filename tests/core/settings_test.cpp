/*
 * Tests how the settings file KankyoSet.ini and the legacy KankyoTable are read, converted,
 * completed and written, using a fresh temporary folder for each test. The fixture builds an
 * AppContext rooted in that folder and creates dat/2023 and dat/2024 so that the sample periods
 * have existing data set folders. The file() helper surrounds period sections with the fixed head
 * and tail lines. Tests check both the context fields and the file contents afterwards, because
 * loading may add keys to the file, and a refused load must leave the file byte for byte as it
 * was.
 */
#include "books/core/context.h"
#include "books/core/fileops.h"
#include "books/core/ini.h"
#include "books/core/settings.h"
#include "books/core/sqlite_db.h"
#include "books/core/textfile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>

using namespace sora;

namespace {

class SettingsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Declared after dir because members initialise in declaration order, so the temporary folder
    // already exists when the context takes its path.
    AppContext ctx{dir.path()};

    SettingsTest() {
        // These two folders match the データ values of kPeriod1 and kPeriod2, so those periods pass
        // the check that a data set folder exists.
        for (const char* set : {"dat/2023", "dat/2024"})
            QDir().mkpath(dir.filePath(set));
    }

    QString kankyo() const { return dir.filePath("KankyoSet.ini"); }
    void writeKankyo(const QStringList& lines) { WriteTextLines(kankyo(), lines); }
    QStringList kankyoLines() const { return ReadTextLines(kankyo()); }
    // Creates an empty file and any missing parent folders. A failed ASSERT here returns only from
    // touch, so the calling test keeps running with the failure recorded.
    void touch(const QString& relative) {
        const QString path = dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // A message of the FileError that LoadSettings throws, or "" when it throws none.
    QString loadError() {
        // Only FileError is caught; any other exception still ends the test.
        try {
            LoadSettings(ctx);
        } catch (const FileError& e) {
            return e.message();
        }
        return QString();
    }
};

// Section [1] is marked 更新=不可 and section [2] is marked 更新=可; the tests read these back as
// Periods[i].Updatable.
const QStringList kPeriod1{"[1]",    "開始年月日=20230401", "終了年月日=20240331",
                           "年度=5", "データ=2023",         "更新=不可"};
const QStringList kPeriod2{"[2]",    "開始年月日=20240401", "終了年月日=20250331",
                           "年度=6", "データ=2024",         "更新=可"};

QStringList file(int period, const QStringList& sections) {
    return QStringList{"[簡易編集]",
                       "設定=する",
                       "",
                       "[会計セット]",
                       QStringLiteral("会期=%1").arg(period),
                       ""} +
           sections + QStringList{"", "[データバージョン]", "設定=2082"};
}

} // namespace

// With no settings file, loading throws nothing, leaves PeriodStart at 0 and leaves the period
// list empty.
TEST_F(SettingsTest, MissingFileLeavesNoPeriod) {
    LoadSettings(ctx);
    EXPECT_EQ(ctx.Seti.PeriodStart, 0);
    EXPECT_TRUE(ctx.Periods.isEmpty());
}

// 会期=0 selects section [1]. With one period, NextPeriodStart comes out as 20240401, the day after
// the end 20240331. The missing 期首金額更新 key is written to the file as 可.
TEST_F(SettingsTest, PeriodZeroWorksAsPeriodOne) {
    writeKankyo(file(0, kPeriod1));
    LoadSettings(ctx);
    EXPECT_EQ(ctx.Seti.CurrentPeriod, 1);
    EXPECT_EQ(ctx.Seti.PeriodStart, 20230401);
    EXPECT_EQ(ctx.Seti.PeriodEnd, 20240331);
    EXPECT_EQ(ctx.Seti.NextPeriodStart, 20240401);
    EXPECT_EQ(ctx.Seti.FiscalYear, 5);
    EXPECT_EQ(ctx.Seti.DataSetName, QStringLiteral("2023"));
    EXPECT_TRUE(ctx.Seti.SimpleEditMode);
    EXPECT_EQ(ReadIni(kankyo(), "1", "期首金額更新"), QStringLiteral("可"));
}

// With 会期=1, loading adds the missing keys to section [1] only; the non-current section [2] gets
// none.
TEST_F(SettingsTest, CurrentPeriodOneOfTwoCompletesOnlySectionOne) {
    writeKankyo(file(1, kPeriod1 + kPeriod2));
    LoadSettings(ctx);
    EXPECT_EQ(ctx.Seti.CurrentPeriod, 1);
    ASSERT_EQ(ctx.Periods.size(), 2);
    EXPECT_EQ(ctx.Periods[1].DataSetName, QStringLiteral("2024"));
    EXPECT_TRUE(ctx.Periods[1].Updatable);
    EXPECT_FALSE(ctx.Periods[0].Updatable);
    // Section [1] got its two keys on the lines right after its own, so the reader sees them.
    EXPECT_EQ(kankyoLines().mid(6, 8), kPeriod1 + QStringList({"貸借統一=0", "期首金額更新=可"}));
    EXPECT_TRUE(ctx.Periods[0].OpeningEditable);
    EXPECT_EQ(ReadIni(kankyo(), "2", "貸借統一"), QString());
    EXPECT_EQ(ReadIni(kankyo(), "2", "期首金額更新"), QString());
}

// Section [1] was given 可 when it was the current period above, but here 会期 is 2 and both sections
// receive 不可. The trailing 貸借統一=1 belongs to section [2].
TEST_F(SettingsTest, MissingOpeningKeyDependsOnThePeriodNumber) {
    writeKankyo(file(2, kPeriod1 + kPeriod2 + QStringList{"貸借統一=1"}));
    LoadSettings(ctx);
    EXPECT_EQ(ctx.Seti.CurrentPeriod, 2);
    EXPECT_EQ(ctx.Seti.DataSetName, QStringLiteral("2024"));
    EXPECT_EQ(ReadIni(kankyo(), "1", "期首金額更新"), QStringLiteral("不可"));
    EXPECT_EQ(ReadIni(kankyo(), "2", "期首金額更新"), QStringLiteral("不可"));
    EXPECT_EQ(ReadIni(kankyo(), "2", "貸借統一"), QStringLiteral("1")); // present: kept
    EXPECT_TRUE(ctx.Periods[1].UnifiedBalanceSheet);
    EXPECT_FALSE(ctx.Periods[1].OpeningEditable);
}

// The empty line ends section [2], so 年度 and データ after it are not read: FiscalYear stays 0 and the
// name stays empty, while 終了年月日 before the gap is read. Section [2] is not current, so its missing
// data does not cause a refusal.
TEST_F(SettingsTest, EmptyLineEndsAPeriodSection) {
    writeKankyo(file(1, kPeriod1 + QStringList{"[2]", "開始年月日=20240401", "終了年月日=20250331",
                                               "", "年度=6", "データ=2024"}));
    LoadSettings(ctx);
    ASSERT_EQ(ctx.Periods.size(), 2);
    EXPECT_EQ(ctx.Periods[1].End, 20250331);
    EXPECT_EQ(ctx.Periods[1].FiscalYear, 0);
    EXPECT_EQ(ctx.Periods[1].DataSetName, QString());
}

// Each case leaves the current period without a usable data set. The expected error text names the
// file, the period and either データ名 or the missing folder.
TEST_F(SettingsTest, ACurrentPeriodWithoutItsDataSetIsRefusedAndTheFileKept) {
    struct Case {
        const char* what;
        QStringList section;
        const char* expected;
    };
    const Case cases[] = {
        {"cut after データ=",
         {"[1]", "開始年月日=20230401", "終了年月日=20240331", "年度=5", "データ="},
         "データ名"},
        {"cut before データ", {"[1]", "開始年月日=20230401", "終了年月日=20240331"}, "データ名"},
        {"broken by an empty line",
         {"[1]", "開始年月日=20230401", "終了年月日=20240331", "", "データ=2023"},
         "データ名"},
        {"a folder that is gone",
         {"[1]", "開始年月日=20230401", "終了年月日=20240331", "データ=2022"},
         "2022"},
    };
    for (const Case& c : cases) {
        writeKankyo(file(1, c.section));
        QFile f(kankyo());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Taken before loading so that the comparison below proves the refused file was neither
        // completed nor rewritten.
        const QByteArray before = f.readAll();
        f.close();
        const QString error = loadError();
        EXPECT_TRUE(error.contains("KankyoSet.ini") && error.contains("会期 1") &&
                    error.contains(QString::fromUtf8(c.expected)))
            << c.what << ": " << error.toStdString();
        EXPECT_EQ(ctx.Seti.PeriodStart, 0) << c.what;
        EXPECT_TRUE(ctx.Periods.isEmpty()) << c.what;
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before) << c.what; // not completed, not rewritten
    }
    // Refusing a missing folder does not create it, and dat still holds only the fixture's two
    // folders.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("dat/2022")));
    EXPECT_EQ(ListFolder(dir.filePath("dat")), (QStringList{"2023", "2024"}));
}

TEST_F(SettingsTest, OldVersionFilesAreRemovedFromDataSetsWithSetIni) {
    writeKankyo(file(2, kPeriod1 + kPeriod2));
    for (const char* name :
         {"set.ini", "Kakunin.txt", "内容.rtf", "Yosan.dat", "SiwakeTable.dat", "dataset.ini"})
        touch(QStringLiteral("dat/2023/") + QString::fromUtf8(name));
    touch("dat/2024/Yosan.dat"); // no set.ini here: left alone
    LoadSettings(ctx);
    EXPECT_EQ(ListFolder(dir.filePath("dat/2023")),
              (QStringList{"dataset.ini", "SiwakeTable.dat"}));
    EXPECT_TRUE(QFile::exists(dir.filePath("dat/2024/Yosan.dat")));
}

TEST_F(SettingsTest, BrokenFilesAreRefusedWithoutBeingOverwritten) {
    // 会期 names a section that does not exist: refused, and no section is made up for it.
    writeKankyo(file(3, kPeriod1 + kPeriod2));
    // The second loadError call runs only to build the failure message.
    EXPECT_TRUE(loadError().contains("KankyoSet.ini")) << loadError().toStdString();
    EXPECT_FALSE(kankyoLines().contains("[3]"));
    EXPECT_EQ(ctx.Seti.PeriodStart, 0);

    // A data set name that would leave the "dat" folder never becomes a path.
    touch("outside/set.ini");
    touch("outside/Yosan.dat");
    writeKankyo(
        file(1, {"[1]", "開始年月日=20230401", "終了年月日=20240331", "データ=../outside"}));
    EXPECT_TRUE(loadError().contains("KankyoSet.ini"));
    EXPECT_TRUE(QFile::exists(dir.filePath("outside/Yosan.dat")));

    // A file that is not Shift-JIS text.
    {
        // Raw bytes are written directly, not through WriteTextLines, and are read back below to
        // show that a failed decode leaves the file as written.
        QFile f(kankyo());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[\x82\xff]\r\n");
    }
    EXPECT_TRUE(loadError().contains("KankyoSet.ini"));
    QFile f(kankyo());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("[\x82\xff]\r\n"));

    // A current period without dates.
    writeKankyo(file(1, {"[1]", "データ=2023"}));
    EXPECT_TRUE(loadError().contains("KankyoSet.ini"));
}

TEST_F(SettingsTest, FileNameCaseDoesNotMatter) {
    // The file is found under a name that differs only in letter case, and loading does not create
    // a separate KankyoSet.ini beside it.
    WriteTextLines(dir.filePath("kankyoset.INI"), file(1, kPeriod1));
    LoadSettings(ctx);
    EXPECT_EQ(ctx.Seti.PeriodStart, 20230401);
    EXPECT_FALSE(QFile::exists(kankyo()));
}

TEST_F(SettingsTest, ConvertOldSettingsFromTheLegacyTable) {
    {
        Database db;
        db.open(dir.filePath("KankyoTable.dat"));
        db.exec("CREATE TABLE KankyoTable (id INTEGER, setdataNum1 INTEGER, setdataNum2 INTEGER, "
                "setdataNum3 INTEGER, setdataNum4 INTEGER, setdataStr1 CHARACTER(20), "
                "setdataChk BOOLEAN)");
        // Row id 2 becomes section [1] and row id 3 becomes section [2], even though they are
        // inserted in the other order. setdataChk 0 gives 更新=不可 and 1 gives 更新=可. The row with id
        // 100 yields no section.
        const QVariantList rows[] = {
            {3, 0, 20080401, 20090331, 20, "2008", 1},
            {1, 0, 0, 0, 0, "", 1},
            {2, 0, 20070401, 20080331, 19, "2007", 0},
            {100, 0, 20990401, 21000331, 99, "x", 1},
        };
        for (const QVariantList& r : rows)
            db.exec("INSERT INTO KankyoTable VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)", r);
    }
    ConvertOldSettings(ctx);
    // The data set folders are created only after the conversion, which ran without them;
    // LoadSettings below needs them.
    for (const char* set : {"dat/2007", "dat/2008"})
        QDir().mkpath(dir.filePath(set));
    EXPECT_EQ(kankyoLines(), (QStringList{"[簡易編集]",
                                          "設定=する",
                                          "",
                                          "[会計セット]",
                                          "会期=2",
                                          "",
                                          "[1]",
                                          "開始年月日=20070401",
                                          "終了年月日=20080331",
                                          "年度=19",
                                          "データ=2007",
                                          "更新=不可",
                                          "[2]",
                                          "開始年月日=20080401",
                                          "終了年月日=20090331",
                                          "年度=20",
                                          "データ=2008",
                                          "更新=可",
                                          "",
                                          "[データバージョン]",
                                          "設定=2038"}));

    LoadSettings(ctx);
    EXPECT_EQ(ctx.Seti.CurrentPeriod, 2);
    EXPECT_EQ(ctx.Seti.DataSetName, QStringLiteral("2008"));
    // With 会期=2, loading adds 貸借統一=0 and 期首金額更新=不可 to both converted sections.
    for (const char* section : {"1", "2"}) {
        EXPECT_EQ(ReadIni(kankyo(), section, "貸借統一"), QStringLiteral("0"));
        EXPECT_EQ(ReadIni(kankyo(), section, "期首金額更新"), QStringLiteral("不可"));
    }
    EXPECT_FALSE(ctx.Periods[0].OpeningEditable);
}

TEST_F(SettingsTest, ConvertRefusesUnsafeNamesAndForeignFiles) {
    {
        Database db;
        db.open(dir.filePath("KankyoTable.dat"));
        db.exec("CREATE TABLE KankyoTable (id INTEGER, setdataNum2 INTEGER, setdataNum3 INTEGER, "
                "setdataNum4 INTEGER, setdataStr1 TEXT, setdataChk BOOLEAN)");
        // A data name carrying a line break and a section header is refused rather than written
        // into the file, so no settings file appears.
        db.exec("INSERT INTO KankyoTable VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                {2, 20070401, 20080331, 19, QStringLiteral("a\r\n[1]"), 0});
    }
    EXPECT_THROW(ConvertOldSettings(ctx), FileError);
    EXPECT_FALSE(QFile::exists(kankyo()));

    QFile::remove(dir.filePath("KankyoTable.dat"));
    {
        QFile f(dir.filePath("KankyoTable.dat"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x')); // a file of the old engine
    }
    EXPECT_THROW(ConvertOldSettings(ctx), FileError);
    EXPECT_FALSE(QFile::exists(kankyo()));
}

// A refused file prompts once, with an OK-only message that names its path, and stays unchanged
// byte for byte. Convertible files produce no prompt, even a file with the SQLite header followed
// by garbage.
TEST_F(SettingsTest, OnlyOurOwnSettingsTableIsTakenForConversion) {
    ScriptedPrompter prompter;
    ctx.setPrompter(&prompter);
    const QString table = dir.filePath("KankyoTable.dat");
    struct Case {
        const char* what;
        QByteArray bytes; // empty: a store file made below
        bool convertible;
    };
    const Case cases[] = {
        {"the old engine's file", QByteArray("DBISAM table\x00\x01", 14) + QByteArray(500, 'x'),
         false},
        {"an empty file", QByteArray(), false},
        {"a store file with KankyoTable", QByteArray(), true},
        {"a damaged store file", QByteArray("SQLite format 3\x00", 16) + QByteArray(84, '\xff'),
         true},
    };
    for (const Case& c : cases) {
        prompter.clear();
        QFile::remove(table);
        // The case name selects the branch: only the KankyoTable case builds a real database, and
        // every other case writes its bytes as given.
        if (QByteArray(c.what).contains("with KankyoTable")) {
            Database db;
            db.open(table);
            db.exec("CREATE TABLE KankyoTable (id INTEGER)");
        } else {
            QFile f(table);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        }
        const QByteArray before = [&] {
            QFile f(table);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        EXPECT_EQ(OldSettingsConvertible(ctx), c.convertible) << c.what;
        if (c.convertible) {
            EXPECT_TRUE(prompter.prompts().isEmpty()) << c.what;
            continue;
        }
        ASSERT_EQ(prompter.prompts().size(), 1) << c.what;
        EXPECT_TRUE(prompter.lastText().contains(table)) << c.what;
        EXPECT_EQ(prompter.prompts()[0].buttons, Buttons::Ok);
        QFile f(table);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before) << c.what;
        EXPECT_FALSE(QFile::exists(kankyo()));
    }
}

TEST_F(SettingsTest, InitialSettingsAreReadBack) {
    ctx.Seti.PeriodStart = 20240401;
    ctx.Seti.PeriodEnd = 20250331;
    ctx.Seti.FiscalYear = 6;
    ctx.Seti.DataSetName = QStringLiteral("2024");
    ctx.Seti.OrgName1 = QStringLiteral("特定非営利活動法人");
    ctx.Seti.OrgName2 = QStringLiteral("そらまめの会");
    // With false, the simple-edit key is written empty. The new section gets 期首金額更新=可 and 貸借統一=0,
    // and the organisation names go under [団体名].
    WriteInitialSettings(ctx, false);
    EXPECT_EQ(
        kankyoLines(),
        (QStringList{"[簡易編集]", "設定=", "", "[会計セット]", "会期=1", "", "[1]",
                     "開始年月日=20240401", "終了年月日=20250331", "年度=6", "データ=2024",
                     "更新=可", "期首金額更新=可", "貸借統一=0", "[データバージョン]", "設定=2082",
                     "[団体名]", "OrgName1=特定非営利活動法人", "OrgName2=そらまめの会"}));

    AppContext fresh(dir.path());
    // Set to true beforehand, so reading it back as false shows that the empty 設定= is actually
    // read.
    fresh.Seti.SimpleEditMode = true;
    LoadSettings(fresh);
    EXPECT_FALSE(fresh.Seti.SimpleEditMode);
    EXPECT_EQ(fresh.Seti.OrgName1, QStringLiteral("特定非営利活動法人"));
    EXPECT_EQ(fresh.Seti.OrgName2, QStringLiteral("そらまめの会"));
    EXPECT_EQ(fresh.Seti.FiscalYear, 6);
    EXPECT_TRUE(fresh.Periods[0].Updatable);
    EXPECT_TRUE(fresh.Periods[0].OpeningEditable);

    WriteInitialSettings(ctx, true);
    EXPECT_EQ(kankyoLines().at(1), QStringLiteral("設定=する"));

    // A line break in a name, a data set name leaving dat, and an empty data set name each throw;
    // the last check shows the file from the previous successful write is untouched.
    ctx.Seti.OrgName2 = QStringLiteral("会\r\n[1]");
    EXPECT_THROW(WriteInitialSettings(ctx, true), FileError);
    ctx.Seti.OrgName2.clear();
    ctx.Seti.DataSetName = QStringLiteral("../x");
    EXPECT_THROW(WriteInitialSettings(ctx, true), FileError);
    ctx.Seti.DataSetName.clear();
    EXPECT_THROW(WriteInitialSettings(ctx, true), FileError);
    EXPECT_EQ(kankyoLines().at(1), QStringLiteral("設定=する")); // the file stayed as it was
}

TEST_F(SettingsTest, BackupOptions) {
    struct Case {
        QStringList lines;
        bool on, perDay;
        int history;
    };
    // Without CkSet.ini, backup is on, not per day, and keeps 100. AutoBackUp=1 turns it off.
    // AutoBackUp種別=0 selects per-day backups, and 履歴数 sets the count kept.
    const Case cases[] = {
        {{}, true, false, 100},
        {{"[BackUp設定]", "AutoBackUp=1"}, false, false, 100},
        {{"[BackUp設定]", "AutoBackUp種別=0", "履歴数=3"}, true, true, 3},
    };
    for (const Case& c : cases) {
        // Removed before each case so the case without lines really has no file.
        QFile::remove(dir.filePath("CkSet.ini"));
        if (!c.lines.isEmpty())
            WriteTextLines(dir.filePath("CkSet.ini"), c.lines);
        LoadBackupOptions(ctx);
        EXPECT_EQ(ctx.Seti.AutoBackupOn, c.on) << c.lines.join('|').toStdString();
        EXPECT_EQ(ctx.Seti.AutoBackupPerDay, c.perDay) << c.lines.join('|').toStdString();
        EXPECT_EQ(ctx.Seti.BackupHistory, c.history) << c.lines.join('|').toStdString();
    }
}

// The keys that LoadSettings adds to stale periods go in with one replacement of the file: when a
// write fails, the file is either as it was or complete, never with only some of the keys.
TEST_F(SettingsTest, AFailedCompletionLeavesTheFileAsItWasOrComplete) {
    const QStringList stale = file(2, kPeriod1 + QStringList{""} + kPeriod2);
    writeKankyo(stale);
    LoadSettings(ctx);
    const QStringList complete = kankyoLines();
    // Confirms that loading adds keys to the stale file, so every failure below interrupts a real
    // write.
    ASSERT_NE(complete, stale);

    // Fails each of the first four opens of KankyoSet.ini in turn with ENOSPC, counting only Open
    // steps on that path; returning 0 lets the step proceed.
    for (int failing = 1; failing <= 4; ++failing) {
        SCOPED_TRACE(failing);
        writeKankyo(stale);
        int writes = 0;
        SetWriteFault([&](const QString& path, WriteStep step) {
            if (!path.endsWith("KankyoSet.ini") || step != WriteStep::Open)
                return 0;
            return ++writes == failing ? ENOSPC : 0;
        });
        // A fresh context for each run, since a load that throws midway may leave partly filled
        // settings.
        AppContext fresh{dir.path()};
        try {
            LoadSettings(fresh);
        } catch (const FileError&) {
        }
        // Cleared before the next writeKankyo, so the stale file is always set up without faults,
        // and later tests are unaffected.
        SetWriteFault({});
        const QStringList now = kankyoLines();
        EXPECT_TRUE(now == stale || now == complete) << now.join('|').toStdString();
    }
}
