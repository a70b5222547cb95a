#include "statements/forms/confirmation_page.h"

#include "books/core/context.h"
#include "books/core/prompter.h"
#include "statements/core/document_print.h"
#include "statements/core/documents.h"

#include <QTextEdit>
#include <QVBoxLayout>

namespace sora {

ConfirmationPage::ConfirmationPage(AppContext& ctx, QWidget* parent)
    : QWidget(parent), ctx_(ctx),
      editor_(new RichTextEditor(QStringLiteral("確認書の更新"), this)) {
    setWindowTitle(kConfirmationName);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(editor_);
    setFocusProxy(editor_);
    RichTextToolBar* bar = editor_->toolBar();
    connect(bar, &RichTextToolBar::changedChanged, this, &ConfirmationPage::unsavedEditsChanged);
    connect(bar, &RichTextToolBar::saveRequested, this, [this] { save(); });
    connect(bar, &RichTextToolBar::cancelRequested, this, [this] { cancel(); });
    reload();
}

bool ConfirmationPage::hasUnsavedEdits() const {
    return editor_->toolBar()->isChanged();
}

void ConfirmationPage::reload() {
    const DocumentText doc = LoadConfirmation(ctx_);
    editor_->setText(doc.text, doc.font);
    editor_->toolBar()->setEditable(ctx_.Seti.DataEditable);
}

bool ConfirmationPage::save() {
    if (!ctx_.Seti.DataEditable)
        return false;
    if (ctx_.prompter().ask(QStringLiteral("確認書を更新しますか"), QStringLiteral("確認"),
                            Buttons::YesNo) != Answer::Yes)
        return false;
    SaveConfirmation(ctx_, editor_->text(), editor_->toolBar()->documentFont());
    editor_->toolBar()->clearChanged();
    return true;
}

bool ConfirmationPage::cancel() {
    if (ctx_.prompter().askWithDefault(QStringLiteral("変更を破棄して元に戻しますか"),
                                       QStringLiteral("確認"), Buttons::YesNo,
                                       Answer::No) != Answer::Yes)
        return false;
    reload();
    return true;
}

void ConfirmationPage::preparePrint() {
    SetDocumentPrint(ctx_.hand, kConfirmationPage, {editor_->text()});
}

} // namespace sora
