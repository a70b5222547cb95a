#pragma once
// The balance trial balance of one month ("月次試算表"): for every account of the balance sheet
// and the income-and-expenditure categories with figures, the balance carried from the fiscal
// start to the month, the month's debits and credits and the closing balance, laid out in the
// two-sided Japanese form (debit-side columns left of the account name, credit-side columns right
// of it).

#include "books/core/context.h"
#include "books/core/reportgrid.h"

#include <QVector>

namespace sora {

struct TrialBalanceLine {
    int account = 0;
    QString name;
    bool debitNatured = false;
    qint64 carried = 0; // in the account's natural direction
    qint64 debit = 0;   // the month's debit total
    qint64 credit = 0;  // the month's credit total
};

// Accounts of categories below 18 in account-list order, with their figures for the month and
// the department kind (99 for all departments, 1 to 10 for one kind); accounts whose three
// figures are all 0 are left out.
QVector<TrialBalanceLine> TrialBalanceLines(AppContext& ctx, const DateRange& month, int deptKind);

// The grid: row 0 the captions "前月繰越,当月分,残高,科目名,残高,当月分,前月繰越", one row per
// line, and a last row with the totals of the amount columns.
ReportGrid TrialBalanceGrid(AppContext& ctx, const DateRange& month, int deptKind);

// "試算表 " + from + "～" + to.
QString TrialBalanceTitle(const DateRange& month);
// "全部門" for 99, "部門" + the kind number otherwise.
QString DeptKindText(int deptKind);

// The print hand-over values of the trial balance: family "月次", kind 4, the header items
// (department kind text and period) and the grid.
void PrepareTrialBalancePrint(AppContext& ctx, const ReportGrid& grid, const DateRange& month,
                              int deptKind);

} // namespace sora
