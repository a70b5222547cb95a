#pragma once
// Amounts typed by the user. A Japanese input method gives full-width digits by default, so
// "１２，０００" is read as "12,000"; anything that is not a whole number of yen is refused with a
// reason the form can show, never silently dropped.

#include <QString>
#include <QtGlobal>

namespace sora {

enum class AmountTextError {
    None,
    NotANumber,    // letters, a decimal point, spaces inside the digits ...
    Negative,      // a minus sign (or ▲ △) in front of a number
    TooManyDigits, // more digits than allowed
};

struct TypedAmount {
    qint64 value = 0;
    AmountTextError error = AmountTextError::None;
    bool ok() const { return error == AmountTextError::None; }
};

// Reads a typed amount: digits with or without thousands separators, half-width or full-width
// ("０"…"９", "，"), spaces around it ignored; the empty text is 0. At most `maxDigits` digits.
TypedAmount ReadTypedAmount(const QString& text, int maxDigits);

// The message that tells the user why a typed amount was refused (empty for None).
QString TypedAmountMessage(AmountTextError error, int maxDigits);

} // namespace sora
