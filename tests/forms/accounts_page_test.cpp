// The pages "科目設定" and "科目分類": tree and grid kept together, merged cells, check boxes,
// the pop-up menu from mouse and keyboard, the input dialog's requests and the closed period.
// Set SORAMAME_ACCOUNTS_SHOTS to a folder to keep screenshots (of the books in
// SORAMAME_ACCOUNTS_HOME when set, e.g. made by `soramame-cli init` and `generate`).

#include "core/fixture.h"
#include "forms/offscreen_screen.h"

#include "books/core/caches.h"
#include "books/forms/treepicker.h"
#include "settings/forms/accounts_page.h"
#include "shell/core/startup.h"
#include "slips/forms/inputdialog_form.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace sora;

namespace {

// Books with loaded caches, plus the requests the page's input dialog received and the answers it
// will return, in order.
struct PageBooks {
    soratest::BooksFixture f;
    AppContext& ctx = f.ctx;
    QVector<InputRequest> requests;
    QStringList answers;

    PageBooks() { f.loadCaches(); }

    // A page whose input dialog is played by the answers list.
    std::unique_ptr<AccountsPage> page() {
        // The asker records every request and hands out the answers first to last. Once the list
        // is empty it returns an empty string, which the page treats like Escape. The page is
        // shown at 900×600 so its cells have screen geometry for mouse clicks.
        auto p = std::make_unique<AccountsPage>(ctx);
        p->setValueAsker([this](const InputRequest& r) {
            requests.push_back(r);
            return answers.isEmpty() ? QString() : answers.takeFirst();
        });
        p->resize(900, 600);
        p->show();
        return p;
    }
    // Looks the id up in the cache; 0 when no account has that name.
    int id(const QString& name) const {
        for (const Kamokudata_Type& a : ctx.cache.accounts)
            if (a.KamokuName == name)
                return a.Kamokuid;
        return 0;
    }
    // Returns a pointer into ctx.cache.accounts, or nullptr. The tests call it again after each
    // change and read it at once.
    const Kamokudata_Type* account(int id) const {
        for (const Kamokudata_Type& a : ctx.cache.accounts)
            if (a.Kamokuid == id)
                return &a;
        return nullptr;
    }
};

int RowOfId(const AccountsPage& p, int id) {
    for (int r = 0; r < p.rows().size(); ++r)
        if (p.rows()[r].id == id)
            return r;
    return -1;
}

// Gives the first row of the category, which carries the category's merged cell, or -1 when the
// category is absent.
int RowOfCategory(const AccountsPage& p, int category) {
    for (int r = 0; r < p.rows().size(); ++r)
        if (p.rows()[r].category == category)
            return r;
    return -1;
}

// Gives the menu's entry texts in order, or an empty list for a null menu.
QStringList Captions(QMenu* menu) {
    QStringList c;
    if (menu)
        for (QAction* a : menu->actions())
            c << a->text();
    return c;
}

// Runs `then` on the pop-up menu once it shows, then closes it.
void WhenMenuShows(const std::function<void(QMenu*)>& then) {
    // A zero-delay timer fires once the event loop runs, which for a pop-up is inside the menu's
    // own loop. Closing the menu lets the key click that opened it return.
    QTimer::singleShot(0, [then] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        then(menu);
        if (menu)
            menu->close();
    });
}

} // namespace

class AccountsPageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // With category 3 emptied, the grid has one row per account plus two, because categories 3 and
    // 19 each keep a row of their own. Of the 13 columns only 0 to 4 are visible.
    void gridShowsTheChartWithMergedCellsAndCheckBoxes() {
        PageBooks b;
        // Removing every account of category 3 and reloading the cache leaves a category with no
        // accounts.
        b.ctx.books.db().exec(QStringLiteral("DELETE FROM KamokuTable WHERE KamokuBun=3"));
        LoadAccounts(b.ctx);
        auto p = b.page();
        QTableWidget* g = p->grid();
        QCOMPARE(g->columnCount(), 13);
        // Category 19 has no account in the seeded chart either.
        QCOMPARE(g->rowCount(), static_cast<int>(b.ctx.cache.accounts.size()) + 2);
        QCOMPARE(g->horizontalHeaderItem(3)->text(), QStringLiteral("貸借"));
        for (int c = 0; c < 13; ++c)
            QCOMPARE(g->isColumnHidden(c), c >= 5);
        // Category 1 is one merged cell over its accounts; cash is debit, shown, fixed.
        int cat1 = 0;
        for (const AccountGridRow& r : p->rows())
            cat1 += r.category == 1;
        QCOMPARE(g->rowSpan(0, 0), cat1);
        QCOMPARE(g->item(0, 0)->text(), QStringLiteral("流動資産"));
        QCOMPARE(g->item(0, 2)->text(), QStringLiteral("現金"));
        QCOMPARE(g->item(0, 3)->checkState(), Qt::Checked);
        // Column 4 of an account row is a user check box; column 11 is not.
        QVERIFY(g->item(0, 4)->flags() & Qt::ItemIsUserCheckable);
        QVERIFY(!(g->item(0, 11)->flags() & Qt::ItemIsUserCheckable));
        // The emptied category keeps a row of its own, without check boxes.
        const int empty = RowOfCategory(*p, 3);
        QCOMPARE(g->item(empty, 0)->text(), QStringLiteral("その他の流動資産"));
        QVERIFY(g->item(empty, 2)->text().isEmpty());
        QVERIFY(!g->item(empty, 3)->data(Qt::CheckStateRole).isValid());
        // The empty category's row shows its category number in column 8.
        QCOMPARE(g->item(empty, 8)->text(), QStringLiteral("3"));

        // Tree and grid follow each other.
        p->tree()->setFocus();
        // Tree images are 1000 plus the id for an account and the category number for a category.
        // Selecting one moves the grid to column 2 (account) or column 0 (category) of its row.
        const int supplies = b.id(QStringLiteral("消耗品費"));
        QVERIFY(p->tree()->selectImage(1000 + supplies));
        QCOMPARE(g->currentRow(), RowOfId(*p, supplies));
        QCOMPARE(g->currentColumn(), 2);
        QVERIFY(p->tree()->selectImage(11));
        QCOMPARE(g->currentRow(), RowOfCategory(*p, 11));
        QCOMPARE(g->currentColumn(), 0);
        g->setFocus();
        // Column 2 of account 1's row selects image 1001 in the tree.
        g->setCurrentCell(RowOfId(*p, 1), 2);
        QCOMPARE(p->tree()->currentImage(), 1001);
        g->setCurrentCell(RowOfId(*p, 1), 1);
        // Column 1 leaves the tree as it is.
        QCOMPARE(p->tree()->currentImage(), 1001);
        g->setCurrentCell(empty, 0);
        QCOMPARE(p->tree()->currentImage(), 3);

        // A click on an empty name cell goes back to the last cell clicked.
        const QPoint cash = g->visualRect(g->model()->index(0, 2)).center();
        // The first click stores column 2, row 0 as lastValidCell, with x as the column. The empty
        // name cell is scrolled into view before its click, and the page then returns to the
        // stored cell.
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cash);
        QCOMPARE(p->lastValidCell(), QPoint(2, 0));
        g->scrollToItem(g->item(empty, 2));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {},
                          g->visualRect(g->model()->index(empty, 2)).center());
        QCOMPARE(g->currentRow(), 0);
        QCOMPARE(g->currentColumn(), 2);
    }

    // The menu depends on the cell: a category cell offers three entries, a sub-group cell two, an
    // account cell rename and delete, and a fixed account rename only. Each successful change
    // emits chartChanged once.
    void popUpCommandsAskAndRebuild() {
        PageBooks b;
        auto p = b.page();
        QSignalSpy changed(p.get(), &AccountsPage::chartChanged);
        QTableWidget* g = p->grid();
        // On a category cell: the category's three entries.
        g->setCurrentCell(RowOfCategory(*p, 10), 0);
        std::unique_ptr<QMenu> menu(p->makePopUpMenu());
        QCOMPARE(Captions(menu.get()),
                 QStringList({"科目分類名訂正", "科目サブと科目を追加", "科目追加"}));
        // Add a sub-group with its first account.
        b.answers = {QStringLiteral("補助金,市補助金")};
        // One answer carries both fields, split at the comma: sub-group 補助金 and account 市補助金.
        QVERIFY(p->runCommand(kAddGroup));
        QCOMPARE(b.requests.size(), 1);
        QCOMPARE(b.requests[0].caller, QStringLiteral("環境"));
        QCOMPARE(b.requests[0].labels, QStringLiteral("科目サブ名,科目名"));
        QVERIFY(b.requests[0].addMode);
        QCOMPARE(changed.size(), 1);
        const int added = b.id(QStringLiteral("市補助金"));
        QVERIFY(added > 0);
        QCOMPARE(g->currentRow(), RowOfId(*p, added));
        QCOMPARE(g->currentColumn(), 2);
        QCOMPARE(g->item(g->currentRow(), 1)->text(), QStringLiteral("補助金"));
        QVERIFY(p->tree()->itemOfImage(1000 + added));
        QCOMPARE(p->tree()->currentImage(), 1000 + added);

        // The sub-group's cell: rename it, with the cell's text offered for correction.
        g->setCurrentCell(RowOfId(*p, added), 1);
        // Renaming offers the cell's current text and is not an addition; tree node 101 takes the
        // new name as well.
        menu.reset(p->makePopUpMenu());
        QCOMPARE(Captions(menu.get()), QStringList({"科目サブ名訂正", "科目追加"}));
        b.answers = {QStringLiteral("補助金収入")};
        QVERIFY(p->runCommand(kRenameGroup));
        QCOMPARE(b.requests.last().text, QStringLiteral("補助金"));
        QVERIFY(!b.requests.last().addMode);
        QCOMPARE(g->item(RowOfId(*p, added), 1)->text(), QStringLiteral("補助金収入"));
        QVERIFY(p->tree()->itemOfImage(101));
        QCOMPARE(p->tree()->itemOfImage(101)->text(0), QStringLiteral("補助金収入"));

        // An empty answer (Escape in an addition) changes nothing.
        g->setCurrentCell(RowOfCategory(*p, 10), 0);
        // No answers are left, so the asker returns an empty string and runCommand returns false
        // without a signal.
        QVERIFY(!p->runCommand(kAddAccount));
        QCOMPARE(changed.size(), 2);

        // Delete the new account: the question, then the row goes.
        g->setCurrentCell(RowOfId(*p, added), 2);
        menu.reset(p->makePopUpMenu());
        QCOMPARE(Captions(menu.get()), QStringList({"科目名訂正", "科目削除"}));
        const int rows = g->rowCount();
        // Yes answers the deletion question; the row count falls by one and the account's tree
        // node goes.
        b.f.prompter.push(Answer::Yes);
        QVERIFY(p->runCommand(kDeleteAccount));
        QCOMPARE(b.f.prompter.lastText(), QStringLiteral("科目 市補助金を削除しますか"));
        QCOMPARE(g->rowCount(), rows - 1);
        QCOMPARE(RowOfId(*p, added), -1);
        QVERIFY(!p->tree()->itemOfImage(1000 + added));
        QCOMPARE(changed.size(), 3);

        // A fixed account: no deletion offered.
        g->setCurrentCell(0, 2);
        // Row 0 holds cash, one of the fixed accounts.
        menu.reset(p->makePopUpMenu());
        QCOMPARE(Captions(menu.get()), QStringList({"科目名訂正"}));
    }

    // Shift+F10 and the Menu key open the same menu on the grid; on the tree, node 14 opens the
    // menu of its category cell. Space on column 4 toggles display without a question. On column 3
    // it asks first, and only Yes swaps debit and credit and emits chartChanged.
    void keyboardOpensTheMenuAndTogglesTheBoxes() {
        PageBooks b;
        auto p = b.page();
        QSignalSpy changed(p.get(), &AccountsPage::chartChanged);
        QTableWidget* g = p->grid();
        const int misc = b.id(QStringLiteral("雑費"));
        g->setFocus();
        g->setCurrentCell(RowOfId(*p, misc), 2);
        QStringList seen;
        WhenMenuShows([&](QMenu* m) { seen = Captions(m); });
        QTest::keyClick(g, Qt::Key_F10, Qt::ShiftModifier);
        QCOMPARE(seen, QStringList({"科目名訂正", "科目削除"}));
        seen.clear();
        WhenMenuShows([&](QMenu* m) { seen = Captions(m); });
        QTest::keyClick(g, Qt::Key_Menu);
        QCOMPARE(seen, QStringList({"科目名訂正", "科目削除"}));
        // From the tree: the menu of the node's cell.
        p->tree()->setFocus();
        QVERIFY(p->tree()->selectImage(14));
        seen.clear();
        WhenMenuShows([&](QMenu* m) { seen = Captions(m); });
        QTest::keyClick(p->tree(), Qt::Key_F10, Qt::ShiftModifier);
        QCOMPARE(seen, QStringList({"科目分類名訂正", "科目サブと科目を追加", "科目追加"}));

        // Space on "表示" hides the account without asking; on "貸借" it asks, and No keeps it.
        g->setFocus();
        g->setCurrentCell(RowOfId(*p, misc), 4);
        QTest::keyClick(g, Qt::Key_Space);
        QVERIFY(!b.account(misc)->HyoujiChk);
        QCOMPARE(g->item(RowOfId(*p, misc), 4)->checkState(), Qt::Unchecked);
        QVERIFY(b.f.prompter.prompts().isEmpty());
        QCOMPARE(changed.size(), 1);
        // A click on the box shows it again.
        const QRect shownBox = g->visualRect(g->model()->index(RowOfId(*p, misc), 4));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, shownBox.center());
        QVERIFY(b.account(misc)->HyoujiChk);
        QCOMPARE(changed.size(), 2);
        g->setCurrentCell(RowOfId(*p, misc), 3);
        b.f.prompter.push(Answer::No);
        QTest::keyClick(g, Qt::Key_Space);
        QCOMPARE(b.f.prompter.lastText(), QStringLiteral("貸借の変更をしますか"));
        QVERIFY(b.account(misc)->Taisyaku);
        QCOMPARE(g->item(RowOfId(*p, misc), 3)->checkState(), Qt::Checked);
        QCOMPARE(changed.size(), 2);
        b.f.prompter.push(Answer::Yes);
        QTest::keyClick(g, Qt::Key_Space);
        QVERIFY(!b.account(misc)->Taisyaku);
        QCOMPARE(g->item(RowOfId(*p, misc), 3)->checkState(), Qt::Unchecked);
        QCOMPARE(changed.size(), 3);
    }

    // With DataEditable false nothing is offered and the keys open no menu within the 20 ms wait.
    // The check boxes are not user-checkable, Space changes nothing, commands return false without
    // asking, and the hint label says the data cannot be edited.
    void closedPeriodOffersNoMenuAndNoToggle() {
        PageBooks b;
        b.ctx.Seti.DataEditable = false;
        auto p = b.page();
        QSignalSpy changed(p.get(), &AccountsPage::chartChanged);
        QTableWidget* g = p->grid();
        const int misc = b.id(QStringLiteral("雑費"));
        g->setFocus();
        g->setCurrentCell(RowOfId(*p, misc), 2);
        QVERIFY(p->offeredEntries().isEmpty());
        QVERIFY(!p->makePopUpMenu());
        bool shown = false;
        WhenMenuShows([&](QMenu* m) { shown = m != nullptr; });
        QTest::keyClick(g, Qt::Key_F10, Qt::ShiftModifier);
        QTest::qWait(20);
        QVERIFY(!shown);
        g->setCurrentCell(RowOfId(*p, misc), 4);
        QVERIFY(!(g->currentItem()->flags() & Qt::ItemIsUserCheckable));
        QTest::keyClick(g, Qt::Key_Space);
        QVERIFY(b.account(misc)->HyoujiChk);
        QVERIFY(!p->runCommand(kRenameAccount));
        QVERIFY(b.requests.isEmpty());
        QCOMPARE(changed.size(), 0);
        QCOMPARE(p->findChild<QLabel*>(QStringLiteral("AccountHint"))->text(),
                 QStringLiteral("編集不可となっています"));
    }

    // No asker is set, so the real InputDialogForm opens modally. The zero-delay timer runs inside
    // its loop, records its position, caption and first field, types a new name and presses
    // Return. A Yes is queued first for any question raised on Return.
    void inputDialogOpensBelowAndRightOfTheForm() {
        PageBooks b;
        QWidget form;
        form.setGeometry(40, 30, 1000, 700);
        auto* page = new AccountsPage(b.ctx, &form);
        page->resize(1000, 700);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTableWidget* g = page->grid();
        const int misc = b.id(QStringLiteral("雑費"));
        g->setCurrentCell(RowOfId(*page, misc), 2);
        QPoint at;
        QString caption;
        QString initial;
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<InputDialogForm*>(QApplication::activeModalWidget());
            if (!d)
                return;
            at = d->frameGeometry().topLeft();
            caption = d->windowTitle();
            initial = d->field(0)->text();
            d->field(0)->setText(QStringLiteral("雑支出"));
            b.f.prompter.push(Answer::Yes);
            QTest::keyClick(d->field(0), Qt::Key_Return);
        });
        QVERIFY(page->runCommand(kRenameAccount));
        // The dialog's frame sits 200 right of and 100 below the form's top-left frame corner.
        QCOMPARE(at, form.frameGeometry().topLeft() + QPoint(200, 100));
        QCOMPARE(caption, QStringLiteral("訂正 "));
        QCOMPARE(initial, QStringLiteral("雑費"));
        QCOMPARE(b.account(misc)->KamokuName, QStringLiteral("雑支出"));
    }

    // There are 19 categories. Column 2 names the side, with credit in magenta and debit in the
    // palette's highlight colour, and the grid cannot be edited.
    void categoryPageListsTheCategories() {
        PageBooks b;
        CategoriesPage p(b.ctx);
        p.show();
        QTableWidget* g = p.grid();
        QCOMPARE(g->rowCount(), 19);
        QCOMPARE(g->horizontalHeaderItem(1)->text(), QStringLiteral("科目分類名"));
        QCOMPARE(g->item(0, 0)->text(), QStringLiteral("1"));
        QCOMPARE(g->item(0, 2)->text(), QStringLiteral("借方"));
        QCOMPARE(g->item(5, 2)->text(), QStringLiteral("貸方"));
        QCOMPARE(g->item(5, 2)->foreground().color(), QColor(Qt::magenta));
        QCOMPARE(g->item(0, 2)->foreground().color(), g->palette().color(QPalette::Highlight));
        QCOMPARE(g->editTriggers(), QAbstractItemView::NoEditTriggers);
        // A name changed on the account page shows when the page is shown again.
        RenameCategory(b.ctx, 1, QStringLiteral("現金・預金"));
        // RenameCategory changes the data behind the page; hiding the page and showing it again
        // refreshes the cell.
        p.hide();
        p.show();
        QCOMPARE(g->item(0, 1)->text(), QStringLiteral("現金・預金"));
    }

    void screenshots();
};

// Skipped unless SORAMAME_ACCOUNTS_SHOTS names a folder. Without SORAMAME_ACCOUNTS_HOME the
// fixture books are used. With it, that folder goes through the normal start-up with the read-only
// notice turned off and must reach Running.
void AccountsPageTest::screenshots() {
    const QString folder = qEnvironmentVariable("SORAMAME_ACCOUNTS_SHOTS");
    if (folder.isEmpty())
        QSKIP("set SORAMAME_ACCOUNTS_SHOTS to keep screenshots");
    QDir().mkpath(folder);
    const QString home = qEnvironmentVariable("SORAMAME_ACCOUNTS_HOME");
    std::unique_ptr<PageBooks> fixture;
    std::unique_ptr<AppContext> own;
    ScriptedPrompter prompter;
    AppContext* ctx = nullptr;
    if (home.isEmpty()) {
        fixture = std::make_unique<PageBooks>();
        ctx = &fixture->ctx;
    } else {
        own = std::make_unique<AppContext>(home, &prompter);
        Startup startup;
        startup.setShowReadOnlyNotice(false);
        QVERIFY(startup.firstActivation(*own, [] { return false; }).outcome ==
                Startup::Outcome::Running);
        ctx = own.get();
    }
    // A sub-group with two accounts, as a treasurer would make one.
    if (ctx->cache.accounts.size() > 0 && ChartEditable(*ctx)) {
        // Adds a new sub-group under category 10 with one account, then a second account in the
        // same sub-group, found through the first account's KamokuSub. This is skipped when the
        // chart is empty or not editable, or when the first addition returns no id.
        const int first = AddAccount(*ctx, {10, NewAccount::kNewGroup, QStringLiteral("補助金等"),
                                            QStringLiteral("市補助金")});
        if (first > 0) {
            int group = 0;
            for (const Kamokudata_Type& a : ctx->cache.accounts)
                if (a.Kamokuid == first)
                    group = a.KamokuSub;
            AddAccount(*ctx, {10, group, QString(), QStringLiteral("県補助金")});
        }
    }
    QTabWidget tabs;
    tabs.setWindowTitle(QStringLiteral("環境設定"));
    auto* accounts = new AccountsPage(*ctx);
    auto* categories = new CategoriesPage(*ctx);
    tabs.addTab(accounts, QStringLiteral("科目設定"));
    tabs.addTab(categories, QStringLiteral("科目分類"));
    tabs.resize(1280, 900);
    tabs.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tabs));
    // Uses the id of 市補助金 when it was added, otherwise account 1.
    const int misc = [&] {
        for (const AccountGridRow& r : accounts->rows())
            if (r.name == QStringLiteral("市補助金"))
                return r.id;
        return 1;
    }();
    accounts->tree()->setFocus();
    accounts->tree()->selectImage(1000 + misc);
    QTest::qWait(50);
    QVERIFY(tabs.grab().save(QDir(folder).filePath(QStringLiteral("accounts.png"))));
    // The pop-up menu over the grid.
    accounts->grid()->setFocus();
    QPixmap withMenu;
    // The menu is a separate window, so the tab grab does not include it; its own grab is painted
    // over the picture at its position mapped into the tab widget.
    WhenMenuShows([&](QMenu* m) {
        QTest::qWait(20);
        withMenu = tabs.grab();
        if (m) {
            QPainter painter(&withMenu);
            painter.drawPixmap(tabs.mapFromGlobal(m->pos()), m->grab());
        }
    });
    QTest::keyClick(accounts->grid(), Qt::Key_F10, Qt::ShiftModifier);
    QVERIFY(withMenu.save(QDir(folder).filePath(QStringLiteral("accounts_menu.png"))));
    // The input dialog of "科目サブと科目を追加" over the form (Escape leaves it).
    const int income = [&] {
        // Uses the first row of category 10, or row 0 if there is none.
        for (int r = 0; r < accounts->rows().size(); ++r)
            if (accounts->rows()[r].category == 10)
                return r;
        return 0;
    }();
    accounts->grid()->setCurrentCell(income, 0);
    QPixmap withDialog;
    // 50 ms after the modal dialog opens, a sub-group name is typed, the form and dialog are
    // painted into one picture, and reject() closes the dialog, so runCommand adds nothing.
    QTimer::singleShot(50, [&] {
        if (auto* d = qobject_cast<InputDialogForm*>(QApplication::activeModalWidget())) {
            d->field(0)->setText(QStringLiteral("補助金等"));
            withDialog = tabs.grab();
            QPainter painter(&withDialog);
            painter.drawPixmap(tabs.mapFromGlobal(d->frameGeometry().topLeft()), d->grab());
            painter.end();
            d->reject();
        }
    });
    accounts->runCommand(kAddGroup);
    QVERIFY(withDialog.save(QDir(folder).filePath(QStringLiteral("accounts_dialog.png"))));
    tabs.setCurrentIndex(1);
    QTest::qWait(50);
    QVERIFY(tabs.grab().save(QDir(folder).filePath(QStringLiteral("categories.png"))));
}

int main(int argc, char** argv) {
    // The offscreen screen is set up before QApplication exists, at 1280×900, the same size the
    // screenshots use.
    soratest::UseOffscreenScreen(1280, 900);
    QApplication app(argc, argv);
    AccountsPageTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "accounts_page_test.moc"
