#pragma once
// Helpers of the slip tests: lines built from the seeded chart of accounts, and the journal rows
// of a slip read back as plain records.

#include "fixture.h"

#include "books/core/caches.h"
#include "slips/core/slip.h"

#include <QVector>

namespace soratest {

// A transfer line: both accounts (and the department, when given) from the caches.
inline sora::itiranSet TransferLine(const sora::AppContext& ctx, int debit, int credit,
                                    qint64 amount, const QString& text = QString(), int dept = 0) {
    sora::itiranSet l;
    sora::SetLineDepartment(l, sora::FindDepartment(ctx, dept));
    if (debit > 0)
        sora::SetLineAccount(l, 0, *sora::FindAccount(ctx, debit));
    if (credit > 0)
        sora::SetLineAccount(l, 1, *sora::FindAccount(ctx, credit));
    l.Kari_KingakuC = l.Kasi_KingakuC = amount;
    l.Tekiyou = text;
    return l;
}

// A cash slip line with its counter account.
inline sora::itiranSet CashLine(const sora::AppContext& ctx, int counter, qint64 amount,
                                const QString& text = QString()) {
    sora::itiranSet l;
    sora::SetLineDepartment(l, nullptr);
    sora::SetLineAccount(l, 2, *sora::FindAccount(ctx, counter));
    l.Kari_KingakuC = l.Kasi_KingakuC = l.SignedKingaku = amount;
    l.Tekiyou = text;
    return l;
}

struct JournalRow {
    int id = 0;
    int DenNo = 0;
    int GyoNo = 0;
    int Hizuke = 0;
    int KariBun = 0, KariSub = 0, Kariid = 0;
    int KasiBun = 0, KasiSub = 0, Kasiid = 0;
    qint64 Kari = 0, Kasi = 0;
    QString Tekiyou;
    int FurikaeBetu = 0;
    bool DelChk = false;
    int Bumonid = 0, Bumonid1 = 0;
};

// The business rows of the journal that match `where` (bound parameters), by slip and line.
inline QVector<JournalRow> Journal(sora::AppContext& ctx,
                                   const QString& where = QStringLiteral("1=1"),
                                   const QVariantList& params = {}) {
    QVector<JournalRow> out;
    sora::Statement st = ctx.books.db().prepare(
        QStringLiteral("SELECT id_No, DenNo, GyoNo, Hizuke, KariBun, KariSub, Kariid, KasiBun, "
                       "KasiSub, Kasiid, Kari_KingakuC, Kasi_KingakuC, Tekiyou, FurikaeBetu, "
                       "DelChk, Bumonid, Bumonid1 FROM SiwakeTable WHERE PASSWORDCHK=0 AND (") +
        where + QStringLiteral(") ORDER BY DenNo, GyoNo, id_No"));
    st.bindAll(params);
    while (st.step()) {
        JournalRow r;
        r.id = st.intValue(0);
        r.DenNo = st.intValue(1);
        r.GyoNo = st.intValue(2);
        r.Hizuke = st.intValue(3);
        r.KariBun = st.intValue(4);
        r.KariSub = st.intValue(5);
        r.Kariid = st.intValue(6);
        r.KasiBun = st.intValue(7);
        r.KasiSub = st.intValue(8);
        r.Kasiid = st.intValue(9);
        r.Kari = st.int64(10);
        r.Kasi = st.int64(11);
        r.Tekiyou = st.text(12);
        r.FurikaeBetu = st.intValue(13);
        r.DelChk = st.boolValue(14);
        r.Bumonid = st.intValue(15);
        r.Bumonid1 = st.intValue(16);
        out.push_back(r);
    }
    return out;
}

inline QVector<JournalRow> SlipRows(sora::AppContext& ctx, int slipNo) {
    return Journal(ctx, QStringLiteral("DenNo=?1"), {slipNo});
}

// Stores a transfer slip of the given lines (debit, credit, amount) and returns its number.
inline int StoreTransferSlip(sora::AppContext& ctx, int date,
                             const QVector<std::array<qint64, 3>>& lines, int today = 20240501) {
    sora::SlipLines slip;
    const int no = sora::NewSlip(ctx, slip);
    for (int i = 0; i < lines.size(); ++i)
        slip[static_cast<size_t>(i)] =
            TransferLine(ctx, static_cast<int>(lines[i][0]), static_cast<int>(lines[i][1]),
                         lines[i][2], QStringLiteral("line %1").arg(i + 1));
    sora::SaveSlip(ctx, slip, no, sora::kSlipTransfer, date, today);
    return no;
}

} // namespace soratest
