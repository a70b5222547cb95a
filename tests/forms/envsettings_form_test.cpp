// The environment settings form: its pages in order, the title field shown with the department
// page and written only on Enter after a change, the opening-balance grid edited from the
// keyboard, nothing editable in a closed period, help. Set SORAMAME_ENV_SHOTS to a folder and
// SORAMAME_ENV_HOME to the data folder of realistic books to keep screenshots of the pages.

#include "core/fixture.h"

#include "books/core/context.h"
#include "books/core/ini.h"
#include "books/core/settings.h"
#include "books/forms/kindtabs.h"
#include "settings/forms/envsettings_form.h"
#include "settings/forms/fiscal_pages.h"
#include "shell/core/startup.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace sora;

namespace {

// Writes the initial settings, makes the first period's opening balances editable, and only then
// loads the caches, so every form built on it sees both settings.
struct EnvBooks : soratest::BooksFixture {
    EnvBooks() {
        WriteInitialSettings(ctx, false);
        ctx.Periods[0].OpeningEditable = true;
        loadCaches();
    }
    QString settings() const { return ctx.path(files::KankyoSet); }
    // Searches the cached accounts for the name and returns its Kamokuid; it returns 0 when no
    // account has that name.
    int account(const QString& name) const {
        for (const Kamokudata_Type& a : ctx.cache.accounts)
            if (a.KamokuName == name)
                return a.Kamokuid;
        return 0;
    }
};

} // namespace

class EnvSettingsFormTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pagesInOrderAndTheTitleFieldOnTheDepartmentPage() {
        EnvBooks b;
        TKankyo1F f(b.ctx);
        // activate() is called without show(), so these checks rely only on widget state, not on a
        // visible window.
        f.activate();
        QCOMPARE(f.windowTitle(), QStringLiteral("環境設定"));
        const QStringList captions{"会期設定", "期首金額", "科目設定", "部門設定", "科目分類"};
        QCOMPARE(f.tabs()->count(), captions.size());
        for (int i = 0; i < captions.size(); ++i)
            QCOMPARE(f.tabs()->tabText(i), captions.at(i));
        for (int i = 0; i < captions.size(); ++i) {
            f.tabs()->setCurrentIndex(i);
            // isVisibleTo measures visibility relative to the form, so it works without the form
            // being on screen; the title row shows only on the department page.
            QCOMPARE(f.titleRow()->isVisibleTo(&f), i == TKankyo1F::DepartmentsPageIndex);
        }
        QCOMPARE(f.titleEdit()->text(), QStringLiteral("全ての部門"));
        QCOMPARE(f.helpButton()->toolTip(), QStringLiteral("ヘルプを開く"));
    }

    void titleIsWrittenOnlyOnEnterAfterAChange() {
        EnvBooks b;
        TKankyo1F f(b.ctx);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        f.tabs()->setCurrentIndex(TKankyo1F::DepartmentsPageIndex);
        // Reads the stored title and returns "(none)" when the key is absent, so "(none)" means
        // nothing has been written yet.
        auto stored = [&] {
            return ReadIni(b.settings(), QStringLiteral("決算タイトル"),
                           QStringLiteral("全部門時タイトル"), QStringLiteral("(none)"));
        };
        QLineEdit* title = f.titleEdit();
        title->setFocus();
        // Enter without a change writes nothing.
        QTest::keyClick(title, Qt::Key_Return);
        QCOMPARE(stored(), QStringLiteral("(none)"));
        title->selectAll();
        QTest::keyClicks(title, QStringLiteral("Zentai"));
        QCOMPARE(stored(), QStringLiteral("(none)")); // typing alone writes nothing
        QTest::keyClick(title, Qt::Key_Tab);
        QCOMPARE(stored(), QStringLiteral("(none)")); // nor leaving the field
        title->setFocus();
        QTest::keyClick(title, Qt::Key_Return);
        QCOMPARE(stored(), QStringLiteral("Zentai"));
        QVERIFY(f.isVisible()); // Enter did not close the form
        // Once written, Enter writes again only after another change.
        WriteIni(b.settings(), QStringLiteral("決算タイトル"), QStringLiteral("全部門時タイトル"),
                 QStringLiteral("外から"));
        QTest::keyClick(title, Qt::Key_Return);
        QCOMPARE(stored(), QStringLiteral("外から"));
        f.reject();
    }

    void openingGridIsEditedFromTheKeyboard() {
        EnvBooks b;
        const int cash = b.account(QStringLiteral("現金"));
        TKankyo1F f(b.ctx);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        f.tabs()->setCurrentIndex(TKankyo1F::OpeningPage);
        OpeningBalancePage* page = f.openingPage();
        QTableWidget* grid = page->grid();
        QVERIFY(page->kindTabs()->isVisibleTo(page));
        QCOMPARE(page->kindTabs()->count(), 2);

        const int row = page->model().rowOfAccount(cash);
        // The total row is the third row from the bottom; with only cash given an amount, it and
        // the row after it both show 1,234,567.
        const int totalRow = grid->rowCount() - 3;
        QCOMPARE(grid->item(totalRow, 0)->text(), QStringLiteral("合  計"));
        QCOMPARE(grid->item(totalRow, 0)->background().color(), QColor(192, 220, 192));
        QCOMPARE(grid->item(row, 1)->background().color(), QColor(166, 202, 240));
        QCOMPARE(grid->item(row, 1)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
        const int loanRow = page->model().rowOfAccount(b.account(QStringLiteral("短期借入金")));
        QCOMPARE(grid->item(loanRow, 2)->background().color(), QColor(Qt::magenta));

        // A click on the name moves to the account's amount column.
        grid->setFocus();
        // Selecting the name in column 0 ends on column 1, the amount column of the same account.
        grid->setCurrentCell(row, 0);
        QCOMPARE(grid->currentColumn(), 1);
        QTest::keyClick(grid, Qt::Key_Return);
        // The amount editor is found by its object name among the grid's children after Return
        // opens it.
        auto* editor = grid->findChild<QLineEdit*>(QStringLiteral("AmountEditor"));
        QVERIFY(editor && editor->isVisible());
        editor->selectAll();
        // The amount is typed with separators and stored as the plain number 1234567 for kind 1.
        QTest::keyClicks(editor, QStringLiteral("1,234,567"));
        QTest::keyClick(editor, Qt::Key_Return);
        // QTRY_COMPARE waits, because the cell text may change only after the event loop runs.
        QTRY_COMPARE(grid->item(row, 1)->text(), QStringLiteral("1,234,567"));
        QCOMPARE(OpeningBalance(b.ctx, cash, 1), 1234567);
        QCOMPARE(grid->item(totalRow, 1)->text(), QStringLiteral("1,234,567"));
        QCOMPARE(grid->item(totalRow + 1, 1)->text(), QStringLiteral("1,234,567"));
        QCOMPARE(grid->currentRow(), row + 1); // on to the next account

        // Esc leaves the amount as it was.
        grid->setCurrentCell(row, 1);
        QTest::keyClick(grid, Qt::Key_Return);
        editor = grid->findChild<QLineEdit*>(QStringLiteral("AmountEditor"));
        QVERIFY(editor && editor->isVisible());
        QTest::keyClicks(editor, QStringLiteral("5"));
        // Escape discards the typed digit; the form stays open, because in a QDialog Escape would
        // otherwise reject and close it.
        QTest::keyClick(editor, Qt::Key_Escape);
        QTest::qWait(20);
        QVERIFY(f.isVisible());
        QCOMPARE(OpeningBalance(b.ctx, cash, 1), 1234567);

        // Kind 2 shows its own amounts.
        page->kindTabs()->setCurrentIndex(1);
        // Cash reads 0 under kind 2, because the amount was stored for kind 1 only.
        QCOMPARE(grid->item(row, 1)->text(), QStringLiteral("0"));
        f.reject();
    }

    void refusedTextComesBackAndAChartChangeRebuildsThePage() {
        EnvBooks b;
        const int cash = b.account(QStringLiteral("現金"));
        TKankyo1F f(b.ctx);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        f.tabs()->setCurrentIndex(TKankyo1F::OpeningPage);
        OpeningBalancePage* page = f.openingPage();
        QTableWidget* grid = page->grid();
        const int row = page->model().rowOfAccount(cash);
        grid->setFocus();
        grid->setCurrentCell(row, 1);
        QTest::keyClick(grid, Qt::Key_Return);
        auto* editor = grid->findChild<QLineEdit*>(QStringLiteral("AmountEditor"));
        QVERIFY(editor);
        editor->selectAll();
        // The text "12a" is refused: the prompter shows the message, the editor opens again with
        // the refused text, the cursor stays on the row, and nothing is stored.
        QTest::keyClicks(editor, QStringLiteral("12a"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(b.prompter.lastText(), QStringLiteral("金額は数字で入力してください"));
        QTRY_VERIFY(grid->findChild<QLineEdit*>(QStringLiteral("AmountEditor")) &&
                    grid->findChild<QLineEdit*>(QStringLiteral("AmountEditor"))->isVisible());
        editor = grid->findChild<QLineEdit*>(QStringLiteral("AmountEditor"));
        QCOMPARE(editor->text(), QStringLiteral("12a"));
        QCOMPARE(grid->currentRow(), row);
        QTest::keyClick(editor, Qt::Key_Escape);
        QCOMPARE(OpeningBalance(b.ctx, cash, 1), 0);

        // A page of the chart says it changed: the new account gets its row.
        const int rows = grid->rowCount();
        // The account is inserted straight into the table and the caches are reloaded before
        // chartChanged is called by hand, as another page would; the rebuild must see id 500, so
        // the grid gains exactly one row.
        b.ctx.books.ExecSql(QStringLiteral("INSERT INTO KamokuTable (KamokuBun, KamokuSub, "
                                           "Kamokuid, SortNo, KamokuName, Taisyaku, HyoujiChk, "
                                           "KoteiChk, PASSWORDCHK) VALUES (1,0,500,0,?1,1,1,0,0)"),
                            {QStringLiteral("小口現金")});
        LoadAccounts(b.ctx);
        f.chartChanged();
        QCOMPARE(grid->rowCount(), rows + 1);
        QCOMPARE(grid->item(page->model().rowOfAccount(500), 0)->text(),
                 QStringLiteral("小口現金"));
        f.reject();
    }

    void nothingIsEditableInAClosedPeriod() {
        EnvBooks b;
        // DataEditable is cleared before the form is built, so each page starts read-only.
        b.ctx.Seti.DataEditable = false;
        TKankyo1F f(b.ctx);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        FiscalSetPage* fiscal = f.fiscalPage();
        QVERIFY(!fiscal->startEdit()->isEnabled());
        QVERIFY(!fiscal->endEdit()->isEnabled());
        QVERIFY(!fiscal->yearSpin()->isEnabled());
        QVERIFY(fiscal->dataNameEdit()->isReadOnly());
        QVERIFY(!fiscal->registerButton()->isEnabled());
        QVERIFY(!fiscal->simpleInputRadio()->isEnabled());
        // The unify box is hidden in a closed period, not merely disabled.
        QVERIFY(!fiscal->unifyCheck()->isVisibleTo(fiscal));
        QVERIFY(fiscal->orgName1Edit()->isReadOnly());

        f.tabs()->setCurrentIndex(TKankyo1F::OpeningPage);
        QTableWidget* grid = f.openingPage()->grid();
        for (int r = 0; r < grid->rowCount(); ++r)
            for (int c = 0; c < grid->columnCount(); ++c)
                QVERIFY(!(grid->item(r, c)->flags() & Qt::ItemIsEditable));
        grid->setFocus();
        grid->setCurrentCell(0, 1);
        QTest::keyClick(grid, Qt::Key_Return);
        QTest::keyClicks(grid, QStringLiteral("9"));
        // Return followed by a digit leaves the amount editor either never created or hidden.
        QVERIFY(grid->findChild<QLineEdit*>(QStringLiteral("AmountEditor")) == nullptr ||
                !grid->findChild<QLineEdit*>(QStringLiteral("AmountEditor"))->isVisible());
        f.reject();
    }

    void fiscalPageFollowsTheModel() {
        EnvBooks b;
        TKankyo1F f(b.ctx);
        f.activate();
        FiscalSetPage* p = f.fiscalPage();
        QCOMPARE(p->startEdit()->date(), QDate(2024, 4, 1));
        QCOMPARE(p->periodEdit()->text(), QStringLiteral("1"));
        QVERIFY(p->transferOnlyRadio()->isChecked());
        QVERIFY(p->unifyCheck()->isVisibleTo(p));
        // The register button stays disabled until the end date differs from the stored one.
        QVERIFY(!p->registerButton()->isEnabled());
        p->endEdit()->setDate(QDate(2025, 2, 28));
        QVERIFY(p->registerButton()->isEnabled());

        // The radio buttons write the input style at once.
        p->simpleInputRadio()->click();
        QCOMPARE(ReadIni(b.settings(), QStringLiteral("簡易編集"), QStringLiteral("設定")),
                 QStringLiteral("する"));

        // The unified option: a refused tick leaves the box clear.
        b.ctx.books.ExecSql(QStringLiteral("UPDATE KamokuTable SET KisyuKingaku_2=5 "
                                           "WHERE Kamokuid=1"));
        LoadAccounts(b.ctx);
        p->unifyCheck()->click();
        QVERIFY(!p->unifyCheck()->isChecked());
        QVERIFY(b.prompter.lastText().startsWith(QStringLiteral("他の部門で期首金額")));
    }

    void helpOpensTopic10015() {
        EnvBooks b;
        TKankyo1F f(b.ctx);
        QList<int> topics;
        // The handler records each topic, so the button and F1 can both be checked without opening
        // help; each gives 10015.
        f.setHelpHandler([&](int t) { topics << t; });
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        f.helpButton()->click();
        QTest::keyClick(&f, Qt::Key_F1);
        QCOMPARE(topics, (QList<int>{10015, 10015}));
        f.reject();
    }

    void screenshots() {
        const QString folder = qEnvironmentVariable("SORAMAME_ENV_SHOTS");
        const QString home = qEnvironmentVariable("SORAMAME_ENV_HOME");
        if (folder.isEmpty() || home.isEmpty())
            QSKIP("set SORAMAME_ENV_SHOTS and SORAMAME_ENV_HOME to keep screenshots");
        // The folder is created if missing, so each grab can be saved as env_page0.png through
        // env_page4.png.
        QDir().mkpath(folder);
        ScriptedPrompter prompter;
        AppContext ctx(home, &prompter);
        Startup startup;
        QCOMPARE(startup.firstActivation(ctx, [] { return false; }).outcome,
                 Startup::Outcome::Running);
        TKankyo1F f(ctx);
        f.resize(1280, 900);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        for (int page : {0, 1, 2, 3, 4}) {
            f.tabs()->setCurrentIndex(page);
            // The short wait lets the newly selected tab lay out and paint before it is grabbed.
            QTest::qWait(50);
            QVERIFY(
                f.grab().save(QDir(folder).filePath(QStringLiteral("env_page%1.png").arg(page))));
        }
        f.reject();
    }
};

QTEST_MAIN(EnvSettingsFormTest)
#include "envsettings_form_test.moc"
