// The description dictionary: the cache and its queries, the grid of cells, adding, correcting
// and deleting through the slip form, and the one-line input dialog in both modes.

#include "slip_fixture.h"

#include "slips/core/dictionary.h"
#include "slips/core/inputdialog.h"
#include "slips/core/slipeditor.h"

#include <gtest/gtest.h>

using namespace sora;

namespace {

// Each test builds a fresh BooksFixture and loads its caches in SetUp; the dictionary shares that
// context, so its queries see the rows that add() writes.
struct Dictionary : ::testing::Test {
    soratest::BooksFixture f;
    AppContext& ctx = f.ctx;
    DescriptionDictionary dic{ctx};

    void SetUp() override { f.loadCaches(); }
    // Writes one dictionary row for a debit/credit pair through SaveDescription, with first
    // argument 0; rows get ids in insertion order, so the first text added has id 1.
    void add(int debit, int credit, const QString& text) {
        SaveDescription(ctx, 0, debit, credit, text);
    }
    // Returns the cached texts in cache order, so each comparison checks order as well as content.
    QStringList texts() const {
        QStringList out;
        for (const TekiyoType& t : dic.entries())
            out << t.TekiyoName;
        return out;
    }
    // Counts table rows directly rather than the cache, so it shows deletions whether or not a
    // dictionary was reloaded.
    int entryCount() {
        return static_cast<int>(ctx.books.db().count(QStringLiteral("SELECT * FROM TekiyoTable")));
    }
};

// Two rows share 会費, one row has an empty text, and the 8/9 row involves neither 5 nor 99, which
// makes the expected list below exact.
TEST_F(Dictionary, CacheHoldsEachTextOnceWithItsOldestEntry) {
    add(5, 7, QStringLiteral("会費"));
    add(9, 5, QStringLiteral("会費")); // same text, other accounts
    add(3, 5, QString());              // empty texts are never offered
    add(5, 0, QStringLiteral("寄付"));
    add(8, 9, QStringLiteral("無関係"));

    // A transfer line with debit account 5 offers every entry with 5 on either side, whatever
    // the line's credit account.
    dic.LoadDescriptions(5, 99, true);
    EXPECT_EQ(texts(), QStringList({"会費", "寄付"}));
    // The duplicate 会費 collapses to its first row (debit 5, credit 7), which has id 1.
    EXPECT_EQ(dic.entries().first().id, 1);
    EXPECT_TRUE(dic.DescriptionExists(QStringLiteral("寄付")));
    EXPECT_FALSE(dic.DescriptionExists(QStringLiteral("寄")));

    struct Case {
        int a, b;
        QStringList expected;
    };
    // The cases show that 0 matches any account. (5,0) matches debit 5 with any credit, giving
    // rows 5/7 and 5/0. (0,5) matches credit 5, giving 9/5 and the empty 3/5, which is dropped.
    // (0,0) matches every non-empty text.
    const Case cases[] = {{5, 7, {"会費"}},
                          {5, 0, {"会費", "寄付"}},
                          {0, 5, {"会費"}},
                          {0, 0, {"会費", "寄付", "無関係"}}};
    for (const Case& c : cases) {
        dic.LoadDescriptions(c.a, c.b, false);
        EXPECT_EQ(texts(), c.expected) << c.a << "," << c.b;
    }
    // Account 9 sits on the credit side of 8/9 and the debit side of 9/5, so both texts appear.
    dic.LoadAccountDescriptions(9);
    EXPECT_EQ(texts(), QStringList({"会費", "無関係"}));
}

// Seven texts in three columns need three rows, filled left to right: 摘要2 lands in row 0, column
// 1, and 摘要7 in row 2, column 0. The last two cells of row 2 stay blank, with id 0.
TEST_F(Dictionary, GridLaysOutTheCellsRowByRow) {
    for (int i = 1; i <= 7; ++i)
        add(2, 1, QStringLiteral("摘要%1").arg(i));
    dic.LoadAccountDescriptions(2);
    const DescriptionGrid grid = dic.FillDescriptionGrid(3);
    EXPECT_EQ(grid.rows, 3);
    EXPECT_EQ(grid.columns, 3);
    EXPECT_EQ(grid.cell(0, 1).text, QStringLiteral("摘要2"));
    EXPECT_EQ(grid.cell(2, 0).text, QStringLiteral("摘要7"));
    EXPECT_GT(grid.cell(2, 0).id, 0);
    EXPECT_EQ(grid.cell(2, 1).id, 0);
    EXPECT_TRUE(grid.cell(2, 2).text.isEmpty());
    EXPECT_EQ(grid.lastFilledRow(), 2);

    // An account with no entries still yields one row of blank cells.
    dic.LoadAccountDescriptions(77);
    const DescriptionGrid empty = dic.FillDescriptionGrid(2);
    EXPECT_EQ(empty.rows, 1);
    EXPECT_EQ(empty.cell(0, 0).id, 0);
}

TEST_F(Dictionary, EntriesFromACashReceiptLineAndTheirOffers) {
    QVector<itiranSet> clipboard;
    SlipEditor ed(ctx, clipboard);
    ctx.hand.FormMode = kSlipCashReceipt;
    ed.open(20240501);
    // On a cash receipt line, choosing counter account 12 first makes the description cell open
    // the description picker.
    ed.enterCell(1, ed.columnOf(QStringLiteral("aite")));
    ed.pickAccount(12);
    ASSERT_EQ(ed.enterCell(1, ed.columnOf(QStringLiteral("tekiyo"))).picker, Picker::Description);

    InputDialogModel dialog(ctx, ed.addDescriptionRequest());
    EXPECT_EQ(dialog.caption(), QStringLiteral("摘要編集"));
    EXPECT_EQ(dialog.label(0), QStringLiteral("摘要追加"));
    dialog.setField(0, QStringLiteral("売上 \"現金\""));
    dialog.enter(0);
    ASSERT_TRUE(dialog.closed() && dialog.confirmed());
    ed.finishDescriptionDialog(dialog);
    // The entry is stored with debit 1 and credit 12. The text's double quotes go in as a bound
    // parameter and must match exactly.
    EXPECT_EQ(
        ctx.books.db().count(
            QStringLiteral(
                "SELECT * FROM TekiyoTable WHERE Karikata=1 AND Kasikata=12 AND TekiyoName=?1"),
            {QStringLiteral("売上 \"現金\"")}),
        1);
    EXPECT_EQ(ed.descriptionGrid().cell(0, 0).text, QStringLiteral("売上 \"現金\""));

    // Escape after an earlier confirmed entry adds nothing.
    InputDialogModel escaped(ctx, ed.addDescriptionRequest());
    escaped.setField(0, QStringLiteral("取り消す"));
    escaped.escape();
    ed.finishDescriptionDialog(escaped);
    EXPECT_EQ(entryCount(), 1);

    // Offered on cash lines of counter account 12 and transfer lines debiting 1 or 12.
    dic.LoadAccountDescriptions(12);
    EXPECT_EQ(dic.entries().size(), 1);
    for (int debit : {1, 12}) {
        dic.LoadDescriptions(debit, 40, true);
        EXPECT_EQ(dic.entries().size(), 1) << debit;
    }
    // In transfer mode only the first account is matched, against either side of an entry. With
    // debit 2, the 1/12 entry is not offered, even though the credit is 12.
    dic.LoadDescriptions(2, 12, true);
    EXPECT_TRUE(dic.entries().isEmpty());

    // Correcting keeps the entry; deleting asks first.
    InputDialogModel correct(ctx, ed.correctDescriptionRequest(0, 0));
    EXPECT_EQ(correct.label(0), QStringLiteral("摘要訂正"));
    EXPECT_EQ(correct.field(0), QStringLiteral("売上 \"現金\""));
    correct.setField(0, QStringLiteral("売上"));
    correct.enter(0);
    ed.finishDescriptionDialog(correct);
    EXPECT_EQ(entryCount(), 1);
    EXPECT_EQ(ed.descriptionGrid().cell(0, 0).text, QStringLiteral("売上"));

    // With no answer queued, the prompter's reply leaves the row. Queuing Yes lets the second call
    // delete the row and clear the cell.
    ed.deleteDescription(0, 0);
    EXPECT_EQ(f.prompter.lastText(), QStringLiteral("削除してもいいですか"));
    EXPECT_EQ(f.prompter.prompts().last().caption, QStringLiteral("削除確認"));
    EXPECT_EQ(entryCount(), 1) << "No keeps the entry";
    f.prompter.push(Answer::Yes);
    ed.deleteDescription(0, 0);
    EXPECT_EQ(entryCount(), 0);
    EXPECT_FALSE(ed.descriptionCellHasEntry(0, 0));
}

TEST_F(Dictionary, RegisteringSelectedTextOfADescriptionCell) {
    QVector<itiranSet> clipboard;
    SlipEditor ed(ctx, clipboard);
    ctx.hand.FormMode = kSlipTransfer;
    ed.open(20240501);
    ed.enterCell(1, ed.columnOf(QStringLiteral("karikata")));
    ed.pickAccount(5);
    ed.enterCell(1, ed.columnOf(QStringLiteral("tekiyo")));
    add(5, 1, QStringLiteral("既存"));
    // The description cell is entered again after add(), so the editor's entries for account 5
    // include 既存 when the checks below run.
    ed.enterCell(1, ed.columnOf(QStringLiteral("tekiyo")));

    // Empty text and a text already in the list cannot be registered. A new text is registered
    // after a Yes and appears as the last entry.
    EXPECT_FALSE(ed.canRegisterSelection(QString()));
    EXPECT_FALSE(ed.canRegisterSelection(QStringLiteral("既存")));
    EXPECT_TRUE(ed.canRegisterSelection(QStringLiteral("新しい")));
    f.prompter.push(Answer::Yes);
    ASSERT_TRUE(ed.registerSelection(QStringLiteral("新しい")));
    EXPECT_EQ(f.prompter.lastText(), QStringLiteral("摘要辞書に登録しますか"));
    EXPECT_TRUE(f.prompter.prompts().last().caption.isEmpty());
    EXPECT_EQ(ed.dictionary().entries().last().TekiyoName, QStringLiteral("新しい"));
}

TEST_F(Dictionary, DescriptionModeDialog) {
    // With the last flag true and an empty first string, the dialog has one field and no button.
    InputDialogModel d(ctx, InputRequest{QString(), QStringLiteral("摘要追加"), QString(), true});
    EXPECT_EQ(d.fieldCount(), 1);
    EXPECT_FALSE(d.buttonVisible());
    EXPECT_EQ(d.windowHeight(24), 104);
    // Pressing Enter on an empty field warns and leaves the dialog open.
    d.enter(0);
    EXPECT_FALSE(d.closed());
    EXPECT_EQ(f.prompter.lastText(), QStringLiteral("入力がありません"));
    EXPECT_EQ(f.prompter.prompts().last().caption, QStringLiteral("確認"));
    // An entry holds 30 characters, full-width or not, and only characters with a Shift-JIS form.
    const QString refused[][2] = {
        {QString(31, QChar(0x3042)),
         QStringLiteral("摘要辞書の摘要が長すぎます（30文字まで、31文字あります）")},
        {QStringLiteral("お祝い🎉"),
         QStringLiteral("摘要辞書の摘要に使えない文字「🎉」(U+1F389) があります（Shift-JIS "
                        "にない文字は印刷できません）")},
    };
    // Each refused text leaves the dialog open and unconfirmed. SaveDescription throws DbError for
    // the same text, so storage enforces both limits as well.
    for (const auto& [text, message] : refused) {
        d.setField(0, text);
        d.enter(0);
        EXPECT_FALSE(d.confirmed());
        EXPECT_FALSE(d.closed());
        EXPECT_EQ(f.prompter.lastText(), message);
        EXPECT_THROW(SaveDescription(ctx, 0, 5, 7, text), DbError);
    }
    // Thirty characters, one fewer than the refused case, pass, land in HandOverText and can be
    // stored and queried.
    d.setField(0, QString(30, QChar(0x3042)));
    d.enter(0);
    EXPECT_TRUE(d.confirmed());
    EXPECT_EQ(ctx.hand.HandOverText, QString(30, QChar(0x3042)));
    add(5, 7, ctx.hand.HandOverText);
    dic.LoadDescriptions(5, 7, false);
    EXPECT_EQ(texts(), QStringList{QString(30, QChar(0x3042))});
}

TEST_F(Dictionary, SeveralValueModeDialog) {
    const QString env = QStringLiteral("環境");
    // One label: Enter asks; No keeps the dialog open.
    InputDialogModel one(ctx, InputRequest{env, QStringLiteral("科目名"), QString(), true});
    // A non-empty first string switches to several-value mode. A true last flag gives the 追加
    // caption and false gives 訂正.
    EXPECT_EQ(one.caption(), QStringLiteral("追加 "));
    one.setField(0, QStringLiteral("雑費"));
    // The first Enter only asks. Since no Yes is queued, the dialog stays open until the second
    // Enter.
    one.enter(0);
    EXPECT_EQ(f.prompter.lastText(), QStringLiteral("科目名を雑費追加 しますか"));
    EXPECT_FALSE(one.closed());
    f.prompter.push(Answer::Yes);
    one.enter(0);
    EXPECT_TRUE(one.closed());
    EXPECT_EQ(ctx.hand.HandOverText, QStringLiteral("雑費"));

    // Correcting starts with the current text.
    ctx.hand.HandOverText = QStringLiteral("旧名");
    InputDialogModel fix(ctx,
                         InputRequest{env, QStringLiteral("科目名"), ctx.hand.HandOverText, false});
    EXPECT_EQ(fix.caption(), QStringLiteral("訂正 "));
    EXPECT_EQ(fix.field(0), QStringLiteral("旧名"));
    // Escape leaves HandOverText at its value from before the dialog.
    fix.escape();
    EXPECT_EQ(ctx.hand.HandOverText, QStringLiteral("旧名")) << "Esc leaves the result as it was";

    // Two labels: the first is copied into an empty second; Enter walks to the button.
    InputDialogModel two(ctx,
                         InputRequest{env, QStringLiteral("科目サブ名,科目名"), QString(), true});
    EXPECT_TRUE(two.buttonVisible());
    EXPECT_FALSE(two.buttonEnabled());
    two.setField(0, QStringLiteral("旅費"));
    // Enter on a field returns the index of the next field. Enter on the last field returns -1
    // after a Yes, and the values come back joined by commas.
    EXPECT_EQ(two.enter(0), 1);
    EXPECT_EQ(two.field(1), QStringLiteral("旅費"));
    two.setField(1, QStringLiteral("交通費"));
    two.leaveField(0);
    EXPECT_EQ(two.field(1), QStringLiteral("交通費")) << "a filled second field is kept";
    f.prompter.push(Answer::Yes);
    EXPECT_EQ(two.enter(1), -1);
    EXPECT_EQ(f.prompter.lastText(),
              QStringLiteral("科目サブ名=旅費\r\n科目名=交通費\r\n追加しますか"));
    EXPECT_TRUE(two.closed());
    EXPECT_EQ(ctx.hand.HandOverText, QStringLiteral("旅費,交通費"));

    // Three labels: leaving the second copies it into the third; a comma would split a value.
    InputDialogModel three(ctx,
                           InputRequest{env, QStringLiteral("部門名,略称,略称2"), QString(), true});
    three.setField(0, QStringLiteral("本部"));
    // The comma in 本,部 is copied into the third field on leaving the second. Pressing the button
    // refuses the values, and HandOverText keeps the earlier 旅費,交通費 result.
    three.setField(1, QStringLiteral("本,部"));
    three.leaveField(1);
    EXPECT_EQ(three.field(2), QStringLiteral("本,部"));
    EXPECT_TRUE(three.buttonEnabled());
    three.pressButton();
    EXPECT_FALSE(three.closed());
    EXPECT_EQ(ctx.hand.HandOverText, QStringLiteral("旅費,交通費"));

    // A value with a character that has no Shift-JIS form is refused, naming its field.
    three.setField(1, QStringLiteral("本"));
    // 𠮷 lies outside the BMP, so it is stored as a surrogate pair. The message still names its
    // single code point and the label of its field.
    three.setField(2, QStringLiteral("𠮷野家"));
    three.pressButton();
    EXPECT_FALSE(three.closed());
    EXPECT_EQ(f.prompter.lastText(),
              QStringLiteral("略称2に使えない文字「𠮷」(U+20BB7) があります（Shift-JIS "
                             "にない文字は印刷できません）"));
    InputDialogModel emoji(ctx, InputRequest{env, QStringLiteral("科目名"), QString(), true});
    emoji.setField(0, QStringLiteral("雑費☕"));
    // Enter returns -1 here even though the value is refused and the dialog stays open, so -1
    // alone does not mean the dialog closed.
    EXPECT_EQ(emoji.enter(0), -1);
    EXPECT_FALSE(emoji.closed());
    EXPECT_TRUE(f.prompter.lastText().startsWith(QStringLiteral("科目名に使えない文字「☕」")));
}

} // namespace
