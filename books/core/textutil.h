#pragma once
// Text, number and amount helpers shared by every form: digit filters, the money reader, text
// slicing by characters, amount and count texts, and the readers that turn a possibly null field
// value into a plain value.

#include <QString>
#include <QVariant>

namespace sora {

class Prompter;

// Keeps the characters of "-0123456789" in order; "0" when nothing remains.
QString DigitsOnly(const QString& text);
// When the text holds a double-byte character (a character of two bytes in Shift-JIS, such as a
// full-width digit), shows "全角が含まれます" and gives "0"; otherwise keeps "1234567890-" in
// order, "0" when nothing remains.
QString HalfWidthDigits(const QString& text, Prompter& prompter);
// Keeps "-0123456789" and reads the result as whole yen; 0 when nothing remains. A kept text that
// is not a number (a minus sign after a digit) or has more digits than an amount can hold raises
// ConversionError.
qint64 MoneyFromText(const QString& text);
// Removes every ","; "0" when nothing remains.
QString StripCommas(const QString& text);
// Exactly 12 characters, all of them ASCII digits (the name of a minute-stamped backup folder).
bool IsTimestamp12(const QString& text);

// Number of characters (a double-byte character counts once).
int CharCount(const QString& text);

// Longest description of a journal row, and of a dictionary entry, in characters (a full-width
// and a half-width character count alike).
inline constexpr int kDescriptionChars = 60;
inline constexpr int kDictionaryChars = 30;

// The first character of the text that has no Shift-JIS (CP932) form, or that the fonts cannot
// draw (emoji, 𠮷, user-defined characters of the private use area); empty when there is none.
// The JIS forms of the characters CP932 maps differently (〜 − ‖ — ¢ £ ¬) count as having one.
QString FirstNonCp932Char(const QString& text);
// Checks a text typed into a field that stays Shift-JIS compatible and holds at most maxChars
// characters (no limit when maxChars <= 0). Returns the message to show, naming the field and
// the character that cannot be used, or the empty text when the text is accepted.
QString TextInputProblem(const QString& text, int maxChars, const QString& field);
// `count` characters from character `start` (counted from 1); a start below 1 counts as 1.
QString CharCopy(const QString& text, int start, int count);
// The last n characters (the whole text when it is shorter; empty for n <= 0).
QString RightText(const QString& text, int n);
QString RepeatText(const QString& text, int n);
// n spaces followed by the text.
QString Indent(const QString& text, int n);
// The decimal number left-padded with `pad` up to `width` characters. A number with more digits
// than the width is written whole, never cut. With '0' as pad a minus sign stays in front.
QString ZeroPad(qint64 number, QChar pad, int width);
// The characters in reverse order.
QString ReverseText(const QString& text);
// "1" for true, "0" for false.
QString BoolDigit(bool flag);
// Tenths of a millimetre to twips: n * 1440 / 254, rounded to the nearest whole number.
int TenthMmToTwips(int n);

// The amount with thousands separators and a leading "-" when negative; the empty text for 0
// unless showZero is set.
QString MoneyText(bool showZero, qint64 amount);
// As MoneyText, for counts ("#,##0" with showZero, "#,###" without).
QString CountText(qint64 number, bool showZero);

// Field values of a query, which may be null (an invalid QVariant), as plain values. A value that
// cannot be read as the wanted kind raises ConversionError.
QString ValueText(const QVariant& value, const QString& def = QString());
int ValueInt(const QVariant& value, int def = 0);
bool ValueBool(const QVariant& value, bool def = false);
// Whole yen; a value with a fraction is rounded half away from zero.
qint64 ValueMoney(const QVariant& value, qint64 def = 0);
// The value as text read as an amount (a fraction rounded half away from zero).
qint64 ValueMoneyText(const QVariant& value, qint64 def = 0);

} // namespace sora
