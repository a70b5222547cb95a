// The initial set-up driven through its model with scripted answers.

#include "core/fixture.h"

#include "books/core/context.h"
#include "books/core/settings.h"
#include "books/core/textfile.h"
#include "settings/core/initialsetup.h"
#include "shell/core/startup.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

using sora::Answer;
using sora::Buttons;
using Model = sora::InitialSetupModel;

namespace {

// The confirmation expected for a start of 2024-04-01: fiscal year 6 and end 2025-03-31, followed
// by the question, with lines joined by CRLF.
const QString kQuestion2024 = QStringLiteral("会計年度 6年\r\n開始年月日 2024年4月1日\r\n"
                                             "終了年月日 2025年3月31日\r\n\r\n"
                                             "以上の設定でデータを作成しますか");
// Shown when a folder of the data name already exists under dat.
const QString kOverwrite =
    QStringLiteral("同じデータ名がありますが上書きしますか\r\n上書きするとデータは消去されます");

// Each test gets a fresh temporary folder holding the seed files, a context over it and a model on
// that context; the scripted prompter records every question and answers from its queue.
class InitialSetupTest : public ::testing::Test {
protected:
    // ctx is built from dir and prompter, and model from ctx, so the member declaration order
    // below is what makes this initialisation valid.
    InitialSetupTest() : ctx(dir.path(), &prompter) { soratest::CopySeedFiles(dir.path()); }

    QString kankyo() const { return QDir(dir.path()).filePath("KankyoSet.ini"); }
    // Clears any injected write fault so that it cannot reach later tests.
    ~InitialSetupTest() override { sora::SetWriteFault({}); }
    QString dat(const QString& name = QString()) const {
        // With no name this is the dat folder itself.
        return QDir(dir.path()).filePath(name.isEmpty() ? "dat" : "dat/" + name);
    }
    // A model activated on 2024-03-10 with the start picked as 2024-04-01.
    Model& picked() {
        model.activate(QDate(2024, 3, 10));
        model.setStart(QDate(2024, 4, 1));
        return model;
    }

    QTemporaryDir dir;
    sora::ScriptedPrompter prompter;
    sora::AppContext ctx;
    Model model{ctx};
};

TEST_F(InitialSetupTest, ActivationClearsThePeriodAndFillsTheFields) {
    // These values, left over from an earlier period, are what activation must reset.
    ctx.Seti.PeriodStart = 20230401;
    ctx.Seti.PeriodEnd = 20240331;
    ctx.Seti.FiscalYear = 5;
    ctx.Seti.CurrentPeriod = 3;
    ctx.Seti.SimpleEditMode = true;
    model.activate(QDate(2024, 3, 10));
    EXPECT_EQ(ctx.Seti.PeriodStart, 0);
    EXPECT_EQ(ctx.Seti.PeriodEnd, 0);
    EXPECT_EQ(ctx.Seti.FiscalYear, 1);
    EXPECT_EQ(ctx.Seti.CurrentPeriod, 1);
    // Before a start is picked, both dates are the activation day and no data name exists, so
    // registering stays disabled.
    EXPECT_EQ(model.start(), QDate(2024, 3, 10));
    EXPECT_EQ(model.end(), QDate(2024, 3, 10));
    EXPECT_EQ(model.fiscalYear(), 1);
    EXPECT_EQ(model.dataName(), QString());
    EXPECT_EQ(model.period(), "1");
    EXPECT_EQ(model.inputStyle(), Model::InputStyle::SimpleInput);
    EXPECT_FALSE(model.registerEnabled());

    // Only the first activation sets the fields.
    model.setStart(QDate(2024, 4, 1));
    // A second activation with another day leaves the picked start alone.
    model.activate(QDate(2030, 1, 1));
    EXPECT_EQ(model.start(), QDate(2024, 4, 1));
}

TEST_F(InitialSetupTest, StartDateProposesEndNameAndEraYear) {
    struct Case {
        QDate start;
        QDate end;
        QString name;
        int year;
    };
    // Each start proposes an end one day short of a year later, a data name from the start's
    // calendar year, and the era year; 2019-04-01 and 2019-05-01 fall on either side of an era
    // change.
    const Case cases[] = {
        {QDate(2024, 4, 1), QDate(2025, 3, 31), "2024", 6},  // 令和6
        {QDate(2019, 4, 1), QDate(2020, 3, 31), "2019", 31}, // still 平成31
        {QDate(2019, 5, 1), QDate(2020, 4, 30), "2019", 1},  // 令和元年
        {QDate(2025, 1, 1), QDate(2025, 12, 31), "2025", 7},
    };
    model.activate(QDate(2024, 3, 10));
    for (const Case& c : cases) {
        model.setStart(c.start);
        EXPECT_EQ(model.end(), c.end) << c.start.toString().toStdString();
        EXPECT_EQ(model.dataName(), c.name);
        EXPECT_EQ(model.fiscalYear(), c.year);
        EXPECT_TRUE(model.registerEnabled());
    }
    // The era name follows the last start set, 2025-01-01.
    EXPECT_EQ(model.eraName(), "令和");

    // A changed end keeps itself and takes name and year from the start.
    model.setStart(QDate(2024, 4, 1));
    model.setFiscalYear(12);
    model.setEnd(QDate(2024, 12, 31));
    EXPECT_EQ(model.end(), QDate(2024, 12, 31));
    EXPECT_EQ(model.dataName(), "2024");
    EXPECT_EQ(model.fiscalYear(), 6);

    // The fiscal year is clamped to the range 1 to 300: 0 becomes 1 and 301 becomes 300.
    model.setFiscalYear(0);
    EXPECT_EQ(model.fiscalYear(), 1);
    model.setFiscalYear(301);
    EXPECT_EQ(model.fiscalYear(), 300);
}

TEST_F(InitialSetupTest, YesCreatesTheDataSetAndWritesPeriodOne) {
    struct Case {
        Model::InputStyle style;
        QString line2;
    };
    // Both input styles are tried, each in its own folder and context, because a registration
    // writes files and settings.
    for (const Case& c : {Case{Model::InputStyle::TransferOnly, "設定="},
                          Case{Model::InputStyle::SimpleInput, "設定=する"}}) {
        QTemporaryDir d;
        soratest::CopySeedFiles(d.path());
        sora::ScriptedPrompter p({Answer::Yes});
        sora::AppContext c2(d.path(), &p);
        Model m(c2);
        m.activate(QDate(2024, 3, 10));
        m.setStart(QDate(2024, 4, 1));
        m.setInputStyle(c.style);
        // Leading and trailing spaces are trimmed before saving, as the check of OrgName1 shows.
        m.setOrgName1(QStringLiteral("  特定非営利活動法人 "));
        m.setOrgName2(QStringLiteral("そらまめの会"));

        // With no data folder yet, one Yes to the confirmation is enough, and the dialog then
        // closes.
        EXPECT_EQ(m.registerPeriod(), Model::RegisterResult::Closed);
        EXPECT_TRUE(m.registered());
        ASSERT_EQ(p.prompts().size(), 1);
        EXPECT_EQ(p.prompts()[0].text, kQuestion2024);
        EXPECT_EQ(p.prompts()[0].caption, "設定確認");
        EXPECT_EQ(p.prompts()[0].buttons, Buttons::YesNoCancel);

        const sora::Seti_r& s = c2.Seti;
        EXPECT_EQ(s.PeriodStart, 20240401);
        EXPECT_EQ(s.PeriodEnd, 20250331);
        // The next period starts the day after the end: 20250331 leads to 20250401.
        EXPECT_EQ(s.NextPeriodStart, 20250401);
        EXPECT_EQ(s.FiscalYear, 6);
        EXPECT_EQ(s.DataSetName, "2024");
        EXPECT_EQ(s.CurrentPeriod, 1);
        EXPECT_TRUE(s.DataEditable);
        EXPECT_EQ(s.SimpleEditMode, c.style == Model::InputStyle::SimpleInput);
        EXPECT_EQ(s.OrgName1, "特定非営利活動法人");
        ASSERT_EQ(c2.Periods.size(), 1);
        EXPECT_EQ(c2.Periods[0].Start, 20240401);
        EXPECT_EQ(c2.Periods[0].End, 20250331);
        EXPECT_EQ(c2.Periods[0].FiscalYear, 6);
        EXPECT_EQ(c2.Periods[0].DataSetName, "2024");
        EXPECT_TRUE(c2.Periods[0].Updatable);

        EXPECT_TRUE(QFileInfo::exists(d.filePath("dat/2024/KamokuTable.dat")));
        const QStringList lines = sora::ReadTextLines(d.filePath("KankyoSet.ini"));
        // Only the first 16 lines are compared; the rest of the file is covered by loading it back
        // below.
        ASSERT_GE(lines.size(), 16);
        // The second line holds an empty value for transfer-only input and "する" for simple input.
        EXPECT_EQ(lines.mid(0, 16),
                  (QStringList{"[簡易編集]", c.line2, "", "[会計セット]", "会期=1", "", "[1]",
                               "開始年月日=20240401", "終了年月日=20250331", "年度=6",
                               "データ=2024", "更新=可", "期首金額更新=可", "貸借統一=0",
                               "[データバージョン]", "設定=2082"}));

        // What was written reads back as the same period.
        sora::AppContext fresh(d.path(), &p);
        sora::LoadSettings(fresh);
        EXPECT_EQ(fresh.Seti.PeriodStart, 20240401);
        EXPECT_EQ(fresh.Seti.DataSetName, "2024");
        EXPECT_EQ(fresh.Seti.SimpleEditMode, c.style == Model::InputStyle::SimpleInput);
        EXPECT_EQ(fresh.Seti.OrgName2, "そらまめの会");
    }
}

TEST_F(InitialSetupTest, NoClosesWithoutPeriodAndCancelStays) {
    // Cancel keeps the dialog open; No then closes it without registering, and the question was
    // asked both times.
    prompter.push(Answer::Cancel);
    EXPECT_EQ(picked().registerPeriod(), Model::RegisterResult::Stay);
    prompter.push(Answer::No);
    EXPECT_EQ(model.registerPeriod(), Model::RegisterResult::Closed);
    EXPECT_FALSE(model.registered());
    EXPECT_EQ(prompter.prompts().size(), 2);
    EXPECT_EQ(prompter.prompts()[1].text, kQuestion2024);
    // After No, the settings in memory, the settings file and the dat folder are all untouched.
    EXPECT_EQ(ctx.Seti.PeriodStart, 0);
    EXPECT_FALSE(QFileInfo::exists(kankyo()));
    EXPECT_FALSE(QFileInfo::exists(dat()));
}

TEST_F(InitialSetupTest, AnExistingDataSetIsMovedToTheBackupsOnYes) {
    ASSERT_TRUE(QDir().mkpath(dat("2024")));
    QFile keep(dat("2024") + "/note.txt");
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.write("old books");
    keep.close();

    // No to overwriting returns to the dialog before the period question is ever asked.
    prompter.push(Answer::No);
    EXPECT_EQ(picked().registerPeriod(), Model::RegisterResult::Stay);
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_EQ(prompter.prompts()[0].text, kOverwrite);
    EXPECT_EQ(prompter.prompts()[0].caption, "確認");
    EXPECT_EQ(prompter.prompts()[0].buttons, Buttons::YesNo);
    EXPECT_EQ(prompter.prompts()[0].defaultAnswer, Answer::No);
    EXPECT_FALSE(QFileInfo::exists(kankyo()));

    prompter.clear();
    // Two answers are queued: Yes to overwrite and Yes to the period question; a third prompt,
    // with only OK, then reports the move.
    prompter.push(Answer::Yes);
    prompter.push(Answer::Yes);
    EXPECT_EQ(model.registerPeriod(), Model::RegisterResult::Closed);
    EXPECT_TRUE(model.registered());
    ASSERT_EQ(prompter.prompts().size(), 3);
    EXPECT_EQ(prompter.prompts()[1].text, kQuestion2024);
    // The old folder is not kept in place but moved, whole, to the backups; the user is told.
    EXPECT_FALSE(QFileInfo::exists(dat("2024") + "/note.txt"));
    EXPECT_TRUE(QFileInfo::exists(dat("2024") + "/KamokuTable.dat"));
    // The backup lands under DataBak, then the data name, then one stamped folder; the test does
    // not fix the stamp, so it is read from disk.
    const QStringList stamps =
        QDir(dir.filePath("DataBak/2024")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(stamps.size(), 1);
    const QString moved = dir.filePath("DataBak/2024/" + stamps[0] + "/dat");
    QFile old(moved + "/note.txt");
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old books"));
    EXPECT_EQ(prompter.prompts()[2].buttons, Buttons::Ok);
    // The OK message names the stamp folder, which tells the user where the old data went.
    EXPECT_TRUE(prompter.prompts()[2].text.contains(stamps[0]))
        << prompter.prompts()[2].text.toStdString();
}

TEST_F(InitialSetupTest, EmptyDataNameIsRefused) {
    model.activate(QDate(2024, 3, 10)); // no date changed: no data name
    // Without a data name, registration is refused with an OK-only prompt and nothing is created.
    EXPECT_EQ(model.registerPeriod(), Model::RegisterResult::Stay);
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_EQ(prompter.prompts()[0].text, "年月日を設定してください");
    EXPECT_EQ(prompter.prompts()[0].caption, "設定確認");
    EXPECT_EQ(prompter.prompts()[0].buttons, Buttons::Ok);
    EXPECT_FALSE(model.registered());
    EXPECT_FALSE(QFileInfo::exists(dat()));
}

TEST_F(InitialSetupTest, BrokenSeedFilesAreRefusedBeforeAnyQuestion) {
    // A chart file with a single unusable line; the error must name the file and its first line.
    sora::WriteTextLines(dir.filePath("Kamoku.ini"), {"hello"});
    prompter.push(Answer::Yes);
    try {
        picked().registerPeriod();
        ADD_FAILURE() << "registered from a broken chart";
    } catch (const sora::FileError& e) {
        EXPECT_TRUE(e.message().contains("Kamoku.ini") && e.message().contains("1 行目"))
            << e.message().toStdString();
    }
    // The seed files are checked before the confirmation, so the queued Yes is never used.
    EXPECT_TRUE(prompter.prompts().isEmpty());
    EXPECT_FALSE(model.registered());
    EXPECT_FALSE(QFileInfo::exists(dat()));
    EXPECT_FALSE(QFileInfo::exists(kankyo()));
}

TEST_F(InitialSetupTest, AFailedOrInterruptedRegistrationLeavesNoDataSetBehind) {
    // A registration killed half-way left its hidden building folder behind.
    ASSERT_TRUE(QDir().mkpath(dat(".new-2024")));
    QFile junk(dat(".new-2024") + "/KamokuTable.dat");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.close();

    // The settings file cannot be written: the new data set goes again, and the old folder of
    // the same name is back in its place.
    ASSERT_TRUE(QDir().mkpath(dat("2024")));
    QFile keep(dat("2024") + "/note.txt");
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();
    // The hook returns ENOSPC only for the write step of KankyoSet.ini and 0 everywhere else, so
    // the folders and data files are made and the failure comes late.
    sora::SetWriteFault([](const QString& path, sora::WriteStep step) {
        return path.endsWith("KankyoSet.ini") && step == sora::WriteStep::Write ? ENOSPC : 0;
    });
    prompter.push(Answer::Yes);
    prompter.push(Answer::Yes);
    EXPECT_THROW(picked().registerPeriod(), sora::FileError);
    sora::SetWriteFault({});
    EXPECT_FALSE(model.registered());
    EXPECT_EQ(ctx.Seti.PeriodStart, 0);
    EXPECT_FALSE(QFileInfo::exists(kankyo()));
    // After the failure, dat holds only the restored folder: the hidden leftover is gone as well,
    // and no backups folder remains.
    EXPECT_EQ(QDir(dat()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"2024"});
    EXPECT_EQ(QDir(dat("2024")).entryList(QDir::Files), QStringList{"note.txt"});
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("DataBak")));

    // A seed file that cannot be decoded stops the registration: nothing is left behind, and
    // once the file is mended the same data set can be registered.
    QDir(dat("2024")).removeRecursively();
    {
        QFile bad(dir.filePath("bumon.ini"));
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write("[\x82\xff]\r\n");
    }
    prompter.clear();
    EXPECT_THROW(model.registerPeriod(), sora::FileError);
    // Either result is accepted for dat after the failed run: an empty folder or no folder at all.
    EXPECT_TRUE(
        QDir(dat()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty() ||
        !QFileInfo::exists(dat()));
    // Restoring the seed files lets the same model register the same name with one Yes.
    soratest::CopySeedFiles(dir.path());
    prompter.push(Answer::Yes);
    EXPECT_EQ(model.registerPeriod(), Model::RegisterResult::Closed);
    EXPECT_TRUE(model.registered());
    EXPECT_EQ(QDir(dat()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"2024"});
    EXPECT_TRUE(QFileInfo::exists(dat("2024") + "/KamokuTable.dat"));
}

TEST_F(InitialSetupTest, UnusableEntriesAreRefusedBeforeAnyQuestion) {
    struct Case {
        const char* what;
        QString org1;
        QString org2;
        QDate end;
    };
    // Thirty full-width characters at two bytes each reach the 60-byte limit exactly.
    const QString full30 = QString(30, QChar(0x3042)); // 60 bytes: accepted
    // Each case breaks one limit: 61 bytes in the first name, 31 full-width characters in the
    // second, a character with no Shift-JIS form, and an end before the start. Each must be
    // refused with a single OK prompt.
    const Case cases[] = {
        {"org 1 of 61 bytes", full30 + "a", "", {}},
        {"org 2 of 31 full-width", "", QString(31, QChar(0x3042)), {}},
        {"not in Shift-JIS", QStringLiteral("会\U0001F600"), "", {}},
        {"end before start", "", "", QDate(2024, 3, 31)},
    };
    for (const Case& c : cases) {
        prompter.clear();
        // A new model per case, so that no entry carries over from the previous one.
        Model m(ctx);
        m.activate(QDate(2024, 3, 10));
        m.setStart(QDate(2024, 4, 1));
        if (c.end.isValid())
            m.setEnd(c.end);
        m.setOrgName1(c.org1);
        m.setOrgName2(c.org2);
        EXPECT_EQ(m.registerPeriod(), Model::RegisterResult::Stay) << c.what;
        ASSERT_EQ(prompter.prompts().size(), 1) << c.what;
        EXPECT_EQ(prompter.prompts()[0].buttons, Buttons::Ok) << c.what;
    }

    prompter.clear();
    // The control case: the 60-byte name passes the checks and reaches the period question, which
    // is answered No.
    prompter.push(Answer::No);
    Model m(ctx);
    m.activate(QDate(2024, 3, 10));
    m.setStart(QDate(2024, 4, 1));
    m.setOrgName1(full30);
    EXPECT_EQ(m.registerPeriod(), Model::RegisterResult::Closed);
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_EQ(prompter.prompts()[0].text, kQuestion2024);
}

TEST_F(InitialSetupTest, FailedRegistrationLeavesTheSettingsAsTheyWere) {
    // A file where the "dat" folder belongs: the data set folder cannot be made.
    QFile blocker(dat());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    prompter.push(Answer::Yes);
    // Any exception is accepted; what matters is that the settings in memory and on disk stay as
    // they were.
    EXPECT_ANY_THROW(picked().registerPeriod());
    EXPECT_FALSE(model.registered());
    EXPECT_EQ(ctx.Seti.PeriodStart, 0);
    EXPECT_EQ(ctx.Seti.DataSetName, QString());
    EXPECT_TRUE(ctx.Periods.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(kankyo()));
}

} // namespace

TEST_F(InitialSetupTest, AnOldEngineSettingsTableLeadsToTheSetUpAndIsLeftAlone) {
    // A settings table in an older format, its header followed by 2000 filler bytes, placed where
    // the start-up looks for it.
    const QByteArray oldTable = QByteArray("DBISAM\x00\x03", 8) + QByteArray(2000, '\x01');
    {
        QFile f(dir.filePath("KankyoTable.dat"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(oldTable);
    }
    sora::Startup startup;
    int setUps = 0;
    // The callback runs the set-up with its own prompter answering Yes, then puts the test
    // prompter back so that the start-up's own notice is recorded there.
    const auto r = startup.firstActivation(ctx, [&] {
        ++setUps;
        sora::ScriptedPrompter yes({Answer::Yes});
        ctx.setPrompter(&yes);
        Model m(ctx);
        m.activate(QDate(2024, 3, 10));
        m.setStart(QDate(2024, 4, 1));
        m.registerPeriod();
        ctx.setPrompter(&prompter);
        return m.registered();
    });
    ASSERT_EQ(r.outcome, sora::Startup::Outcome::Running) << r.error.toStdString();
    EXPECT_EQ(setUps, 1);
    // Exactly one notice, naming the old file, is shown; the old table is left byte for byte as it
    // was, and no backup is made.
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_TRUE(prompter.prompts()[0].text.contains("KankyoTable.dat"));
    QFile f(dir.filePath("KankyoTable.dat"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), oldTable);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("DataBak")));

    // Once the period is registered the old file is no longer looked at.
    ctx.books.endSession();
    prompter.clear();
    sora::AppContext next(dir.path(), &prompter);
    sora::Startup again;
    // No set-up callback is given, because with a period registered the start-up should reach
    // Running without one and ask nothing.
    EXPECT_EQ(again.firstActivation(next, nullptr).outcome, sora::Startup::Outcome::Running);
    EXPECT_TRUE(prompter.prompts().isEmpty());
}
