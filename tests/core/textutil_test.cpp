/*
 * Tests the text helpers of the books: reading numbers and money from loose text, formatting
 * amounts with thousands separators, filtering digits, slicing by characters rather than UTF-16
 * units, padding, twip conversion, reading database values held in QVariant, and checking text
 * against Shift-JIS (CP932) and length limits. Each test feeds fixed inputs and compares exact
 * outputs, using the qint64 limits to probe the edges. HalfWidthDigits reports through a
 * ScriptedPrompter, which records each prompt instead of showing it, so the test can check its
 * text, caption and buttons.
 */
#include "books/core/csv.h"
#include "books/core/prompter.h"
#include "books/core/textutil.h"

#include <gtest/gtest.h>

#include <limits>

using namespace sora;

namespace {
// The qint64 extremes; both must read and format exactly, and one past either end must throw.
constexpr qint64 kMin = std::numeric_limits<qint64>::min();
constexpr qint64 kMax = std::numeric_limits<qint64>::max();
} // namespace

TEST(TextUtil, NumberAndMoneyReaders) {
    struct Case {
        const char* text;
        qint64 number;
    };
    // Each text must give the same value from both readers. Characters other than digits and a
    // leading minus are dropped, so key=12 gives 12 and 1,234円 gives 1234; an empty text gives 0.
    const Case cases[] = {
        {"key=12", 12},
        {"", 0},
        {"-5", -5},
        {"１２", 0}, // full-width digits are dropped
        {"1,234円", 1234},
        {"9223372036854775807", kMax},
        {"-9223372036854775808", kMin},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(NumberFromText(text), c.number) << c.text;
        EXPECT_EQ(MoneyFromText(text), c.number) << c.text;
    }
    // A minus anywhere but first, a lone minus, and values one past kMax or far beyond it are
    // refused rather than clamped or wrapped.
    for (const char* bad : {"5-", "-", "1-2", "9223372036854775808", "99999999999999999999"}) {
        EXPECT_THROW(NumberFromText(QString::fromUtf8(bad)), ConversionError) << bad;
        EXPECT_THROW(MoneyFromText(QString::fromUtf8(bad)), ConversionError) << bad;
    }
    try {
        // Twenty digits are too many for qint64, and the error message must say the number has too
        // many digits.
        MoneyFromText(QStringLiteral("12345678901234567890"));
        FAIL();
    } catch (const ConversionError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("桁数が多すぎます"))) << e.what();
    }
}

TEST(TextUtil, MoneyAndCountTexts) {
    // With the first argument false, zero gives an empty text; true makes 0 show.
    EXPECT_EQ(MoneyText(false, 0), QString());
    EXPECT_EQ(MoneyText(true, 0), QStringLiteral("0"));
    // Commas go every three digits counted from the right, and the minus sign does not count as a
    // digit: -1234567 gives -1,234,567, while 999 and -100 get no comma.
    EXPECT_EQ(MoneyText(false, -1234567), QStringLiteral("-1,234,567"));
    EXPECT_EQ(MoneyText(false, 999), QStringLiteral("999"));
    EXPECT_EQ(MoneyText(false, 1000), QStringLiteral("1,000"));
    EXPECT_EQ(MoneyText(false, -100), QStringLiteral("-100"));
    EXPECT_EQ(MoneyText(false, kMax), QStringLiteral("9,223,372,036,854,775,807"));
    // kMin has no positive qint64 counterpart, so this case checks that the lowest value still
    // gets its exact digits and sign.
    EXPECT_EQ(MoneyText(false, kMin), QStringLiteral("-9,223,372,036,854,775,808"));
    EXPECT_EQ(CountText(0, false), QString());
    EXPECT_EQ(CountText(0, true), QStringLiteral("0"));
    EXPECT_EQ(CountText(12345, false), QStringLiteral("12,345"));
}

TEST(TextUtil, DigitFilters) {
    // The minus sign is kept along with the digits; a text with no digits at all becomes 0.
    EXPECT_EQ(DigitsOnly(QStringLiteral("a1-2b3")), QStringLiteral("1-23"));
    EXPECT_EQ(DigitsOnly(QStringLiteral("abc")), QStringLiteral("0"));
    EXPECT_EQ(StripCommas(QStringLiteral("1,234,567")), QStringLiteral("1234567"));
    // Removing the only character leaves nothing, which also becomes 0.
    EXPECT_EQ(StripCommas(QStringLiteral(",")), QStringLiteral("0"));

    ScriptedPrompter prompter;
    // Letters and half-width kana are dropped without any prompt.
    EXPECT_EQ(HalfWidthDigits(QStringLiteral("12-3a"), prompter), QStringLiteral("12-3"));
    EXPECT_EQ(HalfWidthDigits(QStringLiteral("ｱ1"), prompter),
              QStringLiteral("1")); // half-width kana
    EXPECT_TRUE(prompter.prompts().isEmpty());
    // One full-width digit among half-width ones turns the whole result into 0 and raises exactly
    // one OK-only prompt.
    EXPECT_EQ(HalfWidthDigits(QStringLiteral("1２3"), prompter), QStringLiteral("0"));
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_EQ(prompter.prompts()[0].text, QStringLiteral("全角が含まれます"));
    EXPECT_EQ(prompter.prompts()[0].caption, QStringLiteral("確認"));
    EXPECT_EQ(prompter.prompts()[0].buttons, Buttons::Ok);
}

TEST(TextUtil, TimestampNames) {
    // Only exactly twelve half-width digits pass; eight or thirteen digits, a letter, full-width
    // digits or an empty text all fail.
    EXPECT_TRUE(IsTimestamp12(QStringLiteral("202404011230")));
    for (const char* name :
         {"20240401", "2024040112300", "20240401123a", "２０２４０４０１１２３０", ""})
        EXPECT_FALSE(IsTimestamp12(QString::fromUtf8(name))) << name;
}

TEST(TextUtil, CharacterSlicing) {
    // One kanji outside the basic plane counts as one character, like every double-byte one.
    const QString text = QStringLiteral("会計a𠮷b");
    // Five characters although the string holds six UTF-16 units, because 𠮷 is a surrogate pair.
    EXPECT_EQ(CharCount(text), 5);
    // The start is 1-based: start 2 with length 3 takes the second to fourth characters and keeps
    // the surrogate pair whole.
    EXPECT_EQ(CharCopy(text, 2, 3), QStringLiteral("計a𠮷"));
    // A start of 0 behaves like 1.
    EXPECT_EQ(CharCopy(text, 0, 1), QStringLiteral("会"));
    // A length running past the end is cut there; a start past the last character gives an empty
    // text.
    EXPECT_EQ(CharCopy(text, 5, 10), QStringLiteral("b"));
    EXPECT_EQ(CharCopy(text, 6, 1), QString());
    EXPECT_EQ(RightText(text, 2), QStringLiteral("𠮷b"));
    // Asking for more characters than there are returns the whole text.
    EXPECT_EQ(RightText(text, 9), text);
    // Reversal works by character, so the two halves of the surrogate pair stay in order.
    EXPECT_EQ(ReverseText(text), QStringLiteral("b𠮷a計会"));
    EXPECT_EQ(RepeatText(QStringLiteral("ab"), 3), QStringLiteral("ababab"));
    EXPECT_EQ(Indent(QStringLiteral("x"), 2), QStringLiteral("  x"));
    EXPECT_EQ(BoolDigit(true), QStringLiteral("1"));
}

TEST(TextUtil, PaddingAndTwips) {
    EXPECT_EQ(ZeroPad(5, QLatin1Char('0'), 3), QStringLiteral("005"));
    // The width is only a minimum, and the sign counts toward it, so -5 padded to 3 becomes -05.
    EXPECT_EQ(ZeroPad(12345, QLatin1Char('0'), 3), QStringLiteral("12345")); // never cut
    EXPECT_EQ(ZeroPad(-5, QLatin1Char('0'), 3), QStringLiteral("-05"));
    EXPECT_EQ(ZeroPad(7, QLatin1Char(' '), 3), QStringLiteral("  7"));
    // Tenths of a millimetre to twips, rounded to the nearest: 254 is 25.4 mm, one inch, so 1440;
    // 1 works out to 5.67, so 6; 100 works out to 566.9, so 567; negatives mirror positives.
    const int twips[][2] = {{254, 1440}, {1, 6}, {0, 0}, {-1, -6}, {100, 567}};
    for (const auto& t : twips)
        EXPECT_EQ(TenthMmToTwips(t[0]), t[1]) << t[0];
}

TEST(TextUtil, FieldValueReaders) {
    // Every reader returns its given default for a null QVariant.
    const QVariant null;
    EXPECT_EQ(ValueText(null, QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(ValueInt(null, 7), 7);
    EXPECT_TRUE(ValueBool(null, true));
    EXPECT_EQ(ValueMoney(null, -1), -1);
    EXPECT_EQ(ValueMoneyText(null, 3), 3);

    EXPECT_EQ(ValueText(QVariant(qlonglong(12))), QStringLiteral("12"));
    EXPECT_EQ(ValueInt(QVariant(qlonglong(-42))), -42);
    // 2^40 does not fit in an int, and a non-numeric string cannot convert; both throw.
    EXPECT_THROW(ValueInt(QVariant(qlonglong(1) << 40)), ConversionError);
    EXPECT_THROW(ValueInt(QVariant(QStringLiteral("abc"))), ConversionError);
    EXPECT_TRUE(ValueBool(QVariant(qlonglong(1))));
    EXPECT_FALSE(ValueBool(QVariant(qlonglong(0)), true));
    // The string True also reads as true.
    EXPECT_TRUE(ValueBool(QVariant(QStringLiteral("True"))));

    EXPECT_EQ(ValueMoney(QVariant(kMin)), kMin);
    // Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    EXPECT_EQ(ValueMoney(QVariant(2.5)), 3);
    EXPECT_EQ(ValueMoney(QVariant(-2.5)), -3);
    // 1e19 is above kMax, which is about 9.22e18.
    EXPECT_THROW(ValueMoney(QVariant(1e19)), ConversionError);
    // Text rounds the same way: 1234.5 gives 1235 and -1234.49 gives -1234.
    EXPECT_EQ(ValueMoneyText(QVariant(QStringLiteral("1234.5"))), 1235);
    EXPECT_EQ(ValueMoneyText(QVariant(QStringLiteral("-1234.49"))), -1234);
    EXPECT_EQ(ValueMoneyText(QVariant(QStringLiteral("-9223372036854775808"))), kMin);
    // kMax plus a half would round past kMax, so it throws instead of wrapping.
    EXPECT_THROW(ValueMoneyText(QVariant(QStringLiteral("9223372036854775807.5"))),
                 ConversionError);
    EXPECT_THROW(ValueMoneyText(QVariant(QStringLiteral("12a"))), ConversionError);
}

TEST(TextUtil, CharactersWithoutAShiftJisForm) {
    struct Case {
        const char* text;
        const char* first; // the first character refused, "" when none
    };
    // Each case gives the first character CP932 cannot encode, or an empty text when there is
    // none. Half-width kana, CP932's own extensions and its JIS look-alikes pass, while an emoji,
    // a kanji outside the basic plane, an accented Latin letter and a private-use character are
    // refused.
    const Case cases[] = {
        {"会費 4月分 ｱｲｳ abc", ""},
        {"①㈱№㍻ⅰ髙﨑～－∥￢", ""}, // CP932's own extensions
        {"10〜12月−‖—¢£¬", ""},     // JIS forms of CP932's characters
        {"お祝い😀", "😀"},
        {"吉田と𠮷田", "𠮷"},
        {"café", "é"},
        {"外字\xEE\x80\x80", "\xEE\x80\x80"}, // U+E000, a user-defined character
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FirstNonCp932Char(QString::fromUtf8(c.text)), QString::fromUtf8(c.first))
            << c.text;
}

TEST(TextUtil, TextInputProblemsNameTheFieldAndTheCharacter) {
    const QString field = QStringLiteral("3行目の摘要");
    // Characters are counted, whatever their width in Shift-JIS.
    EXPECT_EQ(TextInputProblem(QString(60, QChar(0x3042)), kDescriptionChars, field), QString());
    EXPECT_EQ(TextInputProblem(QString(60, QLatin1Char('x')), kDescriptionChars, field), QString());
    // One character over the limit gives a message naming the field, the limit and the actual
    // count.
    EXPECT_EQ(TextInputProblem(QString(61, QChar(0x3042)), kDescriptionChars, field),
              QStringLiteral("3行目の摘要が長すぎます（60文字まで、61文字あります）"));
    EXPECT_EQ(TextInputProblem(QString(30, QChar(0x3042)), kDictionaryChars, field), QString());
    EXPECT_EQ(TextInputProblem(QString(31, QChar(0x3042)), kDictionaryChars, field),
              QStringLiteral("3行目の摘要が長すぎます（30文字まで、31文字あります）"));
    // A limit of 0 means no limit, so 500 characters pass.
    EXPECT_EQ(TextInputProblem(QString(500, QChar(0x3042)), 0, field), QString()) << "no limit";
    // A character missing from CP932 is reported with its code point even when the length is
    // within the limit.
    EXPECT_EQ(TextInputProblem(QStringLiteral("会費😀"), kDescriptionChars, field),
              QStringLiteral("3行目の摘要に使えない文字「😀」(U+1F600) があります（Shift-JIS "
                             "にない文字は印刷できません）"));
    // With limit 0 the length check is skipped, but the character check still runs.
    EXPECT_EQ(TextInputProblem(QStringLiteral("𠮷"), 0, QStringLiteral("科目名")),
              QStringLiteral("科目名に使えない文字「𠮷」(U+20BB7) があります（Shift-JIS "
                             "にない文字は印刷できません）"));
}
