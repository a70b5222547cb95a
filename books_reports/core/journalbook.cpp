/*
 * Loads the live journal rows of the selected fiscal month, puts them in date, slip-number, line
 * and id order, and keeps one compact record per grid row, so cell texts and the printed grid are
 * made only when they are asked for. The period bar picks the month, and each reload rebuilds the
 * records, the id-to-name maps and the merged date and slip-number spans, and drops every tick and
 * conversion mode. Slip commands run through the slip opener and reload only when it succeeds. In
 * conversion mode, ticked ledger rows of one date are written under one new slip number inside a
 * transaction. Period and month changes are refused while ticks wait.
 */
#include "books_reports/core/journalbook.h"

#include "books/core/caches.h"
#include "books/core/context.h"
#include "books/core/dates.h"
#include "books/core/gridsize.h"
#include "books/core/textutil.h"
#include "slips/core/slip.h"

#include <QHash>

#include <algorithm>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sora {

namespace {

// Title of every message and question the model shows.
const QString kConfirm = QStringLiteral("確認");

// Gives "" only when both parts are empty, so a single empty part still yields a two-line text
// with one blank line.
QString twoLines(const QString& first, const QString& second) {
    if (first.isEmpty() && second.isEmpty())
        return QString();
    return first + QLatin1Char('\n') + second;
}

// Only a date of eight digits gets its own merge key; any other date maps to 0, like an empty row.
bool eightDigits(int d) {
    return d >= 10000000 && d <= 99999999;
}

// Row spans over the data rows of one column where consecutive cells hold the same text; `key`
// gives each row a number that is equal exactly when the cells' texts are.
template <typename Key>
void mergeRuns(QVector<ReportGrid::Span>& spans, int rows, int column, Key key) {
    // Worked case: rows = 5 (caption plus four) with keys A,A,B,B. Row 3 closes a two-row span
    // starting at row 1, and row 5, the sentinel, closes a two-row span starting at row 3. Rows
    // whose key is 0 (empty rows, ledger rows) also merge with each other when adjacent.
    int start = 1;
    // row == rows is one past the last data row; it never compares, so it always closes the last
    // run.
    for (int row = 2; row <= rows; ++row) {
        if (row < rows && key(row) == key(start))
            continue;
        // A run of one row gets no span.
        if (row - start > 1)
            spans.push_back({start, column, row - start, 1});
        start = row;
    }
}

// Transparent hash that, together with std::equal_to<>, lets the description map be searched with
// a string_view of the row's bytes without building a std::string first.
struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

// One row as read, with the keys of its order.
struct LoadedRow {
    qint64 denNo;
    qint64 gyoNo;
    JournalBookRow rec;
};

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

void JournalBookModel::buildBar() {
    bar_ = PeriodBarModel(ctx_.Seti, 1);
    bar_.setNextVisible(ctx_.Seti.LatestPeriod);
}

void JournalBookModel::open() {
    buildBar();
    reload();
}

void JournalBookModel::open(PeriodKind kind, int month) {
    buildBar();
    if (kind == PeriodKind::Next && bar_.nextVisible())
        bar_.selectKind(kind);
    if (bar_.monthVisible(month))
        bar_.selectMonth(month);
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
    gridMade_ = false;
    merges_.clear();
    ticks_ = 0;

    // Two-line names by id; the first entry of an id counts, as a lookup would find it.
    accountTexts_.clear();
    departmentTexts_.clear();
    for (const Kamokudata_Type& a : ctx_.cache.accounts)
        if (!accountTexts_.contains(a.Kamokuid))
            accountTexts_.insert(a.Kamokuid, twoLines(a.KamokuBunName, a.KamokuName));
    for (const BumonData_r& d : ctx_.cache.departments)
        if (!departmentTexts_.contains(d.Bumonid))
            departmentTexts_.insert(d.Bumonid, twoLines(d.BumonBunName, d.BumonName));

    // The date index gives the rows in date order; the order within a date (slip number, line,
    // id) is made here, which costs less than a sort inside SQLite.
    Statement st = ctx_.books.db().prepare(
        QStringLiteral("SELECT id_No, Hizuke, DenNo, Bumonid, Kariid, Kasiid, Tekiyou, "
                       "Kari_KingakuC, FurikaeBetu, GyoNo FROM SiwakeTable WHERE Hizuke>=?1 AND "
                       "Hizuke<=?2 AND DelChk=0 AND PASSWORDCHK=0 ORDER BY Hizuke"));
    st.bind(1, r.from).bind(2, r.to);
    // DenNo and GyoNo read as NULL become the smallest qint64, so within a date such a row sorts
    // ahead of every numbered one.
    constexpr qint64 kNullFirst = std::numeric_limits<qint64>::min();
    std::vector<LoadedRow> rows;
    // Descriptions repeat a great deal: one shared text for each distinct one.
    std::unordered_map<std::string, QString, TextHash, std::equal_to<>> texts;
    while (st.step()) {
        // Every row read is kept, even one without both accounts, so that it still takes its place
        // in the order.
        LoadedRow row{st.int64(2, kNullFirst), st.int64(9, kNullFirst), JournalBookRow()};
        JournalBookRow& rec = row.rec;
        rec.id = st.intValue(0);
        rec.Hizuke = st.intValue(1);
        const int kari = st.intValue(4);
        const int kasi = st.intValue(5);
        // Only a row with both accounts set gets a filled record; the others keep only id and date
        // and show as blank rows.
        if (kari > 0 && kasi > 0) {
            rec.filled = true;
            rec.DenNo = st.intValue(2);
            rec.Bumonid = st.intValue(3);
            rec.Kariid = kari;
            rec.Kasiid = kasi;
            rec.Kingaku = st.int64(7);
            rec.FurikaeBetu = st.intValue(8);
            // A std::string copy and a QString are made only for a description not seen before;
            // later equal descriptions get the stored QString, which Qt shares instead of copying
            // the text.
            const QByteArrayView bytes = st.textBytes(6);
            if (!bytes.isEmpty()) {
                const std::string_view key(bytes.data(), static_cast<size_t>(bytes.size()));
                auto it = texts.find(key);
                if (it == texts.end())
                    it = texts.emplace(std::string(key), QString::fromUtf8(bytes)).first;
                rec.Tekiyou = it->second;
            }
        }
        rows.push_back(std::move(row));
    }
    // The id is the last key, which makes the order total: rows equal on date, slip and line still
    // come out the same way on every load.
    std::sort(rows.begin(), rows.end(), [](const LoadedRow& a, const LoadedRow& b) {
        if (a.rec.Hizuke != b.rec.Hizuke)
            return a.rec.Hizuke < b.rec.Hizuke;
        if (a.denNo != b.denNo)
            return a.denNo < b.denNo;
        if (a.gyoNo != b.gyoNo)
            return a.gyoNo < b.gyoNo;
        return a.rec.id < b.rec.id;
    });
    // Rows of no two accounts show nothing and keep no record.
    records_.clear();
    // One more entry than the rows read, for the caption row.
    records_.reserve(static_cast<qsizetype>(rows.size()) + 1);
    records_.push_back(JournalBookRow());
    for (LoadedRow& row : rows)
        records_.push_back(row.rec.filled ? std::move(row.rec) : JournalBookRow());
    loaded_ = static_cast<int>(rows.size());
    // An empty month still gets one blank data row, so grid row 1 always exists.
    if (loaded_ == 0)
        records_.push_back(JournalBookRow());

    const int count = rowCount();
    // Date column: adjacent rows of the same valid date share one cell.
    mergeRuns(merges_, count, 0, [this](int row) {
        const JournalBookRow& rec = records_.at(row);
        return rec.filled && eightDigits(rec.Hizuke) ? rec.Hizuke : 0;
    });
    // Slip-number column: adjacent rows of one slip share one cell; ledger rows all map to 0.
    mergeRuns(merges_, count, 1, [this](int row) {
        const JournalBookRow& rec = records_.at(row);
        return rec.filled && rec.DenNo > 0 ? rec.DenNo : 0;
    });
    // After a load the cursor is on the first data row and conversion mode is off; together with
    // the cleared records this discards any ticks.
    curRow_ = 1;
    conversion_ = false;
}

QString JournalBookModel::departmentText(int id) const {
    return departmentTexts_.value(id);
}

QString JournalBookModel::accountText(int id) const {
    return accountTexts_.value(id);
}

// Out-of-range cells and every cell of a blank row give "", column 7 included.
QString JournalBookModel::cellText(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= kColumns)
        return QString();
    if (row == 0) {
        // Built once and reused for every later caption lookup.
        static const QStringList captions = ColumnCaptions();
        return captions.at(column);
    }
    const JournalBookRow& rec = records_.at(row);
    if (!rec.filled)
        return QString();
    switch (column) {
    case 0:
        return DateText(rec.Hizuke, QStringLiteral("/"));
    case 1:
        // Ledger rows (slip number 0) show no number.
        return rec.DenNo > 0 ? QString::number(rec.DenNo) : QString();
    case 2:
        return departmentText(rec.Bumonid);
    case 3:
        return accountText(rec.Kariid);
    case 4:
        return accountText(rec.Kasiid);
    case 5:
        return rec.Tekiyou;
    case 6:
        return MoneyText(true, rec.Kingaku);
    // Column 7 shows the slip-kind mark; an unknown kind gives two empty parts and so "".
    default: {
        const JournalKindMark mark = KindMarkOf(rec.FurikaeBetu);
        return twoLines(mark.first, mark.second);
    }
    }
}

// The grid is cached in mutable members and made on the first call after each load, walking every
// cell once through cellText; reload clears gridMade_ so the next call rebuilds it.
const ReportGrid& JournalBookModel::grid() const {
    if (!gridMade_) {
        ReportGrid g;
        g.columnKeys = ColumnKeys();
        g.columnCaptions = ColumnCaptions();
        const int count = rowCount();
        QStringList cells(kColumns);
        for (int row = 0; row < count; ++row) {
            for (int c = 0; c < kColumns; ++c)
                cells[c] = cellText(row, c);
            g.appendRow(cells);
        }
        // The printed grid carries the same date and slip-number merges as the screen.
        g.spans = merges_;
        grid_ = std::move(g);
        gridMade_ = true;
    }
    return grid_;
}

const JournalBookRow& JournalBookModel::record(int row) const {
    // A static empty record stands in for rows outside the grid, so callers always get a valid
    // reference.
    static const JournalBookRow none;
    return row >= 0 && row < records_.size() ? records_.at(row) : none;
}

// ---------------------------------------------------------------------------------------------
// Slips

bool JournalBookModel::slipCommandsAvailable() const {
    // Slip commands need both an installed opener and an editable fiscal set.
    return static_cast<bool>(slipOpener_) && slipMenuVisible();
}

bool JournalBookModel::newSlipEnabled() const {
    return slipCommandsAvailable() && !conversion_;
}

bool JournalBookModel::viewEnabled(int row) const {
    // row >= 1 excludes the caption row; ledger rows with no slip number cannot be viewed or
    // copied.
    return slipCommandsAvailable() && !conversion_ && row >= 1 && record(row).filled &&
           record(row).DenNo > 0;
}

bool JournalBookModel::openSlip(int kind, int slipNo, int copyNo, int date) {
    // Reloading only after the opener reports success, because the slip may have changed, added or
    // removed journal rows.
    if (!RunSlipOpener(ctx_, slipOpener_, kind, slipNo, copyNo, date))
        return false;
    reload();
    return true;
}

bool JournalBookModel::openNewSlip() {
    if (!newSlipEnabled())
        return false;
    // A new transfer slip has slip number 0 and is dated the first day of the shown month.
    return openSlip(kSlipTransfer, 0, 0, range().from);
}

bool JournalBookModel::viewSlip(int row) {
    if (!viewEnabled(row))
        return false;
    const JournalBookRow& r = record(row);
    // Kinds 1 to 3 open as themselves; a direct-input row (0) or an unknown kind opens as a
    // transfer slip.
    const int kind = r.FurikaeBetu >= 1 && r.FurikaeBetu <= 3 ? r.FurikaeBetu : kSlipTransfer;
    return openSlip(kind, r.DenNo, 0, r.Hizuke);
}

bool JournalBookModel::copySlip(int row) {
    if (!viewEnabled(row))
        return false;
    const JournalBookRow r = record(row);
    const int kind = r.FurikaeBetu >= 1 && r.FurikaeBetu <= 3 ? r.FurikaeBetu : kSlipTransfer;
    // The copy takes the next free slip number, the largest DenNo in the journal plus one,
    // narrowed to int.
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
    // loaded_ counts every row read, blank rows included, so a month with only blank rows still
    // allows conversion mode.
    return slipMenuVisible() && loaded_ > 0 && !conversion_;
}

void JournalBookModel::startConversion() {
    if (conversionCommandEnabled())
        conversion_ = true;
}

// Removing a tick is always allowed; adding one is checked for date first, then slip number, then
// the limit, and that order decides which message appears.
bool JournalBookModel::toggleTick(int row) {
    if (!conversion_ || row < 1 || row >= records_.size() || !records_.at(row).filled)
        return false;
    JournalBookRow& r = records_[row];
    if (r.ticked) {
        r.ticked = false;
        --ticks_;
        return true;
    }
    // Checks every ticked record against the candidate's date, which is not ticked yet.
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
    // With ten rows ticked, the eleventh is refused.
    if (tickCount() >= kMaxTicks) {
        ctx_.prompter().message(QStringLiteral("伝票の行数は10までにしてください"), kConfirm);
        return false;
    }
    r.ticked = true;
    ++ticks_;
    return true;
}

bool JournalBookModel::saveConversion() {
    if (!conversion_ || tickCount() == 0)
        return false;
    // Nothing is written unless the answer is Yes.
    if (ctx_.prompter().ask(QStringLiteral("チェックされたデータを新規振替伝票にしますか"),
                            kConfirm, Buttons::YesNo) != Answer::Yes)
        return false;
    Database& db = ctx_.books.db();
    // The slip number is taken and every update runs inside one transaction, committed once after
    // the last ticked row.
    Transaction tx(db);
    // All ticked rows share this one number, so together they form one transfer slip.
    const qint64 slipNo = ctx_.books.MaxColumnValue(tables::Siwake, QStringLiteral("DenNo")) + 1;
    for (const JournalBookRow& r : records_) {
        if (!r.ticked)
            continue;
        // The WHERE clause checks again that the row is still live and has no slip; a row changed
        // since loading is left as it is.
        db.exec(QStringLiteral("UPDATE SiwakeTable SET DenNo=?1, FurikaeBetu=1 WHERE id_No=?2 "
                               "AND DenNo=0 AND DelChk=0 AND PASSWORDCHK=0"),
                {slipNo, r.id});
    }
    tx.commit();
    // The reload clears ticks and conversion mode, and the rows now show as slip rows.
    reload();
    return true;
}

bool JournalBookModel::cancelConversion() {
    if (!conversion_)
        return false;
    // With no ticks, conversion ends without asking; with ticks, the question defaults to No,
    // which keeps the ticks.
    if (tickCount() > 0) {
        if (ctx_.prompter().askWithDefault(QStringLiteral("編集を破棄しますか"), kConfirm,
                                           Buttons::YesNo, Answer::No) != Answer::Yes)
            return false;
        for (JournalBookRow& r : records_)
            r.ticked = false;
        ticks_ = 0;
    }
    conversion_ = false;
    return true;
}

bool JournalBookModel::canClose() {
    if (!saveVisible())
        return true;
    // The default answer No keeps the form open with its ticks.
    return ctx_.prompter().askWithDefault(QStringLiteral("編集をキャンセルしますか"), kConfirm,
                                          Buttons::YesNo, Answer::No) == Answer::Yes;
}

QVector<int> JournalBookModel::columnWidths(int gridWidth) const {
    // Widths are stored under the grid name "siwakeniki", one per column key.
    return LoadGridWidths(ctx_.appDir(), QStringLiteral("siwakeniki"), ColumnKeys(), gridWidth);
}

void JournalBookModel::saveColumnWidths(const QVector<int>& widths) {
    SaveGridWidths(ctx_.appDir(), QStringLiteral("siwakeniki"), ColumnKeys(), widths);
}

void PrepareJournalPrint(AppContext& ctx, const JournalBookModel& model) {
    const DateRange r = model.range();
    // grid() builds the cached grid here if the model has not made it since the last load.
    ctx.hand.PrintGrids = {model.grid()};
    ctx.hand.HandOverText = DateText(r.from, QStringLiteral("年月日")) + QStringLiteral("～") +
                            DateText(r.to, QStringLiteral("年月日"));
    ctx.hand.ReportFamily = QStringLiteral("仕訳日記帳");
    ctx.hand.PrintPeriod = r;
}

} // namespace sora
