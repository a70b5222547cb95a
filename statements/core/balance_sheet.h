#pragma once
// The balance sheet of the fiscal year ("決算貸借対照表"): assets (categories 1 to 5),
// liabilities (6 to 8) and section Ⅲ, named after the first net-property account: the net
// property Q of category 9, the year's increase P = assets − liabilities − Q and their sums.
// Every balance is the account's opening balance for the department kind (the sum of the ten for
// all departments) moved by the year's live journal rows of that kind.

#include "statements/core/statement_rows.h"

#include <QHash>

namespace sora {

class AppContext;

// The closing balance of every balance-sheet account (categories 1 to 9) for a department kind
// (99 all departments, 1 to 10 one kind), in the account's natural direction, by Kamokuid.
QHash<int, qint64> ClosingBalances(AppContext& ctx, int kind);

// The sum of the closing balances of a category's accounts.
qint64 CategoryTotal(const AppContext& ctx, const QHash<int, qint64>& balances, int category);

// The balance sheet of the current fiscal period for a department kind (99 or 1 to 10).
StatementRows BalanceSheetStatement(AppContext& ctx, int kind);

} // namespace sora
