#pragma once
// The program's own pictures, drawn with QPainter: the main menu's picture buttons and the small
// help button. Nothing is loaded from files.

#include <QPixmap>

namespace sora {

enum class Picture {
    Ledger,       // an open ledger with ruled columns
    Maintenance,  // a document safe with a disk and a circular arrow
    Settings,     // a gear over a small tree of accounts
    TransferSlip, // a green transfer slip with debit and credit columns
    CashIn,       // coins going into a red receipt slip
    CashOut,      // coins leaving a blue payment slip
    Aggregation,  // a sheet with a bar chart and a trend line
    Help,         // a question mark in a blue disc
};

// The picture as a square pixmap of `size` device-independent pixels (sharp at the given
// device pixel ratio).
QPixmap DrawPicture(Picture picture, int size, qreal devicePixelRatio = 1.0);

} // namespace sora
