// The printed layouts of the books and monthly statements, read back from the composed pages.

#include "core/print_fixture.h"
#include "printing/core/compose.h"
#include "printing/core/layouts.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>

using namespace sora;

namespace {

ReportDocument Compose(const HandOver& hand) {
    ComposeOptions options;
    options.today = printfixture::Today();
    return ComposeReport(hand, printfixture::Seti(), options);
}

// The box of the first text op equal to text on page, or an empty rect.
QRect BoxOf(const Page& page, const QString& text) {
    const DrawOp* op = FindText(page, text);
    return op ? op->box : QRect();
}

// Every box of a text equal to text on page, in drawing order.
QVector<QRect> BoxesOf(const Page& page, const QString& text) {
    QVector<QRect> boxes;
    for (const DrawOp& op : page.ops)
        if (op.kind == DrawOp::Kind::Text && op.text == text)
            boxes.append(op.box);
    return boxes;
}

QVector<QRect> Rects(const Page& page) {
    QVector<QRect> rects;
    for (const DrawOp& op : page.ops)
        if (op.kind == DrawOp::Kind::Rect)
            rects.append(op.box);
    return rects;
}

} // namespace

QT_BEGIN_NAMESPACE
inline void PrintTo(const QRect& r, std::ostream* os) {
    *os << "QRect(" << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height() << ")";
}
inline void PrintTo(const QPoint& p, std::ostream* os) {
    *os << "(" << p.x() << ", " << p.y() << ")";
}
inline void PrintTo(const QLine& l, std::ostream* os) {
    *os << "QLine(" << l.x1() << ", " << l.y1() << ", " << l.x2() << ", " << l.y2() << ")";
}
QT_END_NAMESPACE

TEST(PrintLayouts, UnknownFamiliesAndKindsComposeNothing) {
    const std::pair<QString, int> empty[] = {{QString(), 0},
                                             {QStringLiteral("損益"), 1},
                                             {QStringLiteral("月次"), 0},
                                             {QStringLiteral("月次"), 5},
                                             {QStringLiteral("決算"), 11}};
    for (const auto& [family, mode] : empty) {
        HandOver h = printfixture::Journal(3);
        h.ReportFamily = family;
        h.FormMode = mode;
        EXPECT_TRUE(Compose(h).isEmpty()) << family.toStdString() << " " << mode;
    }
    HandOver slip = printfixture::Slip(1);
    slip.HandOverText = QStringLiteral("12,,20241105"); // no slip kind
    EXPECT_TRUE(Compose(slip).isEmpty());
}

TEST(PrintLayouts, LedgerOf22LinesFitsOnePageAndThe23rdOpensPage2) {
    const ReportDocument one = Compose(printfixture::Ledger(22));
    ASSERT_EQ(one.pageCount(), 1);
    EXPECT_EQ(one.caption, QStringLiteral("元帳印刷"));
    EXPECT_TRUE(one.pageNumbers);
    EXPECT_EQ(one.pageNumberLeft, 50);
    const Page& p = one.pages[0];
    EXPECT_EQ(p.setup, (PageSetup{PaperSize::A4, false}));
    EXPECT_EQ(BoxOf(p, QStringLiteral("前繰越金額")), QRect(750, 452, 425, 30));
    EXPECT_EQ(BoxOf(p, QStringLiteral("1,250,000")), QRect(1720, 452, 250, 30));
    EXPECT_EQ(BoxOf(p, QStringLiteral("元  帳")), QRect(0, 130, 2100, 50));
    // The print date's box is as wide as the widest date ("印刷日 2000年12月28日").
    EXPECT_EQ(BoxOf(p, QStringLiteral("印刷日 2024年11月5日")), QRect(1585, 280, 315, 30));
    EXPECT_EQ(BoxOf(p, QStringLiteral("2024年04月01日～2025年03月31日")),
              QRect(100, 330, 2050, 30));
    // Line ids: the first row 20 below the header's line, then one row every 100.
    EXPECT_EQ(BoxOf(p, QStringLiteral("101")), QRect(100, 530, 85, 25));
    EXPECT_EQ(BoxOf(p, QStringLiteral("122")), QRect(100, 2630, 85, 25));
    // Zero debit or credit prints nothing; the balance always prints.
    const itiranSet first = printfixture::Ledger(1).LedgerPrintLines[0];
    EXPECT_EQ(BoxOf(p, QStringLiteral("156,000")), QRect(1230, 540, 245, 30));
    EXPECT_EQ(BoxOf(p, MoneyText(true, first.Zandaka)).topLeft(), QPoint(1730, 540));
    const QStringList totals = printfixture::Ledger(22).LedgerPrintTotals;
    EXPECT_EQ(BoxOf(p, totals[0]), QRect(1220, 2715, 245, 30));
    EXPECT_EQ(BoxesOf(p, totals[2]).last(), QRect(1720, 2715, 245, 30));

    const HandOver h23 = printfixture::Ledger(23);
    const ReportDocument two = Compose(h23);
    ASSERT_EQ(two.pageCount(), 2);
    const Page& p1 = two.pages[0];
    const Page& p2 = two.pages[1];
    EXPECT_FALSE(PageTexts(p1).contains(QStringLiteral("123")));
    EXPECT_FALSE(PageTexts(p1).contains(h23.LedgerPrintTotals[0]));
    EXPECT_EQ(BoxOf(p2, QStringLiteral("前ﾍﾟｰｼﾞ繰越金額")), QRect(750, 452, 425, 30));
    EXPECT_EQ(BoxOf(p2, MoneyText(true, h23.LedgerPrintLines[21].Zandaka)),
              QRect(1720, 452, 250, 30));
    EXPECT_EQ(BoxOf(p2, QStringLiteral("123")), QRect(100, 530, 85, 25));
    EXPECT_EQ(BoxOf(p2, h23.LedgerPrintTotals[1]), QRect(1470, 615, 245, 30));
    EXPECT_TRUE(FindText(p2, QStringLiteral("特定非営利活動法人 そらまめ子ども食堂")));

    // Frame of the last page: the outer and the amount columns' lines close under the totals,
    // the others stop at the last row's line; the full page's lines all stop at its last row.
    auto verticalAt = [](const Page& page, int x) {
        QVector<QLine> runs;
        for (const DrawOp& op : PageLines(page))
            if (op.line.x1() == x && op.line.x2() == x)
                runs.append(op.line);
        return runs;
    };
    EXPECT_EQ(verticalAt(p2, 100), (QVector<QLine>{QLine(100, 380, 100, 655)}));
    EXPECT_EQ(verticalAt(p2, 1240), (QVector<QLine>{QLine(1240, 380, 1240, 655)}));
    EXPECT_EQ(verticalAt(p2, 185),
              (QVector<QLine>{QLine(185, 380, 185, 432), QLine(185, 495, 185, 595)}));
    EXPECT_EQ(verticalAt(p1, 1740), (QVector<QLine>{QLine(1740, 380, 1740, 2695)}));
    EXPECT_EQ(verticalAt(p1, 1240),
              (QVector<QLine>{QLine(1240, 380, 1240, 432), QLine(1240, 495, 1240, 2695)}));
}

TEST(PrintLayouts, LedgerLabelsAndTheEmptyList) {
    // A period that does not start at the fiscal start carries the month's balance.
    EXPECT_TRUE(FindText(Compose(printfixture::Ledger(1, 20240501)).pages[0],
                         QStringLiteral("前月繰越金額")));

    HandOver empty = printfixture::Ledger(0);
    empty.LedgerPrintLines = {itiranSet{}};
    empty.LedgerPrintTotals = {QStringLiteral("0"), QStringLiteral("0"),
                               QStringLiteral("1,250,000")};
    const ReportDocument doc = Compose(empty);
    ASSERT_EQ(doc.pageCount(), 1);
    const QStringList texts = PageTexts(doc.pages[0]);
    EXPECT_TRUE(texts.contains(QStringLiteral("前繰越金額")));
    EXPECT_EQ(texts.count(QStringLiteral("1,250,000")), 1); // the carried amount, no totals
    EXPECT_FALSE(texts.contains(QStringLiteral("0")));
}

TEST(PrintLayouts, SlipsPrintTheirTotalsInTheAmountColumns) {
    // Receipt slip on B5: columns 部門 270, 相手科目 270, 摘要 425, 金額 200 centred on 1820.
    const ReportDocument receipt = Compose(printfixture::Slip(2));
    ASSERT_EQ(receipt.pageCount(), 1);
    const Page& r = receipt.pages[0];
    EXPECT_EQ(r.setup, (PageSetup{PaperSize::B5, false}));
    EXPECT_EQ(BoxOf(r, QStringLiteral("入金伝票")), QRect(0, 130, 1820, 50));
    EXPECT_EQ(BoxOf(r, QStringLiteral("23,480")), QRect(1292, 405, 195, 30));
    EXPECT_EQ(BoxOf(r, QStringLiteral("28,640")), QRect(1292, 1205, 195, 30));
    EXPECT_EQ(BoxOf(r, QStringLiteral("合計金額")), QRect(867, 1207, 425, 25));
    EXPECT_EQ(BoxOf(r, QStringLiteral("日付  2024年11月05日")).topLeft(), QPoint(327, 280));
    // Two-line cells: the kind (or category) name above the department (or account) name.
    EXPECT_EQ(BoxOf(r, QStringLiteral("事業部門")).topLeft(), QPoint(337, 385));
    EXPECT_EQ(BoxOf(r, QStringLiteral("子ども食堂事業")).topLeft(), QPoint(337, 425));
    EXPECT_EQ(BoxOf(r, QStringLiteral("食材費")).topLeft(), QPoint(607, 425));

    // Transfer slip on A4: the total under both amount columns.
    const ReportDocument transfer = Compose(printfixture::Slip(1));
    const Page& t = transfer.pages[0];
    EXPECT_EQ(t.setup, (PageSetup{PaperSize::A4, false}));
    EXPECT_EQ(BoxOf(t, QStringLiteral("振替伝票")), QRect(0, 130, 2100, 50));
    QVector<QPoint> totals;
    for (const DrawOp& op : t.ops)
        if (op.text == QStringLiteral("28,640"))
            totals.append(op.box.topLeft());
    EXPECT_EQ(totals, (QVector<QPoint>{QPoint(502, 1207), QPoint(1667, 1207)}));
    EXPECT_EQ(BoxOf(t, QStringLiteral("合計金額")).left(), 232 + 740);
    EXPECT_EQ(PageTexts(t).count(QStringLiteral("流動資産")), 3); // credit account, three lines

    // A total beyond 64 bits says so instead of printing a wrong figure.
    HandOver huge = printfixture::Slip(2);
    huge.SlipPrintLines[0].Kasi_KingakuC = std::numeric_limits<qint64>::max();
    EXPECT_EQ(BoxOf(Compose(huge).pages[0], QStringLiteral("桁あふれ")),
              QRect(1292, 1205, 195, 30));
}

TEST(PrintLayouts, JournalBookLeavesRepeatedDatesAndSlipsOpen) {
    const ReportDocument doc = Compose(printfixture::Journal(35));
    ASSERT_EQ(doc.pageCount(), 2);
    // Thirty rows on page 1, five on page 2; the box follows the rows.
    EXPECT_EQ(Rects(doc.pages[0]).first(), QRect(200, 350, 1725, 80 * 30 + 50));
    EXPECT_EQ(Rects(doc.pages[1]).first(), QRect(200, 350, 1725, 80 * 5 + 50));
    EXPECT_TRUE(FindText(doc.pages[1], QStringLiteral("ページ 2")));
    // Three rows a date: a date is printed once per run (and again at the top of page 2).
    EXPECT_EQ(PageTexts(doc.pages[0]).count(QStringLiteral("2024/")), 10);
    EXPECT_EQ(PageTexts(doc.pages[1]).count(QStringLiteral("2024/")), 2);
    // The line above a row starts after the columns it repeats.
    std::set<std::pair<int, int>> starts; // (y, x) of the horizontal lines at row tops
    for (const DrawOp& op : PageLines(doc.pages[0]))
        if (op.line.y1() == op.line.y2())
            starts.insert({op.line.y1(), op.line.x1()});
    EXPECT_TRUE(starts.count({400, 200})); // first row: new date
    EXPECT_TRUE(starts.count({480, 380})); // same date, same slip
    EXPECT_TRUE(starts.count({560, 290})); // same date, new slip
    EXPECT_TRUE(starts.count({640, 200})); // new date
}

TEST(PrintLayouts, AnnualListContinuesTwoBlocksAPage) {
    const ReportDocument doc = Compose(printfixture::AnnualList(53));
    ASSERT_EQ(doc.pageCount(), 3);
    EXPECT_EQ(doc.pages[0].setup, (PageSetup{PaperSize::A4, true}));
    EXPECT_EQ(Rects(doc.pages[0]), (QVector<QRect>{QRect(200, 400, 100 + 190 * 13, 740),
                                                   QRect(200, 1190, 100 + 190 * 13, 740)}));
    EXPECT_EQ(Rects(doc.pages[2]), (QVector<QRect>{QRect(200, 400, 290, 740)}));
    // The last grid column ("合計") heads the last block, on one line.
    EXPECT_TRUE(BoxesOf(doc.pages[2], QStringLiteral("合計")).contains(QRect(305, 420, 185, 30)));
    EXPECT_EQ(BoxOf(doc.pages[0], QStringLiteral("事業費")), QRect(0, 150, 2970, 50));
    // Row titles and a value cell of the second block.
    EXPECT_EQ(BoxOf(doc.pages[0], QStringLiteral("4月")).topLeft(), QPoint(200, 498));
    EXPECT_EQ(Compose(printfixture::AnnualList(52)).pageCount(), 2);
}

TEST(PrintLayouts, AggregationListOf8ColumnsPrints7And1) {
    const ReportDocument doc = Compose(printfixture::AggregationList(8));
    ASSERT_EQ(doc.pageCount(), 2);
    const int tableHeight = 31 * 60 + 100; // header, 30 days and the total row
    EXPECT_EQ(Rects(doc.pages[0]),
              (QVector<QRect>{QRect(150, 400, 100 + 240 * 7, tableHeight - 10)}));
    EXPECT_EQ(Rects(doc.pages[1]), (QVector<QRect>{QRect(150, 400, 100 + 240, tableHeight - 10)}));
    // The eighth column ("合計") heads page 2 only.
    EXPECT_TRUE(BoxesOf(doc.pages[1], QStringLiteral("合計")).contains(QRect(255, 406, 235, 30)));
    for (const QRect& box : BoxesOf(doc.pages[0], QStringLiteral("合計")))
        EXPECT_EQ(box.left(), 155); // the total row's title only
    EXPECT_EQ(Compose(printfixture::AggregationList(7)).pageCount(), 1);
}

TEST(PrintLayouts, ListByAccountChoosesItsColumnsAndBreaksPages) {
    const ReportDocument summary = Compose(printfixture::ByAccount(true, 5));
    EXPECT_EQ(Rects(summary.pages[0]).first(), QRect(210, 410, 1680, 50));
    EXPECT_EQ(BoxOf(summary.pages[0], QStringLiteral("科目名")).topLeft(), QPoint(210, 425));

    const ReportDocument list = Compose(printfixture::ByAccount(false, 27));
    ASSERT_EQ(list.pageCount(), 1);
    // (2100 - 1735) / 2 = 182.5 rounds to even.
    EXPECT_EQ(Rects(list.pages[0]).first(), QRect(182, 410, 1735, 50));
    EXPECT_EQ(BoxOf(list.pages[0], QStringLiteral("伝No")).topLeft(), QPoint(182, 425));
    EXPECT_EQ(BoxOf(list.pages[0], QStringLiteral("10")), QRect(182, 485, 85, 30));
    EXPECT_EQ(Compose(printfixture::ByAccount(false, 28)).pageCount(), 2);
}

TEST(PrintLayouts, TrialBalanceAndMonthlyStatements) {
    const ReportDocument trial = Compose(printfixture::TrialBalance(44)); // 45 rows with totals
    ASSERT_EQ(trial.pageCount(), 1);
    EXPECT_EQ(BoxOf(trial.pages[0], QStringLiteral("残高試算表")), QRect(0, 130, 2100, 50));
    EXPECT_EQ(BoxOf(trial.pages[0], QStringLiteral("科目1")).topLeft(), QPoint(165 + 660 + 5, 465));
    EXPECT_EQ(Compose(printfixture::TrialBalance(45)).pageCount(), 2);

    const ReportDocument bs = Compose(printfixture::Monthly(1));
    ASSERT_EQ(bs.pageCount(), 1);
    const Page& p = bs.pages[0];
    EXPECT_TRUE(FindText(p, QStringLiteral("貸借対照表")));
    EXPECT_EQ(BoxOf(p, QStringLiteral("    普通預金")).topLeft(), QPoint(235, 615));
    EXPECT_EQ(BoxOf(p, QStringLiteral("1,468,955")), QRect(1030, 615, 275, 30));
    // Underlines by code, but not under the first and the last row.
    std::set<std::pair<int, int>> underlines; // (x, y) of 280-wide lines
    for (const DrawOp& op : PageLines(p))
        if (op.line.y1() == op.line.y2() && op.line.dx() == 280)
            underlines.insert({op.line.x1(), op.line.y1()});
    EXPECT_EQ(underlines, (std::set<std::pair<int, int>>{{1030, 660}, {1030, 710}, {1590, 710}}));
    bool closed = false; // the page's end line under the table
    for (const DrawOp& op : PageLines(p))
        closed = closed || (op.line == QLine(230, 760, 1870, 760) && op.pen == 2);
    EXPECT_TRUE(closed);

    EXPECT_TRUE(FindText(Compose(printfixture::Monthly(2)).pages[0], QStringLiteral("収支計算書")));
    EXPECT_EQ(Compose(printfixture::Monthly(1, 50)).pageCount(), 2);
}

namespace {

ReportDocument ComposeOn(const HandOver& hand, QDate today) {
    ComposeOptions options;
    options.today = today;
    return ComposeReport(hand, printfixture::Seti(), options);
}

// The texts drawn with their box's left edge at x between y0 and y1, top to bottom, joined.
QString CellText(const Page& page, int x, int y0, int y1) {
    QString text;
    for (const DrawOp& op : page.ops)
        if (op.kind == DrawOp::Kind::Text && op.box.left() == x && op.box.top() >= y0 &&
            op.box.top() < y1)
            text += op.text;
    return text;
}

QStringList ClippedTexts(const Page& page) {
    QStringList texts;
    for (const DrawOp& op : page.ops)
        if (op.kind == DrawOp::Kind::Text && op.clipped)
            texts.append(op.text);
    return texts;
}

const QString kLongKind = QStringLiteral("事業部門（子ども食堂・学習支援・配食）");
const QString kLongName = QStringLiteral("子ども食堂・学習支援事業部門"); // 14 characters
const QString kLongDescription =
    QStringLiteral("子ども食堂第3回 食材購入（青果店・精肉店・乾物店）と会場費、ボランティア"
                   "交通費・会場設営備品の立替精算 26年12月分");

} // namespace

TEST(PrintLayouts, PrintDateFitsItsBoxOnTheWidestDates) {
    const QString date = QStringLiteral("印刷日 2026年12月13日");
    struct Case {
        const char* report;
        HandOver hand;
        int right; // the box's right edge stays where it was
    };
    const Case cases[] = {
        {"ledger", printfixture::Ledger(3), 50 + 1550 + 300},
        {"trial balance", printfixture::TrialBalance(5), 165 + 1300 + 300},
        {"monthly statement", printfixture::Monthly(2), 230 + 1300 + 300},
        {"figures by account", printfixture::ByAccount(true, 3), 210 + 1200 + 300},
        {"figures by account (rows)", printfixture::ByAccount(false, 3), 182 + 1200 + 300},
    };
    for (const Case& c : cases) {
        const Page page = ComposeOn(c.hand, QDate(2026, 12, 13)).pages.value(0);
        const DrawOp* op = FindText(page, date);
        ASSERT_TRUE(op) << c.report;
        EXPECT_FALSE(op->clipped) << c.report;
        EXPECT_EQ(op->box.left() + op->box.width(), c.right) << c.report;
        EXPECT_GE(op->box.width(), FixedPitchMeasurer().textWidth(date, kGothicFace, 30));
    }
}

TEST(PrintLayouts, DepartmentsAndAccountsAreNeverCut) {
    // Slip: the department stays whole under a kind name shortened with "…".
    HandOver slip = printfixture::Slip(1);
    slip.SlipPrintLines[0].KariBumonBunName = kLongKind;
    slip.SlipPrintLines[0].KariBumonName = QStringLiteral("会費");
    slip.SlipPrintLines[1].KariBumonBunName = kLongKind;
    slip.SlipPrintLines[1].KariBumonName = kLongName;
    slip.SlipPrintLines[2].KariName = QStringLiteral("ボランティア活動保険料（年額）"); // 15
    const Page s = Compose(slip).pages[0];
    EXPECT_EQ(ClippedTexts(s), QStringList());
    const int x = 232 + 10; // the department column of the A4 transfer slip
    const QString first = CellText(s, x, 380, 460);
    EXPECT_TRUE(first.endsWith(QStringLiteral("…会費"))) << first.toStdString();
    EXPECT_TRUE(first.startsWith(QStringLiteral("事業部門"))) << first.toStdString();
    EXPECT_TRUE(CellText(s, x, 460, 540).endsWith(kLongName));
    EXPECT_TRUE(CellText(s, x + 470, 540, 620).endsWith(QStringLiteral("保険料（年額）")));

    // Ledger: the same for its department and account columns.
    HandOver ledger = printfixture::Ledger(2);
    ledger.LedgerPrintLines[0].KariBumonBunName = kLongKind;
    ledger.LedgerPrintLines[0].KariBumonName = kLongName;
    ledger.LedgerPrintLines[1].AiteBunName = QStringLiteral("その他の事業費（子ども食堂）");
    ledger.LedgerPrintLines[1].AiteName = QStringLiteral("ボランティア活動保険料");
    const Page l = Compose(ledger).pages[0];
    EXPECT_EQ(ClippedTexts(l), QStringList());
    EXPECT_TRUE(CellText(l, 50 + 305 + 15, 515, 615).endsWith(kLongName));
    const QString account = CellText(l, 50 + 535 + 15, 615, 715);
    EXPECT_TRUE(account.endsWith(QStringLiteral("…ボランティア活動保険料")))
        << account.toStdString();

    // Journal book: the grid's two-line cells.
    HandOver journal = printfixture::Journal(2);
    ReportGrid g;
    g.appendRow(journal.PrintGrids[0].row(0));
    QStringList row = journal.PrintGrids[0].row(1);
    row[2] = kLongKind + QStringLiteral("\n会費");
    g.appendRow(row);
    journal.PrintGrids = {g};
    const Page j = Compose(journal).pages[0];
    EXPECT_EQ(ClippedTexts(j), QStringList());
    EXPECT_TRUE(CellText(j, 200 + 180 + 5, 400, 480).endsWith(QStringLiteral("…会費")));
}

TEST(PrintLayouts, LongDescriptionsAreSetSmallerNotCut) {
    ASSERT_EQ(CharCount(kLongDescription), 60);
    HandOver slip = printfixture::Slip(2);
    slip.SlipPrintLines[0].Tekiyou = kLongDescription;
    HandOver ledger = printfixture::Ledger(1);
    ledger.LedgerPrintLines[0].Tekiyou = kLongDescription;
    HandOver journal = printfixture::Journal(1);
    ReportGrid g;
    g.appendRow(journal.PrintGrids[0].row(0));
    QStringList row = journal.PrintGrids[0].row(1);
    row[5] = kLongDescription;
    g.appendRow(row);
    journal.PrintGrids = {g};
    struct Case {
        const char* report;
        HandOver hand;
        int x, y0, y1; // the description cell
    };
    const Case cases[] = {
        {"receipt slip", slip, 327 + 540 + 10, 380, 460},
        {"ledger", ledger, 50 + 765 + 15, 515, 595},
        {"journal", journal, 200 + 1020 + 5, 400, 480},
    };
    for (const Case& c : cases) {
        const Page page = Compose(c.hand).pages[0];
        // Lines break at spaces, which do not start or end a line.
        EXPECT_EQ(CellText(page, c.x, c.y0, c.y1).remove(QLatin1Char(' ')),
                  QString(kLongDescription).remove(QLatin1Char(' ')))
            << c.report;
        EXPECT_EQ(ClippedTexts(page), QStringList()) << c.report;
    }
}

TEST(PrintLayouts, WideAmountsAreSetSmallerNotCut) {
    HandOver ledger = printfixture::Ledger(2);
    itiranSet& l = ledger.LedgerPrintLines[1];
    l.Kari_KingakuC = 9999999999999; // 13 digits, the largest amount of a line
    l.Kasi_KingakuC = 0;
    l.Zandaka = -12345678901234; // 14 digits
    ledger.LedgerPrintTotals[2] = MoneyText(true, l.Zandaka);
    const Page p = Compose(ledger).pages[0];
    EXPECT_EQ(ClippedTexts(p), QStringList());
    for (const QString& amount :
         {QStringLiteral("9,999,999,999,999"), QStringLiteral("-12,345,678,901,234")}) {
        const DrawOp* op = FindText(p, amount);
        ASSERT_TRUE(op) << amount.toStdString();
        EXPECT_LT(op->fontHeight, 30);
        EXPECT_GE(op->fontHeight, layouts::kMinFontHeight);
    }
    // Still right-aligned on the right edge of its column.
    EXPECT_EQ(BoxesOf(p, QStringLiteral("-12,345,678,901,234")).first().right(),
              BoxOf(p, QStringLiteral("1,406,000")).right());

    HandOver slip = printfixture::Slip(1);
    slip.SlipPrintLines[0].Kari_KingakuC = slip.SlipPrintLines[0].Kasi_KingakuC = 9999999999999;
    const Page s = Compose(slip).pages[0];
    EXPECT_EQ(ClippedTexts(s), QStringList());
    EXPECT_TRUE(FindText(s, QStringLiteral("9,999,999,999,999")));
    EXPECT_TRUE(FindText(s, QStringLiteral("10,000,000,005,159"))); // the total
}
