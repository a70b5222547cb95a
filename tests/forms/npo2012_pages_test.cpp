// The NPO pages of the settlement view (the activity statement and the notes with their typed
// parts) and the strip of the accounts page that sets an account's line of the statement.

#include "core/npo2012_fixture.h"

#include "books/core/activity_lines.h"
#include "books/forms/reportgrid_view.h"
#include "settings/forms/accounts_page.h"
#include "settings/forms/activity_line_panel.h"
#include "statements/core/activity2012.h"
#include "statements/core/notes2012.h"
#include "statements/core/settlement_print.h"
#include "statements/forms/npo2012_pages.h"
#include "statements/forms/settlement_view.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QtTest>

using namespace sora;
using namespace soratest::npo;

class Npo2012PagesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void statementAndNotesPagesShowAndPrint();
    void typedNotesAreSavedOrRefused();
    void accountsPageSetsTheLine();
};

void Npo2012PagesTest::statementAndNotesPagesShowAndPrint() {
    SingleBooks b;
    TKessan_ViewF view(b.ctx);
    QVector<QPair<int, QString>> printed;
    // The lambda checks the family on each print and records FormMode and the text; a failing
    // QCOMPARE in it returns from the lambda only.
    view.setPreviewOpener([&printed](QWidget*, AppContext& ctx) {
        QCOMPARE(ctx.hand.ReportFamily, QStringLiteral("決算"));
        printed << qMakePair(ctx.hand.FormMode, ctx.hand.HandOverText);
    });
    const QString period = QStringLiteral("2024年04月01日～2025年03月31日");
    const struct {
        int page;
        QString caption;
    } pages[] = {{kActivity2012Page, QStringLiteral("活動計算書")},
                 {kNotesPage, QStringLiteral("注記")}};
    for (const auto& p : pages) {
        QVERIFY(view.selectPage(p.page));
        // Pages count from 1 and tabs from 0, hence p.page - 1.
        QCOMPARE(view.tabs()->tabText(p.page - 1), p.caption);
        QCOMPARE(view.dateEdit()->text(), period);
        view.printAction()->trigger();
        // The print's FormMode is the page number, and the text starts with the period and a
        // comma.
        QCOMPARE(printed.last().first, p.page);
        QVERIFY(printed.last().second.startsWith(period + QStringLiteral(",")));
    }
    QVERIFY(view.selectPage(kActivity2012Page));
    auto* statement = qobject_cast<Activity2012Page*>(view.page());
    QVERIFY(statement);
    const ReportGrid& g = statement->gridView()->grid();
    bool found = false;
    // Scans the rows from row 1 for the closing net assets line and checks its amount in column 3;
    // found proves the line exists.
    for (int r = 1; r < g.rowCount(); ++r)
        if (g.cell(r, 0) == QStringLiteral("      次期繰越正味財産額")) {
            QCOMPARE(g.cell(r, 3), QStringLiteral("82,700"));
            found = true;
        }
    QVERIFY(found);
}

void Npo2012PagesTest::typedNotesAreSavedOrRefused() {
    SingleBooks b;
    // Marking donations as restricted gives the notes' restricted table one row for that account.
    SetActivityLine(b.ctx, acc::Donations, {kActivityDonations, QString(), true});
    TKessan_ViewF view(b.ctx);
    QVERIFY(view.selectPage(kNotesPage));
    auto* notes = qobject_cast<Notes2012Page*>(view.page());
    QVERIFY(notes);
    // The save button stays hidden until something is typed.
    QVERIFY(notes->saveButton()->isHidden());
    QCOMPARE(notes->policiesEdit()->toPlainText(), AccountingPoliciesTemplate());
    QTableWidget* t = notes->restrictedTable();
    QCOMPARE(t->rowCount(), 1);
    QCOMPARE(t->item(0, 0)->text(), QStringLiteral("寄付金収入"));

    notes->officersEdit()->setPlainText(QStringLiteral("理事からの無利息借入れ"));
    QVERIFY(!notes->saveButton()->isHidden());
    // Typing sets SettlementUnsaved on this context only.
    QVERIFY(b.ctx.hand.SettlementUnsaved);
    // the flag belongs to the books' context: a second context knows nothing of it
    soratest::ReportBooks other;
    QVERIFY(!other.ctx.hand.SettlementUnsaved);
    // a typed amount that is not a number keeps the edits and says why
    t->item(0, 2)->setText(QStringLiteral("abc"));
    QVERIFY(!notes->save());
    QVERIFY(b.ctx.hand.SettlementUnsaved);
    QVERIFY(b.prompter.lastText().startsWith(QStringLiteral("1 行目")));

    t->item(0, 1)->setText(QStringLiteral("防災事業への指定寄附"));
    // Full-width digits with a full-width comma are read as 5000.
    t->item(0, 2)->setText(QStringLiteral("５，０００"));
    t->item(0, 3)->setText(QStringLiteral("8000"));
    QVERIFY(notes->save());
    QVERIFY(!b.ctx.hand.SettlementUnsaved);
    QVERIFY(notes->saveButton()->isHidden());
    const NotesTyped typed = LoadNotesTyped(b.ctx);
    QCOMPARE(typed.officers, QStringLiteral("理事からの無利息借入れ"));
    QCOMPARE(typed.restricted.size(), 1);
    QCOMPARE(typed.restricted[0].content, QStringLiteral("防災事業への指定寄附"));
    QCOMPARE(typed.restricted[0].opening, 5000);
    QCOMPARE(typed.restricted[0].decrease, 8000);

    // cancel brings the stored text back
    notes->policiesEdit()->setPlainText(QStringLiteral("書きかけ"));
    // Cancel loads the stored text again; the policies were never saved, so the template comes
    // back and the flag is cleared.
    notes->cancel();
    QCOMPARE(notes->policiesEdit()->toPlainText(), AccountingPoliciesTemplate());
    QVERIFY(!b.ctx.hand.SettlementUnsaved);
}

void Npo2012PagesTest::accountsPageSetsTheLine() {
    SingleBooks b;
    AccountsPage page(b.ctx);
    int row = -1;
    for (int r = 0; r < page.rows().size(); ++r)
        if (page.rows()[r].id == acc::Fees)
            row = r;
    QVERIFY(row >= 0);
    // Choosing a cell on the fee account's row shows that account in the panel.
    page.grid()->setCurrentCell(row, kAccName);
    ActivityLinePanel* panel = page.activityLine();
    QCOMPARE(panel->account(), acc::Fees);
    QCOMPARE(panel->sectionBox()->currentText(), QStringLiteral("受取会費"));
    QCOMPARE(panel->captionEdit()->text(), QStringLiteral("受取会費"));
    QVERIFY(panel->sectionBox()->isEnabled());

    const int donations = panel->sectionBox()->findData(int(kActivityDonations));
    panel->sectionBox()->setCurrentIndex(donations);
    // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the slot
    // emits it to make the panel store the line.
    Q_EMIT panel->sectionBox()->activated(donations);
    panel->restrictedBox()->setChecked(true);
    // The section, the caption and the restricted mark are stored together as one line for the
    // account.
    QCOMPARE(LoadActivityLines(b.ctx).value(acc::Fees),
             (ActivityLine{kActivityDonations, QStringLiteral("受取会費"), true}));

    // a balance-sheet account takes the mark only; read-only books take nothing
    for (int r = 0; r < page.rows().size(); ++r)
        if (page.rows()[r].id == acc::Bank)
            page.grid()->setCurrentCell(r, kAccName);
    QCOMPARE(panel->account(), acc::Bank);
    // A balance-sheet account cannot take a section but can take the restricted mark.
    QVERIFY(!panel->sectionBox()->isEnabled());
    QVERIFY(panel->restrictedBox()->isEnabled());
    // With read-only data, showing an account again disables the mark too.
    b.ctx.Seti.DataEditable = false;
    panel->showAccount(acc::Fees);
    QVERIFY(!panel->restrictedBox()->isEnabled());
}

QTEST_MAIN(Npo2012PagesTest)
#include "npo2012_pages_test.moc"
