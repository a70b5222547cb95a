#include "books/core/period.h"

#include <gtest/gtest.h>

using namespace sora;

namespace {
Seti_r period(int start, int end) {
    Seti_r s;
    s.PeriodStart = start;
    s.PeriodEnd = end;
    s.NextPeriodStart = end ? 0 : 0;
    return s;
}
} // namespace

TEST(Period, FiscalMonthsOfAPeriodStartingOnThe21st) {
    Seti_r s = period(20240421, 20250420);
    s.NextPeriodStart = 20250421;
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
    EXPECT_EQ(FiscalMonthCount(s, PeriodKind::Current), 13); // April to April, both counted
}

TEST(Period, BarCaptionsYearLabelsAndSelection) {
    Seti_r s = period(20240401, 20250331);
    s.NextPeriodStart = 20250401;
    PeriodBarModel bar(s, 0);
    EXPECT_EQ(bar.periodCaptions(), (QStringList{"≪今期", "来期≫", "【年間】"}));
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
