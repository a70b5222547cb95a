#include "statements/core/settlement_print.h"

#include "books/core/caches.h"
#include "books/core/context.h"
#include "books/core/dates.h"
#include "books/core/ini.h"
#include "books_reports/core/report_common.h"
#include "statements/core/activity.h"
#include "statements/core/balance_sheet.h"
#include "statements/core/budget.h"
#include "statements/core/inventory.h"
#include "statements/core/net_property.h"

namespace sora {

QString SettlementDateText(const Seti_r& seti, int page) {
    if (page == 2)
        return RangeText({seti.PeriodStart, seti.PeriodEnd});
    return LongDate(seti.PeriodEnd) + QStringLiteral("現在");
}

int SettlementFirstKind(const AppContext& ctx, int page) {
    return DepartmentTabs(ctx, page, page <= 2).firstKind;
}

StatementRows SettlementRows(AppContext& ctx, int page, int kind, bool showAll) {
    switch (page) {
    case 1:
        return BalanceSheetStatement(ctx, kind);
    case 2:
        return ActivityStatement(ctx, kind);
    case 3:
        return NetPropertyStatement(ctx, kind);
    case 4:
        return InventoryStatement(ctx, kind);
    case 5:
        return BudgetStatement(ctx, kind, showAll);
    default:
        return {};
    }
}

QString SettlementYearLine(const Seti_r& seti, const QString& yearText) {
    const QString year =
        yearText.trimmed().isEmpty() ? QString::number(seti.FiscalYear) : yearText.trimmed();
    return EraName(seti.PeriodStart) + year + QStringLiteral("年度");
}

QString SettlementTitleLine(const AppContext& ctx, int kind) {
    if (kind == 99)
        return ReadIni(ctx.path(files::KankyoSet), QStringLiteral("決算タイトル"),
                       QStringLiteral("全部門時タイトル"), QStringLiteral("全ての部門"));
    for (const BumonBunType& k : ctx.cache.kinds)
        if (k.BumonBetu == kind)
            return k.KessanTitol;
    return QString();
}

void PrepareSettlementPrint(AppContext& ctx, int page, int kind, const QString& dateText,
                            const QString& yearText, bool showAll) {
    HandOver& h = ctx.hand;
    h.ReportFamily = QStringLiteral("決算");
    h.FormMode = page;
    h.SelectedDeptKind = kind;
    QStringList items{dateText, SettlementYearLine(ctx.Seti, yearText),
                      SettlementTitleLine(ctx, kind)};
    items.replaceInStrings(QStringLiteral(","), QStringLiteral("，"));
    h.HandOverText = items.join(QLatin1Char(','));
    const QVector<int> widths = page == 2 ? ActivityColumnWidths() : StatementColumnWidths();
    h.PrintGrids = {StatementGrid(SettlementRows(ctx, page, kind, showAll), widths, 8)};
}

} // namespace sora
