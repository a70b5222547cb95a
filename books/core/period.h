#pragma once
// Periods the books and monthly statements show: the fiscal months of the current period
// (今期), the three months after it (来期) and the whole period (年間), and the state of the
// period bar that selects them.

#include "books/core/context.h"

#include <QStringList>

namespace sora {

enum class PeriodKind { Current = 1, Next = 2, Year = 3 };

// Month n (1-based) of 今期: from PeriodStart plus n-1 months to the day before PeriodStart plus n
// months. Month n of 来期: from PeriodStart plus 11+n months, one month long. 年間: the whole
// period (n is ignored).
DateRange FiscalMonthRange(const Seti_r& seti, PeriodKind kind, int month);

// Number of month buttons shown for a period kind: MonthsBetween(PeriodStart, PeriodEnd) for
// 今期 (at most 12 buttons exist), 3 for 来期.
int FiscalMonthCount(const Seti_r& seti, PeriodKind kind);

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

    // Captions of the twelve month buttons ("4月" …) from the month of the period's first month.
    QStringList monthCaptions() const;
    // Whether month button n (1..12) is visible.
    bool monthVisible(int n) const;
    // The year label after the period buttons ("2024年") and the one at the button of month 12
    // ("2025年", empty when not shown), with the index (1..12) of that button (0 = none).
    QString firstYearLabel() const;
    QString secondYearLabel() const;
    int secondYearAt() const;

    // The date range of the selection.
    DateRange range() const;

private:
    int firstMonthDate() const; // yyyymmdd of the first month of the selected kind

    Seti_r seti_;
    int mode_;
    bool nextVisible_;
    PeriodKind kind_ = PeriodKind::Current;
    int monthCurrent_ = 1;
    int monthNext_ = 1;
};

} // namespace sora
