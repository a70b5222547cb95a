// The general ledger window: what it shows and how its controls reach the model.

#include "core/ledger_fixture.h"
#include "forms/offscreen_screen.h"

#include "books/core/textfile.h"
#include "books/forms/periodbar_widget.h"
#include "books/forms/treecombo.h"
#include "books/forms/treepicker.h"
#include "books_reports/forms/ledger_form.h"
#include "books_reports/forms/ledger_panels.h"

#include <QAbstractButton>
#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>
#include <cerrno>

using namespace sora;

namespace {

// Reads one cell through the view's model as text, for any role; non-string roles give whatever
// QVariant::toString makes of them.
QString cell(QTableView* g, int row, int column, int role = Qt::DisplayRole) {
    return g->model()->index(row, column).data(role).toString();
}

} // namespace

// Each slot sets up its own LedgerFixture and TMotoTyo_f window. Settings such as SimpleEditMode
// must be changed before the window is built, because they decide which panels and menus it shows.
class LedgerFormTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showsLinesBalancesAndTotals();
    void aFailedPreferenceWriteIsTold();
    void simpleEditEntersALedgerRow();
    void departmentGroupOfTheSecondKind();
    void opensShowingEveryColumn();
    void keyboardReachesEveryControl();
};

void LedgerFormTest::aFailedPreferenceWriteIsTold() {
    soratest::LedgerFixture f;
    TMotoTyo_f form(f.ctx);
    // The menu items that write the preference file: a full disk is told, naming the file, and
    // nothing escapes the menu handler.
    for (const QString& text : {QStringLiteral("拡大1"), QStringLiteral("３個")}) {
        // Items are found by visible text among every QAction child of the form. If two share a
        // text, the last one wins; a missing item fails the test and names the text.
        QAction* item = nullptr;
        for (QAction* a : form.findChildren<QAction*>())
            if (a->text() == text)
                item = a;
        QVERIFY2(item, qPrintable(text));
        f.prompter.clear();
        // The fault is set only around trigger(), so fixture setup and window creation write
        // normally.
        SetWriteFault([](const QString&, WriteStep) { return ENOSPC; });
        item->trigger();
        SetWriteFault({});
        // Each failed preference write must bring exactly one error prompt whose text contains the
        // file name of the Haset path.
        QCOMPARE(f.prompter.prompts().size(), 1);
        QCOMPARE(f.prompter.prompts().last().caption, QStringLiteral("エラー"));
        QVERIFY2(f.prompter.lastText().contains(QFileInfo(f.ctx.path(files::Haset)).fileName()),
                 qPrintable(f.prompter.lastText()));
    }
}

void LedgerFormTest::showsLinesBalancesAndTotals() {
    soratest::LedgerFixture f;
    f.opening(1, 1, 1000);
    f.ledgerRow(20240405, 1, f.account("会費収入"), 500);
    f.ledgerRow(20240406, f.account("消耗品費"), 1, 2000);
    f.ledgerRow(20240405, f.account("消耗品費"), 1, 1, 0, QString());
    // The entry with amount 1 is marked deleted, so the window leaves it out: three rows remain,
    // the carried balance and two lines.
    f.ctx.books.db().exec("UPDATE SiwakeTable SET DelChk=1 WHERE Kari_KingakuC=1");
    TMotoTyo_f form(f.ctx);
    QCOMPARE(form.windowTitle(), QStringLiteral("今期 2024年04月01日～2024年04月30日"));
    QTableView* g = form.grid();
    QCOMPARE(g->model()->rowCount(), 3);
    QCOMPARE(cell(g, 0, 0), QStringLiteral("前期残高"));
    // The carried-balance row spans the first 8 columns for its label and shows the balance in
    // column 8.
    QCOMPARE(g->columnSpan(0, 0), 8);
    QCOMPARE(cell(g, 0, 8), QStringLiteral("1,000"));
    // Worked balance: 1,000 carried, plus 500 debited to account 1 on the 5th, gives 1,500; minus
    // 2,000 credited on the 6th gives -500. The deleted amount of 1 would change this if it were
    // counted.
    QCOMPARE(cell(g, 2, 8), QStringLiteral("-500"));
    // Negative balances are painted red through the ForegroundRole.
    QCOMPARE(g->model()->index(2, 8).data(Qt::ForegroundRole).value<QBrush>().color(),
             QColor(0xd0, 0x00, 0x00));
    QCOMPARE(g->rowHeight(1), 35);
    QCOMPARE(g->model()->headerData(8, Qt::Horizontal).toString(), QStringLiteral("残高金額"));
    QVERIFY(!form.footer()->isHidden());
    QCOMPARE(form.footer()->item(0, 5)->text(), QStringLiteral("合計金額"));
    // The footer total is the month's movement without the carried 1,000: 500 - 2,000 = -1,500.
    QCOMPARE(form.footer()->item(0, 8)->text(), QStringLiteral("-1,500"));
    // Without the simple-edit option there is no bottom panel and no edit menu; the trash
    // button needs the trash window to be registered.
    QVERIFY(form.bottomPanel()->isHidden());
    QVERIFY(!form.editMenu()->menuAction()->isVisible());
    QVERIFY(form.trashButton()->isHidden());
    QVERIFY(form.printButton()->isEnabled());
    QVERIFY(!form.newSlipButton()->isEnabled());

    // A month button of the period bar reloads.
    form.periodBar()->monthButton(2)->click();
    // May has no entries, so only the carried-balance row remains, with a different label from
    // April's opening row. The footer hides and printing is disabled.
    QCOMPARE(form.windowTitle(), QStringLiteral("今期 2024年05月01日～2024年05月31日"));
    QCOMPARE(g->model()->rowCount(), 1);
    QCOMPARE(cell(g, 0, 0), QStringLiteral("前月残高"));
    QVERIFY(form.footer()->isHidden());
    QVERIFY(!form.printButton()->isEnabled());
}

void LedgerFormTest::simpleEditEntersALedgerRow() {
    soratest::LedgerFixture f;
    // Set before construction, this option adds the bottom panel and an input line after the
    // carried row.
    f.ctx.Seti.SimpleEditMode = true;
    const int dues = f.account("会費収入");
    TMotoTyo_f form(f.ctx);
    QVERIFY(!form.bottomPanel()->isHidden());
    QTableView* g = form.grid();
    QCOMPARE(g->model()->rowCount(), 2); // carried forward and the input line
    // A click in the amount column of a line without a date goes to the date.
    g->setCurrentIndex(g->model()->index(1, 6));
    QCOMPARE(g->currentIndex().column(), 2);
    // Emitting the panel's dayActivated as a pick would do fills the date as month/day and moves
    // the cursor on to column 3.
    Q_EMIT form.calendarPanel()->dayActivated(20240410);
    QCOMPARE(cell(g, 1, 2), QStringLiteral("4/10"));
    QCOMPARE(g->currentIndex().column(), 3);
    g->setCurrentIndex(g->model()->index(1, 4));
    // Column 4 switches the picker stack to the account tree.
    QCOMPARE(form.pickers()->currentWidget()->objectName(), QStringLiteral("KamokuTreeView_"));
    auto* tree = qobject_cast<TreePicker*>(form.pickers()->currentWidget());
    QVERIFY(tree);
    // The node id is 1000 plus the account id. The chosen account fills column 4 with group and
    // account on two lines, fills column 0, and moves on to column 5 with the description grid.
    Q_EMIT tree->nodeActivated(1000 + dues, QStringLiteral("会費収入"));
    QCOMPARE(cell(g, 1, 4), QStringLiteral("経常収入\n会費収入"));
    QVERIFY(!cell(g, 1, 0).isEmpty());
    QCOMPARE(g->currentIndex().column(), 5);
    QCOMPARE(form.pickers()->currentWidget()->objectName(), QStringLiteral("TekiyoGrid_"));
    // The amount column is edited in place, but the date column is not; its value comes from the
    // calendar panel.
    QVERIFY(g->model()->flags(g->model()->index(1, 6)) & Qt::ItemIsEditable);
    QVERIFY(!(g->model()->flags(g->model()->index(1, 2)) & Qt::ItemIsEditable));

    // These calls count rows from 1, so 2 is grid row 1, the input line; the column is the grid
    // column, 6 for the amount.
    form.beginEdit(2, 6);
    form.cellEdited(2, 6, QStringLiteral("3000"));
    QCOMPARE(g->model()->rowCount(), 3); // a new input line follows
    QCOMPARE(form.footer()->item(0, 6)->text(), QStringLiteral("3,000"));
    // Saving the amount stores an entry with Kariid 1, the dues account as Kasiid and 3000, adds a
    // new input line, updates the footer, and puts the cursor on the new line's date column.
    QCOMPARE(f.count(QStringLiteral("Kariid=1 AND Kasiid=?1 AND Kari_KingakuC=3000"), {dues}), 1);
    QCOMPARE(g->currentIndex().row(), 2);
    QCOMPARE(g->currentIndex().column(), 2);

    // The edit menu offers the row commands of the current row.
    g->setCurrentIndex(g->model()->index(1, 5));
    // The menu's actions are read after aboutToShow is emitted, so they reflect the current row,
    // row 1.
    Q_EMIT form.editMenu()->aboutToShow();
    const QList<QAction*> actions = form.editMenu()->actions();
    auto action = [&](const QString& text) {
        for (QAction* a : actions)
            if (a->text() == text)
                return a;
        return static_cast<QAction*>(nullptr);
    };
    QVERIFY(action(QStringLiteral("行コピー"))->isEnabled());
    QVERIFY(action(QStringLiteral("行削除"))->isEnabled());
    // Paste stays disabled because nothing has been copied yet, and undo is hidden.
    QVERIFY(!action(QStringLiteral("行貼り付け"))->isEnabled());
    QVERIFY(!action(QStringLiteral("元に戻す"))->isVisible());
    f.prompter.push(Answer::Yes);
    // With Yes queued, deleting asks the confirmation that mentions the trash and removes the
    // saved line, leaving the carried row and the input line.
    action(QStringLiteral("行削除"))->trigger();
    QCOMPARE(f.prompter.lastText(),
             QStringLiteral("行を削除してもいいですか\n削除しますと、ゴミ箱に入ります"));
    QCOMPARE(g->model()->rowCount(), 2);
}

// The seed gives every department kind the same aggregation groups: choosing kind 2's group shows
// kind 2's rows and carried balance, not those of the group of the same name in kind 1.
void LedgerFormTest::departmentGroupOfTheSecondKind() {
    soratest::LedgerFixture f;
    // The tree comes back as a flat list whose nodes hold a parent index and an image code. The
    // loop takes the first node with image 10 to 99 whose parent's image is 2 and for which an
    // earlier node has the same image and text. This is a group under kind 2 that also appears
    // before it.
    const QVector<TreeNode> nodes = FillDepartmentTree(f.ctx, 1);
    int group = -1;
    // The outer condition stops the search at the first match; the inner loop can only set the
    // same i.
    for (int i = 0; i < nodes.size() && group < 0; ++i) {
        const TreeNode& n = nodes.at(i);
        if (n.image < 10 || n.image >= 100 || nodes.at(n.parent).image != 2)
            continue;
        for (int j = 0; j < i; ++j)
            if (nodes.at(j).image == n.image && nodes.at(j).text == n.text)
                group = i;
    }
    QVERIFY2(group >= 0, "kind 2 has a group that kind 1 has as well");
    // Group nodes carry the group number plus 10 in their image.
    const int groupNo = nodes.at(group).image - 10;
    // Returns the first cached department of the given kind in that group, or 0 if there is none.
    auto departmentOf = [&](int kind) {
        for (const BumonData_r& d : f.ctx.cache.departments)
            if (d.BumonBetu == kind && d.BumonSyukeySyu == groupNo)
                return d.Bumonid;
        return 0;
    };
    const int dues = f.account("会費収入");
    f.opening(1, 1, 1000);
    f.opening(1, 2, 200);
    f.ledgerRow(20240405, 1, dues, 100, departmentOf(1));
    // Only the opening of 200 and the 30 booked to kind 2's department belong to the kind 2 view;
    // the 1,000 and the 100 under kind 1 must not appear.
    f.ledgerRow(20240406, 1, dues, 30, departmentOf(2));

    TMotoTyo_f form(f.ctx);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    TreeCombo* combo = form.departmentCombo();
    combo->showPopup();
    QVERIFY(combo->picker()->selectNode(group));
    // selectNode picks by list index, and Return commits the choice, setting the model's scope to
    // kind 2 and the group number.
    QTest::keyClick(combo->picker(), Qt::Key_Return);
    QCOMPARE(form.model().scope().kind, 2);
    QCOMPARE(form.model().scope().group, groupNo);
    // The combo shows the node text with a suffix; the name alone would also match the kind 1
    // group.
    QCOMPARE(combo->currentText(), nodes.at(group).text + QStringLiteral(" (全て)"));
    QTableView* g = form.grid();
    QCOMPARE(g->model()->rowCount(), 2);
    QCOMPARE(cell(g, 0, 8), QStringLiteral("200"));
    // Two rows: the carried 200 from the kind 2 opening, and the single line of 30.
    QCOMPARE(cell(g, 1, 6), QStringLiteral("30"));
    // Reopened, the tree shows the node chosen, under kind 2.
    combo->showPopup();
    // On reopening, the picker selects the same index and not the earlier node of the same name.
    QCOMPARE(combo->picker()->currentNode(), group);
    combo->hidePopup();
}

void LedgerFormTest::opensShowingEveryColumn() {
    soratest::LedgerFixture f;
    f.ledgerRow(20240405, 1, f.account("会費収入"), 500);
    TMotoTyo_f form(f.ctx);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTableView* g = form.grid();
    int columns = 0;
    // Sums the widths of all kColumns columns, so the viewport can be checked to fit them without
    // scrolling.
    for (int c = 0; c < LedgerModel::kColumns; ++c)
        columns += g->columnWidth(c);
    QVERIFY2(g->viewport()->width() >= columns,
             qPrintable(QStringLiteral("%1 < %2").arg(g->viewport()->width()).arg(columns)));
    // The frame must also stay inside the 1280 by 900 screen set in main.
    QVERIFY(form.frameGeometry().right() < 1280);
    QVERIFY(form.frameGeometry().bottom() < 900);
}

void LedgerFormTest::keyboardReachesEveryControl() {
    soratest::LedgerFixture f;
    f.ctx.Seti.SimpleEditMode = true;
    f.ledgerRow(20240405, 1, f.account("会費収入"), 500);
    TMotoTyo_f form(f.ctx);
    form.show();
    // The window is activated and the test waits until it is active, because focusWidget and the
    // Alt shortcuts act only in the active window.
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));

    // Every menu has its Alt letter.
    for (QAction* a : form.findChild<QMenuBar*>()->actions())
        if (a->isVisible())
            QVERIFY2(a->text().contains(QLatin1Char('&')), qPrintable(a->text()));

    // Alt+B and Alt+K go to the two selectors; Space opens the tree.
    QTest::keyClick(&form, Qt::Key_K, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), form.accountCombo());
    QTest::keyClick(&form, Qt::Key_B, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), form.departmentCombo());
    QTest::keyClick(form.departmentCombo(), Qt::Key_Space);
    QVERIFY(form.departmentCombo()->popupVisible());
    QTest::keyClick(form.departmentCombo()->picker(), Qt::Key_Escape);
    QVERIFY(!form.departmentCombo()->popupVisible());

    // Tab walks through every control, the grid included, and back.
    QSet<QWidget*> reached;
    // Tab is pressed 80 times from whatever has focus, and each widget reached is recorded. The
    // check that follows needs only the listed controls to appear among them.
    for (int i = 0; i < 80; ++i) {
        QWidget* w = QApplication::focusWidget();
        reached.insert(w);
        QTest::keyClick(w, Qt::Key_Tab);
    }
    const QList<QWidget*> wanted{form.accountCombo(),
                                 form.printButton(),
                                 form.periodBar()->monthButton(2),
                                 form.periodBar()->periodButton(PeriodKind::Year),
                                 form.grid(),
                                 form.calendarPanel()};
    // On failure the message names the missing control's object name and class.
    for (QWidget* w : wanted)
        QVERIFY2(reached.contains(w),
                 qPrintable(w->objectName() + QLatin1Char(' ') + w->metaObject()->className()));

    // Ctrl+PageDown and Ctrl+PageUp change the month.
    QTest::keyClick(form.grid(), Qt::Key_PageDown, Qt::ControlModifier);
    QCOMPARE(form.windowTitle(), QStringLiteral("今期 2024年05月01日～2024年05月31日"));
    QTest::keyClick(form.grid(), Qt::Key_PageUp, Qt::ControlModifier);
    QCOMPARE(form.windowTitle(), QStringLiteral("今期 2024年04月01日～2024年04月30日"));

    // On the input line's date, F4 goes to the calendar; the arrows and Enter pick a day.
    QTableView* g = form.grid();
    g->setFocus();
    // Row 2 is the input line here: the carried row, then the one April entry, then the input
    // line.
    g->setCurrentIndex(g->model()->index(2, 2));
    QTest::keyClick(g, Qt::Key_F4);
    QCOMPARE(QApplication::focusWidget(), form.calendarPanel());
    // The calendar cursor starts on the period's first day. Down moves a week and Right a day: 1 +
    // 7 + 1 gives the 9th.
    QCOMPARE(form.calendarPanel()->cursorDate(), 20240401);
    QTest::keyClick(form.calendarPanel(), Qt::Key_Down);
    QTest::keyClick(form.calendarPanel(), Qt::Key_Right);
    QCOMPARE(form.calendarPanel()->cursorDate(), 20240409);
    // Return writes the day into the date cell as 4/9 and sends focus back to the grid.
    QTest::keyClick(form.calendarPanel(), Qt::Key_Return);
    QCOMPARE(cell(g, 2, 2), QStringLiteral("4/9"));
    QCOMPARE(QApplication::focusWidget(), g);
}

int main(int argc, char** argv) {
    soratest::UseOffscreenScreen(1280, 900);
    QApplication app(argc, argv);
    LedgerFormTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "ledger_form_test.moc"
