// Layouts of the general ledger and the slip.

#include "books/core/dates.h"
#include "books/core/textutil.h"
#include "printing/core/layouts.h"

namespace sora::layouts {

namespace {

// General ledger geometry, relative to L and T.
constexpr int kLedgerL = 50;
constexpr int kLedgerT = 30;
// Each start is the previous start plus that column's width, e.g. 305 + 210 = 535.
constexpr int kLedgerWidths[] = {85, 85, 85, 210, 230, 425, 250, 250, 250};
constexpr int kLedgerStarts[] = {50, 135, 220, 305, 535, 765, 1190, 1440, 1690};
constexpr int kLedgerEdge = 1935;
// Rows start at 485 and every 100 below, so the 22nd starts at 2585 and its line lies at T + 2665.
constexpr int kLedgerLinesPerPage = 22;
constexpr int kLedgerRowPitch = 100;
// The header ends with its line at 465; every row starts 20 below the line above it.
constexpr int kLedgerFirstRow = 485;

// x of vertical line i (0..9: the column starts and the right edge).
int LedgerVerticalX(int i) {
    // For example, i = 6 gives 50 + 1190 = 1240, and i = 9 gives 1985, the right end of the header
    // band.
    return kLedgerL + (i < 9 ? kLedgerStarts[i] : kLedgerEdge);
}

// Draws the organisation lines, the title, the print date and the header items, then the shaded
// band of column titles. Below the band goes the carried row: the label and the carried amount,
// which may not reach left of the balance column's line + 5.
void LedgerHeader(PageComposer& pc, const Input& in, const QString& label, qint64 carried) {
    const int L = kLedgerL;
    const int T = kLedgerT;
    OrgLine(pc, L + 50, T + 120, in.seti.OrgName1, 32);
    OrgLine(pc, L + 50, T + 165, in.seti.OrgName2, 32);
    // The title is centred across the full 2100 width, not the table.
    pc.DrawTextGo(0, T + 100, false, QStringLiteral("元  帳"), 1, 50, 2100, 0);
    PrintDate(pc, L + 1850, T + 250,
              QStringLiteral("印刷日 ") + JapaneseDateText(IntFromDate(in.today)));
    pc.DrawTextGo(L + 50, T + 250, false, QStringLiteral("部門別  ") + HeaderItem(in.hand, 1), 0,
                  30, 1500, 0);
    pc.DrawTextGo(L + 50, T + 300, false, QStringLiteral("科目別  ") + HeaderItem(in.hand, 2), 0,
                  30, 1500, 0);
    const QString period = DateText(in.hand.PrintPeriod.from, QStringLiteral("年月日")) +
                           QStringLiteral("～") +
                           DateText(in.hand.PrintPeriod.to, QStringLiteral("年月日"));
    // The period is centred on the same y as the 科目別 line, which is drawn left-aligned.
    pc.DrawTextGo(L + 50, T + 300, false, period, 1, 30, 2050, 0);
    // A filled band from T + 350 to T + 400, drawn with pen 2, behind the nine column titles.
    pc.SikakuGo(L + 50, T + 350, 1, 2, kLedgerEdge - L, 50);
    const QStringList titles =
        QStringLiteral("id,伝No,日付,部門,科目,摘要,借方,貸方,残高").split(',');
    for (int c = 0; c < 9; ++c)
        pc.DrawTextGo(L + kLedgerStarts[c], T + 365, false, titles[c], 1, 25, kLedgerWidths[c], 0);
    pc.HLineGo(L + 50, kLedgerEdge - 50, 1, T + 465);
    pc.DrawTextGo(L + 700, T + 422, false, label, 1, 30, 425, 0);
    AmountText(pc, L + 1670, T + 422, MoneyText(true, carried), 30, 250, LedgerVerticalX(8) + 5);
}

// y is the row's top: ids, slip numbers and dates at y + 15, the name and 摘要 boxes from y (70
// high), amounts at y + 25, and the row's line at y + 80.
void LedgerRow(PageComposer& pc, const itiranSet& line, int y) {
    const int T = kLedgerT;
    auto x = [](int c) { return kLedgerL + kLedgerStarts[c]; };
    auto w = [](int c) { return kLedgerWidths[c]; };
    pc.DrawTextGo(x(0), T + y + 15, false, QString::number(line.id), 1, 25, w(0), 0);
    // The slip number cell stays blank unless DenNo is positive.
    if (line.DenNo > 0)
        pc.DrawTextGo(x(1), T + y + 15, false, QString::number(line.DenNo), 1, 25, w(1), 0);
    pc.DrawTextGo(x(2), T + y + 15, false, MonthDayText(line.Hizuke), 1, 25, w(2), 0);
    NameCell(pc, x(3) + 15, T + y, w(3) - 20, 25, 70, line.KariBumonBunName, line.KariBumonName);
    NameCell(pc, x(4) + 15, T + y, w(4) - 20, 25, 70, line.AiteBunName, line.AiteName);
    FitText(pc, x(5) + 15, T + y, w(5) - 20, 70, 25, line.Tekiyou);
    // The amount box starts 10 left of the column and is w − 5 wide. It may not reach left of the
    // column's line + 5: for column 6 that means 1230..1475, limited at 1245.
    AmountText(pc, x(6) - 10, T + y + 25, MoneyText(false, line.Kari_KingakuC), 30, w(6) - 5,
               x(6) + 5);
    AmountText(pc, x(7) - 10, T + y + 25, MoneyText(false, line.Kasi_KingakuC), 30, w(7) - 5,
               x(7) + 5);
    AmountText(pc, x(8) - 10, T + y + 25, MoneyText(true, line.Zandaka), 30, w(8) - 5, x(8) + 5);
    pc.HLineGo(kLedgerL + 50, kLedgerEdge - 50, 2, T + y + 80);
}

// Verticals of a page; fullRun(i) tells which lines run through the carried-amount row.
template <typename FullRun>
void LedgerVerticals(PageComposer& pc, int bottomFull, int bottomOthers, FullRun fullRun) {
    // Lines that fullRun picks run from the band top to bottomFull. The others stop at T + 402 and
    // start again at the header line T + 465, leaving the carried row open. The outer two use pen
    // 3.
    const int T = kLedgerT;
    for (int i = 0; i < 10; ++i) {
        const int pen = (i == 0 || i == 9) ? 3 : 1;
        const int x = LedgerVerticalX(i);
        if (fullRun(i)) {
            pc.VLineGo(x, T + 350, pen, T + bottomFull);
        } else {
            pc.VLineGo(x, T + 350, pen, T + 402);
            pc.VLineGo(x, T + 465, pen, T + bottomOthers);
        }
    }
}

} // namespace

namespace {

// The general ledger: 22 lines a page; every page but the first carries the balance of the page
// before it.
class LedgerPages : public PagedLayout {
public:
    // Keeps a reference to the hand-over's lines, so the hand-over must outlive the layout.
    explicit LedgerPages(const Input& in) : in_(in), lines_(in.hand.LedgerPrintLines) {}

    void Start(PageComposer& pc) const override {
        pc.SetPageSetup(PageSetup{PaperSize::A4, false});
        pc.SetCaption(QStringLiteral("元帳印刷"));
        pc.SetPageNumbers(true, kLedgerL);
        pc.SetFontName(kGothicFace);
    }

    // The first page is number 0 and starts at row 0, carrying the opening balance.
    PageStart First() const override { return PageStart{0, 0, in_.hand.LedgerPrintOpening}; }

    // Works out the next page's start without drawing by counting printed lines (id > 0) exactly
    // as Draw does. If the two counts differed, pages would start at different rows. With 30
    // printed lines, page 0 ends after the 22nd, and from there only 8 remain, so the answer is
    // nullopt.
    std::optional<PageStart> Next(const PageStart& at) const override {
        int i = at.row;
        qint64 carried = at.carried;
        for (int onPage = 0; onPage < kLedgerLinesPerPage; ++i) {
            if (i >= lines_.size())
                return std::nullopt;
            if (lines_[i].id <= 0)
                continue;
            carried = lines_[i].Zandaka;
            ++onPage;
        }
        if (nextLine(i) < 0)
            return std::nullopt;
        return PageStart{at.number + 1, i, carried};
    }

    std::optional<PageStart> Draw(PageComposer& pc, const PageStart& at) const override {
        // Later pages say 前ﾍﾟｰｼﾞ繰越金額. The first page says 前繰越金額 when printing from the period's
        // start, and 前月繰越金額 otherwise.
        QString label = at.number > 0 ? QStringLiteral("前ﾍﾟｰｼﾞ繰越金額")
                        : in_.seti.PeriodStart == in_.hand.PrintPeriod.from
                            ? QStringLiteral("前繰越金額")
                            : QStringLiteral("前月繰越金額");
        qint64 carried = at.carried;
        LedgerHeader(pc, in_, label, carried);

        int y = kLedgerFirstRow;
        int onPage = 0;
        bool anyLine = false;
        int r = at.row;
        for (; onPage < kLedgerLinesPerPage && r < lines_.size(); ++r) {
            const itiranSet& line = lines_[r];
            // Lines with id ≤ 0 are neither drawn nor counted toward the 22.
            if (line.id <= 0)
                continue;
            LedgerRow(pc, line, y);
            carried = line.Zandaka;
            y += kLedgerRowPitch;
            ++onPage;
            anyLine = true;
        }
        // A full page with more to come gets no totals. Its verticals end at y − 20, the last
        // row's line: after 22 rows y is 2685, so they end at T + 2665.
        if (onPage == kLedgerLinesPerPage && nextLine(r) >= 0) {
            LedgerVerticals(pc, y - 20, y - 20, [](int i) { return i == 0 || i == 8 || i == 9; });
            return PageStart{at.number + 1, r, carried};
        }
        // With no printed line, only the header has been drawn; the page gets no verticals and no
        // totals.
        if (!anyLine)
            return std::nullopt;

        const int T = kLedgerT;
        // On the last page, the outer lines and the three amount columns go on into a 60-high
        // totals row; the others stop at the last row's line.
        LedgerVerticals(pc, y + 40, y - 20, [](int i) { return i == 0 || i >= 6; });
        pc.HLineGo(kLedgerL + 50, kLedgerEdge - 50, 2, T + y + 40);
        const QStringList& totals = in_.hand.LedgerPrintTotals;
        // Each total box starts 20 left of its column start (1190, 1440, 1690). A missing total is
        // drawn as an empty string.
        const int totalX[] = {1170, 1420, 1670};
        for (int i = 0; i < 3; ++i)
            AmountText(pc, kLedgerL + totalX[i], T + y, totals.value(i), 30, 245,
                       LedgerVerticalX(6 + i) + 5);
        return std::nullopt;
    }

private:
    // The index of the first printed line from i on; -1 when none is left.
    int nextLine(int i) const {
        // Skips lines with id ≤ 0, the same test Draw and Next use.
        for (; i < lines_.size(); ++i)
            if (lines_[i].id > 0)
                return i;
        return -1;
    }

    // A copy of Input, whose references still point to the caller's hand-over and settings.
    const Input in_;
    const QVector<itiranSet>& lines_;
};

} // namespace

std::unique_ptr<PagedLayout> GeneralLedger(const Input& in) {
    return std::make_unique<LedgerPages>(in);
}

namespace {

// key picks what a cell draws, and width is the column's width in 0.1 mm.
struct SlipColumn {
    QString key;
    int width;
    QString title;
};

} // namespace

void Slip(PageComposer& pc, const Input& in) {
    // Header item 2 picks the slip: 1 振替, 2 入金, 3 出金. Text that is not a number gives 0, and then
    // no page is begun at all.
    const int kind = HeaderItem(in.hand, 2).trimmed().toInt();
    if (kind < 1 || kind > 3)
        return; // no slip kind: nothing to print

    QVector<SlipColumn> columns;
    int pageWidth = 2100;
    // 振替 has six columns on A4; 入金 and 出金 have four on B5, which is 1820 wide.
    if (kind == 1) {
        columns = {{QStringLiteral("bumon"), 270, QStringLiteral("部門")},
                   {QStringLiteral("karikingaku"), 200, QStringLiteral("借方金額")},
                   {QStringLiteral("kari"), 270, QStringLiteral("借方科目")},
                   {QStringLiteral("tekiyo"), 425, QStringLiteral("摘  要")},
                   {QStringLiteral("kasi"), 270, QStringLiteral("貸方科目")},
                   {QStringLiteral("kasikingaku"), 200, QStringLiteral("貸方金額")}};
        pc.SetPageSetup(PageSetup{PaperSize::A4, false});
    } else {
        columns = {{QStringLiteral("bumon"), 270, QStringLiteral("部門")},
                   {QStringLiteral("aite"), 270, QStringLiteral("相手科目")},
                   {QStringLiteral("tekiyo"), 425, QStringLiteral("摘  要")},
                   {QStringLiteral("kasikingaku"), 200, QStringLiteral("金額")}};
        pageWidth = 1820;
        pc.SetPageSetup(PageSetup{PaperSize::B5, false});
    }
    QVector<int> xs;
    int W = 0;
    for (const SlipColumn& col : columns) {
        xs.append(W);
        W += col.width;
    }
    // The table is centred. For 振替, W = 1635 gives L = 232; for the others, W = 1165 gives L =
    // (1820 − 1165) / 2 = 327.
    const int L = (pageWidth - W) / 2;
    const int T = 30;
    for (int& x : xs)
        x += L;

    pc.SetFontName(kGothicFace);
    // Begun after SetPageSetup, so the first page takes the slip's paper size.
    pc.BeginDoc();
    const QString title =
        QStringLiteral("振替,入金,出金").split(',')[kind - 1] + QStringLiteral("伝票");
    pc.DrawTextGo(0, T + 100, false, title, 1, 50, pageWidth, 0);
    // The print date is right-aligned to end 300 before the page's right edge.
    pc.DrawTextGo(0, T + 150, false,
                  QStringLiteral("印刷日 ") +
                      DateText(IntFromDate(in.today), QStringLiteral("年月日")),
                  2, 30, pageWidth - 300, 0);
    pc.DrawTextGo(L, T + 200, false, QStringLiteral("伝票No  ") + HeaderItem(in.hand, 1), 0, 30, W,
                  0);
    pc.DrawTextGo(L, T + 250, false,
                  QStringLiteral("日付  ") +
                      DateText(HeaderItem(in.hand, 3).trimmed().toInt(), QStringLiteral("年月日")),
                  0, 30, W, 0);
    pc.SikakuGo(L, T + 300, 1, 2, W, 50);
    for (int c = 0; c < columns.size(); ++c)
        pc.DrawTextGo(xs[c], T + 310, false, columns[c].title, 1, 30, columns[c].width, 0);

    qint64 debitTotal = 0;
    qint64 creditTotal = 0;
    bool overflow = false;
    // Always ten rows, 80 apart from 350. value(i) gives an empty line past the list's end, so
    // missing rows draw as blanks with 0 amounts.
    for (int i = 0; i < 10; ++i) {
        const int y = 350 + 80 * i;
        const itiranSet line = in.hand.SlipPrintLines.value(i);
        for (int c = 0; c < columns.size(); ++c) {
            const QString& key = columns[c].key;
            const int x = xs[c];
            const int w = columns[c].width;
            auto names = [&](const QString& first, const QString& second) {
                NameCell(pc, x + 10, T + y + 5, w - 15, 30, 75, first, second);
            };
            if (key == QLatin1String("bumon")) {
                names(line.KariBumonBunName, line.KariBumonName);
            } else if (key == QLatin1String("kari")) {
                names(line.KariBunName, line.KariName);
            } else if (key == QLatin1String("kasi")) {
                names(line.KasiBunName, line.KasiName);
            } else if (key == QLatin1String("aite")) {
                names(line.AiteBunName, line.AiteName);
            } else if (key == QLatin1String("tekiyo")) {
                FitText(pc, x + 10, T + y + 5, w - 15, 75, 30, line.Tekiyou);
            } else {
                // Every key not matched above is an amount. Only karikingaku is a debit, so the
                // single 金額 column of 入金 and 出金 shows and totals credit amounts.
                const bool debit = key == QLatin1String("karikingaku");
                const qint64 amount = debit ? line.Kari_KingakuC : line.Kasi_KingakuC;
                qint64& total = debit ? debitTotal : creditTotal;
                // Once any addition overflows qint64, overflow stays true and both totals print
                // 桁あふれ.
                overflow = overflow || __builtin_add_overflow(total, amount, &total);
                AmountText(pc, x, T + y + 25, MoneyText(false, amount), 30, w - 5, x + 5);
            }
        }
        pc.HLineGo(L, W, 1, T + y + 80);
    }

    // The totals take a footer row of their own below the ten lines.
    const int footer = 1150;
    // The footer row runs from 1150, the tenth row's line, to 1230.
    const int bottom = footer + 80;
    // The extra pass with c == columns.size() draws the right edge at L + W; the outer lines use
    // pen 3.
    for (int c = 0; c <= columns.size(); ++c) {
        const int x = c < columns.size() ? xs[c] : L + W;
        const bool outer = c == 0 || c == columns.size();
        pc.VLineGo(x, T + 350, outer ? 3 : 1, T + bottom);
    }
    pc.HLineGo(L, W, 3, T + bottom);
    auto totalText = [&](qint64 total) {
        return overflow ? QStringLiteral("桁あふれ") : MoneyText(true, total);
    };
    const QString caption = QStringLiteral("合計金額");
    // For 振替, the debit total goes under 借方金額, the credit total under 貸方金額, and the caption in the
    // 摘要 column.
    if (kind == 1) {
        AmountText(pc, xs[1], T + footer + 27, totalText(debitTotal), 25, columns[1].width - 5,
                   xs[1] + 5);
        AmountText(pc, xs[5], T + footer + 27, totalText(creditTotal), 25, columns[5].width - 5,
                   xs[5] + 5);
        pc.DrawTextGo(xs[3], T + footer + 27, false, caption, 1, 25, columns[3].width, 0);
    } else {
        // For 入金 and 出金, the caption goes in 摘要 and the credit total in 金額, at height 30 rather
        // than 25.
        pc.DrawTextGo(xs[2], T + footer + 27, false, caption, 1, 25, columns[2].width, 0);
        AmountText(pc, xs[3], T + footer + 25, totalText(creditTotal), 30, columns[3].width - 5,
                   xs[3] + 5);
    }
}

} // namespace sora::layouts
