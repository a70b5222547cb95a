/*
 * Reads an amount typed as text into a non-negative whole number, and turns each failure into a
 * user message. Surrounding spaces are dropped, full-width characters are treated as their
 * half-width forms, and commas are ignored.
 */
#include "books/core/amounttext.h"

namespace sora {

namespace {

// The half-width form of a digit or separator of the full-width block; other characters as
// they are.
char16_t HalfWidth(char16_t u) {
    // Full-width digits are consecutive, so the offset from '０' gives the digit: '３' becomes '0' +
    // 3.
    if (u >= u'０' && u <= u'９')
        return static_cast<char16_t>(u'0' + (u - u'０'));
    if (u == u'，')
        return u',';
    return u;
}

bool IsSpace(char16_t u) {
    return u == u' ' || u == u'\t' || u == u'\u3000';
}

bool IsMinus(char16_t u) {
    return u == u'-' || u == u'－' || u == u'−' || u == u'▲' || u == u'△';
}

} // namespace

TypedAmount ReadTypedAmount(const QString& text, int maxDigits) {
    int from = 0;
    int to = static_cast<int>(text.size());
    while (from < to && IsSpace(text.at(from).unicode()))
        ++from;
    while (to > from && IsSpace(text.at(to - 1).unicode()))
        --to;

    TypedAmount out;
    bool negative = false;
    if (from < to && IsMinus(text.at(from).unicode())) {
        negative = true;
        ++from;
    }
    qint64 value = 0;
    int digits = 0;
    bool tooLong = false;
    // Commas are skipped wherever they stand, so "1,,2" reads as 12.
    for (int i = from; i < to; ++i) {
        const char16_t u = HalfWidth(text.at(i).unicode());
        if (u == u',')
            continue;
        // Any other character ends parsing at once, so a stray letter gets NotANumber even when
        // the text is also negative or too long.
        if (u < u'0' || u > u'9') {
            out.error = AmountTextError::NotANumber;
            return out;
        }
        // Digits past maxDigits are still counted but not added to the value, and the scan
        // continues so a later bad character is still found.
        if (++digits > maxDigits)
            tooLong = true;
        else
            value = value * 10 + (u - u'0');
    }
    // Precedence: a lone minus sign is NotANumber, then Negative, then TooManyDigits. "▲１，２００"
    // gives Negative with no value. Empty or blank text passes with value 0.
    if (negative && digits == 0)
        out.error = AmountTextError::NotANumber;
    else if (negative)
        out.error = AmountTextError::Negative;
    else if (tooLong)
        out.error = AmountTextError::TooManyDigits;
    else
        out.value = value;
    return out;
}

QString TypedAmountMessage(AmountTextError error, int maxDigits) {
    switch (error) {
    case AmountTextError::None:
        break;
    case AmountTextError::NotANumber:
        return QStringLiteral("金額は数字で入力してください");
    case AmountTextError::Negative:
        return QStringLiteral("マイナスの金額は入力できません");
    case AmountTextError::TooManyDigits:
        return QStringLiteral("金額は%1桁までです").arg(maxDigits);
    }
    // AmountTextError::None gives an empty message.
    return QString();
}

} // namespace sora
