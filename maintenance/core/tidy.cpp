/*
 * Builds and carries out the journal tidy-up. conditionOf turns each TidyRows choice into a fixed
 * WHERE clause over SiwakeTable with bound values, and the same clause is used for counting and
 * for deleting, so what the form offers matches what is removed. PrepareTidyUp counts the mode's
 * two choices, makes their captions and writes them into the hand-over text. CarryOutTidyUp then
 * takes the offer back, asks for confirmation and deletes the ticked choices inside one
 * transaction.
 */
#include "maintenance/core/tidy.h"

#include "books/core/books.h"
#include "books/core/context.h"
#include "books/core/dates.h"
#include "books/core/textutil.h"

#include <QVariantList>

namespace sora {

namespace {

const QString kCaption = QStringLiteral("確認");
const QString kCrLf = QStringLiteral("\r\n");

// The condition of a choice after "FROM SiwakeTable WHERE", with its values.
struct Condition {
    QString where;
    QVariantList values;
};

// The period bounds are read from the settings at each call. Every choice binds PASSWORDCHK to
// false. The first choice spares three months after the end: with a period ending in March, rows
// dated into June stay.
Condition conditionOf(const AppContext& ctx, TidyRows rows) {
    const int start = ctx.Seti.PeriodStart;
    const int end = ctx.Seti.PeriodEnd;
    switch (rows) {
    case TidyRows::OutsideExtendedPeriod:
        return {QStringLiteral("(Hizuke<?1 OR Hizuke>?2 OR Hizuke=0 OR Hizuke IS NULL) "
                               "AND PASSWORDCHK=?3"),
                {start, AddMonths(end, 3), false}};
    case TidyRows::AfterPeriodEnd:
        return {QStringLiteral("Hizuke>?1 AND PASSWORDCHK=?2"), {end, false}};
    case TidyRows::LedgerTrash:
        // The two trash choices differ only in FurikaeBetu: zero for rows trashed from a ledger,
        // above zero for slips.
        return {QStringLiteral("PASSWORDCHK=?1 AND FurikaeBetu=0 AND DelChk=?2"), {false, true}};
    case TidyRows::SlipTrash:
        return {QStringLiteral("PASSWORDCHK=?1 AND FurikaeBetu>0 AND DelChk=?2"), {false, true}};
    }
    return {};
}

} // namespace

QString TidyOffer::windowCaption() const {
    return mode == TidyMode::OutsidePeriod ? QStringLiteral("会計期間外の不要データの整理")
                                           : QStringLiteral("不要ゴミ箱の整理");
}

// In trash mode the captions are fixed texts, whatever firstCaption and secondCaption hold.
QString TidyOffer::caption(bool isFirst) const {
    if (mode == TidyMode::OutsidePeriod)
        return isFirst ? firstCaption : secondCaption;
    return isFirst ? QStringLiteral("元帳ゴミ箱を空にする")
                   : QStringLiteral("伝票ゴミ箱を空にする");
}

QString TidyOffer::memo() const {
    if (mode == TidyMode::OutsidePeriod)
        return firstCaption + QStringLiteral("の時はチェックしてください。") + kCrLf + kCrLf +
               secondCaption + QStringLiteral("整理する場合はチェックしてください。");
    // The CRLF between the two lines is always there, so when only slips are in the trash the memo
    // starts with an empty line.
    return (firstHasRows ? QStringLiteral("元帳のゴミ箱にデータがあります、削除する場合はチェック"
                                          "してください。")
                         : QString()) +
           kCrLf +
           (secondHasRows ? QStringLiteral("伝票のゴミ箱にデータがあります、削除する場合はチェッ"
                                           "クしてください。")
                          : QString());
}

qint64 CountTidyRows(AppContext& ctx, TidyRows rows) {
    const Condition c = conditionOf(ctx, rows);
    // Counts with the same condition the delete uses, so a choice with rows here has rows to
    // delete.
    return ctx.books.db()
        .scalar(QStringLiteral("SELECT count(*) FROM SiwakeTable WHERE ") + c.where, c.values, 0)
        .toLongLong();
}

std::optional<TidyOffer> PrepareTidyUp(AppContext& ctx, TidyMode mode) {
    // The hand-over mode is set even when nothing is found and the function returns nothing.
    ctx.hand.TidyUpMode = static_cast<int>(mode);
    TidyOffer offer;
    offer.mode = mode;
    if (mode == TidyMode::OutsidePeriod) {
        offer.first = TidyRows::OutsideExtendedPeriod;
        offer.second = TidyRows::AfterPeriodEnd;
        offer.firstHasRows = CountTidyRows(ctx, offer.first) > 0;
        // The newest period keeps the rows of the following months.
        offer.secondHasRows = !ctx.Seti.LatestPeriod && CountTidyRows(ctx, offer.second) > 0;
        // The first caption shows the kept span, from the start to three months past the end; the
        // second shows the period's end date.
        const int s = ctx.Seti.PeriodStart;
        const int e = ctx.Seti.PeriodEnd;
        if (offer.firstHasRows)
            offer.firstCaption = QStringLiteral("会計期間 ") + DateText(s, QStringLiteral("/")) +
                                 QStringLiteral("～") +
                                 DateText(AddMonths(e, 3), QStringLiteral("/")) +
                                 QStringLiteral("以外の削除");
        if (offer.secondHasRows)
            offer.secondCaption = QStringLiteral("会計終了年月日 ") +
                                  DateText(e, QStringLiteral("/")) + QStringLiteral("以上の削除");
    } else {
        offer.first = TidyRows::LedgerTrash;
        offer.second = TidyRows::SlipTrash;
        offer.firstHasRows = CountTidyRows(ctx, offer.first) > 0;
        offer.secondHasRows = CountTidyRows(ctx, offer.second) > 0;
    }
    // The two captions and the two flags as digits are joined by commas and stored before the
    // empty check; in trash mode both captions are empty.
    ctx.hand.HandOverText =
        QStringList{offer.firstCaption, offer.secondCaption, BoolDigit(offer.firstHasRows),
                    BoolDigit(offer.secondHasRows)}
            .join(QLatin1Char(','));
    if (!offer.firstHasRows && !offer.secondHasRows) {
        ctx.prompter().message(QStringLiteral("対象のデータがありませんでした"), kCaption);
        return std::nullopt;
    }
    return offer;
}

bool CarryOutTidyUp(AppContext& ctx, const TidyOffer& offer, bool first, bool second,
                    qint64* deleted) {
    // A tick on a choice that has no rows is dropped.
    first = first && offer.firstHasRows;
    second = second && offer.secondHasRows;
    if (!first && !second)
        return false;
    // The editable check comes only once a real choice remains, so nothing ticked returns false
    // without a message.
    if (!ctx.Seti.DataEditable || ctx.books.isReadOnly()) {
        ctx.prompter().message(
            QStringLiteral("編集が出来ないようになっていますので整理が出来ません"), kCaption);
        return false;
    }
    QStringList captions;
    if (first)
        captions << offer.caption(true);
    if (second)
        captions << offer.caption(false);
    if (ctx.prompter().askWithDefault(captions.join(kCrLf) + kCrLf +
                                          QStringLiteral("不要データを全て整理しますか?"),
                                      kCaption, Buttons::YesNo, Answer::No) != Answer::Yes)
        return false;
    Database& db = ctx.books.db();
    qint64 removed = 0;
    // Both deletes run in one transaction; if either one throws, the commit below is not reached.
    Transaction tx(db, tables::Siwake, tables::Siwake);
    for (const auto& [ticked, rows] :
         {std::pair{first, offer.first}, std::pair{second, offer.second}}) {
        if (!ticked)
            continue;
        const Condition c = conditionOf(ctx, rows);
        db.exec(QStringLiteral("DELETE FROM SiwakeTable WHERE ") + c.where, c.values);
        // changes() gives only the rows removed by the last DELETE, so the two counts are summed.
        removed += db.changes();
    }
    tx.commit();
    if (deleted)
        *deleted = removed;
    return true;
}

} // namespace sora
