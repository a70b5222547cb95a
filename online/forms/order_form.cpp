/*
 * Builds the order form from an OrderModel's field list, one caption and one control per field,
 * and wires each control's edits back into the model. Choosing a list item also refreshes every
 * Summary field from the model's summary text. "送信" checks for missing fields, then hands the
 * dated order text to `confirm` and accepts only when that reports the order sent. Any way of
 * closing saves the draft if the model changed. OpenOrderForm fetches the definition through the
 * download stored by SetOrderDownload, then runs the form modally.
 */
#include "online/forms/order_form.h"

#include "books/core/context.h"
#include "books/core/textfile.h"
#include "online/forms/order_confirm_form.h"

#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace sora {

namespace {

// A function-local static, so the download stored by SetOrderDownload lasts for the whole program
// and is built on first use.
OrderDownload& Download() {
    static OrderDownload download;
    return download;
}

const QString kCaption = QStringLiteral("確認");

// Turns each CRLF pair into a single LF before the summary text is put into a plain-text box.
QString Lf(QString text) {
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace

void SetOrderDownload(OrderDownload download) {
    Download() = std::move(download);
}

TtyumonF::TtyumonF(AppContext& ctx, OrderDefinition def, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint), ctx_(ctx),
      model_(ctx, std::move(def)) {
    setObjectName(QStringLiteral("TtyumonF"));
    setWindowTitle(QStringLiteral("商品注文"));
    // Loaded before the controls are built, so each Line and Memo control starts with the draft's
    // text from model_.text(i).
    model_.loadDraft();

    const QVector<OrderField>& fields = model_.fields();
    // Rows start at y = 15 and advance 36 per row, or 110 for a Memo or Summary row. The form is
    // at least 95 + 210 + 20 = 325 wide.
    int y = 15;
    int right = 95 + 210;
    QWidget* previous = nullptr;
    for (int i = 0; i < fields.size(); ++i) {
        const OrderField& f = fields[i];
        auto* caption = new QLabel(f.caption, this);
        QFont font = caption->font();
        font.setPointSize(12);
        caption->setFont(font);
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        caption->setGeometry(10, y, 80, 24);
        QWidget* control = nullptr;
        int height = 24;
        switch (f.kind) {
        case OrderFieldKind::Line: {
            auto* edit = new QLineEdit(model_.text(i), this);
            connect(edit, &QLineEdit::textChanged, this,
                    [this, i](const QString& t) { model_.setText(i, t); });
            control = edit;
            break;
        }
        case OrderFieldKind::List: {
            auto* box = new QComboBox(this);
            box->addItems(f.items);
            box->setCurrentIndex(0);
            // addItems has already made item 0 current before the connect below, so that change
            // was never seen. The model is told the first choice here, whatever the draft held.
            model_.setChoice(i, 0);
            connect(box, &QComboBox::currentIndexChanged, this, [this, i](int index) {
                model_.setChoice(i, index);
                showSummary();
            });
            control = box;
            break;
        }
        case OrderFieldKind::Memo:
        case OrderFieldKind::Summary: {
            auto* memo = new QPlainTextEdit(this);
            memo->setTabChangesFocus(true);
            height = 100;
            if (f.kind == OrderFieldKind::Memo) {
                memo->setPlainText(model_.text(i));
                connect(memo, &QPlainTextEdit::textChanged, this,
                        [this, i, memo] { model_.setText(i, memo->toPlainText()); });
            } else {
                // Shown only. Click focus leaves out TabFocus, so the tab chain below skips it.
                memo->setReadOnly(true);
                memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
                memo->setFocusPolicy(Qt::ClickFocus);
            }
            control = memo;
            break;
        }
        // No control. A nullptr is still appended to controls_ below, so controls_[i] keeps
        // matching fields[i] for showSummary and control(i).
        case OrderFieldKind::Caption:
            break;
        }
        if (control) {
            control->setAttribute(Qt::WA_InputMethodEnabled, f.japaneseInput);
            if (!f.japaneseInput && f.kind == OrderFieldKind::Line)
                control->setInputMethodHints(Qt::ImhLatinOnly);
            control->setGeometry(95, y, f.width, height);
            control->setAccessibleName(f.caption);
            right = qMax(right, 95 + f.width);
            // Chains the tab order only through controls that take Tab focus, starting from the
            // last such control.
            if (previous && control->focusPolicy() & Qt::TabFocus)
                setTabOrder(previous, control);
            if (control->focusPolicy() & Qt::TabFocus)
                previous = control;
        }
        controls_.append(control);
        y += 36 + (f.kind == OrderFieldKind::Memo || f.kind == OrderFieldKind::Summary ? 74 : 0);
    }

    send_ = new QPushButton(QStringLiteral("送信"), this);
    cancel_ = new QPushButton(QStringLiteral("キャンセル"), this);
    send_->setGeometry(56, y, 129, 41);
    cancel_->setGeometry(200, y, 129, 41);
    // With no auto-default button, pressing Enter in a field presses neither "送信" nor "キャンセル".
    send_->setAutoDefault(false);
    cancel_->setAutoDefault(false);
    if (previous)
        setTabOrder(previous, send_);
    setTabOrder(send_, cancel_);
    setFixedSize(right + 20, y + 41 + 40);
    connect(send_, &QPushButton::clicked, this, &TtyumonF::SendClick);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // The default confirm opens the confirmation window modally and returns its sent() state. A
    // replacement only has to return whether the order went out.
    confirm = [this](const QString& text) {
        TtyumonkakuninF window(ctx_, text, this);
        window.exec();
        return window.sent();
    };
    // Fills the summaries once every control exists and each list holds its first choice.
    showSummary();
    // value(0) gives nullptr for an empty form or for a caption-only first field, and then no
    // focus is set.
    if (QWidget* first = controls_.value(0))
        first->setFocus();
}

void TtyumonF::showSummary() {
    const QString text = Lf(model_.summaryFieldText());
    for (int i = 0; i < model_.fields().size(); ++i)
        if (model_.fields()[i].kind == OrderFieldKind::Summary)
            if (auto* memo = qobject_cast<QPlainTextEdit*>(controls_[i]))
                memo->setPlainText(text);
}

void TtyumonF::SendClick() {
    // If any required field is empty, its message is shown and the form stays open with its
    // entries.
    const QString missing = model_.missingFieldsText();
    if (!missing.isEmpty()) {
        ctx_.prompter().message(missing, kCaption);
        return;
    }
    // When the confirmation is declined or nothing was sent, the form stays open.
    if (confirm && confirm(model_.orderText(QDate::currentDate())))
        accept();
}

// Send, "キャンセル" and the window's close button all end here. A failed save is reported, but the
// form still closes.
void TtyumonF::done(int result) {
    if (model_.changed()) {
        try {
            model_.saveDraft();
        } catch (const FileError& e) {
            ctx_.prompter().message(e.message(), QStringLiteral("エラー"));
        }
    }
    QDialog::done(result);
}

void OpenOrderForm(QWidget* parent, AppContext& ctx) {
    try {
        const std::optional<QString> path = FetchOrderDefinition(ctx, Download());
        // Without a fetched definition there is nothing to build, so nothing opens.
        if (!path)
            return;
        // A FileError from reading the definition reaches the catch below, and no form is shown.
        TtyumonF form(ctx, ReadOrderDefinition(*path, ctx.Seti.ProductName), parent);
        form.exec();
    } catch (const FileError& e) {
        ctx.prompter().message(e.message(), QStringLiteral("エラー"));
    }
}

} // namespace sora
