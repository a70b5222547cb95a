#pragma once
// The monthly balance sheet ("貸借対照表", cumulative from the fiscal start to the end of the
// chosen month) and the monthly income-and-expenditure statement ("収支計算書", cumulative or for
// the chosen month alone, broken down by department kind, aggregation group and department).
// Both are statement grids: column 0 the label (indented with leading blanks), columns 1 to 3
// amounts at three levels of summing, column 4 the underline code (the amount columns that get a
// line below the row), and hidden columns after it. Row 0 holds the captions.

#include "books/core/context.h"
#include "books/core/period.h"
#include "books/core/reportgrid.h"

#include <QMap>
#include <QVector>

#include <tuple>

namespace sora {

// The income and expenditure accounts' sums of a range, broken down by department kind,
// aggregation group and department: what the monthly income statement and the year's activity
// statement are made of.
struct IncomeAccountFigure {
    int account = 0;
    qint64 amount = 0;
};
struct IncomeDepartment {
    int id = 0;
    QString name;
    QVector<IncomeAccountFigure> accounts;
    qint64 sum = 0;
};
struct IncomeGroup {
    int number = 0;
    QString name;
    QVector<IncomeDepartment> departments;
    qint64 sum = 0;
};
struct IncomeKind {
    int number = 0;
    QString name;
    QVector<IncomeGroup> groups;
};
// (kind, aggregation group, department, category, account) of the journal's daily sums.
using IncomeFigureKey = std::tuple<int, int, int, int, int>;
struct IncomeFigureSums {
    qint64 debit = 0;
    qint64 credit = 0;
};
// Sums of each side over the range for a department kind (99 all), by department and account,
// with the accounts' categories taken from the chart of accounts. A row without a department
// counts as kind 1, group 0; one whose department is unknown has no kind (0).
QMap<IncomeFigureKey, IncomeFigureSums> IncomeFigures(AppContext& ctx, const DateRange& range,
                                                      int deptKind);
// The figures of the given categories as kinds, groups and departments in key order, each
// account's amount on its own side (debit-natured accounts debit − credit), summed per
// department and group; empty group or department names read "未定義".
QVector<IncomeKind> IncomeSide(const AppContext& ctx,
                               const QMap<IncomeFigureKey, IncomeFigureSums>& figures,
                               const QVector<int>& categories);

// The end of the cumulative range: the last day of the chosen month of 今期 or 来期, or the
// fiscal end for 年間.
int StatementEndDate(const Seti_r& seti, PeriodKind kind, int month);
// The range of the income statement: the chosen month alone (年間: the whole period) when
// currentMonth is set, else from the fiscal start to StatementEndDate. 年間 is always cumulative.
DateRange IncomeStatementRange(const Seti_r& seti, PeriodKind kind, int month, bool currentMonth);

// The balance sheet from the fiscal start to `end` for a department kind (99 all, 1 to 10).
ReportGrid BalanceSheetGrid(AppContext& ctx, int end, int deptKind);
// "貸借対照表 " + fiscal start + "～" + end.
QString BalanceSheetTitle(const Seti_r& seti, int end);

// The income-and-expenditure statement over a range for a department kind. Without currentMonth
// the rows of the carried-forward difference ("前期 繰越収支差額", "次期 繰越収支差額") follow.
ReportGrid IncomeStatementGrid(AppContext& ctx, const DateRange& range, int deptKind,
                               bool currentMonth);
// "収支計算書(当月) " or "収支計算書(累計) " + from + "～" + to.
QString IncomeStatementTitle(const DateRange& range, bool currentMonth);

// The print hand-over values of a monthly statement: family "月次", kind 1 (balance sheet) or 2
// (income statement), the header items (department kind text and period) and the grid.
void PrepareBalanceSheetPrint(AppContext& ctx, const ReportGrid& grid, int end, int deptKind);
void PrepareIncomeStatementPrint(AppContext& ctx, const ReportGrid& grid, const DateRange& range,
                                 int deptKind);

} // namespace sora
