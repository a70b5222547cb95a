// The page "事業報告等提出書": the starting text (the template, or "提出書.rtf" of the data
// folder), typing, save and cancel with their questions and the unsaved-edit flag.
//
// With SORAMAME_SHOTS=DIR set it also saves a picture of the page in a plain window of a
// treasurer's screen (1280 × 900) into DIR.

#include "core/monthly_fixture.h"
#include "forms/offscreen_screen.h"

#include "books/core/textfile.h"
#include "books/forms/uifont.h"
#include "statements/core/documents.h"
#include "statements/core/rtf.h"
#include "statements/forms/submission_page.h"

#include <QInputMethodEvent>
#include <QSignalSpy>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace sora;
using soratest::ReportBooks;

namespace {

// Japanese text as the input method commits it.
void Type(QWidget* w, const QString& text) {
    // Sends only a commit string with no preedit, so the editor takes the whole text at once as
    // finished input.
    QInputMethodEvent e;
    e.setCommitString(text);
    QApplication::sendEvent(w, &e);
}

} // namespace

class SubmissionPageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { InstallJapaneseFonts(*qApp); }

    // A first page is made with no letter file in the data folder and shows the template lines
    // joined by newlines. Then a file with a centred second paragraph is written, and a new page
    // must show that rich text exactly, alignment included, with no unsaved-edit flag after
    // loading.
    void startsFromTheTemplateOrTheFile() {
        ReportBooks b;
        {
            // Scoped so this page is gone before the letter file is written.
            SubmissionPage page(b.ctx);
            QCOMPARE(page.editor()->text().plainText(), SubmissionLetterTemplate().join('\n'));
        }
        RichText file = RichTextFromPlain(QStringLiteral("　　知事殿\n事業報告書等提出書"));
        file.paragraphs[1].align = RichAlign::Center;
        // The file goes into the application folder under kSubmissionLetterFile, the place the
        // next page loads from.
        WriteFileSafely(QDir(b.ctx.appDir()).filePath(kSubmissionLetterFile), WriteRtf(file));
        SubmissionPage page(b.ctx);
        QCOMPARE(page.editor()->text(), file);
        QVERIFY(!page.hasUnsavedEdits());
        QCOMPARE(page.editor()->toolBar()->saveButton()->toolTip(), QStringLiteral("提出書の更新"));
    }

    void savesAndCancelsWithTheirQuestions() {
        ReportBooks b;
        SubmissionPage page(b.ctx);
        // The spy counts each change of the flag: one when the first edit sets it, a second when
        // saving clears it.
        QSignalSpy unsaved(&page, &SubmissionPage::unsavedEditsChanged);
        QTextEdit* edit = page.editor()->textEdit();
        Type(edit, QStringLiteral("令和７年６月"));
        QVERIFY(page.hasUnsavedEdits());
        QCOMPARE(unsaved.count(), 1);

        // Answers are queued on the prompter before the call that asks.
        b.prompter.push(Answer::No);
        QVERIFY(!page.save());
        QCOMPARE(b.prompter.lastText(), QStringLiteral("提出書を更新しますか"));
        // Answering No to the save question leaves nothing stored.
        QVERIFY(!LoadSubmissionLetter(b.ctx).stored);
        b.prompter.push(Answer::Yes);
        QVERIFY(page.save());
        QVERIFY(!page.hasUnsavedEdits());
        QCOMPARE(unsaved.count(), 2);
        const DocumentText stored = LoadSubmissionLetter(b.ctx);
        QVERIFY(stored.stored);
        QVERIFY(stored.text.plainText().startsWith(QStringLiteral("令和７年６月")));

        // Cancel: No (the default) keeps the edit, Yes shows the stored text again.
        QTest::keyClicks(edit, QStringLiteral("X"));
        b.prompter.push(Answer::No);
        QVERIFY(!page.cancel());
        // The cancel question offers No as its default answer.
        QCOMPARE(b.prompter.prompts().last().defaultAnswer, Answer::No);
        QVERIFY(page.hasUnsavedEdits());
        b.prompter.push(Answer::Yes);
        QVERIFY(page.cancel());
        QCOMPARE(page.editor()->text(), stored.text);
        QVERIFY(!page.hasUnsavedEdits());
        // The last change carried false, so the flag is cleared again.
        QCOMPARE(unsaved.last().at(0).toBool(), false);

        // The picture is taken only when SORAMAME_SHOTS names a folder; otherwise the test ends
        // here.
        const QString dir = qEnvironmentVariable("SORAMAME_SHOTS");
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            QWidget window;
            window.setWindowTitle(QStringLiteral("事業報告等提出書"));
            auto* layout = new QVBoxLayout(&window);
            SubmissionPage shown(b.ctx);
            layout->addWidget(&shown);
            window.resize(1280, 900);
            window.show();
            // Lets the window lay out and paint before it is grabbed.
            QCoreApplication::processEvents();
            window.grab().save(QDir(dir).filePath(QStringLiteral("submission_page.png")));
            // Detaches the page, which lives on the stack, so the window never holds it as a
            // child.
            layout->removeWidget(&shown);
            shown.setParent(nullptr);
        }
    }
};

int main(int argc, char** argv) {
    // Set up before the QApplication exists, so the application starts on a 1280 × 900 screen.
    soratest::UseOffscreenScreen(1280, 900);
    QApplication app(argc, argv);
    SubmissionPageTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "submission_page_test.moc"
