/*
 * Converts between text, query values and whole amounts of yen, and checks text against what CP932
 * can hold. Numbers are parsed without floating point where possible. Failures raise
 * ConversionError with a message naming the value, while null or invalid QVariants give the
 * caller's default. String helpers count, cut and reverse by Unicode code point, so a surrogate
 * pair is never split. The set of CP932 characters is built once on first use and then shared by
 * every check.
 */
#include "books/core/textutil.h"

#include "books/core/csv.h"
#include "books/core/prompter.h"
#include "books/core/textfile.h"

#include <QList>
#include <QStringDecoder>

#include <algorithm>
#include <bitset>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace sora {

namespace {

bool isAsciiDigit(QChar c) {
    return c.unicode() >= '0' && c.unicode() <= '9';
}

QString keepChars(const QString& text, bool (*keep)(QChar)) {
    QString out;
    for (QChar c : text)
        if (keep(c))
            out += c;
    return out;
}

// The characters of the basic plane that have a Shift-JIS form: every character a CP932 code
// decodes to, and the JIS forms of a few of them; not the user-defined characters (CP932 gives
// them codes in the private use area, but no font draws them).
const std::bitset<0x10000>& Cp932Characters() {
    // The set is filled on the first call only, by decoding every single byte and every lead and
    // trail pair with a fresh decoder each time, so one bad code's error state cannot affect the
    // next. A code is kept only when it decodes to exactly one character that is neither U+FFFD
    // nor in the private use area.
    static const std::bitset<0x10000> set = [] {
        std::bitset<0x10000> chars;
        auto add = [&chars](const QByteArray& code) {
            QStringDecoder decoder("Shift_JIS");
            const QString text = decoder.decode(code);
            if (decoder.hasError() || text.size() != 1)
                return;
            const char16_t c = text.at(0).unicode();
            if (c != 0xFFFD && !(c >= 0xE000 && c <= 0xF8FF))
                chars.set(c);
        };
        for (int b = 0; b < 0x100; ++b)
            add(QByteArray(1, char(b)));
        for (int lead = 0x81; lead <= 0xFC; ++lead) {
            // Bytes 0xA0 to 0xDF stand alone in Shift_JIS, so they are tried as single bytes and
            // never as lead bytes.
            if (lead >= 0xA0 && lead <= 0xDF)
                continue;
            for (int trail = 0x40; trail <= 0xFC; ++trail)
                add(QByteArray(1, char(lead)) + char(trail));
        }
        // JIS maps these to the codes CP932 gives to ～ － ∥ ― ￠ ￡ ￢.
        for (char16_t c :
             {u'\u301C', u'\u2212', u'\u2016', u'\u2014', u'\u00A2', u'\u00A3', u'\u00AC'})
            chars.set(c);
        return chars;
    }();
    return set;
}

bool isDigitOrMinus(QChar c) {
    return isAsciiDigit(c) || c == QLatin1Char('-');
}

// Digits grouped by three with ","; the magnitude is unsigned so that the smallest amount, whose
// magnitude has no signed form, is written correctly.
QString groupedText(qint64 value) {
    // Written backwards into a buffer and made a string once: amounts are formatted by the
    // hundred thousand in lists and ledgers.
    const bool negative = value < 0;
    quint64 magnitude =
        negative ? quint64(0) - static_cast<quint64>(value) : static_cast<quint64>(value);
    char16_t buffer[32]; // 20 digits, 6 separators and a sign at most
    int at = 32;
    int digits = 0;
    // Digits are produced from the right, with a comma before every fourth: -1234567 gives 7, 6,
    // 5, comma, 4, 3, 2, comma, 1 and the sign, read back as "-1,234,567".
    do {
        if (digits > 0 && digits % 3 == 0)
            buffer[--at] = u',';
        buffer[--at] = static_cast<char16_t>(u'0' + magnitude % 10);
        magnitude /= 10;
        ++digits;
    } while (magnitude != 0);
    if (negative)
        buffer[--at] = u'-';
    return QString(reinterpret_cast<const QChar*>(buffer + at), 32 - at);
}

constexpr quint64 kMaxMagnitude = static_cast<quint64>(std::numeric_limits<qint64>::max());

// Signed whole number from an optional sign and digits. Raises ConversionError.
qint64 parseWhole(const QString& text, const QString& what) {
    // The fast parse is tried first. On failure the text is inspected only to choose the message:
    // "99999999999999999999" is too long, while "12a" cannot be read at all.
    bool ok = false;
    const qint64 v = text.toLongLong(&ok, 10);
    if (ok)
        return v;
    QString body = text;
    if (body.startsWith(QLatin1Char('-')) || body.startsWith(QLatin1Char('+')))
        body.remove(0, 1);
    const bool allDigits = !body.isEmpty() && std::all_of(body.begin(), body.end(),
                                                          [](QChar c) { return isAsciiDigit(c); });
    if (allDigits)
        throw ConversionError(QStringLiteral("%1 '%2' は桁数が多すぎます").arg(what, text));
    throw ConversionError(QStringLiteral("'%1' は%2として読めません").arg(text, what));
}

// A decimal text ("-1234.5") rounded to whole yen, half away from zero.
qint64 parseDecimalYen(const QString& original) {
    const QString text = original.trimmed();
    int i = 0;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    quint64 magnitude = 0;
    bool anyDigit = false;
    bool tooLarge = false;
    for (; i < text.size() && isAsciiDigit(text.at(i)); ++i) {
        anyDigit = true;
        const quint64 d = text.at(i).unicode() - '0';
        // The bound lets magnitude reach 2^63, one past the largest qint64, so the most negative
        // amount can still be parsed. Digits past that mark set tooLarge but are still scanned, so
        // the text is checked to its end.
        if (magnitude > (kMaxMagnitude + 1 - d) / 10)
            tooLarge = true;
        else
            magnitude = magnitude * 10 + d;
    }
    bool roundUp = false;
    // Only the first fraction digit decides the rounding: "-1234.5" gives 1235 and then -1235,
    // while "2.49" gives 2. A text like ".5" counts as having digits and gives 1.
    if (i < text.size() && text.at(i) == QLatin1Char('.')) {
        ++i;
        if (i < text.size() && isAsciiDigit(text.at(i)))
            roundUp = text.at(i).unicode() >= '5';
        for (; i < text.size() && isAsciiDigit(text.at(i)); ++i)
            anyDigit = true;
    }
    if (!anyDigit || i != text.size())
        throw ConversionError(QStringLiteral("'%1' は金額として読めません").arg(original));
    if (roundUp)
        ++magnitude;
    // The extra one is allowed only for a negative amount, whose range reaches one further than
    // the positive range.
    if (tooLarge || magnitude > kMaxMagnitude + (negative ? 1 : 0))
        throw ConversionError(QStringLiteral("金額 '%1' は大きすぎます").arg(original));
    if (negative)
        return static_cast<qint64>(quint64(0) - magnitude);
    return static_cast<qint64>(magnitude);
}

qint64 roundDouble(double d) {
    // 2^63 is exactly representable; every double below it in magnitude fits after rounding.
    constexpr double limit = 9223372036854775808.0;
    if (!std::isfinite(d) || d >= limit || d < -limit)
        throw ConversionError(QStringLiteral("数値 %1 は金額として大きすぎます").arg(d));
    // std::round takes halves away from zero, as parseDecimalYen does: 2.5 gives 3 and -2.5 gives
    // -3.
    const double r = std::round(d);
    if (r >= limit)
        throw ConversionError(QStringLiteral("数値 %1 は金額として大きすぎます").arg(d));
    return static_cast<qint64>(r);
}

QString fromCodePoints(QList<uint>::const_iterator first, QList<uint>::const_iterator last) {
    const std::u32string points(first, last);
    return QString::fromUcs4(points.data(), static_cast<qsizetype>(points.size()));
}

bool isNullValue(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

bool isIntegerType(int typeId) {
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// A whole number of any kind a query can give.
qint64 wholeValue(const QVariant& v, const QString& what) {
    // Bool is tested first, and unsigned 64-bit values are range-checked before they are cast.
    // Doubles are rounded, and any other type is parsed as trimmed text.
    const int t = v.typeId();
    if (t == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    if (t == QMetaType::ULong || t == QMetaType::ULongLong) {
        if (v.toULongLong() > kMaxMagnitude)
            throw ConversionError(QStringLiteral("%1 %2 は大きすぎます").arg(what, v.toString()));
        return static_cast<qint64>(v.toULongLong());
    }
    if (isIntegerType(t))
        return v.toLongLong();
    if (t == QMetaType::Double || t == QMetaType::Float)
        return roundDouble(v.toDouble());
    return parseWhole(v.toString().trimmed(), what);
}

} // namespace

QString DigitsOnly(const QString& text) {
    // Digits and '-' are kept wherever they stand: "1,2-3" gives "12-3", and text without either
    // gives "0".
    const QString kept = keepChars(text, isDigitOrMinus);
    return kept.isEmpty() ? QStringLiteral("0") : kept;
}

QString HalfWidthDigits(const QString& text, Prompter& prompter) {
    for (QChar c : text) {
        // Any character wider than one CP932 byte stops the check with a message and yields "0".
        if (Cp932Length(QString(c)) > 1) {
            prompter.message(QStringLiteral("全角が含まれます"), QStringLiteral("確認"));
            return QStringLiteral("0");
        }
    }
    return DigitsOnly(text);
}

qint64 MoneyFromText(const QString& text) {
    // Grouping and currency marks are dropped before parsing: "1,234" gives 1234. A stray extra
    // minus still fails to parse and raises ConversionError.
    const QString kept = keepChars(text, isDigitOrMinus);
    if (kept.isEmpty())
        return 0;
    return parseWhole(kept, QStringLiteral("金額"));
}

QString StripCommas(const QString& text) {
    QString out = text;
    out.remove(QLatin1Char(','));
    return out.isEmpty() ? QStringLiteral("0") : out;
}

bool IsTimestamp12(const QString& text) {
    return text.size() == 12 && std::all_of(text.begin(), text.end(), isAsciiDigit);
}

int CharCount(const QString& text) {
    return static_cast<int>(text.toUcs4().size());
}

QString FirstNonCp932Char(const QString& text) {
    // Characters below 0x80 always pass, and any character beyond the basic plane always fails.
    for (const uint c : text.toUcs4())
        if (c >= 0x80 && (c > 0xFFFF || !Cp932Characters().test(c)))
            return QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
    return QString();
}

QString TextInputProblem(const QString& text, int maxChars, const QString& field) {
    const QString bad = FirstNonCp932Char(text);
    if (!bad.isEmpty())
        return QStringLiteral("%1に使えない文字「%2」(U+%3) があります（Shift-JIS にない文字は"
                              "印刷できません）")
            .arg(field, bad,
                 QString::number(bad.toUcs4().value(0), 16)
                     .toUpper()
                     .rightJustified(4, QLatin1Char('0')));
    // The character check comes first; a maxChars of zero or less sets no length limit.
    const int n = CharCount(text);
    if (maxChars > 0 && n > maxChars)
        return QStringLiteral("%1が長すぎます（%2文字まで、%3文字あります）")
            .arg(field)
            .arg(maxChars)
            .arg(n);
    return QString();
}

QString CharCopy(const QString& text, int start, int count) {
    const QList<uint> chars = text.toUcs4();
    // Start is 1-based and raised to 1 when lower: "abcde" from 4 for 5 gives "de", and a start
    // past the end gives "".
    if (start < 1)
        start = 1;
    if (count <= 0 || start > chars.size())
        return QString();
    const qsizetype from = start - 1;
    const qsizetype n = std::min<qsizetype>(count, chars.size() - from);
    return fromCodePoints(chars.constBegin() + from, chars.constBegin() + from + n);
}

QString RightText(const QString& text, int n) {
    const int total = CharCount(text);
    if (n <= 0)
        return QString();
    if (n >= total)
        return text;
    return CharCopy(text, total - n + 1, n);
}

QString RepeatText(const QString& text, int n) {
    return n > 0 ? text.repeated(n) : QString();
}

QString Indent(const QString& text, int n) {
    return QString(std::max(n, 0), QLatin1Char(' ')) + text;
}

QString ZeroPad(qint64 number, QChar pad, int width) {
    // With '0' padding the sign stays in front and counts toward the width: -5 at width 4 gives
    // "-005". Other pads go before the sign, giving "  -5".
    if (number < 0 && pad == QLatin1Char('0')) {
        const quint64 magnitude = quint64(0) - static_cast<quint64>(number);
        return QLatin1Char('-') +
               QString::number(magnitude).rightJustified(std::max(width - 1, 0), pad);
    }
    return QString::number(number).rightJustified(std::max(width, 0), pad);
}

QString ReverseText(const QString& text) {
    QList<uint> chars = text.toUcs4();
    std::reverse(chars.begin(), chars.end());
    return fromCodePoints(chars.constBegin(), chars.constEnd());
}

QString BoolDigit(bool flag) {
    return flag ? QStringLiteral("1") : QStringLiteral("0");
}

int TenthMmToTwips(int n) {
    // 254 tenths of a millimetre make an inch of 1440 twips: 254 gives 1440 and 100 gives 567.
    return static_cast<int>(std::llround(static_cast<double>(n) * 1440.0 / 254.0));
}

QString MoneyText(bool showZero, qint64 amount) {
    if (amount == 0 && !showZero)
        return QString();
    return groupedText(amount);
}

QString CountText(qint64 number, bool showZero) {
    return MoneyText(showZero, number);
}

QString ValueText(const QVariant& value, const QString& def) {
    if (isNullValue(value))
        return def;
    return value.toString();
}

int ValueInt(const QVariant& value, int def) {
    if (isNullValue(value))
        return def;
    const qint64 v = wholeValue(value, QStringLiteral("整数"));
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        throw ConversionError(QStringLiteral("整数 %1 は大きすぎます").arg(v));
    return static_cast<int>(v);
}

bool ValueBool(const QVariant& value, bool def) {
    if (isNullValue(value))
        return def;
    const int t = value.typeId();
    if (t == QMetaType::Bool)
        return value.toBool();
    if (isIntegerType(t))
        return value.toLongLong() != 0;
    if (t == QMetaType::Double || t == QMetaType::Float)
        return value.toDouble() != 0.0;
    const QString s = value.toString().trimmed();
    // Only true, 1, false, 0 and empty text are accepted; "yes" raises ConversionError.
    if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || s == QLatin1String("1"))
        return true;
    if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || s == QLatin1String("0") ||
        s.isEmpty())
        return false;
    throw ConversionError(QStringLiteral("'%1' は真偽値として読めません").arg(s));
}

qint64 ValueMoney(const QVariant& value, qint64 def) {
    if (isNullValue(value))
        return def;
    const int t = value.typeId();
    // Text may carry a fraction and is rounded to whole yen; other types go through the
    // whole-number rules.
    if (t == QMetaType::QString || t == QMetaType::QByteArray)
        return parseDecimalYen(value.toString());
    return wholeValue(value, QStringLiteral("金額"));
}

qint64 ValueMoneyText(const QVariant& value, qint64 def) {
    if (isNullValue(value))
        return def;
    const int t = value.typeId();
    // Numbers and bool take the typed path; every other type is read as decimal text.
    if (isIntegerType(t) || t == QMetaType::Double || t == QMetaType::Float || t == QMetaType::Bool)
        return ValueMoney(value, def);
    return parseDecimalYen(value.toString());
}

} // namespace sora
