#include "printing/core/compose.h"

#include "books/core/csv.h"
#include "printing/core/layouts.h"

namespace sora {

namespace layouts {

const ReportGrid& FirstGrid(const HandOver& hand) {
    static const ReportGrid empty;
    return hand.PrintGrids.isEmpty() ? empty : hand.PrintGrids.first();
}

QString HeaderItem(const HandOver& hand, int n) {
    return CsvItem(hand.HandOverText, n);
}

void OrgLine(PageComposer& pc, int x, int y, const QString& text, int h) {
    pc.DrawTextGo(x, y, false, text, 0, h, pc.TextWidth(text, h) + 50, 0);
}

QVector<int> IntList(const QString& list) {
    QVector<int> values;
    for (const QString& item : list.split(QLatin1Char(',')))
        values.append(item.trimmed().toInt());
    return values;
}

int Sum(const QVector<int>& values) {
    int sum = 0;
    for (int v : values)
        sum += v;
    return sum;
}

} // namespace layouts

ReportDocument ComposeReport(const HandOver& hand, const Seti_r& seti,
                             const ComposeOptions& options) {
    using Layout = void (*)(PageComposer&, const layouts::Input&);
    Layout layout = nullptr;
    const QString& family = hand.ReportFamily;
    if (family == QStringLiteral("元帳")) {
        layout = layouts::GeneralLedger;
    } else if (family == QStringLiteral("振替")) {
        layout = layouts::Slip;
    } else if (family == QStringLiteral("仕訳日記帳")) {
        layout = layouts::JournalBook;
    } else if (family == QStringLiteral("月次")) {
        if (hand.FormMode == 1 || hand.FormMode == 2)
            layout = layouts::MonthlyStatement;
        else if (hand.FormMode == 3)
            layout = layouts::ListByAccount;
        else if (hand.FormMode == 4)
            layout = layouts::TrialBalance;
    } else if (family == QStringLiteral("一覧表")) {
        layout = layouts::AggregationList;
    } else if (family == QStringLiteral("年間一覧表")) {
        layout = layouts::AnnualList;
    }
    // The settlement documents ("表紙", "決算") are composed with their own layouts; until
    // those exist they compose nothing, as any other family does.

    PageComposer pc(options.measurer);
    if (layout) {
        const layouts::Input in{hand, seti,
                                options.today.isValid() ? options.today : QDate::currentDate()};
        layout(pc, in);
    }
    pc.EndDoc();
    return pc.takeDocument();
}

ReportDocument ComposeReport(const AppContext& ctx, const ComposeOptions& options) {
    return ComposeReport(ctx.hand, ctx.Seti, options);
}

} // namespace sora
