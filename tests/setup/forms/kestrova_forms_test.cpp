// The installer's three windows on media built by the test: the menu, the agreement window and
// the installer window, driven by the keyboard, with a recording speech library standing in.

#include "../core/medium_fixture.h"

#include "books/core/prompter.h"
#include "setup/core/definition.h"
#include "setup/forms/installer_form.h"
#include "setup/forms/licence_form.h"
#include "setup/forms/mainmenu.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

using namespace kestrova;

namespace {

// A speech library that records every call.
struct Recorder {
    // Each entry is "say:text|flags" or "pause|flags", so tests compare whole call sequences as
    // string lists.
    QStringList calls;
    // Returned by the status entry; tests set 0 to act as speech switched off and 1 as on.
    int status = 1;
    // The lambdas capture this, so the Recorder must outlive every Speech it hands out; each test
    // declares rec before speech for that reason.
    Speech speech() {
        SpeechEntries e;
        e.message = [this](const char* text, int flags) {
            calls << QStringLiteral("say:%1|%2").arg(QString::fromUtf8(text)).arg(flags);
            return 0;
        };
        e.pause = [this](int flags) {
            calls << QStringLiteral("pause|%1").arg(flags);
            return 0;
        };
        e.status = [this] { return status; };
        return Speech(std::move(e));
    }
    // Returns the calls so far and empties the list, so the next check sees only what was said
    // after this point.
    QStringList take() {
        QStringList out = calls;
        calls.clear();
        return out;
    }
};

// Builds an expected message entry with flags 0, the value every check in this file expects.
QString Say(const QString& text) {
    return QStringLiteral("say:%1|0").arg(text);
}
const QString kPause = QStringLiteral("pause|0");

// The main product's Shortcut.ini: app folder "Soft", custom install allowed, desktop and programs
// boxes shown, start-menu box hidden. It ends with a two-line licence closed by [END]. "Soft" is
// why the standard target in prompts ends in "/Soft".
const QStringList kProductIni = {
    QStringLiteral("[AppPh]"),
    QStringLiteral("1=Soft"),
    QString(),
    QStringLiteral("[カスタム]"),
    QStringLiteral("SET=1"),
    QString(),
    QStringLiteral("[デスクトップ]"),
    QStringLiteral("ChkBox=1"),
    QStringLiteral("ShortCut1=ソフト,soft"),
    QString(),
    QStringLiteral("[スタートメニュー]"),
    QStringLiteral("ChkBox=0"),
    QStringLiteral("ShortCut1=ソフト,soft"),
    QString(),
    QStringLiteral("[プログラム]"),
    QStringLiteral("ChkBox=1"),
    QString(),
    QStringLiteral("[lisence]"),
    QStringLiteral("第1条 使用の許諾"),
    QStringLiteral("本ソフトウェアは吉野の会計用です。"),
    QStringLiteral("[END]"),
};

} // namespace

// root_ is created once and holds both the medium and the test home; initTestCase fills the medium
// before any other slot runs, and every slot reads it without changing it.
class KestrovaFormsTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir root_;
    QString medium_;
    QString home_;

private Q_SLOTS:
    void initTestCase();
    void menuListsProductsAndSpeaksFocus();
    void menuLeadsThroughLicenceToInstaller();
    void agreementWithoutProgramFolderHandsOver();
    void licenceWindowSpeechAndCaretReading();
    void installerWindowShowsWhatTheProductAllows();
    void keyboardAloneInstalls();
    void escapeClosesTheWindows();
};

// Builds a medium with two products and an empty definition file at its root. "ソフト" has a program
// file "soft" to install. "別製品" has only a licence and no Program folder.
void KestrovaFormsTest::initTestCase() {
    medium_ = root_.filePath(QStringLiteral("medium"));
    home_ = root_.filePath(QStringLiteral("home"));
    const QString program = test::MakeProduct(medium_, QStringLiteral("ソフト"), kProductIni);
    test::WriteDated(program + QStringLiteral("/soft"), "program",
                     QStringLiteral("20240310 12:00"));
    // a product without a Program folder: its own setup program
    test::MakeProduct(medium_, QStringLiteral("別製品"),
                      {QStringLiteral("[lisence]"), QStringLiteral("条文")});
    // Without a Program folder, agreeing to this product's licence hands over to its own setup
    // file. zz.exe sits beside it, yet agreementWithoutProgramFolderHandsOver expects Setup.EXE to
    // be opened.
    QDir(medium_ + QStringLiteral("/別製品/Program")).removeRecursively();
    test::WriteDated(medium_ + QStringLiteral("/別製品/zz.exe"), "x",
                     QStringLiteral("20240310 12:00"));
    test::WriteDated(medium_ + QStringLiteral("/別製品/Setup.EXE"), "x",
                     QStringLiteral("20240310 12:00"));
    // This folder has no Shortcut.ini, so the menu lists only the two products plus 終了.
    QDir().mkpath(medium_ + QStringLiteral("/空"));
    WriteDefinitionFile(medium_ + QStringLiteral("/setupteigi.dat"), QString());
}

// Button i sits at y = 20 + 60·i with height 50: the third button, 終了, is at y 140. The version
// label must end above the first button.
void KestrovaFormsTest::menuListsProductsAndSpeaksFocus() {
    Recorder rec;
    const Speech speech = rec.speech();
    sora::ScriptedPrompter prompter;
    Tmainf menu(medium_, speech, prompter, SetupHooks{});
    QCOMPARE(menu.windowTitle(), QStringLiteral("メインメニュー Ver.3.02"));
    QCOMPARE(menu.versionLabel()->text(), QStringLiteral("Ver.2.03 2013/3/14"));
    QStringList captions;
    for (int i = 0; i < menu.buttons().size(); ++i) {
        QPushButton* b = menu.buttons().at(i);
        captions << b->text();
        QCOMPARE(b->geometry(), QRect(20, 20 + 60 * i, menu.width() - 50, 50));
    }
    QCOMPARE(captions, (QStringList{QStringLiteral("ソフト"), QStringLiteral("別製品"),
                                    QStringLiteral("終了")}));
    QVERIFY(menu.versionLabel()->geometry().bottom() < 20);

    menu.show();
    QVERIFY(QTest::qWaitForWindowActive(&menu));
    // On activation the first button holds the focus, and its caption is spoken after a pause as
    // "caption の 確認".
    QCOMPARE(QApplication::focusWidget(), menu.buttons().first());
    QTRY_COMPARE(rec.calls, (QStringList{kPause, Say(QStringLiteral("ソフトの 確認"))}));
    rec.calls.clear();
    // the arrow keys move between the buttons; a new focus replaces speech not yet spoken
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), menu.buttons().at(2));
    // Two quick Down presses leave the delayed-speech timer running, so only the last focus, 終了,
    // is spoken; the middle button is never heard.
    QVERIFY(menu.delayedSpeech()->timer().isActive());
    QTRY_COMPARE(rec.calls, (QStringList{kPause, Say(QStringLiteral("終了の 確認"))}));
    rec.calls.clear();
    // without speech switched on nothing is said
    rec.status = 0;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QTest::qWait(120);
    QCOMPARE(rec.take(), QStringList());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // 終了
    QVERIFY(!menu.isVisible());
}

// The single scripted No answers the install prompt. runModal stands in for running each dialog
// modally: it shows the dialog and drives it by its buttons.
void KestrovaFormsTest::menuLeadsThroughLicenceToInstaller() {
    Recorder rec;
    const Speech speech = rec.speech();
    sora::ScriptedPrompter prompter({sora::Answer::No});
    QStringList seen;
    SetupHooks hooks;
    hooks.openDocument = [&](const QString& f) { seen << QStringLiteral("open ") + f; };
    hooks.runModal = [&](QDialog* d) {
        seen << d->windowTitle();
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d));
        if (auto* licence = qobject_cast<TForm2*>(d)) {
            QCOMPARE(licence->memo()->toPlainText(),
                     QStringLiteral("第1条 使用の許諾\n本ソフトウェアは吉野の会計用です。"));
            licence->agreeButton()->click();
        } else if (auto* installer = qobject_cast<TForm1*>(d)) {
            // Clicking the standard button asks the prompter, which answers No, so the installer
            // stays open until reject() closes it.
            installer->standardButton()->click(); // answered No: the window stays
            QVERIFY(installer->isVisible());
            installer->reject();
        }
    };
    Tmainf menu(medium_, speech, prompter, hooks);
    menu.show();
    QVERIFY(QTest::qWaitForWindowActive(&menu));
    menu.buttons().first()->click();
    // The licence window comes first and the installer window second; no document is opened for a
    // product with a Program folder.
    QCOMPARE(seen,
             (QStringList{QStringLiteral("ライセンス"), QStringLiteral("ソフトのインストール")}));
    QCOMPARE(menu.run().agreement, QStringLiteral("同意"));
    QCOMPARE(menu.run().product, QStringLiteral("ソフト"));
    QCOMPARE(prompter.prompts().size(), 1);
    // The prompt joins the home path with the app folder from Shortcut.ini.
    QCOMPARE(
        prompter.prompts().at(0).text,
        QStringLiteral("標準インストール先%1/Softにインストールしますか").arg(QDir::homePath()));
    QVERIFY(!menu.isVisible()); // the menu closes after the product
}

// The second button is 別製品. Its dialogs are never shown here: the hook only clicks. Agreeing opens
// the product's Setup.EXE through openDocument and leaves run().agreement empty.
void KestrovaFormsTest::agreementWithoutProgramFolderHandsOver() {
    Recorder rec;
    const Speech speech = rec.speech();
    sora::ScriptedPrompter prompter;
    QStringList seen;
    SetupHooks hooks;
    hooks.openDocument = [&](const QString& f) { seen << QStringLiteral("open ") + f; };
    hooks.runModal = [&](QDialog* d) {
        seen << d->windowTitle();
        if (auto* licence = qobject_cast<TForm2*>(d))
            licence->agreeButton()->click();
    };
    Tmainf menu(medium_, speech, prompter, hooks);
    menu.buttons().at(1)->click();
    QCOMPARE(seen,
             (QStringList{QStringLiteral("ライセンス"), QStringLiteral("open ") + medium_ +
                                                            QStringLiteral("/別製品/Setup.EXE")}));
    QCOMPARE(menu.run().agreement, QString());

    // declining opens nothing and sets nothing
    seen.clear();
    // The hook is reassigned before a second menu is built from hooks.
    hooks.runModal = [&](QDialog* d) {
        seen << d->windowTitle();
        if (auto* licence = qobject_cast<TForm2*>(d))
            licence->declineButton()->click();
    };
    Tmainf again(medium_, speech, prompter, hooks);
    // The first button is ソフト; declining ends after the licence window, so the installer window
    // never appears.
    again.buttons().first()->click();
    QCOMPARE(seen, QStringList{QStringLiteral("ライセンス")});
    QCOMPARE(again.run().agreement, QString());
}

void KestrovaFormsTest::licenceWindowSpeechAndCaretReading() {
    Recorder rec;
    const Speech speech = rec.speech();
    SetupRun run;
    run.mediumDir = medium_;
    run.product = QStringLiteral("ソフト");
    // 𠮷 takes two UTF-16 units, which shifts the columns on the second line; the third line is
    // blank.
    run.info.licence = QStringLiteral("第1条 許諾\n𠮷野の会計\n\n末");
    TForm2 form(run, speech, SetupHooks{});
    QCOMPARE(form.memo()->font().pixelSize(), 16);
    QCOMPARE(form.agreeButton()->geometry().left(), 20);
    QCOMPARE(form.declineButton()->geometry().left(), 140);
    QCOMPARE(form.agreeButton()->width(), 110);
    // bottom() is the memo's last pixel row, so bottom() + 1 is the first row below it and the
    // buttons sit 15 pixels lower.
    QCOMPARE(form.agreeButton()->geometry().top(), form.memo()->geometry().bottom() + 1 + 15);
    QCOMPARE(form.agreeButton()->font().pointSize(), 12);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // the memo has the focus first: it is read at once; the window's own text follows delayed
    QTRY_COMPARE(
        rec.calls,
        (QStringList{Say(QStringLiteral("ライセンス 第1条 許諾\n𠮷野の会計\n\n末")), kPause,
                     Say(QStringLiteral("ライセンス 第1条 許諾\n𠮷野の会計\n\n末"))}));
    rec.calls.clear();

    QTextCursor c = form.memo()->textCursor();
    // Columns count UTF-16 units within a block, not characters.
    auto caretAt = [&](int block, int column) {
        c.setPosition(form.memo()->document()->findBlockByNumber(block).position() + column);
        form.memo()->setTextCursor(c);
    };
    struct Reading {
        int block, column, key;
        QString spoken;
    };
    const Reading readings[] = {
        {0, 0, Qt::Key_Down, QStringLiteral("第1条 許諾")},
        {0, 3, Qt::Key_Up, QStringLiteral(" 許諾")},
        {0, 0, Qt::Key_Left, QStringLiteral("行頭 第")},
        {0, 6, Qt::Key_Right, QStringLiteral("行末 ")},
        {0, 2, Qt::Key_Right, QStringLiteral("条")},
        {1, 0, Qt::Key_Right, QStringLiteral("行頭 𠮷")},
        {1, 2, Qt::Key_A, QStringLiteral("𠮷")},
        {1, 3, Qt::Key_Left, QStringLiteral("の")},
        {2, 0, Qt::Key_Down, QString()},
        {0, 2, Qt::Key_Tab, QString()},
        {0, 2, Qt::Key_Shift, QStringLiteral("1")},
    };
    for (const Reading& r : readings) {
        caretAt(r.block, r.column);
        QCOMPARE(form.CaretReading(r.key), r.spoken);
    }
    // Enter in the memo is not the dialog's default button
    QTest::keyClick(form.memo(), Qt::Key_Return);
    QVERIFY(form.isVisible());
    // a released key in the memo is read at once, only while speech is on
    caretAt(0, 0);
    rec.take();
    // Right moves the caret from column 0 to 1; reading on release then gives "1", the character
    // at the new caret.
    QTest::keyClick(form.memo(), Qt::Key_Right); // the caret moves first, then the key is let go
    QCOMPARE(rec.take(), QStringList{Say(QStringLiteral("1"))});
    rec.status = 0;
    QTest::keyClick(form.memo(), Qt::Key_Right);
    QCOMPARE(rec.take(), QStringList());
    rec.status = 1;
    // Tab leaves the memo for the buttons, which speak delayed
    QTest::keyClick(form.memo(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form.agreeButton());
    QTRY_COMPARE(rec.calls, (QStringList{kPause, Say(QStringLiteral("同意するの 確認"))}));
    rec.calls.clear();
    QTest::keyClick(form.agreeButton(), Qt::Key_Tab);
    QTRY_COMPARE(rec.calls, (QStringList{kPause, Say(QStringLiteral("同意しないの 確認"))}));
    rec.calls.clear();
    // Enter on the focused "同意しない" declines
    QTest::keyClick(form.declineButton(), Qt::Key_Return);
    QVERIFY(!form.isVisible());
    QCOMPARE(form.result(), int(QDialog::Rejected));
    QCOMPARE(run.agreement, QString());
}

// The standard button is shown in every case. The custom button and its label follow
// customAllowed. Each box's visibility follows shown[n - 1], with boxes numbered 1 to 3.
void KestrovaFormsTest::installerWindowShowsWhatTheProductAllows() {
    struct Case {
        const char* name;
        bool custom;
        std::array<bool, 3> shown;
    };
    const Case cases[] = {
        {"all", true, {true, true, true}},
        {"none", false, {false, false, false}},
        {"middle only", false, {false, true, false}},
    };
    Recorder rec;
    const Speech speech = rec.speech();
    for (const Case& c : cases) {
        SetupRun run;
        run.mediumDir = medium_;
        run.product = QStringLiteral("ソフト");
        run.info.customAllowed = c.custom;
        run.info.shown = c.shown;
        sora::ScriptedPrompter prompter;
        // Each case builds its own prompter and Installer, so nothing from one case carries into
        // the next.
        Installer installer(medium_, run.product, prompter);
        TForm1 form(run, installer, speech, SetupHooks{});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.windowTitle(), QStringLiteral("ソフトのインストール"));
        QVERIFY2(form.standardButton()->isVisible(), c.name);
        QCOMPARE(form.customButton()->isVisible(), c.custom);
        QCOMPARE(form.customLabel()->isVisible(), c.custom);
        QCOMPARE(form.standardLabel()->text(), QString());
        QCOMPARE(form.checkBox(1)->text(), QStringLiteral("デスクトップにショートカットを作成"));
        QCOMPARE(form.checkBox(2)->text(),
                 QStringLiteral("スタートメニューにショートカットを作成"));
        QCOMPARE(form.checkBox(3)->text(),
                 QStringLiteral("ｽﾀｰﾄﾒﾆｭｰのﾌﾟﾛｸﾞﾗﾑにショートカットを作成"));
        for (int n = 1; n <= 3; ++n) {
            QCOMPARE(form.checkBox(n)->isVisible(), c.shown[n - 1]);
            QVERIFY2(form.checkBox(n)->isChecked(), c.name); // hidden boxes stay ticked
        }
    }
}

// home gives the desktop and applications folders checked at the end. setTarget replaces the
// standard target, so the prompt names that folder.
void KestrovaFormsTest::keyboardAloneInstalls() {
    test::TestHome home(home_);
    Recorder rec;
    const Speech speech = rec.speech();
    SetupRun run;
    run.mediumDir = medium_;
    run.product = QStringLiteral("ソフト");
    run.info = ReadProductInfo(medium_ + QStringLiteral("/ソフト/Shortcut.ini"));
    const QString target = root_.filePath(QStringLiteral("keys/Soft"));
    sora::ScriptedPrompter prompter({sora::Answer::Yes});
    Installer installer(medium_, run.product, prompter);
    installer.setTarget(target);
    TForm1 form(run, installer, speech, SetupHooks{});
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(QApplication::focusWidget(), form.standardButton());
    // Unlike the menu, the first focus here is spoken at once and with no pause.
    QCOMPARE(rec.take(), QStringList{Say(QStringLiteral("標準インストールの 確認"))});

    // Tab through the buttons and boxes; the hidden start-menu box is skipped
    const QStringList expected[] = {
        {Say(QStringLiteral("カスタムインストールの 確認"))},
        {Say(QStringLiteral("デスクトップにショートカットを作成の　切り替え ﾁｪｯｸ"))},
        {Say(QStringLiteral("ｽﾀｰﾄﾒﾆｭｰのﾌﾟﾛｸﾞﾗﾑにショートカットを作成の　切り替え ﾁｪｯｸ"))},
    };
    for (const QStringList& want : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(rec.take(), want);
    }
    QCOMPARE(QApplication::focusWidget(), form.checkBox(3));
    // Space toggles the box and speaks only the new state. Three presses leave it cleared.
    QTest::keyClick(form.checkBox(3), Qt::Key_Space);
    QVERIFY(!form.checkBox(3)->isChecked());
    QCOMPARE(rec.take(), QStringList{Say(QStringLiteral("ﾁｪｯｸ　ﾅｼ"))});
    QTest::keyClick(form.checkBox(3), Qt::Key_Space);
    QCOMPARE(rec.take(), QStringList{Say(QStringLiteral("ﾁｪｯｸ"))});
    QTest::keyClick(form.checkBox(3), Qt::Key_Space);
    // Return on a check box starts nothing: the prompter stays unasked.
    QTest::keyClick(form.checkBox(3), Qt::Key_Return); // no install from a check box
    QVERIFY(prompter.prompts().isEmpty());

    // Tab from the last visible box wraps round to the standard button.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); // back to the first button
    QCOMPARE(QApplication::focusWidget(), form.standardButton());
    QTest::keyClick(form.standardButton(), Qt::Key_Return);
    QVERIFY(!form.isVisible());
    QCOMPARE(form.result(), int(QDialog::Accepted));
    // A Yes to the first prompt installs, and a second prompt reports completion.
    QCOMPARE(prompter.prompts().size(), 2);
    QCOMPARE(prompter.prompts().at(0).text,
             QStringLiteral("標準インストール先%1にインストールしますか").arg(target));
    QCOMPARE(prompter.prompts().at(1).text, QStringLiteral("インストールが完了しました"));
    QVERIFY(QFileInfo::exists(target + QStringLiteral("/soft")));
    // desktop and the hidden, still ticked start menu; the programs box was cleared
    QVERIFY(QFileInfo::exists(home.desktop() + QStringLiteral("/ソフト.desktop")));
    QVERIFY(QFileInfo::exists(home.applications() + QStringLiteral("/ソフト.desktop")));
    // ticked holds the three box states the installer used, in desktop, start menu, programs
    // order.
    QCOMPARE(installer.ticked, (std::array<bool, 3>{true, true, false}));
}

// The licence and installer windows share one run; Escape on each must reject it, leave the
// agreement empty and raise no prompt.
void KestrovaFormsTest::escapeClosesTheWindows() {
    Recorder rec;
    const Speech speech = rec.speech();
    SetupRun run;
    run.mediumDir = medium_;
    run.product = QStringLiteral("ソフト");
    sora::ScriptedPrompter prompter;
    Installer installer(medium_, run.product, prompter);
    TForm2 licence(run, speech, SetupHooks{});
    TForm1 form(run, installer, speech, SetupHooks{});
    for (QDialog* d : {static_cast<QDialog*>(&licence), static_cast<QDialog*>(&form)}) {
        d->show();
        QVERIFY(QTest::qWaitForWindowActive(d));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!d->isVisible());
        QCOMPARE(d->result(), int(QDialog::Rejected));
    }
    QCOMPARE(run.agreement, QString());
    QVERIFY(prompter.prompts().isEmpty());
}

QTEST_MAIN(KestrovaFormsTest)
#include "kestrova_forms_test.moc"
