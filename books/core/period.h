#pragma once
// Periods the books and monthly statements show: the fiscal months of the current period
// (今期), the three months after it (来期) and the whole period (年間), and the state of the
// period bar that selects them. Every month range of the program comes from SpanMonths, so every
// day of a period lies in exactly one of its months, whatever the period's length and first day.

#include "books/core/context.h"

#include <QStringList>
#include <QVector>

namespace sora {

enum class PeriodKind { Current = 1, Next = 2, Year = 3 };

// The months of the days first..last: month n runs from first plus n-1 months to the day before
// first plus n months (a day beyond the end of a target month becomes its last day, as AddMonths
// has it), and the last month ends at `last`. Empty when first or last is no date or last is
// before first.
QVector<DateRange> SpanMonths(int first, int last);

// The days of a period kind: 今期 and 年間 run from PeriodStart to PeriodEnd; 来期 runs three
// months from NextPeriodStart (the day after PeriodEnd when NextPeriodStart is not set).
DateRange PeriodSpan(const Seti_r& seti, PeriodKind kind);

// The fiscal months of 今期 (also for 年間) or of 来期: SpanMonths of the kind's span.
QVector<DateRange> FiscalMonths(const Seti_r& seti, PeriodKind kind);

// Month n (1-based, kept within the kind's months) of 今期 or 来期; for 年間 the whole period.
DateRange FiscalMonthRange(const Seti_r& seti, PeriodKind kind, int month);

// Number of fiscal months of 今期 (also for 年間) or of 来期 (3).
int FiscalMonthCount(const Seti_r& seti, PeriodKind kind);

// The month of 今期, else of 来期, that holds a date; month 0 when neither does.
struct FiscalMonthAt {
    PeriodKind kind = PeriodKind::Current;
    int month = 0;
};
FiscalMonthAt FiscalMonthOfDate(const Seti_r& seti, int date);

// The state of one form's period bar: which period kind and month are selected, and the captions
// and visibility of its buttons and year labels. Widgets render it; tests drive it directly.
class PeriodBarModel {
public:
    // mode 0: three period buttons (今期, 来期, 年間), mode 1: two (今期, 来期), other: none.
    PeriodBarModel(const Seti_r& seti, int mode);

    int mode() const { return mode_; }
    QStringList periodCaptions() const; // "≪今期", "来期≫", "【年間】" as the mode has them
    bool nextVisible() const { return nextVisible_; }
    // The forms hide "来期≫" unless the newest period is the current one.
    void setNextVisible(bool visible) { nextVisible_ = visible && seti_.DataEditable; }

    PeriodKind kind() const { return kind_; }
    // The selected month (1-based) of the selected period kind; 0 for 年間.
    int month() const;
    // Selects a period kind; 今期 and 来期 keep the month last chosen in them.
    void selectKind(PeriodKind kind);
    // Selects month button n (1-based) of the selected period kind (ignored for 年間 and for
    // buttons that are not visible).
    void selectMonth(int n);
    // Selects the period kind and month whose dates are the range (a month of 今期, of 来期, or
    // the whole period); false, changing nothing, when the bar has no such selection.
    bool selectRange(const DateRange& range);

    // Number of month buttons: twelve, or as many as 今期 has months when it has more (15 for a
    // fifteen-month period). Buttons beyond the months of the selected kind are hidden.
    int monthButtonCount() const { return buttons_; }
    // Captions of the month buttons ("4月" …): the months of the selected period kind, continued
    // month by month on the buttons that kind does not use.
    QStringList monthCaptions() const;
    // Whether month button n (1-based) is visible: n is a month of the selected kind.
    bool monthVisible(int n) const;
    // The year label after the period buttons ("2024年") and the one at the button of month 12
    // ("2025年", empty when not shown), with the index (1-based) of that button (0 = none).
    QString firstYearLabel() const;
    QString secondYearLabel() const;
    int secondYearAt() const;
    // Every place where a new calendar year begins within 今期: the index of the 12月 button a
    // later visible button follows, and the year label shown after it. Empty for 来期 and 年間.
    struct YearBreak {
        int at = 0;
        QString label;
    };
    QVector<YearBreak> yearBreaks() const;

    // The date range of the selection.
    DateRange range() const;

private:
    const QVector<DateRange>& months() const; // of the selected kind (今期 for 年間)

    Seti_r seti_;
    int mode_;
    bool nextVisible_;
    QVector<DateRange> current_;
    QVector<DateRange> next_;
    int buttons_ = 0;
    PeriodKind kind_ = PeriodKind::Current;
    int monthCurrent_ = 1;
    int monthNext_ = 1;
};

} // namespace sora
