#pragma once
// Printing a settlement statement: the page's date text, its rows for a department kind and the
// print hand-over values the settlement layout reads (family "決算", FormMode the page: 1
// balance sheet, 2 activity statement, 3 changes in net property, 4 inventory, 5 budget).

#include "statements/core/statement_rows.h"

namespace sora {

class AppContext;
struct Seti_r;

// The date text under the statement titles: the whole period for the activity statements (pages
// 2 and 9) and the notes (10), else the period's end followed by "現在".
QString SettlementDateText(const Seti_r& seti, int page);

// The kind a page shows first: all departments (99) on the pages with a "全部門" tab (the balance
// sheet unless it is unified, the activity statement), else kind 1.
int SettlementFirstKind(const AppContext& ctx, int page);

// The rows of page 1 to 5 for a kind (the budget: the chosen lines, or all with showAll).
StatementRows SettlementRows(AppContext& ctx, int page, int kind, bool showAll = false);

// The fiscal-year line of the printed header: the era of the period's start with the year text
// (FiscalYear when the text is empty) and "年度", e.g. "令和6年度".
QString SettlementYearLine(const Seti_r& seti, const QString& yearText = QString());

// The title line: for all departments the "全部門時タイトル" of [決算タイトル] in
// "KankyoSet.ini" ("全ての部門" when missing), else the kind's settlement title.
QString SettlementTitleLine(const AppContext& ctx, int kind);

// Fills the print hand-over values of page 1 to 5: the statement grid, the kind, and as the
// header items (comma list) the date text, the fiscal-year line and the title line (a comma
// inside an item becomes "，").
void PrepareSettlementPrint(AppContext& ctx, int page, int kind, const QString& dateText,
                            const QString& yearText = QString(), bool showAll = false);

// Fills the print hand-over values of the cover page (family "表紙"). The cover prints
// PrintPeriod; when no form has supplied one (from or to 0) it becomes the fiscal period.
void PrepareCoverPrint(AppContext& ctx, const QString& dateText);

// The one-line note of the inventory page, kept per department kind (empty when none is stored).
QString ReadInventoryNote(AppContext& ctx, int kind);
// Stores the note of a kind, making its row when there is none.
void WriteInventoryNote(AppContext& ctx, int kind, const QString& text);
// Longest note in characters.
inline constexpr int kInventoryNoteLength = 60;

} // namespace sora
