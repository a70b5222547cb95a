// The slip form's model: opening and states with their captions and commands, cell edits and
// pickers with their refusals, row commands and the row clipboard, saving, the slip list and its
// fiscal months, preferences. Every question is checked word for word.

#include "slip_fixture.h"

#include "books/core/ini.h"
#include "books/core/period.h"
#include "slips/core/slipeditor.h"

#include <gtest/gtest.h>

#include <functional>

using namespace sora;
using soratest::JournalRow;
using soratest::SlipRows;

namespace {

// The fixture gives each test its own books, a row clipboard and an editor built on both. Members
// are initialised in declaration order, so `f`, `ctx` and `clipboard` must stay above `ed`, which
// is constructed from `ctx` and `clipboard`.
struct Editor : ::testing::Test {
    soratest::BooksFixture f; // period 2024-04-01 … 2025-03-31
    AppContext& ctx = f.ctx;
    // The row clipboard that cut, copy and paste work through. Tests read it after a cut or copy,
    // and can assign it directly to paste a line the form never produced.
    QVector<itiranSet> clipboard;
    SlipEditor ed{ctx, clipboard};

    // Caches such as the department list are filled here, before any test body runs, so
    // `ctx.cache.departments.first()` has something to return.
    void SetUp() override { f.loadCaches(); }

    // Puts the hand-over fields in place and then opens the form. `openNo` 0 means a new slip. A
    // stored number with `copyNo` 0 views that slip, and a nonzero `copyNo` copies it under that
    // number. The default today, 20240501, lies inside the fixture's period, so a new slip starts
    // on it.
    void open(int kind, int openNo = 0, int copyNo = 0, int today = 20240501) {
        ctx.hand.FormMode = kind;
        ctx.hand.SlipOpenNo = openNo;
        ctx.hand.SlipCopyNo = copyNo;
        ed.open(today);
    }
    // Maps a column key such as "kari" or "aite" to its index in the current kind's grid. It is
    // only meaningful after `open`, because each kind has its own columns.
    int col(const char* key) const { return ed.columnOf(QString::fromLatin1(key)); }
    // Enters the cell first so that the picker applies to that line and column. It returns the
    // editor's result, which is -1 when the pick is refused with a question and at least 0
    // otherwise.
    int pickAccount(int line, const char* key, int id) {
        ed.enterCell(line, col(key));
        return ed.pickAccount(id);
    }
    // Mimics a keyboard edit, begin followed by finish. The result of `finishCellEdit` is dropped,
    // so callers see a refusal only through the prompter.
    void type(int line, const char* key, const QString& text) {
        ed.beginCellEdit(line, col(key));
        ed.finishCellEdit(line, col(key), text);
    }
    // A complete transfer line typed through the form.
    void transferLine(int line, int debit, int credit, const QString& amount) {
        // Debit account, then credit account, then the amount on the debit side. One typed amount
        // also fills the credit side, as the amount test below checks.
        pickAccount(line, "karikata", debit);
        pickAccount(line, "kasikata", credit);
        type(line, "kari", amount);
    }
    // Queues replies that the scripted prompter hands out, in order, to the next questions the
    // editor asks.
    void answer(std::initializer_list<Answer> answers) {
        for (Answer a : answers)
            f.prompter.push(a);
    }
    // The most recent question with its text, caption, buttons and default answer. `promptCount`
    // lets a test prove that one call asked exactly one question.
    ScriptedPrompter::Prompt lastPrompt() const { return f.prompter.prompts().last(); }
    int promptCount() const { return static_cast<int>(f.prompter.prompts().size()); }
};

TEST_F(Editor, NewSlipStartsInsideThePeriod) {
    // Period 2024-04-01 … 2025-03-31; dates may run to 2025-06-29. A new slip starts on today
    // when today lies in the period, else on the last slip's date, else on the period's edge.
    // A date handed over by the caller is taken when a slip may carry it.
    struct Case {
        int today, handed;
        bool slips;
        int expected;
    };
    // Worked cases. With today 20251015 and no slips, the date is the period end, 20250331. With
    // slips it is 20250105, the slip stored last, even though 20250210 is later. A handed 20250415
    // lies past the period but inside the range, so it is taken. A handed 20250701 lies beyond the
    // range, and 20240320 lies before the period, so neither is taken.
    const Case cases[] = {
        {20240501, 0, true, 20240501},        {20250331, 0, true, 20250331},
        {20240301, 0, false, 20240401},       {20251015, 0, false, 20250331},
        {20250401, 0, false, 20250331},       {20251015, 0, true, 20250105},
        {20251015, 20250415, true, 20250415}, {20251015, 20250701, true, 20250105},
        {20240501, 20240320, true, 20240501},
    };
    for (const Case& c : cases) {
        // Slips are stored only while the journal is empty. After the no-slip cases delete them,
        // the next case that needs slips stores all three again.
        if (c.slips && soratest::Journal(ctx).isEmpty()) {
            soratest::StoreTransferSlip(ctx, 20250210, {{2, 1, 100}});
            // Lies past the date range, so it must never be the chosen date.
            soratest::StoreTransferSlip(ctx, 20250701, {{2, 1, 100}}); // after the period
            soratest::StoreTransferSlip(ctx, 20250105, {{2, 1, 100}}); // the last slip
        }
        // Clears every row with PASSWORDCHK=0 so that no last slip is found.
        if (!c.slips)
            ctx.books.db().exec(QStringLiteral("DELETE FROM SiwakeTable WHERE PASSWORDCHK=0"));
        // Set on every pass, because opening the form overwrites `SlipOpenDate` with today, as the
        // next check shows.
        ctx.hand.SlipOpenDate = c.handed;
        open(kSlipTransfer, 0, 0, c.today);
        EXPECT_EQ(ed.date(), c.expected) << c.today << " " << c.handed << " " << c.slips;
        EXPECT_EQ(ctx.hand.SlipOpenDate, c.today) << "the form leaves today for the next slip";
    }
}

TEST_F(Editor, NewSlipStateCaptionAndCommands) {
    // The journal is empty here, so the first new slip gets number 1.
    open(kSlipCashReceipt);
    EXPECT_EQ(ed.caption(), QStringLiteral("入金伝票 新規"));
    EXPECT_EQ(ed.modeText(), QStringLiteral("新規"));
    EXPECT_EQ(ed.slipNo(), 1);
    // A cash slip has a single counter-account column ("aite") and one amount column ("kingaku"),
    // not the transfer's two sides.
    EXPECT_EQ(ed.columnKeys(), QStringList({"bumon", "aite", "tekiyo", "kingaku"}));
    EXPECT_EQ(ed.colour(), KindColour::Aqua);
    const SlipCommands& c = ed.commands();
    EXPECT_TRUE(c.slipMenu);
    // Nothing has been entered yet, so saving, printing, starting a new slip, the trash button and
    // the slip list all stay off.
    EXPECT_FALSE(c.save || c.print || c.newSlip || c.trashButton || c.slipList);
    // The grid always holds a fixed number of lines, whether or not they are used.
    EXPECT_EQ(ed.rowCount(), SlipEditor::kGridLines);
}

TEST_F(Editor, TypedTransferAmountFillsBothSidesAndTheTotals) {
    open(kSlipTransfer);
    // Debit account 12 and credit account 2, with the amount typed with a thousands separator.
    transferLine(1, 12, 2, QStringLiteral("12,000"));
    EXPECT_EQ(ed.cellText(1, col("kari")), QStringLiteral("12,000"));
    EXPECT_EQ(ed.cellText(1, col("kasi")), QStringLiteral("12,000"));
    EXPECT_EQ(ed.footerText(col("kari")), QStringLiteral("12,000"));
    EXPECT_EQ(ed.footerText(col("kasi")), QStringLiteral("12,000"));
    // The first edit moves the form from New to Change. That switches saving on and the slip menu
    // off, while the caption keeps the New wording.
    EXPECT_EQ(ed.state(), SlipState::Change);
    EXPECT_EQ(ed.caption(), QStringLiteral("振替伝票 新規")) << "変更 keeps the caption";
    EXPECT_TRUE(ed.commands().save);
    EXPECT_FALSE(ed.commands().slipMenu);

    // A refused amount says why and keeps the line's amount.
    struct Bad {
        const char* text;
        const char* message;
    };
    // Negative, non-numeric and 14-digit amounts. The 14-digit one is one digit over the 13-digit
    // limit.
    const Bad bad[] = {
        {"-500", "マイナスの金額は入力できません\r\n借方と貸方の科目を入れ替えて入力してください"},
        {"12a", "金額は数字で入力してください"},
        {"12345678901234", "金額は13桁までです"},
    };
    for (const Bad& b : bad) {
        const int before = promptCount();
        ed.beginCellEdit(1, col("kasi"));
        EXPECT_FALSE(ed.finishCellEdit(1, col("kasi"), QString::fromUtf8(b.text))) << b.text;
        ASSERT_EQ(promptCount(), before + 1) << b.text;
        EXPECT_EQ(lastPrompt().text, QString::fromUtf8(b.message));
        EXPECT_EQ(lastPrompt().caption, QStringLiteral("確認"));
        EXPECT_EQ(ed.lines()[0].Kari_KingakuC, 12000) << b.text;
        EXPECT_EQ(ed.lines()[0].Kasi_KingakuC, 12000) << b.text;
    }
    // Full-width digits and separators are read as their half-width forms.
    type(1, "kasi", QStringLiteral("１３，５００"));
    // The amount typed on the credit side is copied to the debit side as well, and shown with a
    // separator.
    EXPECT_EQ(ed.lines()[0].Kari_KingakuC, 13500);
    EXPECT_EQ(ed.cellText(1, col("kari")), QStringLiteral("13,500"));
    // Puts the amount back to 12000 before the account cell is checked.
    type(1, "kasi", QStringLiteral("12000"));
    // An account cell shows the account's group name and its own name on two lines, joined by
    // "\n".
    const QString account = ed.cellText(1, col("karikata"));
    EXPECT_EQ(account, FindAccount(ctx, 12)->KamokuBunName + QStringLiteral("\n") +
                           FindAccount(ctx, 12)->KamokuName);
}

TEST_F(Editor, CashAmountPutsCashOnTheSlipsSide) {
    open(kSlipCashReceipt);
    pickAccount(1, "aite", 12);
    // A negative amount on a receipt is refused, and the message points to the payment slip.
    type(1, "kingaku", QStringLiteral("-3000"));
    EXPECT_EQ(lastPrompt().text, QStringLiteral("マイナスの金額は入力できません\r\n"
                                                "払い出しは出金伝票で入力してください"));
    // On a payment slip the picked account is debited and cash is credited. The full-width "３０００"
    // is read as 3000.
    open(kSlipCashPayment);
    pickAccount(1, "aite", 12);
    type(1, "kingaku", QStringLiteral("３０００"));
    const itiranSet& l = ed.lines()[0];
    EXPECT_EQ(l.Kariid, 12);
    EXPECT_EQ(l.Kasiid, kCashAccount);
    EXPECT_EQ(ed.cellText(1, col("kingaku")), QStringLiteral("3,000"));
    EXPECT_EQ(ed.footerText(col("kingaku")), QStringLiteral("3,000"));
}

TEST_F(Editor, PickerRefusals) {
    open(kSlipCashReceipt);
    // Cash cannot be a cash slip's counter account. The pick returns -1, asks a question captioned
    // "確認", and leaves `Aiteid` at 0.
    EXPECT_EQ(pickAccount(1, "aite", kCashAccount), -1);
    EXPECT_EQ(lastPrompt().text, QStringLiteral("現金は選択できません"));
    EXPECT_EQ(lastPrompt().caption, QStringLiteral("確認"));
    EXPECT_EQ(ed.lines()[0].Aiteid, 0);
    // A click beyond the account column of a line without account goes to the account column.
    EXPECT_EQ(ed.enterCell(1, col("kingaku")).column, col("aite"));
    // A click on the account cell itself opens the account picker.
    EXPECT_EQ(ed.enterCell(1, col("aite")).picker, Picker::Account);

    // A transfer line refuses the same account on both sides, whichever side is picked second.
    for (const char* second : {"kasikata", "karikata"}) {
        open(kSlipTransfer);
        // The side that is picked first is the opposite of `second`, so both orders are covered.
        const char* first = QByteArray(second) == "kasikata" ? "karikata" : "kasikata";
        EXPECT_GE(pickAccount(2, first, 5), 0);
        const int before = promptCount();
        // The repeated account 5 is refused with -1 and exactly one question.
        EXPECT_EQ(pickAccount(2, second, 5), -1) << second;
        ASSERT_EQ(promptCount(), before + 1);
        EXPECT_EQ(lastPrompt().text, QStringLiteral("貸借が同じです"));
    }
}

TEST_F(Editor, DepartmentPickSetsBothSidesAndIsRefusedOnADeletedLine) {
    const int no = soratest::StoreTransferSlip(ctx, 20240420, {{2, 1, 100}});
    open(kSlipTransfer, no);
    // The first cached department, which `SetUp` has loaded.
    const BumonData_r& dept = ctx.cache.departments.first();
    ed.enterCell(1, col("bumon"));
    // `pickDepartment` returns the column the cursor moves to. Column 0 is the department column
    // here, so the result is 1.
    EXPECT_EQ(ed.pickDepartment(dept.Bumonid), 1) << "the cursor moves one column right";
    EXPECT_EQ(ed.lines()[0].KasiBumonid, dept.Bumonid);
    EXPECT_EQ(ed.cellText(1, col("bumon")),
              dept.BumonBunName + QStringLiteral("\n") + dept.BumonName);

    // The Yes is for the deletion question that `deleteRows` asks.
    answer({Answer::Yes});
    ed.enterCell(1, col("kari"));
    ASSERT_TRUE(ed.deleteRows());
    ed.enterCell(1, col("bumon"));
    EXPECT_EQ(ed.pickDepartment(dept.Bumonid), -1);
    EXPECT_EQ(lastPrompt().text,
              QStringLiteral("この行は削除になっています\r\n削除を解除してから実行してください"));
}

TEST_F(Editor, ViewStateLoadsTheSlipAndSaveStartsANewOne) {
    const int a = soratest::StoreTransferSlip(ctx, 20240420, {{2, 1, 100}, {3, 1, 200}});
    // Stored after `a`, so `b` is the highest slip number in the journal.
    const int b = soratest::StoreTransferSlip(ctx, 20240425, {{2, 1, 50}});
    // Cleared first, so the later check proves that the save set it.
    ctx.hand.SlipChanged = false;
    open(kSlipTransfer, a);
    EXPECT_EQ(ed.caption(), QStringLiteral("振替伝票 閲覧"));
    EXPECT_EQ(ed.date(), 20240420);
    EXPECT_EQ(ctx.hand.SlipOpenDate, 20240420);
    EXPECT_TRUE(ed.commands().newSlip && ed.commands().print && ed.commands().trashSlip);
    EXPECT_EQ(ed.footerText(col("kari")), QStringLiteral("300"));

    type(2, "tekiyo", QStringLiteral("edited"));
    answer({Answer::Yes});
    // A Yes to the save question writes the change into slip `a`'s second row. The form then moves
    // on to a new slip.
    EXPECT_EQ(ed.save(), SaveOutcome::NewSlip);
    EXPECT_EQ(lastPrompt().text, QStringLiteral("保存しますか"));
    EXPECT_EQ(lastPrompt().caption, QStringLiteral("保存確認"));
    EXPECT_TRUE(ctx.hand.SlipChanged);
    EXPECT_EQ(SlipRows(ctx, a)[1].Tekiyou, QStringLiteral("edited"));
    EXPECT_EQ(ed.state(), SlipState::New);
    EXPECT_EQ(ed.slipNo(), b + 1) << "one above the highest stored slip";
}

TEST_F(Editor, CopyIsSavedUnderTheCopyNumberAndCloses) {
    const int a = soratest::StoreTransferSlip(ctx, 20240420, {{2, 1, 100}, {3, 1, 200}});
    // Opening with a copy number shows the stored lines under `a + 1` and hides the slip menu.
    open(kSlipTransfer, a, a + 1);
    EXPECT_EQ(ed.caption(), QStringLiteral("振替伝票 複写"));
    EXPECT_EQ(ed.slipNo(), a + 1);
    EXPECT_FALSE(ed.commands().slipMenu);
    // Copied lines carry row id 0, so the save inserts new rows and leaves slip `a`'s rows in
    // place.
    EXPECT_EQ(ed.lines()[0].id, 0);
    // A date inside the range on a copy counts as a change.
    EXPECT_TRUE(ed.pickDate(20240430));
    EXPECT_EQ(ed.state(), SlipState::Change);
    answer({Answer::Yes});
    // Saving a copy closes the form instead of starting a new slip.
    EXPECT_EQ(ed.save(), SaveOutcome::Close);
    const QVector<JournalRow> copy = SlipRows(ctx, a + 1);
    ASSERT_EQ(copy.size(), 2);
    EXPECT_EQ(copy[0].Hizuke, 20240430);
    EXPECT_EQ(SlipRows(ctx, a).size(), 2) << "the original stays";
}

TEST_F(Editor, PrintAsksToSaveOnce) {
    const int a = soratest::StoreTransferSlip(ctx, 20240420, {{2, 1, 100}});
    open(kSlipTransfer, a, a + 1);
    answer({Answer::Yes});
    // Printing an unsaved copy first asks to register it, and the queued Yes saves it.
    ASSERT_TRUE(ed.preparePrint());
    EXPECT_EQ(lastPrompt().text, QStringLiteral("印刷前に登録しますか"));
    EXPECT_EQ(lastPrompt().caption, QStringLiteral("登録確認"));
    // A second request while printing returns false.
    EXPECT_FALSE(ed.preparePrint()) << "ignored while a print is in progress";
    ed.printFinished();

    answer({Answer::Yes});
    ASSERT_TRUE(ed.preparePrint());
    // After `printFinished` a second print request saves again, but slip `a + 1` still has its
    // single row.
    EXPECT_EQ(SlipRows(ctx, a + 1).size(), 1) << "a second save stores nothing twice";
}

TEST_F(Editor, DeleteThenCancelLeavesTheJournalDeleteThenSaveRemovesOneRow) {
    const int a = soratest::StoreTransferSlip(ctx, 20240420, {{2, 1, 100}, {3, 1, 200}});
    // Row ids before the edit, used to prove that the surviving row is the original one and not a
    // re-insert.
    const QVector<JournalRow> before = SlipRows(ctx, a);

    open(kSlipTransfer, a);
    ed.enterCell(2, col("kari"));
    // The remove command's caption switches between delete and undo-delete depending on whether
    // the current line is marked.
    EXPECT_EQ(ed.rowCommands().removeCaption, QStringLiteral("行削除"));
    answer({Answer::Yes});
    ASSERT_TRUE(ed.deleteRows());
    EXPECT_EQ(lastPrompt().text,
              QStringLiteral(
                  "登録した時点で削除されますが、削除しますか\r\n未登録データはクリアされます"));
    EXPECT_EQ(lastPrompt().caption, QStringLiteral("削除確認"));
    // The line is only marked. Its row leaves the journal only when the slip is saved.
    EXPECT_TRUE(ed.lineMarkedDeleted(2));
    EXPECT_EQ(ed.rowCommands().removeCaption, QStringLiteral("行削除取り消し"));
    answer({Answer::Yes});
    // Cancelling throws away the mark and returns to a new slip, so both stored rows remain.
    ASSERT_TRUE(ed.cancelEdit());
    EXPECT_EQ(lastPrompt().text, QStringLiteral("編集をキャンセルしますか"));
    EXPECT_EQ(ed.state(), SlipState::New);
    EXPECT_EQ(SlipRows(ctx, a).size(), 2);

    open(kSlipTransfer, a);
    ed.enterCell(2, col("kari"));
    // Two Yes answers, one for the deletion question and one for the save question.
    answer({Answer::Yes, Answer::Yes});
    ASSERT_TRUE(ed.deleteRows());
    ASSERT_EQ(ed.save(), SaveOutcome::NewSlip);
    const QVector<JournalRow> after = SlipRows(ctx, a);
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after[0].id, before[0].id);
}

TEST_F(Editor, CutTwoLinesPasteTwoLowerKeepsTheirRows) {
    const int a =
        soratest::StoreTransferSlip(ctx, 20240420, {{2, 1, 100}, {3, 1, 200}, {4, 1, 300}});
    const QVector<JournalRow> before = SlipRows(ctx, a);
    open(kSlipTransfer, a);
    ed.setSelection(1, 2);
    ed.enterCell(1, col("kari"));
    ASSERT_TRUE(ed.rowCommands().cut);
    // The cut puts both lines on the clipboard, tagged with the transfer kind, and blanks them in
    // the grid.
    ed.cutRows();
    EXPECT_EQ(clipboard.size(), 2);
    EXPECT_EQ(clipboard[0].FurikaeBetu, kSlipTransfer);
    EXPECT_FALSE(ed.rowShowsText(1));

    ed.setSelection(4, 4);
    ed.enterCell(4, col("kari"));
    answer({Answer::Yes});
    ASSERT_TRUE(ed.pasteRows());
    EXPECT_EQ(lastPrompt().text, QStringLiteral("コピーデータを貼り付けますか"));
    // The description of a pasted line is edited, to show that the edit reaches the moved row.
    type(4, "tekiyo", QStringLiteral("moved"));
    answer({Answer::Yes});
    ASSERT_EQ(ed.save(), SaveOutcome::NewSlip);

    const QVector<JournalRow> after = SlipRows(ctx, a);
    ASSERT_EQ(after.size(), 3);
    QHash<int, JournalRow> byId;
    for (const JournalRow& r : after)
        byId.insert(r.id, r);
    ASSERT_TRUE(byId.contains(before[0].id) && byId.contains(before[1].id));
    EXPECT_EQ(byId[before[0].id].Tekiyou, QStringLiteral("moved"));
    EXPECT_EQ(byId[before[1].id].Kari, 200);
}

TEST_F(Editor, PastedLinesNeverLeaveOrphanOrDuplicateRows) {
    // Lines 1..3 stored with 100, 200, 300; cut a range, paste it at a line, save. Every stored
    // row ends either holding a line's content or deleted.
    struct Case {
        int cutFirst, cutLast, pasteAt;
        QVector<std::pair<int, qint64>> expected; // (original line of the row id, amount)
    };
    const Case cases[] = {
        {1, 1, 3, {{2, 200}, {3, 100}}},           // over a stored line: its row takes the paste
        {1, 2, 2, {{1, 100}, {3, 200}}},           // overlapping the cut lines
        {2, 3, 9, {{1, 100}, {2, 200}, {3, 300}}}, // a plain move keeps every row
        {1, 2, 10, {{1, 100}, {3, 300}}},          // the second line does not fit: it stays cut
    };
    for (const Case& c : cases) {
        // Every case stores a fresh three-line slip, so earlier cases cannot affect the ids
        // compared here.
        const int a =
            soratest::StoreTransferSlip(ctx, 20240420, {{2, 1, 100}, {3, 1, 200}, {4, 1, 300}});
        const QVector<JournalRow> before = SlipRows(ctx, a);
        open(kSlipTransfer, a);
        ed.setSelection(c.cutFirst, c.cutLast);
        ed.enterCell(c.cutFirst, col("kari"));
        ed.cutRows();
        ed.setSelection(c.pasteAt, c.pasteAt);
        ed.enterCell(c.pasteAt, col("kari"));
        // One answer for the paste question and one for the save question.
        answer({Answer::Yes, Answer::Yes});
        ASSERT_TRUE(ed.pasteRows());
        ASSERT_EQ(ed.save(), SaveOutcome::NewSlip);

        QVector<std::pair<int, qint64>> got;
        for (const JournalRow& r : SlipRows(ctx, a)) {
            // Stays 0 when the row's id was not in the slip before, which means the save inserted
            // a new row.
            int line = 0;
            for (int i = 0; i < before.size(); ++i)
                if (before[i].id == r.id)
                    line = i + 1;
            got.push_back({line, r.Kari});
        }
        // Sorting makes the comparison independent of the order in which rows are returned.
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.expected) << c.cutFirst << "-" << c.cutLast << " at " << c.pasteAt;
    }
}

TEST_F(Editor, CopyPastesNewLinesAndCashSlipsRefuseOtherKinds) {
    const int a = soratest::StoreTransferSlip(ctx, 20240420, {{2, 1, 100}});
    open(kSlipTransfer, a);
    ed.enterCell(1, col("kari"));
    // Copying, unlike cutting, clears the row id, so a paste creates a new row.
    ed.copyRows();
    ASSERT_EQ(clipboard.size(), 1);
    EXPECT_EQ(clipboard[0].id, 0);

    open(kSlipCashReceipt);
    ed.enterCell(1, col("aite"));
    // A cash receipt refuses transfer-kind clipboard lines with a message.
    EXPECT_FALSE(ed.pasteRows());
    EXPECT_EQ(lastPrompt().text, QStringLiteral("振替の種別が違いますので貼り付けが出来ません"));

    open(kSlipTransfer);
    ed.enterCell(3, col("kari"));
    answer({Answer::Yes});
    ASSERT_TRUE(ed.pasteRows());
    answer({Answer::Yes});
    ed.save();
    EXPECT_EQ(SlipRows(ctx, a + 1).size(), 1);
    EXPECT_EQ(SlipRows(ctx, a).size(), 1) << "a copy never moves the original row";
}

TEST_F(Editor, SlipCommandsAndTheTrashButton) {
    const int a = soratest::StoreTransferSlip(ctx, 20240420, {{2, 1, 100}});
    open(kSlipTransfer, a);
    // With no Yes queued the command returns false, and the viewed slip stays in View.
    EXPECT_FALSE(ed.newSlipCommand());
    EXPECT_EQ(lastPrompt().text, QStringLiteral("新規伝票を発行しますか"));
    EXPECT_EQ(ed.state(), SlipState::View);
    answer({Answer::Yes});
    ASSERT_TRUE(ed.newSlipCommand());
    EXPECT_EQ(ed.caption(), QStringLiteral("振替伝票 新規"));
    EXPECT_EQ(ed.slipNo(), a + 1);

    // Moving slip `a` to the trash is what makes the trash button appear on a new form.
    TrashSlip(ctx, a);
    open(kSlipTransfer);
    EXPECT_TRUE(ed.commands().trashButton) << "shown while the slip trash holds a slip";
    transferLine(1, 2, 1, QStringLiteral("5"));
    ctx.hand.HandOverText = QStringLiteral("left over");
    // A stale hand-over text is cleared before the trash window opens, so it cannot be read as
    // that window's report.
    ed.beforeTrashWindow();
    EXPECT_TRUE(ctx.hand.HandOverText.isEmpty());
    // An empty report leaves the changed slip as it was.
    ed.afterTrashWindow(); // the trash reported nothing
    EXPECT_EQ(ed.state(), SlipState::Change);
    ctx.hand.HandOverText = QStringLiteral("削除");
    // A "削除" report from the trash window resets the form to a new slip.
    ed.afterTrashWindow();
    EXPECT_EQ(ed.state(), SlipState::New);
}

TEST_F(Editor, DescriptionCellsAndTheirGrid) {
    SaveDescription(ctx, 0, 2, 1, QStringLiteral("会費"));
    open(kSlipTransfer);
    transferLine(1, 2, 1, QStringLiteral("5"));
    // The description cell opens the description picker, not the account picker.
    EXPECT_EQ(ed.enterCell(1, col("tekiyo")).picker, Picker::Description);
    // Picking the stored description writes it to the line and returns the credit-account column
    // as the next column.
    EXPECT_EQ(ed.pickDescription(0, 0), col("kasikata"));
    EXPECT_EQ(ed.cellText(1, col("tekiyo")), QStringLiteral("会費"));
    EXPECT_EQ(ed.pickDescription(0, 1), -1) << "an empty cell";

    // 61 characters is one over the 60-character limit. It is refused, and the earlier "会費" stays.
    type(1, "tekiyo", QString(61, QChar(0x3042)));
    EXPECT_EQ(lastPrompt().text,
              QStringLiteral("1行目の摘要が長すぎます（60文字まで、61文字あります）"));
    EXPECT_EQ(ed.cellText(1, col("tekiyo")), QStringLiteral("会費"));
    // A character the description cannot hold is refused, and the message quotes the character.
    type(1, "tekiyo", QStringLiteral("会費😀"));
    EXPECT_TRUE(lastPrompt().text.startsWith(QStringLiteral("1行目の摘要に使えない文字「😀」")));
    EXPECT_EQ(ed.cellText(1, col("tekiyo")), QStringLiteral("会費"));
    // Exactly 60 characters is accepted.
    type(1, "tekiyo", QString(60, QChar(0x3042)));
    EXPECT_EQ(ed.lines()[0].Tekiyou, QString(60, QChar(0x3042)));
    // Spaces and double quotes are kept as typed.
    type(1, "tekiyo", QStringLiteral("会費 \"5月\""));
    EXPECT_EQ(ed.lines()[0].Tekiyou, QStringLiteral("会費 \"5月\""));

    // Here copy, paste, select-all and registering the text as a description are all offered, but
    // undo is not.
    const InCellCommands c = ed.inCellCommands(false, QStringLiteral("5月"), false, true);
    EXPECT_TRUE(c.copy && c.paste && c.selectAll && c.registerDescription);
    EXPECT_FALSE(c.undo);
    // With the first argument true, registering a description is not offered.
    EXPECT_FALSE(ed.inCellCommands(true, QStringLiteral("会費"), false, false).registerDescription);
}

TEST_F(Editor, ClosingAndEscape) {
    open(kSlipTransfer);
    // An empty new slip closes without a question.
    EXPECT_TRUE(ed.canClose());
    EXPECT_EQ(ed.escapeAction(), EscapeAction::Close);
    transferLine(1, 2, 1, QStringLiteral("10"));
    // A changed slip asks before closing and returns false when no Yes is queued. The default
    // answer is No.
    EXPECT_FALSE(ed.canClose());
    EXPECT_EQ(lastPrompt().text, QStringLiteral("破棄していいですか"));
    EXPECT_EQ(lastPrompt().caption, QStringLiteral("破棄確認"));
    EXPECT_EQ(lastPrompt().defaultAnswer, Answer::No) << "Enter keeps the slip";
    answer({Answer::Yes});
    EXPECT_TRUE(ed.canClose());
    EXPECT_TRUE(ed.escapeClosesForm());
    // Esc closes the changed form too (the close asks "破棄していいですか").
    EXPECT_EQ(ed.escapeAction(), EscapeAction::Close);

    // Once the slip list has been opened, Esc leaves the list or cancels an edit, never closes.
    soratest::StoreTransferSlip(ctx, 20240405, {{2, 1, 1000}});
    open(kSlipTransfer);
    // The slip list opens only because a stored slip now exists.
    ASSERT_TRUE(ed.openSlipList());
    // In extract state, Esc cancels the extraction. After an edit it cancels the edit. Once both
    // are done it does nothing.
    EXPECT_EQ(ed.escapeAction(), EscapeAction::CancelExtract);
    type(1, "tekiyo", QStringLiteral("edited"));
    EXPECT_EQ(ed.escapeAction(), EscapeAction::CancelEdit);
    answer({Answer::Yes});
    ASSERT_TRUE(ed.cancelEdit());
    EXPECT_EQ(ed.escapeAction(), EscapeAction::None);
}

TEST_F(Editor, QuestionsThatDiscardWorkDefaultToNo) {
    const int stored = soratest::StoreTransferSlip(ctx, 20240405, {{2, 1, 1000}, {3, 1, 200}});
    SaveDescription(ctx, 0, 2, 1, QStringLiteral("会費"));
    // Each case pairs a question with its expected default and the action that raises it.
    struct Case {
        const char* question;
        Answer safe;
        std::function<void()> ask;
    };
    const Case cases[] = {
        {"破棄していいですか", Answer::No,
         [&] {
             // A new transfer with a complete line. Closing it asks the discard question, and the
             // following cases act on this state.
             open(kSlipTransfer);
             transferLine(1, 2, 1, QStringLiteral("10"));
             ed.canClose();
         }},
        {"編集をキャンセルしますか", Answer::No, [&] { ed.cancelEdit(); }},
        {"登録した時点で削除されますが、削除しますか\r\n未登録データはクリアされます", Answer::No,
         [&] {
             ed.enterCell(1, 0);
             ed.deleteRows();
         }},
        {"削除してもいいですか", Answer::No,
         [&] {
             ed.enterCell(1, col("tekiyo"));
             ed.deleteDescription(0, 0);
         }},
        {"伝票を削除しますか\r\n削除された伝票は伝票ゴミ箱に入ります", Answer::No,
         [&] {
             open(kSlipTransfer, stored);
             ed.trashSlipCommand();
         }},
        {"削除を取り消しますか", Answer::Yes,
         [&] {
             ed.enterCell(1, 0);
             answer({Answer::Yes});
             ed.deleteRows();
             ed.deleteRows();
         }},
        {"新規伝票を発行しますか", Answer::No,
         [&] {
             // On a copy the new-slip question defaults to No. On a plainly viewed slip, in the
             // next case, it defaults to Yes.
             open(kSlipTransfer, stored, stored + 5);
             ed.newSlipCommand();
         }},
        {"新規伝票を発行しますか", Answer::Yes,
         [&] {
             open(kSlipTransfer, stored);
             ed.newSlipCommand();
         }},
        {"コピーデータを貼り付けますか", Answer::No, // over a line that holds something
         [&] {
             ed.enterCell(1, 0);
             ed.copyRows();
             ed.pasteRows();
         }},
        {"コピーデータを貼り付けますか", Answer::Yes, // into empty lines
         [&] {
             ed.enterCell(3, 0);
             ed.pasteRows();
         }},
    };
    for (const Case& c : cases) {
        // The actions run in table order on the same editor, so each one starts from the state the
        // previous one left.
        c.ask();
        EXPECT_EQ(lastPrompt().text, QString::fromUtf8(c.question));
        EXPECT_EQ(lastPrompt().defaultAnswer, c.safe) << c.question;
    }
}

TEST_F(Editor, IncompleteLinesAreNamedAndNeverSilentlyDropped) {
    open(kSlipTransfer);
    transferLine(1, 2, 1, QStringLiteral("100"));
    pickAccount(2, "karikata", 3);
    type(2, "kari", QStringLiteral("250"));        // no credit account
    type(4, "tekiyo", QStringLiteral("メモだけ")); // a description alone
    ed.enterCell(5, 0);
    ASSERT_GE(ed.pickDepartment(ctx.cache.departments.first().Bumonid), 0);
    EXPECT_EQ(ed.incompleteLines(), QVector<int>({2, 4})) << "a department alone is nothing";

    const QString named = QStringLiteral("科目が選ばれていない行は保存できません\r\n"
                                         "2行目：貸方科目がありません\r\n"
                                         "4行目：借方科目と貸方科目がありません");
    // No (the default) goes back to the first incomplete line's missing account.
    EXPECT_EQ(ed.save(), SaveOutcome::Declined);
    EXPECT_EQ(lastPrompt().text,
              named + QStringLiteral("\r\n\r\n科目のそろった行だけを保存しますか\r\n"
                                     "上の行は破棄されます\r\n"
                                     "「いいえ」で入力に戻ります"));
    EXPECT_EQ(lastPrompt().caption, QStringLiteral("保存確認"));
    EXPECT_EQ(lastPrompt().defaultAnswer, Answer::No);
    EXPECT_EQ(ed.currentLine(), 2);
    EXPECT_EQ(ed.currentColumn(), col("kasikata"));
    EXPECT_EQ(ed.state(), SlipState::Change);
    EXPECT_TRUE(SlipRows(ctx, ed.slipNo()).isEmpty());

    // Yes stores the complete line only, after that one question.
    const int no = ed.slipNo();
    const int before = promptCount();
    answer({Answer::Yes});
    EXPECT_EQ(ed.save(), SaveOutcome::NewSlip);
    EXPECT_EQ(promptCount(), before + 1) << "no second question";
    const QVector<JournalRow> rows = SlipRows(ctx, no);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].Kari, 100);

    // With no complete line there is nothing to save: the message names the lines.
    open(kSlipCashReceipt);
    type(3, "tekiyo", QStringLiteral("会費"));
    EXPECT_EQ(ed.save(), SaveOutcome::Declined);
    EXPECT_EQ(lastPrompt().text, QStringLiteral("科目が選ばれていない行は保存できません\r\n"
                                                "3行目：相手科目がありません"));
    EXPECT_EQ(lastPrompt().buttons, Buttons::Ok);
    EXPECT_EQ(ed.currentLine(), 3);
    EXPECT_EQ(ed.currentColumn(), col("aite"));
    EXPECT_TRUE(SlipRows(ctx, ed.slipNo()).isEmpty());
}

TEST_F(Editor, CashSlipsNeverTakeCashAsTheCounterAccount) {
    // A line copied in account 12's ledger from a receipt: the row debits cash and credits 12,
    // and from that ledger its other side is cash. Pasted into a receipt it is a line for 12.
    itiranSet fromLedger;
    SetLineAccountId(ctx, fromLedger, 0, kCashAccount);
    SetLineAccountId(ctx, fromLedger, 1, 12);
    SetLineAccountId(ctx, fromLedger, 2, kCashAccount);
    // Amount 800 on the credit side of a receipt line that was copied elsewhere.
    fromLedger.Kasi_KingakuC = 800;
    fromLedger.FurikaeBetu = kSlipCashReceipt;
    clipboard = {fromLedger};
    open(kSlipCashReceipt);
    ed.enterCell(1, col("aite"));
    answer({Answer::Yes});
    // Pasting it into a receipt produces a line for account 12, with cash on the debit side and 12
    // on the credit side.
    ASSERT_TRUE(ed.pasteRows());
    EXPECT_EQ(ed.lines()[0].Aiteid, 12);
    EXPECT_EQ(ed.lines()[0].Kariid, kCashAccount);
    EXPECT_EQ(ed.lines()[0].Kasiid, 12);
    EXPECT_EQ(ed.cellText(1, col("kingaku")), QStringLiteral("800"));

    // A line whose only account is cash is refused with the picker's message.
    itiranSet cashOnly;
    SetLineAccountId(ctx, cashOnly, 2, kCashAccount);
    cashOnly.Kari_KingakuC = 300;
    cashOnly.FurikaeBetu = kSlipCashReceipt;
    clipboard = {cashOnly};
    open(kSlipCashReceipt);
    ed.enterCell(1, col("aite"));
    // A line whose only account is cash is refused, and the counter account stays empty.
    EXPECT_FALSE(ed.pasteRows());
    EXPECT_EQ(lastPrompt().text, QStringLiteral("現金は選択できません"));
    EXPECT_EQ(ed.lines()[0].Aiteid, 0);

    // A stored row of cash against cash loads, but is not saved again as it stands.
    ctx.books.db().exec(QStringLiteral(
        "INSERT INTO SiwakeTable (DenNo, GyoNo, FurikaeBetu, Hizuke, Kariid, Kasiid, "
        "Kari_KingakuC, Kasi_KingakuC, Tekiyou, DelChk, PASSWORDCHK) "
        "VALUES (40, 1, 2, 20240410, 1, 1, 500, 500, 'broken', 0, 0)"));
    // A stored row with cash on both sides still loads into the form.
    open(kSlipCashReceipt, 40);
    type(1, "tekiyo", QStringLiteral("still broken"));
    // Saving it is declined with the picker's message and the cursor on the account column. The
    // stored description stays "broken".
    EXPECT_EQ(ed.save(), SaveOutcome::Declined);
    EXPECT_EQ(lastPrompt().text, QStringLiteral("現金は選択できません"));
    EXPECT_EQ(ed.currentColumn(), col("aite"));
    EXPECT_EQ(SlipRows(ctx, 40)[0].Tekiyou, QStringLiteral("broken"));
    // Picking an account mends it.
    pickAccount(1, "aite", 12);
    answer({Answer::Yes});
    EXPECT_EQ(ed.save(), SaveOutcome::NewSlip);
    EXPECT_EQ(SlipRows(ctx, 40)[0].Kasiid, 12);
    EXPECT_EQ(SlipRows(ctx, 40)[0].Kariid, kCashAccount);
}

TEST_F(Editor, DateOutsideTheRangeIsRefused) {
    open(kSlipTransfer);
    // 20250701 lies one day past the range end, 20250630.
    EXPECT_FALSE(ed.pickDate(20250701));
    // The range ends with the last of the next period's three months: 30 June, not 29.
    EXPECT_EQ(lastPrompt().text,
              QStringLiteral("日付が範囲外(2024/04/01～2025/06/30)\r\n元に戻します"));
    // After the refusal the date goes back to the default today, 20240501.
    EXPECT_EQ(ed.date(), 20240501);
    const int before = promptCount();
    // 20240331 is one day before the period. `checkDate` rejects it without asking anything.
    EXPECT_FALSE(ed.checkDate(20240331));
    EXPECT_EQ(promptCount(), before) << "only a day picked in the calendar is reported";
    // The last day of the range is accepted.
    EXPECT_TRUE(ed.pickDate(20250630));
    EXPECT_EQ(ed.state(), SlipState::New) << "a date alone is no change of an empty slip";
}

TEST_F(Editor, SlipListAndTrashingFromIt) {
    open(kSlipTransfer);
    // With an empty journal the list cannot open, and a message says there are no slips.
    EXPECT_FALSE(ed.openSlipList());
    EXPECT_EQ(lastPrompt().text, QStringLiteral("伝票が１件もありません"));

    const int a = soratest::StoreTransferSlip(ctx, 20240405, {{2, 1, 12000}});
    SlipLines lines;
    const int b = NewSlip(ctx, lines);
    lines[0] = soratest::CashLine(ctx, 12, 3000);
    SaveSlip(ctx, lines, b, kSlipCashReceipt, 20240610, 20240610);

    open(kSlipTransfer);
    ASSERT_TRUE(ed.openSlipList());
    ASSERT_EQ(ed.slipList().size(), 2);
    EXPECT_EQ(ed.slipList()[0].text, QStringLiteral("2024年4月"));
    // Each entry shows the slip number padded to four digits, the date, the kind and the amount
    // with separators.
    EXPECT_EQ(ed.slipList()[0].slips[0].text, QStringLiteral(" 0001 : 2024/04/05 振替 12,000"));
    EXPECT_EQ(ed.state(), SlipState::Extract);
    EXPECT_EQ(ed.caption(), QStringLiteral("振替伝票 抽出"));
    // Opening the list loads the first slip of the first month.
    EXPECT_EQ(ed.slipNo(), a);
    EXPECT_FALSE(ed.commands().extractEnabled);
    EXPECT_TRUE(ed.commands().slipList && ed.commands().cancelExtract);
    EXPECT_FALSE(ed.escapeClosesForm());

    // Choosing the second month loads slip `b`. The grid switches to the cash-receipt kind and
    // shows its 3000.
    ed.chooseMonth(1);
    EXPECT_EQ(ed.slipNo(), b);
    EXPECT_EQ(ed.kind(), kSlipCashReceipt) << "the grid follows the chosen slip's kind";
    EXPECT_EQ(ed.date(), 20240610);
    EXPECT_EQ(ed.cellText(1, col("kingaku")), QStringLiteral("3,000"));

    answer({Answer::Yes});
    // Trashing `b` empties June, so one month remains and slip `a` is shown.
    ASSERT_TRUE(ed.trashSlipCommand());
    EXPECT_EQ(lastPrompt().text,
              QStringLiteral("伝票を削除しますか\r\n削除された伝票は伝票ゴミ箱に入ります"));
    EXPECT_EQ(ed.slipList().size(), 1);
    EXPECT_EQ(ed.slipNo(), a);
    answer({Answer::Yes});
    // Trashing the last listed slip leaves the list empty. The form returns to a new transfer
    // slip, and the trash button shows because the trash now holds slips.
    ASSERT_TRUE(ed.trashSlipCommand());
    EXPECT_EQ(ed.state(), SlipState::New);
    EXPECT_EQ(ed.kind(), kSlipTransfer) << "an empty list returns to the form's own kind";
    EXPECT_TRUE(ed.commands().trashButton);
}

TEST(SlipList, FiscalMonthsStartingOnThe21st) {
    struct Case {
        int date, key;
    };
    // Months run from the 21st to the 20th and take the key of the month they start in. So
    // 20240520 belongs to 202404, 20240521 to 202405, and 20250120 to 202412.
    const Case cases[] = {{20240421, 202404}, {20240520, 202404}, {20240521, 202405},
                          {20250120, 202412}, {20250121, 202501}, {20250420, 202503}};
    QVector<SlipListEntry> slips;
    for (const Case& c : cases)
        slips.push_back({c.date, 1, 1, 0, QString()});
    // The span covers 20240421 to 20250420, one fiscal year of such months.
    const QVector<SlipListMonth> months =
        GroupSlipsByFiscalMonth(SpanMonths(20240421, 20250420), slips);
    QHash<int, int> monthOf;
    for (const SlipListMonth& m : months)
        for (const SlipListEntry& s : m.slips)
            monthOf.insert(s.date, m.key);
    for (const Case& c : cases)
        EXPECT_EQ(monthOf.value(c.date), c.key) << c.date;
    EXPECT_EQ(months.first().text, QStringLiteral("2024年4月"));
}

TEST_F(Editor, PreferencesOfHasetIni) {
    const QString haset = ctx.path(files::Haset);
    // Raw ini values. Read back, a stored panel height of 100 comes out as 168, and a stored font
    // value of 7 as 9 points.
    WriteIni(haset, QStringLiteral("振替"), QStringLiteral("パネル高さ"), QStringLiteral("100"));
    WriteIni(haset, QStringLiteral("振替"), QStringLiteral("フォント"), QStringLiteral("7"));
    WriteIni(haset, QStringLiteral("振替"), QStringLiteral("摘要セル数"), QStringLiteral("3"));
    WriteIni(haset, QStringLiteral("振替"), QStringLiteral("上部分背景色"),
             QStringLiteral("#ffe0e0"));
    open(kSlipTransfer);
    EXPECT_EQ(ed.preferences().panelHeight, 168);
    EXPECT_EQ(ed.preferences().fontPoints, 9);
    EXPECT_EQ(ed.preferences().cellsPerRow, 3);
    EXPECT_EQ(ed.preferences().topColour, QStringLiteral("#ffe0e0"));

    // Setting the height it already has returns false. A new height of 240 returns true and is
    // written to the ini.
    EXPECT_FALSE(ed.setPanelHeight(168));
    EXPECT_TRUE(ed.setPanelHeight(240));
    // A font setting of 3 is stored as "3" and reads as 11 points.
    ed.setFontSize(3);
    ed.setCellsPerRow(4);
    EXPECT_EQ(ed.preferences().fontPoints, 11);
    EXPECT_EQ(ReadIni(haset, QStringLiteral("振替"), QStringLiteral("パネル高さ")), "240");
    EXPECT_EQ(ReadIni(haset, QStringLiteral("振替"), QStringLiteral("フォント")), "3");
    EXPECT_EQ(ReadIni(haset, QStringLiteral("振替"), QStringLiteral("摘要セル数")), "4");

    // No column widths are stored at first.
    EXPECT_TRUE(ed.columnWidths().isEmpty());
    ed.saveColumnWidths({120, 80, 130, 200, 130, 80});
    EXPECT_EQ(ed.columnWidths(), QVector<int>({120, 80, 130, 200, 130, 80}));
    // The six stored widths total 740. With 210 passed, only the fourth width changes, from 200 to
    // 180.
    EXPECT_EQ(ed.columnWidths(210), QVector<int>({120, 80, 130, 180, 130, 80}));
}

TEST_F(Editor, ReadOnlyPeriodOnlyShows) {
    const int a = soratest::StoreTransferSlip(ctx, 20240420, {{2, 1, 100}});
    // With `DataEditable` off, the stored slip opens read-only.
    ctx.Seti.DataEditable = false;
    open(kSlipTransfer, a);
    EXPECT_FALSE(ed.editable());
    EXPECT_FALSE(ed.columnEditable(col("kari")));
    EXPECT_FALSE(ed.commands().trashSlip);
    // The typed amount is ignored, and the line keeps its stored 100.
    type(1, "kari", QStringLiteral("999"));
    EXPECT_EQ(ed.lines()[0].Kari_KingakuC, 100);
    // The account cell opens no picker.
    EXPECT_EQ(ed.enterCell(1, col("karikata")).picker, Picker::None);
}

} // namespace
