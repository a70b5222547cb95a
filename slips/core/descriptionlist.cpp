/*
 * Builds the description list's commands on its own DescriptionDictionary. The grid is laid out
 * again from the dictionary's cache on every call. addRequest and correctRequest set pendingId_
 * and HandOverText, and finishDialog then saves them, so one of the two must come before it.
 * deleteEntry and registerText ask the user before they write to the dictionary.
 */
#include "slips/core/descriptionlist.h"

#include "books/core/context.h"

namespace sora {

DescriptionList::DescriptionList(AppContext& ctx, const FormPreferenceStore& prefs)
    : ctx_(ctx), prefs_(prefs), dictionary_(ctx) {}

// The cache filled by the last Load call is laid out using the current cells-per-row preference,
// so a changed preference shows on the next call.
DescriptionGrid DescriptionList::grid() const {
    return dictionary_.FillDescriptionGrid(prefs_.values().cellsPerRow);
}

// Positions outside the grid count as empty, and so do the padding cells at the end of the last
// row, whose id is 0.
bool DescriptionList::cellHasEntry(int row, int column) const {
    const DescriptionGrid g = grid();
    if (row < 0 || row >= g.rows || column < 0 || column >= g.columns)
        return false;
    return g.cell(row, column).id > 0;
}

QString DescriptionList::cellText(int row, int column) const {
    return grid().cell(row, column).text;
}

// A pendingId_ of 0 makes finishDialog insert a new entry, and clearing HandOverText opens the
// dialog with no text.
InputRequest DescriptionList::addRequest() {
    pendingId_ = 0;
    ctx_.hand.HandOverText.clear();
    return InputRequest{QString(), QStringLiteral("摘要追加"), QString(), true};
}

InputRequest DescriptionList::correctRequest(int row, int column) {
    if (!cellHasEntry(row, column))
        return addRequest();
    const DescriptionCell cell = grid().cell(row, column);
    // Remembered so that finishDialog updates this entry rather than adding one.
    pendingId_ = cell.id;
    ctx_.hand.HandOverText = cell.text;
    return InputRequest{QString(), QStringLiteral("摘要訂正"), cell.text, true};
}

bool DescriptionList::finishDialog(const InputDialogModel& dialog,
                                   const std::optional<DictionaryAccounts>& line) {
    if (!dialog.confirmed() || !line)
        return false;
    // The text saved is whatever HandOverText holds when this is called. SaveDescription throws
    // DbError if that text cannot be an entry.
    SaveDescription(ctx_, pendingId_, line->debit, line->credit, ctx_.hand.HandOverText);
    return true;
}

bool DescriptionList::deleteEntry(int row, int column) {
    if (!cellHasEntry(row, column))
        return false;
    const int id = grid().cell(row, column).id;
    if (ctx_.prompter().askWithDefault(QStringLiteral("削除してもいいですか"),
                                       QStringLiteral("削除確認"), Buttons::YesNo,
                                       Answer::No) != Answer::Yes)
        return false;
    DeleteDescription(ctx_, id);
    return true;
}

bool DescriptionList::canRegister(const QString& text) const {
    return !text.isEmpty() && !dictionary_.DescriptionExists(text);
}

bool DescriptionList::registerText(const QString& text, const DictionaryAccounts& line) {
    if (ctx_.prompter().ask(QStringLiteral("摘要辞書に登録しますか"), QString(), Buttons::YesNo) !=
        Answer::Yes)
        return false;
    // Checked here so that the prompt explains the problem and SaveDescription never reaches its
    // throw.
    if (const QString problem = DictionaryTextProblem(text); !problem.isEmpty()) {
        ctx_.prompter().message(problem, QStringLiteral("確認"));
        return false;
    }
    SaveDescription(ctx_, 0, line.debit, line.credit, text);
    return true;
}

} // namespace sora
