#pragma once
// How the books open the slip form. The books set the slip hand-over values (FormMode = slip
// kind, SlipOpenNo, SlipCopyNo, SlipOpenDate; SlipChanged cleared) and call the opener, which
// shows the slip form modally and returns whether it saved or deleted a slip (SlipChanged).

#include <functional>

namespace sora {

class AppContext;

using SlipOpener = std::function<bool(AppContext&)>;

// Sets the slip hand-over values and runs the opener; false without an opener.
bool RunSlipOpener(AppContext& ctx, const SlipOpener& opener, int kind, int slipNo, int copyNo,
                   int date);

} // namespace sora
