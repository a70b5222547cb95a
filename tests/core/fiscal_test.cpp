// The fiscal set of the current period and its opening balances: registration and the rename of
// the data set, the unified balance option, the opening-balance rows with their totals, and the
// commands "opening" and "period".

#include "core/fixture.h"

#include "books/core/ini.h"
#include "books/core/settings.h"
#include "books/core/textfile.h"
#include "cli/cli.h"
#include "settings/core/fiscal.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <cerrno>

using namespace sora;

namespace {

using OpeningRow = OpeningBalanceModel::Row;
using RowKind = OpeningBalanceModel::RowKind;
using SetResult = OpeningBalanceModel::SetResult;

// Books of period 1 with the settings file the initial set-up writes, and the caches loaded.
struct FiscalBooks : soratest::BooksFixture {
    // Year 6 goes into the settings before WriteInitialSettings runs and into period 1 after it.
    // OpeningEditable starts true so the opening-balance tests begin editable. loadCaches runs
    // last, so the account cache holds the books the base fixture opened.
    FiscalBooks() {
        ctx.Seti.FiscalYear = 6;
        WriteInitialSettings(ctx, false);
        ctx.Periods[0].FiscalYear = 6;
        ctx.Periods[0].OpeningEditable = true;
        loadCaches();
    }
    // Clears any write-fault hook a test installed, so a test that fails or throws before clearing
    // it does not leave the hook active for the next fixture.
    ~FiscalBooks() { SetWriteFault({}); }

    QString settingsFile() const { return ctx.path(files::KankyoSet); }
    // Reads one key of the settings file, by default from section "1", the section that holds
    // period 1's values such as 開始年月日 and 貸借統一.
    QString ini(const QString& key, const QString& section = QStringLiteral("1")) const {
        return ReadIni(settingsFile(), section, key);
    }
    // Searches the loaded account cache, so loadCaches must have run first. An unknown name throws
    // instead of returning an id that would make later queries silently match nothing.
    int account(const QString& name) const {
        for (const Kamokudata_Type& a : ctx.cache.accounts)
            if (a.KamokuName == name)
                return a.Kamokuid;
        throw std::runtime_error("no account " + name.toStdString());
    }
    // Writes the amount straight into column KisyuKingaku_<kind>, bypassing the models, then
    // reloads the account cache so models built or rebuilt afterwards see it. For example,
    // opening(cash, 2, 100) sets KisyuKingaku_2 of cash to 100.
    void opening(int id, int kind, qint64 amount) {
        ctx.books.ExecSql(QStringLiteral("UPDATE KamokuTable SET KisyuKingaku_%1=?1 "
                                         "WHERE Kamokuid=?2")
                              .arg(kind),
                          {amount, id});
        LoadAccounts(ctx);
    }
    // Reads from the database, not the cache, so a test checks what was really stored,
    // independently of what the model keeps in memory.
    qint64 stored(int id, int kind) {
        return ctx.books.db()
            .scalar(QStringLiteral("SELECT KisyuKingaku_%1 FROM KamokuTable WHERE Kamokuid=?1")
                        .arg(kind),
                    {id})
            .toLongLong();
    }
};

// Returns the index of the first row of that kind, or -1 if there is none. The tests use it for
// the single total, difference and carried-over rows.
int FindRow(const OpeningBalanceModel& m, RowKind kind) {
    for (int i = 0; i < m.rows().size(); ++i)
        if (m.rows().at(i).kind == kind)
            return i;
    return -1;
}

} // namespace

// ------------------------------------------------------------------------- opening-balance rows

TEST(OpeningBalances, RowsTotalsAndDifference) {
    FiscalBooks b;
    const int cash = b.account(QStringLiteral("現金"));
    const int loan = b.account(QStringLiteral("短期借入金"));
    OpeningBalanceModel m(b.ctx);
    m.rebuild();

    // Accounts of categories 1..9 in list order, then the three closing rows.
    const QVector<OpeningRow>& rows = m.rows();
    // At least one account row must come before the three closing rows.
    ASSERT_GE(rows.size(), 4);
    EXPECT_EQ(rows.at(0).accountId, cash);
    int previousCategory = 0;
    // Every row before the last three is an account row whose category lies in 1..9 and never
    // decreases, so account rows come grouped by category.
    for (int i = 0; i < rows.size() - 3; ++i) {
        EXPECT_EQ(rows.at(i).kind, RowKind::Account);
        EXPECT_GE(rows.at(i).category, previousCategory);
        EXPECT_LE(rows.at(i).category, 9);
        previousCategory = rows.at(i).category;
    }
    // The three closing rows are, in this order, the total, the difference and the carried-over
    // balance.
    EXPECT_EQ(rows.at(rows.size() - 3).name, QStringLiteral("合  計"));
    EXPECT_EQ(rows.at(rows.size() - 2).name, QStringLiteral("差  額"));
    EXPECT_EQ(rows.last().name, QStringLiteral("前期繰越収支差額"));
    // Unlike the total and difference rows, the carried-over row is backed by a real account, so
    // its amount can be stored.
    EXPECT_GT(rows.last().accountId, 0);
    // There is one tab for each of the two department kinds in the fixture's caches.
    EXPECT_TRUE(m.tabsVisible());
    EXPECT_EQ(m.tabNames().size(), 2);

    const int total = FindRow(m, RowKind::Total);
    const int diff = FindRow(m, RowKind::Difference);
    struct Case {
        qint64 cash, loan;
        QString total1, total2, diff1, diff2;
    };
    // The cases cover zero, a larger debit, a larger credit and equal sides. Totals print with
    // separators, and zero prints "0". The difference appears only under the larger side:
    // 1,000,000 against 400,000 gives "600,000" in column 1, and 300 against 1,300 gives "1,000"
    // in column 2. A zero difference leaves both cells empty.
    const Case cases[] = {
        {0, 0, "0", "0", "", ""},
        {1000000, 400000, "1,000,000", "400,000", "600,000", ""},
        {300, 1300, "300", "1,300", "", "1,000"},
        {2500, 2500, "2,500", "2,500", "", ""}, // equal: no difference at all
    };
    for (const Case& c : cases) {
        b.opening(cash, 1, c.cash);
        b.opening(loan, 1, c.loan);
        // The model is rebuilt after each write so its rows and totals follow the reloaded cache.
        m.rebuild();
        EXPECT_EQ(m.cellText(total, 1), c.total1);
        EXPECT_EQ(m.cellText(total, 2), c.total2);
        EXPECT_EQ(m.cellText(diff, 1), c.diff1) << c.cash << " " << c.loan;
        EXPECT_EQ(m.cellText(diff, 2), c.diff2) << c.cash << " " << c.loan;
        // An account shows its amount on its own side only.
        EXPECT_EQ(m.cellText(m.rowOfAccount(cash), 2), QString());
        EXPECT_EQ(m.cellText(m.rowOfAccount(loan), 1), QString());
    }

    // Another kind shows its own amounts.
    b.opening(cash, 2, 777);
    // Switching to kind 2 shows kind-2 amounts without a separate rebuild. Cash at 777 with
    // nothing on the credit side gives a difference of 777 on the debit side. There is no third
    // tab to select.
    ASSERT_TRUE(m.selectKind(2));
    EXPECT_EQ(m.cellText(m.rowOfAccount(cash), 1), QStringLiteral("777"));
    EXPECT_EQ(m.cellText(diff, 1), QStringLiteral("777"));
    EXPECT_FALSE(m.selectKind(3));
}

TEST(OpeningBalances, TypedAmountsAreReadAsTheSlipFormReadsThem) {
    FiscalBooks b;
    const int cash = b.account(QStringLiteral("現金"));
    b.opening(cash, 1, 5000);
    OpeningBalanceModel m(b.ctx);
    m.rebuild();
    const int row = m.rowOfAccount(cash);
    // Only the account's own side (debit for cash) can be edited. The total and difference rows
    // are never editable.
    ASSERT_TRUE(m.cellEditable(row, 1));
    EXPECT_FALSE(m.cellEditable(row, 2));
    EXPECT_FALSE(m.cellEditable(FindRow(m, RowKind::Total), 1));
    EXPECT_FALSE(m.cellEditable(FindRow(m, RowKind::Difference), 1));

    struct Case {
        QString text;
        SetResult result;
        qint64 stored;
        QString message;
    };
    // The cases run in order on the same cell, so each expected stored value is whatever the
    // previous case left. Full-width digits and commas give 12000. The 14- and 15-character texts
    // are Restored with no message, even though the digits of the second are a smaller number than
    // thirteen nines. A non-digit is Refused with a prompt. In all three of those cases 12000
    // stays. Thirteen nines are stored, and an empty text stores 0.
    const Case cases[] = {
        {"1,234,567", SetResult::Stored, 1234567, ""},
        {"１２，０００", SetResult::Stored, 12000, ""},
        {"12345678901234", SetResult::Restored, 12000, ""}, // 14 characters: the old value stays
        {"1,234,567,890,1", SetResult::Restored, 12000, ""},
        {"12a", SetResult::Refused, 12000, "金額は数字で入力してください"},
        {"9999999999999", SetResult::Stored, 9999999999999, ""},
        {"", SetResult::Stored, 0, ""},
    };
    for (const Case& c : cases) {
        // Clearing the prompter first means lastText shows only this case's message, and stays
        // empty when no prompt was shown.
        b.prompter.clear();
        EXPECT_EQ(m.setAmount(row, 1, c.text), c.result) << c.text.toStdString();
        EXPECT_EQ(b.stored(cash, 1), c.stored) << c.text.toStdString();
        // setAmount updates the cached account as well as the database. Index 0 of KisyuKingaku
        // holds kind 1.
        EXPECT_EQ(b.ctx.cache.accounts.at(AccountIndex(b.ctx, cash)).KisyuKingaku[0], c.stored);
        EXPECT_EQ(b.prompter.lastText(), c.message);
    }

    // The carried-over row writes the category-18 account, a deficit too; kind 2 its own column.
    const int carried = FindRow(m, RowKind::CarriedOver);
    ASSERT_TRUE(m.selectKind(2));
    EXPECT_EQ(m.setAmount(carried, 2, QStringLiteral("-3,000")), SetResult::Stored);
    EXPECT_EQ(b.stored(m.rows().at(carried).accountId, 2), -3000);
    EXPECT_EQ(m.cellText(carried, 2), QStringLiteral("-3,000"));
    EXPECT_EQ(b.stored(m.rows().at(carried).accountId, 1), 0);
}

TEST(OpeningBalances, NothingIsEditableInAClosedPeriodOrWithLockedBalances) {
    // Variant 0 closes the period (DataEditable false). Variant 1 locks the opening balances
    // (OpeningEditable false). Either one makes every cell read-only and makes setAmount return
    // NotEditable without writing anything.
    for (int variant = 0; variant < 2; ++variant) {
        FiscalBooks b;
        if (variant == 0)
            b.ctx.Seti.DataEditable = false;
        else
            b.ctx.Periods[0].OpeningEditable = false;
        const int cash = b.account(QStringLiteral("現金"));
        OpeningBalanceModel m(b.ctx);
        m.rebuild();
        EXPECT_FALSE(m.editable());
        for (int r = 0; r < m.rows().size(); ++r)
            for (int c = 1; c <= 2; ++c)
                EXPECT_FALSE(m.cellEditable(r, c));
        EXPECT_EQ(m.setAmount(m.rowOfAccount(cash), 1, QStringLiteral("100")),
                  SetResult::NotEditable);
        EXPECT_EQ(b.stored(cash, 1), 0);
    }
    // The page "会期設定" of a closed period changes nothing either.
    FiscalBooks b;
    b.ctx.Seti.DataEditable = false;
    // In a closed period every setter of the fiscal-set model returns false, the unify option is
    // hidden, registration is disabled, and registerPeriod stops without asking.
    FiscalSetModel f(b.ctx);
    f.fill();
    EXPECT_FALSE(f.setStart(QDate(2024, 5, 1)));
    EXPECT_FALSE(f.setDataName(QStringLiteral("x")));
    EXPECT_FALSE(f.setInputStyle(FiscalSetModel::InputStyle::SimpleInput));
    EXPECT_FALSE(f.unifyVisible());
    EXPECT_FALSE(f.registerEnabled());
    EXPECT_EQ(f.registerPeriod(), FiscalSetModel::RegisterResult::Stopped);
}

// ----------------------------------------------------------------------------- unified balances

TEST(UnifiedBalances, RefusedWhileAnotherKindHoldsOpeningBalances) {
    // A kind-2 amount on a balance-sheet account blocks unification. A single OK-only prompt
    // explains why, and nothing is changed: not the amount, not the 貸借統一 key, not the period flag.
    FiscalBooks b;
    const int cash = b.account(QStringLiteral("現金"));
    b.opening(cash, 2, 100);
    FiscalSetModel f(b.ctx);
    f.fill();
    ASSERT_TRUE(f.unifyVisible());
    EXPECT_FALSE(f.setUnified(true));
    ASSERT_EQ(b.prompter.prompts().size(), 1);
    EXPECT_EQ(b.prompter.lastText(), QStringLiteral("他の部門で期首金額の設定をしていますので\r\n"
                                                    "統一する場合は、他の部門の期首金額をクリア"
                                                    "してください"));
    EXPECT_EQ(b.prompter.prompts().first().buttons, Buttons::Ok);
    EXPECT_EQ(b.stored(cash, 2), 100);
    EXPECT_EQ(b.ini(QStringLiteral("貸借統一")), QStringLiteral("0"));
    EXPECT_FALSE(b.ctx.Periods[0].UnifiedBalanceSheet);
}

TEST(UnifiedBalances, YesMergesEveryKindIntoKindOneAndHidesTheTabs) {
    FiscalBooks b;
    const int cash = b.account(QStringLiteral("現金"));
    const int sales = b.account(QStringLiteral("会費収入"));
    b.opening(cash, 1, 1000);
    // A kind-5 amount on cash leads to the merge question instead of a refusal. The kind-2 amount
    // on sales does not trigger the refusal seen in the previous test, so that check only looks at
    // balance-sheet accounts.
    b.opening(cash, 5, 50); // a kind without departments is merged too
    b.opening(sales, 2, 9); // not a balance-sheet account: left alone
    FiscalSetModel f(b.ctx);
    f.fill();

    // No keeps everything; the question's safe answer is No.
    EXPECT_FALSE(f.setUnified(true));
    ASSERT_EQ(b.prompter.prompts().size(), 1);
    EXPECT_EQ(b.prompter.lastText(),
              QStringLiteral("他の部門の期首金額を部門１にまとめます期首金額をまとめると"
                             "部門１以外の期首金額が0になり元に戻せなくなります。"));
    EXPECT_EQ(b.prompter.prompts().first().defaultAnswer, Answer::No);
    EXPECT_EQ(b.stored(cash, 5), 50);

    // After Yes, kind 1 holds 1000 + 50 = 1050, kind 5 is zeroed, and sales keeps its 9. The
    // cache, the ini key and the period flag agree. A model built afterwards hides the tabs and
    // refuses kind 2.
    b.prompter.push(Answer::Yes);
    EXPECT_TRUE(f.setUnified(true));
    EXPECT_EQ(b.stored(cash, 1), 1050);
    EXPECT_EQ(b.stored(cash, 5), 0);
    EXPECT_EQ(b.stored(sales, 2), 9);
    EXPECT_EQ(OpeningBalance(b.ctx, cash, 1), 1050);
    EXPECT_EQ(b.ini(QStringLiteral("貸借統一")), QStringLiteral("1"));
    EXPECT_TRUE(b.ctx.Periods[0].UnifiedBalanceSheet);
    OpeningBalanceModel m(b.ctx);
    m.rebuild();
    EXPECT_FALSE(m.tabsVisible());
    EXPECT_FALSE(m.selectKind(2));

    // Clearing asks its own question and writes "0"; amounts stay.
    b.prompter.push(Answer::Yes);
    // Clearing the option only writes the key back to "0". The merged 1050 is not split back into
    // the other kinds.
    EXPECT_FALSE(f.setUnified(false));
    EXPECT_TRUE(b.prompter.lastText().startsWith(QStringLiteral("先にチェックをしている場合は")));
    EXPECT_EQ(b.ini(QStringLiteral("貸借統一")), QStringLiteral("0"));
    EXPECT_EQ(b.stored(cash, 1), 1050);
}

TEST(UnifiedBalances, AFailedSettingsWriteUndoesTheMerge) {
    FiscalBooks b;
    const int cash = b.account(QStringLiteral("現金"));
    b.opening(cash, 5, 50);
    FiscalSetModel f(b.ctx);
    f.fill();
    // Every write fails with ENOSPC at its Sync step. The merge must be rolled back with the
    // failed settings write: kind 5 keeps 50, kind 1 stays 0, and the option reads as off.
    SetWriteFault(
        [](const QString&, WriteStep step) { return step == WriteStep::Sync ? ENOSPC : 0; });
    b.prompter.push(Answer::Yes);
    EXPECT_THROW(f.setUnified(true), FileError);
    SetWriteFault({});
    EXPECT_EQ(b.stored(cash, 5), 50);
    EXPECT_EQ(b.stored(cash, 1), 0);
    EXPECT_FALSE(f.unified());
}

// ---------------------------------------------------------------------------- registering

TEST(PeriodRegistration, FirstPeriodChangesDatesYearAndName) {
    FiscalBooks b;
    FiscalSetModel f(b.ctx);
    f.fill();
    // In period 1 the dates can be edited. Registration is enabled only once something has
    // changed, here the start date.
    EXPECT_TRUE(f.datesEnabled());
    EXPECT_FALSE(f.registerEnabled());
    EXPECT_TRUE(f.setStart(QDate(2024, 1, 1)));
    EXPECT_TRUE(f.registerEnabled());
    f.setEnd(QDate(2024, 12, 31));
    f.setFiscalYear(7);

    // Cancel and No change nothing.
    for (Answer a : {Answer::Cancel, Answer::No}) {
        b.prompter.push(a);
        EXPECT_EQ(f.registerPeriod(), FiscalSetModel::RegisterResult::Stopped);
    }
    EXPECT_EQ(b.ini(QStringLiteral("開始年月日")), QStringLiteral("20240401"));

    // The prompter is cleared so the count below covers only the accepted round.
    b.prompter.clear();
    b.prompter.push(Answer::Yes);
    // One YesNoCancel confirmation lists the year and both dates. After Yes the ini gets the new
    // start, end and year, while the data name 2024 is kept. The next period starts the day after
    // the end: 20241231 gives 20250101. Registration is disabled again until the next change.
    ASSERT_EQ(f.registerPeriod(), FiscalSetModel::RegisterResult::Registered);
    ASSERT_EQ(b.prompter.prompts().size(), 1);
    EXPECT_EQ(b.prompter.prompts().first().text,
              QStringLiteral("会計年度 7年\r\n開始年月日2024年1月1日\r\n終了年月日2024年12月31日"
                             "\r\n\r\n以上の設定でデータを作成しますか"));
    EXPECT_EQ(b.prompter.prompts().first().caption, QStringLiteral("設定確認"));
    EXPECT_EQ(b.prompter.prompts().first().buttons, Buttons::YesNoCancel);
    EXPECT_EQ(b.ini(QStringLiteral("開始年月日")), QStringLiteral("20240101"));
    EXPECT_EQ(b.ini(QStringLiteral("終了年月日")), QStringLiteral("20241231"));
    EXPECT_EQ(b.ini(QStringLiteral("年度")), QStringLiteral("7"));
    EXPECT_EQ(b.ini(QStringLiteral("データ")), QStringLiteral("2024"));
    EXPECT_EQ(b.ctx.Seti.PeriodStart, 20240101);
    EXPECT_EQ(b.ctx.Seti.NextPeriodStart, 20250101);
    EXPECT_EQ(b.ctx.Periods[0].End, 20241231);
    EXPECT_FALSE(f.registerEnabled());

    // The file still loads as written.
    AppContext again(b.dir.path(), &b.prompter);
    LoadSettings(again);
    EXPECT_EQ(again.Seti.PeriodEnd, 20241231);
    EXPECT_EQ(again.Seti.FiscalYear, 7);
}

TEST(PeriodRegistration, LaterPeriodRenamesTheDataSetOnly) {
    FiscalBooks b;
    // Switching to period 2, with a copy of period 1 appended and section "2" written, makes the
    // settings describe a later period.
    b.ctx.Seti.CurrentPeriod = 2;
    KaikiType second = b.ctx.Periods[0];
    b.ctx.Periods.push_back(second);
    WriteIniValues(b.settingsFile(), QStringLiteral("2"),
                   {{QStringLiteral("開始年月日"), QStringLiteral("20240401")},
                    {QStringLiteral("終了年月日"), QStringLiteral("20250331")},
                    {QStringLiteral("年度"), QStringLiteral("6")},
                    {QStringLiteral("データ"), QStringLiteral("2024")}});
    const int cash = b.account(QStringLiteral("現金"));
    b.opening(cash, 1, 4321);

    FiscalSetModel f(b.ctx);
    f.fill();
    // In a later period the dates, the year and the unify option are closed. Only the data name
    // can change, and changing it enables registration.
    EXPECT_FALSE(f.datesEnabled());
    EXPECT_FALSE(f.unifyVisible());
    EXPECT_FALSE(f.setStart(QDate(2024, 5, 1)));
    EXPECT_FALSE(f.setFiscalYear(9));
    EXPECT_FALSE(f.registerEnabled());
    EXPECT_TRUE(f.setDataName(QStringLiteral("令和6年度")));
    EXPECT_TRUE(f.registerEnabled());

    // Two answers are queued: the first for the confirmation, the second for the rename question,
    // which is prompt 1.
    b.prompter.push(Answer::Yes);
    b.prompter.push(Answer::Yes);
    ASSERT_EQ(f.registerPeriod(), FiscalSetModel::RegisterResult::Registered);
    EXPECT_EQ(b.prompter.prompts().at(1).text, QStringLiteral("データ名を変更しますか"));
    // The folder dat/2024 becomes dat/令和6年度. Only section 2's データ changes; section 1 and the dates
    // stay. The books reopen on the renamed folder with the cash amount intact.
    const QString dat = QDir(b.dir.path()).filePath(QStringLiteral("dat"));
    EXPECT_TRUE(QFileInfo(QDir(dat).filePath(QStringLiteral("令和6年度"))).isDir());
    EXPECT_FALSE(QFileInfo::exists(QDir(dat).filePath(QStringLiteral("2024"))));
    EXPECT_EQ(b.ini(QStringLiteral("データ"), QStringLiteral("2")), QStringLiteral("令和6年度"));
    EXPECT_EQ(b.ini(QStringLiteral("データ"), QStringLiteral("1")), QStringLiteral("2024"));
    EXPECT_EQ(b.ini(QStringLiteral("開始年月日"), QStringLiteral("2")), QStringLiteral("20240401"));
    EXPECT_EQ(b.ctx.Seti.DataSetName, QStringLiteral("令和6年度"));
    // The books are open on the renamed folder.
    EXPECT_TRUE(b.ctx.books.datasetDir().endsWith(QStringLiteral("令和6年度")));
    EXPECT_EQ(b.stored(cash, 1), 4321);
}

TEST(PeriodRegistration, DataNameChecksLeaveFolderAndSettingsAsTheyWere) {
    const QString wanted = QStringLiteral("2024b");
    enum Fault { Existing, RenameFails, SettingsWriteFails };
    // Each case tries to rename to 2024b. In the first a folder of that name already exists; in
    // the second the folder rename reports failure; in the third the settings file fails at its
    // Rename step. Afterwards the settings bytes, the 2024 folder, the data name and the open
    // books must all be as before.
    for (Fault fault : {Existing, RenameFails, SettingsWriteFails}) {
        FiscalBooks b;
        const QString dat = QDir(b.dir.path()).filePath(QStringLiteral("dat"));
        if (fault == Existing)
            QDir(dat).mkdir(wanted);
        // Takes the raw bytes of the settings file before registering, for a byte-for-byte
        // comparison afterwards.
        const QByteArray before = [&] {
            QFile f(b.settingsFile());
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        FiscalSetModel f(b.ctx);
        f.fill();
        f.setDataName(wanted);
        if (fault == RenameFails)
            f.setFolderRename([](const QString&, const QString&) { return false; });
        if (fault == SettingsWriteFails)
            SetWriteFault([](const QString& path, WriteStep step) {
                return path.endsWith(QStringLiteral("KankyoSet.ini")) && step == WriteStep::Rename
                           ? ENOSPC
                           : 0;
            });
        b.prompter.push(Answer::Yes);
        b.prompter.push(Answer::Yes);
        switch (fault) {
        case Existing:
            EXPECT_EQ(f.registerPeriod(), FiscalSetModel::RegisterResult::DataNameTaken);
            EXPECT_EQ(b.prompter.lastText(),
                      QStringLiteral("同じデータ名がありますのでデータ名を変更してください"));
            break;
        case RenameFails:
            EXPECT_EQ(f.registerPeriod(), FiscalSetModel::RegisterResult::Stopped);
            EXPECT_EQ(b.prompter.lastText(), QStringLiteral("データ名の変更に失敗しました"));
            break;
        case SettingsWriteFails:
            EXPECT_THROW(f.registerPeriod(), FileError);
            SetWriteFault({});
            EXPECT_FALSE(QFileInfo::exists(QDir(dat).filePath(wanted)));
            break;
        }
        QFile after(b.settingsFile());
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), before) << fault;
        EXPECT_TRUE(QFileInfo(QDir(dat).filePath(QStringLiteral("2024"))).isDir()) << fault;
        EXPECT_EQ(b.ctx.Seti.DataSetName, QStringLiteral("2024"));
        // The books stay usable on the old folder.
        ASSERT_TRUE(b.ctx.books.isActive()) << fault;
        EXPECT_TRUE(b.ctx.books.datasetDir().endsWith(QStringLiteral("2024")));
        EXPECT_GT(b.ctx.books.db().count(QStringLiteral("SELECT * FROM KamokuTable")), 0);
    }
}

TEST(FiscalSet, InputStyleAndOrganisationNamesAreWritten) {
    FiscalBooks b;
    FiscalSetModel f(b.ctx);
    f.fill();
    // The input style is written at once as key 設定 of section 簡易編集 ("する" or "しない") and mirrored in
    // SimpleEditMode. TransferOnly is the last style set, so the reload below reads it as off.
    EXPECT_TRUE(f.setInputStyle(FiscalSetModel::InputStyle::SimpleInput));
    EXPECT_EQ(b.ini(QStringLiteral("設定"), QStringLiteral("簡易編集")), QStringLiteral("する"));
    EXPECT_TRUE(b.ctx.Seti.SimpleEditMode);
    f.setInputStyle(FiscalSetModel::InputStyle::TransferOnly);
    EXPECT_EQ(b.ini(QStringLiteral("設定"), QStringLiteral("簡易編集")), QStringLiteral("しない"));

    // Saving trims spaces around a name: " 特定非営利活動法人 " loads back without them.
    f.setOrgName1(QStringLiteral(" 特定非営利活動法人 "));
    f.setOrgName2(QStringLiteral("そらまめの会"));
    EXPECT_TRUE(f.orgNamesChanged());
    EXPECT_TRUE(f.saveOrgNames());
    AppContext again(b.dir.path(), &b.prompter);
    LoadSettings(again);
    EXPECT_EQ(again.Seti.OrgName1, QStringLiteral("特定非営利活動法人"));
    EXPECT_EQ(again.Seti.OrgName2, QStringLiteral("そらまめの会"));
    EXPECT_FALSE(again.Seti.SimpleEditMode);

    // A 31-character second name is refused with a prompt that names the field, and the saved name
    // is kept.
    f.setOrgName2(QString(31, QChar(u'あ')));
    EXPECT_FALSE(f.saveOrgNames());
    EXPECT_TRUE(b.prompter.lastText().contains(QStringLiteral("団体名2")));
    EXPECT_EQ(b.ctx.Seti.OrgName2, QStringLiteral("そらまめの会"));

    // The all-departments title reads 全ての部門 until a title is written, and then reads back what was
    // written.
    EXPECT_EQ(ReadAllDepartmentsTitle(b.ctx), QStringLiteral("全ての部門"));
    WriteAllDepartmentsTitle(b.ctx, QStringLiteral("法人全体"));
    EXPECT_EQ(ReadAllDepartmentsTitle(b.ctx), QStringLiteral("法人全体"));
}

// ------------------------------------------------------------------------------- command line

namespace {

struct CliRun {
    int rc = 0;
    QString out;
    QString err;
};

// Runs the command line in-process with --home placed in front, so every command works on the
// temporary folder. Both streams are flushed before returning so the strings hold all the output.
CliRun RunCommand(const QString& home, const QStringList& args) {
    CliRun r;
    QTextStream out(&r.out);
    QTextStream err(&r.err);
    r.rc =
        RunCli(QStringList{QStringLiteral("--home"), home} + args, out, err, QDir::currentPath());
    out.flush();
    err.flush();
    return r;
}

} // namespace

TEST(FiscalCli, OpeningSetsAndListsBalances) {
    QTemporaryDir home;
    ASSERT_EQ(RunCommand(home.path(), {"init", "--start", "20240401"}).rc, 0);

    // The amount is typed with separators and listed as plain 1234567. The total row has 0 on the
    // credit side, and the difference of 1234567 sits on the debit side.
    CliRun r = RunCommand(home.path(), {"opening", "--account", "1", "--amount", "1,234,567"});
    ASSERT_EQ(r.rc, 0) << r.err.toStdString();
    r = RunCommand(home.path(), {"opening", "--list", "--csv"});
    ASSERT_EQ(r.rc, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(lines.value(0), QStringLiteral("id,科目名,借方,貸方"));
    EXPECT_EQ(lines.value(1), QStringLiteral("1,現金,1234567,"));
    EXPECT_TRUE(lines.contains(QStringLiteral(",合  計,1234567,0")));
    EXPECT_TRUE(lines.contains(QStringLiteral(",差  額,1234567,")));

    // Refusals exit non-zero with their message; the old amount stays.
    struct Case {
        QStringList args;
        int rc;
        QString err;
    };
    // Refusals raised by the model exit with 1: a non-digit, a 14-character amount, kind 7, and
    // account 99999. Usage errors exit with 2: a missing --amount, an unknown period subcommand,
    // and --simple maybe. After all of them the cash amount is still 1234567.
    const Case cases[] = {
        {{"opening", "--account", "1", "--amount", "12x"}, 1, "金額は数字で入力してください"},
        {{"opening", "--account", "1", "--amount", "12345678901234"}, 1, "元の金額のまま"},
        {{"opening", "--account", "1", "--kind", "7", "--amount", "5"}, 1, "部門種別 7"},
        {{"opening", "--account", "99999", "--amount", "5"}, 1, "期首金額を設定する科目"},
        {{"opening", "--account", "1"}, 2, "--amount"},
        {{"period", "undo"}, 2, "period"},
        {{"period", "set", "--simple", "maybe"}, 2, "--simple"},
    };
    for (const Case& c : cases) {
        r = RunCommand(home.path(), c.args);
        EXPECT_EQ(r.rc, c.rc) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.err)) << r.err.toStdString();
    }
    r = RunCommand(home.path(), {"opening", "--list", "--csv"});
    EXPECT_TRUE(r.out.contains(QStringLiteral("1,現金,1234567,")));
}

TEST(FiscalCli, PeriodSetAsksAndWrites) {
    QTemporaryDir home;
    ASSERT_EQ(RunCommand(home.path(), {"init", "--start", "20240401"}).rc, 0);

    // Without --yes the registration's question refuses.
    CliRun r = RunCommand(home.path(), {"period", "set", "--year", "9"});
    EXPECT_EQ(r.rc, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("以上の設定でデータを作成しますか")));

    // With --yes a single call sets the end date, the data name, the simple mode and the second
    // organisation name. The folder dat/R6 exists afterwards, and info reports the new data set.
    r = RunCommand(home.path(), {"--yes", "period", "set", "--end", "20250228", "--name", "R6",
                                 "--simple", "on", "--org2", "そらまめの会"});
    ASSERT_EQ(r.rc, 0) << r.err.toStdString();
    const QString settings = QDir(home.path()).filePath(QStringLiteral("KankyoSet.ini"));
    EXPECT_EQ(ReadIni(settings, "1", QStringLiteral("終了年月日")), QStringLiteral("20250228"));
    EXPECT_EQ(ReadIni(settings, "1", QStringLiteral("データ")), QStringLiteral("R6"));
    EXPECT_EQ(ReadIni(settings, QStringLiteral("簡易編集"), QStringLiteral("設定")),
              QStringLiteral("する"));
    EXPECT_TRUE(QFileInfo(QDir(home.path()).filePath(QStringLiteral("dat/R6"))).isDir());
    r = RunCommand(home.path(), {"info"});
    EXPECT_TRUE(r.out.contains(QStringLiteral("dataset: R6")));

    // The unified option: refused while kind 2 holds a balance, then merged with --yes.
    ASSERT_EQ(
        RunCommand(home.path(), {"opening", "--account", "1", "--kind", "2", "--amount", "7"}).rc,
        0);
    // Even with --yes, a kind-2 amount blocks unification. Once it is set back to 0, the same
    // command succeeds and writes "1".
    r = RunCommand(home.path(), {"--yes", "period", "set", "--unify", "on"});
    EXPECT_EQ(r.rc, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("他の部門で期首金額の設定をしていますので")));
    ASSERT_EQ(
        RunCommand(home.path(), {"opening", "--account", "1", "--kind", "2", "--amount", "0"}).rc,
        0);
    r = RunCommand(home.path(), {"--yes", "period", "set", "--unify", "on"});
    EXPECT_EQ(r.rc, 0) << r.err.toStdString();
    EXPECT_EQ(ReadIni(settings, "1", QStringLiteral("貸借統一")), QStringLiteral("1"));
}
