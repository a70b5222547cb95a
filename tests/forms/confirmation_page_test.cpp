// The page "確認書" and the rich-text page editor it is made of: the starting text, typing and the
// tool bar's styles (Ctrl+B/I/U, face, size, alignment) read back as runs, save and cancel with
// their questions, the unsaved-edit flag, and the read-only books.
//
// With SORAMAME_SHOTS=DIR set it also saves a picture of the page in a plain window of a
// treasurer's screen (1280 × 900) into DIR.

#include "core/monthly_fixture.h"
#include "forms/offscreen_screen.h"

#include "books/forms/uifont.h"
#include "statements/core/documents.h"
#include "statements/forms/confirmation_page.h"

#include <QComboBox>
#include <QInputMethodEvent>
#include <QSignalSpy>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace sora;
using soratest::ReportBooks;

namespace {

// Japanese text as the input method commits it.
void Type(QWidget* w, const QString& text) {
    // The committed string arrives as one input-method event, as Japanese typing does, with no key
    // presses involved.
    QInputMethodEvent e;
    e.setCommitString(text);
    QApplication::sendEvent(w, &e);
}

// Does nothing unless SORAMAME_SHOTS names a folder. The page's former parent is put back after
// the grab so the local window's destruction does not delete the page.
void saveShot(QWidget* page, const QString& title, const QString& name) {
    const QString dir = qEnvironmentVariable("SORAMAME_SHOTS");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QWidget window;
    window.setWindowTitle(title);
    auto* layout = new QVBoxLayout(&window);
    QWidget* parent = page->parentWidget();
    layout->addWidget(page);
    window.resize(1280, 900);
    window.show();
    QCoreApplication::processEvents();
    window.grab().save(QDir(dir).filePath(name));
    window.hide();
    page->setParent(parent);
}

} // namespace

class ConfirmationPageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { InstallJapaneseFonts(*qApp); }

    void showsTheTemplateAndSavesOnYes() {
        ReportBooks b;
        ConfirmationPage page(b.ctx);
        QSignalSpy unsaved(&page, &ConfirmationPage::unsavedEditsChanged);
        RichTextToolBar* bar = page.editor()->toolBar();
        QCOMPARE(page.editor()->text().plainText(), ConfirmationTemplate().join('\n'));
        // The editor opens with the default face and size 10 in the tool bar boxes.
        QCOMPARE(bar->fontNameBox()->currentText(), QStringLiteral("ＭＳ ゴシック"));
        QCOMPARE(bar->fontSizeBox()->currentText(), QStringLiteral("10"));
        QVERIFY(!page.hasUnsavedEdits());
        QVERIFY(!bar->buttonsShown());
        QCOMPARE(bar->saveButton()->toolTip(), QStringLiteral("確認書の更新"));

        QTextEdit* edit = page.editor()->textEdit();
        edit->moveCursor(QTextCursor::End);
        // The cursor is moved to End first, so the text lands after the template's last line, as
        // the stored check below shows.
        Type(edit, QStringLiteral("追記"));
        QVERIFY(page.hasUnsavedEdits());
        QVERIFY(bar->buttonsShown());
        QCOMPARE(unsaved.count(), 1); // once, however many keys
        QCOMPARE(unsaved.last().at(0).toBool(), true);

        page.preparePrint();
        // FormMode 6 marks this page's print. The business report page uses 7.
        QCOMPARE(b.ctx.hand.FormMode, 6);
        QVERIFY(b.ctx.hand.PrintRichEdits.value(0).plainText().endsWith(QStringLiteral("追記")));

        // No keeps the edit and stores nothing.
        b.prompter.push(Answer::No);
        QVERIFY(!page.save());
        QCOMPARE(b.prompter.lastText(), QStringLiteral("確認書を更新しますか"));
        QCOMPARE(b.prompter.prompts().last().caption, QStringLiteral("確認"));
        QVERIFY(!LoadConfirmation(b.ctx).stored);
        QVERIFY(page.hasUnsavedEdits());

        // Yes stores the text and the font boxes, and clears the flag.
        bar->fontSizeBox()->setCurrentText(QStringLiteral("12"));
        b.prompter.push(Answer::Yes);
        QVERIFY(page.save());
        QVERIFY(!page.hasUnsavedEdits());
        QVERIFY(!bar->buttonsShown());
        QCOMPARE(unsaved.last().at(0).toBool(), false);
        const DocumentText stored = LoadConfirmation(b.ctx);
        QVERIFY(stored.stored);
        QVERIFY(stored.text.plainText().endsWith(QStringLiteral("○ ○○○○○○○○○追記")));
        QCOMPARE(stored.font.size, QStringLiteral("12"));

        ConfirmationPage again(b.ctx);
        // Reopening restores both the rich text and the size box from what was stored.
        QCOMPARE(again.editor()->text(), stored.text);
        QCOMPARE(again.editor()->toolBar()->fontSizeBox()->currentText(), QStringLiteral("12"));
        saveShot(&again, QStringLiteral("確認書"), QStringLiteral("confirmation_page.png"));
    }

    void cancelAsksWithNoAsDefaultAndRestores() {
        ReportBooks b;
        // A stored text replaces the template. With the cursor at its start, typed text goes in
        // front, hence the startsWith check.
        SaveConfirmation(b.ctx, RichTextFromPlain(QStringLiteral("確認書\n以上")), {});
        ConfirmationPage page(b.ctx);
        QTextEdit* edit = page.editor()->textEdit();
        // Typing here sets the unsaved flag. Cancel then asks first, No keeps the text, and Yes
        // restores the stored two lines and hides the save and cancel buttons.
        Type(edit, QStringLiteral("変更"));
        QVERIFY(page.hasUnsavedEdits());
        b.prompter.push(Answer::No);
        QVERIFY(!page.cancel());
        QCOMPARE(b.prompter.lastText(), QStringLiteral("変更を破棄して元に戻しますか"));
        QCOMPARE(b.prompter.prompts().last().defaultAnswer, Answer::No);
        QVERIFY(page.editor()->text().plainText().startsWith(QStringLiteral("変更")));
        b.prompter.push(Answer::Yes);
        QVERIFY(page.cancel());
        QCOMPARE(page.editor()->text().plainText(), QStringLiteral("確認書\n以上"));
        QVERIFY(!page.hasUnsavedEdits());
        QVERIFY(!page.editor()->toolBar()->buttonsShown());
    }

    // The selection covers characters 0–2. Ctrl+B/I/U and the face and size calls style only those
    // characters, while the alignment applies to the paragraph under the cursor, so paragraph 1
    // stays Left.
    void toolBarStylesTheSelectionAndTheParagraph() {
        ReportBooks b;
        SaveConfirmation(b.ctx, RichTextFromPlain(QStringLiteral("理事会の確認\n二行目")), {});
        ConfirmationPage page(b.ctx);
        RichTextToolBar* bar = page.editor()->toolBar();
        QTextEdit* edit = page.editor()->textEdit();
        QTextCursor c = edit->textCursor();
        c.setPosition(0);
        c.setPosition(2, QTextCursor::KeepAnchor);
        edit->setTextCursor(c);
        QTest::keyClick(edit, Qt::Key_B, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_I, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_U, Qt::ControlModifier);
        QVERIFY(bar->boldButton()->isChecked());
        bar->applyFace(QStringLiteral("ＭＳ 明朝"));
        bar->applySize(QStringLiteral("14"));
        bar->applyAlignment(RichAlign::Center);
        QVERIFY(page.hasUnsavedEdits());

        const RichText text = page.editor()->text();
        QCOMPARE(text.paragraphs.size(), 2);
        QCOMPARE(text.paragraphs[0].align, RichAlign::Center);
        QCOMPARE(text.paragraphs[1].align, RichAlign::Left);
        const QVector<RichRun>& runs = text.paragraphs[0].runs;
        // Styling part of the line splits it into two runs. halfPoints stores the size doubled, so
        // size 14 reads as 28, and the unstyled rest keeps the default face.
        QCOMPARE(runs.size(), 2);
        QCOMPARE(runs[0].text, QStringLiteral("理事"));
        QVERIFY(runs[0].bold && runs[0].italic && runs[0].underline);
        QCOMPARE(runs[0].face, QStringLiteral("ＭＳ 明朝"));
        QCOMPARE(runs[0].halfPoints, 28);
        QVERIFY(!runs[1].bold && !runs[1].italic && !runs[1].underline);
        QCOMPARE(runs[1].face, QStringLiteral("ＭＳ ゴシック"));

        // Ctrl+B again takes the bold off; the styles survive a save.
        QTest::keyClick(edit, Qt::Key_B, Qt::ControlModifier);
        b.prompter.push(Answer::Yes);
        QVERIFY(page.save());
        const RichText stored = LoadConfirmation(b.ctx).text;
        QVERIFY(!stored.paragraphs[0].runs[0].bold);
        QVERIFY(stored.paragraphs[0].runs[0].italic);
        QCOMPARE(stored.paragraphs[0].align, RichAlign::Center);
    }

    void readOnlyBooksChangeNothing() {
        ReportBooks b;
        b.ctx.Seti.DataEditable = false;
        ConfirmationPage page(b.ctx);
        // With DataEditable false the editor is read-only and the tool bar disabled. Typing,
        // Ctrl+B and an alignment call change neither text nor flag, and save asks nothing.
        QVERIFY(page.editor()->textEdit()->isReadOnly());
        QVERIFY(!page.editor()->toolBar()->isEnabled());
        QTest::keyClicks(page.editor()->textEdit(), QStringLiteral("abc"));
        QTest::keyClick(page.editor()->textEdit(), Qt::Key_B, Qt::ControlModifier);
        page.editor()->toolBar()->applyAlignment(RichAlign::Right);
        QVERIFY(!page.hasUnsavedEdits());
        QCOMPARE(page.editor()->text().plainText(), ConfirmationTemplate().join('\n'));
        QVERIFY(!page.save());
        QVERIFY(b.prompter.prompts().isEmpty());
    }
};

// Sets up the offscreen screen before building QApplication, then runs the slots in declaration
// order.
int main(int argc, char** argv) {
    soratest::UseOffscreenScreen(1280, 900);
    QApplication app(argc, argv);
    ConfirmationPageTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "confirmation_page_test.moc"
