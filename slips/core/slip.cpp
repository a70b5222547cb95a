/*
 * Moves slips between the ten in-memory lines and the journal table. The free functions fill lines
 * from the account and department caches and from the journal, and map a cash slip's counter
 * account and signed amount onto debit and credit ids. SaveSlip runs SlipWriter::write inside a
 * transaction on the journal file: marked rows are deleted, rows still belonging to this slip are
 * updated, and the rest go in through one multi-row INSERT whose consecutive ids are handed back
 * to the lines. Bulk callers queue new slips instead and flush before they commit.
 */
#include "slips/core/slip.h"

#include "books/core/amounttext.h"
#include "books/core/context.h"
#include "books/core/csv.h"
#include "books/core/dates.h"
#include "books/core/money.h"

#include <QDate>
#include <QSet>

#include <algorithm>

namespace sora {

// The range check keeps other kinds off the comma list; CsvItem picks the entry at that position,
// so kind 2 gives "入金".
QString SlipKindName(int kind) {
    if (kind < 1 || kind > 3)
        return QString();
    return CsvItem(QStringLiteral("振替,入金,出金"), kind);
}

QString NoDepartmentName() {
    return QStringLiteral("管理部門");
}

// Any reading error, such as a minus sign or a fourteenth digit, yields no value; callers cannot
// tell which error it was.
std::optional<qint64> ParseAmountInput(const QString& text) {
    const TypedAmount a = ReadTypedAmount(text, kMaxAmountDigits);
    if (!a.ok())
        return std::nullopt;
    return a.value;
}

void ClearLine(itiranSet& line) {
    line = itiranSet();
}

// Only account ids count: a transfer line with both accounts and amount 0 is complete, and marks
// are not looked at.
bool LineComplete(const itiranSet& line, int kind) {
    if (kind == kSlipTransfer)
        return line.Kariid > 0 && line.Kasiid > 0;
    return line.Aiteid > 0;
}

const BumonData_r* FindDepartment(const AppContext& ctx, int id) {
    if (id <= 0)
        return nullptr;
    for (const BumonData_r& d : ctx.cache.departments)
        if (d.Bumonid == id)
            return &d;
    return nullptr;
}

// Side 0 writes the debit fields and side 1 the credit fields; any other value, not only 2, writes
// the counter fields.
void SetLineAccount(itiranSet& line, int side, const Kamokudata_Type& account) {
    switch (side) {
    case 0:
        line.KariBun = account.KamokuBun;
        line.KariSub = account.KamokuSub;
        line.Kariid = account.Kamokuid;
        line.KariBunName = account.KamokuBunName;
        line.KariName = account.KamokuName;
        break;
    case 1:
        line.KasiBun = account.KamokuBun;
        line.KasiSub = account.KamokuSub;
        line.Kasiid = account.Kamokuid;
        line.KasiBunName = account.KamokuBunName;
        line.KasiName = account.KamokuName;
        break;
    default:
        line.AiteBun = account.KamokuBun;
        line.AiteSub = account.KamokuSub;
        line.Aiteid = account.Kamokuid;
        line.AiteBunName = account.KamokuBunName;
        line.AiteName = account.KamokuName;
        break;
    }
}

namespace {

// Writes one side's five department fields. An id of 0 or less stores id 0 with kind 1, group 0,
// no kind name and the NoDepartmentName text; a positive id with a null entry keeps the id, with
// kind 0 and empty names.
void setSideDepartment(itiranSet& line, bool debit, int id, const BumonData_r* dept) {
    int kind = 1;
    int group = 0;
    QString kindName;
    QString name = NoDepartmentName();
    if (id > 0) {
        // A department missing from the cache shows nothing rather than a wrong name.
        kind = dept ? dept->BumonBetu : 0;
        group = dept ? dept->SubNo : 0;
        kindName = dept ? dept->BumonBunName : QString();
        name = dept ? dept->BumonName : QString();
    }
    if (debit) {
        line.KariBumonid = id > 0 ? id : 0;
        line.KariBumonBetu = kind;
        line.KariSubNo = group;
        line.KariBumonBunName = kindName;
        line.KariBumonName = name;
    } else {
        line.KasiBumonid = id > 0 ? id : 0;
        line.KasiBumonBetu = kind;
        line.KasiSubNo = group;
        line.KasiBumonBunName = kindName;
        line.KasiBumonName = name;
    }
}

int todayInt() {
    return IntFromDate(QDate::currentDate());
}

} // namespace

void SetLineDepartment(itiranSet& line, const BumonData_r* dept) {
    // The same department, or none, lands on both sides; LoadSlip calls setSideDepartment per side
    // instead, so a row with two departments keeps both.
    const int id = dept ? dept->Bumonid : 0;
    setSideDepartment(line, true, id, dept);
    setSideDepartment(line, false, id, dept);
}

void SetLineAccountId(const AppContext& ctx, itiranSet& line, int side, int id) {
    if (const Kamokudata_Type* a = FindAccount(ctx, id)) {
        SetLineAccount(line, side, *a);
        return;
    }
    // An unknown id goes in through a default account that carries only the id, so the line keeps
    // it while the other fields take their defaults.
    Kamokudata_Type unknown;
    unknown.Kamokuid = id;
    SetLineAccount(line, side, unknown);
}

// Example: a receipt (kind 2) row debiting account 5 and crediting cash has cash on the other
// side; a row with cash on both sides does not count, and transfer slips give false.
bool CashOnOtherSide(const itiranSet& line, int kind) {
    if (kind == kSlipCashReceipt)
        return line.Kasiid == kCashAccount && line.Kariid != kCashAccount;
    if (kind == kSlipCashPayment)
        return line.Kariid == kCashAccount && line.Kasiid != kCashAccount;
    return false;
}

// For a receipt the counter account is normally the credit one and for a payment the debit one;
// when CashOnOtherSide holds, the other side is taken. Transfer slips give 0.
int CashCounterAccount(const itiranSet& line, int kind) {
    if (kind == kSlipCashReceipt)
        return CashOnOtherSide(line, kind) ? line.Kariid : line.Kasiid;
    if (kind == kSlipCashPayment)
        return CashOnOtherSide(line, kind) ? line.Kasiid : line.Kariid;
    return 0;
}

void SetCashSides(itiranSet& line, int kind) {
    if (kind != kSlipCashReceipt && kind != kSlipCashPayment)
        return;
    // Cash is debited for a receipt with a non-negative amount or for a payment with a negative
    // one. Example: kind 3 with SignedKingaku -500 gives false != true, so cash is debited and the
    // counter account credited.
    const bool cashDebit = (kind == kSlipCashReceipt) != (line.SignedKingaku < 0);
    line.Kariid = cashDebit ? kCashAccount : line.Aiteid;
    line.Kasiid = cashDebit ? line.Aiteid : kCashAccount;
}

QString LineSidesProblem(const itiranSet& line, int kind) {
    if ((kind == kSlipCashReceipt || kind == kSlipCashPayment) && line.Aiteid == kCashAccount)
        return QStringLiteral("現金は選択できません");
    return QString();
}

// Debit and credit are refreshed from their ids first; on cash slips the counter side is then
// derived from those ids, so Kariid and Kasiid must already be set.
void FillAccountFields(const AppContext& ctx, itiranSet& line, int kind) {
    SetLineAccountId(ctx, line, 0, line.Kariid);
    SetLineAccountId(ctx, line, 1, line.Kasiid);
    if (kind == kSlipCashReceipt || kind == kSlipCashPayment)
        SetLineAccountId(ctx, line, 2, CashCounterAccount(line, kind));
}

int NewSlip(AppContext& ctx, SlipLines& lines) {
    for (itiranSet& l : lines)
        ClearLine(l);
    // The highest DenNo counts every row, trashed ones included, so a trashed slip's number is not
    // handed out again; example: highest 41 gives 42.
    return static_cast<int>(ctx.books.MaxColumnValue(tables::Siwake, QStringLiteral("DenNo"))) + 1;
}

int LoadSlip(AppContext& ctx, SlipLines& lines, int slipNo, int kind) {
    for (itiranSet& l : lines)
        ClearLine(l);
    // Only live rows (DelChk=0, PASSWORDCHK=0), in stored line order with the id breaking ties;
    // the LIMIT of ten keeps the index inside the array.
    Statement st = ctx.books.db().prepare(QStringLiteral(
        "SELECT id_No, Hizuke, Bumonid, Bumonid1, Kariid, Kasiid, Kari_KingakuC, Kasi_KingakuC, "
        "Tekiyou FROM SiwakeTable WHERE DenNo=?1 AND DelChk=0 AND PASSWORDCHK=0 "
        "ORDER BY GyoNo, id_No LIMIT ?2"));
    st.bind(1, slipNo).bind(2, kSlipLines);
    int date = 0;
    int i = 0;
    while (st.step()) {
        itiranSet& l = lines[static_cast<size_t>(i)];
        if (i == 0)
            date = st.intValue(1);
        l.id = st.intValue(0);
        const int debitDept = st.intValue(2);
        const int creditDept = st.intValue(3);
        // Each side's department is looked up on its own, so a row with different debit and credit
        // departments keeps both.
        setSideDepartment(l, true, debitDept, FindDepartment(ctx, debitDept));
        setSideDepartment(l, false, creditDept, FindDepartment(ctx, creditDept));
        l.Kariid = st.intValue(4);
        l.Kasiid = st.intValue(5);
        l.Kari_KingakuC = st.int64(6);
        l.Kasi_KingakuC = st.int64(7);
        l.Tekiyou = st.text(8);
        // Names come before the signed amount; on cash slips the counter account is derived from
        // the two ids just read.
        FillAccountFields(ctx, l, kind);
        if (kind == kSlipCashReceipt || kind == kSlipCashPayment) {
            // A stored cash row shows a positive amount when cash is on the slip kind's side and a
            // negative one otherwise; example: a receipt row debiting account 5 and crediting cash
            // for 300 shows -300.
            const bool cashOnItsSide =
                kind == kSlipCashReceipt ? l.Kariid == kCashAccount : l.Kasiid == kCashAccount;
            l.SignedKingaku = cashOnItsSide ? l.Kari_KingakuC : -l.Kari_KingakuC;
        }
        ++i;
    }
    return date;
}

// Prepared once per writer and reset before each use; the insert for n rows is prepared on first
// need, and index 0 is never used.
struct SlipWriter::Statements {
    Statement exists;
    Statement update;
    // insert[n] stores n new rows at once (one statement for many rows costs far less than one
    // per row)
    std::array<Statement, kBatchRows + 1> insert;
    Statement remove;
};

// One journal row with all its values copied out of the line, so queued rows no longer depend on
// the caller's lines.
struct SlipWriter::NewRow {
    int today = 0; // registration date
    int slipNo = 0;
    int date = 0;
    int kind = 0;
    int line = 0;                  // 0-based line of the slip
    std::array<int, 6> accounts{}; // categories, sub-groups and accounts of both sides
    int kariDept = 0;
    int kasiDept = 0;
    qint64 kari = 0;
    qint64 kasi = 0;
    QString text;
};

namespace {

// Must equal the placeholders in one VALUES group of insertSql and the b + 1 to b + 17 binds of
// insertRows.
constexpr int kInsertValues = 17; // bound values per inserted row

// Plain "?" marks: SQLite looks numbered ones up by number, which costs a statement of many rows
// dearly when it is prepared.
QString insertSql(int rows) {
    // DelChk and PASSWORDCHK are literal 0, so each row binds 17 values for its 19 columns.
    const QString row = QStringLiteral("(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,0,0,?)");
    QStringList values;
    for (int k = 0; k < rows; ++k)
        values << row;
    return QStringLiteral(
               "INSERT INTO SiwakeTable (Tourokubi, Kousinbi, Hizuke, DenNo, Bumonid, Bumonid1, "
               "KariBun, KariSub, Kariid, KasiBun, KasiSub, Kasiid, Kari_KingakuC, Kasi_KingakuC, "
               "FurikaeBetu, GyoNo, DelChk, PASSWORDCHK, Tekiyou) VALUES %1")
        .arg(values.join(QLatin1Char(',')));
}

} // namespace

// A date of 0 or less takes the system date. Single-row statements are prepared here; multi-row
// inserts wait until insertRows needs them.
SlipWriter::SlipWriter(AppContext& ctx, int today)
    : ctx_(ctx), today_(today > 0 ? today : todayInt()), st_(std::make_unique<Statements>()) {
    Database& db = ctx_.books.db();
    st_->exists = db.prepare(
        QStringLiteral("SELECT 1 FROM SiwakeTable WHERE id_No=?1 AND DenNo=?2 AND PASSWORDCHK=0"));
    st_->update = db.prepare(QStringLiteral(
        "UPDATE SiwakeTable SET Kousinbi=?1, Hizuke=?2, Bumonid=?3, Bumonid1=?4, KariBun=?5, "
        "KariSub=?6, Kariid=?7, KasiBun=?8, KasiSub=?9, Kasiid=?10, Kari_KingakuC=?11, "
        "Kasi_KingakuC=?12, Tekiyou=?13, FurikaeBetu=?14 WHERE id_No=?15"));
    st_->remove = db.prepare(
        QStringLiteral("DELETE FROM SiwakeTable WHERE id_No=?1 AND DenNo=?2 AND PASSWORDCHK=0"));
}

SlipWriter::~SlipWriter() = default;

void SlipWriter::setToday(int today) {
    today_ = today > 0 ? today : todayInt();
}

// For cash slips the six account values are rebuilt from cash and the counter account rather than
// copied from Kariid and Kasiid.
SlipWriter::NewRow SlipWriter::rowOf(int slipNo, int kind, int date, int line,
                                     const itiranSet& l) const {
    NewRow r;
    r.today = today_;
    r.slipNo = slipNo;
    r.date = date;
    r.kind = kind;
    r.line = line;
    // A cash line keeps cash on the side its sides hold: a stored row with cash on the other
    // side (shown with a negative amount) is written back as it was, never turned round.
    const bool cashKind = kind == kSlipCashReceipt || kind == kSlipCashPayment;
    // Receipts normally debit cash and payments credit it, and CashOnOtherSide flips that;
    // example: a payment whose loaded row debits cash gives false != true, so cash is debited.
    const bool cashDebit = (kind == kSlipCashReceipt) != CashOnOtherSide(l, kind);
    if (cashKind && cashDebit)
        r.accounts = {1, 0, kCashAccount, l.AiteBun, l.AiteSub, l.Aiteid};
    else if (cashKind)
        r.accounts = {l.AiteBun, l.AiteSub, l.Aiteid, 1, 0, kCashAccount};
    else
        r.accounts = {l.KariBun, l.KariSub, l.Kariid, l.KasiBun, l.KasiSub, l.Kasiid};
    r.kariDept = l.KariBumonid;
    r.kasiDept = l.KasiBumonid;
    r.kari = l.Kari_KingakuC;
    r.kasi = l.Kasi_KingakuC;
    r.text = l.Tekiyou.isNull() ? QStringLiteral("") : l.Tekiyou;
    return r;
}

qint64 SlipWriter::insertRows(const NewRow* rows, int count) {
    // count must lie from 1 to kBatchRows, the range of the statements array.
    Statement& n = st_->insert[static_cast<size_t>(count)];
    if (!n.isPrepared())
        n = ctx_.books.db().prepare(insertSql(count));
    // Reset before binding, so a statement that ran in an earlier batch can take new values.
    n.reset();
    for (int k = 0; k < count; ++k) {
        const NewRow& r = rows[k];
        // Row k's values start after k * 17 placeholders; example: row 2's slip date binds at 37.
        const int b = k * kInsertValues;
        n.bind(b + 1, r.today).bind(b + 2, r.today).bind(b + 3, r.date).bind(b + 4, r.slipNo);
        n.bind(b + 5, r.kariDept).bind(b + 6, r.kasiDept);
        for (int v = 0; v < 6; ++v)
            n.bind(b + 7 + v, r.accounts[static_cast<size_t>(v)]);
        n.bind(b + 13, r.kari).bind(b + 14, r.kasi).bind(b + 15, r.kind);
        n.bind(b + 16, r.line + 1).bind(b + 17, r.text);
    }
    n.step();
    n.reset();
    // One statement gives its rows consecutive ids (each new id is one above the largest so far),
    // in the order of the VALUES lists.
    Database& db = ctx_.books.db();
    // Fewer stored rows than bound throws DbError, so SaveSlip's commit is never reached.
    if (db.changes() != count)
        throw DbError(QStringLiteral("伝票の行を保存できませんでした"));
    // The last new id lets write() number the rows from last - count + 1 to last.
    return db.lastInsertId();
}

// Looks only at the lines write() and queue() would store, and throws before either writes
// anything.
void SlipWriter::check(int kind, const SlipLines& lines) {
    for (const itiranSet& l : lines) {
        if (l.DeletedMark || l.CutMark || !LineComplete(l, kind))
            continue;
        const QString problem = LineSidesProblem(l, kind);
        if (!problem.isEmpty())
            throw DbError(problem);
    }
}

int SlipWriter::queue(int slipNo, int kind, int date, const SlipLines& lines) {
    check(kind, lines);
    int added = 0;
    for (int i = 0; i < kSlipLines; ++i) {
        const itiranSet& l = lines[static_cast<size_t>(i)];
        if (l.DeletedMark || l.CutMark || !LineComplete(l, kind))
            continue;
        queued_.push_back(rowOf(slipNo, kind, date, i, l));
        ++added;
    }
    // Once four full statements' worth (256 rows) wait they are written, which keeps the queue
    // bounded.
    if (queued_.size() >= static_cast<size_t>(kBatchRows) * 4)
        flush();
    return added;
}

void SlipWriter::flush() {
    // Full statements first, then the rest in halving sizes: few statement shapes to prepare.
    const int total = static_cast<int>(queued_.size());
    int at = 0;
    // Example with 150 queued: 64, 64, then 16, 4 and 2; only sizes 64, 32, ..., 1 are ever
    // prepared.
    for (int size = kBatchRows; size > 0; size /= 2)
        while (total - at >= size) {
            insertRows(queued_.data() + at, size);
            at += size;
            // After the full-size pass fewer than 64 rows remain, and at each smaller size the
            // remainder is below twice that size, so one statement per size is enough.
            if (size < kBatchRows)
                break;
        }
    queued_.clear();
}

std::array<int, kSlipLines> SlipWriter::write(int slipNo, int kind, int date,
                                              const SlipLines& lines,
                                              const QVector<int>& removedRows) {
    check(kind, lines);
    flush();
    std::array<int, kSlipLines> ids{};
    QSet<int> used;
    std::array<NewRow, kSlipLines> fresh;
    int freshCount = 0;
    for (int id : removedRows) {
        if (id <= 0)
            continue;
        st_->remove.reset();
        st_->remove.bind(1, id).bind(2, slipNo).step();
    }
    for (int i = 0; i < kSlipLines; ++i) {
        const itiranSet& l = lines[static_cast<size_t>(i)];
        // A marked line's stored row is deleted and its entry in ids stays 0.
        if (l.DeletedMark || l.CutMark) {
            if (l.id > 0) {
                st_->remove.reset();
                st_->remove.bind(1, l.id).bind(2, slipNo).step();
            }
            continue;
        }
        if (!LineComplete(l, kind)) {
            ids[static_cast<size_t>(i)] = l.id;
            continue;
        }

        // A row is updated in place only when it is a live row of this very slip; a line that
        // came from another slip, or whose row has gone, is stored as a new row.
        bool stored = false;
        // used keeps two lines holding one id from both updating the same row; the second is
        // inserted as new.
        if (l.id > 0 && !used.contains(l.id)) {
            st_->exists.reset();
            st_->exists.bind(1, l.id).bind(2, slipNo);
            // step() returning true means a row came back, so the id is a row of this slip.
            stored = st_->exists.step();
            st_->exists.reset();
        }
        if (stored) {
            const NewRow r = rowOf(slipNo, kind, date, i, l);
            Statement& u = st_->update;
            u.reset();
            u.bind(1, today_).bind(2, date).bind(3, r.kariDept).bind(4, r.kasiDept);
            for (int v = 0; v < 6; ++v)
                u.bind(5 + v, r.accounts[static_cast<size_t>(v)]);
            u.bind(11, r.kari).bind(12, r.kasi).bind(13, r.text).bind(14, kind);
            u.bind(15, l.id);
            u.step();
            ids[static_cast<size_t>(i)] = l.id;
            used.insert(l.id);
        } else {
            fresh[static_cast<size_t>(freshCount++)] = rowOf(slipNo, kind, date, i, l);
        }
    }
    if (freshCount == 0)
        return ids;
    // The new rows go in with one statement.
    const qint64 last = insertRows(fresh.data(), freshCount);
    // Example: three new rows with last id 120 get 118, 119 and 120 on their own lines.
    for (int k = 0; k < freshCount; ++k)
        ids[static_cast<size_t>(fresh[static_cast<size_t>(k)].line)] =
            static_cast<int>(last - freshCount + 1 + k);
    return ids;
}

void SaveSlip(AppContext& ctx, SlipLines& lines, int slipNo, int kind, int date, int today,
              const QVector<int>& removedRows) {
    std::array<int, kSlipLines> ids{};
    {
        // The slip's rows and their daily sums are in the journal's file: the save writes that
        // file alone, which commits with fewer syncs than a transaction over every table file.
        Database& db = ctx.books.db();
        Transaction tx(db, tables::Siwake, tables::Siwake);
        SlipWriter writer(ctx, today);
        ids = writer.write(slipNo, kind, date, lines, removedRows);
        // The category repair runs before commit, in the same transaction as the rows.
        ctx.books.RepairJournalCategories();
        tx.commit();
    }
    // The lines change only after commit, so an exception leaves them as they were.
    for (int i = 0; i < kSlipLines; ++i) {
        itiranSet& l = lines[static_cast<size_t>(i)];
        if (l.DeletedMark || l.CutMark)
            ClearLine(l);
        else
            l.id = ids[static_cast<size_t>(i)];
    }
}

// The highest slip number, not the latest date, decides whose date comes back.
int LastSlipDate(AppContext& ctx, int from, int to) {
    Statement st = ctx.books.db().prepare(
        QStringLiteral("SELECT Hizuke FROM SiwakeTable WHERE DenNo>0 AND DelChk=0 AND "
                       "PASSWORDCHK=0 AND Hizuke>=?1 AND Hizuke<=?2 ORDER BY DenNo DESC LIMIT 1"));
    st.bind(1, from).bind(2, to);
    return st.step() ? st.intValue(0) : 0;
}

void TrashSlip(AppContext& ctx, int slipNo) {
    if (slipNo <= 0)
        return;
    // Only DelChk is set, so the rows and their slip number stay in the journal.
    ctx.books.ExecSql(
        QStringLiteral("UPDATE SiwakeTable SET DelChk=1 WHERE DenNo=?1 AND PASSWORDCHK=0"),
        {slipNo});
}

qint64 SlipTotal(const SlipLines& lines) {
    qint64 total = 0;
    // Debit amounts alone are summed, since a slip line carries the same amount on both sides.
    for (const itiranSet& l : lines)
        total = AddMoney(total, l.Kari_KingakuC);
    return total;
}

bool SlipHasContent(const SlipLines& lines, int kind) {
    for (const itiranSet& l : lines) {
        if (kind == kSlipTransfer ? (l.Kariid > 0 && l.Kasiid > 0) : l.Aiteid > 0)
            return true;
    }
    return false;
}

} // namespace sora
