// The settlement view: its eight tabs, the caption and date text of each page, printing the page
// and the cover through the preview, the refusal to change pages and the question on closing
// while the inventory note has unsaved edits, and the budget page's typed amounts and chosen
// lines kept per department kind.

#include "core/settlement_fixture.h"

#include "books/forms/kindtabs.h"
#include "books/forms/reportgrid_view.h"
#include "statements/core/budget.h"
#include "statements/core/settlement_print.h"
#include "statements/forms/settlement_pages.h"
#include "statements/forms/settlement_view.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTextEdit>
#include <QtTest>

using namespace sora;
namespace acc = soratest::acc;
namespace dept = soratest::dept;

namespace {

struct Printed {
    int count = 0;
    QString family;
    int mode = 0;
    QString text;
    int kind = 0;
    DateRange period;
};

void RecordPreviews(TKessan_ViewF& view, Printed& printed) {
    view.setPreviewOpener([&printed](QWidget*, AppContext& ctx) {
        ++printed.count;
        printed.family = ctx.hand.ReportFamily;
        printed.mode = ctx.hand.FormMode;
        printed.text = ctx.hand.HandOverText;
        printed.kind = ctx.hand.SelectedDeptKind;
        printed.period = ctx.hand.PrintPeriod;
    });
}

// The grid row (from 1) whose key is `key`; 0 when none.
int RowOfKey(BudgetPage* page, const QString& key) {
    const ReportGrid& g = page->gridView()->grid();
    for (int r = 1; r < g.rowCount(); ++r)
        if (page->keyOf(r) == key)
            return r;
    return 0;
}

} // namespace

class SettlementViewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pagesCaptionsDatesAndPrinting();
    void anUnsavedDocumentKeepsThePage();
    void unsavedNoteKeepsThePageAndAsksOnClosing();
    void budgetTypingAndTickingPerKind();
};

void SettlementViewTest::pagesCaptionsDatesAndPrinting() {
    soratest::ReportBooks b;
    b.ctx.Seti.FiscalYear = 6;
    b.row(20240410, acc::Cash, acc::Fees, 30000, dept::Fees);
    QVERIFY(!b.ctx.books.db().hasTable(QStringLiteral("KessanTable")));
    TKessan_ViewF view(b.ctx);
    Printed printed;
    RecordPreviews(view, printed);
    QVERIFY(b.ctx.books.db().hasTable(QStringLiteral("KessanTable")));
    QVERIFY(!view.dateEdit()->isReadOnly());

    QCOMPARE(view.tabs()->count(), 10);
    const QString period = QStringLiteral("2024年04月01日～2025年03月31日");
    const QString end = QStringLiteral("2025年03月31日現在");
    const struct {
        QString caption;
        QString date;
        bool statement;
        int firstKind;
    } pages[] = {
        {QStringLiteral("貸借対照表"), end, true, 99},
        {QStringLiteral("収支計算書"), period, true, 99},
        {QStringLiteral("財産増減表"), end, true, 1},
        {QStringLiteral("財産目録"), end, true, 1},
        {QStringLiteral("予算書"), end, true, 1},
        {QStringLiteral("確認書"), end, false, 0},
        {QStringLiteral("事業報告書"), end, false, 0},
        {QStringLiteral("事業報告等提出書"), end, false, 0},
    };
    QCOMPARE(view.pageNo(), 1);
    for (int p = 1; p <= 8; ++p) {
        const auto& want = pages[p - 1];
        QVERIFY(view.selectPage(p));
        QCOMPARE(view.tabs()->tabText(p - 1), want.caption);
        QCOMPARE(view.windowTitle(), want.caption + QLatin1Char(' ') + period);
        QCOMPARE(view.printAction()->text(), want.caption + QStringLiteral("印刷(&P)"));
        QCOMPARE(view.dateEdit()->text(), want.date);
        QVERIFY(view.printAction()->isEnabled());
        auto* statement = qobject_cast<StatementPage*>(view.page());
        QCOMPARE(statement != nullptr, want.statement);
        if (!statement) {
            // a document page prints what it shows
            view.printAction()->trigger();
            QCOMPARE(printed.family, QStringLiteral("決算"));
            QCOMPARE(printed.mode, p);
            continue;
        }
        QCOMPARE(statement->kind(), want.firstKind);
        QVERIFY(statement->kindTabs()->isVisibleTo(statement));
        QVERIFY(statement->gridView()->grid().rowCount() > 3);

        // the page prints with the date text as edited
        view.dateEdit()->setText(QStringLiteral("令和7年3月31日現在"));
        view.printAction()->trigger();
        QCOMPARE(printed.family, QStringLiteral("決算"));
        QCOMPARE(printed.mode, p);
        QCOMPARE(printed.kind, want.firstKind);
        QVERIFY(printed.text.startsWith(QStringLiteral("令和7年3月31日現在,令和6年度,")));
    }
    QCOMPARE(printed.count, 8);

    // the budget's year text goes into the header until another page is chosen
    QVERIFY(view.selectPage(5));
    auto* budget = qobject_cast<BudgetPage*>(view.page());
    QCOMPARE(budget->yearEdit()->text(), QStringLiteral("6"));
    budget->yearEdit()->setText(QStringLiteral("7"));
    view.PrintClick();
    QVERIFY(printed.text.contains(QStringLiteral(",令和7年度,")));
    QVERIFY(view.selectPage(1));
    QCOMPARE(b.ctx.hand.SettlementYearText, QString());
    view.PrintClick();
    QVERIFY(printed.text.contains(QStringLiteral(",令和6年度,")));

    // the cover: the fiscal period when none was handed over
    b.ctx.hand.PrintPeriod = {};
    view.coverAction()->trigger();
    QCOMPARE(printed.family, QStringLiteral("表紙"));
    QCOMPARE(printed.period.from, 20240401);
    QCOMPARE(printed.period.to, 20250331);

    // read-only books: the date text cannot be edited
    b.ctx.Seti.DataEditable = false;
    TKessan_ViewF closed(b.ctx);
    QVERIFY(closed.dateEdit()->isReadOnly());
}

void SettlementViewTest::anUnsavedDocumentKeepsThePage() {
    soratest::ReportBooks b;
    TKessan_ViewF view(b.ctx);
    view.show();
    QVERIFY(view.selectPage(6));
    auto* text = view.page()->findChild<QTextEdit*>();
    QVERIFY(text);
    QTest::keyClicks(text, QStringLiteral("abc"));
    QVERIFY(b.ctx.hand.SettlementUnsaved);
    b.prompter.clear();
    QVERIFY(!view.selectPage(1));
    QCOMPARE(view.tabs()->currentIndex(), 5);
    QCOMPARE(b.prompter.lastText(), QStringLiteral("編集中ですので変更が出ません"));
    // closing without saving clears the state for the next view
    b.prompter.push(Answer::Yes);
    view.reject();
    QVERIFY(!b.ctx.hand.SettlementUnsaved);
}

void SettlementViewTest::unsavedNoteKeepsThePageAndAsksOnClosing() {
    soratest::ReportBooks b;
    TKessan_ViewF view(b.ctx);
    view.show();
    QVERIFY(view.selectPage(4));
    auto* inventory = qobject_cast<InventoryPage*>(view.page());
    QVERIFY(inventory);
    QVERIFY(!inventory->saveButton()->isVisibleTo(inventory));
    QTest::keyClicks(inventory->noteEdit(), QStringLiteral("note"));
    QVERIFY(b.ctx.hand.SettlementUnsaved);
    QVERIFY(inventory->saveButton()->isVisibleTo(inventory));

    // another page is refused while the note is unsaved
    b.prompter.clear();
    QVERIFY(!view.selectPage(2));
    QCOMPARE(view.tabs()->currentIndex(), 3);
    QCOMPARE(view.page(), inventory);
    QCOMPARE(b.prompter.lastText(), QStringLiteral("編集中ですので変更が出ません"));

    // closing asks, No (the default) keeps the view and the edit
    b.prompter.clear();
    view.reject();
    QVERIFY(view.isVisible());
    QCOMPARE(b.prompter.prompts().size(), 1);
    QCOMPARE(b.prompter.prompts()[0].text, QStringLiteral("変更を破棄して終了しますか"));
    QCOMPARE(b.prompter.prompts()[0].defaultAnswer, Answer::No);
    QCOMPARE(inventory->noteEdit()->text(), QStringLiteral("note"));

    // cancelling asks too; Yes brings back the stored note
    b.prompter.push(Answer::Yes);
    inventory->cancelNote();
    QCOMPARE(inventory->noteEdit()->text(), QString());
    QVERIFY(!b.ctx.hand.SettlementUnsaved);

    // a saved note belongs to its kind, and the pages change again
    QTest::keyClicks(inventory->noteEdit(), QStringLiteral("Land 2024"));
    inventory->saveButton()->click();
    QVERIFY(!b.ctx.hand.SettlementUnsaved);
    QCOMPARE(ReadInventoryNote(b.ctx, 1), QStringLiteral("Land 2024"));
    QVERIFY(inventory->selectKind(2));
    QCOMPARE(inventory->noteEdit()->text(), QString());
    QVERIFY(view.selectPage(2));

    // the discarding close
    QVERIFY(view.selectPage(4));
    inventory = qobject_cast<InventoryPage*>(view.page());
    QTest::keyClicks(inventory->noteEdit(), QStringLiteral("x"));
    b.prompter.push(Answer::Yes);
    view.reject();
    QVERIFY(!view.isVisible());
    QVERIFY(!b.ctx.hand.SettlementUnsaved);
    QCOMPARE(ReadInventoryNote(b.ctx, 1), QStringLiteral("Land 2024"));
    // the window's place is kept in form.ini
    QFile ini(b.ctx.path(QStringLiteral("form.ini")));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QVERIFY(ini.readAll().contains("[TKessan_ViewF]"));
}

void SettlementViewTest::budgetTypingAndTickingPerKind() {
    soratest::ReportBooks b;
    TKessan_ViewF view(b.ctx);
    QVERIFY(view.selectPage(5));
    auto* budget = qobject_cast<BudgetPage*>(view.page());
    QVERIFY(budget);
    QVERIFY(budget->kindTabs()->isVisibleTo(budget));
    QCOMPARE(budget->kindTabs()->count(), 2); // one per kind, no all-departments tab
    QVERIFY(budget->gridView()->isColumnHidden(7));
    budget->showAllBox()->setChecked(true);
    QVERIFY(!budget->gridView()->isColumnHidden(7));

    const QString fees1 = QStringLiteral("1,0,1,0,101");
    int row = RowOfKey(budget, fees1);
    QVERIFY(row > 0);
    QVERIFY(budget->rowEditable(row));
    QVERIFY(!budget->rowEditable(RowOfKey(budget, QStringLiteral("101"))));

    // typed like the slip form: full-width digits and separators
    QVERIFY(budget->typeAmount(row, QStringLiteral("１２，０００")));
    QCOMPARE(budget->gridView()->item(row - 1, 1)->text(), QStringLiteral("12,000"));
    // a text that is no amount is refused and changes nothing
    b.prompter.clear();
    QVERIFY(!budget->typeAmount(row, QStringLiteral("12a")));
    QCOMPARE(b.prompter.prompts().size(), 1);
    QCOMPARE(ReadBudget(b.ctx, 1).value(fees1).amountText, QStringLiteral("12000"));

    // the cell's editor and the check box write through the same path
    budget->gridView()->item(row - 1, 1)->setText(QStringLiteral("15000"));
    QTRY_COMPARE(ReadBudget(b.ctx, 1).value(fees1).amountText, QStringLiteral("15000"));
    row = RowOfKey(budget, fees1);
    budget->gridView()->item(row - 1, 7)->setCheckState(Qt::Checked);
    QTRY_VERIFY(ReadBudget(b.ctx, 1).value(fees1).chosen);
    row = RowOfKey(budget, fees1);
    QCOMPARE(budget->gridView()->item(row - 1, 7)->checkState(), Qt::Checked);

    // only the chosen lines without "すべて表示"; the income total counts them
    budget->showAllBox()->setChecked(false);
    QVERIFY(RowOfKey(budget, fees1) > 0);
    QCOMPARE(RowOfKey(budget, QStringLiteral("1,0,2,0,101")), 0);
    const int total = RowOfKey(budget, QStringLiteral("1"));
    QCOMPARE(budget->gridView()->item(total - 1, 3)->text(), QStringLiteral("15,000"));

    // the other kind keeps its own rows
    QVERIFY(budget->selectKind(2));
    QCOMPARE(budget->kind(), 2);
    QCOMPARE(RowOfKey(budget, fees1), 0);
    budget->showAllBox()->setChecked(true);
    const int fees2 = RowOfKey(budget, QStringLiteral("2,0,11,0,101"));
    QVERIFY(fees2 > 0);
    QVERIFY(budget->setChosen(fees2, true));
    QVERIFY(budget->typeAmount(RowOfKey(budget, QStringLiteral("2,0,11,0,101")), "700"));
    QCOMPARE(ReadBudget(b.ctx, 2).value(QStringLiteral("2,0,11,0,101")).amountText,
             QStringLiteral("700"));
    QCOMPARE(ReadBudget(b.ctx, 1).value(fees1).amountText, QStringLiteral("15000"));
    QVERIFY(!ReadBudget(b.ctx, 2).contains(fees1));

    // read-only books: no line can be changed
    b.ctx.Seti.DataEditable = false;
    QVERIFY(!budget->rowEditable(fees2));
    QVERIFY(!budget->typeAmount(fees2, QStringLiteral("1")));
}

QTEST_MAIN(SettlementViewTest)
#include "settlement_view_test.moc"
