#include "statements/forms/submission_page.h"

#include "books/core/context.h"
#include "books/core/prompter.h"
#include "statements/core/document_print.h"
#include "statements/core/documents.h"

#include <QTextEdit>
#include <QVBoxLayout>

namespace sora {

SubmissionPage::SubmissionPage(AppContext& ctx, QWidget* parent)
    : QWidget(parent), ctx_(ctx),
      editor_(new RichTextEditor(QStringLiteral("提出書の更新"), this)) {
    setWindowTitle(kSubmissionLetterName);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(editor_);
    setFocusProxy(editor_);
    RichTextToolBar* bar = editor_->toolBar();
    connect(bar, &RichTextToolBar::changedChanged, this, &SubmissionPage::unsavedEditsChanged);
    connect(bar, &RichTextToolBar::saveRequested, this, [this] { save(); });
    connect(bar, &RichTextToolBar::cancelRequested, this, [this] { cancel(); });
    reload();
}

bool SubmissionPage::hasUnsavedEdits() const {
    return editor_->toolBar()->isChanged();
}

void SubmissionPage::reload() {
    const DocumentText doc = LoadSubmissionLetter(ctx_);
    editor_->setText(doc.text, doc.font);
    editor_->toolBar()->setEditable(ctx_.Seti.DataEditable);
}

bool SubmissionPage::save() {
    if (!ctx_.Seti.DataEditable)
        return false;
    if (ctx_.prompter().ask(QStringLiteral("提出書を更新しますか"), QStringLiteral("確認"),
                            Buttons::YesNo) != Answer::Yes)
        return false;
    SaveSubmissionLetter(ctx_, editor_->text());
    editor_->toolBar()->clearChanged();
    return true;
}

bool SubmissionPage::cancel() {
    if (ctx_.prompter().askWithDefault(QStringLiteral("変更を破棄して元に戻しますか"),
                                       QStringLiteral("確認"), Buttons::YesNo,
                                       Answer::No) != Answer::Yes)
        return false;
    reload();
    return true;
}

void SubmissionPage::preparePrint() {
    SetDocumentPrint(ctx_.hand, kSubmissionLetterPage, {editor_->text()});
}

} // namespace sora
