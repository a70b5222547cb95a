/*
 * Converts between yyyymmdd integers, QDate and date texts, does calendar arithmetic on the
 * integer form, and gives Japanese era names and years. An invalid input gives 0 or the empty text
 * rather than an error. Eight digits is the shared precondition: hasEightDigits gates the integer
 * helpers, and IntFromDate only produces four-digit years.
 */
#include "books/core/dates.h"

#include <QRegularExpression>

#include <cstdlib>

namespace sora {

namespace {

// Only checks the digit count; whether the month and day exist is left to QDate.
bool hasEightDigits(int d) {
    return d >= 10000000 && d <= 99999999;
}

struct Era {
    int firstDay; // yyyymmdd
    const char16_t* name;
};

// Newest first.
constexpr Era kEras[] = {
    {20190501, u"令和"}, {19890108, u"平成"}, {19261225, u"昭和"},
    {19120730, u"大正"}, {18680908, u"明治"},
};

// kEras is newest first, so the first era whose first day is on or before d is the era of d. A
// valid date before the earliest listed first day gives nullptr.
const Era* eraOf(int d) {
    if (!DateFromInt(d).isValid())
        return nullptr;
    for (const Era& e : kEras)
        if (d >= e.firstDay)
            return &e;
    return nullptr;
}

} // namespace

QDate DateFromInt(int d) {
    if (!hasEightDigits(d))
        return QDate();
    return QDate(d / 10000, d / 100 % 100, d % 100); // invalid when not a calendar date
}

int IntFromDate(const QDate& date) {
    // Years outside 1000 to 9999 give 0, so every nonzero result has exactly eight digits.
    if (!date.isValid() || date.year() < 1000 || date.year() > 9999)
        return 0;
    return date.year() * 10000 + date.month() * 100 + date.day();
}

int IntFromDateText(const QString& text) {
    // The backreference \2 requires the same separator twice: "2024/3/5" gives 20240305, while
    // "2024/03-05" gives 0.
    static const QRegularExpression re(QStringLiteral("^(\\d{4})([/-])(\\d{1,2})\\2(\\d{1,2})$"));
    const QRegularExpressionMatch m = re.match(text.trimmed());
    if (!m.hasMatch())
        return 0;
    return IntFromDate(QDate(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt()));
}

int YearOfInt(int d) {
    return hasEightDigits(d) ? d / 10000 : 0;
}
int MonthOfInt(int d) {
    return hasEightDigits(d) ? d / 100 % 100 : 0;
}
int DayOfInt(int d) {
    return hasEightDigits(d) ? d % 100 : 0;
}

int AddDays(int d, int n) {
    const QDate date = DateFromInt(d);
    return date.isValid() ? IntFromDate(date.addDays(n)) : 0;
}

int AddMonths(int d, int n) {
    const QDate date = DateFromInt(d);
    return date.isValid() ? IntFromDate(date.addMonths(n)) : 0;
}

// The day before the date n months ahead: 20240401 with n = 12 gives 20250331.
int MonthsAheadEnd(int d, int n) {
    return AddDays(AddMonths(d, n), -1);
}

int NextYearSameDay(int d) {
    const QDate date = DateFromInt(d);
    return date.isValid() ? IntFromDate(date.addYears(1)) : 0;
}

int MonthsBetween(int a, int b) {
    if (!DateFromInt(a).isValid() || !DateFromInt(b).isValid())
        return 0;
    // Counts months inclusively, ignoring days: 20240115 to 20240301 gives 0 × 12 + 3 − 1 + 1 = 3.
    return (YearOfInt(b) - YearOfInt(a)) * 12 + MonthOfInt(b) - MonthOfInt(a) + 1;
}

int DaysBetweenInts(int a, int b) {
    const QDate da = DateFromInt(a);
    const QDate db = DateFromInt(b);
    if (!da.isValid() || !db.isValid())
        return 0;
    // The absolute day count, so the order of a and b does not matter.
    return static_cast<int>(std::llabs(da.daysTo(db)));
}

int LastDayOfMonth(int ym) {
    int y = 0, m = 0;
    // Accepts yyyymm or yyyymmdd; 202402 and 20240215 both give 29.
    if (ym >= 100000 && ym <= 999999) {
        y = ym / 100;
        m = ym % 100;
    } else if (hasEightDigits(ym)) {
        y = ym / 10000;
        m = ym / 100 % 100;
    } else {
        return 0;
    }
    const QDate first(y, m, 1);
    return first.isValid() ? first.daysInMonth() : 0;
}

QString DateText(int d, const QString& style) {
    if (!hasEightDigits(d))
        return QString();
    const QString s = QString::number(d);
    if (style == QLatin1String("/"))
        return s.left(4) + QLatin1Char('/') + s.mid(4, 2) + QLatin1Char('/') + s.mid(6, 2);
    if (style == QStringLiteral("年月日"))
        return s.left(4) + QStringLiteral("年") + s.mid(4, 2) + QStringLiteral("月") + s.mid(6, 2) +
               QStringLiteral("日");
    return QString();
}

QString MonthDayText(int d) {
    const QDate date = DateFromInt(d);
    if (!date.isValid())
        return QString();
    // Month and day are not zero-padded: 20240305 gives "3/5".
    return QStringLiteral("%1/%2").arg(date.month()).arg(date.day());
}

int YearMonthOf(int d) {
    if (d < 100000)
        return 0;
    // Takes the first six decimal digits, so 20240305 gives 202403 and a six-digit yyyymm comes
    // back unchanged.
    return QString::number(d).left(6).toInt();
}

QString JapaneseDateText(int d) {
    const QDate date = DateFromInt(d);
    if (!date.isValid())
        return QString();
    return QStringLiteral("%1年%2月%3日").arg(date.year()).arg(date.month()).arg(date.day());
}

QString EraName(int d) {
    const Era* e = eraOf(d);
    return e ? QString::fromUtf16(e->name) : QString();
}

int EraYear(int d) {
    const Era* e = eraOf(d);
    // The first calendar year of an era is year 1: 20190501 gives 2019 − 2019 + 1 = 1, and
    // 19890107 (Showa) gives 1989 − 1926 + 1 = 64.
    return e ? YearOfInt(d) - e->firstDay / 10000 + 1 : 0;
}

} // namespace sora
