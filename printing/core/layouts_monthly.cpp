// Layouts of the monthly reports: the list by account, the trial balance and the monthly balance
// sheet and income-and-expenditure statement.

#include "books/core/dates.h"
#include "printing/core/layouts.h"

#include <algorithm>

namespace sora::layouts {

namespace {

// kTableTop is 410 and is where the column-title box starts. kBodyTop is 460, the first body row,
// 50 below.
constexpr int kMonthlyT = 30;
constexpr int kPageBottom = 2700; // a new page starts once y passes this
constexpr int kTableTop = kMonthlyT + 380;
constexpr int kBodyTop = kMonthlyT + 430;

// The print date is taken from in.today.
QString PrintDateText(const Input& in) {
    return QStringLiteral("印刷日 ") + JapaneseDateText(IntFromDate(in.today));
}

// Header of the trial balance and the monthly statements.
void TitolHyoji(PageComposer& pc, const Input& in, int L, const QString& title) {
    // The organisation names are at 150 and 195 and the department line at 280. The title is
    // centred across 2100 at 130, and header item 2 is centred at 330, above the table box at 410.
    OrgLine(pc, L + 50, 150, in.seti.OrgName1, 35);
    OrgLine(pc, L + 50, 195, in.seti.OrgName2, 35);
    pc.DrawTextGo(L + 50, 280, false, QStringLiteral("部門別  ") + HeaderItem(in.hand, 1), 0, 30,
                  1200, 0);
    pc.DrawTextGo(0, 130, false, title, 1, 50, 2100, 0);
    PrintDate(pc, L + 1600, 280, PrintDateText(in));
    pc.DrawTextGo(0, 330, false, HeaderItem(in.hand, 2), 1, 30, 2100, 0);
}

// The result is the left edges of the columns. For example, L = 100 with widths 220 and 220 gives
// 100 and 320.
QVector<int> Starts(int L, const QVector<int>& widths) {
    QVector<int> xs;
    int x = L;
    for (int w : widths) {
        xs.append(x);
        x += w;
    }
    return xs;
}

// Vertical lines at every column edge from the table top down to bottom: the outer ones pen 2.
void ColumnVerticals(PageComposer& pc, int L, const QVector<int>& widths, int bottom) {
    // widths.size() + 1 lines are drawn. The last one is at L plus the total width, so the table
    // is closed on the right.
    const QVector<int> xs = Starts(L, widths);
    for (int c = 0; c <= widths.size(); ++c) {
        const bool outer = c == 0 || c == widths.size();
        const int x = c < widths.size() ? xs[c] : L + Sum(widths);
        pc.VLineGo(x, kTableTop, outer ? 2 : 1, bottom);
    }
}

} // namespace

namespace {

// The list by account, 27 rows a page: the summary of the accounts, or the journal rows of one
// account (long for the cash account of a busy month).
class ListByAccountPages : public PagedLayout {
public:
    // The initialisers depend on the declaration order of the members. W_ uses widths_, L_ uses
    // W_, and xs_ uses L_, so the member declarations must keep this order. The summary widths sum
    // to 1680, which centres the table at L = 210. The journal widths sum to 1735, so (2100 −
    // 1735) / 2 = 182.5 rounds half-even to 182.
    explicit ListByAccountPages(const Input& in)
        : in_(in), grid_(FirstGrid(in.hand)),
          // The summary grid (account, carried, debit, credit, balance and two hidden columns)
          // is narrower than the list of journal rows (eight printed columns and a hidden one).
          summary_(grid_.columnCount() > 0 && grid_.columnCount() < 8),
          // The monthly figures form hands its title and period over as the first and fifth text
          // of the ledger totals; header item 3 takes precedence for the period.
          title_(in.hand.LedgerPrintTotals.value(0).isEmpty() ? QStringLiteral("科目別一覧表")
                                                              : in.hand.LedgerPrintTotals.value(0)),
          period_(HeaderItem(in.hand, 3).isEmpty() ? in.hand.LedgerPrintTotals.value(4)
                                                   : HeaderItem(in.hand, 3)),
          widths_(summary_ ? IntList(QStringLiteral("400,320,320,320,320"))
                           : IntList(QStringLiteral("90,85,185,280,280,350,280,185"))),
          W_(Sum(widths_)), L_(RoundHalfEven((2100 - W_) / 2.0)), xs_(Starts(L_, widths_)) {}

    void Start(PageComposer& pc) const override {
        pc.SetPageSetup(PageSetup{PaperSize::A4, false});
        pc.SetFontName(kGothicFace);
    }

    // row: the first grid row of the page (row 0 holds the column titles)
    PageStart First() const override { return PageStart{0, 1, 0}; }

    // Each page takes kRowsPerPage = (2700 − 460) / 85 + 1 = 27 rows. For a grid of 60 rows, pages
    // start at rows 1, 28 and 55; 82 ≥ 60 ends the paging.
    std::optional<PageStart> Next(const PageStart& at) const override {
        const int row = at.row + kRowsPerPage;
        if (row >= grid_.rowCount())
            return std::nullopt;
        return PageStart{at.number + 1, row, 0};
    }

    std::optional<PageStart> Draw(PageComposer& pc, const PageStart& at) const override {
        const int L = L_;
        const int T = kMonthlyT;
        const int W = W_;
        const QVector<int>& widths = widths_;
        const QVector<int>& xs = xs_;
        const ReportGrid& grid = grid_;
        OrgLine(pc, L + 50, T + 120, in_.seti.OrgName1, 35);
        OrgLine(pc, L + 50, T + 165, in_.seti.OrgName2, 35);
        pc.DrawTextGo(L + 50, T + 250, false, QStringLiteral("部門別  ") + HeaderItem(in_.hand, 1),
                      0, 30, 1100, 0);
        pc.DrawTextGo(L + 50, T + 300, false, QStringLiteral("科目別  ") + HeaderItem(in_.hand, 2),
                      0, 30, 1100, 0);
        pc.DrawTextGo(L + 50, T + 100, false, title_, 1, 50, 1900 - L, 0);
        PrintDate(pc, L + 1500, T + 250, PrintDateText(in_));
        pc.DrawTextGo(L + 50, T + 300, false, period_, 1, 30, 1900 - L, 0);
        pc.SikakuGo(L, kTableTop, 0, 2, W, 50);
        for (int c = 0; c < widths.size(); ++c) {
            // In journal mode the first column's title is fixed to 伝No instead of the grid's
            // caption.
            const QString title = (!summary_ && c == 0) ? QStringLiteral("伝No") : grid.cell(0, c);
            pc.DrawTextGo(xs[c], T + 395, false, title, 1, 30, widths[c], 0);
        }
        int y = kBodyTop;
        int bottom = kBodyTop; // the lowest line drawn on the page
        // The page stops at the grid's end or after 27 rows, whichever comes first.
        const int end = std::min(grid.rowCount(), at.row + kRowsPerPage);
        for (int r = at.row; r < end; ++r) {
            for (int c = 0; c < widths.size(); ++c) {
                // In the summary, every column but the account name is right-aligned as an amount.
                // In journal mode, only columns 0, 2 and 7 are.
                const bool right = summary_ ? c > 0 : (c == 0 || c == 2 || c == 7);
                if (right)
                    AmountText(pc, xs[c], y + 25, grid.cell(r, c), 30, widths[c] - 5, xs[c] + 5);
                else
                    NamesCell(pc, xs[c] + 5, y + 5, widths[c] - 10, 30, 75, grid.cell(r, c));
            }
            // bottom follows the rule under the last row drawn. The verticals then end there
            // rather than at the page foot; with no body rows they end at kBodyTop.
            pc.HLineGo(L, W, 1, y + 82);
            bottom = y + 82;
            y += kPitch;
        }
        ColumnVerticals(pc, L, widths, bottom);
        return Next(at);
    }

private:
    static constexpr int kPitch = 85;
    // rows from kBodyTop down while a row starts no lower than kPageBottom
    static constexpr int kRowsPerPage = (kPageBottom - kBodyTop) / kPitch + 1;

    const Input in_;
    const ReportGrid& grid_;
    const bool summary_;
    const QString title_;
    const QString period_;
    const QVector<int> widths_;
    const int W_;
    const int L_;
    const QVector<int> xs_;
};

} // namespace

std::unique_ptr<PagedLayout> ListByAccount(const Input& in) {
    return std::make_unique<ListByAccountPages>(in);
}

// The widths sum to 1770, centring the table at L = 165. Column 3 holds the name text and every
// other column is an amount.
void TrialBalance(PageComposer& pc, const Input& in) {
    const QVector<int> widths = IntList(QStringLiteral("220,220,220,450,220,220,220"));
    const int W = Sum(widths);
    const int L = RoundHalfEven((2100 - W) / 2.0);
    const int T = kMonthlyT;
    const int pitch = 50;
    const QVector<int> xs = Starts(L, widths);
    const ReportGrid& grid = FirstGrid(in.hand);

    pc.SetPageSetup(PageSetup{PaperSize::A4, false});
    pc.SetFontName(kGothicFace);
    pc.BeginDoc();
    // The header and column titles are redrawn after each page break.
    auto pageHeader = [&]() {
        TitolHyoji(pc, in, L, QStringLiteral("残高試算表"));
        pc.SikakuGo(L, kTableTop, 0, 2, W, 50);
        for (int c = 0; c < widths.size(); ++c)
            pc.DrawTextGo(xs[c], T + 395, false, grid.cell(0, c), 1, 30, widths[c], 0);
    };
    pageHeader();
    int y = kBodyTop;
    int bottom = kBodyTop;
    for (int r = 1; r < grid.rowCount(); ++r) {
        // The break is checked before a row is drawn and only once y has passed 2700. Rows start
        // at 460 + 50k, so 45 rows fit a page: the 46th would start at 2710.
        if (y > kPageBottom) {
            ColumnVerticals(pc, L, widths, bottom);
            pc.NewPage();
            pageHeader();
            y = kBodyTop;
        }
        for (int c = 0; c < widths.size(); ++c) {
            if (c == 3) {
                // A name too wide at height 30 is printed elided at kMinFontHeight.
                if (!FitLine(pc, xs[c] + 5, y + 5, grid.cell(r, c), 0, 30, widths[c] - 5))
                    pc.DrawTextGo(xs[c] + 5, y + 5, false,
                                  ElideText(pc, grid.cell(r, c), kMinFontHeight, widths[c] - 5), 0,
                                  kMinFontHeight, widths[c] - 5, 0);
            } else {
                AmountText(pc, xs[c], y + 5, grid.cell(r, c), 30, widths[c] - 5, xs[c] + 5);
            }
        }
        // bottom tracks the lowest row rule, and the verticals of the finished page are drawn down
        // to it.
        pc.HLineGo(L, W, 1, y + 47);
        bottom = y + 47;
        y += pitch;
    }
    ColumnVerticals(pc, L, widths, bottom);
}

// FormMode 1 selects the balance-sheet title, and any other mode the income-and-expenditure title.
// The table is 800 + 3 × 280 = 1640 wide, centred at L = 230.
void MonthlyStatement(PageComposer& pc, const Input& in) {
    const QString title =
        in.hand.FormMode == 1 ? QStringLiteral("貸借対照表") : QStringLiteral("収支計算書");
    const int labelWidth = 800;
    const int amountWidth = 280;
    const int W = labelWidth + 3 * amountWidth;
    const int L = RoundHalfEven((2100 - W) / 2.0);
    const int pitch = 50;
    const ReportGrid& grid = FirstGrid(in.hand);
    // For an empty grid lastRow is −1, so the loop draws nothing and only the frame is closed.
    const int lastRow = grid.rowCount() - 1;

    pc.SetPageSetup(PageSetup{PaperSize::A4, false});
    pc.SetFontName(kGothicFace);
    pc.BeginDoc();
    auto pageHeader = [&]() {
        TitolHyoji(pc, in, L, title);
        pc.SikakuGo(L, kTableTop, 0, 2, W, 50);
        pc.DrawTextGo(L, kTableTop + 15, false, QStringLiteral("科　目　名"), 1, 30, labelWidth, 0);
        pc.DrawTextGo(L + labelWidth, kTableTop + 15, false, QStringLiteral("金　　　額"), 1, 30,
                      3 * amountWidth, 0);
    };
    // The two inner amount dividers start at kBodyTop, so the 金額 title spans all three amount
    // columns. The label divider runs from the table top.
    auto pageEnd = [&](int y) {
        pc.HLineGo(L, W, 2, y);
        pc.VLineGo(L, kTableTop, 2, y);
        pc.VLineGo(L + W, kTableTop, 2, y);
        pc.VLineGo(L + labelWidth, kTableTop, 1, y);
        pc.VLineGo(L + labelWidth + amountWidth, kBodyTop, 1, y);
        pc.VLineGo(L + labelWidth + 2 * amountWidth, kBodyTop, 1, y);
    };
    pageHeader();
    int y = kBodyTop;
    for (int r = 1; r <= lastRow; ++r) {
        if (y > kPageBottom) {
            pageEnd(y);
            pc.NewPage();
            pageHeader();
            y = kBodyTop;
        }
        pc.DrawTextGo(L + 5, y + 5, false, grid.cell(r, 0), 0, 30, labelWidth - 5, 0);
        for (int c = 1; c <= 3; ++c)
            AmountText(pc, L + labelWidth + amountWidth * (c - 1), y + 5, grid.cell(r, c), 30,
                       amountWidth - 5, L + labelWidth + amountWidth * (c - 1) + 5);
        y += pitch;
        // The first and last rows never get underlines.
        if (r == 1 || r == lastRow)
            continue;
        // Column 4, or failing that the grid's underline code for the row, picks the amount
        // columns to rule at the row's foot. Each digit 1–3 names a column, so "13" rules the
        // first and third.
        QString code = grid.cell(r, 4).trimmed();
        if (code.isEmpty())
            code = grid.underline(r);
        for (int c = 1; c <= 3; ++c)
            if (code.contains(QChar(u'0' + c)))
                pc.HLineGo(L + labelWidth + amountWidth * (c - 1), amountWidth, 1, y);
    }
    pageEnd(y);
}

} // namespace sora::layouts
