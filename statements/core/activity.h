#pragma once
// The activity statement of the fiscal year ("収支計算書"): the income section (categories 10 and
// 16) and the expenditure section (11, 14, 15 and 17), each broken down by department kind
// (for all departments), aggregation group and department, a department named "管理費" by
// account; then the year's difference and the difference carried from and to the next period.
// Accounts are placed by their category in the chart of accounts as it is now, whatever the
// journal rows recorded; categories 12 and 13 appear nowhere.

#include "statements/core/statement_rows.h"

namespace sora {

class AppContext;

// The statement of the current fiscal period for a department kind (99 all departments, 1 to 10
// one kind). No rows when the period has no income or expenditure at all.
StatementRows ActivityStatement(AppContext& ctx, int kind);

} // namespace sora
