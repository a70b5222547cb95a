// What every window shares: Qt's own texts in Japanese, F10 for the menu bar, no "What's This?",
// and questions shown over the window that asks, with the default button asked for.

#include "books/forms/messagebox_prompter.h"
#include "books/forms/ui_conventions.h"
#include "forms/offscreen_screen.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>

namespace {

// Runs `look` on the message box as soon as it is up, then presses `key` in it.
void WhenBoxShows(const std::function<void(QMessageBox*)>& look, Qt::Key key = Qt::Key_Return) {
    QTimer::singleShot(0, [look, key] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        look(box);
        QTest::keyClick(box, key);
    });
}

} // namespace

class UiConventionsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { sora::InstallWindowConventions(*qApp); }

    // A question asked while a second window works is shown over that window, not over the main
    // window: the main window must not rise over the form being asked about.
    void questionsBelongToTheWindowThatAsks() {
        QMainWindow main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        sora::MessageBoxPrompter prompter(&main);

        QDialog form(&main);
        QWidget* parent = nullptr;
        sora::Answer answer = sora::Answer::Ok;
        QTimer::singleShot(0, &form, [&] {
            WhenBoxShows([&](QMessageBox* box) { parent = box->parentWidget(); });
            answer = prompter.ask(QStringLiteral("破棄していいですか"), QStringLiteral("確認"),
                                  sora::Buttons::YesNo);
            form.accept();
        });
        form.exec();
        QCOMPARE(parent, &form);
        QCOMPARE(answer, sora::Answer::Yes);

        // With no other window the main window takes it.
        WhenBoxShows([&](QMessageBox* box) { parent = box->parentWidget(); });
        main.activateWindow();
        prompter.message(QStringLiteral("完了しました"), QStringLiteral("完了確認"));
        QCOMPARE(parent, &main);
    }

    void defaultButtonAsAsked_data() {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("preferred");
        QTest::addColumn<QString>("defaultText");
        QTest::addColumn<int>("enter");
        using sora::Answer;
        using sora::Buttons;
        QTest::addRow("yes/no, no")
            << int(Buttons::YesNo) << int(Answer::No) << "いいえ" << int(Answer::No);
        QTest::addRow("yes/no, yes")
            << int(Buttons::YesNo) << int(Answer::Yes) << "はい" << int(Answer::Yes);
        QTest::addRow("yes/no/cancel, cancel") << int(Buttons::YesNoCancel) << int(Answer::Cancel)
                                               << "キャンセル" << int(Answer::Cancel);
        QTest::addRow("ok/cancel, cancel")
            << int(Buttons::OkCancel) << int(Answer::Cancel) << "キャンセル" << int(Answer::Cancel);
        QTest::addRow("not offered keeps yes")
            << int(Buttons::YesNo) << int(Answer::Ok) << "はい" << int(Answer::Yes);
    }
    void defaultButtonAsAsked() {
        QFETCH(int, buttons);
        QFETCH(int, preferred);
        QFETCH(QString, defaultText);
        QFETCH(int, enter);
        sora::MessageBoxPrompter prompter;
        QString shown;
        WhenBoxShows([&](QMessageBox* box) { shown = box->defaultButton()->text(); });
        const sora::Answer a =
            prompter.askWithDefault(QStringLiteral("確認"), QStringLiteral("確認"),
                                    sora::Buttons(buttons), sora::Answer(preferred));
        QCOMPARE(shown, defaultText);
        QCOMPARE(int(a), enter);
    }

    // F10 opens the first menu of the window's menu bar, as on Windows.
    void f10OpensTheMenuBar() {
        QDialog form;
        auto* box = new QVBoxLayout(&form);
        auto* bar = new QMenuBar(&form);
        QMenu* file = bar->addMenu(QStringLiteral("ファイル(&F)"));
        file->addAction(QStringLiteral("終了(&X)"));
        box->setMenuBar(bar);
        auto* edit = new QLineEdit(&form);
        box->addWidget(edit);
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_F10);
        QCOMPARE(bar->activeAction(), file->menuAction());
        QTRY_VERIFY(file->isVisible());
        file->close();
    }

    // Enter presses a focused tool button; Ctrl+Tab leaves a grid that keeps Tab for its cells.
    void enterAndCtrlTab() {
        QDialog form;
        auto* box = new QVBoxLayout(&form);
        auto* before = new QLineEdit(&form);
        auto* grid = new QTableWidget(3, 3, &form);
        auto* button = new QToolButton(&form);
        button->setFocusPolicy(Qt::StrongFocus);
        box->addWidget(before);
        box->addWidget(grid);
        box->addWidget(button);
        int clicks = 0;
        connect(button, &QToolButton::clicked, &form, [&] { ++clicks; });
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        grid->setFocus();
        grid->setCurrentCell(0, 0);
        QTest::keyClick(grid, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), grid);
        QTest::keyClick(grid, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), button);
        QTest::keyClick(button, Qt::Key_Return);
        QCOMPARE(clicks, 1);
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), before);
    }

    // Qt's own dialogs give some widgets a What's This text, which makes a dialog offer
    // "What's This?" in its context menu; no widget keeps one.
    void noWhatsThis() {
        QDialog form;
        auto* edit = new QLineEdit(&form);
        edit->setWhatsThis(QStringLiteral("Enter a name"));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(edit->whatsThis().isEmpty());
    }

    // A window opens wide enough for its grid's columns, as far as the 1280-pixel screen allows.
    void windowsOpenWideEnoughForTheirColumns_data() {
        QTest::addColumn<int>("columns");
        QTest::addRow("fits") << 9;
        QTest::addRow("wider than the screen") << 14;
    }
    void windowsOpenWideEnoughForTheirColumns() {
        QFETCH(int, columns);
        QDialog form;
        auto* box = new QVBoxLayout(&form);
        auto* grid = new QTableWidget(30, columns, &form);
        for (int c = 0; c < columns; ++c)
            grid->setColumnWidth(c, 120);
        box->addWidget(grid);
        form.resize(800, 600);
        sora::FitColumnsOnFirstShow(&form, grid);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QRect screen = form.screen()->availableGeometry();
        QCOMPARE(screen.width(), 1280);
        QVERIFY(form.frameGeometry().left() >= screen.left());
        QVERIFY(form.frameGeometry().right() <= screen.right());
        if (columns * 120 + 40 < screen.width())
            QVERIFY(grid->viewport()->width() >= columns * 120);
        else
            QCOMPARE(form.frameGeometry().width(), screen.width());
    }

    // Standard texts (context menus of text fields, dialog buttons) come in Japanese. Last: it
    // changes the language of the whole program.
    void qtTextsInJapanese() {
        QVERIFY(sora::InstallJapaneseTranslations(*qApp));
        QLineEdit edit;
        edit.setText(QStringLiteral("会費"));
        std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList texts;
        for (QAction* a : menu->actions())
            if (!a->isSeparator())
                texts << a->text();
        QVERIFY(!texts.isEmpty());
        for (const QString& t : texts) {
            bool ascii = true;
            for (QChar c : t)
                ascii = ascii && c.unicode() < 0x80;
            QVERIFY2(!ascii, qPrintable(texts.join(QLatin1Char('|'))));
        }
        QCOMPARE(QLocale().language(), QLocale::Japanese);
    }
};

int main(int argc, char** argv) {
    soratest::UseOffscreenScreen(1280, 900);
    QApplication app(argc, argv);
    UiConventionsTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "ui_conventions_test.moc"
