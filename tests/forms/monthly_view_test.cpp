// The monthly view and its pages: one page per tab, freed when another tab is chosen, the title
// handed to the view, printing through the preview link, the department-kind tabs, the check box
// "現在の月集計" and the slips opened from the figures by account.

#include "core/monthly_fixture.h"

#include "books/forms/kindtabs.h"
#include "books/forms/periodbar_widget.h"
#include "books/forms/reportgrid_view.h"
#include "books_reports/forms/monthly_pages.h"
#include "books_reports/forms/monthly_view_form.h"
#include "books_reports/forms/report_links.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QPointer>
#include <QTabBar>
#include <QtTest>

using namespace sora;
namespace acc = soratest::acc;

namespace {

// Holds the hand-over values as they stood when the last preview was asked for.
struct Printed {
    int count = 0;
    QString family;
    int mode = 0;
    QString text;
    int rows = 0;
};

// Registers links that record the previews and slips instead of opening windows.
struct RecordingLinks {
    Printed printed;
    int slips = 0;
    HandOver slipHand;
    bool slipSaves = false;

    // SetReportLinks sets the links for the whole program, so the destructor puts an empty set
    // back; a later call would otherwise reach the lambdas of a destroyed object through the
    // captured this.
    RecordingLinks() {
        ReportLinks l;
        l.preview = [this](QWidget*, AppContext& ctx) {
            ++printed.count;
            printed.family = ctx.hand.ReportFamily;
            printed.mode = ctx.hand.FormMode;
            printed.text = ctx.hand.HandOverText;
            // QList::value gives a default grid when no grid was handed over, instead of reading
            // out of range.
            printed.rows = ctx.hand.PrintGrids.value(0).rowCount();
        };
        l.slip = [this](QWidget*, AppContext& ctx) {
            ++slips;
            slipHand = ctx.hand;
            // With slipSaves set, the link inserts a journal row as the slip form would on saving,
            // and both the return value and SlipChanged report the save so the page recomputes.
            if (slipSaves)
                ctx.books.db().exec(QStringLiteral(
                    "INSERT INTO SiwakeTable (DenNo, GyoNo, Hizuke, Bumonid, KariBun, Kariid, "
                    "Kari_KingakuC, KasiBun, Kasiid, Kasi_KingakuC, FurikaeBetu, DelChk, "
                    "PASSWORDCHK) VALUES (20, 1, 20240420, 0, 1, 1, 5, 10, 35, 5, 1, 0, 0)"));
            ctx.hand.SlipChanged = slipSaves;
            return slipSaves;
        };
        SetReportLinks(l);
    }
    ~RecordingLinks() { SetReportLinks({}); }
};

} // namespace

class MonthlyViewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tabsHostOnePageEachAndPrintIt();
    void kindTabsAndTheMonthCheckBox();
    void figuresOpenSlipsAndRecompute();
};

void MonthlyViewTest::tabsHostOnePageEachAndPrintIt() {
    soratest::ReportBooks b;
    b.row(20240410, acc::Cash, acc::Fees, 30000);
    RecordingLinks links;
    TGetuhi_ViewF view(b.ctx);
    QCOMPARE(view.tabs()->count(), 4);
    QCOMPARE(view.tabs()->tabText(3), QStringLiteral(" 残高試算表 "));

    const struct {
        const char* pageClass;
        QString title;
        QString printText;
        int mode;
    } tabs[] = {
        {"sora::BalanceSheetPage", "貸借対照表 2024年04月01日～2024年04月30日",
         "貸借対照表印刷(&P)", 1},
        {"sora::IncomeStatementPage", "収支計算書(累計) 2024年04月01日～2024年04月30日",
         "収支計算書印刷(&P)", 2},
        {"sora::FiguresByAccountPage", "科目別集計 2024年04月01日～2024年04月30日",
         "科目別集計印刷(&P)", 3},
        {"sora::TrialBalancePage", "試算表 2024年04月01日～2024年04月30日", "残高試算表印刷(&P)",
         4},
    };
    // QPointer turns null when its page is deleted, so checking it after selecting the next tab
    // proves the earlier page was freed; on the first pass it starts null.
    QPointer<MonthlyPage> previous;
    for (int i = 0; i < 4; ++i) {
        view.selectTab(i);
        QCOMPARE(view.tabs()->currentIndex(), i);
        QVERIFY(view.page());
        QCOMPARE(view.page()->metaObject()->className(), tabs[i].pageClass);
        QVERIFY(previous.isNull()); // the page of the tab before is freed
        previous = view.page();
        QCOMPARE(view.windowTitle(), tabs[i].title);
        QCOMPARE(view.printAction()->text(), tabs[i].printText);
        // Each print goes through the preview link with the family "月次", a mode of 1 to 4 in tab
        // order and the shown grid's row count.
        view.printAction()->trigger();
        QCOMPARE(links.printed.count, i + 1);
        QCOMPARE(links.printed.family, QStringLiteral("月次"));
        QCOMPARE(links.printed.mode, tabs[i].mode);
        QCOMPARE(links.printed.rows, view.page()->grid().rowCount());
        // The print leaves no monthly print request pending in the hand-over.
        QVERIFY(!b.ctx.hand.MonthlyPrintRequest);
    }
    // A new month recomputes and retitles the page shown.
    view.page()->periodBar()->monthButton(2)->click();
    QCOMPARE(view.windowTitle(), QStringLiteral("試算表 2024年05月01日～2024年05月31日"));
}

void MonthlyViewTest::kindTabsAndTheMonthCheckBox() {
    soratest::ReportBooks b;
    b.row(20240410, acc::Cash, acc::Fees, 30000, 11); // kind 2
    RecordingLinks links;
    IncomeStatementPage income(b.ctx);
    QVERIFY(!income.kindTabs()->isHidden());
    // The page starts with kind 99; kind 1 has no "会費" row (-1), while kind 2 shows it because the
    // fee row was booked for that kind.
    QCOMPARE(income.deptKind(), 99);
    QVERIFY(income.kindTabs()->setCurrentKind(1));
    QCOMPARE(b.ctx.hand.SelectedDeptKind, 1);
    QCOMPARE(soratest::RowOf(income.grid(), QStringLiteral("            会費")), -1);
    QVERIFY(income.kindTabs()->setCurrentKind(2));
    QVERIFY(soratest::RowOf(income.grid(), QStringLiteral("            会費")) > 0);

    QCheckBox* check = income.currentMonthCheck();
    // Checking the box switches the title to the current month; choosing the year unchecks and
    // disables it and restores the cumulative title for the whole year, and Current enables it
    // again.
    check->setChecked(true);
    QVERIFY(income.title().startsWith(QStringLiteral("収支計算書(当月) ")));
    income.periodBar()->periodButton(PeriodKind::Year)->click();
    QVERIFY(!check->isChecked());
    QVERIFY(!check->isEnabled());
    QCOMPARE(income.title(), QStringLiteral("収支計算書(累計) 2024年04月01日～2025年03月31日"));
    income.periodBar()->periodButton(PeriodKind::Current)->click();
    QVERIFY(check->isEnabled());

    // The balance sheet hides its tabs (kind 1) when the fiscal set unifies it; the income
    // statement keeps them.
    b.ctx.Periods[0].UnifiedBalanceSheet = true;
    BalanceSheetPage sheet(b.ctx);
    QVERIFY(sheet.kindTabs()->isHidden());
    QCOMPARE(sheet.deptKind(), 1);
    IncomeStatementPage income2(b.ctx);
    QVERIFY(!income2.kindTabs()->isHidden());
}

void MonthlyViewTest::figuresOpenSlipsAndRecompute() {
    soratest::ReportBooks b;
    b.row(20240403, acc::Cash, acc::Fees, 3000, 1, 7, 2); // receipt slip 7
    b.row(20240404, acc::Cash, acc::Fees, 50, 0, 0, 0);   // a ledger row without slip
    RecordingLinks links;
    FiguresByAccountPage page(b.ctx);
    QCOMPARE(page.categoryCombo()->currentText(), QStringLiteral("流動資産"));
    QCOMPARE(page.grid().rowCount(), 3);

    // popupMenuFor gives a menu only for a row carrying a slip number; openSlip on row 1 hands
    // over FormMode 2 with the slip's number and date, and fails on row 2.
    QVERIFY(page.popupMenuFor(1));
    QVERIFY(!page.popupMenuFor(2)); // no slip number
    QVERIFY(page.openSlip(1, false));
    QCOMPARE(links.slips, 1);
    QCOMPARE(links.slipHand.FormMode, 2);
    QCOMPARE(links.slipHand.SlipOpenNo, 7);
    QCOMPARE(links.slipHand.SlipOpenDate, 20240403);
    QVERIFY(!page.openSlip(2, false));

    // A copy that the slip form saves: the list is computed again.
    links.slipSaves = true;
    // The saving link inserts a row and returns true, so the page computes the list again and the
    // grid grows from 3 to 4 rows.
    QVERIFY(page.openSlip(1, true));
    QCOMPARE(links.slipHand.SlipCopyNo, 8);
    QCOMPARE(page.grid().rowCount(), 4);

    // In summary mode the first row holds the carried-forward amount and no row offers a menu;
    // with read-only data, unchecking still gives no menu.
    page.summaryCheck()->setChecked(true);
    QCOMPARE(page.grid().cell(0, 1), QStringLiteral("繰越金額"));
    QVERIFY(!page.popupMenuFor(1));
    b.ctx.Seti.DataEditable = false;
    page.summaryCheck()->setChecked(false);
    QVERIFY(!page.popupMenuFor(1));

    // Printing hands over mode 3 and a text built from the department and the chosen category,
    // each followed by a comma.
    page.printReport();
    QCOMPARE(links.printed.mode, 3);
    QCOMPARE(links.printed.text, QStringLiteral("全部門,流動資産,"));
}

QTEST_MAIN(MonthlyViewTest)
#include "monthly_view_test.moc"
