// The aggregation menu and the aggregation list: the menu's buttons and links, the list switch
// with the "no accounts" message, the by-business list, the ledger opened from an account cell,
// printing and the CSV export.

#include "core/monthly_fixture.h"

#include "books/core/textfile.h"
#include "books/forms/periodbar_widget.h"
#include "books/forms/reportgrid_view.h"
#include "books_reports/core/ledger.h"
#include "books_reports/forms/aggregation_form.h"
#include "books_reports/forms/aggregation_menu_form.h"
#include "books_reports/forms/report_links.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace sora;
namespace acc = soratest::acc;

class AggregationFormTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void menuButtonsFollowTheLinks();
    void listsSwitchAndTellWhenACategoryHasNoAccount();
    void accountCellOpensTheLedgerOfTheMonth();
    void printAndCsvExport();
};

// Swaps in a link table whose only entry counts journal-book calls, so the click on button 0 can
// be traced through the link. SetReportLinks({}) runs before the function returns so the stored
// lambda does not outlive the local counter it captures by reference.
void AggregationFormTest::menuButtonsFollowTheLinks() {
    soratest::ReportBooks b;
    int journals = 0;
    ReportLinks l;
    l.journalBook = [&](QWidget*, AppContext&) { ++journals; };
    SetReportLinks(l);
    TSyukeiMenuF menu(b.ctx);
    QCOMPARE(menu.windowTitle(), QStringLiteral("集計メニュー"));
    QCOMPARE(menu.button(1)->toolTip(), QStringLiteral("売上・仕入れ・経費の集計"));
    QVERIFY(menu.button(0)->isEnabled());
    QVERIFY(menu.button(1)->isEnabled());
    QVERIFY(menu.button(2)->isEnabled());
    QVERIFY(!menu.button(3)->isEnabled()); // the settlement view is not there yet
    menu.button(0)->click();
    QCOMPARE(journals, 1);
    SetReportLinks({});
}

// Removing the accounts of category 11 sets up the empty-category case for list 1. The single Fees
// entry of 30,000 dated 20240402 gives the by-business list one non-blank cell to follow across
// kinds.
void AggregationFormTest::listsSwitchAndTellWhenACategoryHasNoAccount() {
    soratest::ReportBooks b;
    b.dropCategoryAccounts(11);
    b.row(20240402, acc::Cash, acc::Fees, 30000, 1);
    TSyukei1_f form(b.ctx);
    QCOMPARE(form.windowTitle(), QStringLiteral("今期 2024年04月01日～2024年04月30日"));
    // The combo offers four lists. The form opens on list 0, the category list, with the
    // by-business list hidden and the print button visible.
    QCOMPARE(form.listCombo()->count(), 4);
    QVERIFY(!form.businessShown());
    QVERIFY(!form.printButton()->isHidden());

    // Category 11 has no account: a message, and the list stays.
    form.listCombo()->setCurrentIndex(1);
    // setCurrentIndex alone never emits activated, which Qt sends only on user choice, so the
    // signal is emitted by hand to run the form's handler.
    Q_EMIT form.listCombo()->activated(1);
    QCOMPARE(b.prompter.lastText(), QStringLiteral("集計する科目がありません"));
    QCOMPARE(b.prompter.prompts().last().caption, QStringLiteral("科目確認"));
    // After the message the form puts the combo back on list 0 rather than leaving it on the empty
    // category.
    QCOMPARE(form.listCombo()->currentIndex(), 0);

    form.listCombo()->setCurrentIndex(3);
    // List 3 is the by-business list. Showing it hides the print button and disables the print
    // action.
    Q_EMIT form.listCombo()->activated(3);
    QVERIFY(form.businessShown());
    QVERIFY(form.printButton()->isHidden());
    QVERIFY(!form.printAction()->isEnabled());
    QVERIFY(!form.kindCombo()->isHidden()); // two department kinds
    // The row is found by its label exactly as the grid shows it, including the leading full-width
    // space.
    const int fees = soratest::RowOf(form.businessList().grid, QStringLiteral("　会費収入"));
    QCOMPARE(form.businessList().grid.cell(fees, 1), QStringLiteral("30,000"));
    form.kindCombo()->setCurrentIndex(1);
    // Under the second kind the same row's cell is blank, not "0", because the fee entry does not
    // appear there.
    Q_EMIT form.kindCombo()->activated(1);
    QCOMPARE(form.businessList().grid.cell(fees, 1), QString());

    // The Year button widens the title from April alone to the full year, 20240401 to 20250331.
    form.periodBar()->periodButton(PeriodKind::Year)->click();
    QCOMPARE(form.windowTitle(), QStringLiteral("年間 2024年04月01日～2025年03月31日"));
}

// The ledger link builds a real LedgerModel on the context it is handed and records its period,
// month, range and caption. This shows what a ledger opened from those hand-over values would
// display.
void AggregationFormTest::accountCellOpensTheLedgerOfTheMonth() {
    soratest::ReportBooks b;
    int ledgers = 0;
    HandOver seen;
    // What the general ledger opened on those hand-over values shows.
    PeriodKind ledgerKind = PeriodKind::Current;
    int ledgerMonth = 0;
    DateRange ledgerRange;
    QString ledgerCaption;
    ReportLinks l;
    l.ledger = [&](QWidget*, AppContext& ctx) {
        ++ledgers;
        seen = ctx.hand;
        QVector<itiranSet> clipboard;
        LedgerModel ledger(ctx, clipboard);
        // The date passed here is 15 April, yet the checks below expect May. The ledger therefore
        // takes its period from the hand-over values, not from this argument.
        ledger.open(20240415);
        ledgerKind = ledger.periodBar().kind();
        ledgerMonth = ledger.periodBar().month();
        ledgerRange = ledger.range();
        ledgerCaption = ledger.caption();
    };
    SetReportLinks(l);
    TSyukei1_f form(b.ctx);
    // Month buttons count from April as 1, so month 2 of the current period is 20240501–20240531.
    form.periodBar()->monthButton(2)->click();
    // columnAccounts maps grid columns to accounts. The index must be above 0 because column 0 is
    // the day column, which openLedger refuses without calling the link.
    const int fees = form.categoryList().columnAccounts.indexOf(acc::Fees);
    QVERIFY(fees > 0);
    QVERIFY(!form.openLedger(3, 0)); // the day column
    QVERIFY(form.openLedger(3, fees));
    QCOMPARE(ledgers, 1);
    QCOMPARE(seen.LedgerAccountId, acc::Fees);
    QCOMPARE(seen.LedgerAccountBun, 10);
    QVERIFY(seen.LedgerPeriodFixed);
    QCOMPARE(seen.PrintPeriod.from, 20240501);
    QCOMPARE(seen.PrintPeriod.to, 20240531);
    // The fixed-period flag is seen by the link but is not left set on the fixture's own context
    // afterwards.
    QVERIFY(!b.ctx.hand.LedgerPeriodFixed);
    // The ledger opens on the list's period and month.
    QCOMPARE(ledgerKind, PeriodKind::Current);
    QCOMPARE(ledgerMonth, 2);
    QCOMPARE(ledgerRange.from, 20240501);
    QCOMPARE(ledgerCaption, QStringLiteral("今期 2024年05月01日～2024年05月31日"));
    // The list keeps its month.
    QCOMPARE(form.periodBar()->model().month(), 2);

    // 来期 month 3 and 年間 likewise.
    form.periodBar()->periodButton(PeriodKind::Next)->click();
    // In the next period month 3 counts April 2025 as 1, giving June: 20250601 to 20250630.
    form.periodBar()->monthButton(3)->click();
    QVERIFY(form.openLedger(3, fees));
    QCOMPARE(ledgerKind, PeriodKind::Next);
    QCOMPARE(ledgerMonth, 3);
    QCOMPARE(ledgerRange.from, 20250601);
    QCOMPARE(ledgerRange.to, 20250630);
    form.periodBar()->periodButton(PeriodKind::Year)->click();
    QVERIFY(form.openLedger(3, fees));
    QCOMPARE(ledgers, 3);
    QCOMPARE(ledgerKind, PeriodKind::Year);
    QCOMPARE(ledgerCaption, QStringLiteral("年間 2024年04月01日～2025年03月31日"));

    // Not while the books may not be edited.
    form.periodBar()->periodButton(PeriodKind::Current)->click();
    // The period is set back to Current first, so the only change before this refusal is the
    // editable flag. The call counter stays at 3.
    b.ctx.Seti.DataEditable = false;
    QVERIFY(!form.openLedger(3, fees));
    QCOMPARE(ledgers, 3);
    SetReportLinks({});
}

void AggregationFormTest::printAndCsvExport() {
    soratest::ReportBooks b;
    // One Fees entry of 1,234,567 on 2 April feeds both the print hand-over and the CSV.
    b.row(20240402, acc::Cash, acc::Fees, 1234567, 1, 0, 1, QStringLiteral("会費"));
    int previews = 0;
    HandOver seen;
    ReportLinks l;
    l.preview = [&](QWidget*, AppContext& ctx) {
        ++previews;
        seen = ctx.hand;
    };
    SetReportLinks(l);
    TSyukei1_f form(b.ctx);
    // PrintClick fills ctx.hand and calls the preview link. HandOverText joins the department
    // choice, the list title and the month with its range, separated by commas.
    form.PrintClick();
    QCOMPARE(previews, 1);
    QCOMPARE(seen.ReportFamily, QStringLiteral("一覧表"));
    QCOMPARE(
        seen.HandOverText,
        QStringLiteral("部門全て,経常収入集計一覧表,(2024年4月度) 2024年04月01日～2024年04月30日"));

    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("april"));
    // The chooser replaces the save dialog and returns a path with no extension. The export adds
    // ".csv" to it.
    form.setSaveFileChooser([&] { return path; });
    form.CsvExportClick();
    const QStringList lines = ReadTextLines(path + QStringLiteral(".csv"));
    QCOMPARE(lines.size(), 32);
    QVERIFY(lines.at(0).startsWith(QStringLiteral(",入会金収入,会費収入,")));
    QVERIFY(lines.at(2).startsWith(QStringLiteral("2日,0,1234567,")));
    // The row's last field repeats the day's 1234567.
    QVERIFY(lines.at(2).endsWith(QStringLiteral(",1234567")));
    SetReportLinks({});
}

// QTEST_MAIN builds the application and runs the slots in order. The .moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(AggregationFormTest)
#include "aggregation_form_test.moc"
