/*
 * Turns a slip into the print hand-over values. FillSlipPrint writes the family, the
 * "number,kind,date" text and the lines into ctx.hand. PrepareSlipPrint first reads a stored
 * slip's kind from its first live row, then loads its lines and date with LoadSlip, and then calls
 * FillSlipPrint.
 */
#include "slips/core/slipprint.h"

#include "books/core/context.h"

namespace sora {

void FillSlipPrint(AppContext& ctx, int slipNo, int kind, int date, const SlipLines& lines) {
    QVector<itiranSet> printed;
    printed.reserve(kSlipLines);
    for (const itiranSet& l : lines)
        printed.push_back(l.DeletedMark ? itiranSet() : l);
    ctx.hand.ReportFamily = QStringLiteral("振替");
    ctx.hand.HandOverText = QString::number(slipNo) + QLatin1Char(',') + QString::number(kind) +
                            QLatin1Char(',') + QString::number(date);
    ctx.hand.SlipPrintLines = printed;
}

bool PrepareSlipPrint(AppContext& ctx, int slipNo) {
    if (slipNo <= 0)
        return false;
    int kind = 0;
    {
        Statement st = ctx.books.db().prepare(
            QStringLiteral("SELECT FurikaeBetu FROM SiwakeTable WHERE DenNo=?1 AND DelChk=0 "
                           "AND PASSWORDCHK=0 ORDER BY GyoNo, id_No LIMIT 1"));
        st.bind(1, slipNo);
        if (!st.step())
            return false;
        kind = st.intValue(0);
    }
    // Rows of a slip share their kind; a row without one prints as a transfer, which shows
    // both sides of every line.
    if (kind < kSlipTransfer || kind > kSlipCashPayment)
        kind = kSlipTransfer;
    SlipLines lines;
    const int date = LoadSlip(ctx, lines, slipNo, kind);
    FillSlipPrint(ctx, slipNo, kind, date, lines);
    return true;
}

} // namespace sora
