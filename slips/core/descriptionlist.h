#pragma once
// The description list under the grid of the slip form and of the general ledger: the dictionary
// entries offered for the current line, laid out a few cells a row, and the commands on its cells
// ("適用辞書追加", "摘要辞書訂正", "適用辞書削除") and on a text selected in the cell editor
// ("摘要辞書登録"). Each model owns one; it says which accounts its current line ties an entry to
// and fills the list again for that line after a change.

#include "books/core/formprefs.h"
#include "slips/core/dictionary.h"
#include "slips/core/inputdialog.h"

#include <optional>

namespace sora {

class AppContext;

// The accounts a dictionary entry is tied to.
struct DictionaryAccounts {
    int debit = 0;
    int credit = 0;
};

class DescriptionList {
public:
    // `prefs` gives the cells a row; it outlives the list.
    DescriptionList(AppContext& ctx, const FormPreferenceStore& prefs);
    DescriptionList(const DescriptionList&) = delete;
    DescriptionList& operator=(const DescriptionList&) = delete;

    DescriptionDictionary& dictionary() { return dictionary_; }
    const DescriptionDictionary& dictionary() const { return dictionary_; }

    DescriptionGrid grid() const;
    bool cellHasEntry(int row, int column) const;
    // The text of a cell with an entry.
    QString cellText(int row, int column) const;
    // The request the input dialog opens with ("摘要追加" / "摘要訂正"); HandOverText is set as
    // well. A cell without an entry is added to.
    InputRequest addRequest();
    InputRequest correctRequest(int row, int column);
    // Stores the confirmed text of the dialog (HandOverText) under the line's accounts: a new
    // entry after addRequest, the cell's entry after correctRequest. False (nothing stored) when
    // the dialog was not confirmed or there is no line.
    bool finishDialog(const InputDialogModel& dialog,
                      const std::optional<DictionaryAccounts>& line);
    // Asks "削除してもいいですか" (No is the safe answer) and deletes the cell's entry; false when
    // the cell has no entry or the answer was No.
    bool deleteEntry(int row, int column);
    // A text not empty and not offered yet.
    bool canRegister(const QString& text) const;
    // Asks "摘要辞書に登録しますか", tells why a text cannot be an entry, and stores the text under
    // the line's accounts; true when stored.
    bool registerText(const QString& text, const DictionaryAccounts& line);

private:
    AppContext& ctx_;
    const FormPreferenceStore& prefs_;
    DescriptionDictionary dictionary_;
    int pendingId_ = 0;
};

} // namespace sora
