// Amounts typed by the user: half-width and full-width digits and separators, and the reason a
// text that is no whole number of yen is refused.

#include "books/core/amounttext.h"

#include <gtest/gtest.h>

using namespace sora;

TEST(AmountText, TypedAmounts) {
    struct Case {
        const char16_t* text;
        qint64 value;
        AmountTextError error;
    };
    using E = AmountTextError;
    const Case cases[] = {
        {u"12,000", 12000, E::None},
        {u"12000", 12000, E::None},
        {u"", 0, E::None},
        {u"１２０００", 12000, E::None},   // full-width digits, as an input method gives them
        {u"１２，０００", 12000, E::None}, // full-width separator
        {u"1２,0００", 12000, E::None},    // mixed
        {u" 500\u3000", 500, E::None},     // spaces around, half- and full-width
        {u"9,999,999,999,999", 9999999999999LL, E::None},
        {u"１０００００００００００００", 0, E::TooManyDigits}, // 14 digits
        {u"10000000000000", 0, E::TooManyDigits},
        {u"-500", 0, E::Negative},
        {u"－５００", 0, E::Negative},
        {u"▲500", 0, E::Negative},
        {u"-", 0, E::NotANumber},
        {u"12a", 0, E::NotANumber},
        {u"abc", 0, E::NotANumber},
        {u"1 000", 0, E::NotANumber},
        {u"1.5", 0, E::NotANumber},
        {u"500-", 0, E::NotANumber},
        {u"￥500", 0, E::NotANumber},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        const TypedAmount a = ReadTypedAmount(text, 13);
        EXPECT_EQ(a.error, c.error) << text.toStdString();
        EXPECT_EQ(a.ok(), c.error == E::None) << text.toStdString();
        if (a.ok()) {
            EXPECT_EQ(a.value, c.value) << text.toStdString();
        }
    }
}

TEST(AmountText, EveryRefusalSaysWhy) {
    EXPECT_TRUE(TypedAmountMessage(AmountTextError::None, 13).isEmpty());
    EXPECT_EQ(TypedAmountMessage(AmountTextError::NotANumber, 13),
              QStringLiteral("金額は数字で入力してください"));
    EXPECT_EQ(TypedAmountMessage(AmountTextError::Negative, 13),
              QStringLiteral("マイナスの金額は入力できません"));
    EXPECT_EQ(TypedAmountMessage(AmountTextError::TooManyDigits, 13),
              QStringLiteral("金額は13桁までです"));
}
