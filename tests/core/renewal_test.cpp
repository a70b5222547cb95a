#include "books/core/caches.h"
#include "books/core/context.h"
#include "books/core/dates.h"
#include "books/core/ini.h"
#include "books/core/journalsum.h"
#include "books/core/settings.h"
#include "books/core/textfile.h"
#include "cli/cli.h"
#include "core/books_rows.h"
#include "core/fixture.h"
#include "maintenance/core/renewal.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QMap>

#include <cerrno>

#include <stdexcept>

using namespace sora;

namespace {

using soratest::accountId;
using soratest::addRow;
using soratest::departmentId;
using soratest::setOpening;

// Every file below a folder with its bytes.
QMap<QString, QByteArray> snapshot(const QString& folder) {
    QMap<QString, QByteArray> out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            out.insert(QDir(folder).relativeFilePath(path), f.readAll());
    }
    return out;
}

// The files that differ between two snapshots (missing on either side, or other bytes).
QStringList changedFiles(const QMap<QString, QByteArray>& before,
                         const QMap<QString, QByteArray>& after) {
    QStringList out;
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (after.value(it.key(), "<none>") != it.value())
            out << it.key();
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (!before.contains(it.key()))
            out << it.key();
    return out;
}

QDate day(int yyyymmdd) {
    return QDate(yyyymmdd / 10000, yyyymmdd / 100 % 100, yyyymmdd % 100);
}

// Books of period 1 (2024-04-01 … 2025-03-31, data "2024", fiscal year 6) with a settings file,
// opening balances per kind and a year of rows worked out by hand:
//
//   kind 1: cash 100,000 = net property 100,000; kind 2: cash 40,000 = payable 10,000 + net
//   property 30,000. In the period (kind 1 unless said): cash receives 50,000 of fees, pays
//   25,000 of costs and 5,000 of the payable (cash credit 30,000); costs of 20,000 are owed to
//   the payable; the shop department (kind 2) takes 7,000 of fees in cash. Not counted: a
//   trashed row, a row before the period and two rows after its end (one trashed).
struct RenewalBooks : soratest::BooksFixture {
    int cash = 1, payable = 0, net = 0, carried = 0, fee = 0, cost = 0, shop = 0;

    explicit RenewalBooks(bool unified = false) {
        ctx.Seti.FiscalYear = 6;
        WriteInitialSettings(ctx, false);
        if (unified)
            WriteIni(ctx.path(files::KankyoSet), "1", "貸借統一", "1");
        LoadSettings(ctx);
        loadCaches();
        payable = accountId(ctx, "未払金");
        net = accountId(ctx, "正味財産");
        carried = accountId(ctx, "前期繰越収支差額");
        fee = accountId(ctx, "会費収入");
        cost = accountId(ctx, "消耗品費");
        shop = departmentId(ctx, "物品販売事業");
        Database& db = ctx.books.db();
        setOpening(db, cash, {100000, 40000});
        setOpening(db, payable, {0, 10000});
        setOpening(db, net, {100000, 30000});
        setOpening(db, fee, {999});  // income: kept as it is
        setOpening(db, cost, {555}); // expenditure: not written
        addRow(db, 20240410, 0, cash, fee, 50000);
        addRow(db, 20240420, 0, cost, cash, 25000);
        addRow(db, 20240425, 0, payable, cash, 5000);
        addRow(db, 20240430, 0, cost, payable, 20000);
        addRow(db, 20240505, shop, cash, fee, 7000);
        addRow(db, 20240506, 0, cash, fee, 999, true);
        addRow(db, 20240331, 0, cash, fee, 888);
        addRow(db, 20250405, 0, cash, fee, 777);
        addRow(db, 20250410, 0, cash, fee, 666, true);
        // The books as the program leaves them between actions: closed once (which records the
        // checked files) and opened again.
        ctx.books.endSession();
        OpenBooks(ctx);
        loadCaches();
    }
    ~RenewalBooks() { SetRenewalFault({}); }

    QString file(const QString& relative) const { return dir.filePath(relative); }
    QString settingsText() const { return ReadText(ctx.path(files::KankyoSet)); }
};

const QString kDoneMessage = QStringLiteral("開始年月日 2025年04月01日(会期2)に更新が完了しました");

} // namespace

TEST(Renewal, ProposedNameAndPageTexts) {
    struct Case {
        const char* name;
        int today;
        const char* want;
    };
    const Case cases[] = {
        {"2024", 20250410, "2025"}, {"2025", 20240401, "2026"}, {"2026", 20241231, ""},
        {"2000", 20250410, ""},     {"2001", 20250410, "2002"}, {"20245", 20250410, ""},
        {"2024a", 20250410, ""},    {"a2024", 20250410, ""},    {"令和6", 20250410, ""},
        {"", 20250410, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProposedRenewalName(c.name, day(c.today)), c.want) << c.name << " " << c.today;

    Seti_r s;
    s.PeriodStart = 20240401;
    s.PeriodEnd = 20250331;
    s.NextPeriodStart = 20250401;
    EXPECT_EQ(RenewalMemoText(s),
              "年次更新\r\n現在の会計期間\r\n 2024年04月01日～2025年03月31日\r\n\r\n"
              "※実行ボタンをクリックすると、下の期間に更新されます\r\n\r\n"
              "更新後の会計期間\r\n 2025年04月01日～2026年03月31日\r\n\r\n");

    // the cancel is offered before the end, in the first two months of the period
    s.PeriodStart = 20250401;
    s.PeriodEnd = 20260331;
    EXPECT_TRUE(RenewalCancelOffered(s, day(20250320))); // renewed early
    EXPECT_TRUE(RenewalCancelOffered(s, day(20250401)));
    EXPECT_TRUE(RenewalCancelOffered(s, day(20250531)));
    EXPECT_FALSE(RenewalCancelOffered(s, day(20250601)));
    s.PeriodEnd = 20250415; // a short period: not on or after its last day
    EXPECT_FALSE(RenewalCancelOffered(s, day(20250415)));
}

TEST(Renewal, RefusalsAndQuestionsChangeNothing) {
    RenewalBooks f;
    ASSERT_TRUE(QDir().mkpath(f.file("dat/taken")));
    const auto before = snapshot(f.dir.path());
    struct Case {
        const char* label;
        QString name;
        int today;
        QVector<Answer> answers;
        QString lastText;
        QString lastCaption;
        int prompts;
    };
    const Case cases[] = {
        {"empty name", "", 20250410, {}, "データパス名を入力してください", "確認", 1},
        {"folder there", "taken", 20250410, {}, "同じデータパス名があります。", "確認", 1},
        {"folder there, other case",
         "TAKEN",
         20250410,
         {},
         "同じデータパス名があります。",
         "確認",
         1},
        {"name of a period", "2024", 20250410, {}, "同じデータパス名があります。", "確認", 1},
        {"not a folder name",
         "a/b",
         20250410,
         {},
         "データパス名「a/b」はフォルダ名に使えません",
         "確認",
         1},
        {"answered No", "2025", 20250410, {Answer::No}, "年次更新を実行しますか", "実行確認", 1},
        {"early, answered No",
         "2025",
         20250331,
         {Answer::Yes, Answer::No},
         "期間途中ですが年次更新してもいいですか",
         "更新確認",
         2},
    };
    for (const Case& c : cases) {
        f.prompter.clear();
        for (Answer a : c.answers)
            f.prompter.push(a);
        EXPECT_FALSE(RenewFiscalYear(f.ctx, c.name, day(c.today))) << c.label;
        ASSERT_EQ(f.prompter.prompts().size(), c.prompts) << c.label;
        EXPECT_EQ(f.prompter.lastText(), c.lastText) << c.label;
        EXPECT_EQ(f.prompter.prompts().last().caption, c.lastCaption) << c.label;
    }
    // the empty name is told with Yes and No, either of which stops
    f.prompter.clear();
    f.prompter.push(Answer::Yes);
    EXPECT_FALSE(RenewFiscalYear(f.ctx, " ", day(20250410)));
    EXPECT_EQ(f.prompter.prompts().first().buttons, Buttons::YesNo);
    EXPECT_EQ(changedFiles(before, snapshot(f.dir.path())), QStringList());
    EXPECT_EQ(f.ctx.Seti.CurrentPeriod, 1);
}

TEST(Renewal, RefusedWhenOneKindIsUnbalancedByOneYen) {
    RenewalBooks f;
    setOpening(f.ctx.books.db(), f.cash, {100000, 40001});
    f.loadCaches();
    const auto before = snapshot(f.dir.path());
    f.prompter.push(Answer::Yes);
    EXPECT_FALSE(RenewFiscalYear(f.ctx, "2025", day(20250410)));
    ASSERT_EQ(f.prompter.prompts().size(), 1);
    EXPECT_EQ(f.prompter.lastText(), "期首金額のバランスが取れていません");
    EXPECT_EQ(f.prompter.prompts().first().caption, "確認");
    EXPECT_EQ(changedFiles(before, snapshot(f.dir.path())), QStringList());
}

TEST(Renewal, NewPeriodSettingsAndCarriedForwardBalancesPerKind) {
    RenewalBooks f;
    const QString oldSettings = f.settingsText();
    const auto oldData = snapshot(f.file("dat/2024"));
    f.prompter.push(Answer::Yes);
    QVector<int> progress;
    ASSERT_TRUE(RenewFiscalYear(f.ctx, ProposedRenewalName(f.ctx.Seti.DataSetName, day(20250410)),
                                day(20250410),
                                [&](int percent, const QString&) { progress << percent; }));
    EXPECT_EQ(f.prompter.lastText(), kDoneMessage);
    EXPECT_EQ(f.prompter.prompts().last().caption, "更新確認");
    EXPECT_EQ(f.prompter.prompts().size(), 2); // no question about renewing early
    EXPECT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.last(), 100);

    // the new period is current, the old one closed
    const Seti_r& s = f.ctx.Seti;
    EXPECT_EQ(s.CurrentPeriod, 2);
    EXPECT_EQ(s.DataSetName, "2025");
    EXPECT_EQ(s.PeriodStart, 20250401);
    EXPECT_EQ(s.PeriodEnd, 20260331);
    EXPECT_EQ(s.NextPeriodStart, 20260401);
    EXPECT_EQ(s.FiscalYear, 7);
    ASSERT_EQ(f.ctx.Periods.size(), 2);
    EXPECT_FALSE(f.ctx.Periods[0].Updatable);
    EXPECT_FALSE(f.ctx.Periods[0].OpeningEditable);
    EXPECT_TRUE(f.ctx.Periods[1].Updatable);
    EXPECT_FALSE(f.ctx.Periods[1].OpeningEditable);
    EXPECT_EQ(f.ctx.books.datasetDir(), f.file("dat/2025"));
    QString want = oldSettings;
    want.replace("更新=可\r\n期首金額更新=可", "更新=不可\r\n期首金額更新=不可");
    want.replace("会期=1", "会期=2");
    want += "\r\n[2]\r\n開始年月日=20250401\r\n終了年月日=20260331\r\n年度=7\r\n"
            "データ=2025\r\n更新=可\r\n期首金額更新=不可\r\n貸借統一=0\r\n";
    EXPECT_EQ(f.settingsText(), want);
    EXPECT_FALSE(QFileInfo::exists(f.file("dat/.new-2025")));

    // opening balances: the worked example, per kind
    struct Case {
        int account;
        int kind;
        qint64 want;
    };
    const Case cases[] = {
        {f.cash, 1, 100000 + 50000 - 30000}, // 120,000
        {f.cash, 2, 40000 + 7000},
        {f.payable, 1, 20000 - 5000},
        {f.payable, 2, 10000},
        {f.net, 1, 120000 - 15000}, // assets − liabilities
        {f.net, 2, 47000 - 10000},
        {f.carried, 1, 0 + 120000 - (100000 + 15000)}, // this year's surplus: 50,000 − 45,000
        {f.carried, 2, 0 + 47000 - (30000 + 10000)},
        {f.fee, 1, 999},
        {f.cost, 1, 555},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OpeningBalance(f.ctx, c.account, c.kind), c.want)
            << "account " << c.account << " kind " << c.kind;
    for (int k = 1; k <= 10; ++k)
        EXPECT_EQ(f.ctx.cache.OpeningDifference[size_t(k)], 0) << k;

    // the journal holds only the rows after the old end, and its sums agree
    Database& db = f.ctx.books.db();
    EXPECT_EQ(db.count("SELECT 1 FROM SiwakeTable WHERE PASSWORDCHK=0"), 2);
    EXPECT_EQ(db.count("SELECT 1 FROM SiwakeTable WHERE PASSWORDCHK=0 AND Hizuke<20250401"), 0);
    EXPECT_EQ(db.count("SELECT 1 FROM SiwakeTable WHERE PASSWORDCHK=1"), 1);
    EXPECT_TRUE(JournalSummaryReady(f.ctx.books));
    EXPECT_EQ(db.scalar("SELECT SUM(Kensu) FROM SiwakeSum WHERE Side=0").toLongLong(), 1);
    EXPECT_EQ(BalanceAt(f.ctx, 20250406, f.cash, 1), 120000 + 777);
    // a new row gets a new id, never one of a removed row
    const qint64 maxOld = db.scalar("SELECT MAX(id_No) FROM SiwakeTable").toLongLong();
    addRow(db, 20250501, 0, f.cash, f.fee, 1);
    EXPECT_GT(db.lastInsertId(), maxOld);
    EXPECT_EQ(BalanceAt(f.ctx, 20250502, f.cash, 1), 120000 + 777 + 1);

    // the old data set is untouched
    f.ctx.books.endSession();
    EXPECT_EQ(changedFiles(oldData, snapshot(f.file("dat/2024"))), QStringList());
}

TEST(Renewal, UnifiedBalancesCarryEveryMovementIntoKindOne) {
    RenewalBooks f(true);
    f.prompter.push(Answer::Yes);
    ASSERT_TRUE(RenewFiscalYear(f.ctx, "次年度", day(20250410)));
    EXPECT_EQ(f.ctx.Seti.DataSetName, "次年度");
    EXPECT_TRUE(f.ctx.Periods[1].UnifiedBalanceSheet);
    EXPECT_TRUE(f.settingsText().endsWith("データ=次年度\r\n更新=可\r\n期首金額更新=不可\r\n"
                                          "貸借統一=1\r\n"));
    struct Case {
        int account;
        int kind;
        qint64 want;
    };
    const Case cases[] = {
        {f.cash, 1, 100000 + 50000 - 30000 + 7000},
        {f.cash, 2, 40000},
        {f.payable, 1, 15000},
        {f.payable, 2, 10000},
        {f.net, 1, 127000 - 15000},
        {f.net, 2, 40000 - 10000},
        {f.carried, 1, 127000 - (100000 + 15000)},
        {f.carried, 2, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OpeningBalance(f.ctx, c.account, c.kind), c.want)
            << "account " << c.account << " kind " << c.kind;
}

TEST(Renewal, CarriedForwardOpeningsFollowTheListOrder) {
    // Two net-property and two carried-over accounts: every one of them gets the same figure,
    // the net property's from the sum of both net-property accounts' working amounts.
    auto account = [](int cat, int id, bool debit, qint64 k1) {
        Kamokudata_Type a;
        a.KamokuBun = cat;
        a.Kamokuid = id;
        a.Taisyaku = debit;
        a.KisyuKingaku[0] = k1;
        return a;
    };
    const QVector<Kamokudata_Type> accounts{
        account(1, 1, true, 500),  account(6, 2, false, 100), account(9, 3, false, 300),
        account(9, 4, false, 100), account(10, 5, false, 7),  account(11, 6, true, 8),
        account(18, 7, false, 20), account(18, 8, false, 30),
    };
    const QVector<PeriodMovement> moves{
        {1, 1, 1000, 0}, // cash in
        {5, 1, 0, 1000}, // from income: not carried (category 10)
        {1, 3, 0, 200},  // kind 3
        {6, 3, 200, 0},  // cost (category 11): not carried
        {99, 1, 5, 5},   // unknown account: skipped
        {2, 11, 0, 50},  // a kind beyond ten counts as kind 1
    };
    const QVector<NewOpening> got = CarriedForwardOpenings(accounts, moves, false);
    QMap<int, KindAmounts> byId;
    for (const NewOpening& o : got)
        byId.insert(o.account, o.amounts);
    EXPECT_EQ(byId.keys(), (QList<int>{1, 2, 3, 4, 5, 7, 8}));
    EXPECT_EQ(byId[1][0], 1500);
    EXPECT_EQ(byId[1][2], -200);
    EXPECT_EQ(byId[2][0], 150);
    EXPECT_EQ(byId[3][0], 1500 - 150);
    EXPECT_EQ(byId[4][0], 1500 - 150);
    EXPECT_EQ(byId[3][2], -200);
    EXPECT_EQ(byId[5][0], 7);
    // carried: both carried-over accounts (50) + assets − (net working 400 + liabilities 150)
    EXPECT_EQ(byId[7][0], 50 + 1500 - (400 + 150));
    EXPECT_EQ(byId[8][0], byId[7][0]);
}

TEST(Renewal, AFailureAtAnyStepLeavesBooksAndSettingsAsTheyWere) {
    const QStringList steps{"copy",  "carry-forward", "remove-old", "check",
                            "place", "settings",      "reopen",     "settings-write"};
    for (const QString& step : steps) {
        RenewalBooks f;
        const auto before = snapshot(f.dir.path());
        const qint64 rows = f.ctx.books.db().count("SELECT 1 FROM SiwakeTable");
        if (step == "settings-write")
            SetWriteFault([](const QString& path, WriteStep s) {
                return path.endsWith("KankyoSet.ini") && s == WriteStep::Rename ? ENOSPC : 0;
            });
        else
            SetRenewalFault([step](const QString& at) {
                if (at == step)
                    throw FileError("injected at " + at);
            });
        f.prompter.push(Answer::Yes);
        EXPECT_ANY_THROW(RenewFiscalYear(f.ctx, "2025", day(20250410))) << step.toStdString();
        SetRenewalFault({});
        SetWriteFault({});

        EXPECT_EQ(f.ctx.Seti.CurrentPeriod, 1) << step.toStdString();
        EXPECT_EQ(f.ctx.Seti.DataSetName, "2024") << step.toStdString();
        EXPECT_EQ(f.ctx.Periods.size(), 1) << step.toStdString();
        EXPECT_EQ(OpeningBalance(f.ctx, f.cash, 1), 100000) << step.toStdString();
        EXPECT_EQ(f.ctx.books.datasetDir(), f.file("dat/2024")) << step.toStdString();
        EXPECT_EQ(f.ctx.books.db().count("SELECT 1 FROM SiwakeTable"), rows) << step.toStdString();
        f.ctx.books.endSession();
        EXPECT_EQ(changedFiles(before, snapshot(f.dir.path())), QStringList())
            << step.toStdString();

        // and the renewal succeeds afterwards
        f.ctx.books.ensureActive();
        f.prompter.push(Answer::Yes);
        EXPECT_TRUE(RenewFiscalYear(f.ctx, "2025", day(20250410))) << step.toStdString();
        EXPECT_EQ(f.ctx.Seti.CurrentPeriod, 2) << step.toStdString();
    }
}

TEST(Renewal, SettingsThatCannotBeTakenBackKeepTheNewDataSet) {
    // The new books fail to open and the settings file cannot get its old bytes back: it names
    // the new period, so the new data set must stay where it names it.
    RenewalBooks f;
    SetRenewalFault([](const QString& at) {
        if (at != "reopen")
            return;
        SetWriteFault([](const QString& path, WriteStep) {
            return path.endsWith("KankyoSet.ini") ? ENOSPC : 0;
        });
        throw FileError("injected");
    });
    f.prompter.push(Answer::Yes);
    EXPECT_ANY_THROW(RenewFiscalYear(f.ctx, "2025", day(20250410)));
    SetRenewalFault({});
    SetWriteFault({});
    EXPECT_TRUE(f.settingsText().contains("データ=2025"));
    EXPECT_TRUE(QFileInfo::exists(f.file("dat/2025/SiwakeTable.dat")));
    EXPECT_EQ(f.ctx.Seti.CurrentPeriod, 2);
    EXPECT_EQ(f.ctx.books.datasetDir(), f.file("dat/2025"));
}

TEST(Renewal, CancelRestoresThePreviousPeriod) {
    RenewalBooks f;
    const QString oldSettings = f.settingsText();
    f.prompter.push(Answer::Yes);
    ASSERT_TRUE(RenewFiscalYear(f.ctx, "2025", day(20250410)));
    addRow(f.ctx.books.db(), 20250420, 0, f.cash, f.fee, 4242); // work of the new period
    f.ctx.books.endSession(); // records the files checked, as between two actions
    f.ctx.books.ensureActive();

    // refusals: outside the first two months, an answer No
    const auto renewed = snapshot(f.dir.path());
    f.prompter.clear();
    EXPECT_FALSE(CancelRenewal(f.ctx, day(20250601)));
    EXPECT_EQ(f.prompter.lastText(), "年次更新の取り消しは、会期の初めの２か月の間だけできます");
    f.prompter.push(Answer::No);
    EXPECT_FALSE(CancelRenewal(f.ctx, day(20250520)));
    EXPECT_EQ(f.prompter.prompts().last().defaultAnswer, Answer::No);
    f.ctx.books.endSession();
    EXPECT_EQ(changedFiles(renewed, snapshot(f.dir.path())), QStringList());

    // a failure at any step changes nothing
    for (const QString step : {"place", "settings", "reopen"}) {
        f.ctx.books.ensureActive();
        SetRenewalFault([step](const QString& at) {
            if (at == step)
                throw FileError("injected");
        });
        f.prompter.push(Answer::Yes);
        EXPECT_ANY_THROW(CancelRenewal(f.ctx, day(20250520))) << step.toStdString();
        SetRenewalFault({});
        EXPECT_EQ(f.ctx.Seti.CurrentPeriod, 2);
        f.ctx.books.endSession();
        EXPECT_EQ(changedFiles(renewed, snapshot(f.dir.path())), QStringList())
            << step.toStdString();
    }

    f.ctx.books.ensureActive();
    f.prompter.clear();
    f.prompter.push(Answer::Yes);
    QString movedTo;
    ASSERT_TRUE(CancelRenewal(f.ctx, day(20250520), &movedTo));
    ASSERT_EQ(f.prompter.prompts().size(), 3);
    EXPECT_EQ(f.prompter.prompts()[1].text, "年度更新キャンセルが完了しました\r\n"
                                            "ソラマメ会計を終了します\r\n"
                                            "終了後にソラマメ会計を起動してください。");
    EXPECT_EQ(f.ctx.Seti.CurrentPeriod, 1);
    EXPECT_EQ(f.ctx.Seti.DataSetName, "2024");
    EXPECT_EQ(f.ctx.Seti.PeriodStart, 20240401);
    EXPECT_EQ(f.ctx.Periods.size(), 1);
    EXPECT_EQ(f.ctx.books.datasetDir(), f.file("dat/2024"));
    EXPECT_EQ(OpeningBalance(f.ctx, f.cash, 1), 100000);
    EXPECT_EQ(f.ctx.books.db().count("SELECT 1 FROM SiwakeTable WHERE PASSWORDCHK=0"), 9);
    // the settings are those before the renewal, the old period's flags as the renewal left them
    QString want = oldSettings;
    want.replace("更新=可\r\n期首金額更新=可", "更新=不可\r\n期首金額更新=不可");
    EXPECT_EQ(f.settingsText(), want + "\r\n");
    // the cancelled data set is kept among the backups, with the new period's work
    EXPECT_FALSE(QFileInfo::exists(f.file("dat/2025")));
    EXPECT_TRUE(movedTo.startsWith(f.file("DataBak/2025/")));
    EXPECT_TRUE(QFileInfo::exists(movedTo + "/SiwakeTable.dat"));
    Database kept;
    kept.open(movedTo + "/SiwakeTable.dat", true);
    EXPECT_EQ(kept.count("SELECT 1 FROM SiwakeTable WHERE Kari_KingakuC=4242"), 1);

    // nothing left to cancel
    f.prompter.clear();
    EXPECT_FALSE(CancelRenewal(f.ctx, day(20240510)));
    EXPECT_EQ(f.prompter.lastText(), "取り消せる年次更新がありません");
}

namespace {

struct CliRun {
    int rc = 0;
    QString out, err;
};

CliRun cli(const QString& home, const QStringList& args) {
    CliRun r;
    QTextStream out(&r.out);
    QTextStream err(&r.err);
    r.rc = RunCli(QStringList{"--home", home} + args, out, err, QDir::currentPath());
    out.flush();
    err.flush();
    return r;
}

QString field(const QString& text, const QString& key) {
    for (const QString& line : text.split('\n'))
        if (line.startsWith(key + ": "))
            return line.mid(key.size() + 2);
    return QString();
}

} // namespace

TEST(Renewal, CommandLineRenewAndCancel) {
    // A period that ended yesterday at the latest, so that the renewed one begins this month
    // and its renewal may be cancelled today.
    QTemporaryDir home;
    soratest::CopySeedFiles(home.path());
    const QDate today = QDate::currentDate();
    const QDate newStart(today.year(), today.month(), 1);
    const QDate oldStart = newStart.addYears(-1);
    const QString name = QString::number(oldStart.year());
    ASSERT_EQ(cli(home.path(), {"init", "--start", oldStart.toString("yyyyMMdd")}).rc, 0);
    {
        AppContext ctx(home.path());
        LoadSettings(ctx);
        OpenBooks(ctx);
        LoadAccounts(ctx);
        Database& db = ctx.books.db();
        const int net = accountId(ctx, "正味財産");
        setOpening(db, 1, {1000});
        setOpening(db, net, {1000});
        addRow(db, IntFromDate(oldStart.addDays(3)), 0, 1, net, 234);
    }

    CliRun r = cli(home.path(), {"renew"});
    EXPECT_EQ(r.rc, 1);
    EXPECT_TRUE(r.err.contains("年次更新を実行しますか")) << r.err.toStdString();
    EXPECT_EQ(field(cli(home.path(), {"info"}).out, "period"), "1");

    r = cli(home.path(), {"renew", "--yes"});
    ASSERT_EQ(r.rc, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("に更新が完了しました")) << r.err.toStdString();
    const QString info = cli(home.path(), {"info"}).out;
    EXPECT_EQ(field(info, "period"), "2");
    EXPECT_EQ(field(info, "dataset"), QString::number(oldStart.year() + 1));
    EXPECT_EQ(field(info, "start"), newStart.toString("yyyyMMdd"));
    EXPECT_EQ(field(info, "journal"), "0");
    const QString tb = cli(home.path(), {"report", "trial-balance", "--month", "1", "--csv"}).out;
    EXPECT_TRUE(tb.contains("1234")) << tb.toStdString(); // cash 1,000 + 234 carried forward

    // a second renewal under a name that is there is refused with the page's message
    r = cli(home.path(), {"renew", "--yes", "--name", name});
    EXPECT_EQ(r.rc, 1);
    EXPECT_TRUE(r.err.contains("同じデータパス名があります。")) << r.err.toStdString();

    r = cli(home.path(), {"cancel-renewal"});
    EXPECT_EQ(r.rc, 1);
    r = cli(home.path(), {"cancel-renewal", "--yes"});
    ASSERT_EQ(r.rc, 0) << r.err.toStdString();
    EXPECT_EQ(field(cli(home.path(), {"info"}).out, "period"), "1");
    EXPECT_EQ(field(cli(home.path(), {"info"}).out, "dataset"), name);
}
