/*
 * Implements a document page whose behaviour comes entirely from the DocumentPageKind it is given:
 * its load and save functions, title, save hint and question. The editor's tool bar carries the
 * changed state and the save and cancel requests; reload fills the editor from kind_.load and sets
 * editability.
 */
#include "statements/forms/document_page.h"

#include "books/core/context.h"
#include "books/core/prompter.h"
#include "statements/core/document_print.h"

#include <QVBoxLayout>

namespace sora {

// kind_ is declared before editor_, so it has already been moved in when the editor reads
// kind_.saveHint.
DocumentPage::DocumentPage(AppContext& ctx, DocumentPageKind kind, QWidget* parent)
    : QWidget(parent), ctx_(ctx), kind_(std::move(kind)),
      editor_(new RichTextEditor(kind_.saveHint, this)) {
    setWindowTitle(kind_.name);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(editor_);
    setFocusProxy(editor_);
    RichTextToolBar* bar = editor_->toolBar();
    connect(bar, &RichTextToolBar::changedChanged, this, &DocumentPage::unsavedEditsChanged);
    connect(bar, &RichTextToolBar::saveRequested, this, [this] { save(); });
    connect(bar, &RichTextToolBar::cancelRequested, this, [this] { cancel(); });
    reload();
}

bool DocumentPage::hasUnsavedEdits() const {
    return editor_->toolBar()->isChanged();
}

void DocumentPage::reload() {
    const DocumentText doc = kind_.load(ctx_);
    editor_->setText(doc.text, doc.font);
    editor_->toolBar()->setEditable(ctx_.Seti.DataEditable);
}

bool DocumentPage::save() {
    // When the data is not editable, save returns false without asking.
    if (!ctx_.Seti.DataEditable)
        return false;
    if (ctx_.prompter().ask(kind_.question, QStringLiteral("確認"), Buttons::YesNo) != Answer::Yes)
        return false;
    kind_.save(ctx_, editor_->text(), editor_->toolBar()->documentFont());
    editor_->toolBar()->clearChanged();
    return true;
}

bool DocumentPage::cancel() {
    if (ctx_.prompter().askWithDefault(QStringLiteral("変更を破棄して元に戻しますか"),
                                       QStringLiteral("確認"), Buttons::YesNo,
                                       Answer::No) != Answer::Yes)
        return false;
    reload();
    return true;
}

void DocumentPage::preparePrint() {
    // The text as shown is printed, including unsaved edits.
    SetDocumentPrint(ctx_.hand, kind_.page, {editor_->text()});
}

} // namespace sora
