// Layout of the settlement documents: a rich-text document page (the confirmation, the
// submission letter) and the business report, each business its text followed by its table.

#include "printing/core/layouts.h"

#include <algorithm>

namespace sora::layouts {

namespace {

// A document page's text box.
constexpr int kDocLeft = 300;
constexpr int kDocRight = 1859;
constexpr int kDocTop = 250;
constexpr int kDocBottom = 2800;

// The business report.
constexpr int kL = 120;
constexpr int kReportTop = 250;
constexpr int kReportBottom = 2800;
constexpr int kContinuedTop = 280; // a table that goes on to a new page goes on from here
constexpr int kHeadHeight = 90;
constexpr int kHeadAdvance = 110;
constexpr int kRowHeight = 95;
constexpr int kTextHeight = 35;
constexpr int kTableWidth = 1780;

const QVector<int>& ColumnWidths() {
    static const QVector<int> widths{400, 350, 180, 250, 150, 200, 250};
    return widths;
}

int ColumnX(int column) { // column from 1
    int x = kL;
    for (int c = 1; c < column; ++c)
        x += ColumnWidths().at(c - 1);
    return x;
}

// The head of a business table at y; returns the y of its first row.
int TableHead(PageComposer& pc, int y) {
    pc.HLineGo(kL, kTableWidth, 3, y);
    pc.SikakuGo(kL, y, 1, 1, kTableWidth, kHeadHeight);
    static const QStringList single{QStringLiteral("定款の事業名"), QStringLiteral("事業内容"),
                                    QStringLiteral("実施日時"), QStringLiteral("実施場所")};
    for (int c = 1; c <= 4; ++c)
        FitLine(pc, ColumnX(c), y + 35, single.at(c - 1), 1, kTextHeight, ColumnWidths().at(c - 1));
    const struct {
        int column;
        QString first, second;
    } pairs[] = {{5, QStringLiteral("従業者"), QStringLiteral("の人数")},
                 {6, QStringLiteral("受益対象者"), QStringLiteral("の範囲人数")}};
    for (const auto& p : pairs) {
        const int w = ColumnWidths().at(p.column - 1);
        FitLine(pc, ColumnX(p.column), y + 15, p.first, 1, kTextHeight, w);
        FitLine(pc, ColumnX(p.column), y + 50, p.second, 1, kTextHeight, w);
    }
    FitLine(pc, ColumnX(7), y + 35, QStringLiteral("支出額(円)"), 1, kTextHeight,
            ColumnWidths().at(6));
    return y + kHeadAdvance;
}

// The frame of a table (or of its part on one page) from its head at top down to bottom.
void TableFrame(PageComposer& pc, int top, int bottom) {
    for (int c = 1; c <= 8; ++c) {
        const int x = c == 8 ? kL + kTableWidth : ColumnX(c);
        pc.VLineGo(x, top, c == 1 || c == 8 ? 3 : 1, bottom);
    }
    pc.HLineGo(kL, kTableWidth, 3, bottom);
}

} // namespace

void DocumentPage(PageComposer& pc, const Input& in) {
    pc.SetPageSetup(PageSetup{PaperSize::A4, false});
    pc.SetFontName(kGothicFace);
    pc.SetPageNumbers(false, 0);
    pc.BeginDoc();
    if (!in.hand.PrintRichEdits.isEmpty())
        pc.RichEditPrint1(kDocLeft, kDocRight, in.hand.PrintRichEdits.first(), kDocBottom, kDocTop);
}

void BusinessReport(PageComposer& pc, const Input& in) {
    pc.SetPageSetup(PageSetup{PaperSize::A4, false});
    pc.SetFontName(kGothicFace);
    pc.SetPageNumbers(true, kL);
    pc.BeginDoc();
    int y = kReportTop;
    for (int i = 0; i < in.hand.PrintGrids.size(); ++i) {
        const RichText text = in.hand.PrintRichEdits.value(i);
        if (!text.isEmpty())
            y = pc.RichEditPrint1(kL, 1859, text, kReportBottom, y, kReportTop) + 10;
        else
            y += 200;
        pc.SetFontName(kGothicFace);
        // The head goes with at least one row; otherwise the table starts on a new page.
        if (y + kHeadAdvance + kRowHeight > kReportBottom) {
            pc.NewPage();
            y = kContinuedTop;
        }
        int top = y;
        y = TableHead(pc, y);
        const ReportGrid& grid = in.hand.PrintGrids.at(i);
        for (int r = 1; r < grid.rowCount(); ++r) {
            if (y + kRowHeight > kReportBottom) {
                // The table goes on on a new page under its head again.
                TableFrame(pc, top, y);
                pc.NewPage();
                top = kContinuedTop;
                y = TableHead(pc, top);
            }
            for (int c = 1; c <= 7; ++c) {
                const QString cell = grid.cell(r, c);
                const int x = ColumnX(c);
                const int w = ColumnWidths().at(c - 1);
                if (c <= 4)
                    FitText(pc, x + 5, y + 5, w - 5, kHeadHeight, kTextHeight, cell);
                else if (!cell.isEmpty())
                    FitLine(pc, x, y + 25, cell, 2, kTextHeight, w - 7);
            }
            y += kRowHeight;
            pc.HLineGo(kL, kTableWidth, 1, y);
        }
        TableFrame(pc, top, y);
        y += 50;
    }
}

} // namespace sora::layouts
