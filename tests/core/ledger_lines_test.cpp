// The general ledger's lines: carried-forward balance, running balances, totals, department
// scopes, the account's direction, periods and the today label.

#include "ledger_fixture.h"

#include "books/core/dates.h"
#include "books/core/period.h"
#include "books/core/textutil.h"
#include "books_reports/core/ledger.h"
#include "printing/core/compose.h"

#include <gtest/gtest.h>

using namespace sora;
using soratest::LedgerFixture;

namespace {

// Lists the ids of the model's lines in order, for comparing against expected id vectors.
QVector<int> lineIds(const LedgerModel& m) {
    QVector<int> ids;
    for (const LedgerLine& l : m.lines())
        ids << l.id;
    return ids;
}

} // namespace

// The only row belongs to other accounts, so cash shows rows 0 and 1 only. There is no totals row,
// and printing is unavailable without lines.
TEST(LedgerLines, AccountWithoutRowsShowsOnlyTheCarriedForwardRow) {
    LedgerFixture f;
    f.opening(1, 1, 5000);
    f.ledgerRow(20240405, f.account("普通預金"), f.account("会費収入"), 700);
    LedgerModel m(f.ctx, f.clipboard);
    m.open(20240415);
    EXPECT_EQ(m.rowCount(), 2);
    EXPECT_EQ(m.totalsRow(), -1);
    EXPECT_EQ(m.cellText(1, 0), "前期残高");
    EXPECT_EQ(m.cellText(1, 8), "5,000");
    EXPECT_FALSE(m.printAvailable());

    // In simple-edit mode the input line and the totals row follow.
    f.ctx.Seti.SimpleEditMode = true;
    m.open(20240415);
    ASSERT_EQ(m.rowCount(), 4);
    EXPECT_TRUE(m.hasInputLine());
    EXPECT_EQ(m.cellText(2, 0), "");
    EXPECT_EQ(m.cellText(2, 8), "5,000");
    EXPECT_EQ(m.cellText(3, 5), "合計金額");
    EXPECT_EQ(m.cellText(3, 8), "0");
    EXPECT_EQ(m.currentRow(), 2);
}

// a is a debit of 500 giving 1000 + 500 = 1,500. Slip row b is a credit of 1800 giving -300. The
// trashed row and the May row stay out.
TEST(LedgerLines, RunningBalanceAndTotalsAsNetMovement) {
    LedgerFixture f;
    const int dues = f.account("会費収入");
    const int supplies = f.account("消耗品費");
    f.opening(1, 1, 1000);
    const int a = f.ledgerRow(20240405, 1, dues, 500, 0, QStringLiteral("会費"));
    const int b = f.row(20240410, supplies, 1, 1800, 0, 3, 3, QStringLiteral("文具"));
    f.row(20240411, supplies, 1, 99, 0, 4, 3, QString(), true); // in the slip trash
    f.ledgerRow(20240501, 1, dues, 10000);                      // next month

    LedgerModel m(f.ctx, f.clipboard);
    m.open(20240415);
    ASSERT_EQ(lineIds(m), (QVector<int>{a, b}));
    // Column 0 holds the id and column 1 the slip number, blank when the slip is 0.
    EXPECT_EQ(m.cellText(2, 0), QString::number(a));
    EXPECT_EQ(m.cellText(2, 1), "");
    EXPECT_EQ(m.cellText(2, 2), "4/5");
    EXPECT_EQ(m.cellText(2, 4), "経常収入\n会費収入");
    EXPECT_EQ(m.cellText(2, 6), "500");
    EXPECT_EQ(m.cellText(2, 7), "");
    EXPECT_EQ(m.cellText(2, 8), "1,500");
    EXPECT_EQ(m.cellText(3, 1), "3");
    EXPECT_EQ(m.cellText(3, 7), "1,800");
    EXPECT_EQ(m.cellText(3, 8), "-300");
    EXPECT_TRUE(m.negativeBalance(3));
    EXPECT_FALSE(m.negativeBalance(2));
    // The totals row: the period's movement, without the carried-forward balance.
    ASSERT_EQ(m.totalsRow(), 4);
    EXPECT_EQ(m.cellText(4, 5), "合計金額");
    EXPECT_EQ(m.cellText(4, 6), "500");
    EXPECT_EQ(m.cellText(4, 7), "1,800");
    EXPECT_EQ(m.cellText(4, 8), "-1,300");
    EXPECT_EQ(m.currentRow(), 3);

    // Month 2 carries the balance forward as "前月残高".
    ASSERT_TRUE(m.selectMonth(2));
    EXPECT_EQ(m.cellText(1, 0), "前月残高");
    EXPECT_EQ(m.openingBalance(), -300);
    EXPECT_EQ(m.cellText(2, 8), "9,700");
    EXPECT_EQ(m.cellText(3, 8), "10,000");
}

// For a credit-natured account, the balance runs 50 + 500 = 550, then 550 - 120 = 430. The totals
// row is 500 - 120 = 380.
TEST(LedgerLines, CreditNaturedAccountCountsCreditsMinusDebits) {
    LedgerFixture f;
    const int dues = f.account("会費収入");
    f.opening(dues, 1, 50);
    f.ledgerRow(20240405, 1, dues, 500);
    f.ledgerRow(20240406, dues, 1, 120);
    f.ctx.hand.LedgerAccountId = dues;
    LedgerModel m(f.ctx, f.clipboard);
    m.open(20240415);
    EXPECT_FALSE(m.debitNatured());
    EXPECT_EQ(m.accountText(), "経常収入 会費収入");
    EXPECT_EQ(m.cellText(1, 8), "50");
    EXPECT_EQ(m.cellText(2, 7), "500");
    EXPECT_EQ(m.cellText(2, 8), "550");
    EXPECT_EQ(m.cellText(3, 6), "120");
    EXPECT_EQ(m.cellText(3, 8), "430");
    EXPECT_EQ(m.cellText(4, 8), "380");
    EXPECT_EQ(m.cellText(2, 4), "流動資産\n現金");
}

// Cash on both sides yields one debit line of 900 with a credit of 0, and cash as its own counter
// account.
TEST(LedgerLines, RowWithTheAccountOnBothSidesIsListedOnceOnTheDebitSide) {
    LedgerFixture f;
    const int id = f.ledgerRow(20240405, 1, 1, 900);
    LedgerModel m(f.ctx, f.clipboard);
    m.open(20240415);
    ASSERT_EQ(lineIds(m), QVector<int>{id});
    EXPECT_EQ(m.lines().first().Kari_KingakuC, 900);
    EXPECT_EQ(m.lines().first().Kasi_KingakuC, 0);
    EXPECT_EQ(m.line(0).Aiteid, 1);
    EXPECT_EQ(m.cellText(2, 8), "900");
}

// A debit line shows the row's Kasi_KingakuC and a credit line its Kari_KingakuC, also on a row
// (of other making) whose two amounts differ.
TEST(LedgerLines, EachSideShowsTheAmountOfTheOtherColumn) {
    LedgerFixture f;
    const int in = f.ledgerRow(20240405, 1, f.account("会費収入"), 500);
    const int out = f.ledgerRow(20240406, f.account("会費収入"), 1, 300);
    // Raising Kari_KingakuC on both rows makes each row's two amounts differ. The debit line keeps
    // 500 from the untouched Kasi column; the credit line shows 300 + 1 = 301.
    f.ctx.books.db().exec(
        QStringLiteral(
            "UPDATE SiwakeTable SET Kari_KingakuC=Kari_KingakuC+1 WHERE id_No IN (?1, ?2)"),
        {in, out});
    LedgerModel m(f.ctx, f.clipboard);
    m.open(20240415);
    ASSERT_EQ(lineIds(m), (QVector<int>{in, out}));
    EXPECT_EQ(m.lines().at(0).Kari_KingakuC, 500);
    EXPECT_EQ(m.lines().at(1).Kasi_KingakuC, 301);
}

// Lines keep ids and amounts; their texts are read from the journal in batches when shown, in
// any order.
TEST(LedgerLines, LongLedgerShowsTheTextsOfEveryLine) {
    LedgerFixture f;
    const int dues = f.account("会費収入");
    const int supplies = f.account("消耗品費");
    // One transaction around the 450 inserts.
    f.ctx.books.db().exec(QStringLiteral("BEGIN"));
    QVector<int> ids;
    // Dates and ids out of step, so that the order by date and id is tested too.
    for (int i = 0; i < 450; ++i) {
        // Dates fall as ids rise. i = 0 gets 4/30 (449 % 30 = 29) and i = 449 gets 4/1. Two rows
        // in three are cash debits.
        const int date = 20240401 + (449 - i) % 30;
        const bool in = i % 3 != 0;
        ids << f.row(date, in ? 1 : supplies, in ? dues : 1, 10 + i, i % 2 ? 8 : 0, 1000 + i,
                     in ? 2 : 3, QStringLiteral("摘要%1").arg(i));
    }
    f.ctx.books.db().exec(QStringLiteral("COMMIT"));
    LedgerModel m(f.ctx, f.clipboard);
    m.open(20240415);
    ASSERT_EQ(m.lineCount(), 450);

    // No opening balance, so the expected balance starts at 0. k is the insertion index recovered
    // from the id.
    qint64 balance = 0;
    int lastDate = 0;
    int lastId = 0;
    for (int i = 0; i < m.lineCount(); ++i) {
        const itiranSet l = m.line(i);
        ASSERT_TRUE(l.Hizuke > lastDate || (l.Hizuke == lastDate && l.id > lastId)) << i;
        lastDate = l.Hizuke;
        lastId = l.id;
        const int k = static_cast<int>(ids.indexOf(l.id));
        const bool in = k % 3 != 0;
        EXPECT_EQ(l.Tekiyou, QStringLiteral("摘要%1").arg(k));
        EXPECT_EQ(l.DenNo, 1000 + k);
        EXPECT_EQ(l.FurikaeBetu, in ? 2 : 3);
        EXPECT_EQ(l.Aiteid, in ? dues : supplies);
        EXPECT_EQ(l.KariBumonid, k % 2 ? 8 : 0);
        EXPECT_EQ(l.Kari_KingakuC, in ? 10 + k : 0);
        EXPECT_EQ(l.Kasi_KingakuC, in ? 0 : 10 + k);
        balance += in ? 10 + k : -(10 + k);
        EXPECT_EQ(l.Zandaka, balance);
    }
    // Backwards through the grid.
    for (int row = m.rowOfLine(449); row >= 2; row -= 37) {
        const itiranSet l = m.line(m.lineIndex(row));
        EXPECT_EQ(m.cellText(row, 1), QString::number(l.DenNo));
        EXPECT_EQ(m.cellText(row, 5), l.Tekiyou);
        EXPECT_EQ(m.cellText(row, 8), MoneyText(true, l.Zandaka));
    }
    EXPECT_EQ(m.storedCount(), 450);
    EXPECT_EQ(m.cellText(m.totalsRow(), 8), MoneyText(true, balance));
}

// Busy days (many rows of the account on one date) keep the order of ids, whether their ids lie
// close together or far apart among other accounts' rows, on both sides.
TEST(LedgerLines, BusyDaysKeepTheOrderOfIds) {
    LedgerFixture f;
    const int dues = f.account("会費収入");
    const int supplies = f.account("消耗品費");
    f.ctx.books.db().exec(QStringLiteral("BEGIN"));
    QVector<int> ids;
    // A dense day: amounts falling and departments alternating, so that the account index gives
    // the rows in another order than their ids.
    for (int i = 0; i < 300; ++i) {
        const bool in = i % 4 != 0;
        ids << f.row(20240410, in ? 1 : supplies, in ? dues : 1, 5000 - i, i % 2 ? 8 : 0);
    }
    // A sparse day: each row of the account among rows of other accounts.
    for (int i = 0; i < 100; ++i) {
        ids << f.row(20240411, 1, dues, 900 - i, i % 3 ? 8 : 0);
        for (int k = 0; k < 5; ++k)
            f.row(20240411, supplies, dues, 1);
    }
    f.ctx.books.db().exec(QStringLiteral("COMMIT"));
    LedgerModel m(f.ctx, f.clipboard);
    m.open(20240415);
    // The lines must come out in exactly the insertion order of the cash rows.
    ASSERT_EQ(m.lineCount(), ids.size());
    for (int i = 0; i < m.lineCount(); ++i)
        EXPECT_EQ(m.line(i).id, ids[i]) << i;
}

TEST(LedgerLines, DepartmentScopes) {
    LedgerFixture f;
    const int dues = f.account("会費収入");
    const int supplies = f.account("消耗品費");
    // Opening balances: 1000 for kind 1 and 300 for kind 2.
    f.opening(1, 1, 1000);
    f.opening(1, 2, 300);
    // April
    f.ledgerRow(20240405, 1, dues, 500);        // no department: kind 1
    f.ledgerRow(20240410, 1, dues, 200, 8);     // kind 1, group 2, department group 1
    f.ledgerRow(20240412, supplies, 1, 50, 11); // kind 2
    // May
    const int r4 = f.ledgerRow(20240502, 1, dues, 70, 10);     // kind 1, group 2
    const int r5 = f.ledgerRow(20240503, 1, dues, 30, 9);      // kind 1, group 2, group 1
    const int r6 = f.ledgerRow(20240504, supplies, 1, 20, 18); // kind 2

    LedgerModel m(f.ctx, f.clipboard);
    m.open(20240415);
    ASSERT_TRUE(m.selectMonth(2));
    struct Case {
        int image;
        QString text;
        qint64 opening;
        QVector<int> ids;
    };
    // Expected May openings: 1000 + 300 + 500 + 200 - 50 = 1950 for all departments, 1000 + 500 +
    // 200 = 1700 for kind 1, and 300 - 50 = 250 for kind 2.
    const QVector<Case> cases{
        {99, QStringLiteral("全部門"), 1950, {r4, r5, r6}},
        {1, QStringLiteral("特定非営利活動に係る事業 (全て)"), 1700, {r4, r5}},
        {2, QStringLiteral("その他の事業 (全て)"), 250, {r6}},
        {12, QStringLiteral("事業収入・事業費 (全て)"), 1700, {r4, r5}},
        {101, QStringLiteral("地域支援事業"), 0, {r5}},
        {1009, QStringLiteral("子育て支援事業"), 0, {r5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        const int node = FindTreeNode(m.departmentNodes(), c.image);
        ASSERT_GE(node, 0);
        m.chooseDepartmentNode(node);
        EXPECT_EQ(m.scope().text, c.text);
        EXPECT_EQ(m.openingBalance(), c.opening);
        EXPECT_EQ(lineIds(m), c.ids);
    }
    // The department cell: kind name and department name.
    m.chooseDepartmentNode(FindTreeNode(m.departmentNodes(), 1009));
    EXPECT_EQ(m.cellText(2, 3), "特定非営利活動に係る事業\n子育て支援事業");
}

TEST(LedgerLines, FiscalYearStartingOnThe21st) {
    // The fiscal months run from the 21st to the 20th, so month 1 is 4/21–5/20 and takes only the
    // 5/20 row.
    LedgerFixture f(20240421, 20250420);
    const int first = f.ledgerRow(20240520, 1, f.account("会費収入"), 10);
    const int second = f.ledgerRow(20240521, 1, f.account("会費収入"), 20);
    LedgerModel m(f.ctx, f.clipboard);
    m.open(20240501);
    EXPECT_EQ(m.caption(), "今期 2024年04月21日～2024年05月20日");
    EXPECT_EQ(lineIds(m), QVector<int>{first});
    ASSERT_TRUE(m.selectMonth(2));
    EXPECT_EQ(m.range().from, 20240521);
    EXPECT_EQ(m.range().to, 20240620);
    EXPECT_EQ(lineIds(m), QVector<int>{second});
    // Month 2 opens at month 1's movement of 10.
    EXPECT_EQ(m.openingBalance(), 10);
    ASSERT_TRUE(m.selectMonth(12));
    EXPECT_EQ(m.caption(), "今期 2025年03月21日～2025年04月20日");
    ASSERT_TRUE(m.selectPeriod(PeriodKind::Next));
    EXPECT_EQ(m.caption(), "来期 2025年04月21日～2025年05月20日");
    ASSERT_TRUE(m.selectPeriod(PeriodKind::Year));
    EXPECT_EQ(m.caption(), "年間 2024年04月21日～2025年04月20日");
    EXPECT_EQ(m.cellText(1, 0), "前期残高");
    EXPECT_EQ(lineIds(m), (QVector<int>{first, second}));

    // The calendar of a fiscal month that spans two calendar months marks both firsts.
    ASSERT_TRUE(m.selectPeriod(PeriodKind::Current));
    // The period 4/21–5/20 has 30 days. Index 10 is 5/1, after the ten days 4/21–4/30. Only each
    // month's first day gets a month mark.
    const CalendarModel cal = BuildCalendar(20240421, 20240520, 20240501);
    EXPECT_EQ(cal.header, "2024年04月度");
    ASSERT_EQ(cal.days.size(), 30);
    EXPECT_EQ(cal.days.first().column, 0); // 2024-04-21 is a Sunday
    EXPECT_EQ(cal.days.first().monthMark, 4);
    EXPECT_EQ(cal.days.at(10).date, 20240501);
    EXPECT_EQ(cal.days.at(10).monthMark, 5);
    EXPECT_TRUE(cal.days.at(10).today);
    EXPECT_EQ(cal.days.at(10).hint, "2024年05月01日(水)");
    EXPECT_EQ(cal.days.at(1).monthMark, 0);
}

TEST(LedgerLines, TodayLabelSelectsTheMonthOfToday) {
    struct Case {
        int start;
        int end;
        int today;
        PeriodKind kind;
        int month; // 0: refused
    };
    // Month 0 means refused. 2025-06-15 is accepted as month 3 of the next period, while
    // 2025-07-01 and 2024-03-31 are refused. Feb 2025 is month 14 of a period starting 2024-01-01,
    // and 2025-04-15 is month 1 after a nine-month period.
    const QVector<Case> cases{
        {20240401, 20250331, 20240401, PeriodKind::Current, 1},
        {20240401, 20250331, 20250331, PeriodKind::Current, 12},
        {20240421, 20250420, 20240421, PeriodKind::Current, 1},
        {20240421, 20250420, 20250420, PeriodKind::Current, 12},
        {20240401, 20250331, 20250615, PeriodKind::Next, 3},
        {20240101, 20250331, 20250210, PeriodKind::Current, 14}, // a fifteen-month period
        {20240701, 20250331, 20250415, PeriodKind::Next, 1},     // a nine-month period
        {20240401, 20250331, 20250701, PeriodKind::Current, 0},
        {20240401, 20250331, 20240331, PeriodKind::Current, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.today);
        LedgerFixture f(c.start, c.end);
        LedgerModel m(f.ctx, f.clipboard);
        m.open(c.today);
        // Move away to month 5 first, so that a refused jump can be seen to stay on month 5.
        m.selectMonth(5);
        EXPECT_EQ(m.todayLabel(), QStringLiteral("今日:") + DateText(c.today, "年月日"));
        const bool moved = m.gotoToday();
        EXPECT_EQ(moved, c.month > 0);
        if (c.month > 0) {
            EXPECT_EQ(m.periodBar().kind(), c.kind);
            EXPECT_EQ(m.periodBar().month(), c.month);
            EXPECT_TRUE(f.prompter.prompts().isEmpty());
        } else {
            EXPECT_EQ(m.periodBar().month(), 5);
            EXPECT_EQ(f.prompter.lastText(), "範囲外です,今日の日付に移動できませんでした。");
        }
    }
}

TEST(LedgerLines, FixedPeriodRefusesPeriodButtons) {
    LedgerFixture f;
    // A fixed period refuses the period buttons with a question, but months can still change.
    f.ctx.hand.LedgerPeriodFixed = true;
    LedgerModel m(f.ctx, f.clipboard);
    m.open(20240415);
    EXPECT_FALSE(m.selectPeriod(PeriodKind::Year));
    EXPECT_EQ(f.prompter.lastText(), "変更は出来ません");
    EXPECT_EQ(f.prompter.prompts().last().caption, "確認");
    EXPECT_EQ(m.periodBar().kind(), PeriodKind::Current);
    EXPECT_TRUE(m.selectMonth(3)); // months still change
}

TEST(LedgerLines, PrintHandOverHoldsWhatTheScreenShows) {
    LedgerFixture f;
    f.opening(1, 1, 1000);
    f.ledgerRow(20240405, 1, f.account("会費収入"), 500, 0, QStringLiteral("会費, 4月"));
    f.ledgerRow(20240406, f.account("消耗品費"), 1, 200);
    LedgerModel m(f.ctx, f.clipboard);
    m.open(20240415);
    ASSERT_TRUE(m.printAvailable());
    // The hand-over holds the scope and account text joined by a comma, the opening of 1000, and
    // totals of 500, 200 and 500 - 200 = 300. The last line's balance is 1000 + 500 - 200 = 1300.
    PrepareLedgerPrint(f.ctx, m);
    const HandOver& h = f.ctx.hand;
    EXPECT_EQ(h.ReportFamily, "元帳");
    EXPECT_EQ(h.HandOverText, "全部門,流動資産 現金");
    EXPECT_EQ(h.LedgerPrintOpening, 1000);
    EXPECT_EQ(h.LedgerPrintTotals, (QStringList{"500", "200", "300"}));
    EXPECT_EQ(h.PrintPeriod.from, 20240401);
    EXPECT_EQ(h.PrintPeriod.to, 20240430);
    ASSERT_EQ(h.LedgerPrintLines.size(), 2);
    EXPECT_EQ(h.LedgerPrintLines.at(1).Zandaka, 1300);
    EXPECT_EQ(ComposeReport(f.ctx).pages.size(), 1);
}
