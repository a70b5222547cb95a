#include "books_reports/core/journalbook.h"

#include "books/core/caches.h"
#include "books/core/context.h"
#include "books/core/dates.h"
#include "books/core/gridsize.h"
#include "books/core/textutil.h"
#include "slips/core/slip.h"

#include <QHash>

namespace sora {

namespace {

const QString kConfirm = QStringLiteral("確認");

QString twoLines(const QString& first, const QString& second) {
    if (first.isEmpty() && second.isEmpty())
        return QString();
    return first + QLatin1Char('\n') + second;
}

// Row spans over the data rows of one column where consecutive cells hold the same text.
void mergeRuns(ReportGrid& grid, int column) {
    int start = 1;
    for (int row = 2; row <= grid.rowCount(); ++row) {
        const bool same =
            row < grid.rowCount() && grid.cell(row, column) == grid.cell(start, column);
        if (same)
            continue;
        if (row - start > 1)
            grid.spans.push_back({start, column, row - start, 1});
        start = row;
    }
}

} // namespace

JournalKindMark KindMarkOf(int furikaeBetu) {
    switch (furikaeBetu) {
    case 0:
        return {QStringLiteral("直接"), QStringLiteral("入力"), JournalKindMark::Colour::Black};
    case 1:
        return {QStringLiteral("振替"), QStringLiteral("伝票"), JournalKindMark::Colour::GreyText};
    case 2:
        return {QStringLiteral("入金"), QStringLiteral("伝票"), JournalKindMark::Colour::Blue};
    case 3:
        return {QStringLiteral("出金"), QStringLiteral("伝票"), JournalKindMark::Colour::Red};
    default:
        return {};
    }
}

JournalBookModel::JournalBookModel(AppContext& ctx) : ctx_(ctx), bar_(ctx.Seti, 1) {}

void JournalBookModel::open() {
    bar_ = PeriodBarModel(ctx_.Seti, 1);
    bar_.setNextVisible(ctx_.Seti.LatestPeriod);
    reload();
}

QString JournalBookModel::caption() const {
    const DateRange r = range();
    return QStringLiteral("仕訳日記帳 ") +
           (bar_.kind() == PeriodKind::Next ? QStringLiteral("来期 ") : QStringLiteral("今期 ")) +
           DateText(r.from, QStringLiteral("年月日")) + QStringLiteral("～") +
           DateText(r.to, QStringLiteral("年月日"));
}

bool JournalBookModel::refuseWhileEditing(const QString& message) {
    if (!saveVisible())
        return false;
    ctx_.prompter().message(message, kConfirm);
    return true;
}

bool JournalBookModel::selectPeriod(PeriodKind kind) {
    if (refuseWhileEditing(QStringLiteral("編集中です期間の変更ができません")))
        return false;
    if (kind == PeriodKind::Year || (kind == PeriodKind::Next && !bar_.nextVisible()))
        return false;
    bar_.selectKind(kind);
    reload();
    return true;
}

bool JournalBookModel::selectMonth(int n) {
    if (refuseWhileEditing(QStringLiteral("編集中です月の変更ができません")))
        return false;
    if (!bar_.monthVisible(n))
        return false;
    bar_.selectMonth(n);
    reload();
    return true;
}

bool JournalBookModel::slipMenuVisible() const {
    return ctx_.Seti.DataEditable;
}

QStringList JournalBookModel::ColumnKeys() {
    return QStringLiteral("hizuke,denno,bumon,karikata,kasikata,tekiyo,kingaku,furikae")
        .split(QLatin1Char(','));
}

QStringList JournalBookModel::ColumnCaptions() {
    return QStringLiteral("日付,伝No,部門,借方科目,貸方科目,摘要,金額,振替")
        .split(QLatin1Char(','));
}

void JournalBookModel::reload() {
    const DateRange r = range();
    grid_ = ReportGrid();
    grid_.columnKeys = ColumnKeys();
    grid_.columnCaptions = ColumnCaptions();
    grid_.appendRow(ColumnCaptions());
    records_ = {JournalBookRow()};

    QHash<int, const Kamokudata_Type*> accounts;
    for (const Kamokudata_Type& a : ctx_.cache.accounts)
        if (!accounts.contains(a.Kamokuid))
            accounts.insert(a.Kamokuid, &a);
    QHash<int, const BumonData_r*> depts;
    for (const BumonData_r& d : ctx_.cache.departments)
        if (!depts.contains(d.Bumonid))
            depts.insert(d.Bumonid, &d);
    auto accountCell = [&](int id) {
        const Kamokudata_Type* a = accounts.value(id, nullptr);
        return a ? twoLines(a->KamokuBunName, a->KamokuName) : QString();
    };

    Statement st = ctx_.books.db().prepare(
        QStringLiteral("SELECT id_No, Hizuke, DenNo, Bumonid, Kariid, Kasiid, Tekiyou, "
                       "Kari_KingakuC, FurikaeBetu FROM SiwakeTable WHERE Hizuke>=?1 AND "
                       "Hizuke<=?2 AND DelChk=0 AND PASSWORDCHK=0 "
                       "ORDER BY Hizuke, DenNo, GyoNo, id_No"));
    st.bindAll({r.from, r.to});
    loaded_ = 0;
    while (st.step()) {
        ++loaded_;
        const int kari = st.intValue(4);
        const int kasi = st.intValue(5);
        JournalBookRow rec;
        QStringList cells(kColumns);
        if (kari > 0 && kasi > 0) {
            rec.filled = true;
            rec.id = st.intValue(0);
            rec.Hizuke = st.intValue(1);
            rec.DenNo = st.intValue(2);
            rec.Bumonid = st.intValue(3);
            rec.FurikaeBetu = st.intValue(8);
            cells[0] = DateText(rec.Hizuke, QStringLiteral("/"));
            cells[1] = rec.DenNo > 0 ? QString::number(rec.DenNo) : QString();
            if (const BumonData_r* d = depts.value(rec.Bumonid, nullptr))
                cells[2] = twoLines(d->BumonBunName, d->BumonName);
            cells[3] = accountCell(kari);
            cells[4] = accountCell(kasi);
            cells[5] = st.text(6);
            cells[6] = MoneyText(true, st.int64(7));
            const JournalKindMark mark = KindMarkOf(rec.FurikaeBetu);
            cells[7] = twoLines(mark.first, mark.second);
        }
        grid_.appendRow(cells);
        records_.push_back(rec);
    }
    if (loaded_ == 0) {
        grid_.appendRow(QStringList(kColumns));
        records_.push_back(JournalBookRow());
    }
    mergeRuns(grid_, 0);
    mergeRuns(grid_, 1);
    curRow_ = 1;
    conversion_ = false;
}

const JournalBookRow& JournalBookModel::record(int row) const {
    static const JournalBookRow none;
    return row >= 0 && row < records_.size() ? records_.at(row) : none;
}

// ---------------------------------------------------------------------------------------------
// Slips

bool JournalBookModel::slipCommandsAvailable() const {
    return static_cast<bool>(slipOpener_) && slipMenuVisible();
}

bool JournalBookModel::newSlipEnabled() const {
    return slipCommandsAvailable() && !conversion_;
}

bool JournalBookModel::viewEnabled(int row) const {
    return slipCommandsAvailable() && !conversion_ && row >= 1 && record(row).filled &&
           record(row).DenNo > 0;
}

bool JournalBookModel::openSlip(int kind, int slipNo, int copyNo, int date) {
    if (!RunSlipOpener(ctx_, slipOpener_, kind, slipNo, copyNo, date))
        return false;
    reload();
    return true;
}

bool JournalBookModel::openNewSlip() {
    if (!newSlipEnabled())
        return false;
    return openSlip(kSlipTransfer, 0, 0, range().from);
}

bool JournalBookModel::viewSlip(int row) {
    if (!viewEnabled(row))
        return false;
    const JournalBookRow& r = record(row);
    const int kind = r.FurikaeBetu >= 1 && r.FurikaeBetu <= 3 ? r.FurikaeBetu : kSlipTransfer;
    return openSlip(kind, r.DenNo, 0, r.Hizuke);
}

bool JournalBookModel::copySlip(int row) {
    if (!viewEnabled(row))
        return false;
    const JournalBookRow r = record(row);
    const int kind = r.FurikaeBetu >= 1 && r.FurikaeBetu <= 3 ? r.FurikaeBetu : kSlipTransfer;
    const int copyNo =
        static_cast<int>(ctx_.books.MaxColumnValue(tables::Siwake, QStringLiteral("DenNo"))) + 1;
    return openSlip(kind, r.DenNo, copyNo, r.Hizuke);
}

bool JournalBookModel::doubleClick(int row) {
    return viewSlip(row);
}

// ---------------------------------------------------------------------------------------------
// Conversion

bool JournalBookModel::conversionCommandEnabled() const {
    return slipMenuVisible() && loaded_ > 0 && !conversion_;
}

void JournalBookModel::startConversion() {
    if (conversionCommandEnabled())
        conversion_ = true;
}

int JournalBookModel::tickCount() const {
    int n = 0;
    for (const JournalBookRow& r : records_)
        n += r.ticked ? 1 : 0;
    return n;
}

bool JournalBookModel::toggleTick(int row) {
    if (!conversion_ || row < 1 || row >= records_.size() || !records_.at(row).filled)
        return false;
    JournalBookRow& r = records_[row];
    if (r.ticked) {
        r.ticked = false;
        return true;
    }
    for (const JournalBookRow& t : records_) {
        if (t.ticked && t.Hizuke != r.Hizuke) {
            ctx_.prompter().message(QStringLiteral("違う日付は選択できません"), kConfirm);
            return false;
        }
    }
    if (r.DenNo > 0) {
        ctx_.prompter().message(QStringLiteral("伝票Noがない行を選択してください"), kConfirm);
        return false;
    }
    if (tickCount() >= kMaxTicks) {
        ctx_.prompter().message(QStringLiteral("伝票の行数は10までにしてください"), kConfirm);
        return false;
    }
    r.ticked = true;
    return true;
}

bool JournalBookModel::saveConversion() {
    if (!conversion_ || tickCount() == 0)
        return false;
    if (ctx_.prompter().ask(QStringLiteral("チェックされたデータを新規振替伝票にしますか"),
                            kConfirm, Buttons::YesNo) != Answer::Yes)
        return false;
    Database& db = ctx_.books.db();
    Transaction tx(db);
    const qint64 slipNo = ctx_.books.MaxColumnValue(tables::Siwake, QStringLiteral("DenNo")) + 1;
    for (const JournalBookRow& r : records_) {
        if (!r.ticked)
            continue;
        db.exec(QStringLiteral("UPDATE SiwakeTable SET DenNo=?1, FurikaeBetu=1 WHERE id_No=?2 "
                               "AND DenNo=0 AND DelChk=0 AND PASSWORDCHK=0"),
                {slipNo, r.id});
    }
    tx.commit();
    reload();
    return true;
}

bool JournalBookModel::cancelConversion() {
    if (!conversion_)
        return false;
    if (tickCount() > 0) {
        if (ctx_.prompter().ask(QStringLiteral("編集を破棄しますか"), kConfirm, Buttons::YesNo) !=
            Answer::Yes)
            return false;
        for (JournalBookRow& r : records_)
            r.ticked = false;
    }
    conversion_ = false;
    return true;
}

bool JournalBookModel::canClose() {
    if (!saveVisible())
        return true;
    return ctx_.prompter().ask(QStringLiteral("編集をキャンセルしますか"), kConfirm,
                               Buttons::YesNo) == Answer::Yes;
}

QVector<int> JournalBookModel::columnWidths(int gridWidth) const {
    return LoadGridWidths(ctx_.appDir(), QStringLiteral("siwakeniki"), ColumnKeys(), gridWidth);
}

void JournalBookModel::saveColumnWidths(const QVector<int>& widths) {
    SaveGridWidths(ctx_.appDir(), QStringLiteral("siwakeniki"), ColumnKeys(), widths);
}

void PrepareJournalPrint(AppContext& ctx, const JournalBookModel& model) {
    const DateRange r = model.range();
    ctx.hand.PrintGrids = {model.grid()};
    ctx.hand.HandOverText = DateText(r.from, QStringLiteral("年月日")) + QStringLiteral("～") +
                            DateText(r.to, QStringLiteral("年月日"));
    ctx.hand.ReportFamily = QStringLiteral("仕訳日記帳");
    ctx.hand.PrintPeriod = r;
}

} // namespace sora
