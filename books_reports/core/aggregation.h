#pragma once
// The aggregation lists ("売上･仕入･経費集計"): the per-category lists of the income and expense
// accounts by day of a fiscal month or by month of the year, with row and column totals, and the
// by-business list ("事業別集計一覧表"): one column per department of a department kind with the
// subtotals of their aggregation groups, one row per income and expense account.

#include "books/core/context.h"
#include "books/core/period.h"
#include "books/core/reportgrid.h"
#include "books_reports/core/report_common.h"

#include <QStringList>
#include <QVector>

namespace sora {

// What the aggregation menu does each time it opens: rows without a credit department take the
// debit department, and missing journal categories are refilled from the chart of accounts.
void PrepareAggregationMenu(AppContext& ctx);

// Writes CSV lines to a file (CP932 with CR LF, as the program's other text files); a ".csv"
// extension is added when the name has none. Returns the path written. Errors of the file
// system raise FileError.
QString WriteCsvFile(const QString& path, const QStringList& lines);

// The items of the list selector: the names of categories 10, 11 and 14 each followed by
// "集計一覧表", and "事業別集計一覧表" (item 3).
QStringList AggregationListItems(const AppContext& ctx);
inline constexpr int kBusinessListItem = 3;
// The categories of a per-category item: {10, 16}, {11} or {14}.
QVector<int> AggregationCategories(int item);

// Whether the chart has an account of a per-category item's categories.
bool AggregationHasAccounts(const AppContext& ctx, int item);

struct CategoryList {
    // False when the item's categories have no account ("集計する科目がありません").
    bool hasAccounts = false;
    // Row 0: "", one caption per account, "合計". Then one row per day of the month ("1日" …)
    // or per fiscal month of the year ("4月" …), and a last row "合計".
    ReportGrid grid;
    // The account of each grid column (0 for the first and the last column).
    QVector<int> columnAccounts;
    QVector<int> columnCategories;
};

// The per-category list of an item over a range: by day for 今期 and 来期, by fiscal month for
// 年間. Each cell holds the accounts' net movement in its natural direction.
CategoryList AggregationCategoryList(AppContext& ctx, int item, PeriodKind kind,
                                     const DateRange& range, const ReportScope& scope);

struct BusinessList {
    // Rows 0 to 2 the header (aggregation group, group, department), row 3 "収入", account rows,
    // "収入合計" / "" / "支出" before the first expense account, and a last row "支出合計".
    // Income accounts are those of categories 10 and 16, expense accounts those of 11, 14, 15
    // and 17, as in the activity statement.
    ReportGrid grid;
    QVector<bool> subtotalColumns;  // by grid column: a "計" column of an aggregation group
    QVector<int> columnDepartments; // by grid column: the department (0 for others)
    QVector<int> rowAccounts;       // by grid row: the account (0 for others)
    int incomeTotalRow = -1;        // -1 when the list has no expense account
    int expenseTotalRow = -1;
};

// The by-business list of a department kind over a range. Journal rows without a department or
// of another kind do not enter.
BusinessList BusinessListRows(AppContext& ctx, const DateRange& range, int deptKind);

// The form caption: "今期 ", "来期 " or "年間 " + from + "～" + to.
QString AggregationCaption(PeriodKind kind, const DateRange& range);
// "年間" for the year, else the from date's year + "年" + month (no leading zero) + "月度".
QString AggregationPeriodText(PeriodKind kind, const DateRange& range);

// The print hand-over values of a per-category list: family "年間一覧表" for the year and
// "一覧表" otherwise, SelectedDeptKind the period kind (1, 2, 3), the header items department
// text, list text and "(" + period text + ") " + from + "～" + to, and the grid.
void PrepareAggregationPrint(AppContext& ctx, const ReportGrid& grid, PeriodKind kind,
                             const DateRange& range, const QString& deptText,
                             const QString& listText);

} // namespace sora
