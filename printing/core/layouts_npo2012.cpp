// Layouts of the NPO activity statement and its notes: A4 portrait, the statement in the frame
// of the other settlement statements (one amount column per level, or the three columns of an
// organisation with other business), the notes section by section with their tables.

#include "printing/core/layouts.h"

#include <algorithm>

namespace sora::layouts {

namespace {

// kNextPageTop is 350. Body rows are drawn at kT + y, so kFirstRow places the first row at 640,
// just below the heading frame that ends at 620.
constexpr int kL = 100;
constexpr int kT = 30;
constexpr int kFirstRow = 610;
constexpr int kRowPitch = 45;
constexpr int kPageBottom = 2700;
constexpr int kRight = 1900;
// where a note goes on on a new page: below the page number
constexpr int kNextPageTop = kT + 320;

// The title block: the title line, the fiscal-year line, the name, the period and the
// organisation, and "（単位：円）" above the frame at y.
void Heading(PageComposer& pc, const Input& in, const QString& name, int unitY) {
    // Header item 3 is centred at 130 and header item 2 is at 230. The name is centred at 240 and
    // header item 1 at 320. The organisation names are right-aligned to end at kRight, at 390 and
    // 440.
    FitLine(pc, 0, kT + 100, HeaderItem(in.hand, 3), 1, 50, 2100);
    pc.DrawTextGo(kL + 90, kT + 200, false, HeaderItem(in.hand, 2), 1, 42, 400, 0);
    pc.DrawTextGo(0, kT + 210, false, name, 1, 50, 2100, 0);
    FitLine(pc, 0, kT + 290, HeaderItem(in.hand, 1), 1, 40, 2100);
    const int h = 40;
    for (int i = 0; i < 2; ++i) {
        const QString& org = i == 0 ? in.seti.OrgName1 : in.seti.OrgName2;
        FitLine(pc, kRight - 900, kT + 360 + i * 50, org, 2, h, 900);
    }
    pc.DrawTextGo(kRight - 400, unitY, false, QStringLiteral("（単位：円）"), 2, 30, 400, 0);
}

// The three amount columns span 1050–1300, 1300–1600 and 1600–1900. Each digit 1–3 in code draws a
// rule under that column, inset 10 on both sides.
void Rule(PageComposer& pc, const QString& code, int y) {
    const int x[4] = {kL + 950, kL + 1200, kL + 1500, kL + 1800};
    for (int c = 1; c <= 3; ++c)
        if (code.contains(QChar(u'0' + c)))
            pc.HLineGo(x[c - 1] + 10, x[c] - x[c - 1] - 20, 1, y);
}

} // namespace

void Activity2012(PageComposer& pc, const Input& in) {
    const ReportGrid& grid = FirstGrid(in.hand);
    // A non-empty second column caption switches to three captioned amount columns; otherwise one
    // 金額 heading spans them.
    const bool three = !grid.columnCaptions.value(2).isEmpty();
    pc.SetPageSetup(PageSetup{PaperSize::A4, false});
    pc.SetFontName(kGothicFace);
    pc.SetPageNumbers(true, kL);
    pc.BeginDoc();
    const int headTop = kT + 500;
    auto header = [&]() {
        Heading(pc, in, QStringLiteral("活 動 計 算 書"), headTop - 45);
        pc.SikakuGo(kL + 100, headTop, 0, 1, kRight - (kL + 100), 90);
        pc.DrawTextGo(kL + 100, headTop + 25, false, QStringLiteral("科　　　　目"), 1, 40, 850, 0);
        if (three) {
            const int xs[4] = {kL + 950, kL + 1200, kL + 1500, kL + 1800};
            for (int c = 1; c <= 3; ++c)
                FitText(pc, xs[c - 1] + 10, headTop + 8, xs[c] - xs[c - 1] - 20, 80, 30,
                        grid.columnCaptions.value(c));
        } else {
            pc.DrawTextGo(kL + 950, headTop + 25, false, QStringLiteral("金　　　　額"), 1, 40, 850,
                          0);
        }
    };
    // The frame ends 30 below y. In single-heading mode, the dividers at 1200 and 1500 start under
    // the 90-high heading so the 金額 cell stays whole.
    auto closeFrame = [&](int y) {
        const int bottom = y + 30;
        pc.VLineGo(kL + 100, headTop, 1, bottom);
        pc.VLineGo(kL + 950, headTop, 1, bottom);
        for (int x : {1200, 1500})
            pc.VLineGo(kL + x, three ? headTop : headTop + 90, 1, bottom);
        pc.VLineGo(kRight, headTop, 1, bottom);
        pc.HLineGo(kL + 100, kRight - (kL + 100), 1, bottom);
    };
    header();
    int y = kFirstRow;
    const int last = grid.rowCount() - 1;
    for (int r = 1; r <= last; ++r) {
        // Rows advance by 45 from 610, and a page breaks once y passes 2700, so 47 rows fit a
        // page.
        if (y > kPageBottom) {
            closeFrame(y);
            pc.NewPage();
            header();
            y = kFirstRow;
        }
        const int top = kT + y;
        const int room = 950 - 120 - 10;
        // A label that does not fit falls back to elided text at kMinFontHeight within 820.
        if (!FitLine(pc, kL + 120, top, grid.cell(r, 0), 0, 35, 1000, room))
            pc.DrawTextGo(kL + 120, top, false,
                          ElideText(pc, grid.cell(r, 0), kMinFontHeight, room), 0, kMinFontHeight,
                          room, 0);
        AmountText(pc, kL + 950, top, grid.cell(r, 1), 35, 240, kL + 955);
        AmountText(pc, kL + 1200, top, grid.cell(r, 2), 35, 290, kL + 1205);
        AmountText(pc, kL + 1500, top, grid.cell(r, 3), 35, 290, kL + 1505);
        // The rule sits at kT + y + 35, just under the 35-high text. The last row, the total, gets
        // none.
        if (r < last)
            Rule(pc, grid.underline(r), y + 65);
        y += kRowPitch;
    }
    closeFrame(y);
}

void Notes2012(PageComposer& pc, const Input& in) {
    pc.SetPageSetup(PageSetup{PaperSize::A4, false});
    pc.SetFontName(kGothicFace);
    pc.SetPageNumbers(true, kL);
    pc.BeginDoc();
    Heading(pc, in, QStringLiteral("計 算 書 類 の 注 記"), kT + 455);
    const int left = kL + 100;
    const int width = kRight - left;
    const int bottom = 2800;
    const int pitch = 42;
    const int h = 28;
    int y = kT + 520;
    // A section is one rich text followed by one grid at the same index. Either may be missing,
    // and the count follows the longer list.
    const int sections = int(std::max(in.hand.PrintRichEdits.size(), in.hand.PrintGrids.size()));
    for (int i = 0; i < sections; ++i) {
        // The returned y is where the text ended. Text that breaks a page continues from
        // kNextPageTop.
        if (i < in.hand.PrintRichEdits.size())
            y = pc.RichEditPrint1(left, kRight, in.hand.PrintRichEdits.at(i), bottom, y,
                                  kNextPageTop);
        if (i >= in.hand.PrintGrids.size())
            continue;
        const ReportGrid& g = in.hand.PrintGrids.at(i);
        const int columns = g.columnCount();
        if (g.rowCount() == 0 || columns == 0) {
            y += 30;
            continue;
        }
        // the caption column, then equal amount columns (the last one wider for a remark)
        const bool remark = g.cell(0, columns - 1) == QStringLiteral("備考");
        const int captionW = columns > 6 ? 360 : 480;
        // With width 1700, 4 columns and a 480 caption, amountW is 1220 / 3 = 406. The edges are
        // 200, 680, 1086, 1492 and 1900, because the last edge is always kRight and takes the
        // division remainder.
        const int amountW = (width - captionW) / std::max(columns - 1, 1);
        QVector<int> xs{left, left + captionW};
        for (int c = 1; c < columns; ++c)
            xs << (c == columns - 1 ? kRight : xs.last() + amountW);
        y += 10;
        // the column captions on one line, or on two when one of them is wider than its cell
        int headLines = 1;
        for (int c = 0; c < columns; ++c)
            if (pc.TextWidth(g.cell(0, c), 24) > xs[c + 1] - xs[c] - 12)
                headLines = 2;
        const int headHeight = headLines * pitch;
        // The header row is drawn again after a page break, and it advances y by its own height.
        auto headerRow = [&]() {
            pc.SikakuGo(left, y, 1, 1, width, headHeight);
            for (int c = 0; c < columns; ++c)
                FitText(pc, xs[c] + 6, y + 8, xs[c + 1] - xs[c] - 12, headHeight - 10, 24,
                        g.cell(0, c));
            for (int c = 1; c < columns; ++c)
                pc.VLineGo(xs[c], y, 1, y + headHeight);
            y += headHeight;
        };
        bool ruled = false;
        for (int r = 0; r < g.rowCount(); ++r) {
            // A ※ row with every other cell empty is a full-width note line. If row 0 is such a
            // line, the table gets no header.
            const bool check = g.cell(r, 0).startsWith(QStringLiteral("※")) &&
                               g.row(r).mid(1).join(QString()).isEmpty();
            if (r == 0 && !check) {
                headerRow();
                continue;
            }
            // A row that does not fit above 2800 closes the table with a rule. The table then
            // continues on a new page under a repeated header.
            if (y + pitch > bottom) {
                pc.HLineGo(left, width, 1, y);
                pc.NewPage();
                y = kNextPageTop;
                headerRow();
            }
            if (check) {
                // Only the first note line of a table is ruled above it.
                if (!ruled) {
                    pc.HLineGo(left, width, 1, y);
                    ruled = true;
                }
                FitLine(pc, left, y + 8, g.cell(r, 0), 0, h, width);
                y += pitch;
                continue;
            }
            // The underline code "t" draws a rule above the row.
            if (g.underline(r) == QStringLiteral("t"))
                pc.HLineGo(left, width, 1, y);
            FitLine(pc, xs[0] + 10, y + 8, g.cell(r, 0), 0, h, captionW - 20);
            for (int c = 1; c < columns; ++c) {
                if (remark && c == columns - 1)
                    FitLine(pc, xs[c] + 6, y + 8, g.cell(r, c), 0, h, xs[c + 1] - xs[c] - 12);
                else
                    AmountText(pc, xs[c] + 6, y + 8, g.cell(r, c), h, xs[c + 1] - xs[c] - 16,
                               xs[c] + 6);
            }
            pc.VLineGo(left, y, 1, y + pitch);
            for (int c = 1; c <= columns; ++c)
                pc.VLineGo(xs[c], y, 1, y + pitch);
            y += pitch;
            // A rule closes the table under its last row and before a following ※ row.
            if (r == g.rowCount() - 1 || g.cell(r + 1, 0).startsWith(QStringLiteral("※")))
                pc.HLineGo(left, width, 1, y);
        }
        y += 40;
    }
}

} // namespace sora::layouts
