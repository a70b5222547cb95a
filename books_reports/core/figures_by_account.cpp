/*
 * Builds the by-account figures for one account category. The first is a listing of each
 * SiwakeTable row with DelChk and PASSWORDCHK 0, dated in the range and with the category on
 * either side. The second is a summary of each account's carried balance, debit and credit sums
 * and balance. The listing reads the table through a prepared statement and caches the texts that
 * repeat from row to row. Its slips vector has one entry per grid row, so PrepareSlipOpen can hand
 * the chosen row's slip to the slip form through ctx.hand. PrepareFiguresPrint fills the print
 * hand-over for either grid.
 */
#include "books_reports/core/figures_by_account.h"

#include "books/core/caches.h"
#include "books/core/dates.h"
#include "books/core/money.h"
#include "books/core/textutil.h"

#include <QHash>

#include <array>

namespace sora {

namespace {

// This is a linear search of the chart; it returns nullptr when the id is not in it.
const Kamokudata_Type* account(const AppContext& ctx, int id) {
    for (const Kamokudata_Type& a : ctx.cache.accounts)
        if (a.Kamokuid == id)
            return &a;
    return nullptr;
}

// "category\naccount" of a journal side: the chart's names, the stored category's name for an
// account missing from the chart.
QString accountCell(const AppContext& ctx, int id, int storedCategory) {
    // For an account missing from the chart, the second line stays empty, so the cell still has
    // two lines.
    if (const Kamokudata_Type* a = account(ctx, id))
        return a->KamokuBunName + QLatin1Char('\n') + a->KamokuName;
    return CategoryName(ctx, storedCategory) + QLatin1Char('\n');
}

// Id 0 and an id missing from the cache both give "\n", so every department cell has two lines.
QString departmentCell(const AppContext& ctx, int id) {
    if (id == 0)
        return QStringLiteral("\n");
    for (const BumonData_r& d : ctx.cache.departments)
        if (d.Bumonid == id)
            return d.BumonBunName + QLatin1Char('\n') + d.BumonName;
    return QStringLiteral("\n");
}

} // namespace

// The last cached category is left out, since the loop stops at size - 1. A cache with zero or one
// category gives no items.
QStringList FiguresCategoryItems(const AppContext& ctx) {
    QStringList items;
    for (int i = 0; i + 1 < ctx.cache.categories.size(); ++i)
        items << ctx.cache.categories.at(i).KamokuBunName;
    return items;
}

// Kinds 1 to 3 are also the form modes that PrepareSlipOpen passes on. Any kind outside 0 to 3
// gives an empty cell.
QString SlipKindText(int kind) {
    switch (kind) {
    case 0:
        return QStringLiteral("直接\n入力");
    case 1:
        return QStringLiteral("振替\n伝票");
    case 2:
        return QStringLiteral("入金\n伝票");
    case 3:
        return QStringLiteral("出金\n伝票");
    default:
        return QString();
    }
}

FiguresList FiguresListRows(AppContext& ctx, const DateRange& range, const ReportScope& scope,
                            int category) {
    FiguresList out;
    ReportGrid& g = out.grid;
    g.columnKeys = QStringLiteral("den,hizuke,kari,bumon,karikata,tekiyo,kasikata,kasi,"
                                  "furikaebetu,No")
                       .split(QLatin1Char(','));
    g.columnCaptions = QStringLiteral("伝票No,日付,借方金額,部門,借方科目,摘要,貸方科目,貸方金額,"
                                      "振替別,振替別No")
                           .split(QLatin1Char(','));
    // The last column is always appended empty and gets width 0.
    g.columnWidths = {50, 85, 80, 170, 120, 170, 120, 80, 45, 0};
    g.appendRow(g.columnCaptions);
    // An empty entry for the header row keeps slips indexed by grid row.
    out.slips.push_back({});

    // ?3 is bound once and used twice, so a row matches when either its debit or its credit side
    // is in the category.
    QVariantList params{range.from, range.to, category};
    QString where = QStringLiteral("s.DelChk=0 AND s.PASSWORDCHK=0 AND s.Hizuke>=?1 AND "
                                   "s.Hizuke<=?2 AND (s.KariBun=?3 OR s.KasiBun=?3)");
    // AppendDeptCondition receives both where and params before %1 is filled, so the scope's
    // departments take part in the query.
    AppendDeptCondition(ScopeDepartments(ctx, scope), where, params);
    // COALESCE turns a NULL department or transfer kind into 0, so the column reads 0. Rows come
    // ordered by date, then by id_No.
    const QString sql =
        QStringLiteral("SELECT s.DenNo, s.Hizuke, s.Kari_KingakuC, COALESCE(s.Bumonid,0), "
                       "s.KariBun, s.Kariid, s.Tekiyou, s.KasiBun, s.Kasiid, "
                       "s.Kasi_KingakuC, COALESCE(s.FurikaeBetu,0) FROM SiwakeTable AS s "
                       "WHERE %1 ORDER BY s.Hizuke, s.id_No")
            .arg(where);
    Statement st = ctx.books.db().prepare(sql);
    st.bindAll(params);
    // the same few names and dates repeat on every row: each text is made once and shared
    QHash<qint64, QString> accountCells;
    QHash<int, QString> departmentCells;
    QHash<int, QString> dateCells;
    auto accountText = [&](int id, int storedCategory) {
        // The key packs the account id into the high 32 bits and the stored category into the low
        // 32. The quint32 cast keeps a negative category from spilling into the id bits; for
        // example, id 5 with category 10 gives (5 << 32) | 10.
        const qint64 key = (qint64(id) << 32) | quint32(storedCategory);
        auto it = accountCells.constFind(key);
        if (it == accountCells.constEnd())
            it = accountCells.insert(key, accountCell(ctx, id, storedCategory));
        return *it;
    };
    // amounts and descriptions repeat too
    QHash<qint64, QString> amountCells;
    auto amountText = [&](qint64 amount) {
        auto it = amountCells.constFind(amount);
        if (it == amountCells.constEnd())
            it = amountCells.insert(amount, Yen(amount));
        return *it;
    };
    QHash<QByteArray, QString> textCells;
    const std::array<QString, 4> kindCells{SlipKindText(0), SlipKindText(1), SlipKindText(2),
                                           SlipKindText(3)};
    // The slip number's text is rebuilt only when the number changes, so the rows of one slip
    // share one string.
    int lastSlip = 0;
    QString lastSlipText;
    while (st.step()) {
        const int slipNo = st.intValue(0);
        const int date = st.intValue(1);
        const int kind = st.intValue(10);
        const int dept = st.intValue(3);
        auto d = dateCells.constFind(date);
        if (d == dateCells.constEnd())
            d = dateCells.insert(date, DateText(date, QStringLiteral("/")));
        auto b = departmentCells.constFind(dept);
        if (b == departmentCells.constEnd())
            b = departmentCells.insert(dept, departmentCell(ctx, dept));
        if (slipNo != lastSlip) {
            lastSlip = slipNo;
            // Slip number 0 shows as an empty cell.
            lastSlipText = slipNo == 0 ? QString() : QString::number(slipNo);
        }
        // looked up by the stored bytes without copying them
        const QByteArrayView bytes = st.textBytes(6);
        // fromRawData wraps the statement's bytes without copying them just for the lookup. On a
        // miss the key is stored with toByteArray, which owns its bytes, and st.text(6) gives the
        // shown text.
        auto t = textCells.constFind(QByteArray::fromRawData(bytes.data(), bytes.size()));
        if (t == textCells.constEnd())
            t = textCells.insert(bytes.toByteArray(), st.text(6));
        // The cells follow the order of columnKeys. Each side's account cell takes its own id and
        // stored category columns.
        g.appendRow({slipNo == 0 ? QString() : lastSlipText, *d, amountText(st.int64(2)), *b,
                     accountText(st.intValue(5), st.intValue(4)), *t,
                     accountText(st.intValue(8), st.intValue(7)), amountText(st.int64(9)),
                     kind >= 0 && kind <= 3 ? kindCells[size_t(kind)] : QString(), QString()});
        // The entry records slip, date and kind for this grid row; PrepareSlipOpen reads it.
        out.slips.push_back({slipNo, date, kind});
    }
    return out;
}

ReportGrid FiguresSummaryRows(AppContext& ctx, const DateRange& range, const ReportScope& scope,
                              int category) {
    ReportGrid g;
    g.columnKeys =
        QStringLiteral("kamoku,kurikosi,kari,kasi,zan,id,taisyaku").split(QLatin1Char(','));
    g.columnCaptions = QStringLiteral("科目名,繰越金額,借方金額,貸方金額,残高金額,科目id,貸借")
                           .split(QLatin1Char(','));
    g.columnWidths = {200, 110, 110, 110, 110, 0, 0};
    g.appendRow(g.columnCaptions);

    struct Line {
        const Kamokudata_Type* account;
        qint64 carried = 0;
        bool hasDebit = false, hasCredit = false;
        qint64 debit = 0, credit = 0;
    };
    QVector<Line> lines;
    QHash<int, int> index;
    // A carriedKind of 0 gives every account a carried amount of 0 without calling BalanceAt.
    const int kind = scope.carriedKind();
    for (const Kamokudata_Type& a : ctx.cache.accounts) {
        if (a.KamokuBun != category)
            continue;
        Line l{&a};
        l.carried = kind == 0 ? 0 : BalanceAt(ctx, range.from, a.Kamokuid, kind);
        // For a repeated account id, only the first line receives sums. The later lines are still
        // appended and show zero movement.
        if (!index.contains(a.Kamokuid))
            index.insert(a.Kamokuid, int(lines.size()));
        lines.push_back(l);
    }
    for (Side side : {Side::Debit, Side::Credit}) {
        for (const SideSum& s :
             SideSums(ctx, side, range.from, range.to, ScopeDepartments(ctx, scope),
                      AccountsOf(ctx, {category}))) {
            const auto it = index.constFind(s.account);
            if (it == index.constEnd())
                continue;
            Line& l = lines[*it];
            // The has-flags keep the cell empty when no sum arrived for a side, while a sum
            // arriving as 0 still prints as an amount.
            if (side == Side::Debit) {
                l.hasDebit = true;
                l.debit = AddMoney(l.debit, s.amount);
            } else {
                l.hasCredit = true;
                l.credit = AddMoney(l.credit, s.amount);
            }
        }
    }
    // Index 0 stays unused, so indices 1 to 4 match the grid columns they total.
    qint64 totals[5] = {0, 0, 0, 0, 0};
    for (const Line& l : lines) {
        // A debit-natured account uses carried + debit - credit, and a credit-natured one carried
        // + credit - debit. For example, carried 1000, debit 300 and credit 200 give 1100 for the
        // first and 900 for the second.
        const qint64 balance = l.account->Taisyaku
                                   ? SubMoney(AddMoney(l.carried, l.debit), l.credit)
                                   : SubMoney(AddMoney(l.carried, l.credit), l.debit);
        g.appendRow({l.account->KamokuBunName + QLatin1Char('\n') + l.account->KamokuName,
                     Yen(l.carried), l.hasDebit ? Yen(l.debit) : QString(),
                     l.hasCredit ? Yen(l.credit) : QString(), Yen(balance),
                     QString::number(l.account->Kamokuid), BoolDigit(l.account->Taisyaku)});
        totals[1] = AddMoney(totals[1], l.carried);
        totals[2] = AddMoney(totals[2], l.debit);
        totals[3] = AddMoney(totals[3], l.credit);
        totals[4] = AddMoney(totals[4], balance);
    }
    g.appendRow({QStringLiteral("合計金額"), Yen(totals[1]), Yen(totals[2]), Yen(totals[3]),
                 Yen(totals[4]), QString(), QString()});
    return g;
}

QString FiguresTitle(const DateRange& range) {
    return QStringLiteral("科目別集計 ") + RangeText(range);
}

void PrepareFiguresPrint(AppContext& ctx, const ReportGrid& grid, bool summary,
                         const DateRange& range, const QString& deptText,
                         const QString& categoryText) {
    HandOver& h = ctx.hand;
    // The hand-over is marked as a monthly-family print with form mode 3. The first total item is
    // the title, and the last item is the range text.
    h.MonthlyPrintRequest = false;
    h.ReportFamily = QStringLiteral("月次");
    h.FormMode = 3;
    h.LedgerPrintTotals = {summary ? QStringLiteral("科目別集計一覧表")
                                   : QStringLiteral("科目別一覧表"),
                           QString(), QString(), QString(), RangeText(range)};
    h.HandOverText = deptText + QLatin1Char(',') + categoryText + QLatin1Char(',');
    h.PrintGrids = {grid};
}

// Returns false for the header row and for rows whose slip number is 0 or less. A kind outside 1
// to 3, such as 0 for direct input, opens in form mode 1. For a copy, SlipCopyNo is the largest
// DenNo + 1; otherwise it is 0.
bool PrepareSlipOpen(AppContext& ctx, const FiguresSlipRef& slip, bool copy) {
    if (slip.slipNo <= 0)
        return false;
    HandOver& h = ctx.hand;
    h.FormMode = (slip.kind >= 1 && slip.kind <= 3) ? slip.kind : 1;
    h.SlipOpenNo = slip.slipNo;
    h.SlipCopyNo =
        copy ? int(ctx.books.MaxColumnValue(tables::Siwake, QStringLiteral("DenNo"))) + 1 : 0;
    h.SlipOpenDate = slip.date;
    h.SlipChanged = false;
    return true;
}

} // namespace sora
