#pragma once
// Tidying the journal: removing rows dated outside the fiscal period ("データ整理") or the rows
// of the two trash bins ("ゴミ箱を空にする"). Each choice is one of four fixed statements with
// bound values; the two chosen are deleted in one transaction (the journal's triggers keep the
// daily sums in step).

#include <QString>

#include <optional>

namespace sora {

class AppContext;

enum class TidyMode {
    OutsidePeriod = 1, // データ整理
    Trash = 2,         // ゴミ箱を空にする
};

// The rows of one choice.
enum class TidyRows {
    OutsideExtendedPeriod, // dated before the start, more than three months after the end, or
                           // undated
    AfterPeriodEnd,        // dated after the end of the period
    LedgerTrash,           // rows put in the trash from a ledger
    SlipTrash,             // slips put in the trash
};

// What the tidy-up form offers: two choices, each shown only when it has rows.
struct TidyOffer {
    TidyMode mode = TidyMode::OutsidePeriod;
    TidyRows first = TidyRows::OutsideExtendedPeriod;
    TidyRows second = TidyRows::AfterPeriodEnd;
    bool firstHasRows = false;
    bool secondHasRows = false;
    QString firstCaption;  // mode 1 only; the form's own captions in mode 2
    QString secondCaption; // mode 1 only
    QString windowCaption() const;
    // The explanation the form shows.
    QString memo() const;
    // The caption of a choice's check box.
    QString caption(bool first) const;
};

// The number of live journal rows of a choice in the current period.
qint64 CountTidyRows(AppContext& ctx, TidyRows rows);

// Looks for rows of the mode's two choices. With none, shows "対象のデータがありませんでした"
// and returns nothing. Sets the hand-over mode.
std::optional<TidyOffer> PrepareTidyUp(AppContext& ctx, TidyMode mode);

// Asks "…不要データを全て整理しますか?" for the ticked choices and, on Yes, deletes their rows in
// one transaction, the first choice first. Returns false when declined, refused (books that may
// not be changed) or nothing was ticked. `deleted` receives the number of rows removed.
bool CarryOutTidyUp(AppContext& ctx, const TidyOffer& offer, bool first, bool second,
                    qint64* deleted = nullptr);

} // namespace sora
