// The start-up of the main window without a window: first activation, every activation, the
// conversion of old settings, the single-instance lock and what the menu sets before a form.

#include "core/fixture.h"
#include "core/mounts.h"

#include "books/core/context.h"
#include "books/core/fileops.h"
#include "books/core/ini.h"
#include "books/core/settings.h"
#include "books/core/sqlite_db.h"
#include "books/core/textfile.h"
#include "settings/core/initialsetup.h"
#include "shell/core/menuactions.h"
#include "shell/core/startup.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

using sora::Answer;
using sora::Startup;

namespace {

class StartupTest : public ::testing::Test {
protected:
    // Every test starts from the seed files copied into its own temporary folder, so no test sees
    // another test's data.
    StartupTest() { soratest::CopySeedFiles(dir.path()); }

    QString file(const QString& name) const { return QDir(dir.path()).filePath(name); }

    // A fresh context on the data folder, as a new run of the program has it.
    std::unique_ptr<sora::AppContext> newRun() {
        return std::make_unique<sora::AppContext>(dir.path(), &prompter);
    }

    // The initial set-up as the user completes it: start 2024-04-01, confirmed.
    static bool RegisterPeriod(sora::AppContext& ctx) {
        // The set-up's confirmation is answered Yes by a scripted prompter. The context's own
        // prompter is put back afterwards so that later notices reach the fixture's prompter.
        sora::ScriptedPrompter yes({Answer::Yes});
        sora::Prompter& saved = ctx.prompter();
        ctx.setPrompter(&yes);
        sora::InitialSetupModel m(ctx);
        // The start date 2024-04-01 set next is what later appears as PeriodStart 20240401 and as
        // data set name "2024".
        m.activate(QDate(2024, 3, 10));
        m.setStart(QDate(2024, 4, 1));
        m.setOrgName2(QStringLiteral("そらまめの会"));
        m.registerPeriod();
        ctx.setPrompter(&saved);
        return m.registered();
    }

    // Registers period 1 in the data folder and returns the started context.
    std::unique_ptr<sora::AppContext> startedRun() {
        auto ctx = newRun();
        Startup s;
        // firstActivation calls the given set-up function only when no period exists yet; here the
        // function registers period 1.
        const auto r = s.firstActivation(*ctx, [&] { return RegisterPeriod(*ctx); });
        EXPECT_EQ(r.outcome, Startup::Outcome::Running) << r.error.toStdString();
        return ctx;
    }

    QTemporaryDir dir;
    sora::ScriptedPrompter prompter;
};

TEST_F(StartupTest, FirstStartInAnEmptyFolderRunsTheInitialSetUp) {
    // Left without registering: the program ends, nothing is created.
    {
        auto ctx = newRun();
        Startup s;
        int calls = 0;
        // A set-up function that returns false stands for the user leaving it, which gives Close
        // and keeps the Startup in NotStarted.
        const auto r = s.firstActivation(*ctx, [&] {
            ++calls;
            return false;
        });
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(r.outcome, Startup::Outcome::Close);
        EXPECT_EQ(s.state(), Startup::State::NotStarted);
        EXPECT_FALSE(QFileInfo::exists(file("KankyoSet.ini")));
        EXPECT_FALSE(QFileInfo::exists(file("dat")));
    }
    // Completed: the books are open, the caches filled, the main window may be used.
    {
        auto ctx = newRun();
        // OpenedFromMenu and DataEditable start with values the start-up must change. The callback
        // records OpenedFromMenu as 0, so the reset happens before the set-up runs, and the books
        // end up editable.
        ctx->hand.OpenedFromMenu = 1;
        ctx->Seti.DataEditable = false;
        Startup s;
        int openedFromMenu = -1;
        const auto r = s.firstActivation(*ctx, [&] {
            openedFromMenu = ctx->hand.OpenedFromMenu;
            return RegisterPeriod(*ctx);
        });
        ASSERT_EQ(r.outcome, Startup::Outcome::Running) << r.error.toStdString();
        EXPECT_EQ(openedFromMenu, 0);
        EXPECT_EQ(s.state(), Startup::State::Running);
        EXPECT_EQ(ctx->Seti.PeriodStart, 20240401);
        EXPECT_EQ(ctx->Seti.DataSetName, "2024");
        EXPECT_EQ(ctx->Seti.OrgName2, "そらまめの会");
        EXPECT_TRUE(ctx->Seti.DataEditable);
        EXPECT_TRUE(ctx->books.isActive());
        EXPECT_FALSE(ctx->cache.accounts.isEmpty());
        EXPECT_FALSE(ctx->cache.kinds.isEmpty());
        EXPECT_FALSE(ctx->cache.departments.isEmpty());
        // A second activation does not start again.
        EXPECT_EQ(s.firstActivation(*ctx, nullptr).outcome, Startup::Outcome::Running);
    }
    // The next run goes straight to the books.
    {
        auto ctx = newRun();
        Startup s;
        // Period 1 now exists from the previous block, so this callback fails the test if it is
        // ever called.
        const auto r = s.firstActivation(*ctx, [] {
            ADD_FAILURE() << "the set-up runs only without a period";
            return false;
        });
        EXPECT_EQ(r.outcome, Startup::Outcome::Running) << r.error.toStdString();
        EXPECT_EQ(ctx->Seti.DataSetName, "2024");
    }
}

TEST_F(StartupTest, StartUpLoadsBackupOptionsAndFillsCreditDepartments) {
    startedRun().reset();
    // These CkSet.ini values (AutoBackUp 1, type 0, history 7) are expected to come out as
    // AutoBackupOn false, AutoBackupPerDay true and BackupHistory 7.
    sora::WriteIni(file("CkSet.ini"), "BackUp設定", "AutoBackUp", "1");
    sora::WriteIni(file("CkSet.ini"), "BackUp設定", "AutoBackUp種別", "0");
    sora::WriteIni(file("CkSet.ini"), "BackUp設定", "履歴数", "7");
    {
        sora::Database db;
        db.open(file("dat/2024/SiwakeTable.dat"));
        // Bumonid1 is expected to be filled from Bumonid only where it is 0 and the row is no
        // PASSWORDCHK marker. Row 1 becomes 3, row 2 keeps 5, trashed row 3 becomes 6, row 99
        // stays 0, and row 4 with a null Bumonid ends up null.
        const char* insert = "INSERT INTO SiwakeTable (DenNo, Hizuke, Bumonid, Bumonid1, "
                             "PASSWORDCHK, DelChk) VALUES (?1, ?2, ?3, ?4, ?5, ?6)";
        db.exec(insert, {1, 20240410, 3, 0, false, false});          // filled in
        db.exec(insert, {2, 20240411, 4, 5, false, false});          // kept
        db.exec(insert, {3, 20240412, 6, 0, false, true});           // trashed rows too
        db.exec(insert, {99, 20240412, 7, 0, true, false});          // a marker row is not touched
        db.exec(insert, {4, 20240413, QVariant(), 0, false, false}); // no department: null
    }
    auto ctx = newRun();
    Startup s;
    ASSERT_EQ(s.firstActivation(*ctx, nullptr).outcome, Startup::Outcome::Running);
    EXPECT_FALSE(ctx->Seti.AutoBackupOn);
    EXPECT_TRUE(ctx->Seti.AutoBackupPerDay);
    EXPECT_EQ(ctx->Seti.BackupHistory, 7);
    const auto rows = ctx->books.db().query(
        "SELECT DenNo, Bumonid1 FROM SiwakeTable WHERE DenNo IN (1, 2, 3, 4, 99) ORDER BY DenNo");
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[0].value("Bumonid1").toInt(), 3);
    EXPECT_EQ(rows[1].value("Bumonid1").toInt(), 5);
    EXPECT_EQ(rows[2].value("Bumonid1").toInt(), 6);
    EXPECT_TRUE(rows[3].value("Bumonid1").isNull());
    EXPECT_EQ(rows[4].value("Bumonid1").toInt(), 0);
}

TEST_F(StartupTest, AnErrorLeavesItNotStartedAndTheNextActivationRetries) {
    startedRun().reset();
    // The valid settings file is kept so it can be written back after the broken one has been
    // tried.
    const QByteArray good = [&] {
        QFile f(file("KankyoSet.ini"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    {
        QFile f(file("KankyoSet.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[\x82\r\n"); // not Shift-JIS
    }
    auto ctx = newRun();
    Startup s;
    const auto r = s.firstActivation(*ctx, nullptr);
    // An unreadable settings file makes the outcome Failed, names the file in the error, and
    // leaves the state at NotStarted.
    EXPECT_EQ(r.outcome, Startup::Outcome::Failed);
    EXPECT_TRUE(r.error.contains("KankyoSet.ini")) << r.error.toStdString();
    EXPECT_EQ(s.state(), Startup::State::NotStarted);
    {
        QFile f(file("KankyoSet.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(good);
    }
    // The same Startup object succeeds once the file is restored, because the failed attempt did
    // not move its state on.
    EXPECT_EQ(s.firstActivation(*ctx, nullptr).outcome, Startup::Outcome::Running);
    EXPECT_EQ(s.state(), Startup::State::Running);
}

TEST_F(StartupTest, EveryActivationSetsLatestPeriodAndTheJournalToolsSwitch) {
    auto ctx = startedRun();
    Startup s;
    for (bool editable : {false, true}) {
        // LatestPeriod is cleared before each call to show that everyActivation sets it; with a
        // single period, the open one is the newest.
        ctx->Seti.LatestPeriod = false;
        ctx->Seti.DataEditable = editable;
        // journalToolsEnabled follows DataEditable, for both false and true.
        EXPECT_EQ(s.everyActivation(*ctx).journalToolsEnabled, editable);
        EXPECT_TRUE(ctx->Seti.LatestPeriod);
    }
    // LatestPeriod tells whether the open period is the newest: an older period chosen in the
    // maintenance form stays chosen through the activations that follow
    sora::KaikiType next = ctx->Periods.first();
    // A copy of the first period, renamed "2025", is appended, so period 2 becomes the newest.
    next.DataSetName = QStringLiteral("2025");
    ctx->Periods.append(next);
    // Each round sets LatestPeriod to the opposite of the right answer. For 1, 2, 1 it is set
    // true, false, true and expected false, true, false, so the value is worked out from
    // CurrentPeriod rather than kept.
    for (int current : {1, 2, 1}) {
        ctx->Seti.CurrentPeriod = current;
        ctx->Seti.LatestPeriod = current == 1;
        s.everyActivation(*ctx);
        EXPECT_EQ(ctx->Seti.LatestPeriod, current == 2) << current;
    }
}

TEST_F(StartupTest, AFileThatCannotBeOpenedStartsReadOnlyNamingItAndTheRemedies) {
    startedRun().reset();
    for (const QString& table : {QStringLiteral("KamokuTable"), QStringLiteral("SiwakeTable")}) {
        SCOPED_TRACE(table.toStdString());
        const QString path = file("dat/2024/" + table + ".dat");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // The first 100 bytes, the SQLite file header, are saved and then overwritten with zeros
        // so the file no longer opens as a database; they are written back at the end of the
        // round.
        const QByteArray header = f.read(100);
        f.seek(0);
        f.write(QByteArray(100, '\0'));
        f.close();

        // The prompter is cleared so that lastText below is the notice of this round only.
        prompter.clear();
        auto ctx = newRun();
        Startup s;
        const auto r = s.firstActivation(*ctx, nullptr);
        // A damaged table does not stop the start: the program runs with editing off, and
        // damagedFiles names exactly the zeroed file.
        ASSERT_EQ(r.outcome, Startup::Outcome::Running) << r.error.toStdString();
        EXPECT_FALSE(ctx->Seti.DataEditable);
        EXPECT_FALSE(s.everyActivation(*ctx).journalToolsEnabled);
        EXPECT_EQ(ctx->books.damagedFiles(), QStringList{path});
        // The notice names the file with native separators and mentions both remedies, データ最適化 and
        // リストア.
        for (const QString& word : {QDir::toNativeSeparators(path), QStringLiteral("データ最適化"),
                                    QStringLiteral("リストア")})
            EXPECT_TRUE(prompter.lastText().contains(word)) << prompter.lastText().toStdString();
        // the caches of the readable tables are filled
        EXPECT_FALSE(ctx->cache.departments.isEmpty());
        // The accounts cache is empty exactly when KamokuTable is the damaged one, while
        // departments are filled in both rounds.
        EXPECT_EQ(ctx->cache.accounts.isEmpty(), table == "KamokuTable");
        // The context, and with it the open books, is released before the header is written back
        // into the file.
        ctx.reset();

        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.write(header);
    }
}

TEST_F(StartupTest, VersionCheckRunsAtTheEndUnlessSwitchedOff) {
    startedRun().reset();
    struct Case {
        const char* value; // nullptr: no CkSet.ini key
        bool runs;
    };
    // The cases run in order on the same CkSet.ini: a missing key and "1" both run the check, and
    // "0" switches it off.
    for (const Case& c : {Case{nullptr, true}, Case{"1", true}, Case{"0", false}}) {
        if (c.value)
            sora::WriteIni(file("CkSet.ini"), "VerUp設定", "AutoVerUp", c.value);
        auto ctx = newRun();
        Startup s;
        bool booksOpenAtCheck = false;
        int runs = 0;
        // The hook records whether the accounts cache is already filled when it runs, which shows
        // the check comes after the books are open.
        s.setAutoVersionCheck([&](sora::AppContext& c2) {
            ++runs;
            booksOpenAtCheck = !c2.cache.accounts.isEmpty();
        });
        EXPECT_EQ(s.firstActivation(*ctx, nullptr).outcome, Startup::Outcome::Running);
        EXPECT_EQ(runs, c.runs ? 1 : 0) << (c.value ? c.value : "missing");
        EXPECT_EQ(booksOpenAtCheck, c.runs);
    }
}

TEST_F(StartupTest, WithKankyoSetPresentTheOldTableIsIgnored) {
    startedRun().reset();
    {
        QFile f(file("KankyoTable.dat"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 512 bytes of 'x' are not a database. With KankyoSet.ini present, start-up does not fail
        // on this file, leaves it in place, and creates no DataBak.
        f.write(QByteArray(512, 'x'));
    }
    auto ctx = newRun();
    Startup s;
    EXPECT_EQ(s.firstActivation(*ctx, nullptr).outcome, Startup::Outcome::Running);
    EXPECT_TRUE(QFileInfo::exists(file("KankyoTable.dat")));
    EXPECT_FALSE(QFileInfo::exists(file("DataBak")));
}

TEST_F(StartupTest, OldSettingsAreConvertedAndEveryDataSetIsBroughtUpToDate) {
    {
        sora::Database db;
        db.open(file("KankyoTable.dat"));
        db.exec("CREATE TABLE KankyoTable (id INTEGER, setdataNum1 INTEGER, setdataNum2 INTEGER, "
                "setdataNum3 INTEGER, setdataNum4 INTEGER, setdataStr1 CHARACTER(20), "
                "setdataChk BOOLEAN)");
        // Rows 2 and 3 describe data sets 2007 and 2008. After the conversion the settings hold 会期
        // 2, and the next run opens data set 2008 with two periods.
        const char* insert = "INSERT INTO KankyoTable VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)";
        db.exec(insert, {1, 0, 0, 0, 0, "", false});
        db.exec(insert, {2, 0, 20070401, 20080331, 19, "2007", false});
        db.exec(insert, {3, 0, 20080401, 20090331, 20, "2008", true});
    }
    ASSERT_TRUE(QDir().mkpath(file("dat/2007")));
    ASSERT_TRUE(QDir().mkpath(file("dat/2008")));
    // An old Set.ini inside a data set folder and a stray file directly in dat show what the
    // conversion removes and what it moves to DataBak.
    for (const char* name : {"dat/2007/Set.ini", "dat/stray.dat"}) {
        QFile f(file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }

    auto ctx = newRun();
    Startup s;
    const auto r = s.firstActivation(*ctx, [] {
        ADD_FAILURE() << "a conversion ends the program before the set-up";
        return false;
    });
    // A conversion ends with Close rather than Running: no books are open, no data set is chosen,
    // and the set-up is never offered.
    ASSERT_EQ(r.outcome, Startup::Outcome::Close) << r.error.toStdString();
    EXPECT_FALSE(ctx->books.isActive());
    EXPECT_EQ(ctx->Seti.DataSetName, QString());

    EXPECT_EQ(sora::ReadIni(file("KankyoSet.ini"), "会計セット", "会期"), "2");
    EXPECT_FALSE(QFileInfo::exists(file("KankyoTable.dat")));
    EXPECT_TRUE(QFileInfo::exists(file("DataBak/KankyoTable.dat")));
    EXPECT_TRUE(QFileInfo::exists(file("DataBak/dat/stray.dat")));
    EXPECT_FALSE(QFileInfo::exists(file("dat/stray.dat")));
    EXPECT_FALSE(QFileInfo::exists(file("dat/2007/Set.ini")));
    // Each data set folder has its own tables, none landed in "dat" itself.
    for (const char* set : {"dat/2007", "dat/2008"})
        EXPECT_TRUE(QFileInfo::exists(file(QString(set) + "/KamokuTable.dat"))) << set;
    EXPECT_FALSE(QFileInfo::exists(file("dat/KamokuTable.dat")));
    {
        sora::Database db;
        db.open(file("dat/2007/BumonTable.dat"));
        EXPECT_GT(db.count("SELECT 1 FROM BumonTable"), 0);
        // Every converted department row is expected to have HyojiChk 1; IS NOT also counts a null
        // as a mismatch.
        EXPECT_EQ(db.count("SELECT 1 FROM BumonTable WHERE HyojiChk IS NOT 1"), 0);
    }

    // The next run uses the converted settings: period 2, data set "2008".
    auto next = newRun();
    Startup s2;
    ASSERT_EQ(s2.firstActivation(*next, nullptr).outcome, Startup::Outcome::Running);
    EXPECT_EQ(next->Seti.CurrentPeriod, 2);
    EXPECT_EQ(next->Seti.DataSetName, "2008");
    EXPECT_EQ(next->Periods.size(), 2);
}

// What an interrupted restore, renewal, cancel, transfer or repair leaves, laid out by hand from
// the books of period 2024; each folder carries a mark file telling which copy it is.
TEST_F(StartupTest, LeftoversOfInterruptedOperationsArePutRightBeforeTheBooksOpen) {
    startedRun().reset();
    // mark writes a mark file into a folder, creating the folder if needed, so each check can tell
    // which copy ended up where.
    const auto mark = [this](const QString& folder, const QByteArray& text) {
        QDir().mkpath(file(folder));
        QFile f(file(folder + "/mark.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    // markOf reads a folder's mark, or "(none)" when the file is missing, so a missing folder
    // fails the comparison instead of throwing.
    const auto markOf = [this](const QString& folder) {
        QFile f(file(folder + "/mark.txt"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
    };
    const auto move = [this](const QString& from, const QString& to) {
        ASSERT_TRUE(QDir().rename(file(from), file(to))) << from.toStdString();
    };
    // The single folder below DataBak/<group> the recovery kept aside ("" when none).
    const auto keptIn = [this](const QString& group) {
        const QStringList stamps =
            QDir(file("DataBak/" + group)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        return stamps.size() == 1 ? "DataBak/" + group + "/" + stamps.first() : QString();
    };
    mark("dat/2024", "books");
    mark("dic", "dictionary");

    struct Case {
        const char* what;
        std::function<void()> layout;
        std::function<void()> expect;
        QString word; // in the message
    };
    // Each case lays out what one interrupted operation leaves behind, checks the folders after a
    // start-up, and gives a word its notice must contain. The cases share one folder in order, so
    // each must leave dat/2024 marked "books" for the next.
    const Case cases[] = {
        {"restore cut between its renames: the old folder goes back, the copy goes",
         [&] {
             move("dat/2024", "dat/.restore-old-2024");
             mark("dat/.restore-2024", "backup copy");
         },
         [&] {
             EXPECT_EQ(markOf("dat/2024"), "books");
             EXPECT_FALSE(QFileInfo::exists(file("dat/.restore-old-2024")));
             EXPECT_FALSE(QFileInfo::exists(file("dat/.restore-2024")));
         },
         "リストア"},
        {"restore cut after its switch: the replaced folder is kept below DataBak",
         [&] {
             move("dat/2024", "dat/.restore-old-2024");
             QDir().mkpath(file("copy"));
             // The restored folder is a full copy of the old one so that its books open; only its
             // mark is then changed, to tell it apart.
             ASSERT_TRUE(sora::CopyFiles(file("dat/.restore-old-2024/*"), file("copy")));
             move("copy", "dat/2024");
             mark("dat/2024", "restored");
         },
         [&] {
             EXPECT_EQ(markOf("dat/2024"), "restored");
             EXPECT_EQ(markOf(keptIn("2024") + "/dat"), "books");
             EXPECT_FALSE(QFileInfo::exists(file("dat/.restore-old-2024")));
             mark("dat/2024", "books"); // for the cases that follow
         },
         "DataBak"},
        {"renewal cut before its switch: the half-built data set goes",
         [&] { mark("dat/.new-2025", "half built"); },
         [&] {
             EXPECT_FALSE(QFileInfo::exists(file("dat/.new-2025")));
             EXPECT_EQ(markOf("dat/2024"), "books");
         },
         "年次更新"},
        {"cancel cut before the settings: the data set the settings name goes back",
         [&] { move("dat/2024", "dat/.cancel-2024"); },
         [&] { EXPECT_EQ(markOf("dat/2024"), "books"); }, "年次更新の取り消し"},
        {"cancel cut after the settings: a data set they no longer name is kept below DataBak",
         [&] { mark("dat/.cancel-2025", "cancelled"); },
         [&] {
             EXPECT_EQ(markOf(keptIn("2025") + "/dat"), "cancelled");
             EXPECT_FALSE(QFileInfo::exists(file("dat/.cancel-2025")));
         },
         "DataBak"},
        {"transfer cut between its renames: the data and dictionary folders go back",
         [&] {
             move("dat", ".transfer-old-dat");
             move("dic", ".transfer-old-dic");
             mark(".transfer-dat", "drive copy");
         },
         [&] {
             EXPECT_EQ(markOf("dat/2024"), "books");
             EXPECT_EQ(markOf("dic"), "dictionary");
             EXPECT_FALSE(QFileInfo::exists(file(".transfer-dat")));
             EXPECT_FALSE(QFileInfo::exists(file(".transfer-old-dat")));
         },
         "データ管理"},
        {"dictionary of a restore cut between its renames goes back",
         [&] {
             move("dic", ".restore-old-dic");
             mark(".restore-dic", "backup copy");
         },
         [&] {
             EXPECT_EQ(markOf("dic"), "dictionary");
             EXPECT_FALSE(QFileInfo::exists(file(".restore-dic")));
         },
         "リストア"},
        {"repair cut between its renames: the damaged file goes back, the rebuilt one goes",
         [&] {
             // The damaged file keeps a timestamped name and the rebuilt one a .repairing name,
             // which is what a repair stopped between its two renames leaves.
             move("dat/2024/SubNameTable.dat", "dat/2024/SubNameTable.damaged-20240501100000");
             QFile f(file("dat/2024/SubNameTable.repairing"));
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         },
         [&] {
             EXPECT_TRUE(QFileInfo::exists(file("dat/2024/SubNameTable.dat")));
             EXPECT_FALSE(QFileInfo::exists(file("dat/2024/SubNameTable.repairing")));
             EXPECT_FALSE(QFileInfo::exists(file("dat/2024/SubNameTable.damaged-20240501100000")));
         },
         "修復"},
    };
    // Leftovers are put right only while the single-instance lock is held, so the lock is taken
    // once for all the cases.
    sora::SingleInstance lock(dir.path());
    ASSERT_TRUE(lock.tryLock());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // DataBak is emptied each round so that keptIn finds only the folder this case kept aside.
        sora::DeleteFiles(file("DataBak"));
        c.layout();
        prompter.clear();
        auto ctx = newRun();
        Startup s;
        const auto r = s.firstActivation(*ctx, nullptr);
        ASSERT_EQ(r.outcome, Startup::Outcome::Running) << r.error.toStdString();
        c.expect();
        ASSERT_FALSE(prompter.prompts().isEmpty());
        const QString said = prompter.prompts().first().text;
        // The first prompt explains the recovery: its opening phrase is the same in every case,
        // and the case word names the operation or the place a copy was kept.
        EXPECT_TRUE(said.startsWith("前回の処理が途中で止まっていたため")) << said.toStdString();
        EXPECT_TRUE(said.contains(c.word)) << said.toStdString();
        // Once recovered, the books open writable.
        EXPECT_FALSE(ctx->books.isReadOnly());
    }
}

TEST_F(StartupTest, LeftoversAreLeftAloneWithoutTheLock) {
    startedRun().reset();
    ASSERT_TRUE(QDir().rename(file("dat/2024"), file("dat/.restore-old-2024")));
    auto ctx = newRun();
    Startup s;
    // Without the lock the leftover is not touched, and since dat/2024 is then missing, the
    // start-up fails.
    EXPECT_EQ(s.firstActivation(*ctx, nullptr).outcome, Startup::Outcome::Failed);
    EXPECT_TRUE(QFileInfo(file("dat/.restore-old-2024")).isDir());

    sora::SingleInstance lock(dir.path());
    ASSERT_TRUE(lock.tryLock());
    // With the lock held, the same Startup retries and puts the folder back.
    EXPECT_EQ(s.firstActivation(*ctx, nullptr).outcome, Startup::Outcome::Running);
    EXPECT_TRUE(QFileInfo(file("dat/2024")).isDir());
}

TEST(SingleInstanceTest, ASecondInstanceIsRefusedUntilTheFirstEnds) {
    QTemporaryDir dir;
    {
        sora::SingleInstance first(dir.path());
        ASSERT_TRUE(first.tryLock());
        // A second tryLock by the holder also succeeds, so locking again is harmless for the
        // owner.
        EXPECT_TRUE(first.tryLock());
        sora::SingleInstance second(dir.path());
        EXPECT_FALSE(second.tryLock());

        // However long the first instance has been running, its lock holds.
        QFile lock(first.lockFile());
        ASSERT_TRUE(lock.open(QIODevice::ReadWrite));
        // The lock file's modification time is set two days back, and the second instance is still
        // refused, so the lock is not judged by its age.
        ASSERT_TRUE(lock.setFileTime(QDateTime::currentDateTime().addDays(-2),
                                     QFileDevice::FileModificationTime));
        lock.close();
        EXPECT_FALSE(second.tryLock());
    }
    sora::SingleInstance later(dir.path());
    // Destroying the first instance releases its lock, so a new instance can take it.
    EXPECT_TRUE(later.tryLock());
}

TEST(SingleInstanceTest, ALockFileThatCannotBeMadeIsShownNotTakenForASecondInstance) {
    QTemporaryDir dir;
    // refused expects tryLock to throw a FileError that names the lock file with native
    // separators, and the instance to hold no lock afterwards.
    auto refused = [](const QString& folder) {
        sora::SingleInstance instance(folder);
        try {
            instance.tryLock();
            ADD_FAILURE() << "no error in " << folder.toStdString();
        } catch (const sora::FileError& e) {
            EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(instance.lockFile())))
                << e.what();
        }
        EXPECT_FALSE(instance.isLocked());
    };
    refused(dir.filePath("gone")); // a data folder that has disappeared

    soratest::Mount ro = soratest::Mount::readOnlyView(dir.path());
    // The read-only mount may not be available on the machine running the tests, in which case the
    // rest of the test is skipped.
    if (!ro.ok())
        GTEST_SKIP() << ro.why().toStdString();
    {
        // a read-only folder holds no lock, and nothing in it can be written: the books are
        // opened read-only
        sora::SingleInstance instance(ro.path());
        EXPECT_TRUE(instance.tryLock());
        EXPECT_TRUE(instance.readOnlyFolder());
        EXPECT_FALSE(instance.isLocked());
    }

    // The small disk is filled block by block until a write or flush fails, so creating the lock
    // file there must fail.
    soratest::Mount disk = soratest::Mount::smallDisk(64);
    ASSERT_TRUE(disk.ok()) << disk.why().toStdString();
    {
        QFile fill(QDir(disk.path()).filePath("fill"));
        ASSERT_TRUE(fill.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        while (fill.write(block) == block.size() && fill.flush()) {
        }
    }
    refused(disk.path());
}

TEST_F(StartupTest, ReadOnlyBooksStartWithANoticeAndNothingWritten) {
    startedRun().reset();
    {
        // This row has Bumonid 3 and Bumonid1 0, which a writable start-up would fill in; both
        // read-only starts below must leave it at 0.
        sora::Database db;
        db.open(file("dat/2024/SiwakeTable.dat"));
        db.exec("INSERT INTO SiwakeTable (DenNo, Hizuke, Bumonid, Bumonid1, PASSWORDCHK, DelChk) "
                "VALUES (1, 20240410, 3, 0, 0, 0)");
    }
    auto start = [this](sora::AppContext& ctx) {
        prompter.clear();
        Startup s;
        const auto r = s.firstActivation(ctx, nullptr);
        ASSERT_EQ(r.outcome, Startup::Outcome::Running) << r.error.toStdString();
        EXPECT_FALSE(ctx.Seti.DataEditable);
        EXPECT_FALSE(s.everyActivation(ctx).journalToolsEnabled);
        // Exactly one prompt is expected: the read-only notice.
        ASSERT_EQ(prompter.prompts().size(), 1);
        EXPECT_TRUE(prompter.lastText().contains("読み取り専用"))
            << prompter.lastText().toStdString();
        EXPECT_EQ(ctx.books.db().scalar("SELECT Bumonid1 FROM SiwakeTable WHERE DenNo=1").toInt(),
                  0);
        EXPECT_FALSE(ctx.cache.accounts.isEmpty());
    };
    {
        auto ctx = newRun();
        // A writable probe that always answers false makes the books read-only without changing
        // the folder.
        ctx->books.setWritableProbe([](const QString&) { return false; });
        start(*ctx);
    }
    soratest::Mount ro = soratest::Mount::readOnlyView(dir.path());
    if (!ro.ok())
        GTEST_SKIP() << ro.why().toStdString();
    // The second round uses the same data through a real read-only view, with a context of its
    // own.
    sora::AppContext ctx(ro.path(), &prompter);
    start(ctx);
}

TEST(MenuActionTest, HandOverValuesBeforeAForm) {
    soratest::BooksFixture f;
    // PrintPeriod.from is the date that each slip form is expected to open on.
    f.ctx.hand.PrintPeriod.from = 20240601;
    struct Case {
        sora::MenuAction action;
        int formMode;
    };
    // Each slip action sets its form mode 1, 2 or 3 and clears both slip numbers. It also takes
    // the opening date from PrintPeriod.from and marks the form as opened from the menu.
    for (const Case& c :
         {Case{sora::MenuAction::TransferSlip, 1}, Case{sora::MenuAction::ReceiptSlip, 2},
          Case{sora::MenuAction::PaymentSlip, 3}}) {
        f.ctx.hand.OpenedFromMenu = 0;
        f.ctx.hand.SlipOpenNo = 5;
        f.ctx.hand.SlipCopyNo = 6;
        sora::PrepareMenuAction(f.ctx, c.action);
        EXPECT_EQ(f.ctx.hand.FormMode, c.formMode);
        EXPECT_EQ(f.ctx.hand.SlipOpenNo, 0);
        EXPECT_EQ(f.ctx.hand.SlipCopyNo, 0);
        EXPECT_EQ(f.ctx.hand.SlipOpenDate, 20240601);
        EXPECT_EQ(f.ctx.hand.OpenedFromMenu, 1);
    }

    f.ctx.hand.LedgerPeriodFixed = true;
    f.ctx.hand.LedgerAccountBun = 10;
    f.ctx.hand.LedgerAccountId = 42;
    // The ledger goes back to an unfixed period, with LedgerAccountBun and LedgerAccountId both
    // reset to 1.
    sora::PrepareMenuAction(f.ctx, sora::MenuAction::Ledger);
    EXPECT_FALSE(f.ctx.hand.LedgerPeriodFixed);
    EXPECT_EQ(f.ctx.hand.LedgerAccountBun, 1);
    EXPECT_EQ(f.ctx.hand.LedgerAccountId, 1);

    // The environment settings get a fresh department cache.
    f.ctx.cache.departments.clear();
    sora::PrepareMenuAction(f.ctx, sora::MenuAction::Settings);
    EXPECT_FALSE(f.ctx.cache.departments.isEmpty());

    // The aggregation items of "集計" are not opened "from the menu".
    f.ctx.hand.OpenedFromMenu = 0;
    sora::PrepareMenuAction(f.ctx, sora::MenuAction::JournalBook);
    EXPECT_EQ(f.ctx.hand.OpenedFromMenu, 0);
}

} // namespace
