// Layouts that print a report grid across the page: the journal book, the annual list and the
// aggregation list.

#include "printing/core/layouts.h"

#include <algorithm>

namespace sora::layouts {

namespace {

// The journal book: 30 grid rows a page, the page number drawn by the layout itself.
class JournalPages : public PagedLayout {
public:
    // The grid is held by reference to the first grid of the hand-over data. bodyRows_ counts the
    // rows below the title row and is clamped at 0, so a grid with no rows prints one page with an
    // empty body.
    explicit JournalPages(const Input& in)
        : in_(in), grid_(FirstGrid(in.hand)), bodyRows_(std::max(grid_.rowCount() - 1, 0)) {
        // Each column's left edge is appended before its width is added. Starting at kL = 200,
        // this gives 200, 290, 380, 660, 940, 1220, 1645, 1835.
        for (int c = 0, x = kL; c < kWidths.size(); x += kWidths[c], ++c)
            xs_.append(x);
    }

    // The second PageSetup field is false here, as for the other portrait layouts. AnnualList
    // passes true for its landscape width of 2970.
    void Start(PageComposer& pc) const override {
        pc.SetPageSetup(PageSetup{PaperSize::A4, false});
        pc.SetFontName(kGothicFace);
    }

    // row: the grid row the page starts with (row 0 holds the column titles)
    PageStart First() const override { return PageStart{0, 1, 0}; }

    // Body rows are numbered from 1, so bodyRows_ is the last row index. With 65 body rows, pages
    // start at rows 1, 31 and 61. From 61, rowsOn gives 5, the next row would be 66 > 65, and
    // paging ends.
    std::optional<PageStart> Next(const PageStart& at) const override {
        const int row = at.row + rowsOn(at);
        if (row > bodyRows_)
            return std::nullopt;
        return PageStart{at.number + 1, row, 0};
    }

    std::optional<PageStart> Draw(PageComposer& pc, const PageStart& at) const override {
        const int L = kL;
        const int T = 50;
        const QVector<int>& widths = kWidths;
        const QVector<int>& xs = xs_;
        const ReportGrid& grid = grid_;
        const int W = Sum(widths);
        const int pitch = 80;
        const int boxTop = 350;
        const int rowsOnPage = rowsOn(at);
        // The box grows with the rows on this page. A full page of 30 rows gives 80 × 30 + 50 =
        // 2450.
        const int boxHeight = pitch * rowsOnPage + 50;
        pc.SikakuGo(L, boxTop, 0, 2, W, boxHeight);
        // Page numbers start at 0 in PageStart, so the printed number is one higher.
        const int pageNo = at.number + 1;
        pc.DrawTextGo(0, T + 100, false, QStringLiteral("仕　訳　日　記　帳"), 1, 50, 2100, 0);
        pc.DrawTextGo(L + 50, T, false, in_.seti.OrgName1, 0, 35, 1000, 0);
        pc.DrawTextGo(L + 50, T + 50, false, in_.seti.OrgName2, 0, 35, 1000, 0);
        pc.DrawTextGo(1800, T + 50, false, QStringLiteral("ページ ") + QString::number(pageNo), 0,
                      30, 150, 0);
        pc.DrawTextGo(0, T + 200, false, QStringLiteral("期間 ") + in_.hand.HandOverText, 1, 30,
                      2100, 0);
        for (int c = 0; c < widths.size(); ++c) {
            // Column titles come from grid row 0, centred in each column. Dividers are drawn after
            // every column but the last, because the box already closes the right edge.
            pc.DrawTextGo(xs[c], 357, false, grid.cell(0, c), 1, 30, widths[c], 0);
            if (c + 1 < widths.size())
                pc.VLineGo(xs[c] + widths[c], boxTop, 1, boxTop + boxHeight);
        }

        int y = 400;
        int row = at.row;
        for (int k = 0; k < rowsOnPage; ++k, ++row) {
            // The date is printed only on the page's first row or where it differs from the row
            // above. The short-circuit on k == 0 keeps row 1 from being compared with the title
            // row. A new date also forces the slip cell to be printed again.
            const bool newDate = k == 0 || grid.cell(row, 0) != grid.cell(row - 1, 0);
            const bool newSlip = newDate || grid.cell(row, 1) != grid.cell(row - 1, 1);
            if (newDate)
                pc.DrawTextGo(xs[0] + 10, y + 5, true, grid.cell(row, 0), 1, 27, widths[0] - 20,
                              70);
            if (newSlip)
                pc.DrawTextGo(xs[1], y + 20, false, grid.cell(row, 1), 2, 30, widths[1] - 5, 0);
            // Columns 2–4 go through NamesCell and column 5 through FitText. Column 6 is
            // right-aligned as an amount, and any column after it is wrapped text.
            for (int c = 2; c < widths.size(); ++c) {
                if (c == 6)
                    AmountText(pc, xs[c], y + 20, grid.cell(row, c), 30, widths[c] - 5, xs[c] + 5);
                else if (c <= 4) // department, debit and credit account
                    NamesCell(pc, xs[c] + 5, y + 5, widths[c] - 10, 26, 70, grid.cell(row, c));
                else if (c == 5)
                    FitText(pc, xs[c] + 5, y + 5, widths[c] - 10, 70, 26, grid.cell(row, c));
                else
                    pc.DrawTextGo(xs[c] + 5, y + 5, true, grid.cell(row, c), 0, 26, widths[c] - 10,
                                  70);
            }
            // The line above the row leaves the repeated date and slip cells open.
            const int from = newDate ? xs[0] : newSlip ? xs[1] : xs[2];
            // The rule starts at the date column on a new date, at the slip column on a new slip
            // only, and otherwise at column 2. This leaves repeated date and slip cells merged
            // with the cell above.
            pc.HLineGo(from, L + W - from, 1, y);
            y += pitch;
        }
        return Next(at);
    }

private:
    // The widths sum to 1725, so the table spans x 200 to 1925.
    static constexpr int kL = 200;
    static constexpr int kRowsPerPage = 30;
    inline static const QVector<int> kWidths = {90, 90, 280, 280, 280, 425, 190, 90};

    // at.row − 1 body rows are printed before this page. The remainder, capped at 30, fills it;
    // for example, row 61 of 65 gives min(30, 5) = 5.
    int rowsOn(const PageStart& at) const {
        return std::min(kRowsPerPage, bodyRows_ - (at.row - 1));
    }

    // The Input is held by value. Draw reads the organisation names and the hand-over period text
    // from this copy.
    const Input in_;
    const ReportGrid& grid_;
    const int bodyRows_;
    QVector<int> xs_;
};

} // namespace

// The caller drives the returned layout through Start, First, Next and Draw.
std::unique_ptr<PagedLayout> JournalBook(const Input& in) {
    return std::make_unique<JournalPages>(in);
}

// The layout is landscape. Grid column 0 is the row label, and the value columns are split into
// blocks of 13. Two blocks share a page, each with 14 rows: a 90-high title row and 13 rows of 50.
void AnnualList(PageComposer& pc, const Input& in) {
    const int L = 200;
    const int T = 50;
    const int pageWidth = 2970;
    const int firstWidth = 100;
    const int valueWidth = 190;
    const int headerHeight = 90;
    const int rowHeight = 50;
    const int columnsPerBlock = 13;
    const int rows = 14;
    // The second block top, 1190, is the first top plus 740 plus a gap of 50.
    const int blockHeight = headerHeight + rowHeight * (rows - 1); // 740
    const int blockTops[] = {400, 1190};

    const ReportGrid& grid = FirstGrid(in.hand);
    const int valueColumns = std::max(grid.columnCount() - 1, 0);
    // The block count is the ceiling of valueColumns / 13, and at least 1, so an empty grid still
    // prints one headed page. With 14 value columns there are two blocks on page 1; with 27 there
    // are three, and the third starts page 2.
    const int blocks = std::max((valueColumns + columnsPerBlock - 1) / columnsPerBlock, 1);

    pc.SetPageSetup(PageSetup{PaperSize::A4, true});
    pc.SetFontName(kGothicFace);
    pc.BeginDoc();
    // Row 0 is the taller title row. Row r starts at top + 90 + 50 × (r − 1); for example, row 3
    // of the first block is at 590.
    auto rowTop = [&](int top, int r) {
        return r == 0 ? top : top + headerHeight + rowHeight * (r - 1);
    };
    for (int b = 0; b < blocks; ++b) {
        // Each even block starts a page, and the page header is printed only there.
        if (b % 2 == 0) {
            if (b > 0)
                pc.NewPage();
            pc.DrawTextGo(0, T + 100, false, HeaderItem(in.hand, 2), 1, 50, pageWidth, 0);
            OrgLine(pc, L + 50, T + 50, in.seti.OrgName1, 35);
            OrgLine(pc, L + 50, T + 100, in.seti.OrgName2, 35);
            pc.DrawTextGo(L + 50, T + 300, false,
                          QStringLiteral("部門別  ") + HeaderItem(in.hand, 1), 0, 30, 1500, 0);
            pc.DrawTextGo(L + 50, T + 250, false,
                          QStringLiteral("科目別  ") + HeaderItem(in.hand, 2), 0, 30, 1500, 0);
            pc.DrawTextGo(0, T + 220, false, QStringLiteral("期間 ") + HeaderItem(in.hand, 3), 1,
                          30, pageWidth, 0);
        }
        const int top = blockTops[b % 2];
        const int first = 1 + b * columnsPerBlock; // first grid column of the block
        // With 20 value columns, block 1 starts at grid column 14 and holds min(13, 20 − 13) = 7
        // columns.
        const int columns = std::min(columnsPerBlock, valueColumns - (first - 1));
        // The max guard keeps the box at the label width when no value columns remain.
        const int width = firstWidth + valueWidth * std::max(columns, 0);
        pc.SikakuGo(L, top, 0, 2, width, blockHeight);
        // Lines mark the left edge of each value column, and the box frames the right.
        for (int k = 0; k < columns; ++k)
            pc.VLineGo(L + firstWidth + valueWidth * k, top, 1, top + blockHeight);
        for (int r = 0; r < rows; ++r) {
            if (r > 0)
                pc.HLineGo(L, width, 1, rowTop(top, r));
            // All 14 label cells are printed whatever the grid's row count.
            pc.DrawTextGo(L, rowTop(top, r) + 8, false, grid.cell(r, 0), 1, 30, firstWidth, 0);
        }
        for (int k = 0; k < columns; ++k) {
            const int g = first + k;
            const int x = L + firstWidth + valueWidth * k;
            // The last grid column's caption is printed on one line. The others wrap within the
            // 90-high title row.
            if (g == grid.columnCount() - 1)
                pc.DrawTextGo(x + 5, top + 20, false, grid.cell(0, g), 1, 30, valueWidth - 5, 0);
            else
                pc.DrawTextGo(x + 5, top + 10, true, grid.cell(0, g), 1, 30, valueWidth - 5,
                              headerHeight);
            for (int r = 1; r < rows; ++r)
                AmountText(pc, x, rowTop(top, r) + 8, grid.cell(r, g), 30, valueWidth - 5, x + 5);
        }
    }
}

// The layout is portrait with 7 value columns per page. Every grid row goes into one table on each
// page, and the labels and header repeat on every page.
void AggregationList(PageComposer& pc, const Input& in) {
    const int L = 150;
    const int T = 100;
    const int firstWidth = 100;
    const int valueWidth = 240;
    const int headerHeight = 100;
    const int rowHeight = 60;
    const int columnsPerPage = 7;
    const int tableTop = T + 300;

    const ReportGrid& grid = FirstGrid(in.hand);
    // Rows are at least 1. The height is the 100-high title row plus 60 per further row, so 20
    // rows give 1240.
    const int rows = std::max(grid.rowCount(), 1);
    const int tableHeight = (rows - 1) * rowHeight + headerHeight;
    const int valueColumns = std::max(grid.columnCount() - 1, 0);
    // The page count is the ceiling of valueColumns / 7, and at least 1.
    const int pages = std::max((valueColumns + columnsPerPage - 1) / columnsPerPage, 1);
    auto rowTop = [&](int r) {
        return r == 0 ? tableTop : tableTop + headerHeight + rowHeight * (r - 1);
    };

    pc.SetPageSetup(PageSetup{PaperSize::A4, false});
    pc.SetFontName(kGothicFace);
    pc.BeginDoc();
    for (int p = 0; p < pages; ++p) {
        if (p > 0)
            pc.NewPage();
        const int first = 1 + p * columnsPerPage;
        const int columns = std::max(std::min(columnsPerPage, valueColumns - (first - 1)), 0);
        const int width = firstWidth + valueWidth * columns;
        pc.DrawTextGo(0, T + 50, false, HeaderItem(in.hand, 2), 1, 50, 2100, 0);
        OrgLine(pc, L + 50, T + 80, in.seti.OrgName1, 35);
        OrgLine(pc, L + 50, T + 140, in.seti.OrgName2, 35);
        pc.DrawTextGo(L + 50, T + 190, false, QStringLiteral("部門別  ") + HeaderItem(in.hand, 1),
                      0, 30, 1500, 0);
        pc.DrawTextGo(L + 50, T + 240, false, QStringLiteral("科目別  ") + HeaderItem(in.hand, 2),
                      0, 30, 1500, 0);
        pc.DrawTextGo(0, T + 220, false, QStringLiteral("期間 ") + HeaderItem(in.hand, 3), 1, 30,
                      2100, 0);
        // The box, the row lines and the column lines all stop 10 above the nominal row tops. Text
        // sits 5 below those tops.
        pc.SikakuGo(L, tableTop, 0, 2, width, tableHeight - 10);
        for (int r = 0; r < rows; ++r) {
            pc.DrawTextGo(L + 5, rowTop(r) + 5, false, grid.cell(r, 0), 1, 30, firstWidth - 10, 0);
            if (r + 1 < rows)
                pc.HLineGo(L, width, 1, rowTop(r + 1) - 10);
        }
        for (int k = 0; k < columns; ++k) {
            const int g = first + k;
            const int x = L + firstWidth + valueWidth * k;
            pc.VLineGo(x, tableTop, 1, tableTop + tableHeight - 10);
            // Captions are placed at T + 306 = 406, just inside the box top at 400, and wrap
            // within 70.
            pc.DrawTextGo(x + 5, T + 306, true, grid.cell(0, g), 1, 30, valueWidth - 5, 70);
            for (int r = 1; r < rows; ++r)
                AmountText(pc, x + 5, rowTop(r) + 5, grid.cell(r, g), 30, valueWidth - 10, x + 5);
        }
    }
}

} // namespace sora::layouts
