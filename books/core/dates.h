#pragma once
// Dates at the edges of the program are yyyymmdd integers (0 = no date) and year-months yyyymm
// integers; inside they are checked calendar dates (QDate). Every routine treats an integer that
// is not eight digits, or not a calendar date, as no date.

#include <QDate>
#include <QString>

namespace sora {

// The date of an eight-digit integer; an invalid QDate when d has not exactly eight digits or is
// not a calendar date.
QDate DateFromInt(int d);
// yyyymmdd of the date; 0 for an invalid date.
int IntFromDate(const QDate& date);
// A date text ("2009/4/1", "2009/04/01", "2009-04-01") as yyyymmdd; 0 for an empty or unreadable
// text.
int IntFromDateText(const QString& text);

// Year (digits 1-4), month (digits 5-6) and day (digits 7-8) of an eight-digit d; 0 otherwise.
int YearOfInt(int d);
int MonthOfInt(int d);
int DayOfInt(int d);

// d plus n days; 0 when d is no date.
int AddDays(int d, int n);
// d plus n months; a day beyond the end of the target month becomes its last day.
int AddMonths(int d, int n);
// The day before AddMonths(d, n): the end of a period of n months starting at d.
int MonthsAheadEnd(int d, int n);
// The same month and day one year later (29 February becomes 28 February).
int NextYearSameDay(int d);
// Calendar months from a's month to b's month, both counted: 20090401..20100331 gives 12.
// 0 when either is no date.
int MonthsBetween(int a, int b);
// Whole days between the two dates, never negative (the order does not matter); 0 when either
// is no date.
int DaysBetweenInts(int a, int b);
// Number of days of the month given by the first six digits of ym (yyyymm or yyyymmdd); 0 when
// those digits are no month.
int LastDayOfMonth(int ym);

// "" for 0; for an eight-digit d, style "/" gives "2009/04/01" and style "年月日" gives
// "2009年04月01日" (digits as they stand); any other style or value gives "".
QString DateText(int d, const QString& style);
// Month and day without leading zeros: "4/1". "" when d is no date.
QString MonthDayText(int d);
// The first six digits of d (yyyymm); 0 when d has fewer than six digits.
int YearMonthOf(int d);

// "2024年4月1日": year, month and day without leading zeros. "" when d is no date.
QString JapaneseDateText(int d);
// The Japanese era of a date ("令和", "平成", "昭和", "大正", "明治"); "" before the Meiji era or
// for no date.
QString EraName(int d);
// The year number within the Japanese era (20240401 gives 6 for 令和6年); 0 when EraName is "".
int EraYear(int d);

} // namespace sora
