/*
 * Checks the integer date helpers, where a date is an eight-digit yyyymmdd int and invalid input
 * yields 0 or an empty string. The tests cover validation, conversion to and from QDate and text,
 * month and day arithmetic with clamping at month ends, formatted texts, and Japanese era names
 * and years.
 */
#include "books/core/dates.h"

#include <gtest/gtest.h>

using namespace sora;

TEST(Dates, OnlyEightDigitCalendarDatesAreDates) {
    EXPECT_EQ(DateFromInt(20090401), QDate(2009, 4, 1));
    // Seven or nine digits, zero, negatives and impossible days (Feb 30, month 13) are all
    // invalid, and AddDays returns 0 for them.
    for (int d : {2009041, 0, -2009040, 20090230, 20091301, 100000000}) {
        EXPECT_FALSE(DateFromInt(d).isValid()) << d;
        EXPECT_EQ(AddDays(d, 1), 0) << d;
    }
    EXPECT_EQ(YearOfInt(2009041), 0);
    EXPECT_EQ(MonthOfInt(2009041), 0);
    EXPECT_EQ(DayOfInt(20090401), 1);
    EXPECT_EQ(IntFromDate(QDate(2009, 4, 1)), 20090401);
    EXPECT_EQ(IntFromDate(QDate()), 0);
    // Accepts "/" or "-" with padded or unpadded parts and surrounding spaces. Mixed separators,
    // two-digit years, impossible days and empty text give 0.
    EXPECT_EQ(IntFromDateText(QStringLiteral("2009/4/1")), 20090401);
    EXPECT_EQ(IntFromDateText(QStringLiteral(" 2009-04-01 ")), 20090401);
    for (const char* bad : {"", "2009/2/30", "2009/04-01", "abc", "09/4/1"})
        EXPECT_EQ(IntFromDateText(QString::fromUtf8(bad)), 0) << bad;
}

TEST(Dates, MonthArithmetic) {
    struct Case {
        int d, n, addMonths, aheadEnd;
    };
    // AddMonths clamps to the target month's last day, and MonthsAheadEnd is the day before that.
    // For example, 20090331 plus 3 gives 20090630 because June has no 31st, and the end is
    // 20090629.
    const Case cases[] = {
        {20090401, 12, 20100401, 20100331}, {20090331, 3, 20090630, 20090629},
        {20240131, 1, 20240229, 20240228}, // clamped to the end of a leap February
        {20230131, 1, 20230228, 20230227},  {20240229, 12, 20250228, 20250227},
        {20241231, -1, 20241130, 20241129},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AddMonths(c.d, c.n), c.addMonths) << c.d << " " << c.n;
        EXPECT_EQ(MonthsAheadEnd(c.d, c.n), c.aheadEnd) << c.d << " " << c.n;
    }
    // Counts months inclusively: April 1 through the next March 31 is 12, within one month it is
    // 1, and an invalid start gives 0.
    EXPECT_EQ(MonthsBetween(20090401, 20100331), 12);
    EXPECT_EQ(MonthsBetween(20090401, 20090430), 1);
    EXPECT_EQ(MonthsBetween(0, 20090430), 0);
    EXPECT_EQ(NextYearSameDay(20240229), 20250228);
    EXPECT_EQ(NextYearSameDay(20090401), 20100401);
    EXPECT_EQ(AddDays(20240228, 1), 20240229);
    EXPECT_EQ(AddDays(20241231, 1), 20250101);
    // The result is the same whichever date comes first; 2024 is a leap year, so Feb 28 to Mar 1
    // is 2 days.
    EXPECT_EQ(DaysBetweenInts(20240228, 20240301), 2);
    EXPECT_EQ(DaysBetweenInts(20240301, 20240228), 2);
    // Takes yyyymm or yyyymmdd; month 13 gives 0.
    EXPECT_EQ(LastDayOfMonth(202402), 29);
    EXPECT_EQ(LastDayOfMonth(20230215), 28);
    EXPECT_EQ(LastDayOfMonth(202413), 0);
}

TEST(Dates, Texts) {
    // The separator "年月日" inserts the units, "/" joins zero-padded parts, and "-" gives an empty
    // string here.
    EXPECT_EQ(DateText(20090401, QStringLiteral("年月日")), QStringLiteral("2009年04月01日"));
    EXPECT_EQ(DateText(20090401, QStringLiteral("/")), QStringLiteral("2009/04/01"));
    EXPECT_EQ(DateText(20090401, QStringLiteral("-")), QString());
    EXPECT_EQ(DateText(0, QStringLiteral("/")), QString());
    EXPECT_EQ(DateText(2009041, QStringLiteral("/")), QString());
    // Month and day are not zero-padded.
    EXPECT_EQ(MonthDayText(20090401), QStringLiteral("4/1"));
    EXPECT_EQ(MonthDayText(20091231), QStringLiteral("12/31"));
    EXPECT_EQ(YearMonthOf(20090401), 200904);
    EXPECT_EQ(YearMonthOf(200904), 200904);
    EXPECT_EQ(JapaneseDateText(20240401), QStringLiteral("2024年4月1日"));
    EXPECT_EQ(JapaneseDateText(0), QString());
}

TEST(Dates, JapaneseEras) {
    struct Case {
        int d;
        const char* era;
        int year;
    };
    // Boundaries: 1989-01-07 is the last day of 昭和 64 and the next day is 平成 1, and likewise
    // 2019-04-30 and 2019-05-01. Dates before the earliest era, and 0, give an empty name and year
    // 0.
    const Case cases[] = {
        {19890107, "昭和", 64}, {19890108, "平成", 1},
        {20190430, "平成", 31}, {20190501, "令和", 1},
        {20240401, "令和", 6},  {19120730, "大正", 1},
        {18000101, "", 0},      {0, "", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EraName(c.d), QString::fromUtf8(c.era)) << c.d;
        EXPECT_EQ(EraYear(c.d), c.year) << c.d;
    }
}
