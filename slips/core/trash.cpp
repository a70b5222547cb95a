/*
 * Implements the two trash bins over SiwakeTable, where DelChk=1 marks a trashed row and every
 * query also requires PASSWORDCHK=0. The slip trash groups rows with DenNo>0 by slip number; the
 * ledger-row trash takes rows with DenNo=0 inside a date range. Each model's reload fills its list
 * from the database. The commands restore, delete for good or empty through the shared
 * askAndRunForKeys and askAndEmpty helpers, then rebuild the list, pull the selection back into
 * range and report to the caller through ctx.hand.HandOverText. closed_ tells the window to close
 * when the list is left empty or the trash was emptied.
 */
#include "slips/core/trash.h"

#include "books/core/context.h"
#include "books/core/csv.h"
#include "books/core/dates.h"
#include "books/core/money.h"
#include "books/core/textutil.h"
#include "slips/core/slip.h"

namespace sora {

namespace {

const QString kRestoreCaption = QStringLiteral("戻し確認");
const QString kDeleteCaption = QStringLiteral("削除確認");

// Joins a short name and a full name into a two-line cell; when both are empty the cell is empty
// rather than a lone line break.
QString twoLines(const QString& first, const QString& second) {
    if (first.isEmpty() && second.isEmpty())
        return QString();
    return first + QLatin1Char('\n') + second;
}

// An id that FindDepartment does not know gives an empty cell instead of failing; accountCell
// below treats unknown accounts the same way.
QString departmentCell(const AppContext& ctx, int id) {
    const BumonData_r* d = FindDepartment(ctx, id);
    return d ? twoLines(d->BumonBunName, d->BumonName) : QString();
}

QString accountCell(const AppContext& ctx, int id) {
    const Kamokudata_Type* a = FindAccount(ctx, id);
    return a ? twoLines(a->KamokuBunName, a->KamokuName) : QString();
}

// Keeps a selected row inside 1..count, and an empty list still gives 1. Example: row 7 with 5
// rows gives 5, row 0 gives 1, and any row with 0 rows gives 1.
int clampRow(int row, int count) {
    return std::max(1, std::min(row, std::max(count, 1)));
}

// The keys of list rows first..last (from 1) that exist.
template <class Item, class Key>
QVector<int> keysOfRows(const QVector<Item>& items, int first, int last, Key key) {
    // Rows outside 1..items.size() are skipped, so a selection reaching past the end of a list
    // that has shrunk yields fewer keys instead of indexing out of range.
    QVector<int> out;
    for (int r = first; r <= last; ++r)
        if (r >= 1 && r <= items.size())
            out.push_back(key(items.at(r - 1)));
    return out;
}

// The common skeleton of "restore" and "delete for good": asks (a question that discards data
// defaults to No), and on Yes runs `sql` once for each key in one transaction. True when it ran.
bool askAndRunForKeys(AppContext& ctx, const QString& question, bool discards, const QString& sql,
                      const QVector<int>& keys) {
    const Answer a = discards ? ctx.prompter().askWithDefault(question, kDeleteCaption,
                                                              Buttons::YesNo, Answer::No)
                              : ctx.prompter().ask(question, kRestoreCaption, Buttons::YesNo);
    // Both a No answer and an empty key list return false before any statement runs; the question
    // is still asked for an empty selection.
    if (a != Answer::Yes || keys.isEmpty())
        return false;
    Database& db = ctx.books.db();
    // Every key runs inside one transaction that is committed once, after the last statement, so
    // the selected slips or rows change together.
    Transaction tx(db);
    for (int key : keys)
        db.exec(sql, {key});
    tx.commit();
    return true;
}

// The common skeleton of "empty the trash": asks with No as default, runs `sql` on Yes.
bool askAndEmpty(AppContext& ctx, const QString& question, const QString& sql) {
    if (ctx.prompter().askWithDefault(question, kDeleteCaption, Buttons::YesNo, Answer::No) !=
        Answer::Yes)
        return false;
    // Unlike askAndRunForKeys, this runs the statement once, with no keys, through ExecSql.
    ctx.books.ExecSql(sql);
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Slip trash

QStringList SlipTrashModel::ListCaptions() {
    return {QStringLiteral("No"), QStringLiteral("日付"), QStringLiteral("伝票No"),
            QStringLiteral("伝票種類")};
}

QVector<int> SlipTrashModel::ListWidths() {
    return {50, 80, 60, 80};
}

QStringList SlipTrashModel::LineCaptions() {
    return {QStringLiteral("部門1"),   QStringLiteral("借方金額"), QStringLiteral("借方科目"),
            QStringLiteral("摘  要"),  QStringLiteral("部門2"),    QStringLiteral("貸方科目"),
            QStringLiteral("貸方金額")};
}

QVector<int> SlipTrashModel::LineWidths() {
    return {120, 70, 120, 200, 120, 120, 70};
}

SlipTrashModel::SlipTrashModel(AppContext& ctx) : TrashModel(ctx) {
    reload();
}

bool SlipTrashModel::reload() {
    slips_.clear();
    // MIN over the grouped rows gives one date and one kind per slip; the list is ordered by that
    // date and then by slip number.
    Statement st = ctx_.books.db().prepare(QStringLiteral(
        "SELECT DenNo, MIN(Hizuke), MIN(FurikaeBetu) FROM SiwakeTable "
        "WHERE DenNo>0 AND DelChk=1 AND PASSWORDCHK=0 GROUP BY DenNo ORDER BY 2, DenNo"));
    int k = 0;
    while (st.step()) {
        TrashedSlip s;
        s.slipNo = st.intValue(0);
        s.date = st.intValue(1);
        s.kind = st.intValue(2);
        // k numbers the list rows from 1 in display order; it is independent of the slip number
        // shown in the third cell.
        s.cells = {QString::number(++k), DateText(s.date, QStringLiteral("/")),
                   QString::number(s.slipNo), SlipKindName(s.kind) + QStringLiteral("伝票")};
        slips_.push_back(s);
    }
    return !slips_.isEmpty();
}

TrashedSlipLines SlipTrashModel::linesOfRow(int row) const {
    TrashedSlipLines out;
    // The footer always has seven cells, one per line column, even for a row out of range; only
    // the amount columns 1 and 6 are filled below.
    out.footer = QStringList(7, QString());
    if (row < 1 || row > slips_.size())
        return out;
    Statement st = ctx_.books.db().prepare(QStringLiteral(
        "SELECT Bumonid, Bumonid1, Kariid, Kari_KingakuC, Kasiid, Kasi_KingakuC, Tekiyou "
        "FROM SiwakeTable WHERE DenNo=?1 AND DelChk=1 AND PASSWORDCHK=0 ORDER BY GyoNo, id_No"));
    st.bind(1, slips_.at(row - 1).slipNo);
    qint64 total = 0;
    while (st.step()) {
        const qint64 credit = st.int64(5);
        out.rows.push_back({departmentCell(ctx_, st.intValue(0)), MoneyText(true, st.int64(3)),
                            accountCell(ctx_, st.intValue(2)), st.text(6),
                            departmentCell(ctx_, st.intValue(1)), accountCell(ctx_, st.intValue(4)),
                            MoneyText(true, credit)});
        // Only the credit amounts are summed, and the footer shows this one total under both the
        // debit and the credit column.
        total = AddMoney(total, credit);
    }
    out.footer[1] = MoneyText(true, total);
    out.footer[6] = MoneyText(true, total);
    return out;
}

QVector<int> SlipTrashModel::selectedSlipNumbers() const {
    return keysOfRows(slips_, first_, last_, [](const TrashedSlip& s) { return s.slipNo; });
}

void SlipTrashModel::afterAction() {
    if (!reload())
        closed_ = true;
    // The selection collapses to one row at the old first row, clamped to the new size. Example:
    // acting on rows 4..6 of 6 leaves 3 rows, and row 3 is selected.
    first_ = last_ = clampRow(first_, static_cast<int>(slips_.size()));
}

void SlipTrashModel::restoreSelected() {
    // n counts the selected list rows as shown, before keysOfRows drops any that no longer exist.
    const int n = last_ - first_ + 1;
    askAndRunForKeys(ctx_, QString::number(n) + QStringLiteral("件の伝票を元に戻しますか"), false,
                     QStringLiteral("UPDATE SiwakeTable SET DelChk=0 "
                                    "WHERE DenNo=?1 AND DelChk=1 AND PASSWORDCHK=0"),
                     selectedSlipNumbers());
    // The hand-over text is set whatever the answer, and afterAction reloads the list even after
    // No.
    ctx_.hand.HandOverText = QStringLiteral("元に戻す");
    afterAction();
}

void SlipTrashModel::deleteSelected() {
    const int n = last_ - first_ + 1;
    askAndRunForKeys(
        ctx_,
        QString::number(n) +
            QStringLiteral("件伝票を削除してもいいですか\r削除するとデータは完全に削除されます"),
        true,
        QStringLiteral("DELETE FROM SiwakeTable WHERE DenNo=?1 AND DelChk=1 AND PASSWORDCHK=0"),
        selectedSlipNumbers());
    ctx_.hand.HandOverText = QStringLiteral("削除");
    afterAction();
}

void SlipTrashModel::emptyTrash() {
    if (!askAndEmpty(
            ctx_,
            QStringLiteral("ゴミ箱を空にしてもいいですか\r削除すると伝票は完全に削除されます"),
            QStringLiteral("DELETE FROM SiwakeTable WHERE DenNo>0 AND DelChk=1 AND PASSWORDCHK=0")))
        return;
    ctx_.hand.HandOverText = QStringLiteral("空にする");
    // The list is cleared without a reload, because the delete matched the same rows that reload
    // lists.
    slips_.clear();
    closed_ = true;
}

// ---------------------------------------------------------------------------------------------
// Ledger-row trash

QStringList RowTrashModel::Captions() {
    return {QStringLiteral("id"),       QStringLiteral("日付"),     QStringLiteral("借方金額"),
            QStringLiteral("部門"),     QStringLiteral("借方科目"), QStringLiteral("摘要"),
            QStringLiteral("貸方科目"), QStringLiteral("貸方金額")};
}

QVector<int> RowTrashModel::Widths() {
    return {50, 75, 70, 120, 120, 180, 120, 70};
}

RowTrashModel::RowTrashModel(AppContext& ctx) : TrashModel(ctx) {
    // The range arrives as "from,to" in HandOverText. CsvItem takes fields 1 and 2, NumberFromText
    // turns each into a yyyymmdd number, and the result is narrowed to int. The text is cleared
    // after reading, so it is free for the results this model writes later.
    const QString range = ctx_.hand.HandOverText;
    from_ = static_cast<int>(NumberFromText(CsvItem(range, 1)));
    to_ = static_cast<int>(NumberFromText(CsvItem(range, 2)));
    ctx_.hand.HandOverText.clear();
    reload();
}

QString RowTrashModel::caption() const {
    return QStringLiteral("ごみ箱 期間") + DateText(from_, QStringLiteral("年月日")) +
           QStringLiteral("～") + DateText(to_, QStringLiteral("年月日"));
}

bool RowTrashModel::reload() {
    rows_.clear();
    Statement st = ctx_.books.db().prepare(QStringLiteral(
        "SELECT id_No, Hizuke, Kari_KingakuC, Bumonid, Kariid, Tekiyou, Kasiid, Kasi_KingakuC "
        "FROM SiwakeTable WHERE Hizuke>=?1 AND Hizuke<=?2 AND DelChk=1 AND DenNo=0 "
        "AND PASSWORDCHK=0 ORDER BY Hizuke, id_No"));
    st.bind(1, from_).bind(2, to_);
    while (st.step()) {
        TrashedRow r;
        r.id = st.intValue(0);
        r.date = st.intValue(1);
        const int dept = st.intValue(3);
        // A department id of 0 or less gives an empty cell without a lookup. Amounts go through
        // CountText here, not MoneyText as in the slip trash.
        r.cells = {QString::number(r.id),
                   DateText(r.date, QStringLiteral("/")),
                   CountText(st.int64(2), true),
                   dept > 0 ? departmentCell(ctx_, dept) : QString(),
                   accountCell(ctx_, st.intValue(4)),
                   st.text(5),
                   accountCell(ctx_, st.intValue(6)),
                   CountText(st.int64(7), true)};
        rows_.push_back(r);
    }
    return !rows_.isEmpty();
}

// Accepts the two ends in either order: setSelection(5, 2) stores rows 2..5.
void TrashModel::setSelection(int first, int last) {
    first_ = std::min(first, last);
    last_ = std::max(first, last);
}

QVector<int> RowTrashModel::selectedIds() const {
    return keysOfRows(rows_, first_, last_, [](const TrashedRow& r) { return r.id; });
}

// changed is true only after a Yes with at least one key. A list left empty sets "変更" too, even
// after No.
void RowTrashModel::afterAction(bool changed) {
    const bool any = reload();
    if (changed || !any)
        ctx_.hand.HandOverText = QStringLiteral("変更");
    if (!any)
        closed_ = true;
    first_ = last_ = clampRow(first_, static_cast<int>(rows_.size()));
}

void RowTrashModel::restoreSelected() {
    const int n = last_ - first_ + 1;
    afterAction(askAndRunForKeys(
        ctx_, QString::number(n) + QStringLiteral("件のデータを元に戻しますか"), false,
        QStringLiteral("UPDATE SiwakeTable SET DelChk=0 "
                       "WHERE id_No=?1 AND DenNo=0 AND DelChk=1 AND PASSWORDCHK=0"),
        selectedIds()));
}

void RowTrashModel::deleteSelected() {
    const int n = last_ - first_ + 1;
    afterAction(askAndRunForKeys(
        ctx_,
        QString::number(n) +
            QStringLiteral(
                "件のデータを削除してもいいですか\r削除するとデータは完全に削除されます"),
        true,
        QStringLiteral("DELETE FROM SiwakeTable "
                       "WHERE id_No=?1 AND DenNo=0 AND DelChk=1 AND PASSWORDCHK=0"),
        selectedIds()));
}

void RowTrashModel::emptyTrash() {
    if (!askAndEmpty(
            ctx_,
            QStringLiteral("ゴミ箱を空にしてもいいですか\r削除するとデータは完全に削除されます"),
            QStringLiteral("DELETE FROM SiwakeTable WHERE DenNo=0 AND DelChk=1 AND PASSWORDCHK=0")))
        return;
    // The delete has no date bound, so trashed rows outside from_..to_ are removed as well, not
    // only the listed ones.
    ctx_.hand.HandOverText = QStringLiteral("変更");
    rows_.clear();
    closed_ = true;
}

} // namespace sora
