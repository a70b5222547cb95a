/*
 * Shows a tidy-up offer made by PrepareTidyUp: its caption, a read-only explanation, and two check
 * boxes, each shown only when the offer has rows for that choice. "決定" stays off until one of the
 * boxes is clicked. It then passes both check states to CarryOutTidyUp and closes when that
 * returns true. The help button and F1 both open help topic kHelpTopic. OpenTidyUp prepares the
 * offer and shows the dialog only when there is one; it reports an exception from either step as
 * an error message.
 */
#include "maintenance/forms/tidy_form.h"

#include "books/core/context.h"
#include "books/forms/toolbuttons.h"
#include "maintenance/forms/backup_page.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace sora {

namespace {
constexpr int kHelpTopic = 10065;
}

TSiwakeDataKanriF::TSiwakeDataKanriF(AppContext& ctx, const TidyOffer& offer, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint), ctx_(ctx), offer_(offer) {
    setObjectName(QStringLiteral("TSiwakeDataKanriF"));
    // The form is a stack object in OpenTidyUp, so Qt must not delete it when it closes.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(offer_.windowCaption());
    resize(520, 330);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(14, 12, 14, 12);
    root->setSpacing(10);
    auto* top = new QHBoxLayout;
    auto* title = new QLabel(offer_.windowCaption(), this);
    QFont big = title->font();
    // Scales the caption font by 1.2; for example, 9 pt becomes 10.8 pt.
    big.setPointSizeF(big.pointSizeF() * 1.2);
    big.setBold(true);
    title->setFont(big);
    top->addWidget(title, 1);
    top->addWidget(MakeHelpButton(this, this, kHelpTopic));
    root->addLayout(top);

    memo_ = new QPlainTextEdit(this);
    memo_->setReadOnly(true);
    // CR LF line ends in the offer's memo become plain newlines before they are shown.
    memo_->setPlainText(
        QString(offer_.memo()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    memo_->setFocusPolicy(Qt::NoFocus);
    memo_->setMaximumHeight(110);
    root->addWidget(memo_);

    first_ = new QCheckBox(offer_.caption(true), this);
    second_ = new QCheckBox(offer_.caption(false), this);
    // A hidden box is never checked, so its choice reaches CarryOutTidyUp as false.
    first_->setVisible(offer_.firstHasRows);
    second_->setVisible(offer_.secondHasRows);
    root->addWidget(first_);
    root->addWidget(second_);
    root->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    decide_ = new QPushButton(QStringLiteral("決定(&D)"), this);
    auto* close = new QPushButton(QStringLiteral("閉じる"), this);
    // Any click turns this on, even one that unchecks a box, so deciding with both boxes unchecked
    // is possible.
    decide_->setEnabled(false);
    decide_->setMinimumHeight(30);
    close->setMinimumHeight(30);
    decide_->setAutoDefault(false);
    close->setAutoDefault(false);
    buttons->addWidget(decide_);
    buttons->addWidget(close);
    root->addLayout(buttons);

    for (QCheckBox* box : {first_, second_})
        connect(box, &QCheckBox::clicked, this, [this] { decide_->setEnabled(true); });
    connect(decide_, &QPushButton::clicked, this, &TSiwakeDataKanriF::DecideClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    (offer_.firstHasRows ? first_ : second_)->setFocus();
}

void TSiwakeDataKanriF::DecideClick() {
    try {
        // The dialog closes only on true; a false result or an exception leaves it open.
        if (CarryOutTidyUp(ctx_, offer_, first_->isChecked(), second_->isChecked()))
            accept();
    } catch (const std::exception& e) {
        ctx_.prompter().message(ErrorText(e), QStringLiteral("エラー"));
    }
}

void TSiwakeDataKanriF::keyPressEvent(QKeyEvent* event) {
    // When OpenHelpOnF1 handles the key, it is consumed. Other keys, such as Esc, go to QDialog.
    if (OpenHelpOnF1(this, event, kHelpTopic))
        return;
    QDialog::keyPressEvent(event);
}

void OpenTidyUp(QWidget* parent, AppContext& ctx, TidyMode mode) {
    try {
        // With no offer, nothing is shown from here.
        const std::optional<TidyOffer> offer = PrepareTidyUp(ctx, mode);
        if (!offer)
            return;
        TSiwakeDataKanriF form(ctx, *offer, parent);
        form.exec();
    } catch (const std::exception& e) {
        ctx.prompter().message(ErrorText(e), QStringLiteral("エラー"));
    }
}

} // namespace sora
