#pragma once
// A settlement document kept as one rich text (the confirmation, the submission letter): edited
// in place, stored in KessanTable through its own load and save functions. Save and cancel ask
// first; while the page holds unsaved edits it says so through unsavedEditsChanged, so that the
// view keeps it open.

#include "statements/core/documents.h"
#include "statements/forms/richtext_editor.h"

#include <QWidget>

#include <functional>

namespace sora {

class AppContext;

// What tells one document page from another.
struct DocumentPageKind {
    int page = 0;     // the settlement page number (KessanTable PageNo)
    QString name;     // the window title
    QString saveHint; // the hint of the save button
    QString question; // asked before saving
    std::function<DocumentText(AppContext&)> load;
    std::function<void(AppContext&, const RichText&, const DocumentFont&)> save;
};

class DocumentPage : public QWidget {
    Q_OBJECT

public:
    DocumentPage(AppContext& ctx, DocumentPageKind kind, QWidget* parent);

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
    DocumentPageKind kind_;
    RichTextEditor* editor_;
};

} // namespace sora
