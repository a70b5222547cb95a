// The slip trash and the ledger-row trash windows driven through their menus, with scripted
// answers to their questions.

#include "core/slip_fixture.h"

#include "slips/forms/slipform.h"
#include "slips/forms/trash_forms.h"

#include <QAction>
#include <QMenu>
#include <QTableWidget>
#include <QtTest>

using namespace sora;
using soratest::Journal;

class TrashWindowsTest : public QObject {
    Q_OBJECT

private:
    // Stores a transfer slip from the given lines, moves it to the trash and returns its slip
    // number.
    static int trashedSlip(AppContext& ctx, int date, const QVector<std::array<qint64, 3>>& lines) {
        const int no = soratest::StoreTransferSlip(ctx, date, lines);
        TrashSlip(ctx, no);
        return no;
    }
    // Ledger rows have DenNo 0, which the count filters below use to tell them from slip rows
    // (DenNo>0). The same amount goes on both sides, and DelChk holds the trashed flag.
    static void ledgerRow(AppContext& ctx, int date, qint64 amount, bool trashed = true) {
        ctx.books.db().exec(
            QStringLiteral("INSERT INTO SiwakeTable (DenNo, GyoNo, FurikaeBetu, Hizuke, Bumonid, "
                           "Bumonid1, Kariid, Kasiid, Kari_KingakuC, Kasi_KingakuC, Tekiyou, "
                           "DelChk, PASSWORDCHK) VALUES (0, 0, 0, ?1, 0, 0, 2, 1, ?2, ?2, "
                           "'ledger', ?3, 0)"),
            {date, amount, trashed});
    }
    // Counts the journal rows matching the given WHERE text, for example "DelChk=1 AND DenNo>0"
    // for trashed slip rows.
    static int count(AppContext& ctx, const char* where) {
        return static_cast<int>(Journal(ctx, QString::fromLatin1(where)).size());
    }
    // Missing cells read as empty strings, so a whole row can be compared as one list.
    static QStringList rowTexts(const QTableWidget* t, int row) {
        QStringList out;
        for (int c = 0; c < t->columnCount(); ++c)
            out << (t->item(row, c) ? t->item(row, c)->text() : QString());
        return out;
    }

private Q_SLOTS:
    // Slip a has two lines (1000 and 2500) and slip b one line (700). The footer totals follow
    // from these: 3,500 for a and 700 for b.
    void slipTrashShowsSlipsAndTheirLines() {
        soratest::BooksFixture f;
        f.loadCaches();
        AppContext& ctx = f.ctx;
        const int a = trashedSlip(ctx, 20240420, {{2, 1, 1000}, {3, 1, 2500}});
        const int b = trashedSlip(ctx, 20240502, {{12, 2, 700}});

        TDenGomiF w(ctx);
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("伝票ゴミ箱"));
        QTableWidget* list = w.list();
        // Each list row shows a running number, the date with slashes, the slip number and the
        // slip kind.
        QCOMPARE(list->rowCount(), 2);
        QCOMPARE(rowTexts(list, 0),
                 QStringList({"1", "2024/04/20", QString::number(a), QStringLiteral("振替伝票")}));
        QCOMPARE(list->item(1, 2)->text(), QString::number(b));

        // Nine line rows and the footer with the totals under both amount columns.
        QTableWidget* lines = w.lineGrid();
        // Ten rows: nine line rows (0–8) and the totals footer in row 9.
        QCOMPARE(lines->rowCount(), 10);
        const Kamokudata_Type& acc = *FindAccount(ctx, 3);
        // The account cell shows the group name and the account name on two lines.
        QCOMPARE(lines->item(1, 2)->text(), acc.KamokuBunName + "\n" + acc.KamokuName);
        QCOMPARE(lines->item(1, 3)->text(), QStringLiteral("line 2"));
        QCOMPARE(lines->item(9, 1)->text(), QStringLiteral("3,500"));
        QCOMPARE(lines->item(9, 6)->text(), QStringLiteral("3,500"));

        // Moving to the second slip shows its lines.
        list->setCurrentCell(1, 1);
        // shownRow counts from 1, so list row 1 is slip 2.
        QCOMPARE(w.shownRow(), 2);
        QCOMPARE(lines->item(0, 1)->text(), QStringLiteral("700"));
        // Slip b has a single line, so line row 1 is blank.
        QCOMPARE(lines->item(1, 1)->text(), QString());
        QCOMPARE(lines->item(9, 6)->text(), QStringLiteral("700"));
    }

    // Four slips dated 20240410 to 20240413, with 100 to 400 each, plus a trashed ledger row that
    // emptying the slip trash must leave alone.
    void slipTrashRestoresDeletesAndEmpties() {
        soratest::BooksFixture f;
        f.loadCaches();
        AppContext& ctx = f.ctx;
        int no[4];
        for (int i = 0; i < 4; ++i)
            no[i] = trashedSlip(ctx, 20240410 + i, {{2, 1, 100 * (i + 1)}});
        ledgerRow(ctx, 20240420, 9);

        TDenGomiF w(ctx);
        w.show();
        // Restore slips 2 and 3 through the menu.
        w.selectRows(2, 3);
        f.prompter.push(Answer::Yes);
        w.restoreAction()->trigger();
        QCOMPARE(f.prompter.lastText(), QStringLiteral("2件の伝票を元に戻しますか"));
        QCOMPARE(f.prompter.prompts().last().caption, QStringLiteral("戻し確認"));
        // HandOverText tells the slip form which operation ran.
        QCOMPARE(ctx.hand.HandOverText, QStringLiteral("元に戻す"));
        QCOMPARE(count(ctx, "DelChk=0 AND DenNo>0"), 2);
        QCOMPARE(soratest::SlipRows(ctx, no[1]).value(0).DelChk, false);
        // Two slips remain, so the window stays open.
        QCOMPARE(w.list()->rowCount(), 2);
        QVERIFY(w.isVisible());

        // Deleting with No still tells the slip form, and changes nothing.
        ctx.hand.HandOverText.clear();
        w.selectRows(1, 1);
        f.prompter.push(Answer::No);
        w.deleteAction()->trigger();
        QCOMPARE(
            f.prompter.lastText(),
            QStringLiteral("1件伝票を削除してもいいですか\r削除するとデータは完全に削除されます"));
        // The operation is handed over even though the answer was No.
        QCOMPARE(ctx.hand.HandOverText, QStringLiteral("削除"));
        // Both remaining slips are still trashed.
        QCOMPARE(count(ctx, "DelChk=1 AND DenNo>0"), 2);

        // Deleting through the list's pop-up menu with Yes.
        f.prompter.push(Answer::Yes);
        // The second entry of the list's pop-up menu deletes; with row 1 still selected, one slip
        // goes. That leaves 3 slip rows: 2 live and 1 trashed.
        w.listMenu()->actions().at(1)->trigger();
        QCOMPARE(count(ctx, "DenNo>0"), 3);
        QCOMPARE(w.list()->rowCount(), 1);

        // Emptying asks, removes the rest of the slip trash only and closes the window.
        f.prompter.push(Answer::No);
        // No to emptying keeps the window open.
        w.emptyAction()->trigger();
        QVERIFY(w.isVisible());
        f.prompter.push(Answer::Yes);
        w.emptyAction()->trigger();
        QCOMPARE(
            f.prompter.lastText(),
            QStringLiteral("ゴミ箱を空にしてもいいですか\r削除すると伝票は完全に削除されます"));
        QCOMPARE(ctx.hand.HandOverText, QStringLiteral("空にする"));
        QCOMPARE(count(ctx, "DelChk=1 AND DenNo>0"), 0);
        // Only the ledger row from this window's own trash kind is still trashed.
        QCOMPARE(count(ctx, "DelChk=1 AND DenNo=0"), 1);
        QVERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Accepted));
    }

    // Restoring the only slip leaves the list empty, and the window closes.
    void slipTrashClosesWhenRestoringTheLastSlip() {
        soratest::BooksFixture f;
        f.loadCaches();
        trashedSlip(f.ctx, 20240410, {{2, 1, 100}});
        TDenGomiF w(f.ctx);
        w.show();
        f.prompter.push(Answer::Yes);
        w.restoreAction()->trigger();
        QVERIFY(!w.isVisible());
        QCOMPARE(count(f.ctx, "DelChk=0 AND DenNo>0"), 1);
    }

    // Five ledger rows: three trashed within 20240401–20240630, one trashed outside the range and
    // one live. There is also one trashed slip.
    void rowTrashListsItsRangeAndReportsChanges() {
        soratest::BooksFixture f;
        f.loadCaches();
        AppContext& ctx = f.ctx;
        ledgerRow(ctx, 20240401, 100);
        ledgerRow(ctx, 20240515, 200);
        ledgerRow(ctx, 20240630, 300);
        ledgerRow(ctx, 20240701, 400);        // outside the range
        ledgerRow(ctx, 20240510, 500, false); // live
        trashedSlip(ctx, 20240520, {{2, 1, 600}});

        // The range is handed over as "start,end" dates; the window reads it and clears it while
        // being built, as the next check shows.
        ctx.hand.HandOverText = QStringLiteral("20240401,20240630");
        TGomiF w(ctx);
        QCOMPARE(ctx.hand.HandOverText, QString());
        w.show();
        // The title spells out both ends of the range.
        QCOMPARE(w.windowTitle(), QStringLiteral("ごみ箱 期間2024年04月01日～2024年06月30日"));
        QTableWidget* list = w.list();
        // Only the three trashed rows inside the range are listed.
        QCOMPARE(list->rowCount(), 3);
        QCOMPARE(list->item(1, 1)->text(), QStringLiteral("2024/05/15"));
        QCOMPARE(list->item(1, 2)->text(), QStringLiteral("200"));
        QCOMPARE(list->item(1, 3)->text(), QString()); // no department
        QCOMPARE(list->item(1, 5)->text(), QStringLiteral("ledger"));

        // Restoring rows 2 and 3 reports the change and leaves row 1 in the trash.
        w.selectRows(2, 3);
        f.prompter.push(Answer::Yes);
        w.restoreAction()->trigger();
        QCOMPARE(f.prompter.lastText(), QStringLiteral("2件のデータを元に戻しますか"));
        QCOMPARE(list->rowCount(), 1);
        // Unlike the slip trash, this window hands over "変更" after restoring.
        QCOMPARE(ctx.hand.HandOverText, QStringLiteral("変更"));
        // Three live ledger rows: the two restored and the one that was never trashed.
        QCOMPARE(count(ctx, "DenNo=0 AND DelChk=0"), 3);

        // Emptying removes trashed ledger rows of every date and leaves the slip trash.
        f.prompter.push(Answer::Yes);
        w.emptyAction()->trigger();
        QCOMPARE(
            f.prompter.lastText(),
            QStringLiteral("ゴミ箱を空にしてもいいですか\r削除するとデータは完全に削除されます"));
        // The trashed row dated 20240701, outside the range, is removed as well.
        QCOMPARE(count(ctx, "DenNo=0 AND DelChk=1"), 0);
        // The trashed slip is untouched.
        QCOMPARE(count(ctx, "DenNo>0 AND DelChk=1"), 1);
        QVERIFY(!w.isVisible());
    }

    void rowTrashDeleteWithNoKeepsTheRows() {
        soratest::BooksFixture f;
        f.loadCaches();
        ledgerRow(f.ctx, 20240401, 100);
        f.ctx.hand.HandOverText = QStringLiteral("20240401,20240430");
        TGomiF w(f.ctx);
        w.show();
        f.prompter.push(Answer::No);
        w.deleteAction()->trigger();
        QCOMPARE(f.prompter.lastText(),
                 QStringLiteral(
                     "1件のデータを削除してもいいですか\r削除するとデータは完全に削除されます"));
        QCOMPARE(count(f.ctx, "DenNo=0 AND DelChk=1"), 1);
        // Answering No hands nothing over, unlike delete in the slip trash.
        QCOMPARE(f.ctx.hand.HandOverText, QString());
        QVERIFY(w.isVisible());
        // Yes on the only row empties the list: the window reports the change and closes.
        f.prompter.push(Answer::Yes);
        w.deleteAction()->trigger();
        // The only ledger row is gone.
        QCOMPARE(count(f.ctx, "DenNo=0"), 0);
        QCOMPARE(f.ctx.hand.HandOverText, QStringLiteral("変更"));
        QVERIFY(!w.isVisible());
    }
};

QTEST_MAIN(TrashWindowsTest)
#include "trash_windows_test.moc"
