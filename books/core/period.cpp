/*
 * Splits fiscal periods into month ranges and keeps the selection of the period bar. SpanMonths is
 * the one place that makes month ranges. PeriodSpan gives the days of each kind, and FiscalMonths
 * joins the two. The lookup functions build on FiscalMonths afresh at each call. PeriodBarModel
 * computes the months of 今期 and 来期 once, in its constructor, and keeps a selected kind plus one
 * remembered month per kind. The select methods guard each change by the mode and visibility, and
 * the getters for captions, labels and range read only that stored state.
 */
#include "books/core/period.h"

#include "books/core/dates.h"

#include <algorithm>

namespace sora {

namespace {

// A span longer than this is no fiscal period; its months stop here.
constexpr int kMaxSpanMonths = 1200;

} // namespace

// Example: 1 April to 15 June gives three months, and the min cuts the third to end on 15 June.
// The loop stops when first plus n months passes `last`, or after kMaxSpanMonths months.
QVector<DateRange> SpanMonths(int first, int last) {
    QVector<DateRange> months;
    // Invalid or reversed bounds give an empty list, and FiscalMonthRange and range() then fall
    // back to the whole span.
    if (!DateFromInt(first).isValid() || !DateFromInt(last).isValid() || last < first)
        return months;
    // Each month starts at first plus n months, counted from `first` itself: counting from the
    // previous month's start would lose days after a short month (31 January, 29 February,
    // 29 March …).
    for (int n = 0; n < kMaxSpanMonths; ++n) {
        const int from = AddMonths(first, n);
        if (from > last)
            break;
        months.push_back({from, std::min(MonthsAheadEnd(first, n + 1), last)});
    }
    return months;
}

DateRange PeriodSpan(const Seti_r& seti, PeriodKind kind) {
    // 今期 and 年間 share the same days; only 来期 is computed.
    if (kind != PeriodKind::Next)
        return {seti.PeriodStart, seti.PeriodEnd};
    // A NextPeriodStart of 0 or less counts as unset.
    const int start = seti.NextPeriodStart > 0 ? seti.NextPeriodStart : AddDays(seti.PeriodEnd, 1);
    return {start, MonthsAheadEnd(start, 3)};
}

QVector<DateRange> FiscalMonths(const Seti_r& seti, PeriodKind kind) {
    const DateRange span = PeriodSpan(seti, kind);
    return SpanMonths(span.from, span.to);
}

DateRange FiscalMonthRange(const Seti_r& seti, PeriodKind kind, int month) {
    if (kind == PeriodKind::Year)
        return PeriodSpan(seti, kind);
    const QVector<DateRange> months = FiscalMonths(seti, kind);
    if (months.isEmpty())
        return PeriodSpan(seti, kind);
    // Clamping turns month 0 or below into the first month and a month past the end into the last.
    // For example, 14 on a twelve-month period gives month 12.
    return months.at(std::clamp(month, 1, int(months.size())) - 1);
}

int FiscalMonthCount(const Seti_r& seti, PeriodKind kind) {
    return int(FiscalMonths(seti, kind).size());
}

FiscalMonthAt FiscalMonthOfDate(const Seti_r& seti, int date) {
    // 今期 is searched first, so a date that both periods hold is reported as a month of 今期; the
    // default result is {Current, 0}.
    for (PeriodKind kind : {PeriodKind::Current, PeriodKind::Next}) {
        const QVector<DateRange> months = FiscalMonths(seti, kind);
        for (int i = 0; i < months.size(); ++i)
            if (date >= months.at(i).from && date <= months.at(i).to)
                return {kind, i + 1};
    }
    return {};
}

// next_ is built only for modes 0 and 1, which show 来期. In other modes it stays empty, so
// selectRange never matches a 来期 month.
PeriodBarModel::PeriodBarModel(const Seti_r& seti, int mode)
    : seti_(seti), mode_(mode), nextVisible_(seti.DataEditable),
      current_(FiscalMonths(seti, PeriodKind::Current)),
      next_(mode <= 1 ? FiscalMonths(seti, PeriodKind::Next) : QVector<DateRange>()) {
    // Twelve buttons at least, so that the bar keeps its place and width for every period; a
    // longer period gets one more for each further month.
    buttons_ = std::max({12, int(current_.size()), int(next_.size())});
}

QStringList PeriodBarModel::periodCaptions() const {
    const QStringList all{QStringLiteral("≪今期"), QStringLiteral("来期≫"),
                          QStringLiteral("【年間】")};
    if (mode_ == 0)
        return all;
    if (mode_ == 1)
        return all.mid(0, 2);
    return {};
}

int PeriodBarModel::month() const {
    switch (kind_) {
    case PeriodKind::Current:
        return monthCurrent_;
    case PeriodKind::Next:
        return monthNext_;
    // 年間 keeps no month of its own, so it falls here and gives 0.
    default:
        return 0;
    }
}

void PeriodBarModel::selectKind(PeriodKind kind) {
    // Each guard leaves kind_ unchanged, and selectRange detects this by comparing kind_
    // afterwards.
    if (kind == PeriodKind::Year && mode_ != 0)
        return;
    if (kind == PeriodKind::Next && (mode_ > 1 || !nextVisible_))
        return;
    kind_ = kind;
}

void PeriodBarModel::selectMonth(int n) {
    if (kind_ == PeriodKind::Year || !monthVisible(n))
        return;
    // Each kind keeps its own month, so switching between 今期 and 来期 brings back the month last
    // chosen there.
    if (kind_ == PeriodKind::Current)
        monthCurrent_ = n;
    else
        monthNext_ = n;
}

bool PeriodBarModel::selectRange(const DateRange& range) {
    for (PeriodKind kind : {PeriodKind::Current, PeriodKind::Next}) {
        const QVector<DateRange>& months = kind == PeriodKind::Current ? current_ : next_;
        for (int i = 0; i < months.size(); ++i) {
            if (months.at(i).from != range.from || months.at(i).to != range.to)
                continue;
            // `was` lets a failed month selection undo the kind change made just above, so a false
            // result really changes nothing.
            const PeriodKind was = kind_;
            selectKind(kind);
            if (kind_ != kind)
                return false;
            selectMonth(i + 1);
            if (month() != i + 1) {
                kind_ = was;
                return false;
            }
            return true;
        }
    }
    // The whole period is tried only after no single month of either kind matched.
    const DateRange year = PeriodSpan(seti_, PeriodKind::Year);
    if (range.from == year.from && range.to == year.to) {
        selectKind(PeriodKind::Year);
        return kind_ == PeriodKind::Year;
    }
    return false;
}

const QVector<DateRange>& PeriodBarModel::months() const {
    return kind_ == PeriodKind::Next ? next_ : current_;
}

QStringList PeriodBarModel::monthCaptions() const {
    QStringList caps;
    const QVector<DateRange>& ms = months();
    // m seeds the continuation for buttons beyond the kind's months. For example, 来期 from July
    // fills buttons 4 to 12 with 10月 through 6月.
    int m = MonthOfInt(seti_.PeriodStart);
    if (m == 0)
        m = 1;
    for (int i = 0; i < buttons_; ++i) {
        if (i < ms.size())
            m = MonthOfInt(ms.at(i).from);
        else
            m = m == 12 ? 1 : m + 1;
        caps << QString::number(m) + QStringLiteral("月");
    }
    return caps;
}

bool PeriodBarModel::monthVisible(int n) const {
    return n >= 1 && n <= months().size();
}

QString PeriodBarModel::firstYearLabel() const {
    const QVector<DateRange>& ms = months();
    const int y = ms.isEmpty() ? 0 : YearOfInt(ms.first().from);
    return y ? QString::number(y) + QStringLiteral("年") : QString();
}

QVector<PeriodBarModel::YearBreak> PeriodBarModel::yearBreaks() const {
    QVector<YearBreak> breaks;
    if (kind_ != PeriodKind::Current)
        return breaks;
    // Example: in a period from April 2024 to March 2025, 12月 is at index 8, giving a break at
    // button 9 labelled with the year of January, 2025年.
    for (int i = 0; i + 1 < current_.size(); ++i) {
        if (MonthOfInt(current_.at(i).from) != 12)
            continue;
        const int year = YearOfInt(current_.at(i + 1).from);
        breaks.push_back({i + 1, QString::number(year) + QStringLiteral("年")});
    }
    return breaks;
}

int PeriodBarModel::secondYearAt() const {
    const QVector<YearBreak> breaks = yearBreaks();
    return breaks.isEmpty() ? 0 : breaks.first().at;
}

QString PeriodBarModel::secondYearLabel() const {
    const QVector<YearBreak> breaks = yearBreaks();
    return breaks.isEmpty() ? QString() : breaks.first().label;
}

DateRange PeriodBarModel::range() const {
    const QVector<DateRange>& ms = months();
    // For 年間, and for an empty month list, the range is the whole span of the kind; otherwise the
    // remembered month is clamped into the list.
    if (kind_ == PeriodKind::Year || ms.isEmpty())
        return PeriodSpan(seti_, kind_);
    return ms.at(std::clamp(month(), 1, int(ms.size())) - 1);
}

} // namespace sora
