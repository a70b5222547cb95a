#pragma once
// The hand-over values of the printed slip: ReportFamily "振替", HandOverText "number,kind,date"
// (date yyyymmdd) and the ten lines in SlipPrintLines. The slip form fills them for the slip on
// screen, the command line for a stored slip; the slip layout reads them.

#include "slips/core/slip.h"

namespace sora {

class AppContext;

// Fills the print hand-over values from slip lines. Lines marked for deletion are printed empty:
// they leave the slip at its next save.
void FillSlipPrint(AppContext& ctx, int slipNo, int kind, int date, const SlipLines& lines);

// Loads the live lines of a stored slip (its kind and date from its rows) and fills the print
// hand-over values. False, and nothing changed, when the slip has no live row.
bool PrepareSlipPrint(AppContext& ctx, int slipNo);

} // namespace sora
