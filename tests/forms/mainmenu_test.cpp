// The main window: caption, places of the picture buttons, menu texts, actions enabled only with
// an opener, help, the organisation's name, the start-up and the close.

#include "core/fixture.h"

#include "books/core/context.h"
#include "books/forms/help.h"
#include "settings/core/initialsetup.h"
#include "shell/forms/mainmenu_form.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTextBrowser>
#include <QToolButton>
#include <QtTest>

#include <memory>

using sora::MenuAction;
using sora::TForm1;

namespace {

// The initial set-up as a user completes it, without a window.
bool RegisterPeriod(sora::AppContext& ctx) {
    // The scripted prompter holds a single Yes for the set-up's question; the context's own
    // prompter is kept aside and put back afterwards, so prompts later in the test reach the
    // fixture's prompter again.
    sora::ScriptedPrompter yes({sora::Answer::Yes});
    sora::Prompter& saved = ctx.prompter();
    ctx.setPrompter(&yes);
    sora::InitialSetupModel m(ctx);
    m.activate(QDate(2024, 3, 10));
    m.setStart(QDate(2024, 4, 1));
    // This is the name that orgNameAndJournalToolsAfterActivation later expects on the main
    // window's label.
    m.setOrgName2(QStringLiteral("そらまめ子ども食堂"));
    m.registerPeriod();
    ctx.setPrompter(&saved);
    // The result tells whether a period got registered; makeForm hands this function to the form
    // as its initial-set-up runner, and noPeriodRegisteredClosesTheWindow swaps in a runner that
    // returns false.
    return m.registered();
}

// Texts of a menu and its sub-menus, one line per item, sub-items indented.
void MenuTexts(const QMenu* menu, const QString& indent, QStringList& out) {
    // Each recursion adds two spaces, so with the caller's "  " a top-level item gets two spaces
    // and an item of its sub-menu four.
    for (QAction* a : menu->actions()) {
        // Separators carry no text, so they are left out and the list holds only the items a user
        // reads.
        if (a->isSeparator())
            continue;
        out << indent + a->text();
        if (a->menu())
            MenuTexts(a->menu(), indent + QStringLiteral("  "), out);
    }
}

} // namespace

// Each slot builds its own window through makeForm; the members keep the folder, prompter, context
// and form alive while the slot runs.
class MainMenuTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    // The prompter records every prompt, which the slots read through lastText and prompts.
    std::unique_ptr<sora::ScriptedPrompter> prompter_;
    std::unique_ptr<sora::AppContext> ctx_;
    std::unique_ptr<TForm1> form_;
    // closes_ counts calls of the close handler, and allowClose_ is what that handler returns, so
    // a slot can refuse or allow a close.
    int closes_ = 0;
    bool allowClose_ = true;

    // A main window on a fresh data folder; `started` runs the start-up with a registered period.
    TForm1& makeForm(bool started) {
        // A new temporary folder on each call gives every slot its own copy of the seed files, so
        // data written in one slot never reaches another.
        dir_ = std::make_unique<QTemporaryDir>();
        soratest::CopySeedFiles(dir_->path());
        prompter_ = std::make_unique<sora::ScriptedPrompter>();
        // The context needs the folder and the prompter, and the form takes the context by
        // reference, so they are made in this order and the context must outlive the form.
        ctx_ = std::make_unique<sora::AppContext>(dir_->path(), prompter_.get());
        form_ = std::make_unique<TForm1>(*ctx_);
        closes_ = 0;
        allowClose_ = true;
        // The runner reads ctx_ when it is called, so it works on the context made in this same
        // call.
        form_->setInitialSetupRunner([this] { return RegisterPeriod(*ctx_); });
        // allowClose_ is read at each close, not when the handler is set, so a slot can change it
        // between two closes.
        form_->setCloseHandler([this](sora::AppContext&, const QDateTime&) {
            ++closes_;
            return allowClose_;
        });
        // MainActive runs the start-up; with the runner above registering a period, a window made
        // with true is already in the Running state.
        if (started)
            form_->MainActive();
        return *form_;
    }

private Q_SLOTS:
    // The form holds a reference to the context, so it is freed first; dir_ and prompter_ stay
    // until the next makeForm replaces them.
    void cleanup() {
        form_.reset();
        ctx_.reset();
    }

    void captionAndFixedClientArea() {
        TForm1& w = makeForm(false);
        QCOMPARE(w.windowTitle(), QStringLiteral("ソラマメ会計 Ver2.082 2009.8.19 "));
        // The client area is a fixed 531 by 439; the help button's right edge is checked against
        // this width below.
        QCOMPARE(w.centralWidget()->size(), QSize(531, 439));
        QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(w.windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(w.windowFlags() & Qt::WindowCloseButtonHint);
        // Equal minimum and maximum sizes mean the window cannot be resized, which fits the
        // missing maximise button.
        QCOMPARE(w.minimumSize(), w.maximumSize());
    }

    void pictureButtonsSitInTheirPlaces() {
        TForm1& w = makeForm(false);
        struct Place {
            int x, y;
            const char* hint;
        };
        // Top-left corners and tooltips of picture buttons 1 to 8, in three columns at x 40, 192
        // and 344; buttons 7 and 8 carry the same tooltip.
        const Place places[] = {
            {40, 24, "各科目の一覧"},
            {40, 128, "ﾊﾞｯｸｱｯﾌﾟ・ﾊﾞｰｼﾞｮﾝｱｯﾌﾟ・繰越処理"},
            {40, 240, "部門と科目設定など"},
            {192, 24, "振替"},
            {192, 128, "現金の入金"},
            {192, 240, "現金の出金"},
            {344, 24, "各集計"},
            {344, 128, "各集計"},
        };
        // pictureButton counts from 1, so index i checks button i + 1; each button is 105 by 81
        // with an icon, and only the eighth (i == 7) is hidden.
        for (int i = 0; i < 8; ++i) {
            QToolButton* b = w.pictureButton(i + 1);
            QVERIFY(b);
            QCOMPARE(b->geometry(), QRect(places[i].x, places[i].y, 105, 81));
            QCOMPARE(b->toolTip(), QString::fromUtf8(places[i].hint));
            QVERIFY(!b->icon().isNull());
            QCOMPARE(b->isHidden(), i == 7);
        }
        QToolButton* help = w.helpButton();
        QCOMPARE(help->size(), QSize(17, 17));
        // QRect::right is left + width - 1, so a right edge of 531 - 1 - 4 = 526 leaves four
        // pixels between the 17-pixel button and the edge of the client area.
        QCOMPARE(help->geometry().right(), 531 - 1 - 4);
        // A top above 24 puts the help button above the first row of picture buttons.
        QVERIFY(help->geometry().top() < 24);
        QCOMPARE(help->toolTip(), QStringLiteral("ヘルプを開く"));
    }

    void menuTextsAsTheUserSeesThem() {
        TForm1& w = makeForm(false);
        QStringList texts;
        // Top-level titles go in without indent, their items with two spaces and sub-items with
        // four, which is the layout of expected.
        for (QAction* top : w.menuBar()->actions()) {
            texts << top->text();
            MenuTexts(top->menu(), QStringLiteral("  "), texts);
        }
        const QStringList expected{
            "ファイル(&F)",
            "  終了(&X)",
            "操作(&O)",
            "  元帳",
            "  メンテナンス",
            "  環境設定",
            "  振替伝票",
            "  入金伝票",
            "  出金伝票",
            "  集計",
            "    仕訳日記帳",
            "    集計一覧",
            "    科目別",
            "    NPO決算",
            "ｲﾝﾌｫﾒｰｼｮﾝ(&I)",
            "  オンライン",
            "    ソフトウェア開発部　ホームページを開く(&W)",
            "    プログラムバージョンアップ",
            "    最新ヘルプに更新",
            "    開発元に問い合わせ",
            "    ソラマメ会計の注文",
            "  データ最適化",
            "  データ管理",
            "  仕訳データ管理",
            "    データ整理",
            "    ゴミ箱を空にする",
        };
        // Comparing whole lists also checks order and count, so an added, dropped or moved item
        // fails here.
        QCOMPARE(texts, expected);
    }

    void pictureButtonsAnswerEnter() {
        // Buttons open only after the start-up and with an opener; Return, keypad Enter and Space
        // each open once, so opened reaches 3.
        TForm1& w = makeForm(true);
        int opened = 0;
        w.setOpener(MenuAction::Ledger, [&] { ++opened; });
        QTest::keyClick(w.pictureButton(1), Qt::Key_Return);
        QTest::keyClick(w.pictureButton(1), Qt::Key_Enter, Qt::KeypadModifier);
        QTest::keyClick(w.pictureButton(1), Qt::Key_Space);
        QCOMPARE(opened, 3);
    }

    void actionsNeedAnOpenerAndARunningStart() {
        TForm1& w = makeForm(false);
        int opened = 0;
        // Only ReceiptSlip gets an opener, so after the start-up button 5 alone among the checked
        // buttons is enabled.
        w.setOpener(MenuAction::ReceiptSlip, [&] { ++opened; });
        // Not started yet: nothing can be opened.
        QVERIFY(!w.pictureButton(5)->isEnabled());

        // The opener was set before the start-up; the button turns on only once both are present.
        w.MainActive();
        QCOMPARE(w.startup().state(), sora::Startup::State::Running);
        QVERIFY(w.pictureButton(5)->isEnabled());
        QVERIFY(w.menuActions(MenuAction::ReceiptSlip).at(0)->isEnabled());
        // Button 8 is left out of this loop: it is hidden and shares its action with button 7,
        // which is checked at the end.
        for (int n : {1, 2, 3, 4, 6, 7})
            QVERIFY2(!w.pictureButton(n)->isEnabled(), qPrintable(QString::number(n)));
        QVERIFY(!w.menuActions(MenuAction::Settlement).at(0)->isEnabled());
        QVERIFY(!w.menuActions(MenuAction::TidyUp).at(0)->isEnabled());
        // The exit action needs no opener and stays enabled.
        QVERIFY(w.exitAction()->isEnabled());

        // FormMode is set to 0 first, so the 2 read after the click can only come from opening
        // through the button, which also sets OpenedFromMenu to 1.
        ctx_->hand.FormMode = 0;
        QTest::mouseClick(w.pictureButton(5), Qt::LeftButton);
        QCOMPARE(opened, 1);
        QCOMPARE(ctx_->hand.FormMode, 2);
        QCOMPARE(ctx_->hand.OpenedFromMenu, 1);
        // The menu action reaches the same opener as the picture button, raising the count to 2.
        w.menuActions(MenuAction::ReceiptSlip).at(0)->trigger();
        QCOMPARE(opened, 2);

        // Picture buttons 7 and 8 share their action.
        w.setOpener(MenuAction::Aggregation, [] {});
        QVERIFY(w.pictureButton(7)->isEnabled());
        QVERIFY(w.pictureButton(8)->isEnabled());
        // Removing the opener with nullptr disables the shared action again; checking button 7
        // covers both buttons.
        w.setOpener(MenuAction::Aggregation, nullptr);
        QVERIFY(!w.pictureButton(7)->isEnabled());
    }

    void anOpenerErrorIsShownWithItsOwnMessage() {
        // The opener throws DbError; the form must show that error's own text through the
        // context's prompter and keep the button enabled for another try.
        TForm1& w = makeForm(true);
        w.setOpener(MenuAction::Ledger,
                    [] { throw sora::DbError(QStringLiteral("表が壊れています")); });
        QTest::mouseClick(w.pictureButton(1), Qt::LeftButton);
        QCOMPARE(prompter_->lastText(), QStringLiteral("表が壊れています"));
        QVERIFY(w.pictureButton(1)->isEnabled());
    }

    void orgNameAndJournalToolsAfterActivation() {
        TForm1& w = makeForm(true);
        QCOMPARE(w.orgLabel()->text(), QStringLiteral("そらまめ子ども食堂"));
        QCOMPARE(w.orgLabel()->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
        // The label sits below the last row of picture buttons, whose top is 240 and height 81.
        QVERIFY(w.orgLabel()->geometry().top() > 240 + 81);
        QVERIFY(w.journalToolsMenu()->menuAction()->isEnabled());

        // An older period opened read-only: the journal tools are off at the next activation,
        // and the period stays the one chosen (not the latest).
        sora::KaikiType next = ctx_->Periods.value(0);
        // CurrentPeriod counts from 1 here: size() - 1 is the period before the appended copy, and
        // size() further down is the appended newest one.
        next.DataSetName = QStringLiteral("next");
        ctx_->Periods.append(next);
        ctx_->Seti.CurrentPeriod = ctx_->Periods.size() - 1;
        ctx_->Seti.DataEditable = false;
        ctx_->Seti.LatestPeriod = false;
        // Each activation reads the settings again, so read-only data now turns the journal tools
        // off and LatestPeriod is left false.
        w.MainActive();
        QVERIFY(!w.journalToolsMenu()->menuAction()->isEnabled());
        QVERIFY(!ctx_->Seti.LatestPeriod);
        // back on the newest period
        ctx_->Seti.CurrentPeriod = ctx_->Periods.size();
        // With the newest period chosen, the activation itself sets LatestPeriod, since the slot
        // never sets it to true.
        w.MainActive();
        QVERIFY(ctx_->Seti.LatestPeriod);
    }

    void helpOnF1AndOnTheButton() {
        TForm1& w = makeForm(false);
        QList<int> topics;
        // The handler records topic numbers instead of opening a window; F1 on a picture button
        // and a click on the help button must both ask for the same topic.
        w.setHelpHandler([&](int t) { topics << t; });
        w.show();
        // Key events reach a widget only in an active window, so the slot waits for activation
        // before sending F1.
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::keyClick(w.pictureButton(1), Qt::Key_F1);
        QTest::mouseClick(w.helpButton(), Qt::LeftButton);
        QCOMPARE(topics, (QList<int>{10007, 10007}));

        // The shipped topic opens in the help window.
        QDialog* help = sora::ShowHelp(&w, sora::helptopics::MainMenu);
        QVERIFY(help);
        auto* browser = help->findChild<QTextBrowser*>();
        QVERIFY(browser && browser->toPlainText().contains(QStringLiteral("メインメニュー")));
        help->close();
        QVERIFY(!sora::HelpTopicPath(sora::helptopics::InitialSetup).isEmpty());
        QVERIFY(sora::HelpTopicPath(99999).isEmpty());
    }

    void firstShowingStartsAndAFailedStartIsReported() {
        // Made with false, so the start-up comes from the first showing and not from MainActive.
        TForm1& w = makeForm(false);
        // Settings that cannot be read: the error's own message, nothing can be opened.
        QFile f(QDir(dir_->path()).filePath("KankyoSet.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[\x82\r\n");
        f.close();
        w.setOpener(MenuAction::Ledger, [] {});
        w.show();
        // The start-up on first showing runs through the event loop, so the slot polls until the
        // prompt arrives.
        QTRY_VERIFY(!prompter_->prompts().isEmpty());
        QVERIFY(prompter_->lastText().contains(QStringLiteral("KankyoSet.ini")));
        QCOMPARE(w.startup().state(), sora::Startup::State::NotStarted);
        QVERIFY(!w.pictureButton(1)->isEnabled());
        // Closing a window that never started makes no backup.
        QVERIFY(w.close());
        QCOMPARE(closes_, 0);
    }

    void closeRunsTheBackupAndCancelKeepsTheWindow() {
        TForm1& w = makeForm(true);
        w.show();
        // A refused close returns false and keeps the window visible, yet still counts one call;
        // the next close is allowed and counts two, so the handler is asked on every close.
        allowClose_ = false;
        QVERIFY(!w.close());
        QVERIFY(w.isVisible());
        QCOMPARE(closes_, 1);
        allowClose_ = true;
        QVERIFY(w.close());
        QCOMPARE(closes_, 2);
    }

    void noPeriodRegisteredClosesTheWindow() {
        TForm1& w = makeForm(false);
        // A runner returning false stands for a set-up left without a registered period; the
        // window then closes by itself, without asking the close handler.
        w.setInitialSetupRunner([] { return false; });
        w.show();
        QTRY_VERIFY(!w.isVisible());
        QCOMPARE(closes_, 0);
    }
};

// QTEST_MAIN makes the application object and runs each private slot in order, calling cleanup
// after each one.
QTEST_MAIN(MainMenuTest)
#include "mainmenu_test.moc"
