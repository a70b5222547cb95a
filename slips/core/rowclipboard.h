#pragma once
// The row clipboard: the lines copied or cut with the row commands of the slip form and of the
// general ledger ("行コピー", "行切り取り"), pasted with "行貼り付け" in either. The lines live in
// the hand-over values, so they outlive both forms; each model reaches them through a RowClipboard
// and decides itself which of its lines go in and how a line lands when pasted.

#include "books/core/itiranset.h"
#include "books/core/prompter.h"

#include <QString>
#include <QVector>

namespace sora {

class RowClipboard {
public:
    explicit RowClipboard(QVector<itiranSet>& lines) : lines_(lines) {}

    bool isEmpty() const { return lines_.isEmpty(); }
    const QVector<itiranSet>& lines() const { return lines_; }

    // How lines are put in.
    struct Fill {
        // A line cut from a slip keeps its journal row, so that pasting it back into the slip
        // moves the row; other lines go in as new lines (id 0).
        bool keepIds = false;
        // The slip kind stamped on every line (FurikaeBetu); 0 keeps each line's own.
        int kind = 0;
    };
    // Puts the lines in place of what the clipboard held, without their new-line, cut and
    // deleted marks. No lines leave the clipboard as it was (false).
    bool fill(QVector<itiranSet> lines, Fill how);

private:
    QVector<itiranSet>& lines_;
};

// The question of a row command that changes or throws away lines ("行切り取り", "行削除",
// "削除を取り消しますか"): true for Yes. `safe` is the answer Enter chooses.
bool ConfirmRowCommand(Prompter& prompter, const QString& question, const QString& caption,
                       Answer safe = Answer::No);

} // namespace sora
