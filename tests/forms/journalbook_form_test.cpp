// The journal book window: merged cells, the slip menu, the conversion of ticked rows, closing
// and the column widths.

#include "core/ledger_fixture.h"
#include "forms/offscreen_screen.h"

#include "books/core/ini.h"
#include "books/core/textfile.h"
#include "books/forms/periodbar_widget.h"
#include "books_reports/forms/journalbook_form.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

#include <cerrno>

using namespace sora;

// Each test builds a LedgerFixture, which supplies accounts, journal rows and a scripted prompter,
// then drives a TNikiF window through its accessors and public click handlers.
class JournalBookFormTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showsTheMonthWithMergedCells();
    void convertsTickedRowsIntoOneSlip();
    void closingAsksWhileTicksWaitAndKeepsThePlace();
    void aFailedColumnWidthWriteIsToldOnce();
};

void JournalBookFormTest::showsTheMonthWithMergedCells() {
    soratest::LedgerFixture f;
    const int dues = f.account("会費収入");
    // The two rows on 4 April differ only in amount, the fifth argument and the last one. The grid
    // merges columns 0 and 1 over both of them, so three grid rows come from the three entries.
    f.row(20240404, 1, dues, 1000, 8, 2, 2, QString(), false, 1);
    f.row(20240404, 1, dues, 2000, 0, 2, 2, QString(), false, 2);
    f.ledgerRow(20240405, 1, dues, 300);
    TNikiF form(f.ctx);
    QCOMPARE(form.windowTitle(), QStringLiteral("仕訳日記帳 今期 2024年04月01日～2024年04月30日"));
    QTableView* g = form.grid();
    QAbstractItemModel* cells = g->model();
    QCOMPARE(cells->rowCount(), 3);
    QCOMPARE(cells->headerData(7, Qt::Horizontal).toString(), QStringLiteral("振替"));
    QCOMPARE(g->rowSpan(0, 0), 2);
    QCOMPARE(g->rowSpan(0, 1), 2);
    QCOMPARE(cells->index(0, 6).data().toString(), QStringLiteral("1,000"));
    // The account cell holds two lines, group and then account, and row 0 is checked at 35 pixels
    // high.
    QCOMPARE(cells->index(0, 3).data().toString(), QStringLiteral("流動資産\n現金"));
    QCOMPARE(g->rowHeight(0), 35);
    QVERIFY(form.slipMenu()->menuAction()->isVisible());
    QVERIFY(form.convertAction()->isEnabled());
    QVERIFY(form.cancelButton()->isHidden());
    QVERIFY(form.saveButton()->isHidden());

    // Month button 2 moves to May, which holds a single row. With no rows to convert there, the
    // convert action becomes disabled.
    form.periodBar()->monthButton(2)->click();
    QCOMPARE(cells->rowCount(), 1);
    QVERIFY(!form.convertAction()->isEnabled());
}

void JournalBookFormTest::convertsTickedRowsIntoOneSlip() {
    soratest::LedgerFixture f;
    const int supplies = f.account("消耗品費");
    // Two entries fall on the 5th and one on the 6th. The two same-day entries can be ticked
    // together; the third is refused.
    f.ledgerRow(20240405, supplies, 1, 300);
    f.ledgerRow(20240405, supplies, 1, 400);
    f.ledgerRow(20240406, supplies, 1, 500);
    TNikiF form(f.ctx);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // ConvertClick starts tick mode: the cancel button shows and the slip menu is disabled until
    // saving or cancelling.
    form.ConvertClick();
    QVERIFY(!form.cancelButton()->isHidden());
    QVERIFY(!form.slipMenu()->isEnabled());
    // A mouse click on column 5 of grid row 0 ticks that row. rowClicked counts rows from 1:
    // rowClicked(2) ticks grid row 1, which gains a background, while grid row 2 stays plain.
    QTest::mouseClick(form.grid()->viewport(), Qt::LeftButton, {},
                      form.grid()->visualRect(form.grid()->model()->index(0, 5)).center());
    form.rowClicked(2);
    QCOMPARE(form.model().tickCount(), 2);
    QVERIFY(form.grid()->model()->index(1, 0).data(Qt::BackgroundRole).isValid());
    QVERIFY(!form.grid()->model()->index(2, 0).data(Qt::BackgroundRole).isValid());
    QVERIFY(!form.saveButton()->isHidden());
    QVERIFY(!form.printAction()->isEnabled());
    // rowClicked(3) is the entry of the 6th, a different date from the rows already ticked, so it
    // is refused with a message.
    form.rowClicked(3);
    QCOMPARE(f.prompter.lastText(), QStringLiteral("違う日付は選択できません"));

    // The month stays while ticks wait.
    form.periodBar()->monthButton(2)->click();
    QCOMPARE(f.prompter.lastText(), QStringLiteral("編集中です月の変更ができません"));
    QCOMPARE(form.model().range().from, 20240401);
    QCOMPARE(form.windowTitle(), QStringLiteral("仕訳日記帳 今期 2024年04月01日～2024年04月30日"));

    // Yes answers the save confirmation. Both ticked rows get DenNo=1 and FurikaeBetu=1, grid row
    // 1 shows 1 in column 1, and tick mode ends, hiding save and cancel.
    f.prompter.push(Answer::Yes);
    form.SaveClick();
    QCOMPARE(form.grid()->model()->index(1, 1).data().toString(), QStringLiteral("1"));
    QCOMPARE(f.count(QStringLiteral("DenNo=1 AND FurikaeBetu=1")), 2);
    QVERIFY(form.saveButton()->isHidden());
    QVERIFY(form.cancelButton()->isHidden());
}

void JournalBookFormTest::closingAsksWhileTicksWaitAndKeepsThePlace() {
    soratest::LedgerFixture f;
    f.ledgerRow(20240405, f.account("消耗品費"), 1, 300);
    const QString ini = f.ctx.path(QStringLiteral("form.ini"));
    {
        TNikiF form(f.ctx);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.resize(1000, 700);
        form.ConvertClick();
        form.rowClicked(1);
        // No answer is queued here and the close is refused; the recorded prompt carries No as its
        // default answer.
        QVERIFY(!form.close()); // No: the ticks stay
        QCOMPARE(f.prompter.lastText(), QStringLiteral("編集をキャンセルしますか"));
        QCOMPARE(f.prompter.prompts().last().defaultAnswer, Answer::No);
        QVERIFY(form.isVisible());
        // Width is written to form.ini only by a close that goes through, so it is still empty
        // after the refused close.
        QVERIFY(ReadIni(ini, "TNikiF", "Width").isEmpty());
        f.prompter.push(Answer::Yes);
        QVERIFY(form.close());
        // The size set by resize(1000, 700) is stored when the window closes.
        QCOMPARE(ReadIni(ini, "TNikiF", "Width"), QStringLiteral("1000"));
    }
    // A new window built after the first one is destroyed reads the stored size back from
    // form.ini.
    TNikiF again(f.ctx);
    QCOMPARE(again.size(), QSize(1000, 700));
}

void JournalBookFormTest::aFailedColumnWidthWriteIsToldOnce() {
    soratest::LedgerFixture f;
    TNikiF form(f.ctx);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // clear() drops any prompts from opening the window, so the counts below see only the
    // column-width errors.
    f.prompter.clear();
    // While this hook is set, file writes fail with ENOSPC. Three resizes, like one drag, bring
    // exactly one error prompt naming GridSize.dat.
    SetWriteFault([](const QString&, WriteStep) { return ENOSPC; });
    // A drag resizes a column many times.
    for (int width : {120, 130, 140})
        form.grid()->setColumnWidth(2, width);
    SetWriteFault({});
    QCOMPARE(f.prompter.prompts().size(), 1);
    QCOMPARE(f.prompter.prompts().last().caption, QStringLiteral("エラー"));
    QVERIFY2(f.prompter.lastText().contains(QStringLiteral("GridSize.dat")),
             qPrintable(f.prompter.lastText()));
    // Even after writes work again, a further resize adds no prompt, so the count stays at 1.
    form.grid()->setColumnWidth(2, 150);
    QCOMPARE(f.prompter.prompts().size(), 1);
}

int main(int argc, char** argv) {
    // Called before QApplication is constructed. The windows then see a 1280 by 900 screen, which
    // the size checks in these tests assume.
    soratest::UseOffscreenScreen(1280, 900);
    QApplication app(argc, argv);
    JournalBookFormTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "journalbook_form_test.moc"
