// The initial set-up form drives its model: the pickers propose the rest, the button follows,
// Enter never registers, F1 opens its topic.

#include "core/fixture.h"

#include "books/core/context.h"
#include "settings/forms/initialsetup_form.h"

#include <QDateEdit>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

#include <memory>

using sora::TSyokisetF;

// The temporary folder, prompter and context are members, so they outlive the form that refers to
// the context; each call to makeForm replaces all three.
class InitialSetupFormTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<sora::ScriptedPrompter> prompter_;
    std::unique_ptr<sora::AppContext> ctx_;

    std::unique_ptr<TSyokisetF> makeForm(bool simple = false) {
        // A fresh folder with the seed files and a new prompter and context for each form, so the
        // cases share no books.
        dir_ = std::make_unique<QTemporaryDir>();
        soratest::CopySeedFiles(dir_->path());
        prompter_ = std::make_unique<sora::ScriptedPrompter>();
        ctx_ = std::make_unique<sora::AppContext>(dir_->path(), prompter_.get());
        // SimpleEditMode is set before the form is built; the radio buttons take their initial
        // state from it, as initialContents checks.
        ctx_->Seti.SimpleEditMode = simple;
        // The date passed to the constructor becomes the initial value of both date pickers.
        return std::make_unique<TSyokisetF>(*ctx_, nullptr, QDate(2024, 3, 10));
    }

private Q_SLOTS:
    void initialContents() {
        // Both modes are checked; only the two radio buttons differ between them.
        for (bool simple : {false, true}) {
            auto f = makeForm(simple);
            QCOMPARE(f->windowTitle(), QStringLiteral("初期会期設定"));
            QCOMPARE(f->startEdit()->date(), QDate(2024, 3, 10));
            QCOMPARE(f->endEdit()->date(), QDate(2024, 3, 10));
            QVERIFY(f->startEdit()->calendarPopup());
            QCOMPARE(f->yearSpin()->value(), 1);
            QCOMPARE(f->yearSpin()->minimum(), 1);
            QCOMPARE(f->yearSpin()->maximum(), 300);
            QCOMPARE(f->dataNameEdit()->text(), QString());
            QVERIFY(f->dataNameEdit()->isReadOnly());
            QCOMPARE(f->periodEdit()->text(), QStringLiteral("1"));
            QCOMPARE(f->simpleInputRadio()->isChecked(), simple);
            QCOMPARE(f->transferOnlyRadio()->isChecked(), !simple);
            QVERIFY(!f->registerButton()->isEnabled());
            QCOMPARE(f->helpButton()->toolTip(), QStringLiteral("ヘルプを開く"));
        }
    }

    void pickersProposeTheRest() {
        auto f = makeForm();
        // Picking 2024-04-01 proposes 2025-03-31 as the end, one year less a day, the data name
        // "2024" and year 6 shown with 令和, the era year for 2024, and enables the register button.
        f->startEdit()->setDate(QDate(2024, 4, 1));
        QCOMPARE(f->endEdit()->date(), QDate(2025, 3, 31));
        QCOMPARE(f->dataNameEdit()->text(), QStringLiteral("2024"));
        QCOMPARE(f->yearSpin()->value(), 6);
        QVERIFY(f->yearSpin()->text().startsWith(QStringLiteral("令和")));
        QVERIFY(f->registerButton()->isEnabled());

        // The end picked by hand stays; the spin and the radios reach the model.
        f->endEdit()->setDate(QDate(2025, 2, 28));
        QCOMPARE(f->model().end(), QDate(2025, 2, 28));
        QCOMPARE(f->startEdit()->date(), QDate(2024, 4, 1));
        f->yearSpin()->setValue(12);
        QCOMPARE(f->model().fiscalYear(), 12);
        f->simpleInputRadio()->setChecked(true);
        QCOMPARE(f->model().inputStyle(), sora::InitialSetupModel::InputStyle::SimpleInput);
        f->orgName2Edit()->setText(QStringLiteral("そらまめの会"));
        QCOMPARE(f->model().orgName2(), QStringLiteral("そらまめの会"));
    }

    void orgNameFieldRefusesMoreThanSixtyBytes() {
        auto f = makeForm();
        f->show();
        // Japanese text arrives from the input method, one committed character at a time.
        for (int i = 0; i < 35; ++i) {
            QInputMethodEvent commit;
            // A QInputMethodEvent carrying a commit string is how an input method hands over
            // finished text, so this bypasses key events.
            commit.setCommitString(QString(QChar(0x3042)));
            QApplication::sendEvent(f->orgName1Edit(), &commit);
        }
        QCOMPARE(f->orgName1Edit()->text(), QString(30, QChar(0x3042)));
    }

    void enterDoesNotRegister() {
        auto f = makeForm();
        f->show();
        f->startEdit()->setDate(QDate(2024, 4, 1));
        // Both Return and Enter go to each of the three widgets, the register button among them;
        // no prompt appears and the form stays open.
        for (QWidget* w : QList<QWidget*>{f->orgName1Edit(), f->registerButton(), f->startEdit()}) {
            w->setFocus();
            QTest::keyClick(w, Qt::Key_Return);
            QTest::keyClick(w, Qt::Key_Enter);
        }
        QVERIFY(prompter_->prompts().isEmpty());
        QVERIFY(f->isVisible());
    }

    void registerAsksAndCloses() {
        auto f = makeForm();
        f->startEdit()->setDate(QDate(2024, 4, 1));
        // Queued answers drive the confirmation: Cancel keeps the form open, and Yes registers,
        // accepts the dialog and sets PeriodStart to 20240401, two prompts in all.
        prompter_->push(sora::Answer::Cancel);
        // open() shows the dialog as window-modal without blocking, so the clicks below can run.
        f->open();
        QTest::mouseClick(f->registerButton(), Qt::LeftButton);
        QVERIFY(f->isVisible());
        prompter_->push(sora::Answer::Yes);
        QTest::mouseClick(f->registerButton(), Qt::LeftButton);
        QVERIFY(!f->isVisible());
        QCOMPARE(f->result(), int(QDialog::Accepted));
        QVERIFY(f->model().registered());
        QCOMPARE(ctx_->Seti.PeriodStart, 20240401);
        QCOMPARE(prompter_->prompts().size(), 2);
    }

    void errorIsShownAndTheFormStays() {
        auto f = makeForm();
        // A plain file named dat is created in the data folder before registering; with it there
        // registration fails, a prompt captioned "エラー" is shown, and the form stays unregistered.
        QFile blocker(QDir(dir_->path()).filePath("dat"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        f->startEdit()->setDate(QDate(2024, 4, 1));
        f->open();
        prompter_->push(sora::Answer::Yes);
        QTest::mouseClick(f->registerButton(), Qt::LeftButton);
        QVERIFY(f->isVisible());
        QCOMPARE(prompter_->prompts().last().caption, QStringLiteral("エラー"));
        QVERIFY(!f->model().registered());
    }

    void helpOnF1AndOnTheButton() {
        auto f = makeForm();
        QList<int> topics;
        f->setHelpHandler([&](int t) { topics << t; });
        f->show();
        // The form is made the active window and waited for, so the F1 key reaches it; F1 and the
        // button both give topic 10033.
        QApplication::setActiveWindow(f.get());
        QVERIFY(QTest::qWaitForWindowActive(f.get()));
        QTest::keyClick(f->startEdit(), Qt::Key_F1);
        QTest::mouseClick(f->helpButton(), Qt::LeftButton);
        QCOMPARE(topics, (QList<int>{10033, 10033}));
    }
};

QTEST_MAIN(InitialSetupFormTest)
#include "initialsetup_form_test.moc"
