#pragma once
// The inventory of property ("財産目録") of one department kind: every balance-sheet account
// with its balance at the end of the fiscal period, current assets with the accounts of category
// 1 and one line each for categories 2 and 3 (when not 0), depreciable and fixed assets,
// liabilities, and the net property (assets − liabilities) under the name of the first account
// of category 9.

#include "statements/core/statement_rows.h"

namespace sora {

class AppContext;

// The inventory of the current fiscal period for department kind 1 to 10.
StatementRows InventoryStatement(AppContext& ctx, int kind);

} // namespace sora
