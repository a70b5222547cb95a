// Layout of the settlement statements: the balance sheet, the activity statement, the changes in
// net property, the inventory of property and the budget, from their statement grids.

#include "printing/core/layouts.h"

#include "books/core/dates.h"

#include <algorithm>

namespace sora::layouts {

namespace {

// The left offset is added to every x of the statement, and SetPageNumbers receives it too, so the
// page number moves with it.
constexpr int kL = 100;
// The top offset is added to header y values and to each row's y when that row is drawn; row
// positions in y are kept without it.
constexpr int kT = 30;
constexpr int kFirstRow = 610;
// Rows start at y 610 and step 45, so a page holds the rows drawn from 610 to 2680: 47 rows, after
// which y reaches 2725 and passes kPageBottom.
constexpr int kRowPitch = 45;
constexpr int kPageBottom = 2700; // a new page starts once y passes this

// Built on first use; SettlementStatement picks entry FormMode − 1, so FormMode 1 to 5 select the
// five names in order.
const QStringList& StatementNames() {
    static const QStringList names{QStringLiteral("貸借対照表"), QStringLiteral("収支計算書"),
                                   QStringLiteral("財産増減表"), QStringLiteral("財産目録"),
                                   QStringLiteral("予 算 書")};
    return names;
}

// The organisation's two lines, right-aligned as a pair.
void OrgLines(PageComposer& pc, const Seti_r& seti, int y1, int y2, int h) {
    // Both lines start at one x taken from the wider of the two, so their left edges align. A
    // width of 400 gives x 1100 and a right edge of 1500; a width of 500 or more moves the right
    // edge to 1900 (x 1400 for 500).
    const int w = std::max(pc.TextWidth(seti.OrgName1, h), pc.TextWidth(seti.OrgName2, h));
    const int x = w >= 500 ? 1900 - w : 1500 - w;
    pc.DrawTextGo(x, y1, false, seti.OrgName1, 0, h, 1000, 0);
    pc.DrawTextGo(x, y2, false, seti.OrgName2, 0, h, 1000, 0);
}

// The rules under the amount columns an underline code names.
void Underline(PageComposer& pc, const QString& code, int y) {
    // Each code names one or two rules by x offset from kL and length. Code 13, for example, draws
    // 1050 to 1300 and 1600 to 1900, leaving the middle column bare. A code not in the table, the
    // empty one included, draws nothing.
    struct Rule {
        const char* code;
        int x1, len1, x2, len2;
    };
    static const Rule rules[] = {
        {"1", 950, 250, 0, 0},   {"2", 1200, 300, 0, 0},      {"3", 1500, 300, 0, 0},
        {"12", 950, 550, 0, 0},  {"13", 950, 250, 1500, 300}, {"23", 1200, 600, 0, 0},
        {"123", 950, 900, 0, 0},
    };
    for (const Rule& r : rules) {
        if (code != QLatin1String(r.code))
            continue;
        pc.HLineGo(kL + r.x1, r.len1, 1, y);
        if (r.len2 > 0)
            pc.HLineGo(kL + r.x2, r.len2, 1, y);
    }
}

} // namespace

void SettlementStatement(PageComposer& pc, const Input& in) {
    const ReportGrid& grid = FirstGrid(in.hand);
    // QStringList::value gives an empty string when FormMode − 1 is out of range, and the title
    // line is then blank.
    const QString name = StatementNames().value(in.hand.FormMode - 1);
    pc.SetPageSetup(PageSetup{PaperSize::A4, false});
    pc.SetFontName(kGothicFace);
    pc.SetPageNumbers(true, kL);
    pc.BeginDoc();
    // The header is redrawn at the top of each page. Its box at kT + 500 is 90 high, which is why
    // the column dividers in closeFrame begin at kT + 590.
    auto header = [&]() {
        pc.DrawTextGo(kL + 90, kT + 200, false, HeaderItem(in.hand, 2), 1, 42, 400, 0);
        FitLine(pc, 0, kT + 100, HeaderItem(in.hand, 3), 1, 50, 2100);
        pc.DrawTextGo(0, kT + 210, false, name, 1, 50, 2100, 0);
        FitLine(pc, 0, kT + 290, HeaderItem(in.hand, 1), 1, 40, 2100);
        OrgLines(pc, in.seti, 410, 460, 45);
        pc.SikakuGo(kL + 100, kT + 500, 0, 1, 1800 - kL, 90);
        pc.DrawTextGo(kL + 100, kT + 530, false, QStringLiteral("科　目・摘　要"), 1, 40, kL + 850,
                      0);
        pc.DrawTextGo(kL + 850, kT + 530, false, QStringLiteral("金         額"), 1, 40, kL + 850,
                      0);
    };
    // Below the last row, the outer and caption lines run from the box top, the amount dividers
    // from under the heading band, all down to y + 30, where a bottom rule joins them.
    auto closeFrame = [&](int y) {
        const int bottom = y + 30;
        pc.VLineGo(kL + 100, kT + 500, 1, bottom);
        pc.VLineGo(kL + 950, kT + 500, 1, bottom);
        for (int x : {1200, 1500, 1800})
            pc.VLineGo(kL + x, kT + 590, 1, bottom);
        pc.HLineGo(kL + 100, 1900 - (kL + 100), 1, bottom);
    };
    header();
    const int last = grid.rowCount() - 1;
    int y = kFirstRow;
    // Row 0 of the grid is not printed; rows 1 to last take one pitch each.
    for (int r = 1; r <= last; ++r) {
        // The break is checked before a row is drawn, so the full page's frame is closed at the y
        // the next row would have used.
        if (y > kPageBottom) {
            closeFrame(y);
            pc.NewPage();
            header();
            y = kFirstRow;
        }
        const int top = kT + y;
        // the caption stays left of the amount columns: set smaller, else shortened
        const int room = 950 - 120 - 10;
        // The caption gets 820 units between its left edge and the first amount column; when
        // FitLine cannot place it at height 35, it is shortened by ElideText at kMinFontHeight
        // instead.
        if (!FitLine(pc, kL + 120, top, grid.cell(r, 0), 0, 35, 1000, room))
            pc.DrawTextGo(kL + 120, top, false,
                          ElideText(pc, grid.cell(r, 0), kMinFontHeight, room), 0, kMinFontHeight,
                          room, 0);
        AmountText(pc, kL + 950, top, grid.cell(r, 1), 35, 240, kL + 955);
        AmountText(pc, kL + 1200, top, grid.cell(r, 2), 35, 290, kL + 1205);
        AmountText(pc, kL + 1500, top, grid.cell(r, 3), 35, 290, kL + 1505);
        // The last row gets no rule. A code in column 4 takes precedence over the grid's own
        // underline code, and y + 65 puts the rule at top + 35, the foot of the 35-high amounts.
        if (r < last) {
            QString code = grid.cell(r, 4).trimmed();
            if (code.isEmpty())
                code = grid.underline(r);
            Underline(pc, code, y + 65);
        }
        y += kRowPitch;
    }
    closeFrame(y);
}

// The last two digits of d are the day and the two before them the month; an empty era name gives
// an empty result. Numbers are padded to two digits with zeros, and longer ones are kept whole.
QString EraDateText(int d) {
    const QString era = EraName(d);
    if (era.isEmpty())
        return QString();
    auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    return era + two(EraYear(d)) + QStringLiteral("年") + two(d / 100 % 100) +
           QStringLiteral("月") + two(d % 100) + QStringLiteral("日");
}

void SettlementCover(PageComposer& pc, const Input& in) {
    int from = in.hand.PrintPeriod.from;
    int to = in.hand.PrintPeriod.to;
    // When either end of the hand-over period is zero, both ends come from the settings, so the
    // two sources are never mixed.
    if (from == 0 || to == 0) {
        from = in.seti.PeriodStart;
        to = in.seti.PeriodEnd;
    }
    pc.SetPageSetup(PageSetup{PaperSize::A4, false});
    pc.SetFontName(kGothicFace);
    pc.SetPageNumbers(false, 0);
    pc.BeginDoc();
    pc.DrawTextGo(0, 600, false, QStringLiteral("決 算 報 告 書"), 1, 120, 2100, 0);
    pc.DrawTextGo(0, 1100, false, QStringLiteral("自　　　 ") + EraDateText(from), 1, 50, 2100, 0);
    pc.DrawTextGo(0, 1190, false, QStringLiteral("至　　　 ") + EraDateText(to), 1, 50, 2100, 0);
    OrgLines(pc, in.seti, 1950, 2050, 50);
}

} // namespace sora::layouts
