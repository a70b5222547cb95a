#pragma once
// Monthly figures by account ("科目別集計"): for one account category, a department scope and a
// fiscal month (or the year), either every journal row that touches the category (list mode) or
// one line per account of the category with its carried-forward amount, debits, credits and
// balance (summary mode).

#include "books/core/context.h"
#include "books/core/reportgrid.h"
#include "books_reports/core/report_common.h"

#include <QStringList>
#include <QVector>

namespace sora {

// The slip behind a row of the list.
struct FiguresSlipRef {
    int slipNo = 0; // DenNo; 0 for a row typed into the ledger
    int date = 0;
    int kind = 0; // FurikaeBetu: 0 direct input, 1 transfer, 2 receipt, 3 payment
};

struct FiguresList {
    // Row 0 the captions
    // "伝票No,日付,借方金額,部門,借方科目,摘要,貸方科目,貸方金額,振替別,振替別No"; one row per
    // journal row in date order.
    ReportGrid grid;
    QVector<FiguresSlipRef> slips; // by grid row (entry 0 belongs to the caption row)
};

// The selector items: the names of all categories but the last, in category order (item n is
// category n + 1).
QStringList FiguresCategoryItems(const AppContext& ctx);

// Every live journal row of the range and scope whose debit or credit category is `category`.
FiguresList FiguresListRows(AppContext& ctx, const DateRange& range, const ReportScope& scope,
                            int category);
// One row per account of the category (also without movements): "category\naccount", carried
// forward at the range's start for the scope's kind, debit total, credit total, balance, account
// id and "1"/"0" for the debit nature; a last row "合計金額" with the totals of the amounts.
ReportGrid FiguresSummaryRows(AppContext& ctx, const DateRange& range, const ReportScope& scope,
                              int category);

// "科目別集計 " + from + "～" + to.
QString FiguresTitle(const DateRange& range);
// The text of a slip kind in column 8 ("振替\n伝票" …).
QString SlipKindText(int kind);

// The print hand-over values of the figures: family "月次", kind 3, the title ("科目別集計一覧表"
// in summary mode, "科目別一覧表" in list mode) and the period as the first and fifth texts of
// the ledger totals, the header items department text and category text, and the grid.
void PrepareFiguresPrint(AppContext& ctx, const ReportGrid& grid, bool summary,
                         const DateRange& range, const QString& deptText,
                         const QString& categoryText);

// The hand-over values that open the slip of a list row in the slip form: in its own kind (a
// direct-input row as a transfer slip) dated from the row, or as a copy under the next free slip
// number. False when the row has no slip.
bool PrepareSlipOpen(AppContext& ctx, const FiguresSlipRef& slip, bool copy);

} // namespace sora
