// The print hand-over values of a slip, read back through the composed slip page.

#include "slip_fixture.h"

#include "printing/core/compose.h"
#include "slips/core/slipprint.h"

#include <gtest/gtest.h>

using namespace sora;

namespace {

// Each test gets fresh books with caches loaded, so the accounts used by the cash lines resolve.
struct SlipPrint : ::testing::Test {
    soratest::BooksFixture f;
    AppContext& ctx = f.ctx;
    void SetUp() override { f.loadCaches(); }

    // Stores the pairs as lines of one cash slip, with descriptions 明細1, 明細2 and so on. The slip
    // date and today are both 20240610.
    int storeCashSlip(int kind, const QVector<std::pair<int, qint64>>& lines) {
        SlipLines slip;
        const int no = NewSlip(ctx, slip);
        for (int i = 0; i < lines.size(); ++i)
            slip[static_cast<size_t>(i)] = soratest::CashLine(ctx, lines[i].first, lines[i].second,
                                                              QStringLiteral("明細%1").arg(i + 1));
        SaveSlip(ctx, slip, no, kind, 20240610, 20240610);
        return no;
    }

    // Composes the report from the current hand-over values with a fixed today, expects exactly
    // one page and returns it.
    Page composedPage() {
        ComposeOptions options;
        options.today = QDate(2024, 6, 12);
        const ReportDocument doc = ComposeReport(ctx, options);
        EXPECT_EQ(doc.pageCount(), 1);
        return doc.pages.value(0);
    }
};

// The left edge of the text op equal to text, or -1.
int LeftOf(const Page& page, const QString& text) {
    const DrawOp* op = FindText(page, text);
    return op ? op->box.left() : -1;
}

// The hand-over text is the slip number, the stored kind (2 for this receipt) and the date, and
// the report family is 振替 even for a cash slip.
TEST_F(SlipPrint, ReceiptSlipPrintsItsTotalInTheAmountColumn) {
    const int no = storeCashSlip(kSlipCashReceipt, {{12, 3000}, {13, 12345}});
    ctx.hand.FormMode = kSlipCashPayment; // the slip form's kind is not the printed slip's
    ASSERT_TRUE(PrepareSlipPrint(ctx, no));
    EXPECT_EQ(ctx.hand.ReportFamily, QStringLiteral("振替"));
    EXPECT_EQ(ctx.hand.HandOverText, QStringLiteral("%1,2,20240610").arg(no));
    EXPECT_EQ(ctx.hand.FormMode, kSlipCashPayment);

    // The page shows the receipt title, the date, the counter account's name and each line's
    // description.
    const Page page = composedPage();
    const QStringList texts = PageTexts(page);
    EXPECT_TRUE(texts.contains(QStringLiteral("入金伝票")));
    EXPECT_TRUE(texts.contains(QStringLiteral("日付  2024年06月10日")));
    EXPECT_TRUE(texts.contains(FindAccount(ctx, 13)->KamokuName));
    EXPECT_TRUE(texts.contains(QStringLiteral("明細2")));
    // B5: 部門 270, 相手科目 270, 摘要 425, 金額 200 centred on 1820, so 金額 starts at 1292.
    EXPECT_EQ(LeftOf(page, QStringLiteral("3,000")), 1292);
    EXPECT_EQ(LeftOf(page, QStringLiteral("12,345")), 1292);
    // The total is 3000+12345 = 15345, printed in the same amount column as the lines.
    EXPECT_EQ(LeftOf(page, QStringLiteral("15,345")), 1292);
    // The label starts at 1292-425 = 867, the left edge of the description column.
    EXPECT_EQ(LeftOf(page, QStringLiteral("合計金額")), 867);
}

// A trashed slip, a number never used and 0 are all refused. Each refusal leaves the hand-over
// text as it was and sets no print lines.
TEST_F(SlipPrint, OnlyLiveSlipsPrint) {
    const int no = storeCashSlip(kSlipCashPayment, {{30, 800}});
    TrashSlip(ctx, no);
    ctx.hand.HandOverText = QStringLiteral("unchanged");
    for (int slip : {no, no + 1, 0})
        EXPECT_FALSE(PrepareSlipPrint(ctx, slip)) << slip;
    EXPECT_EQ(ctx.hand.HandOverText, QStringLiteral("unchanged"));
    EXPECT_TRUE(ctx.hand.SlipPrintLines.isEmpty());
}

// FillSlipPrint is given the lines directly, and slip 4 is never stored. The second line has an id
// and a deletion mark, so it must print blank: no description and a zero amount.
TEST_F(SlipPrint, LinesMarkedForDeletionPrintEmpty) {
    SlipLines lines;
    lines[0] = soratest::TransferLine(ctx, 12, 2, 5000, QStringLiteral("残る行"));
    lines[1] = soratest::TransferLine(ctx, 13, 2, 700, QStringLiteral("消える行"));
    lines[1].id = 99;
    lines[1].DeletedMark = true;
    FillSlipPrint(ctx, 4, kSlipTransfer, 20240701, lines);
    ASSERT_EQ(ctx.hand.SlipPrintLines.size(), kSlipLines);
    EXPECT_EQ(ctx.hand.SlipPrintLines[1].Tekiyou, QString());
    EXPECT_EQ(ctx.hand.SlipPrintLines[1].Kari_KingakuC, 0);

    const QStringList texts = PageTexts(composedPage());
    EXPECT_TRUE(texts.contains(QStringLiteral("残る行")));
    EXPECT_FALSE(texts.contains(QStringLiteral("消える行")));
    EXPECT_EQ(texts.count(QStringLiteral("5,000")), 4); // two columns, two totals
}

} // namespace
