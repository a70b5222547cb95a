/*
 * Copies the slip kind, number, copy number and date into the hand-over values and clears
 * SlipChanged before the opener runs, so the opener's result alone reports a change.
 */
#include "books_reports/core/slipopener.h"

#include "books/core/context.h"

namespace sora {

bool RunSlipOpener(AppContext& ctx, const SlipOpener& opener, int kind, int slipNo, int copyNo,
                   int date) {
    if (!opener)
        return false;
    ctx.hand.FormMode = kind;
    ctx.hand.SlipOpenNo = slipNo;
    ctx.hand.SlipCopyNo = copyNo;
    ctx.hand.SlipOpenDate = date;
    ctx.hand.SlipChanged = false;
    return opener(ctx);
}

} // namespace sora
