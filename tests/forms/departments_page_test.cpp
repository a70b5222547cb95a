// The page "部門設定" driven without a window: the grid and tree kept together, the pop-up menu
// of a cell, names entered through an injected input dialog, the check box "表示", and a closed
// period. With SORAMAME_SHOT_HOME (a data folder made by soramame-cli) and SORAMAME_SHOT_DIR the
// last case shows the page on those books in a plain window and saves it as a PNG.

#include "core/fixture.h"
#include "offscreen_screen.h"

#include "books/core/caches.h"
#include "settings/forms/departments_page.h"
#include "shell/core/startup.h"
#include "slips/forms/inputdialog_form.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest>

using namespace sora;

namespace {

// Returns the index of the first grid row with a positive id whose department cell equals the
// name, or, for a row with no sub-group, whose sub-group cell equals it; -1 when no row matches.
// Rows whose id is 0 or less are never matched, so only rows that stand for a stored record are
// found.
int rowOfDepartment(const DepartmentsPage& page, const QString& name) {
    const QVector<DepartmentGridRow>& rows = page.editor().grid().rows;
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].id > 0 &&
            (rows[i].cells[deptcol::Department] == name ||
             (!rows[i].hasSubGroup() && rows[i].cells[deptcol::SubGroup] == name)))
            return i;
    return -1;
}

// Collects the text of each action in menu order; a null menu gives an empty list, so a comparison
// with the expected captions fails instead of dereferencing null.
QStringList captions(QMenu* menu) {
    QStringList out;
    if (menu)
        for (QAction* a : menu->actions())
            out << a->text();
    return out;
}

// Gives the first action whose text equals the caption, or null when there is none; the menu
// itself must not be null, and the callers call trigger() on the result unchecked, so the caption
// has to be present.
QAction* action(QMenu* menu, const QString& caption) {
    for (QAction* a : menu->actions())
        if (a->text() == caption)
            return a;
    return nullptr;
}

} // namespace

// Each private slot runs as a separate case; the first two build their own BooksFixture, so no
// state carries from one case to the next.
class DepartmentsPageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void gridMenuAndEntryThroughTheInputDialog() {
        soratest::BooksFixture f;
        f.loadCaches();
        DepartmentsPage page(f.ctx);
        QVector<InputRequest> asked;
        QString answer;
        // The asker records every request and returns whatever answer holds at that moment, so
        // setting answer before triggering an action scripts the dialog's reply without opening a
        // window.
        page.setInputAsker([&](const InputRequest& r) {
            asked << r;
            return answer;
        });
        // The spy counts chartChanged emissions; comparing the count after each step shows which
        // actions reached the books and which changed nothing.
        QSignalSpy changed(&page, &DepartmentsPage::chartChanged);
        page.resize(1000, 600);
        page.show();

        // Headers, hidden columns, merged cells and the shaded title cell.
        QTableWidget* grid = page.grid();
        QCOMPARE(grid->horizontalHeaderItem(deptcol::Title)->text(),
                 QStringLiteral("決算任意タイトル名"));
        QVERIFY(grid->isColumnHidden(deptcol::KindNo));
        QVERIFY(!grid->isColumnHidden(deptcol::Shown));
        const int plain = rowOfDepartment(page, QStringLiteral("講座・研修事業"));
        const int sub = rowOfDepartment(page, QStringLiteral("まちづくり推進事業"));
        QCOMPARE(grid->columnSpan(plain, deptcol::SubGroup), 2);
        // A row span of 2 means this row's sub-group cell also covers the row below it.
        QCOMPARE(grid->rowSpan(sub, deptcol::SubGroup), 2);
        // Only row 0's title cell is checked for the shade and for the Shown box starting checked.
        QCOMPARE(grid->item(0, deptcol::Title)->background().color(), QColor(192, 220, 192));
        QCOMPARE(grid->item(0, deptcol::Shown)->checkState(), Qt::Checked);

        // The grid's cell selects the tree's node, and the other way round.
        grid->setFocus();
        // The same row selects different tree nodes by column: the Short column selects the node
        // named by the row, the Class column the node of its class, so the tree follows the column
        // as well as the row.
        grid->setCurrentCell(sub, deptcol::Short);
        QCOMPARE(page.tree()->currentItem()->text(0), QStringLiteral("まちづくり推進事業"));
        grid->setCurrentCell(sub, deptcol::Class);
        QCOMPARE(page.tree()->currentItem()->text(0), QStringLiteral("事業収入・事業費"));
        // Selecting the second top-level node moves the grid to the Kind column of a row whose
        // kind is 2.
        QTreeWidgetItem* kind2 = page.tree()->topLevelItem(1);
        page.tree()->setFocus();
        page.tree()->setCurrentItem(kind2);
        QCOMPARE(grid->currentColumn(), int(deptcol::Kind));
        QCOMPARE(page.editor().grid().rows[grid->currentRow()].kind, 2);

        // The menu of a cell, built from the headers; an addition through the input dialog.
        QMenu* menu = page.prepareMenu(sub, deptcol::Class);
        QCOMPARE(captions(menu), (QStringList{QStringLiteral("定款親事業名と補助事業名の追加"),
                                              QStringLiteral("定款親事業名の追加")}));
        // Three comma-separated fields answer the three labels asked for; the department name
        // carries double quotes, which must survive into the grid cell and into the stored name
        // checked by SQL below.
        answer = QStringLiteral("イベント事業,\"夏\"祭り,夏祭り");
        action(menu, QStringLiteral("定款親事業名と補助事業名の追加"))->trigger();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].caller, QStringLiteral("環境"));
        QCOMPARE(asked[0].labels, QStringLiteral("定款親事業名,補助事業名,表記省略名"));
        QVERIFY(asked[0].addMode);
        QCOMPARE(asked[0].text, QString());
        // One accepted addition emits chartChanged exactly once.
        QCOMPARE(changed.size(), 1);
        const int added = rowOfDepartment(page, QStringLiteral("\"夏\"祭り"));
        QVERIFY(added >= 0);
        QCOMPARE(grid->item(added, deptcol::SubGroup)->text(), QStringLiteral("イベント事業"));

        // A correction starts from the cell's text; an empty answer changes nothing.
        menu = page.prepareMenu(added, deptcol::Department);
        answer.clear();
        action(menu, QStringLiteral("補助事業名の訂正"))->trigger();
        QCOMPARE(asked.last().text, QStringLiteral("\"夏\"祭り"));
        QVERIFY(!asked.last().addMode);
        // The count stays at 1, which shows the empty answer to the correction wrote nothing.
        QCOMPARE(changed.size(), 1);

        // The check box writes at once.
        grid->item(added, deptcol::Shown)->setCheckState(Qt::Unchecked);
        QCOMPARE(changed.size(), 2);
        // The SQL literal is quoted with single quotes, so the double quotes in the name need no
        // escaping.
        QCOMPARE(f.ctx.books.db().count(
                     "SELECT 1 FROM BumonTable WHERE BumonName='\"夏\"祭り' AND HyojiChk=0"),
                 1);
        QCOMPARE(grid->item(added, deptcol::Shown)->checkState(), Qt::Unchecked);

        // The menu key opens the menu of the current cell.
        grid->setFocus();
        grid->setCurrentCell(0, deptcol::Kind);
        // The Keyboard reason with empty positions stands for the menu key, so the page has to
        // work from the current cell rather than from a mouse point.
        QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(), QPoint());
        QApplication::sendEvent(grid, &key);
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(popup);
        QCOMPARE(captions(popup).first(), QStringLiteral("活動事業種別の追加"));
        // The popup is closed so no popup stays active after the case ends.
        popup->close();
    }

    void closedPeriodOffersNothing() {
        soratest::BooksFixture f;
        f.loadCaches();
        // DataEditable is cleared before the page is built, so the page is created read-only from
        // the start.
        f.ctx.Seti.DataEditable = false;
        DepartmentsPage page(f.ctx);
        bool asked = false;
        page.setInputAsker([&](const InputRequest&) {
            asked = true;
            return QString();
        });
        QSignalSpy changed(&page, &DepartmentsPage::chartChanged);
        page.show();
        for (int column = 0; column < deptcol::Count; ++column)
            QVERIFY(!page.prepareMenu(0, column));
        QTableWidget* grid = page.grid();
        QVERIFY(!(grid->item(0, deptcol::Shown)->flags() & Qt::ItemIsUserCheckable));
        QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(), QPoint());
        QApplication::sendEvent(grid, &key);
        QVERIFY(!QApplication::activePopupWidget());
        // The state is set from code even though the user-checkable flag is gone; the box reading
        // Checked again and no row with HyojiChk=0 show the page neither keeps nor stores the
        // change.
        grid->item(0, deptcol::Shown)->setCheckState(Qt::Unchecked);
        QCOMPARE(grid->item(0, deptcol::Shown)->checkState(), Qt::Checked);
        QCOMPARE(f.ctx.books.db().count("SELECT 1 FROM BumonTable WHERE HyojiChk=0"), 0);
        // The asker was never called, so a closed period never reaches the input dialog.
        QVERIFY(!asked);
    }

    // Not a check: a picture of the page on books made by soramame-cli, when asked for.
    void screenshot() {
        const QString home = qEnvironmentVariable("SORAMAME_SHOT_HOME");
        const QString dir = qEnvironmentVariable("SORAMAME_SHOT_DIR");
        if (home.isEmpty() || dir.isEmpty())
            QSKIP("SORAMAME_SHOT_HOME and SORAMAME_SHOT_DIR not set");
        ScriptedPrompter prompter;
        AppContext ctx(home, &prompter);
        Startup startup;
        startup.setShowReadOnlyNotice(false);
        // The case goes on only when the books open with startup reporting Running; the callback
        // given to firstActivation returns false.
        QCOMPARE(startup.firstActivation(ctx, [] { return false; }).outcome,
                 Startup::Outcome::Running);
        QWidget window;
        window.setWindowTitle(QStringLiteral("部門設定"));
        auto* layout = new QVBoxLayout(&window);
        // The page is parented to the window, so the window deletes it.
        auto* page = new DepartmentsPage(ctx, &window);
        layout->addWidget(page);
        window.resize(1280, 900);
        window.show();
        // Waiting for the window to be exposed makes sure it has been laid out and painted before
        // it is grabbed.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        page->grid()->setFocus();
        const int row = rowOfDepartment(*page, QStringLiteral("子育て支援事業"));
        page->grid()->setCurrentCell(row, deptcol::Department);
        QTest::qWait(50);
        QVERIFY(window.grab().save(dir + QStringLiteral("/departments_page.png")));
        if (QMenu* menu = page->prepareMenu(row, deptcol::Department)) {
            const QRect cell =
                page->grid()->visualRect(page->grid()->model()->index(row, deptcol::Department));
            // A menu is a separate top-level popup that window.grab() does not include, so its own
            // grab is painted onto the shot at its position mapped back into window coordinates.
            menu->popup(page->grid()->viewport()->mapToGlobal(cell.center()));
            QTest::qWait(50);
            QPixmap shot = window.grab();
            QPainter p(&shot);
            p.drawPixmap(window.mapFromGlobal(menu->pos()), menu->grab());
            p.end();
            QVERIFY(shot.save(dir + QStringLiteral("/departments_page_menu.png")));
            menu->close();
        }
        // The input dialog as the page opens it for a new sub-group with its first department.
        const DepartmentInput in =
            page->editor().inputFor(DepartmentCommand::AddSubGroup, row, deptcol::Class);
        InputDialogForm dialog(ctx, {QStringLiteral("環境"), in.labels, in.text, in.addMode},
                               &window);
        dialog.move(window.pos() + QPoint(200, 100));
        dialog.show();
        QTest::qWait(50);
        QPixmap shot = window.grab();
        QPainter p(&shot);
        // The dialog is grabbed on its own and painted at the same offset it was moved by,
        // relative to the window.
        p.drawPixmap(QPoint(200, 100), dialog.grab());
        p.end();
        QVERIFY(shot.save(dir + QStringLiteral("/departments_page_input.png")));
    }
};

int main(int argc, char** argv) {
    // The offscreen screen is set up before QApplication is constructed, sized like the screenshot
    // window, so the application starts on it.
    soratest::UseOffscreenScreen(1280, 900);
    QApplication app(argc, argv);
    DepartmentsPageTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "departments_page_test.moc"
