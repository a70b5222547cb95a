#pragma once
// The page "確認書" of the settlement view: the confirmation as a rich-text document, edited in
// place and kept in KessanTable with the font boxes' face and size.
// Save and cancel ask first; while the page holds unsaved edits it says so through
// unsavedEditsChanged, so that the view keeps it open.

#include "statements/forms/richtext_editor.h"

#include <QWidget>

namespace sora {

class AppContext;

class ConfirmationPage : public QWidget {
    Q_OBJECT

public:
    explicit ConfirmationPage(AppContext& ctx, QWidget* parent = nullptr);

    bool hasUnsavedEdits() const;
    RichTextEditor* editor() const { return editor_; }

    // Shows the stored text (or the starting text) and clears the unsaved edits.
    void reload();
    // Asks, then stores the text; true when stored.
    bool save();
    // Asks, then shows the stored text again; true when the edits were discarded.
    bool cancel();
    // Puts the text as shown into the print hand-over values.
    void preparePrint();

Q_SIGNALS:
    void unsavedEditsChanged(bool unsaved);

private:
    AppContext& ctx_;
    RichTextEditor* editor_;
};

} // namespace sora
