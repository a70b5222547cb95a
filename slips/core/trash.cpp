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

QString twoLines(const QString& first, const QString& second) {
    if (first.isEmpty() && second.isEmpty())
        return QString();
    return first + QLatin1Char('\n') + second;
}

QString departmentCell(const AppContext& ctx, int id) {
    const BumonData_r* d = FindDepartment(ctx, id);
    return d ? twoLines(d->BumonBunName, d->BumonName) : QString();
}

QString accountCell(const AppContext& ctx, int id) {
    const Kamokudata_Type* a = FindAccount(ctx, id);
    return a ? twoLines(a->KamokuBunName, a->KamokuName) : QString();
}

int clampRow(int row, int count) {
    return std::max(1, std::min(row, std::max(count, 1)));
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

SlipTrashModel::SlipTrashModel(AppContext& ctx) : ctx_(ctx) {
    reload();
}

bool SlipTrashModel::reload() {
    slips_.clear();
    Statement st = ctx_.books.db().prepare(QStringLiteral(
        "SELECT DenNo, MIN(Hizuke), MIN(FurikaeBetu) FROM SiwakeTable "
        "WHERE DenNo>0 AND DelChk=1 AND PASSWORDCHK=0 GROUP BY DenNo ORDER BY 2, DenNo"));
    int k = 0;
    while (st.step()) {
        TrashedSlip s;
        s.slipNo = st.intValue(0);
        s.date = st.intValue(1);
        s.kind = st.intValue(2);
        s.cells = {QString::number(++k), DateText(s.date, QStringLiteral("/")),
                   QString::number(s.slipNo), SlipKindName(s.kind) + QStringLiteral("伝票")};
        slips_.push_back(s);
    }
    return !slips_.isEmpty();
}

TrashedSlipLines SlipTrashModel::linesOfRow(int row) const {
    TrashedSlipLines out;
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
        total = AddMoney(total, credit);
    }
    out.footer[1] = MoneyText(true, total);
    out.footer[6] = MoneyText(true, total);
    return out;
}

void SlipTrashModel::setSelection(int first, int last) {
    first_ = std::min(first, last);
    last_ = std::max(first, last);
}

QVector<int> SlipTrashModel::selectedSlipNumbers() const {
    QVector<int> out;
    for (int r = first_; r <= last_; ++r)
        if (r >= 1 && r <= slips_.size())
            out.push_back(slips_.at(r - 1).slipNo);
    return out;
}

void SlipTrashModel::afterAction() {
    if (!reload())
        closed_ = true;
    first_ = last_ = clampRow(first_, static_cast<int>(slips_.size()));
}

void SlipTrashModel::restoreSelected() {
    const int n = last_ - first_ + 1;
    const Answer a =
        ctx_.prompter().ask(QString::number(n) + QStringLiteral("件の伝票を元に戻しますか"),
                            kRestoreCaption, Buttons::YesNo);
    if (a == Answer::Yes) {
        Database& db = ctx_.books.db();
        Transaction tx(db);
        for (int no : selectedSlipNumbers())
            db.exec(QStringLiteral("UPDATE SiwakeTable SET DelChk=0 "
                                   "WHERE DenNo=?1 AND DelChk=1 AND PASSWORDCHK=0"),
                    {no});
        tx.commit();
    }
    ctx_.hand.HandOverText = QStringLiteral("元に戻す");
    afterAction();
}

void SlipTrashModel::deleteSelected() {
    const int n = last_ - first_ + 1;
    const Answer a = ctx_.prompter().askWithDefault(
        QString::number(n) +
            QStringLiteral("件伝票を削除してもいいですか\r削除するとデータは完全に削除されます"),
        kDeleteCaption, Buttons::YesNo, Answer::No);
    if (a == Answer::Yes) {
        Database& db = ctx_.books.db();
        Transaction tx(db);
        for (int no : selectedSlipNumbers())
            db.exec(QStringLiteral(
                        "DELETE FROM SiwakeTable WHERE DenNo=?1 AND DelChk=1 AND PASSWORDCHK=0"),
                    {no});
        tx.commit();
    }
    ctx_.hand.HandOverText = QStringLiteral("削除");
    afterAction();
}

void SlipTrashModel::emptyTrash() {
    const Answer a = ctx_.prompter().askWithDefault(
        QStringLiteral("ゴミ箱を空にしてもいいですか\r削除すると伝票は完全に削除されます"),
        kDeleteCaption, Buttons::YesNo, Answer::No);
    if (a != Answer::Yes)
        return;
    ctx_.books.ExecSql(
        QStringLiteral("DELETE FROM SiwakeTable WHERE DenNo>0 AND DelChk=1 AND PASSWORDCHK=0"));
    ctx_.hand.HandOverText = QStringLiteral("空にする");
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

RowTrashModel::RowTrashModel(AppContext& ctx) : ctx_(ctx) {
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

void RowTrashModel::setSelection(int first, int last) {
    first_ = std::min(first, last);
    last_ = std::max(first, last);
}

QVector<int> RowTrashModel::selectedIds() const {
    QVector<int> out;
    for (int r = first_; r <= last_; ++r)
        if (r >= 1 && r <= rows_.size())
            out.push_back(rows_.at(r - 1).id);
    return out;
}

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
    const Answer a =
        ctx_.prompter().ask(QString::number(n) + QStringLiteral("件のデータを元に戻しますか"),
                            kRestoreCaption, Buttons::YesNo);
    const QVector<int> ids = selectedIds();
    const bool act = a == Answer::Yes && !ids.isEmpty();
    if (act) {
        Database& db = ctx_.books.db();
        Transaction tx(db);
        for (int id : ids)
            db.exec(QStringLiteral("UPDATE SiwakeTable SET DelChk=0 "
                                   "WHERE id_No=?1 AND DenNo=0 AND DelChk=1 AND PASSWORDCHK=0"),
                    {id});
        tx.commit();
    }
    afterAction(act);
}

void RowTrashModel::deleteSelected() {
    const int n = last_ - first_ + 1;
    const Answer a = ctx_.prompter().askWithDefault(
        QString::number(n) +
            QStringLiteral(
                "件のデータを削除してもいいですか\r削除するとデータは完全に削除されます"),
        kDeleteCaption, Buttons::YesNo, Answer::No);
    const QVector<int> ids = selectedIds();
    const bool act = a == Answer::Yes && !ids.isEmpty();
    if (act) {
        Database& db = ctx_.books.db();
        Transaction tx(db);
        for (int id : ids)
            db.exec(QStringLiteral("DELETE FROM SiwakeTable "
                                   "WHERE id_No=?1 AND DenNo=0 AND DelChk=1 AND PASSWORDCHK=0"),
                    {id});
        tx.commit();
    }
    afterAction(act);
}

void RowTrashModel::emptyTrash() {
    const Answer a = ctx_.prompter().askWithDefault(
        QStringLiteral("ゴミ箱を空にしてもいいですか\r削除するとデータは完全に削除されます"),
        kDeleteCaption, Buttons::YesNo, Answer::No);
    if (a != Answer::Yes)
        return;
    ctx_.books.ExecSql(
        QStringLiteral("DELETE FROM SiwakeTable WHERE DenNo=0 AND DelChk=1 AND PASSWORDCHK=0"));
    ctx_.hand.HandOverText = QStringLiteral("変更");
    rows_.clear();
    closed_ = true;
}

} // namespace sora
