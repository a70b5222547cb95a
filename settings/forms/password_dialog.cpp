/*
 * Builds the password dialog and checks its entries before handing the change to ChangePassword.
 * The constructor asks OwnPasswordSet once, and that answer chooses the intro text, whether the
 * current-password row is shown, whether the removal note appears and which field gets focus.
 * apply runs on the accept role of the button box and reports every outcome through the context's
 * prompter, while Cancel goes straight to QDialog::reject.
 */
#include "settings/forms/password_dialog.h"

#include "books/core/context.h"
#include "settings/core/password.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace sora {

namespace {

// Every password field gets the same settings: masked echo, a minimum width of 240 pixels and an
// object name so it can be found by name.
QLineEdit* passwordEdit(QWidget* parent, const QString& name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setEchoMode(QLineEdit::Password);
    e->setMinimumWidth(240);
    return e;
}

} // namespace

PasswordDialog::PasswordDialog(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("PasswordDialog"));
    setWindowTitle(QStringLiteral("パスワード設定"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // This answer is read once, so the layout below does not follow later changes. apply asks
    // OwnPasswordSet again when it runs.
    const bool own = OwnPasswordSet(ctx_);
    auto* intro = new QLabel(
        own ? QStringLiteral("勘定科目と仕訳のデータを暗号化するパスワードを変更します。")
            : QStringLiteral("勘定科目と仕訳のデータを、自分で決めたパスワードで暗号化します。"),
        this);
    intro->setWordWrap(true);
    warning_ = new QLabel(PasswordWarningText(), this);
    warning_->setObjectName(QStringLiteral("PasswordWarning"));
    warning_->setWordWrap(true);
    warning_->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));

    current_ = passwordEdit(this, QStringLiteral("CurrentPassword"));
    new_ = passwordEdit(this, QStringLiteral("NewPassword"));
    confirm_ = passwordEdit(this, QStringLiteral("ConfirmPassword"));
    auto* form = new QFormLayout;
    if (own)
        form->addRow(QStringLiteral("現在のパスワード(&C)"), current_);
    else
        current_->hide();
    form->addRow(QStringLiteral("新しいパスワード(&N)"), new_);
    form->addRow(QStringLiteral("もう一度入力(&R)"), confirm_);
    auto* note = new QLabel(
        own ? QStringLiteral("新しいパスワードを空欄にすると、自分のパスワードを解除します。")
            : QString(),
        this);
    // The note is created either way but shown only with an own password, because only then does a
    // blank new password mean removal.
    note->setVisible(own);

    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(QStringLiteral("設定(&S)"), QDialogButtonBox::AcceptRole);
    ok_->setObjectName(QStringLiteral("SetPassword"));
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    ok_->setDefault(true);
    // The accept role goes to apply instead of accept, so the dialog stays open when a check
    // fails. apply calls accept itself on success.
    connect(buttons, &QDialogButtonBox::accepted, this, &PasswordDialog::apply);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(10);
    layout->addWidget(intro);
    layout->addWidget(warning_);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addWidget(buttons);
    setFixedWidth(460);
    (own ? current_ : new_)->setFocus();
}

void PasswordDialog::apply() {
    const QString caption = QStringLiteral("パスワード設定");
    // The mismatch is checked first. Only the confirmation field is cleared, so the user retypes
    // just that entry.
    if (new_->text() != confirm_->text()) {
        ctx_.prompter().message(QStringLiteral("新しいパスワードと、もう一度入力したパスワードが"
                                               "違います。"),
                                caption);
        confirm_->clear();
        confirm_->setFocus();
        return;
    }
    const bool removing = new_->text().isEmpty();
    // A blank new password means removal, which is refused when there is no own password to
    // remove.
    if (removing && !OwnPasswordSet(ctx_)) {
        ctx_.prompter().message(QStringLiteral("新しいパスワードを入力してください。"), caption);
        new_->setFocus();
        return;
    }
    const QString question =
        removing ? QStringLiteral("自分のパスワードを解除しますか")
                 : PasswordWarningText() + QStringLiteral("\r\nこのパスワードを設定しますか");
    // No is the default answer, so a question confirmed without a choice changes nothing.
    if (ctx_.prompter().askWithDefault(question, QStringLiteral("確認"), Buttons::YesNo,
                                       Answer::No) != Answer::Yes)
        return;
    // A non-empty string from ChangePassword is the error to show. The current password is then
    // selected so it can be retyped.
    const QString error = ChangePassword(ctx_, current_->text(), new_->text());
    if (!error.isEmpty()) {
        ctx_.prompter().message(error, caption);
        current_->selectAll();
        return;
    }
    ctx_.prompter().message(removing ? QStringLiteral("自分のパスワードを解除しました。")
                                     : QStringLiteral("パスワードを設定しました。"),
                            caption);
    accept();
}

} // namespace sora
