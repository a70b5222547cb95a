// The shared report widgets: the period bar, the tree picker and tree combo, the department-kind
// tabs and the report grid view.

#include "books/core/gridsize.h"
#include "books/core/textfile.h"
#include "books/forms/kindtabs.h"
#include "books/forms/panel_menu.h"
#include "books/forms/periodbar_widget.h"
#include "books/forms/reportgrid_view.h"
#include "books/forms/treecombo.h"
#include "books/forms/treepicker.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>

using sora::DateRange;
using sora::PeriodKind;

namespace {

// Settings for a period given as yyyymmdd numbers; DataEditable is set because a period that is
// not editable never shows 来期, as periodBarClicks checks.
sora::Seti_r Period(int start, int end, int nextStart) {
    sora::Seti_r s;
    s.PeriodStart = start;
    s.PeriodEnd = end;
    s.NextPeriodStart = nextStart;
    s.DataEditable = true;
    return s;
}

// Captions of month buttons 1 to 12; button n is the n-th month of the period, so with an April
// start button 1 reads 4月 and button 10 reads 1月.
QStringList Captions(const sora::PeriodBarWidget& bar) {
    QStringList out;
    for (int n = 1; n <= 12; ++n)
        out << bar.monthButton(n)->text();
    return out;
}

// Counts month buttons that are not hidden; isHidden reads the widget's own hidden state, so this
// works before the bar is ever shown.
int VisibleMonths(const sora::PeriodBarWidget& bar) {
    int n = 0;
    for (int i = 1; i <= 12; ++i)
        n += bar.monthButton(i)->isHidden() ? 0 : 1;
    return n;
}

// The chosen button is marked by a font that is both bold and underlined; either one alone does
// not count.
bool Marked(const QAbstractButton* b) {
    return b->font().bold() && b->font().underline();
}

// The DateRange carried as the first argument of the most recent periodChanged signal.
DateRange LastRange(const QSignalSpy& spy) {
    return spy.last().at(0).value<DateRange>();
}

// Two kinds of departments: 事業部門 › 事業 › 部門A, 部門B; 管理部門 › 管理 › 事務局.
QVector<sora::TreeNode> Departments() {
    // Each node holds its caption, an image number, the index of its parent node (-1 for a top
    // node) and whether it starts expanded; kinds carry images 1 and 2, groups 11 and 12,
    // departments 1001 to 1003.
    return {
        {QStringLiteral("事業部門"), 1, -1, true},  {QStringLiteral("事業"), 11, 0, false},
        {QStringLiteral("部門A"), 1001, 1, false},  {QStringLiteral("部門B"), 1002, 1, false},
        {QStringLiteral("管理部門"), 2, -1, true},  {QStringLiteral("管理"), 12, 4, false},
        {QStringLiteral("事務局"), 1003, 5, false},
    };
}

// A double-click as a mouse delivers it: press and release, then the second click.
void DoubleClick(QWidget* widget, const QPoint& at) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
}

// Counts pixels darker than gray level 110 in the rectangle, both edges included; the tests use it
// to tell drawn lines and text from an empty background.
int DarkPixels(const QImage& image, const QRect& area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += qGray(image.pixel(x, y)) < 110 ? 1 : 0;
    return n;
}

} // namespace

class WidgetsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void periodBarLayout() {
        // April to March with the next period starting 1 April 2025; a second argument of 0 builds
        // all three period buttons.
        const sora::Seti_r seti = Period(20240401, 20250331, 20250401);
        sora::PeriodBarWidget bar(seti, 0);
        QStringList months;
        // With an April start the month captions run 4月 to 12月, then 1月 to 3月.
        for (int m : {4, 5, 6, 7, 8, 9, 10, 11, 12, 1, 2, 3})
            months << QString::number(m) + QStringLiteral("月");
        QCOMPARE(Captions(bar), months);
        QCOMPARE(VisibleMonths(bar), 12);
        auto* current = bar.periodButton(PeriodKind::Current);
        auto* next = bar.periodButton(PeriodKind::Next);
        auto* year = bar.periodButton(PeriodKind::Year);
        QCOMPARE(current->text(), QStringLiteral("≪今期"));
        QCOMPARE(next->text(), QStringLiteral("来期≫"));
        QCOMPARE(year->text(), QStringLiteral("【年間】"));
        // 今期, 来期, the months, then 年間 behind the last month.
        QVERIFY(current->x() < next->x());
        QVERIFY(next->geometry().right() < bar.monthButton(1)->x());
        QVERIFY(bar.monthButton(12)->geometry().right() < year->x());
        QVERIFY(current->width() >= 50);
        // geometry().right() is x + width - 1, hence the extra 1: the gap between 今期 and 来期 is
        // exactly five pixels.
        QCOMPARE(next->x() - current->geometry().right() - 1, 5);
        QCOMPARE(current->palette().color(QPalette::ButtonText), QColor(Qt::blue));
        QVERIFY(year->palette().color(QPalette::ButtonText).red() > 200);
        QCOMPARE(bar.monthButton(1)->palette().color(QPalette::ButtonText), QColor(0, 128, 0));
        QCOMPARE(bar.yearLabel(1)->palette().color(QPalette::WindowText), QColor(128, 0, 128));
        // A new bar starts on 今期 and its first month, both marked; the other buttons are not.
        QVERIFY(Marked(current) && Marked(bar.monthButton(1)));
        QVERIFY(!Marked(next) && !Marked(bar.monthButton(2)));
        // The year labels: above the first month, and above 1月 where the new year begins.
        QCOMPARE(bar.yearLabel(1)->text(), QStringLiteral("2024年"));
        QCOMPARE(bar.yearLabel(1)->x(), bar.monthButton(1)->x());
        QVERIFY(!bar.yearLabel(2)->isHidden());
        QCOMPARE(bar.yearLabel(2)->text(), QStringLiteral("2025年"));
        // Month button 10 is 1月 for an April start (4月 plus nine), where 2025 begins, so the
        // second label sits over it.
        QCOMPARE(bar.yearLabel(2)->x(), bar.monthButton(10)->x());
        QVERIFY(bar.yearLabel(1)->geometry().bottom() < bar.monthButton(1)->y());

        // With 1 the bar has no 年間 button and periodButton returns null for it; with 2 it has no
        // period buttons at all but still twelve months.
        sora::PeriodBarWidget two(seti, 1);
        QVERIFY(two.periodButton(PeriodKind::Next));
        QVERIFY(!two.periodButton(PeriodKind::Year));
        sora::PeriodBarWidget none(seti, 2);
        QVERIFY(!none.periodButton(PeriodKind::Current));
        QCOMPARE(VisibleMonths(none), 12);
    }

    void periodBarMonthsOfPeriod_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("visible");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("secondYear");
        // Visible months run from the start month to the end month: July 2024 to March 2025 is six
        // plus three, nine; April to November is eight. A second year label is expected only where
        // 1月 is not the first month and the period reaches it.
        QTest::addRow("April to March") << 20240401 << 20250331 << 12 << "4月"
                                        << "2025年";
        QTest::addRow("calendar year") << 20240101 << 20241231 << 12 << "1月"
                                       << "";
        QTest::addRow("short first year") << 20240701 << 20250331 << 9 << "7月"
                                          << "2025年";
        QTest::addRow("ends before 12月") << 20240401 << 20241130 << 8 << "4月"
                                          << "";
    }
    void periodBarMonthsOfPeriod() {
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(int, visible);
        QFETCH(QString, first);
        QFETCH(QString, secondYear);
        // The next period's start is the same in every row; only the current period's months are
        // checked.
        sora::PeriodBarWidget bar(Period(start, end, 20250401), 0);
        QCOMPARE(VisibleMonths(bar), visible);
        for (int n = 1; n <= visible; ++n)
            QVERIFY(!bar.monthButton(n)->isHidden());
        QCOMPARE(bar.monthButton(1)->text(), first);
        // The second year label is hidden exactly when the row expects none.
        QCOMPARE(bar.yearLabel(2)->isHidden(), secondYear.isEmpty());
        if (!secondYear.isEmpty())
            QCOMPARE(bar.yearLabel(2)->text(), secondYear);
    }

    void periodBarClicks() {
        sora::PeriodBarWidget bar(Period(20240401, 20250331, 20250401), 0);
        QSignalSpy changed(&bar, &sora::PeriodBarWidget::periodChanged);

        // Button 3 of an April period is June, so the range is 1 to 30 June 2024; the click emits
        // one periodChanged.
        bar.monthButton(3)->click();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(LastRange(changed).from, 20240601);
        QCOMPARE(LastRange(changed).to, 20240630);
        QVERIFY(Marked(bar.monthButton(3)) && !Marked(bar.monthButton(1)));

        // 来期: three months from the next period's start, the first month chosen first.
        bar.periodButton(PeriodKind::Next)->click();
        QCOMPARE(LastRange(changed).from, 20250401);
        QCOMPARE(LastRange(changed).to, 20250430);
        // Only three month buttons remain, 4月 to 6月 of 2025, all in one year, so the second year
        // label is hidden.
        QCOMPARE(VisibleMonths(bar), 3);
        QCOMPARE(bar.monthButton(3)->text(), QStringLiteral("6月"));
        QCOMPARE(bar.yearLabel(1)->text(), QStringLiteral("2025年"));
        QVERIFY(bar.yearLabel(2)->isHidden());
        QVERIFY(Marked(bar.periodButton(PeriodKind::Next)));
        // Button 2 of the 来期 view is May 2025.
        bar.monthButton(2)->click();
        QCOMPARE(LastRange(changed).from, 20250501);
        QCOMPARE(LastRange(changed).to, 20250531);

        // 年間 hides the months; a hidden month button cannot be chosen.
        bar.periodButton(PeriodKind::Year)->click();
        // 年間 gives the whole period, 1 April 2024 to 31 March 2025, and hides every month button.
        QCOMPARE(LastRange(changed).from, 20240401);
        QCOMPARE(LastRange(changed).to, 20250331);
        QCOMPARE(VisibleMonths(bar), 0);
        const int before = changed.count();
        // click() on a hidden button must not change the period, so the count of signals stays as
        // it was.
        bar.monthButton(5)->click();
        QCOMPARE(changed.count(), before);

        // Back in 今期 the month chosen there before is selected again.
        bar.periodButton(PeriodKind::Current)->click();
        // June 2024, chosen before 来期 and 年間, comes back rather than the first month.
        QCOMPARE(LastRange(changed).from, 20240601);
        QCOMPARE(LastRange(changed).to, 20240630);
        QVERIFY(Marked(bar.monthButton(3)));

        // Hiding 来期 while it is selected returns to 今期; a read-only period never shows it.
        bar.periodButton(PeriodKind::Next)->click();
        // Hiding 来期 while it is the current kind moves the model back to Current.
        bar.setNextVisible(false);
        QVERIFY(bar.periodButton(PeriodKind::Next)->isHidden());
        QCOMPARE(bar.model().kind(), PeriodKind::Current);
        sora::Seti_r readOnly = Period(20240401, 20250331, 20250401);
        readOnly.DataEditable = false;
        sora::PeriodBarWidget closed(readOnly, 0);
        // DataEditable false wins over the request to show 来期.
        closed.setNextVisible(true);
        QVERIFY(closed.periodButton(PeriodKind::Next)->isHidden());
    }

    void treeComboByKeyboard() {
        sora::TreeCombo combo;
        combo.setNodes(Departments());
        // Only images of 1000 and above, the departments, can be chosen; kind and group nodes
        // cannot.
        combo.setAcceptImage([](int image) { return image >= 1000; });
        combo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&combo));
        QSignalSpy chosen(&combo, &sora::TreeCombo::nodeChosen);

        // F4 opens the popup; with nothing chosen the tree starts on the first node, image 1.
        QTest::keyClick(&combo, Qt::Key_F4);
        QVERIFY(combo.popupVisible());
        sora::TreePicker* tree = combo.picker();
        QCOMPARE(tree->currentImage(), 1);
        // Enter on a node that is not accepted opens it and chooses nothing.
        QTest::keyClick(tree, Qt::Key_Down);
        QCOMPARE(tree->currentImage(), 11);
        QTest::keyClick(tree, Qt::Key_Return);
        QVERIFY(combo.popupVisible());
        QCOMPARE(chosen.count(), 0);
        // 事業 is now open, so the two Downs go to 部門A and then 部門B, which Return chooses, closing
        // the popup.
        QTest::keyClick(tree, Qt::Key_Down);
        QTest::keyClick(tree, Qt::Key_Down);
        QTest::keyClick(tree, Qt::Key_Return);
        QCOMPARE(chosen.count(), 1);
        // nodeChosen carries the image and then the caption.
        QCOMPARE(chosen.last().at(0).toInt(), 1002);
        QCOMPARE(chosen.last().at(1).toString(), QStringLiteral("部門B"));
        QVERIFY(!combo.popupVisible());
        QCOMPARE(combo.currentImage(), 1002);
        QCOMPARE(combo.currentText(), QStringLiteral("部門B"));

        // Alt+Down opens on the chosen node; Esc closes without a choice.
        QTest::keyClick(&combo, Qt::Key_Down, Qt::AltModifier);
        QVERIFY(combo.popupVisible());
        QCOMPARE(tree->currentImage(), 1002);
        // Moving to another node before Esc does not change the choice either.
        QTest::keyClick(tree, Qt::Key_Up);
        QTest::keyClick(tree, Qt::Key_Escape);
        QVERIFY(!combo.popupVisible());
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(combo.currentImage(), 1002);
    }

    void treeComboByMouseAndCode() {
        sora::TreeCombo combo;
        combo.setNodes(Departments());
        combo.setAcceptImage([](int image) { return image >= 1000; });
        combo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&combo));
        QSignalSpy chosen(&combo, &sora::TreeCombo::nodeChosen);

        // Choosing from code sets the caption and, as the later count of zero shows, does not emit
        // nodeChosen.
        QVERIFY(combo.selectImage(1003));
        QCOMPARE(combo.currentText(), QStringLiteral("事務局"));
        combo.showPopup();
        sora::TreePicker* tree = combo.picker();
        QVERIFY(combo.popupVisible());
        // A double-click on a kind node chooses nothing; on a department it chooses it.
        DoubleClick(tree->viewport(), tree->visualItemRect(tree->itemOfImage(1)).center());
        QCOMPARE(chosen.count(), 0);
        DoubleClick(tree->viewport(), tree->visualItemRect(tree->itemOfImage(1003)).center());
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.last().at(0).toInt(), 1003);
        QVERIFY(!combo.popupVisible());

        // An unknown image returns false and keeps the current node.
        QVERIFY(!combo.selectImage(4242));
        QCOMPARE(combo.currentImage(), 1003);
        // setText looks the text up: a known caption selects its node, and an unknown one leaves
        // image 0 but keeps the text shown.
        combo.setText(QStringLiteral("部門A"));
        QCOMPARE(combo.currentImage(), 1001);
        combo.setText(QStringLiteral("どこにもない部門"));
        QCOMPARE(combo.currentImage(), 0);
        QCOMPARE(combo.currentText(), QStringLiteral("どこにもない部門"));
    }

    // Aggregation groups repeat their code and name in every department kind: the combo keeps
    // the node the user chose, not the first one that looks like it.
    void treeComboTellsRepeatedNodesApart() {
        // The group 事業 (image 11) appears twice, as node 1 under 事業部門 and node 4 under 管理部門; with
        // no accept filter every node can be chosen.
        const QVector<sora::TreeNode> nodes{
            {QStringLiteral("事業部門"), 1, -1, true}, {QStringLiteral("事業"), 11, 0, true},
            {QStringLiteral("部門A"), 1001, 1, false}, {QStringLiteral("管理部門"), 2, -1, true},
            {QStringLiteral("事業"), 11, 3, true},     {QStringLiteral("事務局"), 1003, 4, false},
        };
        sora::TreeCombo combo;
        combo.setNodes(nodes);
        combo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&combo));
        QSignalSpy chosen(&combo, &sora::TreeCombo::nodeChosen);
        // Space opens the popup as well as F4 and Alt+Down.
        QTest::keyClick(&combo, Qt::Key_Space);
        QVERIFY(combo.popupVisible());
        sora::TreePicker* tree = combo.picker();
        // Nodes are addressed by their index in the list; node 4 is the second 事業.
        QVERIFY(tree->selectNode(4));
        QTest::keyClick(tree, Qt::Key_Return);
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(combo.currentNode(), 4);
        // The image is the same 11 as node 1, so only currentNode tells the two apart.
        QCOMPARE(combo.currentImage(), 11);
        // Opening again shows the chosen node, under its own kind.
        combo.showPopup();
        QCOMPARE(tree->currentNode(), 4);
        // The parent's caption shows the second copy is current, not the first.
        QCOMPARE(tree->currentItem()->parent()->text(0), QStringLiteral("管理部門"));
        combo.hidePopup();
        // A double-click chooses the node clicked.
        combo.showPopup();
        QTreeWidgetItem* first = tree->itemOfNode(1);
        DoubleClick(tree->viewport(), tree->visualItemRect(first).center());
        // The double-click replaces node 4 with node 1, the copy under 事業部門.
        QCOMPARE(combo.currentNode(), 1);
        // Shown from code with a text of its own.
        QVERIFY(combo.selectNode(4, QStringLiteral("事業 (全て)")));
        QCOMPARE(combo.currentText(), QStringLiteral("事業 (全て)"));
        QCOMPARE(combo.currentNode(), 4);
        // There are six nodes, indexed 0 to 5, so 6 is refused and node 4 stays.
        QVERIFY(!combo.selectNode(6));
        QCOMPARE(combo.currentNode(), 4);
    }

    void treePickerActivates() {
        sora::TreePicker tree;
        tree.setNodes(Departments());
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        // Kind nodes open as flagged, the others stay closed.
        QVERIFY(tree.itemOfImage(1)->isExpanded());
        QVERIFY(!tree.itemOfImage(11)->isExpanded());
        QCOMPARE(tree.currentImage(), 0);
        QSignalSpy activated(&tree, &sora::TreePicker::nodeActivated);
        // Every node is accepted by default, the kind node as well.
        QVERIFY(tree.selectImage(1002));
        // Selecting 部門B opens its parent 事業, which started closed.
        QVERIFY(tree.itemOfImage(11)->isExpanded());
        // The keypad's Enter activates like Return; nodeActivated carries the image and then the
        // caption.
        QTest::keyClick(&tree, Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(tree.selectImage(2));
        QTest::keyClick(&tree, Qt::Key_Return);
        QCOMPARE(activated.count(), 2);
        QCOMPARE(activated.at(0).at(0).toInt(), 1002);
        QCOMPARE(activated.at(1).at(0).toInt(), 2);
        QCOMPARE(activated.at(1).at(1).toString(), QStringLiteral("管理部門"));
        // An unknown image returns false and leaves 管理部門 current.
        QVERIFY(!tree.selectImage(777));
        QCOMPARE(tree.currentImage(), 2);
    }

    void kindTabs_data() {
        QTest::addColumn<bool>("visible");
        QTest::addColumn<QStringList>("tabs");
        QTest::addColumn<int>("firstKind");
        QTest::addColumn<QList<int>>("kinds"); // currentKind at each tab
        const QStringList two{QStringLiteral("事業部門"), QStringLiteral("管理部門")};
        // With 全部門 the first tab gives kind 99 and the kind tabs give 1 and 2; a single kind hides
        // the bar and has no tabs but still reports kind 1.
        QTest::addRow("with 全部門")
            << true << (QStringList{QStringLiteral("全部門")} + two) << 99 << QList<int>{99, 1, 2};
        QTest::addRow("kinds only") << true << two << 1 << QList<int>{1, 2};
        QTest::addRow("single kind") << false << QStringList{} << 1 << QList<int>{1};
    }
    void kindTabs() {
        QFETCH(bool, visible);
        QFETCH(QStringList, tabs);
        QFETCH(int, firstKind);
        QFETCH(QList<int>, kinds);
        sora::KindTabs bar;
        QSignalSpy changed(&bar, &sora::KindTabs::kindChanged);
        sora::DepartmentTabSet set;
        set.visible = visible;
        set.tabs = tabs;
        set.firstKind = firstKind;
        bar.setTabSet(set);
        // The bar is hidden exactly when the set says it is not visible.
        QCOMPARE(bar.isHidden(), !visible);
        QCOMPARE(bar.count(), int(tabs.size()));
        QCOMPARE(bar.currentKind(), kinds.first());
        // Setting the tabs emits no kindChanged, even though a kind is now current.
        QCOMPARE(changed.count(), 0);
        // From the second tab on, each change of tab emits the new kind.
        for (int i = 1; i < bar.count(); ++i) {
            bar.setCurrentIndex(i);
            QCOMPARE(bar.currentKind(), kinds.at(i));
            QCOMPARE(changed.last().at(0).toInt(), kinds.at(i));
        }
        // Rebuilding selects the first tab again without a signal.
        const int emitted = changed.count();
        bar.setTabSet(set);
        QCOMPARE(bar.currentKind(), kinds.first());
        QCOMPARE(changed.count(), emitted);
        // setCurrentKind returns true in the two rows with tabs and false for the single kind,
        // which has none.
        QCOMPARE(bar.setCurrentKind(kinds.last()), visible);
    }

    void moneyText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("money");
        QTest::addColumn<bool>("negative");
        // Amounts are digits in groups of three after the first, with - or △ for a negative; "-0"
        // is an amount but not negative, and a minus before words is not an amount.
        QTest::addRow("grouped") << "1,234,567" << true << false;
        QTest::addRow("plain") << "500" << true << false;
        QTest::addRow("minus") << "-1,234" << true << true;
        QTest::addRow("triangle") << "△7,000" << true << true;
        QTest::addRow("minus zero") << "-0" << true << false;
        QTest::addRow("bad grouping") << "12,34" << false << false;
        QTest::addRow("date") << "2024/04/01" << false << false;
        QTest::addRow("words") << "-現金" << false << false;
        QTest::addRow("empty") << "" << false << false;
    }
    void moneyText() {
        QFETCH(QString, text);
        QFETCH(bool, money);
        QFETCH(bool, negative);
        QCOMPARE(sora::ReportGridView::IsMoneyText(text), money);
        QCOMPARE(sora::ReportGridView::IsNegativeMoneyText(text), negative);
    }

    void cellCountMenu() {
        QWidget form;
        QMenu settings;
        QList<int> cells;
        // AddCellCountMenu adds one submenu, 摘要のセル数, and returns its three actions, which pass 2,
        // 3 and 4 to the callback; the captions use full-width digits.
        const QList<QAction*> choices =
            sora::AddCellCountMenu(&settings, &form, [&](int n) { cells << n; });
        QCOMPARE(settings.actions().size(), 1);
        QCOMPARE(settings.actions().at(0)->text(), QStringLiteral("摘要のセル数"));
        QCOMPARE(settings.actions().at(0)->menu()->actions(), choices);
        QCOMPARE(choices.size(), 3);
        QCOMPARE(choices.at(0)->text(), QStringLiteral("２個"));
        QCOMPARE(choices.at(1)->text(), QStringLiteral("３個"));
        QCOMPARE(choices.at(2)->text(), QStringLiteral("４個"));
        for (QAction* a : choices)
            a->trigger();
        QCOMPARE(cells, QList<int>({2, 3, 4}));
        // CheckCellCount ticks the action for the given count and clears the others.
        sora::CheckCellCount(choices, 4);
        QVERIFY(!choices.at(0)->isChecked() && !choices.at(1)->isChecked() &&
                choices.at(2)->isChecked());
        sora::CheckCellCount(choices, 2);
        QVERIFY(choices.at(0)->isChecked() && !choices.at(2)->isChecked());
    }

    void panelMenuItems() {
        QWidget form;
        QMenu settings;
        QList<int> sizes;
        QList<std::pair<bool, QString>> colours;
        QList<bool> asked;
        // The item set lists the two colour captions, the colour getter and setter, both told
        // whether the top item is meant, and the font size callback.
        const QList<QAction*> fonts =
            sora::AddPanelMenuItems(&settings, &form,
                                    {QStringLiteral("上"), QStringLiteral("下"),
                                     [&](bool top) {
                                         asked << top;
                                         return top ? QColor(Qt::cyan) : QColor(Qt::yellow);
                                     },
                                     [&](bool top, const QString& name) {
                                         colours.append({top, name});
                                     },
                                     [&](int size) { sizes << size; }});
        // Menu order: the two colour items, then the font size submenu whose actions are returned
        // as fonts.
        const QList<QAction*> items = settings.actions();
        QCOMPARE(items.size(), 3);
        QCOMPARE(items.at(0)->text(), QStringLiteral("上"));
        QCOMPARE(items.at(1)->text(), QStringLiteral("下"));
        QCOMPARE(items.at(2)->text(), QStringLiteral("部門、科目、摘要のフォントｻｲｽﾞ"));
        QCOMPARE(items.at(2)->menu()->actions(), fonts);
        QCOMPARE(fonts.size(), 3);
        QCOMPARE(fonts.at(0)->text(), QStringLiteral("標準"));
        QCOMPARE(fonts.at(1)->text(), QStringLiteral("拡大1"));
        QCOMPARE(fonts.at(2)->text(), QStringLiteral("拡大2"));

        for (QAction* a : fonts)
            a->trigger();
        // 標準, 拡大1 and 拡大2 pass sizes 1, 2 and 3.
        QCOMPARE(sizes, QList<int>({1, 2, 3}));
        // Size 2 ticks 拡大1, the second action.
        sora::CheckFontSize(fonts, 2);
        QVERIFY(!fonts.at(0)->isChecked() && fonts.at(1)->isChecked() && !fonts.at(2)->isChecked());

        // The colour dialog starts from the form's colour and is titled by the item; a chosen
        // colour is passed on by name, a cancelled dialog passes nothing.
        QString title;
        QColor start;
        // trigger() blocks while the colour dialog is modal, so answer queues a zero-delay timer
        // first; it runs inside the dialog's own loop, records the title and start colour, sets
        // #123456 and accepts or rejects.
        auto answer = [&](bool accept) {
            QTimer::singleShot(0, [&, accept] {
                auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
                QVERIFY(dialog);
                title = dialog->windowTitle();
                start = dialog->currentColor();
                dialog->setCurrentColor(QColor(0x12, 0x34, 0x56));
                accept ? dialog->accept() : dialog->reject();
            });
        };
        answer(true);
        // 下 asks the getter with false, so the dialog starts yellow; accepted, the setter gets
        // false and "#123456".
        items.at(1)->trigger();
        QCOMPARE(title, QStringLiteral("下"));
        QCOMPARE(start, QColor(Qt::yellow));
        answer(false);
        // 上 asks the getter with true but is rejected, so the setter is not called again: asked
        // holds false then true, and colours keeps one entry.
        items.at(0)->trigger();
        QCOMPARE(title, QStringLiteral("上"));
        QCOMPARE(asked, QList<bool>({false, true}));
        QCOMPARE(colours.size(), 1);
        QCOMPARE(colours.at(0), std::make_pair(false, QStringLiteral("#123456")));
    }

    void reportGridCells() {
        sora::ReportGrid g;
        // Keys name each column for stored widths; a width of 0, as for the code column, hides it.
        g.columnKeys = QStringList{"kamoku", "", "", "", "code"};
        g.columnWidths = {300, 110, 110, 110, 0};
        // The first appended row is the header; the rows after it become view rows 0 to 4, while
        // spans, underlines and row colours count grid rows, header included.
        g.appendRow({QStringLiteral("科  目・摘  要"), QStringLiteral("金額"), "", "", ""});
        // A span is row, column, rows, columns: 金額 covers header columns 1 to 3.
        g.spans.push_back({0, 1, 1, 3});
        g.appendRow({QStringLiteral("【資産の部】"), "", "", "", ""});
        g.appendRow({QStringLiteral("    現金"), "35,210", "", "", "1"});
        g.appendRow({QStringLiteral("    未払金"), "-1,500", "", "", ""});
        g.appendRow({QStringLiteral("  流動資産合計"), "", "33,710", "△2,000", "13"});
        g.appendRow({QStringLiteral("（注）長い注記が三列にまたがる"), "", "", "", ""});
        // Grid row 5, the note, spans three columns from column 0; in the view that is row 4.
        g.spans.push_back({5, 0, 1, 3});
        // Grid row 3, 未払金, gets underline code "2" of its own.
        g.setUnderline(3, QStringLiteral("2"));
        // Indexed by grid row: row 4, 流動資産合計, gets a yellow background, and rows 3 and 4 get blue
        // text.
        g.rowBackgrounds = {"", "", "", "", "#ffff80"};
        g.rowForegrounds = {"", "", "", "blue", "blue"};

        sora::ReportGridView view;
        // Column 4, the code column, supplies underline codes for rows without their own.
        view.setUnderlineColumn(4);
        view.setGrid(g);
        QCOMPARE(view.rowCount(), 5);
        QCOMPARE(view.columnCount(), 5);
        QCOMPARE(view.horizontalHeaderItem(0)->text(), QStringLiteral("科  目・摘  要"));
        QCOMPARE(view.item(0, 0)->text(), QStringLiteral("【資産の部】"));
        QVERIFY(view.isColumnHidden(4));
        QCOMPARE(view.columnWidth(0), 300);
        // The note's span shows at view row 4; 現金's row has no span.
        QCOMPARE(view.columnSpan(4, 0), 3);
        QCOMPARE(view.rowSpan(4, 0), 1);
        QCOMPARE(view.columnSpan(1, 0), 1);

        // Amounts right, captions left; negative amounts red over the row colour.
        QVERIFY(view.item(1, 1)->textAlignment() & Qt::AlignRight);
        QVERIFY(view.item(1, 0)->textAlignment() & Qt::AlignLeft);
        // -1,500 and △2,000 are drawn in red even though their rows are blue; 33,710 in the same
        // row keeps the row's blue.
        QCOMPARE(view.item(2, 1)->foreground().color(), QColor(0xd0, 0, 0));
        QCOMPARE(view.item(3, 3)->foreground().color(), QColor(0xd0, 0, 0));
        QCOMPARE(view.item(3, 2)->foreground().color(), QColor(Qt::blue));
        QCOMPARE(view.item(2, 0)->foreground().color(), QColor(Qt::blue));
        // A row without a colour sets no brush at all, so the style's default applies.
        QCOMPARE(view.item(1, 1)->foreground().style(), Qt::NoBrush);
        QCOMPARE(view.item(3, 0)->background().color(), QColor(0xff, 0xff, 0x80));
        QCOMPARE(view.item(2, 0)->background().style(), Qt::NoBrush);

        // Underline codes: from the row's code first, else from the code column.
        QList<QPair<int, int>> underlined;
        // isUnderlined takes grid rows, 1 to 5 here.
        for (int r = 1; r <= 5; ++r)
            for (int c = 0; c < 5; ++c)
                if (view.isUnderlined(r, c))
                    underlined.append({r, c});
        // Each digit of a code names an underlined column: 現金's code "1" gives column 1, 未払金's own
        // "2" wins over its empty code cell, and 流動資産合計's "13" gives columns 1 and 3.
        const QList<QPair<int, int>> expected{{2, 1}, {3, 2}, {4, 1}, {4, 3}};
        QCOMPARE(underlined, expected);

        // On screen: the rule under 現金's amount, none under the empty column beside it; the
        // merged "金額" heading is drawn across its columns (the second has no caption of its own).
        view.setShowGrid(false);
        view.resize(700, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QImage body = view.viewport()->grab().toImage();
        const QRect amount = view.visualRect(view.model()->index(1, 1));
        const QRect beside = view.visualRect(view.model()->index(1, 2));
        // A one-pixel strip 60 wide along the bottom of 現金's amount cell, inset 10 from the left.
        QVERIFY(DarkPixels(body, QRect(amount.left() + 10, amount.bottom(), 60, 1)) > 50);
        QCOMPARE(DarkPixels(body, QRect(beside.left() + 10, beside.bottom(), 60, 1)), 0);
        const QImage head = view.horizontalHeader()->grab().toImage();
        const int x2 = view.horizontalHeader()->sectionViewportPosition(2);
        // Dark pixels inside section 2, which has no caption of its own, come from the 金額 caption
        // drawn over the merged sections.
        QVERIFY(DarkPixels(head, QRect(x2 + 20, 3, 70, head.height() - 6)) > 0);
    }

    void reportGridActivation() {
        sora::ReportGrid g;
        // The header row, then grid rows 1 and 2.
        g.appendRow({"日付", "摘要"});
        g.appendRow({"4/1", "会費"});
        g.appendRow({"4/2", "文具"});
        sora::ReportGridView view;
        view.setGrid(g);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QSignalSpy activated(&view, &sora::ReportGridView::rowActivated);
        // Double-clicking view row 1 reports grid row 2; selecting grid row 1 and pressing Return
        // reports 1, so rowActivated carries grid row numbers.
        DoubleClick(view.viewport(), view.visualRect(view.model()->index(1, 1)).center());
        view.selectGridRow(1);
        QCOMPARE(view.currentGridRow(), 1);
        QTest::keyClick(&view, Qt::Key_Return);
        QCOMPARE(activated.count(), 2);
        QCOMPARE(activated.at(0).at(0).toInt(), 2);
        QCOMPARE(activated.at(1).at(0).toInt(), 1);
        // Cells cannot be edited, and a selection takes whole rows.
        QVERIFY(view.item(0, 0)->flags().testFlag(Qt::ItemIsEditable) == false);
        QCOMPARE(view.selectionBehavior(), QAbstractItemView::SelectRows);
    }

    void reportGridWidthsRoundTrip() {
        QTemporaryDir dir;
        sora::ReportGrid g;
        g.columnKeys = QStringList{"hizuke", "tekiyo", "kasi", "kasikata", "code"};
        g.columnWidths = {70, 200, 90, 120, 0};
        g.appendRow({"日付", "摘   要", "貸方金額", "貸方科目", ""});
        g.appendRow({"4/1", "会費", "3,000", "会費収入", ""});

        {
            sora::ReportGridView view;
            view.setGrid(g);
            // Widths are stored in GridSize.dat in this folder under the key gencho.
            view.setGridKey(dir.path(), QStringLiteral("gencho"));
            view.show();
            QVERIFY(QTest::qWaitForWindowExposed(&view));
            // Showing and filling the grid writes nothing.
            QVERIFY(!QFileInfo::exists(dir.filePath("GridSize.dat")));
            view.horizontalHeader()->resizeSection(2, 133);
            // Releasing the mouse on the header after a resize is what saves the widths; the view
            // is destroyed at the end of this block.
            QTest::mouseRelease(view.horizontalHeader()->viewport(), Qt::LeftButton, {},
                                QPoint(5, 5));
        }
        // Read back with the key in upper case and the column keys joined by commas, the saved row
        // holds the new 133 for kasi.
        QCOMPARE(sora::LoadGridSizes(dir.path(), "GENCHO", "hizuke,tekiyo,kasi,kasikata,code"),
                 QStringLiteral("70,200,133,120,0"));

        // Remembered widths come back, also when the key is set before the grid; a column the
        // form hides stays hidden whatever the file says.
        sora::SaveGridSizes(dir.path(), "gencho", "code", "80");
        sora::ReportGridView again;
        again.setGridKey(dir.path(), QStringLiteral("gencho"));
        again.setGrid(g);
        QCOMPARE(again.columnWidth(2), 133);
        QCOMPARE(again.columnWidth(1), 200);
        // 133 comes back from the file, and the code column stays hidden despite the stored 80
        // because the grid gives it width 0.
        QVERIFY(again.isColumnHidden(4));

        // A file that cannot be written is told once through the prompter, naming the file.
        sora::ScriptedPrompter prompter;
        sora::ReportGridView failing;
        failing.setGrid(g);
        failing.setGridKey(dir.path(), QStringLiteral("gencho"), &prompter);
        // Every write now fails with ENOSPC; two saves still give one message, and clearing the
        // hook afterwards lets later writes succeed.
        sora::SetWriteFault([](const QString&, sora::WriteStep) { return ENOSPC; });
        failing.saveColumnWidths();
        failing.saveColumnWidths();
        sora::SetWriteFault({});
        QCOMPARE(prompter.prompts().size(), 1);
        // The message is captioned エラー and its text names GridSize.dat.
        QCOMPARE(prompter.prompts().at(0).caption, QStringLiteral("エラー"));
        QVERIFY2(prompter.lastText().contains(QStringLiteral("GridSize.dat")),
                 qPrintable(prompter.lastText()));
    }
};

QTEST_MAIN(WidgetsTest)
#include "widgets_test.moc"
