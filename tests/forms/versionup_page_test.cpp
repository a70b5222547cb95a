// The page "バージョンアップ" in the maintenance window, the automatic check at start-up and the
// progress dialog of the online functions, against local servers.
// Set SORAMAME_VERSIONUP_SHOTS to a folder to keep screenshots of the page and the progress dialog.

#include "core/fixture.h"
#include "core/http_server.h"

#include "books/core/ini.h"
#include "maintenance/forms/maintenance_form.h"
#include "online/core/http.h"
#include "online/core/onlinesettings.h"
#include "online/forms/versionup_page.h"
#include "online/forms/versionup_run.h"
#include "settings/core/initialsetup.h"
#include "shell/forms/formregistry.h"
#include "shell/forms/mainmenu_form.h"

#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

#include <memory>

using namespace sora;

namespace {

// Books and a "CkSet.ini" pointing the online functions at `webFolder` with a short time-out.
struct Online {
    // Books covering 1 April 2024 to 31 March 2025; each Online builds its own, so a setting
    // written in one case never reaches the next.
    soratest::BooksFixture f{20240401, 20250331, QStringLiteral("2024")};
    // Only the web folder and the time-out in seconds are written, as text, into the online
    // section of CkSet; the default of one second keeps a check against a server that never
    // answers well inside the tests' waits of six and eight seconds.
    explicit Online(const QString& webFolder, int timeout = 1) {
        WriteIniValues(f.ctx.path(files::CkSet), kOnlineSection,
                       {{QStringLiteral("WebFolder"), webFolder},
                        {QStringLiteral("TimeOut"), QString::number(timeout)}});
    }
};

// The initial set-up as a user completes it, without a window.
bool RegisterPeriod(AppContext& ctx) {
    // The scripted prompter holds one Yes, used for any question the registration asks instead of
    // showing a dialog.
    ScriptedPrompter yes({Answer::Yes});
    // The context's own prompter is kept so it can be put back: the scripted one lives on this
    // function's stack and must not stay installed once the function returns.
    Prompter& saved = ctx.prompter();
    ctx.setPrompter(&yes);
    InitialSetupModel m(ctx);
    // Activated as on 10 March 2024, before the period start of 1 April 2024 that is given next;
    // registration comes only after both.
    m.activate(QDate(2024, 3, 10));
    m.setStart(QDate(2024, 4, 1));
    m.registerPeriod();
    // The prompter is restored before the result is read, so it is back whether or not
    // registration succeeded.
    ctx.setPrompter(&saved);
    return m.registered();
}

// Empty when the variable is unset, and every screenshot step checks for that and then does
// nothing.
QString ShotsFolder() {
    return qEnvironmentVariable("SORAMAME_VERSIONUP_SHOTS");
}

} // namespace

class VersionUpPageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Installs, once for the whole run, the maker the maintenance form uses for its version-up
    // tab; the first test casts that tab to VersionUpPage and fails if it is any other widget.
    void initTestCase() {
        SetVersionUpPageMaker(
            [](AppContext& ctx, QWidget* parent) { return new VersionUpPage(ctx, parent); });
    }
    void pageShowsTheTextAndTheStoredSetting();
    void aSilentServerGivesTheMessageAndTheWindowStaysUsable();
    void theProgressDialogCancels();
    void theAutomaticCheckNeverHoldsTheStartUp();
    void theMainWindowRunsTheCheckAtStartWhenTheSettingsSaySo();
};

void VersionUpPageTest::pageShowsTheTextAndTheStoredSetting() {
    // A missing key must count as ticked, so the automatic check is on unless "0" is stored.
    struct Case {
        const char* stored; // nullptr: no key
        bool ticked;
    } cases[] = {{nullptr, true}, {"1", true}, {"0", false}};
    for (const Case& c : cases) {
        // Each case gets fresh books, so the value stored by a previous case's clicks cannot carry
        // over.
        Online o(QStringLiteral("http://127.0.0.1:9/"));
        if (c.stored)
            WriteIni(o.f.ctx.path(files::CkSet), QStringLiteral("VerUp設定"),
                     QStringLiteral("AutoVerUp"), QString::fromLatin1(c.stored));
        TMente1F form(o.f.ctx);
        QVERIFY(form.pages()->isTabEnabled(TMente1F::VersionUpPageIndex));
        auto* page =
            qobject_cast<VersionUpPage*>(form.pages()->widget(TMente1F::VersionUpPageIndex));
        QVERIFY(page);
        QCOMPARE(form.pages()->tabText(TMente1F::VersionUpPageIndex),
                 QStringLiteral("バージョンアップ"));
        QCOMPARE(page->explanation()->toPlainText(),
                 QStringLiteral(
                     "バージョンアップボタンをクリックすると\n\n①プログラムのバージョンを比較し,"
                     "新しい場合はバ\nージョンアップの確認が表示\n\n②新しいプログラムを自動で"
                     "ダウンロードします \n※インターネットに接続できない場合は,この機能\nは動作"
                     "しません"));
        QVERIFY(page->explanation()->isReadOnly());
        QCOMPARE(page->autoVersionUpBox()->isChecked(), c.ticked);
        // a click stores the new state: "1" runs the check at start-up
        page->autoVersionUpBox()->click();
        QCOMPARE(AutoVersionUpOn(o.f.ctx), !c.ticked);
        // The second click restores the starting state, and the file then holds "1" or "0" even in
        // the case that began with no key, because a click writes the key.
        page->autoVersionUpBox()->click();
        QCOMPARE(ReadIni(o.f.ctx.path(files::CkSet), QStringLiteral("VerUp設定"),
                         QStringLiteral("AutoVerUp")),
                 c.ticked ? QStringLiteral("1") : QStringLiteral("0"));

        // Pictured once, in the case with no key, with the version-up tab in front and the form at
        // a fixed 900 by 600.
        if (!ShotsFolder().isEmpty() && c.stored == nullptr) {
            form.pages()->setCurrentIndex(TMente1F::VersionUpPageIndex);
            form.resize(900, 600);
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            QVERIFY(form.grab().save(
                QDir(ShotsFolder()).filePath(QStringLiteral("versionup_page.png"))));
        }
    }
}

void VersionUpPageTest::aSilentServerGivesTheMessageAndTheWindowStaysUsable() {
    // A local server from the test helpers that the check has to wait on; with the one-second
    // time-out written by Online, the check must end with the open error.
    soratest::SilentServer silent;
    Online o(silent.url(), 1);
    TMente1F form(o.f.ctx);
    form.pages()->setCurrentIndex(TMente1F::VersionUpPageIndex);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* page = qobject_cast<VersionUpPage*>(form.pages()->currentWidget());

    // The window's own timer goes on ticking while the check waits for the server.
    int ticks = 0;
    // click() below does not return until the check has ended, so ticks counted every 50 ms during
    // it show that events went on being handled; more than five means over 250 ms of ticking.
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(50);
    bool dialogSeen = false;
    // Runs 300 ms into the click, while the check is still waiting, so the progress dialog, found
    // among the form's children by its object name, must be visible then.
    QTimer::singleShot(300, [&] {
        auto* dialog = form.findChild<QProgressDialog*>(QStringLiteral("OnlineProgress"));
        dialogSeen = dialog && dialog->isVisible();
        if (dialogSeen && !ShotsFolder().isEmpty())
            dialog->grab().save(QDir(ShotsFolder()).filePath(QStringLiteral("progress.png")));
    });
    QElapsedTimer clock;
    clock.start();
    page->versionUpButton()->click();
    QVERIFY(clock.elapsed() < 6000); // given up after the configured second
    QVERIFY(dialogSeen);
    QVERIFY(ticks > 5);
    // The error reaches the user only through the context's prompter, which the fixture records,
    // so its last text is compared with kHttpOpenError.
    QCOMPARE(o.f.prompter.lastText(), kHttpOpenError);
    QVERIFY(form.isVisible());
    // The button is usable again after the failure, so the check can be repeated.
    QVERIFY(page->versionUpButton()->isEnabled());
}

void VersionUpPageTest::theProgressDialogCancels() {
    soratest::SilentServer silent;
    // The progress dialog is made as a child of this window, which is where the timer looks for
    // it.
    QWidget window;
    window.show();
    QElapsedTimer clock;
    clock.start();
    HttpResult result;
    // 200 ms in, the cancel button is clicked from inside the event loop that stays alive while
    // the request waits.
    QTimer::singleShot(200, [&] {
        auto* dialog = window.findChild<QProgressDialog*>(QStringLiteral("OnlineProgress"));
        QVERIFY(dialog);
        auto* button = dialog->findChild<QPushButton*>();
        QVERIFY(button);
        QCOMPARE(button->text(), QStringLiteral("キャンセル"));
        button->click();
    });
    // The request is given thirty seconds, so only the cancel can end it within the test's
    // ten-second bound.
    RunWithProgress(&window, QStringLiteral("test"), [&](const HttpProgress& p) {
        result = HttpGetText(silent.url(QStringLiteral("x")), 30, p);
    });
    // A cancelled request is told apart from a failed one: cancelled() is set and error stays
    // empty.
    QVERIFY(result.cancelled());
    QVERIFY(result.error.isEmpty());
    QVERIFY(clock.elapsed() < 10000); // well before the thirty seconds of the time-out
}

void VersionUpPageTest::theAutomaticCheckNeverHoldsTheStartUp() {
    soratest::SilentServer silent;
    Online o(silent.url(), 1);
    QWidget mainWindow;
    mainWindow.show();
    QElapsedTimer clock;
    clock.start();
    // Called with a main window as at start-up; it must hand the check off and return within 500
    // ms, before anything has been prompted.
    AutoVerUpCon(&mainWindow, o.f.ctx);
    QVERIFY(clock.elapsed() < 500); // returns at once; the check runs on
    QVERIFY(o.f.prompter.prompts().isEmpty());
    // The open error arrives later, polled for up to eight seconds against the one-second
    // time-out.
    QTRY_COMPARE_WITH_TIMEOUT(o.f.prompter.lastText(), kHttpOpenError, 8000);
    QVERIFY(mainWindow.isVisible());
    QVERIFY(mainWindow.isEnabled());
}

void VersionUpPageTest::theMainWindowRunsTheCheckAtStartWhenTheSettingsSaySo() {
    soratest::SilentServer silent;
    // No key, "1" and "0": the first two run the check at start-up, only "0" does not. The one
    // server serves every case.
    for (const QString& stored : {QString(), QStringLiteral("1"), QStringLiteral("0")}) {
        QTemporaryDir dir;
        // Each case starts from a fresh temporary copy of the seed files with its own context and
        // prompter.
        soratest::CopySeedFiles(dir.path());
        ScriptedPrompter prompter;
        AppContext ctx(dir.path(), &prompter);
        WriteIniValues(ctx.path(files::CkSet), kOnlineSection,
                       {{QStringLiteral("WebFolder"), silent.url()},
                        {QStringLiteral("TimeOut"), QStringLiteral("1")}});
        if (!stored.isEmpty())
            WriteIni(ctx.path(files::CkSet), QStringLiteral("VerUp設定"),
                     QStringLiteral("AutoVerUp"), stored);
        TForm1 window(ctx);
        RegisterMenuForms(window, ctx);
        // The initial set-up is answered by RegisterPeriod instead of its window, and closing is
        // always allowed.
        window.setInitialSetupRunner([&] { return RegisterPeriod(ctx); });
        window.setCloseHandler([](AppContext&, const QDateTime&) { return true; });
        // The three online menu actions must exist once the menu forms are registered; after
        // start-up each must be enabled.
        for (MenuAction a : {MenuAction::HomePage, MenuAction::VersionUp, MenuAction::HelpUpdate})
            QVERIFY(!window.menuActions(a).isEmpty());
        window.show();
        window.MainActive();
        // the start-up has ended before the silent server's time-out: nothing told yet
        QVERIFY(prompter.prompts().isEmpty());
        QCOMPARE(window.startup().state(), Startup::State::Running);
        for (MenuAction a : {MenuAction::HomePage, MenuAction::VersionUp, MenuAction::HelpUpdate})
            QVERIFY(window.menuActions(a).at(0)->isEnabled());
        if (stored == QStringLiteral("0")) {
            // "プログラムバージョンアップ" opens the maintenance window on its page
            // "バージョンアップ"
            int shownPage = -1;
            // trigger() blocks while the maintenance window is modal, so a timer queued first
            // reads its current page and closes it.
            QTimer::singleShot(200, [&] {
                if (auto* form = qobject_cast<TMente1F*>(QApplication::activeModalWidget())) {
                    shownPage = form->pages()->currentIndex();
                    form->close();
                }
            });
            window.menuActions(MenuAction::VersionUp).at(0)->trigger();
            QCOMPARE(shownPage, int(TMente1F::VersionUpPageIndex));
            prompter.clear(); // the backup page's first opening tells its folder
        }
        // With "0" the test waits two and a half seconds, more than twice the time-out, and
        // expects silence; otherwise the open error must arrive within eight seconds.
        const bool runs = stored != QStringLiteral("0");
        if (runs) {
            QTRY_COMPARE_WITH_TIMEOUT(prompter.lastText(), kHttpOpenError, 8000);
        } else {
            QTest::qWait(2500);
            QVERIFY(prompter.prompts().isEmpty());
        }
        // In every case the window stays visible and enabled once the check is over.
        QVERIFY(window.isVisible());
        QVERIFY(window.isEnabled());
    }
}

QTEST_MAIN(VersionUpPageTest)
#include "versionup_page_test.moc"
