#pragma once
// The statement of changes in net property ("財産増減表") of one department kind: the increase
// U (categories 10 and 16) against the decrease R (11, 12, 14, 15 and 17, less 13), the year's
// change of net property and the net property at the start (the opening balance of the last
// account of category 9) and at the end of the fiscal period.

#include "statements/core/statement_rows.h"

namespace sora {

class AppContext;

// The statement of the current fiscal period for department kind 1 to 10. The year's change is
// "当期正味財産増加額" with U − R, or, when R ≥ U, "当期正味財産減少額" with U − R (0 or less)
// marked as a decrease ("▲" and R − U).
StatementRows NetPropertyStatement(AppContext& ctx, int kind);

} // namespace sora
