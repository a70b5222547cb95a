// The general ledger as an entry screen: storing ledger rows and the row commands with their
// questions.

#include "ledger_fixture.h"
#include "slip_fixture.h"

#include "books_reports/core/ledger.h"

#include <gtest/gtest.h>

using namespace sora;
using soratest::JournalRow;
using soratest::LedgerFixture;

namespace {

// EditFixture: turns on simple-edit mode, which gives the ledger an input line. It also looks up
// three accounts by name. The base LedgerFixture constructor has already run loadCaches() when
// these members are initialised, so account() can search the loaded chart.
struct EditFixture : LedgerFixture {
    int dues = account(QStringLiteral("会費収入"));
    int supplies = account(QStringLiteral("消耗品費"));
    int bank = account(QStringLiteral("普通預金"));

    // The mode must be set before any LedgerModel is built, because open() decides from it whether
    // the input line and the totals row follow the stored lines.
    EditFixture() { ctx.Seti.SimpleEditMode = true; }

    // Reads exactly one journal row by id_No. Zero or several matches throw, so an assertion on a
    // missing row fails loudly instead of calling first() on an empty vector.
    JournalRow only(int id) {
        const QVector<JournalRow> rows = soratest::Journal(ctx, QStringLiteral("id_No=?1"), {id});
        if (rows.size() != 1)
            throw std::runtime_error("row not found");
        return rows.first();
    }
};

} // namespace

// The journal starts empty, so row 1 is the carried-forward row and row 2 is the input line. The
// returned values 2, 3, 4, 5 match the date, department, counter-account and description columns
// read through cellText elsewhere.
TEST(LedgerEdit, LineIsStoredOnceItHasADateAndACounterAccount) {
    EditFixture f;
    LedgerModel m(f.ctx, f.clipboard);
    m.open(20240415);
    ASSERT_EQ(m.currentRow(), 2);
    // Order of entry: the date first, then the counter account.
    EXPECT_EQ(m.enterCell(2, 6), 2);
    EXPECT_EQ(m.picker(), LedgerPicker::Calendar);
    EXPECT_EQ(m.pickDate(20240410), 3);
    EXPECT_EQ(m.enterCell(2, 6), 4);
    EXPECT_EQ(m.picker(), LedgerPicker::Account);
    // A department can be chosen early, but nothing is stored yet, because the row still lacks a
    // counter account.
    EXPECT_EQ(m.pickDepartment(8), 4);
    EXPECT_EQ(f.count(QStringLiteral("1=1")), 0);

    // Account 1 is the ledger's own account, since no LedgerAccountId is set here. Using it as the
    // counter account is refused with -1 and a question.
    EXPECT_EQ(m.pickCounterAccount(1), -1);
    EXPECT_EQ(f.prompter.lastText(), "科目が同じです");
    EXPECT_EQ(f.prompter.prompts().last().caption, "科目確認");

    // With a date and a different counter account, the row is inserted and the line takes its new
    // id.
    EXPECT_EQ(m.pickCounterAccount(f.dues), 5);
    const int id = m.lines().first().id;
    ASSERT_GT(id, 0);
    JournalRow r = f.only(id);
    // The ledger account goes on the debit side and the counter account on the credit side. The
    // department is written to both department fields. DenNo, GyoNo and FurikaeBetu stay 0,
    // matching what the fixture's ledgerRow writes for a row without a slip.
    EXPECT_EQ(r.Kariid, 1);
    EXPECT_EQ(r.Kasiid, f.dues);
    EXPECT_EQ(r.KariBun, 1);
    EXPECT_EQ(r.KasiBun, 10);
    EXPECT_EQ(r.Hizuke, 20240410);
    EXPECT_EQ(r.Bumonid, 8);
    EXPECT_EQ(r.Bumonid1, 8);
    EXPECT_EQ(r.DenNo, 0);
    EXPECT_EQ(r.GyoNo, 0);
    EXPECT_EQ(r.FurikaeBetu, 0);

    // Any character goes into a description.
    const QString text = QStringLiteral("会費 \"4月分\" 'A'; --");
    m.beginCellEdit(2, 5);
    m.finishCellEdit(2, 5, text);
    EXPECT_EQ(f.only(id).Tekiyou, text);
    // Up to 60 characters of any width; a character without a Shift-JIS form is refused.
    for (const QString& refused : {QString(61, QChar(0x3042)), QStringLiteral("会費🎉")}) {
        m.beginCellEdit(2, 5);
        m.finishCellEdit(2, 5, refused);
        EXPECT_EQ(f.only(id).Tekiyou, text);
    }
    EXPECT_TRUE(f.prompter.lastText().startsWith(QStringLiteral("摘要に使えない文字「🎉」")));

    // An amount in the credit column credits the ledger account; the input line gets a
    // successor.
    m.beginCellEdit(2, 7);
    // The comma and the trailing 円 are dropped, giving 1200. A credit-column amount swaps the
    // sides, and both stored amounts become 1200. The balance is 0 - 1200 = -1,200. Row 3 is the
    // new input line and row 4 the totals row, with credit total 1,200.
    m.finishCellEdit(2, 7, QStringLiteral("1,200円"));
    r = f.only(id);
    EXPECT_EQ(r.Kariid, f.dues);
    EXPECT_EQ(r.Kasiid, 1);
    EXPECT_EQ(r.Kari, 1200);
    EXPECT_EQ(r.Kasi, 1200);
    EXPECT_EQ(r.Tekiyou, text);
    EXPECT_EQ(m.cellText(2, 8), "-1,200");
    ASSERT_EQ(m.lines().size(), 2);
    EXPECT_TRUE(m.line(m.lineCount() - 1).NewLineMark);
    EXPECT_EQ(m.currentRow(), 3);
    EXPECT_EQ(m.currentColumn(), 2);
    EXPECT_EQ(m.cellText(4, 7), "1,200");

    // The debit column moves it back; an amount with a minus after a digit is refused.
    m.beginCellEdit(2, 6);
    // "12-3" has a minus after a digit, so it is refused and the row keeps its credit-side layout.
    m.finishCellEdit(2, 6, QStringLiteral("12-3"));
    EXPECT_EQ(f.only(id).Kariid, f.dues);
    m.beginCellEdit(2, 6);
    // A debit-column amount puts the ledger account back on the debit side. The count stays 1,
    // showing that an edit updates the row in place rather than adding one.
    m.finishCellEdit(2, 6, QStringLiteral("300"));
    r = f.only(id);
    EXPECT_EQ(r.Kariid, 1);
    EXPECT_EQ(r.Kari, 300);
    EXPECT_EQ(f.count(QStringLiteral("1=1")), 1);
}

// The stored row is on 4/10. Picking 4/12 on its date cell asks first, and the question shows the
// new date before the old one.
TEST(LedgerEdit, ChangingADateAsksFirst) {
    EditFixture f;
    const int id = f.ledgerRow(20240410, 1, f.dues, 500);
    LedgerModel m(f.ctx, f.clipboard);
    m.open(20240415);
    m.enterCell(2, 2);
    f.prompter.push(Answer::No);
    // No returns -1 and keeps the old date. Yes stores the new date and moves on to column 3.
    EXPECT_EQ(m.pickDate(20240412), -1);
    EXPECT_EQ(f.prompter.lastText(), "日付(4/12→4/10)が違いますが変更しますか");
    EXPECT_EQ(f.only(id).Hizuke, 20240410);
    f.prompter.push(Answer::Yes);
    EXPECT_EQ(m.pickDate(20240412), 3);
    EXPECT_EQ(f.only(id).Hizuke, 20240412);
    // Outside the month shown nothing happens.
    EXPECT_EQ(m.pickDate(20240501), -1);
}

// The first row carries slip 7 with kind 2, which makes it a slip row. It is read-only, opens no
// picker and offers no row commands.
TEST(LedgerEdit, SlipRowsAndYearViewAreNotEditable) {
    EditFixture f;
    f.row(20240405, 1, f.dues, 500, 0, 7, 2);
    f.ledgerRow(20240406, 1, f.dues, 100);
    LedgerModel m(f.ctx, f.clipboard);
    m.open(20240415);
    m.enterCell(2, 6);
    EXPECT_TRUE(m.slipRowSelected());
    EXPECT_FALSE(m.cellEditable(2, 6));
    EXPECT_EQ(m.picker(), LedgerPicker::None);
    const LedgerRowCommands none = m.rowCommands();
    EXPECT_FALSE(none.copy || none.cut || none.remove || none.paste || none.insert);
    // The ledger-made row at grid row 3 can be edited. The input method is on for the description
    // column 5 and off for the amount column 6.
    m.enterCell(3, 6);
    EXPECT_TRUE(m.cellEditable(3, 6));
    EXPECT_TRUE(m.inputMethodOn(3, 5));
    EXPECT_FALSE(m.inputMethodOn(3, 6));

    // The year view drops the input line and makes every row read-only, even ledger-made ones.
    ASSERT_TRUE(m.selectPeriod(PeriodKind::Year));
    EXPECT_FALSE(m.hasInputLine());
    EXPECT_EQ(m.currentRow(), 2);
    m.enterCell(3, 6);
    EXPECT_FALSE(m.cellEditable(3, 6));
    EXPECT_FALSE(m.rowCommands().copy);
}

// Rows 2–3 select a and b. With no answer queued, cutRows returns false, asks a question whose
// default is No, and leaves the clipboard empty.
TEST(LedgerEdit, CutAndDeleteAskAndMoveRowsToTheTrash) {
    EditFixture f;
    const int a = f.ledgerRow(20240405, 1, f.dues, 500, 8, QStringLiteral("a"));
    const int b = f.ledgerRow(20240406, f.supplies, 1, 200, 0, QStringLiteral("b"));
    const int c = f.ledgerRow(20240407, 1, f.dues, 50);
    LedgerModel m(f.ctx, f.clipboard);
    m.open(20240415);
    EXPECT_FALSE(m.trashVisible());

    m.enterCell(2, 2);
    m.setSelection(2, 3);
    ASSERT_TRUE(m.rowCommands().cut);
    EXPECT_FALSE(m.cutRows()); // No
    EXPECT_EQ(f.prompter.prompts().last().text,
              "行を切り取りしますか\n切り取ったデータは、ゴミ箱に入ります");
    EXPECT_EQ(f.prompter.prompts().last().caption, "確認");
    EXPECT_EQ(f.prompter.prompts().last().defaultAnswer, Answer::No);
    EXPECT_TRUE(f.clipboard.isEmpty());

    // After Yes, a and b get DelChk set, which is the trash. The clipboard copies carry id 0, so
    // pasting them inserts new rows. The view keeps c and the input line.
    f.prompter.push(Answer::Yes);
    EXPECT_TRUE(m.cutRows());
    EXPECT_TRUE(f.only(a).DelChk);
    EXPECT_TRUE(f.only(b).DelChk);
    EXPECT_FALSE(f.only(c).DelChk);
    ASSERT_EQ(f.clipboard.size(), 2);
    EXPECT_EQ(f.clipboard.at(0).id, 0);
    EXPECT_EQ(f.clipboard.at(0).Tekiyou, "a");
    EXPECT_EQ(m.lines().size(), 2); // c and the input line
    EXPECT_TRUE(m.trashVisible());

    // After the cut, c has moved up to grid row 2.
    m.enterCell(2, 2);
    m.setSelection(2, 2);
    EXPECT_FALSE(m.deleteRows());
    EXPECT_EQ(f.prompter.prompts().last().text,
              "行を削除してもいいですか\n削除しますと、ゴミ箱に入ります");
    EXPECT_EQ(f.prompter.prompts().last().caption, "削除確認");
    EXPECT_EQ(f.prompter.prompts().last().defaultAnswer, Answer::No);
    EXPECT_FALSE(f.only(c).DelChk);
    f.prompter.push(Answer::Yes);
    EXPECT_TRUE(m.deleteRows());
    EXPECT_TRUE(f.only(c).DelChk);

    // The trash window tells the ledger to reload through HandOverText.
    m.beforeTrashWindow();
    EXPECT_EQ(f.ctx.hand.HandOverText, "20240401,20240430");
}

TEST(LedgerEdit, PasteAsksAndStoresAllLinesInOneTransaction) {
    EditFixture f;
    f.ledgerRow(20240405, 1, f.dues, 500, 8, QStringLiteral("会費"));
    f.ledgerRow(20240406, f.supplies, 1, 200, 0, QStringLiteral("文具"));
    LedgerModel m(f.ctx, f.clipboard);
    m.open(20240415);
    m.enterCell(2, 2);
    m.setSelection(2, 3);
    // Copying asks no question.
    m.copyRows();
    ASSERT_EQ(f.clipboard.size(), 2);
    EXPECT_TRUE(f.prompter.prompts().isEmpty());

    // Pasted into the bank ledger of May: the bank takes the cash account's sides.
    f.ctx.hand.LedgerAccountId = f.bank;
    // Reopened as the bank ledger. Month 2 is May.
    m.open(20240415);
    ASSERT_TRUE(m.selectMonth(2));
    m.enterCell(2, 2);
    m.setSelection(2, 2);
    ASSERT_TRUE(m.rowCommands().paste);
    f.prompter.push(Answer::Yes);
    ASSERT_TRUE(m.pasteRows());
    // The question states how many lines will be pasted.
    EXPECT_EQ(f.prompter.prompts().last().text, "2行を貼り付けますがいいですか");
    const QVector<JournalRow> rows =
        soratest::Journal(f.ctx, QStringLiteral("Hizuke>=20240501"), {});
    ASSERT_EQ(rows.size(), 2);
    for (const JournalRow& r : rows) {
        // Both rows take day 5, the first pasted line's day, placed in May.
        EXPECT_EQ(r.Hizuke, 20240505); // the first line's day in the month shown
        EXPECT_EQ(r.DenNo, 0);
        EXPECT_EQ(r.FurikaeBetu, 0);
    }
    // The bank takes the cash account's side on each row: debit on the first line, credit on the
    // second.
    EXPECT_EQ(rows.at(0).Kariid, f.bank);
    EXPECT_EQ(rows.at(0).Kasiid, f.dues);
    EXPECT_EQ(rows.at(0).Bumonid, 8);
    EXPECT_EQ(rows.at(0).Tekiyou, "会費");
    EXPECT_EQ(rows.at(1).Kariid, f.supplies);
    EXPECT_EQ(rows.at(1).Kasiid, f.bank);
    EXPECT_EQ(rows.at(1).Kari, 200);
    // The two pasted rows plus the input line.
    EXPECT_EQ(m.lines().size(), 3);

    // A failure on the second line stores nothing.
    f.ctx.books.db().exec(QStringLiteral(
        "CREATE TEMP TRIGGER refuse BEFORE INSERT ON SiwakeTable WHEN NEW.Tekiyou='文具' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // Month 3 is June. The throw propagates, and June stays empty, so the first line was rolled
    // back along with the second.
    m.selectMonth(3);
    m.enterCell(2, 2);
    f.prompter.push(Answer::Yes);
    EXPECT_THROW(m.pasteRows(), DbError);
    EXPECT_EQ(f.count(QStringLiteral("Hizuke>=20240601")), 0);
}

TEST(LedgerEdit, PastingSlipLinesKeepsTheLedgerAccountsSide) {
    EditFixture f;
    LedgerModel m(f.ctx, f.clipboard);
    // A cash payment line of a slip (cash on the credit side) and a transfer line that does not
    // involve the ledger account.
    itiranSet pay = soratest::TransferLine(f.ctx, f.supplies, 1, 800, QStringLiteral("pay"));
    // Setting Aiteid marks supplies as the counter account. Cash keeps its credit side when pasted
    // into the cash ledger.
    pay.Aiteid = f.supplies;
    f.clipboard = {pay};
    m.open(20240415);
    m.enterCell(2, 2);
    f.prompter.push(Answer::Yes);
    ASSERT_TRUE(m.pasteRows());
    QVector<JournalRow> rows = soratest::Journal(f.ctx);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().Kariid, f.supplies);
    EXPECT_EQ(rows.first().Kasiid, 1);
    EXPECT_EQ(rows.first().Hizuke, 20240401);

    // A line between supplies and bank never touches the ledger account, so no counter account is
    // set and the paste is refused without storing anything.
    f.clipboard = {soratest::TransferLine(f.ctx, f.supplies, f.bank, 10)};
    m.enterCell(2, 2);
    EXPECT_FALSE(m.pasteRows());
    EXPECT_EQ(f.prompter.lastText(), "相手科目のない行は貼り付けできません");
    EXPECT_EQ(soratest::Journal(f.ctx).size(), 1);
}

// The grid runs: row 1 carried forward, rows 2–3 stored, row 4 input line, row 5 totals.
TEST(LedgerEdit, InsertAndAddRows) {
    EditFixture f;
    f.ledgerRow(20240405, 1, f.dues, 500);
    f.ledgerRow(20240406, 1, f.dues, 300);
    LedgerModel m(f.ctx, f.clipboard);
    m.open(20240415);
    ASSERT_EQ(m.lines().size(), 3);
    m.enterCell(2, 5);
    m.setSelection(2, 2);
    ASSERT_TRUE(m.rowCommands().insert);
    // A blank line with id 0 goes in before the selected row. Its balance is the opening balance
    // of 0, and a's balance shifts down to row 3 as 500.
    m.insertRow();
    ASSERT_EQ(m.lines().size(), 4);
    EXPECT_EQ(m.lines().first().id, 0);
    EXPECT_EQ(m.cellText(2, 8), "0");
    EXPECT_EQ(m.cellText(3, 8), "500");
    EXPECT_EQ(m.currentRow(), 2);
    EXPECT_EQ(m.currentColumn(), 2);
    // On an empty row the row commands are off; from a stored row "行追加" goes to the input line.
    EXPECT_FALSE(m.rowCommands().insert);
    m.enterCell(3, 5);
    ASSERT_TRUE(m.rowCommands().add);
    // From a at row 3, addRow jumps past b at row 4 to the input line at row 5, column 2.
    m.addRow();
    EXPECT_EQ(m.currentRow(), 5);
    EXPECT_EQ(m.currentColumn(), 2);
}

// PasteDate puts the day into whichever calendar month of the period holds it, clamped to that
// month's last day. Day 31 becomes 4/30, and 2/29 in the 2024 leap year. With a period of
// 4/21–5/20, day 10 becomes 5/10 and day 25 becomes 4/25. Day 0 gives the period start.
TEST(LedgerEdit, PasteDateStaysInThePeriodShown) {
    struct Case {
        int from, to, day, expected;
    };
    const QVector<Case> cases{
        {20240401, 20240430, 31, 20240430}, {20240201, 20240229, 31, 20240229},
        {20240421, 20240520, 10, 20240510}, {20240421, 20240520, 25, 20240425},
        {20240401, 20240430, 0, 20240401},  {20240421, 20240520, 31, 20240430},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PasteDate(c.from, c.to, c.day), c.expected) << c.from << " " << c.day;
}

TEST(LedgerEdit, DescriptionEntriesAreTiedToTheLedgerAndCounterAccounts) {
    EditFixture f;
    const int a = f.ledgerRow(20240405, 1, f.dues, 500);
    LedgerModel m(f.ctx, f.clipboard);
    m.open(20240415);
    // Counts dictionary entries tied to the cash account on the debit side, dues on the credit
    // side, and the given text.
    auto entries = [&f](const QString& text) {
        return f.ctx.books.db().count(
            QStringLiteral("SELECT * FROM TekiyoTable WHERE Karikata=1 AND Kasikata=?1 AND "
                           "TekiyoName=?2"),
            {f.dues, text});
    };

    // The input line has no counter account yet: nothing to tie an entry to.
    m.enterCell(3, 5);
    EXPECT_FALSE(m.canRegisterSelection(QStringLiteral("会費")));
    InputDialogModel none(f.ctx, m.addDescriptionRequest());
    none.setField(0, QStringLiteral("会費"));
    none.enter(0);
    m.finishDescriptionDialog(none);
    EXPECT_EQ(f.ctx.books.db().count(QStringLiteral("SELECT * FROM TekiyoTable")), 0);

    // Entering the description cell of stored row 2 opens the description picker and returns
    // column 5.
    ASSERT_EQ(m.enterCell(2, 5), 5);
    ASSERT_EQ(m.picker(), LedgerPicker::Description);
    InputDialogModel add(f.ctx, m.addDescriptionRequest());
    add.setField(0, QStringLiteral("四月分会費"));
    add.enter(0);
    m.finishDescriptionDialog(add);
    EXPECT_EQ(entries(QStringLiteral("四月分会費")), 1);
    EXPECT_EQ(m.descriptionGrid().cell(0, 0).text, QStringLiteral("四月分会費"));

    // The correct dialog starts from the entry's text and replaces it, leaving no entry under the
    // old text.
    InputDialogModel correct(f.ctx, m.correctDescriptionRequest(0, 0));
    EXPECT_EQ(correct.field(0), QStringLiteral("四月分会費"));
    correct.setField(0, QStringLiteral("会費"));
    correct.enter(0);
    m.finishDescriptionDialog(correct);
    EXPECT_EQ(entries(QStringLiteral("会費")), 1);
    EXPECT_EQ(entries(QStringLiteral("四月分会費")), 0);

    // Picking an entry stores it as the row's description.
    EXPECT_EQ(m.pickDescription(0, 0), 6);
    EXPECT_EQ(f.only(a).Tekiyou, QStringLiteral("会費"));

    // A text already in the dictionary cannot be registered again. A new text asks first, and with
    // no answer queued it returns false.
    EXPECT_FALSE(m.canRegisterSelection(QStringLiteral("会費")));
    ASSERT_TRUE(m.canRegisterSelection(QStringLiteral("年会費")));
    EXPECT_FALSE(m.registerSelection(QStringLiteral("年会費")));
    EXPECT_EQ(f.prompter.lastText(), QStringLiteral("摘要辞書に登録しますか"));
    f.prompter.push(Answer::Yes);
    EXPECT_TRUE(m.registerSelection(QStringLiteral("年会費")));
    EXPECT_EQ(entries(QStringLiteral("年会費")), 1);
    EXPECT_EQ(m.descriptionGrid().cell(0, 1).text, QStringLiteral("年会費"));

    // Deleting asks with a default of No. After Yes, the remaining entry moves up into cell (0,
    // 0).
    m.deleteDescription(0, 0);
    EXPECT_EQ(f.prompter.prompts().last().defaultAnswer, Answer::No);
    EXPECT_EQ(entries(QStringLiteral("会費")), 1) << "No keeps the entry";
    f.prompter.push(Answer::Yes);
    m.deleteDescription(0, 0);
    EXPECT_EQ(entries(QStringLiteral("会費")), 0);
    EXPECT_EQ(m.descriptionGrid().cell(0, 0).text, QStringLiteral("年会費"));
}
