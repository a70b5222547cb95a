/*
 * Shows the order text for a last check and then mails it. OrderClick asks once more, builds an
 * OrderJob from the text as it stands in the window, and sends it with SendSmtp on BackgroundJob's
 * worker thread. The result step, on the window's thread, hands the SmtpResult and that same text
 * to FinishOrder, and accepts the dialog when FinishOrder reports the order sent.
 */
#include "online/forms/order_confirm_form.h"

#include "books/core/context.h"
#include "online/core/order.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace sora {

TtyumonkakuninF::TtyumonkakuninF(AppContext& ctx, const QString& orderText, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint), ctx_(ctx) {
    setObjectName(QStringLiteral("TtyumonkakuninF"));
    setWindowTitle(QStringLiteral("注文確認"));
    resize(720, 620);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(12, 12, 12, 12);
    text_ = new QPlainTextEdit(this);
    // The CR LF line ends of the order text become plain LF for the editor.
    text_->setPlainText(QString(orderText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    text_->setTabChangesFocus(true);
    root->addWidget(text_, 1);
    auto* buttons = new QHBoxLayout;
    status_ = new QLabel(this);
    buttons->addWidget(status_, 1);
    back_ = new QPushButton(QStringLiteral("元に戻る(&B)"), this);
    order_ = new QPushButton(QStringLiteral("注文する(&O)"), this);
    for (QPushButton* b : {back_, order_}) {
        b->setMinimumSize(129, 41);
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    root->addLayout(buttons);
    connect(back_, &QPushButton::clicked, this, &QDialog::reject);
    connect(order_, &QPushButton::clicked, this, &TtyumonkakuninF::OrderClick);
    order_->setFocus();
}

TtyumonkakuninF::~TtyumonkakuninF() {
    cancelFlag_ = true;
}

void TtyumonkakuninF::OrderClick() {
    if (sending())
        return;
    if (ctx_.prompter().ask(QStringLiteral("間違いが無いでしょうか"), QStringLiteral("確認"),
                            Buttons::YesNo) != Answer::Yes)
        return;
    // The same captured text goes into the mail and into FinishOrder.
    const QString window = text_->toPlainText();
    const OrderJob job = MakeOrderJob(ctx_, window);
    cancelFlag_ = false;
    order_->setEnabled(false);
    back_->setEnabled(false);
    // Both buttons and the text are locked while the order is sending; the result step unlocks
    // them whatever the outcome.
    text_->setReadOnly(true);
    status_->setText(QStringLiteral("送信中です…（Escで中止）"));
    auto result = std::make_shared<SmtpResult>();
    job_.start(
        [job, result, this] {
            *result =
                SendSmtp(job.server, job.mail.fromAddress, {job.mail.toAddress},
                         ComposeMail(job.mail, QDateTime::currentDateTime()).bytes, &cancelFlag_);
        },
        [this, result, window] {
            order_->setEnabled(true);
            back_->setEnabled(true);
            text_->setReadOnly(false);
            status_->clear();
            if (FinishOrder(ctx_, *result, window)) {
                sent_ = true;
                accept();
            }
        });
}

void TtyumonkakuninF::done(int result) {
    // Esc, the close box and 元に戻る all end here; during a send they only raise the cancel flag, and
    // the window stays open.
    if (sending()) {
        cancelFlag_ = true;
        status_->setText(QStringLiteral("送信を中止しています…"));
        return;
    }
    QDialog::done(result);
}

} // namespace sora
