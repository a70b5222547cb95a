// The journal book: the month's rows, merged cells, kind marks, slip commands, and the
// conversion of ticked ledger rows into one transfer slip.

#include "ledger_fixture.h"
#include "slip_fixture.h"

#include "books_reports/core/journalbook.h"

#include <gtest/gtest.h>

using namespace sora;
using soratest::LedgerFixture;

namespace {

// Looks up the dues and supplies accounts by name once, so each test can post rows to them by id.
struct JournalFixture : LedgerFixture {
    int dues = account(QStringLiteral("会費収入"));
    int supplies = account(QStringLiteral("消耗品費"));
};

// True only when a merge starts at exactly this row and column and covers exactly this many rows;
// a longer or shorter run at the same start does not match.
bool hasSpan(const JournalBookModel& m, int row, int column, int rows) {
    for (const ReportGrid::Span& s : m.merges())
        if (s.row == row && s.column == column && s.rowSpan == rows)
            return true;
    return false;
}

} // namespace

// Row 0 is the caption row, followed by the six April rows; the May ledger row stays out. So
// rowCount is 7 while loadedCount is 6. The row without a debit account still counts as loaded,
// but it is shown unfilled and has no date.
TEST(JournalBook, MonthListWithMergedCellsAndKindMarks) {
    JournalFixture f;
    f.row(20240404, 1, f.dues, 1000, 8, 2, 2, QStringLiteral("会費"), false, 1);
    f.row(20240404, 1, f.dues, 2000, 0, 2, 2, QString(), false, 2);
    f.ledgerRow(20240405, f.supplies, 1, 300);
    f.ledgerRow(20240406, f.supplies, 1, 400);
    f.row(20240406, f.supplies, 1, 500, 0, 1, 3);
    f.row(20240407, 0, 1, 999, 0, 5, 1); // no debit account: an empty row
    f.ledgerRow(20240501, f.supplies, 1, 1);

    JournalBookModel m(f.ctx);
    m.open();
    EXPECT_EQ(m.caption(), "仕訳日記帳 今期 2024年04月01日～2024年04月30日");
    ASSERT_EQ(m.rowCount(), 7);
    EXPECT_EQ(m.loadedCount(), 6);
    EXPECT_EQ(m.cellText(0, 7), "振替");
    EXPECT_EQ(m.cellText(1, 0), "2024/04/04");
    EXPECT_EQ(m.cellText(1, 1), "2");
    EXPECT_EQ(m.cellText(1, 2), "特定非営利活動に係る事業\nまちづくり推進事業");
    EXPECT_EQ(m.cellText(1, 3), "流動資産\n現金");
    EXPECT_EQ(m.cellText(1, 4), "経常収入\n会費収入");
    EXPECT_EQ(m.cellText(1, 6), "1,000");
    // The second line of slip 2 has department 0, so its department cell stays empty.
    EXPECT_EQ(m.cellText(2, 2), "");
    EXPECT_EQ(m.cellText(3, 1), "");
    EXPECT_EQ(m.cellText(1, 7), "入金\n伝票");
    EXPECT_EQ(m.cellText(3, 7), "直接\n入力");
    EXPECT_EQ(m.cellText(5, 7), "出金\n伝票");
    // Ledger rows come before the slips of their date.
    EXPECT_EQ(m.cellText(4, 6), "400");
    // Row 5 is slip 1 on 6 April. It follows the ledger row of the same date at row 4.
    EXPECT_EQ(m.cellText(5, 1), "1");
    EXPECT_FALSE(m.record(6).filled);
    EXPECT_EQ(m.cellText(6, 0), "");

    // Runs of dates and, separately, of slip numbers: consecutive ledger rows share one cell
    // even across dates.
    EXPECT_TRUE(hasSpan(m, 1, 0, 2));
    // Expected spans: dates 4 April (rows 1–2) and 6 April (rows 4–5); slip 2 (rows 1–2); and the
    // two slip-less ledger rows 3–4, which merge even though their dates differ. The unfilled row
    // 6 adds nothing, which gives four spans.
    EXPECT_TRUE(hasSpan(m, 4, 0, 2));
    EXPECT_TRUE(hasSpan(m, 1, 1, 2));
    EXPECT_TRUE(hasSpan(m, 3, 1, 2));
    EXPECT_EQ(m.merges().size(), 4);

    // Kinds 0 to 3 map in turn to black, grey text, blue and red.
    const QVector<std::pair<int, JournalKindMark::Colour>> colours{
        {0, JournalKindMark::Colour::Black},
        {1, JournalKindMark::Colour::GreyText},
        {2, JournalKindMark::Colour::Blue},
        {3, JournalKindMark::Colour::Red}};
    for (const auto& [kind, colour] : colours)
        EXPECT_EQ(KindMarkOf(kind).colour, colour) << kind;

    // Printing hands over the report family, the period text and a single grid with all seven
    // rows, caption row included.
    PrepareJournalPrint(f.ctx, m);
    EXPECT_EQ(f.ctx.hand.ReportFamily, "仕訳日記帳");
    EXPECT_EQ(f.ctx.hand.HandOverText, "2024年04月01日～2024年04月30日");
    ASSERT_EQ(f.ctx.hand.PrintGrids.size(), 1);
    EXPECT_EQ(f.ctx.hand.PrintGrids.first().rowCount(), 7);
}

// Rows stored in any order come in date, slip number, line and id order; the printed grid holds
// the same texts as the cells.
TEST(JournalBook, RowOrderAndPrintedGrid) {
    JournalFixture f;
    const QString text = QStringLiteral("消耗品 購入");
    f.row(20240510, f.supplies, 1, 50, 0, 9, 1, text, false, 2);
    f.row(20240510, f.supplies, 1, 40, 0, 9, 1, text, false, 1);
    f.row(20240510, f.supplies, 1, 30, 0, 3, 1, text, false, 1);
    const int later = f.ledgerRow(20240510, f.supplies, 1, 20);
    f.row(20240502, f.supplies, 1, 10, 0, 12, 3);
    f.ledgerRow(20240510, f.supplies, 1, 21);
    f.ledgerRow(20240601, f.supplies, 1, 1);

    JournalBookModel m(f.ctx);
    // Month 2 of the current period starting 1 April is May.
    m.open(PeriodKind::Current, 2);
    EXPECT_EQ(m.range().from, 20240501);
    ASSERT_EQ(m.rowCount(), 7);
    const QStringList amounts{"10", "20", "21", "30", "40", "50"};
    for (int row = 1; row <= 6; ++row)
        EXPECT_EQ(m.cellText(row, 6), amounts.at(row - 1)) << row;
    EXPECT_EQ(m.record(2).id, later);
    EXPECT_EQ(m.cellText(4, 5), text);
    EXPECT_EQ(m.record(6).Kingaku, 50);
    // Row 7 and column 8 lie outside the grid, so both read as empty text.
    EXPECT_EQ(m.cellText(7, 0), ""); // outside the grid
    EXPECT_EQ(m.cellText(1, 8), "");

    const ReportGrid& g = m.grid();
    ASSERT_EQ(g.rowCount(), m.rowCount());
    for (int row = 0; row < m.rowCount(); ++row)
        for (int c = 0; c < JournalBookModel::kColumns; ++c)
            EXPECT_EQ(g.cell(row, c), m.cellText(row, c)) << row << "," << c;
    EXPECT_EQ(g.spans.size(), m.merges().size());
    EXPECT_EQ(g.columnKeys, JournalBookModel::ColumnKeys());

    // A month the bar does not offer keeps month 1.
    JournalBookModel first(f.ctx);
    // Month 13 does not exist in a twelve-month bar, so the model falls back to month 1.
    first.open(PeriodKind::Current, 13);
    EXPECT_EQ(first.range().from, 20240401);
}

TEST(JournalBook, EmptyMonthShowsOneEmptyRowAndNoConversion) {
    JournalFixture f;
    JournalBookModel m(f.ctx);
    m.open();
    // A month with no rows still shows the caption row and one unfilled row, and conversion stays
    // disabled.
    EXPECT_EQ(m.rowCount(), 2);
    EXPECT_FALSE(m.record(1).filled);
    EXPECT_FALSE(m.conversionCommandEnabled());
}

TEST(JournalBook, TickRules) {
    JournalFixture f;
    // Rows 1–11 are eleven slip-less ledger rows on 5 April. Row 12 is slip 3 on the same date,
    // and row 13 is a ledger row on 6 April, giving 14 rows with the caption.
    for (int i = 0; i < 11; ++i)
        f.ledgerRow(20240405, f.supplies, 1, 10 + i);
    f.row(20240405, f.supplies, 1, 500, 0, 3, 1);
    f.ledgerRow(20240406, f.supplies, 1, 7);
    JournalBookModel m(f.ctx);
    m.open();
    ASSERT_EQ(m.rowCount(), 14);
    EXPECT_FALSE(m.toggleTick(1)); // not in conversion mode
    m.startConversion();
    EXPECT_TRUE(m.inConversion());
    // While converting, both the conversion command and the new-slip command are turned off.
    EXPECT_FALSE(m.conversionCommandEnabled());
    EXPECT_FALSE(m.newSlipEnabled());
    EXPECT_FALSE(m.toggleTick(0)); // caption row

    EXPECT_FALSE(m.toggleTick(12)); // a slip row
    EXPECT_EQ(f.prompter.lastText(), "伝票Noがない行を選択してください");
    for (int row = 1; row <= 10; ++row)
        ASSERT_TRUE(m.toggleTick(row));
    EXPECT_EQ(m.tickCount(), 10);
    EXPECT_TRUE(m.saveVisible());
    EXPECT_FALSE(m.printEnabled());

    f.prompter.clear();
    // Row 13 is refused for its date with a message, even though ten ticks are already present. So
    // the date check runs before the limit check.
    EXPECT_FALSE(m.toggleTick(13)); // another date is refused first, even with ten ticks
    EXPECT_EQ(f.prompter.lastText(), "違う日付は選択できません");
    EXPECT_EQ(f.prompter.prompts().last().caption, "確認");
    // Row 11 is refused silently because ten ticks is the limit.
    EXPECT_FALSE(m.toggleTick(11)); // an eleventh tick
    EXPECT_EQ(m.tickCount(), 10);

    // While ticks wait, the period and month stay and closing asks.
    EXPECT_FALSE(m.selectMonth(2));
    EXPECT_EQ(f.prompter.lastText(), "編集中です月の変更ができません");
    EXPECT_FALSE(m.selectPeriod(PeriodKind::Next));
    EXPECT_EQ(f.prompter.lastText(), "編集中です期間の変更ができません");
    EXPECT_FALSE(m.canClose());
    EXPECT_EQ(f.prompter.lastText(), "編集をキャンセルしますか");
    EXPECT_EQ(f.prompter.prompts().last().defaultAnswer, Answer::No);

    EXPECT_TRUE(m.toggleTick(10)); // unticking is always possible
    EXPECT_EQ(m.tickCount(), 9);
    // No answer was pushed, so the prompt's No default applies and the ticks stay.
    EXPECT_FALSE(m.cancelConversion()); // No
    EXPECT_EQ(f.prompter.lastText(), "編集を破棄しますか");
    EXPECT_EQ(f.prompter.prompts().last().defaultAnswer, Answer::No);
    f.prompter.push(Answer::Yes);
    EXPECT_TRUE(m.cancelConversion());
    EXPECT_EQ(m.tickCount(), 0);
    EXPECT_FALSE(m.inConversion());
}

TEST(JournalBook, ConversionGivesTickedRowsOneNewSlipNumber) {
    JournalFixture f;
    // Slip 7 is trashed but still counts, so the converted rows get slip 8.
    f.row(20240401, 1, f.dues, 5, 0, 7, 2, QString(), true); // slip 7 lies in the trash
    const int a = f.row(20240405, f.supplies, 1, 300, 0, 0, 0, QStringLiteral("a"), false, 0);
    const int b = f.ledgerRow(20240405, f.supplies, 1, 400);
    const int c = f.ledgerRow(20240405, f.supplies, 1, 500);
    JournalBookModel m(f.ctx);
    m.open();
    m.startConversion();
    ASSERT_TRUE(m.toggleTick(1));
    ASSERT_TRUE(m.toggleTick(2));
    // With No answered, nothing is written, and no row carries slip 8 yet.
    EXPECT_FALSE(m.saveConversion()); // No
    EXPECT_EQ(f.prompter.lastText(), "チェックされたデータを新規振替伝票にしますか");
    EXPECT_EQ(soratest::Journal(f.ctx, QStringLiteral("DenNo=8")).size(), 0);

    f.prompter.push(Answer::Yes);
    ASSERT_TRUE(m.saveConversion());
    const QVector<soratest::JournalRow> slip = soratest::SlipRows(f.ctx, 8);
    ASSERT_EQ(slip.size(), 2);
    for (const soratest::JournalRow& r : slip) {
        EXPECT_EQ(r.FurikaeBetu, 1);
        EXPECT_EQ(r.GyoNo, 0);
        EXPECT_TRUE(r.id == a || r.id == b);
    }
    EXPECT_EQ(soratest::Journal(f.ctx, QStringLiteral("id_No=?1"), {c}).first().DenNo, 0);
    EXPECT_FALSE(m.inConversion());
    EXPECT_EQ(m.cellText(2, 1), "8");
}

TEST(JournalBook, SlipCommandsUseTheOpener) {
    JournalFixture f;
    f.row(20240405, 1, f.dues, 1000, 0, 4, 2);
    f.row(20240406, 1, f.dues, 1000, 0, 9, 2, QString(), true);
    JournalBookModel m(f.ctx);
    m.open();
    // The view, copy and new-slip commands stay disabled until an opener is set.
    EXPECT_FALSE(m.viewEnabled(1)); // no slip form registered
    QVector<HandOver> seen;
    bool changed = false;
    m.setSlipOpener([&](AppContext& ctx) {
        seen << ctx.hand;
        return changed;
    });
    ASSERT_TRUE(m.viewEnabled(1));
    // View passes form mode 2 with slip 4 and its date. It returns what the opener returns, which
    // here is false.
    EXPECT_FALSE(m.viewSlip(1));
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen.last().FormMode, 2);
    EXPECT_EQ(seen.last().SlipOpenNo, 4);
    EXPECT_EQ(seen.last().SlipCopyNo, 0);
    EXPECT_EQ(seen.last().SlipOpenDate, 20240405);
    changed = true;
    // Copying passes slip number 10, one above the trashed slip 9, and returns true because the
    // opener now reports a change.
    EXPECT_TRUE(m.copySlip(1));
    EXPECT_EQ(seen.last().SlipCopyNo, 10);
    ASSERT_TRUE(m.selectMonth(2));
    // A new slip uses form mode 1 with no slip number and is dated on the first day of the
    // selected month, here 1 May.
    EXPECT_TRUE(m.openNewSlip());
    EXPECT_EQ(seen.last().FormMode, 1);
    EXPECT_EQ(seen.last().SlipOpenNo, 0);
    EXPECT_EQ(seen.last().SlipOpenDate, 20240501);
    f.ctx.Seti.DataEditable = false;
    EXPECT_FALSE(m.newSlipEnabled());
}

// A first year of nine months: 来期 month 1 is the month after the period end, and a new slip
// from there is dated on its first day.
TEST(JournalBook, NewSlipOfTheNextPeriodAfterANineMonthYear) {
    LedgerFixture f(20240701, 20250331);
    f.row(20250410, 1, f.account(QStringLiteral("会費収入")), 1000, 0, 4, 2);
    JournalBookModel m(f.ctx);
    // The period ends on 31 March 2025, so month 1 of 来期 is April 2025.
    m.open(PeriodKind::Next, 1);
    EXPECT_EQ(m.caption(), QStringLiteral("仕訳日記帳 来期 2025年04月01日～2025年04月30日"));
    EXPECT_EQ(m.periodBar().monthCaptions().first(), QStringLiteral("4月"));
    ASSERT_EQ(m.rowCount(), 2); // the caption row and the slip of 10 April
    EXPECT_EQ(m.cellText(1, 0), "2025/04/10");
    QVector<HandOver> seen;
    m.setSlipOpener([&](AppContext& ctx) {
        seen << ctx.hand;
        return false; // nothing saved
    });
    m.openNewSlip();
    ASSERT_EQ(seen.size(), 1);
    // The new slip is dated on the first day of that month, 1 April 2025.
    EXPECT_EQ(seen.last().SlipOpenDate, 20250401);
}
