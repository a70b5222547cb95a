#include "books/core/period.h"

#include "books/core/dates.h"

namespace sora {

DateRange FiscalMonthRange(const Seti_r& seti, PeriodKind kind, int month) {
    switch (kind) {
    case PeriodKind::Year:
        return {seti.PeriodStart, seti.PeriodEnd};
    case PeriodKind::Next: {
        const int from = AddMonths(seti.PeriodStart, 11 + month);
        return {from, MonthsAheadEnd(from, 1)};
    }
    case PeriodKind::Current:
    default:
        return {AddMonths(seti.PeriodStart, month - 1), MonthsAheadEnd(seti.PeriodStart, month)};
    }
}

int FiscalMonthCount(const Seti_r& seti, PeriodKind kind) {
    if (kind == PeriodKind::Next)
        return 3;
    return MonthsBetween(seti.PeriodStart, seti.PeriodEnd);
}

PeriodBarModel::PeriodBarModel(const Seti_r& seti, int mode)
    : seti_(seti), mode_(mode), nextVisible_(seti.DataEditable) {}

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
    default:
        return 0;
    }
}

void PeriodBarModel::selectKind(PeriodKind kind) {
    if (kind == PeriodKind::Year && mode_ != 0)
        return;
    if (kind == PeriodKind::Next && (mode_ > 1 || !nextVisible_))
        return;
    kind_ = kind;
}

void PeriodBarModel::selectMonth(int n) {
    if (kind_ == PeriodKind::Year || !monthVisible(n))
        return;
    if (kind_ == PeriodKind::Current)
        monthCurrent_ = n;
    else
        monthNext_ = n;
}

int PeriodBarModel::firstMonthDate() const {
    return kind_ == PeriodKind::Next ? seti_.NextPeriodStart : seti_.PeriodStart;
}

QStringList PeriodBarModel::monthCaptions() const {
    QStringList caps;
    int m = MonthOfInt(firstMonthDate());
    if (m == 0)
        m = MonthOfInt(seti_.PeriodStart);
    for (int i = 0; i < 12; ++i) {
        caps << QString::number(m) + QStringLiteral("月");
        m = m == 12 ? 1 : m + 1;
    }
    return caps;
}

bool PeriodBarModel::monthVisible(int n) const {
    if (n < 1 || n > 12)
        return false;
    const PeriodKind k = kind_ == PeriodKind::Next ? PeriodKind::Next : PeriodKind::Current;
    return n <= FiscalMonthCount(seti_, k);
}

QString PeriodBarModel::firstYearLabel() const {
    const int y = YearOfInt(firstMonthDate());
    return y ? QString::number(y) + QStringLiteral("年") : QString();
}

int PeriodBarModel::secondYearAt() const {
    if (kind_ == PeriodKind::Next)
        return 0;
    const int first = MonthOfInt(firstMonthDate());
    if (first < 2)
        return 0;
    const int at = 12 - first + 1; // the button showing 12月
    return monthVisible(at) ? at : 0;
}

QString PeriodBarModel::secondYearLabel() const {
    if (secondYearAt() == 0)
        return QString();
    return QString::number(YearOfInt(firstMonthDate()) + 1) + QStringLiteral("年");
}

DateRange PeriodBarModel::range() const {
    return FiscalMonthRange(seti_, kind_, month());
}

} // namespace sora
