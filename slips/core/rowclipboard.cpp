/*
 * Fills the shared row clipboard, resetting each line as the caller asks, and asks the yes/no
 * question of row commands with a chosen default.
 */
#include "slips/core/rowclipboard.h"

namespace sora {

bool RowClipboard::fill(QVector<itiranSet> lines, Fill how) {
    if (lines.isEmpty())
        return false;
    for (itiranSet& l : lines) {
        if (!how.keepIds)
            l.id = 0;
        if (how.kind != 0)
            l.FurikaeBetu = how.kind;
        l.NewLineMark = l.DeletedMark = l.CutMark = false;
    }
    // Only a non-empty batch replaces what the clipboard held.
    lines_ = std::move(lines);
    return true;
}

bool ConfirmRowCommand(Prompter& prompter, const QString& question, const QString& caption,
                       Answer safe) {
    return prompter.askWithDefault(question, caption, Buttons::YesNo, safe) == Answer::Yes;
}

} // namespace sora
