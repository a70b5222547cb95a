#include "books/core/period.h"

#include "books/core/dates.h"
#include "slips/core/slipeditor.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace sora;

namespace {
Seti_r period(int start, int end) {
    Seti_r s;
    s.PeriodStart = start;
    s.PeriodEnd = end;
    s.NextPeriodStart = AddDays(end, 1);
    return s;
}

// Checks that months cover first..last day by day: each starts the day after the one before
// ends, the first at `first`, the last ends at `last`.
void ExpectTiled(const QVector<DateRange>& months, int first, int last, const char* what) {
    ASSERT_FALSE(months.isEmpty()) << what;
    EXPECT_EQ(months.first().from, first) << what;
    EXPECT_EQ(months.last().to, last) << what;
    for (int i = 0; i < months.size(); ++i) {
        EXPECT_LE(months[i].from, months[i].to) << what << " month " << i + 1;
        if (i > 0) {
            EXPECT_EQ(months[i].from, AddDays(months[i - 1].to, 1)) << what << " month " << i + 1;
        }
    }
}
} // namespace

TEST(Period, FiscalMonthsOfAPeriodStartingOnThe21st) {
    const Seti_r s = period(20240421, 20250420);
    struct Case {
        PeriodKind kind;
        int month;
        int from;
        int to;
    };
    const Case cases[] = {
        {PeriodKind::Current, 1, 20240421, 20240520},
        {PeriodKind::Current, 10, 20250121, 20250220},
        {PeriodKind::Current, 12, 20250321, 20250420},
        {PeriodKind::Next, 1, 20250421, 20250520},
        {PeriodKind::Next, 3, 20250621, 20250720},
        {PeriodKind::Year, 0, 20240421, 20250420},
    };
    for (const Case& c : cases) {
        const DateRange r = FiscalMonthRange(s, c.kind, c.month);
        EXPECT_EQ(r.from, c.from) << static_cast<int>(c.kind) << "/" << c.month;
        EXPECT_EQ(r.to, c.to) << static_cast<int>(c.kind) << "/" << c.month;
    }
    // Twelve months, though the calendar months April to April are thirteen.
    EXPECT_EQ(FiscalMonthCount(s, PeriodKind::Current), 12);
}

// Periods of six, twelve and fifteen months (and the short first years of the organisations
// that start mid-year), starting on the 1st and on the 31st: 今期 runs from the period start to
// its end, 来期 three months from the next period's start, 年間 is the whole period, every day
// lies in exactly one month, and the bar captions each month button with the month it selects.
TEST(Period, MonthsOfPeriodsOfEveryLength) {
    struct Case {
        const char* what;
        int start, end;
        int months;
        const char* firstCaption;
        const char* nextCaption; // the first month button of 来期
        int nextFrom, nextTo;    // 来期 month 1
    };
    const Case cases[] = {
        {"6 months from the 1st", 20240701, 20241231, 6, "7月", "1月", 20250101, 20250131},
        {"6 months to March", 20241001, 20250331, 6, "10月", "4月", 20250401, 20250430},
        {"9 months, first year", 20240701, 20250331, 9, "7月", "4月", 20250401, 20250430},
        {"12 months from the 1st", 20240401, 20250331, 12, "4月", "4月", 20250401, 20250430},
        {"15 months from the 1st", 20240101, 20250331, 15, "1月", "4月", 20250401, 20250430},
        {"6 months from the 31st", 20240131, 20240730, 6, "1月", "7月", 20240731, 20240830},
        {"12 months from the 31st", 20240131, 20250130, 12, "1月", "1月", 20250131, 20250227},
        {"15 months from the 31st", 20240131, 20250429, 15, "1月", "4月", 20250430, 20250529},
        {"ends mid-month", 20240715, 20250331, 9, "7月", "4月", 20250401, 20250430},
    };
    for (const Case& c : cases) {
        const Seti_r s = period(c.start, c.end);
        const QVector<DateRange> current = FiscalMonths(s, PeriodKind::Current);
        EXPECT_EQ(current.size(), c.months) << c.what;
        EXPECT_EQ(FiscalMonthCount(s, PeriodKind::Current), c.months) << c.what;
        ExpectTiled(current, c.start, c.end, c.what);
        const QVector<DateRange> next = FiscalMonths(s, PeriodKind::Next);
        EXPECT_EQ(next.size(), 3) << c.what;
        ExpectTiled(next, s.NextPeriodStart, MonthsAheadEnd(s.NextPeriodStart, 3), c.what);
        EXPECT_EQ(next.first().from, c.nextFrom) << c.what;
        EXPECT_EQ(next.first().to, c.nextTo) << c.what;
        const DateRange year = FiscalMonthRange(s, PeriodKind::Year, 0);
        EXPECT_EQ(year.from, c.start) << c.what;
        EXPECT_EQ(year.to, c.end) << c.what;
        // Every day from the start to the end of 来期 lies in exactly one month.
        for (int d = c.start; d <= next.last().to; d = AddDays(d, 1)) {
            const FiscalMonthAt at = FiscalMonthOfDate(s, d);
            ASSERT_GT(at.month, 0) << c.what << " " << d;
            const DateRange r = FiscalMonthRange(s, at.kind, at.month);
            EXPECT_TRUE(d >= r.from && d <= r.to) << c.what << " " << d;
        }
        EXPECT_EQ(FiscalMonthOfDate(s, AddDays(c.start, -1)).month, 0) << c.what;
        EXPECT_EQ(FiscalMonthOfDate(s, AddDays(next.last().to, 1)).month, 0) << c.what;

        // The bar: a button for each month (twelve at least, the others hidden), each captioned
        // with the month of the days it selects.
        PeriodBarModel bar(s, 0);
        EXPECT_EQ(bar.monthButtonCount(), std::max(c.months, 12)) << c.what;
        EXPECT_EQ(bar.monthCaptions().first(), QString::fromUtf8(c.firstCaption)) << c.what;
        for (int n = 1; n <= bar.monthButtonCount(); ++n)
            EXPECT_EQ(bar.monthVisible(n), n <= c.months) << c.what << " " << n;
        bar.selectMonth(c.months);
        EXPECT_EQ(bar.range().to, c.end) << c.what;
        bar.selectKind(PeriodKind::Next);
        EXPECT_EQ(bar.monthCaptions().first(), QString::fromUtf8(c.nextCaption)) << c.what;
        for (int n = 1; n <= 3; ++n) {
            bar.selectMonth(n);
            EXPECT_EQ(bar.monthCaptions().at(n - 1),
                      QString::number(MonthOfInt(bar.range().from)) + QStringLiteral("月"))
                << c.what << " 来期 " << n;
        }
        bar.selectKind(PeriodKind::Year);
        EXPECT_EQ(bar.range().from, c.start) << c.what;
        EXPECT_EQ(bar.range().to, c.end) << c.what;
    }
}

TEST(Period, BarCaptionsYearLabelsAndSelection) {
    const Seti_r s = period(20240401, 20250331);
    PeriodBarModel bar(s, 0);
    EXPECT_EQ(bar.periodCaptions(), (QStringList{"≪今期", "来期≫", "【年間】"}));
    EXPECT_EQ(bar.monthButtonCount(), 12);
    EXPECT_EQ(bar.monthCaptions().first(), "4月");
    EXPECT_EQ(bar.monthCaptions().last(), "3月");
    EXPECT_EQ(bar.firstYearLabel(), "2024年");
    EXPECT_EQ(bar.secondYearAt(), 9); // the button of 12月
    EXPECT_EQ(bar.secondYearLabel(), "2025年");
    bar.selectMonth(3);
    EXPECT_EQ(bar.range().from, 20240601);
    bar.selectKind(PeriodKind::Next);
    EXPECT_EQ(bar.month(), 1);
    EXPECT_FALSE(bar.monthVisible(4));
    EXPECT_EQ(bar.secondYearLabel(), "");
    bar.selectMonth(2);
    EXPECT_EQ(bar.range().from, 20250501);
    bar.selectKind(PeriodKind::Current);
    EXPECT_EQ(bar.month(), 3); // each period kind keeps its own month
    bar.selectKind(PeriodKind::Year);
    EXPECT_EQ(bar.range().to, 20250331);

    // A period starting in January has no second year label; mode 1 has no 年間.
    Seti_r jan = period(20240101, 20241231);
    PeriodBarModel bar2(jan, 1);
    EXPECT_EQ(bar2.secondYearAt(), 0);
    bar2.selectKind(PeriodKind::Year);
    EXPECT_EQ(bar2.kind(), PeriodKind::Current);
    // An older period opened read-only shows no 来期.
    jan.DataEditable = false;
    PeriodBarModel bar3(jan, 0);
    EXPECT_FALSE(bar3.nextVisible());
    bar3.selectKind(PeriodKind::Next);
    EXPECT_EQ(bar3.kind(), PeriodKind::Current);
}

TEST(Period, FifteenMonthBarHasAYearLabelForEveryNewYear) {
    // November 2024 to January 2026: two new years within the period.
    PeriodBarModel bar(period(20241101, 20260131), 0);
    EXPECT_EQ(bar.monthButtonCount(), 15);
    EXPECT_EQ(bar.monthCaptions().at(14), "1月");
    const QVector<PeriodBarModel::YearBreak> breaks = bar.yearBreaks();
    ASSERT_EQ(breaks.size(), 2);
    EXPECT_EQ(breaks[0].at, 2);
    EXPECT_EQ(breaks[0].label, "2025年");
    EXPECT_EQ(breaks[1].at, 14);
    EXPECT_EQ(breaks[1].label, "2026年");
    bar.selectMonth(15);
    EXPECT_EQ(bar.range().from, 20260101);
    // A fifteen-month period starting in January: the new year begins at the thirteenth button.
    PeriodBarModel jan(period(20240101, 20250331), 0);
    EXPECT_EQ(jan.secondYearAt(), 12);
    EXPECT_EQ(jan.secondYearLabel(), "2025年");
}

TEST(Period, SelectingAHandedOverRange) {
    const Seti_r s = period(20240701, 20250331);
    PeriodBarModel bar(s, 0);
    EXPECT_TRUE(bar.selectRange({20240901, 20240930}));
    EXPECT_EQ(bar.kind(), PeriodKind::Current);
    EXPECT_EQ(bar.month(), 3);
    EXPECT_TRUE(bar.selectRange({20250501, 20250531}));
    EXPECT_EQ(bar.kind(), PeriodKind::Next);
    EXPECT_EQ(bar.month(), 2);
    EXPECT_TRUE(bar.selectRange({20240701, 20250331}));
    EXPECT_EQ(bar.kind(), PeriodKind::Year);
    // Dates that are no selection of the bar change nothing.
    EXPECT_FALSE(bar.selectRange({20240905, 20240930}));
    EXPECT_EQ(bar.kind(), PeriodKind::Year);
    // Without its 来期 button the bar cannot take a 来期 month.
    Seti_r old = s;
    old.DataEditable = false;
    PeriodBarModel readOnly(old, 0);
    EXPECT_FALSE(readOnly.selectRange({20250501, 20250531}));
    EXPECT_EQ(readOnly.kind(), PeriodKind::Current);
    EXPECT_EQ(readOnly.month(), 1);
}

// The slip form's list of slips groups by the same months: a fifteen-month period lists the
// slips of 来期 too, and a period from the 31st puts 29 February into the month it belongs to.
TEST(Period, SlipListGroupsByTheFiscalMonths) {
    struct Case {
        const char* what;
        int start, end;
        int date;
        int key; // yyyymm of the month's first day
    };
    const Case cases[] = {
        {"15 months, month 15", 20240101, 20250331, 20250310, 202503},
        {"15 months, 来期 month 3", 20240101, 20250331, 20250620, 202506},
        {"from the 31st", 20240131, 20250130, 20240229, 202402},
        {"from the 31st, 来期", 20240131, 20250130, 20250330, 202502},
    };
    for (const Case& c : cases) {
        const Seti_r s = period(c.start, c.end);
        const QVector<SlipListMonth> list = GroupSlipsByFiscalMonth(
            FiscalMonths(s, PeriodKind::Current) + FiscalMonths(s, PeriodKind::Next),
            {{c.start, 1, 1, 0, QString()}, {c.date, 2, 1, 0, QString()}});
        ASSERT_EQ(list.size(), 2) << c.what;
        EXPECT_EQ(list.last().key, c.key) << c.what;
        EXPECT_EQ(list.last().slips.first().slipNo, 2) << c.what;
    }
}
