// The period bar of periods that are not twelve months long: a button for every month of a
// fifteen-month period with 年間 behind the last, year labels where each new year begins, six
// buttons for a six-month period, and the aggregation list of a fifteen-month period.

#include "core/monthly_fixture.h"

#include "books/core/dates.h"
#include "books/forms/periodbar_widget.h"
#include "books_reports/forms/aggregation_form.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

using sora::DateRange;
using sora::PeriodKind;

namespace {

sora::Seti_r Period(int start, int end) {
    sora::Seti_r s;
    s.PeriodStart = start;
    s.PeriodEnd = end;
    s.NextPeriodStart = sora::AddDays(end, 1);
    s.DataEditable = true;
    return s;
}

int VisibleMonths(const sora::PeriodBarWidget& bar) {
    int n = 0;
    for (int i = 1; i <= bar.monthButtonCount(); ++i)
        n += bar.monthButton(i)->isHidden() ? 0 : 1;
    return n;
}

// Saves what the bar looks like when a folder for pictures is given.
void Shoot(QWidget& w, const QString& name) {
    const QString dir = qEnvironmentVariable("SORAMAME_SHOTS");
    if (dir.isEmpty())
        return;
    w.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace

class PeriodBarTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fifteenMonthsHaveFifteenButtons() {
        // November 2024 to January 2026.
        sora::PeriodBarWidget bar(Period(20241101, 20260131), 0);
        bar.show();
        bar.resize(bar.sizeHint());
        QCOMPARE(bar.monthButtonCount(), 15);
        QCOMPARE(VisibleMonths(bar), 15);
        QCOMPARE(bar.monthButton(1)->text(), QStringLiteral("11月"));
        QCOMPARE(bar.monthButton(15)->text(), QStringLiteral("1月"));
        QAbstractButton* year = bar.periodButton(PeriodKind::Year);
        QVERIFY(bar.monthButton(15)->geometry().right() < year->x());
        QVERIFY(year->geometry().right() <= bar.sizeHint().width());
        // 2024 over the first month, 2025 over 1月 (button 3), 2026 over the last 1月.
        QCOMPARE(bar.yearLabel(1)->text(), QStringLiteral("2024年"));
        QCOMPARE(bar.yearLabel(2)->text(), QStringLiteral("2025年"));
        QCOMPARE(bar.yearLabel(2)->x(), bar.monthButton(3)->x());
        QVERIFY(!bar.yearLabel(3)->isHidden());
        QCOMPARE(bar.yearLabel(3)->text(), QStringLiteral("2026年"));
        QCOMPARE(bar.yearLabel(3)->x(), bar.monthButton(15)->x());
        Shoot(bar, QStringLiteral("periodbar_15months"));

        QSignalSpy changed(&bar, &sora::PeriodBarWidget::periodChanged);
        bar.monthButton(14)->click();
        QCOMPARE(changed.count(), 1);
        const auto range = changed.last().at(0).value<DateRange>();
        QCOMPARE(range.from, 20251201);
        QCOMPARE(range.to, 20251231);

        // 来期: three months from February 2026, no second year label.
        bar.periodButton(PeriodKind::Next)->click();
        QCOMPARE(VisibleMonths(bar), 3);
        QCOMPARE(bar.monthButton(1)->text(), QStringLiteral("2月"));
        QCOMPARE(bar.yearLabel(1)->text(), QStringLiteral("2026年"));
        QVERIFY(bar.yearLabel(2)->isHidden() && bar.yearLabel(3)->isHidden());
    }

    void sixMonthsHaveSixButtons() {
        sora::PeriodBarWidget bar(Period(20241001, 20250331), 0);
        bar.show();
        bar.resize(bar.sizeHint());
        QCOMPARE(VisibleMonths(bar), 6);
        QCOMPARE(bar.monthButton(6)->text(), QStringLiteral("3月"));
        QCOMPARE(bar.yearLabel(2)->x(), bar.monthButton(4)->x());
        Shoot(bar, QStringLiteral("periodbar_6months"));
        bar.periodButton(PeriodKind::Next)->click();
        QCOMPARE(VisibleMonths(bar), 3);
        QCOMPARE(bar.monthButton(1)->text(), QStringLiteral("4月"));
    }

    // A form with a fifteen-month period: every month button fits the window, and 年間 lists
    // the twelve month rows with the later months added in.
    void aggregationListOfAFifteenMonthPeriod() {
        soratest::ReportBooks b(20240101, 20250331);
        b.row(20240110, soratest::acc::Cash, soratest::acc::Fees, 1000);
        b.row(20250310, soratest::acc::Cash, soratest::acc::Fees, 30);
        sora::TSyukei1_f form(b.ctx);
        form.show();
        sora::PeriodBarWidget* bar = form.periodBar();
        QCOMPARE(VisibleMonths(*bar), 15);
        QVERIFY(bar->periodButton(PeriodKind::Year)->geometry().right() < form.width());
        bar->monthButton(15)->click();
        QCOMPARE(form.windowTitle(), QStringLiteral("今期 2025年03月01日～2025年03月31日"));
        Shoot(form, QStringLiteral("aggregation_15months_month15"));
        bar->periodButton(PeriodKind::Year)->click();
        QCOMPARE(form.windowTitle(), QStringLiteral("年間 2024年01月01日～2025年03月31日"));
        const sora::ReportGrid& g = form.categoryList().grid;
        QCOMPARE(g.rowCount(), 14);
        QCOMPARE(g.cell(13, g.columnCount() - 1), QStringLiteral("1,030"));
        Shoot(form, QStringLiteral("aggregation_15months_year"));
    }
};

QTEST_MAIN(PeriodBarTest)
#include "period_bar_test.moc"
