/*
 * Turns the settlement pages into print hand-over values and keeps the inventory page's one-line
 * note in the settlement table. PrepareSettlementPrint fills ctx.hand with the family, page, kind,
 * header items and one grid built from SettlementRows. PrepareCoverPrint fills the same HandOver
 * for the cover and clears the grids, so whichever of the two runs last decides what is printed.
 * The note is stored per page number 4 and department kind; writing creates the table first and
 * runs inside a transaction.
 */
#include "statements/core/settlement_print.h"

#include "books/core/books.h"
#include "books/core/caches.h"
#include "books/core/context.h"
#include "books/core/dates.h"
#include "books/core/ini.h"
#include "books/core/schema.h"
#include "books/core/sqlite_db.h"
#include "books_reports/core/report_common.h"
#include "statements/core/activity.h"
#include "statements/core/balance_sheet.h"
#include "statements/core/budget.h"
#include "statements/core/documents.h"
#include "statements/core/inventory.h"
#include "statements/core/net_property.h"

namespace sora {

QString SettlementDateText(const Seti_r& seti, int page) {
    // Any page of 9 or more also takes the period range, so page 10 gets the range while page 1
    // gets the end date followed by "現在".
    if (page == 2 || page >= 9) // the activity statements and their notes
        return RangeText({seti.PeriodStart, seti.PeriodEnd});
    return LongDate(seti.PeriodEnd) + QStringLiteral("現在");
}

int SettlementFirstKind(const AppContext& ctx, int page) {
    // The third argument is true only for pages 1 and 2.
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
    // A page outside 1 to 5 yields no rows, so its print grid holds only the caption row.
    default:
        return {};
    }
}

QString SettlementYearLine(const Seti_r& seti, const QString& yearText) {
    // Text of only spaces counts as empty: " 6 " gives "6", while "" or "  " falls back to
    // FiscalYear.
    const QString year =
        yearText.trimmed().isEmpty() ? QString::number(seti.FiscalYear) : yearText.trimmed();
    return EraName(seti.PeriodStart) + year + QStringLiteral("年度");
}

QString SettlementTitleLine(const AppContext& ctx, int kind) {
    if (kind == 99)
        return ReadIni(ctx.path(files::KankyoSet), QStringLiteral("決算タイトル"),
                       QStringLiteral("全部門時タイトル"), QStringLiteral("全ての部門"));
    // Kinds are looked up in the cached kind list; a kind not found there gives an empty title.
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
    // Commas inside an item become full-width so the comma join below always yields exactly three
    // items; a title "A,B" is printed as "A，B".
    items.replaceInStrings(QStringLiteral(","), QStringLiteral("，"));
    h.HandOverText = items.join(QLatin1Char(','));
    // The activity statement gets wider amount columns (130 each against 110).
    const QVector<int> widths = page == 2 ? ActivityColumnWidths() : StatementColumnWidths();
    // Eight columns are asked for so that StatementGrid also fills column 7 with the chosen flag
    // of keyed rows.
    h.PrintGrids = {StatementGrid(SettlementRows(ctx, page, kind, showAll), widths, 8)};
}

void PrepareCoverPrint(AppContext& ctx, const QString& dateText) {
    HandOver& h = ctx.hand;
    h.ReportFamily = QStringLiteral("表紙");
    h.FormMode = 0;
    h.HandOverText = dateText;
    h.PrintGrids.clear();
    // A 0 in either bound counts as unset, and then both bounds are replaced by the fiscal period.
    if (h.PrintPeriod.from == 0 || h.PrintPeriod.to == 0)
        h.PrintPeriod = {ctx.Seti.PeriodStart, ctx.Seti.PeriodEnd};
}

namespace {

constexpr int kInventoryPage = 4;

bool settlementTablePresent(AppContext& ctx) {
    // The table must be both attached and present; otherwise ReadInventoryNote returns an empty
    // note without querying.
    return ctx.books.db().isAttached(tables::Kessan) && ctx.books.db().hasTable(tables::Kessan);
}

} // namespace

QString ReadInventoryNote(AppContext& ctx, int kind) {
    if (!settlementTablePresent(ctx))
        return QString();
    Statement st = ctx.books.db().prepare(
        QStringLiteral("SELECT Str2 FROM %1 WHERE PageNo=?1 AND BumonBetu=?2 ORDER BY id_No")
            .arg(QuoteId(tables::Kessan)));
    st.bind(1, kInventoryPage);
    st.bind(2, kind);
    // Only the first row in id_No order is read; no row gives an empty note.
    return st.step() ? st.text(0) : QString();
}

void WriteInventoryNote(AppContext& ctx, int kind, const QString& text) {
    EnsureSettlementTable(ctx);
    // Longer text is cut to the first 60 characters.
    const QString note = text.left(kInventoryNoteLength);
    Database& db = ctx.books.db();
    Transaction tx(db, tables::Kessan, tables::Kessan);
    const QString table = QuoteId(tables::Kessan);
    const qint64 found =
        db.count(QStringLiteral("SELECT 1 FROM %1 WHERE PageNo=?1 AND BumonBetu=?2").arg(table),
                 {kInventoryPage, kind});
    // The count and the following update or insert run in one transaction; a new row gets "財産目録"
    // as Str1 next to the note.
    if (found > 0)
        db.exec(QStringLiteral("UPDATE %1 SET Str2=?1 WHERE PageNo=?2 AND BumonBetu=?3").arg(table),
                {note, kInventoryPage, kind});
    else
        db.exec(QStringLiteral("INSERT INTO %1 (PageNo, BumonBetu, Str1, Str2) "
                               "VALUES (?1, ?2, ?3, ?4)")
                    .arg(table),
                {kInventoryPage, kind, QStringLiteral("財産目録"), note});
    tx.commit();
}

} // namespace sora
