// The printed settlement statements: the header of every page (the era and year of the period,
// the title, the statement's name, the date text, the organisation), the rows and their rules,
// and a statement longer than a page.

#include "settlement_fixture.h"

#include "printing/core/compose.h"
#include "statements/core/settlement_print.h"

#include <gtest/gtest.h>

using namespace sora;
using soratest::ReportBooks;
namespace acc = soratest::acc;
namespace dept = soratest::dept;

TEST(SettlementPrint, HeaderOnEveryPageWithTheEraOfThePeriod) {
    ReportBooks b;
    b.ctx.Seti.FiscalYear = 6;
    b.ctx.Seti.OrgName1 = QStringLiteral("特定非営利活動法人 そらまめ");
    b.opening(acc::Cash, 1, 100000);
    b.opening(acc::NetAssets, 1, 100000);
    b.row(20240410, acc::Cash, acc::Fees, 30000, dept::Fees);

    EXPECT_EQ(SettlementDateText(b.ctx.Seti, 1), QStringLiteral("2025年03月31日現在"));
    EXPECT_EQ(SettlementDateText(b.ctx.Seti, 2), QStringLiteral("2024年04月01日～2025年03月31日"));
    EXPECT_EQ(SettlementFirstKind(b.ctx, 1), 99);
    EXPECT_EQ(SettlementFirstKind(b.ctx, 4), 1);

    PrepareSettlementPrint(b.ctx, 1, 99, SettlementDateText(b.ctx.Seti, 1));
    EXPECT_EQ(b.ctx.hand.ReportFamily, QStringLiteral("決算"));
    const ReportDocument doc = ComposeReport(b.ctx);
    // the balance sheet's 70-odd rows take two pages, each with the whole header
    ASSERT_EQ(doc.pageCount(), 2);
    EXPECT_TRUE(doc.pageNumbers);
    for (const Page& page : doc.pages) {
        for (const char* text : {"令和6年度", "全ての部門", "貸借対照表", "2025年03月31日現在",
                                 "特定非営利活動法人 そらまめ", "科　目・摘　要"})
            EXPECT_NE(FindText(page, QString::fromUtf8(text)), nullptr) << text;
        // the frame is closed at the bottom of every page
        bool bottom = false;
        for (const DrawOp& op : PageLines(page))
            bottom = bottom ||
                     (op.line.y1() == op.line.y2() && op.line.x1() == 200 && op.line.x2() == 1900);
        EXPECT_TRUE(bottom);
    }
    const QStringList first = PageTexts(doc.pages[0]);
    EXPECT_TRUE(first.contains(QStringLiteral("130,000")));
    const QStringList second = PageTexts(doc.pages[1]);
    EXPECT_TRUE(second.contains(QStringLiteral("  負債及び正味財産合計")));

    // the kind's settlement title; an earlier era; the budget's year text
    b.ctx.Seti.PeriodStart = 20180401;
    b.ctx.Seti.PeriodEnd = 20190331;
    PrepareSettlementPrint(b.ctx, 3, 2, QStringLiteral("2019年03月31日現在"), QStringLiteral("30"));
    const ReportDocument np = ComposeReport(b.ctx);
    ASSERT_EQ(np.pageCount(), 1);
    EXPECT_NE(FindText(np.pages[0], QStringLiteral("平成30年度")), nullptr);
    EXPECT_NE(FindText(np.pages[0], QStringLiteral("その他の事業会計")), nullptr);
    EXPECT_NE(FindText(np.pages[0], QStringLiteral("財産増減表")), nullptr);
    for (const QString& t : PageTexts(np.pages[0]))
        EXPECT_FALSE(t.startsWith(QStringLiteral("平成 "))) << t.toStdString();
}

TEST(SettlementPrint, UnderlineCodesRuleTheNamedColumns) {
    ReportBooks b;
    b.row(20240410, acc::Cash, acc::Fees, 30000, dept::Fees);
    b.row(20240420, acc::Travel, acc::Cash, 5000, dept::Admin);
    PrepareSettlementPrint(b.ctx, 2, 1, SettlementDateText(b.ctx.Seti, 2));
    const ReportDocument doc = ComposeReport(b.ctx);
    ASSERT_EQ(doc.pageCount(), 1);
    // "会費" (the fourth row, code "123"): one rule under all three amount columns at y + 65
    const int y = 610 + 2 * 45;
    bool ruled = false;
    for (const DrawOp& op : PageLines(doc.pages[0]))
        ruled = ruled || (op.line.y1() == y + 65 && op.line.x1() == 1050 && op.line.x2() == 1950);
    EXPECT_TRUE(ruled);
    EXPECT_NE(FindText(doc.pages[0], QStringLiteral("収支計算書")), nullptr);
}
