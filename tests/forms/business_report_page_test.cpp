// The page "事業報告書": one tab per department kind with its text and its project table, the
// expenditure from the journal, typed cells and texts saved per kind behind the question, cancel,
// the unsaved-edit flag, shared column widths kept in the grid-size store, and read-only books.
//
// With SORAMAME_SHOTS=DIR set it also saves a picture of the page in a plain window of a
// treasurer's screen (1280 × 900) into DIR.

#include "core/monthly_fixture.h"
#include "forms/offscreen_screen.h"

#include "books/core/gridsize.h"
#include "books/forms/uifont.h"
#include "statements/core/documents.h"
#include "statements/forms/business_report_page.h"
#include "statements/forms/richtext_document.h"

#include <QHeaderView>
#include <QInputMethodEvent>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace sora;
using soratest::ReportBooks;
namespace acc = soratest::acc;

namespace {

// Japanese text as the input method commits it.
void Type(QWidget* w, const QString& text) {
    // The commit string goes in as an input-method event, the way an IME delivers composed text.
    // This lets Japanese reach the widget without key events, which keyClicks could not produce.
    QInputMethodEvent e;
    e.setCommitString(text);
    QApplication::sendEvent(w, &e);
}

// The table's expenditure sums the entries per project number. Row 1 takes 10,000 + 5,000 − 2,000
// refund = 13,000, row 0 takes 3,000, and the second kind's table takes 1,000.
struct ProjectBooks : ReportBooks {
    ProjectBooks() {
        row(20240410, acc::Wages, acc::Cash, 10000, 8);
        row(20240511, acc::Wages, acc::Cash, 5000, 9);
        row(20240612, acc::Cash, acc::Wages, 2000, 9); // a refund
        row(20240713, acc::Wages, acc::Cash, 3000, 10);
        row(20240916, acc::Transfer, acc::Cash, 1000, 18);
    }
};

// Missing items read as empty strings, so every row compares as a list as long as the column
// count.
QStringList TableRow(QTableWidget* t, int r) {
    QStringList cells;
    for (int c = 0; c < t->columnCount(); ++c)
        cells << (t->item(r, c) ? t->item(r, c)->text() : QString());
    return cells;
}

} // namespace

class BusinessReportPageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Installing the Japanese fonts once before any test keeps widths and the shot's rendering the
    // same from run to run.
    void initTestCase() { InstallJapaneseFonts(*qApp); }

    void showsATabPerKindWithItsProjects() {
        ProjectBooks b;
        BusinessReportPage page(b.ctx);
        QCOMPARE(page.kindTabs()->count(), 2);
        QCOMPARE(page.kindTabs()->tabText(0), QStringLiteral("特定非営利活動に係る事業"));
        QCOMPARE(page.kindTabs()->tabText(1), QStringLiteral("その他の事業"));
        // Kind 0 starts from the stored template, joined with newlines. Kind 1 starts empty.
        QCOMPARE(RichTextOf(*page.textEdit(0)->document()).plainText(),
                 BusinessReportTemplate().join('\n'));
        QVERIFY(page.textEdit(1)->document()->isEmpty());
        QTableWidget* t = page.table(0);
        QCOMPARE(t->rowCount(), 2);
        // The last, hidden column holds a key string. Columns 2–6 are editable blanks, while the
        // name in column 1 and the amount in column 7 are read-only.
        QCOMPARE(TableRow(t, 0),
                 (QStringList{"1", "講座・研修事業", "", "", "", "", "", "3,000", "1,0,10"}));
        QCOMPARE(TableRow(t, 1),
                 (QStringList{"2", "地域支援事業", "", "", "", "", "", "13,000", "1,1,0"}));
        QCOMPARE(TableRow(page.table(1), 0).at(7), QStringLiteral("1,000"));
        QVERIFY(t->isColumnHidden(BusinessReportPage::KeyColumn));
        QCOMPARE(t->horizontalHeaderItem(7)->text(), QStringLiteral("支出額 \n (円) "));
        QCOMPARE(t->columnWidth(1), 120);
        QCOMPARE(t->columnWidth(7), 80);
        QVERIFY(t->item(0, 2)->flags() & Qt::ItemIsEditable);
        QVERIFY(!(t->item(0, 1)->flags() & Qt::ItemIsEditable));
        QVERIFY(!(t->item(0, 7)->flags() & Qt::ItemIsEditable));
        QVERIFY(!page.hasUnsavedEdits());
        QCOMPARE(page.toolBar()->saveButton()->toolTip(), QStringLiteral("事業報告書の更新"));
    }

    void savesTextsAndCellsPerKindOnYes() {
        ProjectBooks b;
        BusinessReportPage page(b.ctx);
        // The spy shows unsavedEditsChanged fires once for edits spread over both tabs and both
        // widgets. It is emitted only when the flag changes.
        QSignalSpy unsaved(&page, &BusinessReportPage::unsavedEditsChanged);
        page.table(0)->item(1, 2)->setText(QStringLiteral("地域の清掃"));
        QVERIFY(page.hasUnsavedEdits());
        QVERIFY(page.toolBar()->buttonsShown());
        page.kindTabs()->setCurrentIndex(1);
        // The shared tool bar retargets to the text edit of the tab just chosen.
        QCOMPARE(page.toolBar()->target(), page.textEdit(1));
        Type(page.textEdit(1), QStringLiteral("その他の事業の報告"));
        page.table(1)->item(0, 6)->setText(QStringLiteral("50"));
        QCOMPARE(unsaved.count(), 1);
        // Printing takes what the page shows, saved or not.
        page.preparePrint();
        QCOMPARE(b.ctx.hand.ReportFamily, QStringLiteral("決算"));
        QCOMPARE(b.ctx.hand.FormMode, 7);
        QCOMPARE(b.ctx.hand.PrintGrids.size(), 2);
        QCOMPARE(b.ctx.hand.PrintGrids[0].cell(2, 2), QStringLiteral("地域の清掃"));
        QCOMPARE(b.ctx.hand.PrintRichEdits[1].plainText(), QStringLiteral("その他の事業の報告"));

        // Each pushed answer is used by the next question. No returns false and leaves nothing
        // stored.
        b.prompter.push(Answer::No);
        QVERIFY(!page.save());
        QCOMPARE(b.prompter.lastText(), QStringLiteral("事業報告書を更新しますか"));
        QVERIFY(!LoadBusinessReport(b.ctx).stored);
        b.prompter.push(Answer::Yes);
        QVERIFY(page.save());
        QVERIFY(!page.hasUnsavedEdits());
        QCOMPARE(unsaved.last().at(0).toBool(), false);

        const BusinessReport stored = LoadBusinessReport(b.ctx);
        QCOMPARE(stored.texts[0].plainText(), BusinessReportTemplate().join('\n'));
        QCOMPARE(stored.texts[1].plainText(), QStringLiteral("その他の事業の報告"));
        // Only the five editable columns 2–6 are stored per line. Untouched rows are saved as five
        // empty strings.
        QCOMPARE(stored.tables[0].lines[1].cells, (QStringList{"地域の清掃", "", "", "", ""}));
        QCOMPARE(stored.tables[0].lines[0].cells, QStringList(5, QString()));
        QCOMPARE(stored.tables[1].lines[0].cells, (QStringList{"", "", "", "", "50"}));

        // A new page reads the store, so the saved cell and text come back.
        BusinessReportPage again(b.ctx);
        QCOMPARE(again.table(0)->item(1, 2)->text(), QStringLiteral("地域の清掃"));
        QCOMPARE(RichTextOf(*again.textEdit(1)->document()).plainText(),
                 QStringLiteral("その他の事業の報告"));

        // Cancel: No (the default) keeps the edit, Yes shows what is stored.
        again.table(0)->item(0, 3)->setText(QStringLiteral("毎月"));
        // No keeps the typed "毎月". Yes reloads the stored row 0, which is empty.
        b.prompter.push(Answer::No);
        QVERIFY(!again.cancel());
        QCOMPARE(b.prompter.lastText(), QStringLiteral("変更を破棄して元に戻しますか"));
        QCOMPARE(b.prompter.prompts().last().defaultAnswer, Answer::No);
        QCOMPARE(again.table(0)->item(0, 3)->text(), QStringLiteral("毎月"));
        b.prompter.push(Answer::Yes);
        QVERIFY(again.cancel());
        QCOMPARE(again.table(0)->item(0, 3)->text(), QString());
        QVERIFY(!again.hasUnsavedEdits());

        // The page is moved into a 1280 × 900 window only for the picture, then taken back out.
        // Because window is destroyed before again, leaving again as its child would make window
        // delete a stack object.
        const QString dir = qEnvironmentVariable("SORAMAME_SHOTS");
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            QWidget window;
            window.setWindowTitle(QStringLiteral("事業報告書"));
            auto* layout = new QVBoxLayout(&window);
            again.table(0)->item(0, 2)->setText(QStringLiteral("市民向け講座を毎月開催"));
            again.table(0)->item(0, 3)->setText(QStringLiteral("毎月第2土曜日"));
            again.table(0)->item(0, 4)->setText(QStringLiteral("市民会館"));
            again.table(0)->item(0, 5)->setText(QStringLiteral("4"));
            again.table(0)->item(0, 6)->setText(QStringLiteral("120"));
            layout->addWidget(&again);
            window.resize(1280, 900);
            window.show();
            QCoreApplication::processEvents();
            window.grab().save(QDir(dir).filePath(QStringLiteral("business_report_page.png")));
            layout->removeWidget(&again);
            again.setParent(nullptr);
        }
    }

    // Resizing a column in one kind's table resizes the other kind's table too. This raises
    // sizesChanged but not the unsaved-edit flag.
    void resizedColumnsAreSharedAndStored() {
        ProjectBooks b;
        BusinessReportPage page(b.ctx);
        QVERIFY(!page.sizesChanged());
        page.table(0)->horizontalHeader()->resizeSection(2, 220);
        QVERIFY(page.sizesChanged());
        QVERIFY(!page.hasUnsavedEdits()); // a width alone is no edit
        QCOMPARE(page.table(1)->columnWidth(2), 220);
        // The grid-size store under "jigyohokoku" returns one width per listed name, with 220 in
        // second place after the resize.
        QCOMPARE(
            LoadGridSizes(b.ctx.appDir(), QStringLiteral("jigyohokoku"),
                          QStringLiteral("no,jigyomei,naiyo,nitiji,basyo,ninzu1,ninzu2,kingaku")),
            QStringLiteral("120,220,80,120,60,70,80,0"));
        // A reopened page takes its widths from the store and starts with sizesChanged false.
        BusinessReportPage reopened(b.ctx);
        QCOMPARE(reopened.table(0)->columnWidth(2), 220);
        QVERIFY(!reopened.sizesChanged());

        // Saved with the page: the table's row heights and column widths.
        page.table(0)->item(0, 2)->setText(QStringLiteral("講座"));
        b.prompter.push(Answer::Yes);
        QVERIFY(page.save());
        const BusinessReport stored = LoadBusinessReport(b.ctx);
        // The page save keeps its own copy of the sizes: all column widths, beginning with the key
        // column's 30, and one row height per table row (two here).
        QVERIFY(stored.tables[0].columnWidths.startsWith(QStringLiteral("30,120,220,")));
        QCOMPARE(stored.tables[0].rowHeights.split(',').size(), 2);
    }

    void readOnlyBooksChangeNothing() {
        ProjectBooks b;
        // The flag is cleared before the page is built. Typing then leaves no edit, and save
        // returns false without asking anything.
        b.ctx.Seti.DataEditable = false;
        BusinessReportPage page(b.ctx);
        QVERIFY(!page.toolBar()->isEnabled());
        QVERIFY(page.textEdit(0)->isReadOnly());
        QVERIFY(!(page.table(0)->item(0, 2)->flags() & Qt::ItemIsEditable));
        QCOMPARE(page.table(0)->editTriggers(), QAbstractItemView::NoEditTriggers);
        QTest::keyClicks(page.textEdit(0), QStringLiteral("x"));
        QVERIFY(!page.hasUnsavedEdits());
        QVERIFY(!page.save());
        QVERIFY(b.prompter.prompts().isEmpty());
    }
};

// The offscreen screen is set up before QApplication exists, at the same 1280 × 900 as the window
// shot.
int main(int argc, char** argv) {
    soratest::UseOffscreenScreen(1280, 900);
    QApplication app(argc, argv);
    BusinessReportPageTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "business_report_page_test.moc"
