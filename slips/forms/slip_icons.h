#pragma once
// The pictures of the slip form's buttons, drawn with QPainter.

#include <QIcon>

namespace sora {

enum class SlipIcon {
    Trash, // a waste bin with a slip in it
    Print, // a printer with a sheet coming out
    Save,  // a diskette
};

QIcon SlipIconOf(SlipIcon icon);

} // namespace sora
