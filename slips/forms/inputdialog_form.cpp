/*
 * Builds the input dialog's widgets from an InputDialogModel and keeps them in step with it. Each
 * edit, each Enter in a field, each focus loss and each button press goes to the model first, and
 * then showModel copies the model's field texts and button state back into the widgets. When the
 * model reports itself closed the dialog accepts; Escape tells the model and rejects.
 * ShowInputDialog runs the dialog modally, at a given spot kept on the screen.
 */
#include "slips/forms/inputdialog_form.h"

#include "books/core/context.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace sora {

namespace {

constexpr int kMargin = 20;
constexpr int kLabelWidth = 100;
constexpr int kButtonWidth = 90;

} // namespace

InputDialogForm::InputDialogForm(AppContext& ctx, const InputRequest& request, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      model_(ctx, request) {
    setObjectName(QStringLiteral("TInputF"));
    setWindowTitle(model_.caption());

    // Fields start to the right of the labels with an 8-pixel gap: 20 + 100 + 8 = 128.
    const int fieldLeft = kMargin + kLabelWidth + 8;
    int fieldHeight = 0;
    for (int i = 0; i < model_.fieldCount(); ++i) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
        edit->setText(model_.field(i));
        // Every field gets the same height, at least 24 pixels; the value left after the loop
        // sizes the window and centres a single field.
        fieldHeight = std::max(edit->sizeHint().height(), 24);
        edit->setGeometry(fieldLeft, kMargin + i * kFieldPitch, kFieldWidth, fieldHeight);
        edit->installEventFilter(this);
        // textEdited fires only on user edits, not on setText, so showModel writing a field back
        // does not loop into setField.
        connect(edit, &QLineEdit::textEdited, this, [this, i](const QString& text) {
            model_.setField(i, text);
            showModel();
        });
        connect(edit, &QLineEdit::returnPressed, this, [this, i] { enterPressed(i); });
        fields_.push_back(edit);

        auto* label = new QLabel(model_.label(i), this);
        label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setGeometry(kMargin, kMargin + i * kFieldPitch, kLabelWidth, fieldHeight);
        label->setBuddy(edit);
        labels_.push_back(label);
    }

    button_ = new QPushButton(QStringLiteral("決定"), this);
    button_->setObjectName(QStringLiteral("Button1"));
    // With auto-default off, Enter in a field does not click the button; the field's returnPressed
    // handles it instead.
    button_->setAutoDefault(false);
    const int buttonTop = kMargin + model_.fieldCount() * kFieldPitch + 6;
    // The button's right edge lines up with the fields' right edge: left = 128 + 289 - 90 = 327.
    button_->setGeometry(fieldLeft + kFieldWidth - kButtonWidth, buttonTop, kButtonWidth,
                         std::max(button_->sizeHint().height(), 28));
    connect(button_, &QPushButton::clicked, this, &InputDialogForm::ButtonClick);

    const int height = model_.windowHeight(fieldHeight);
    setFixedSize(InputDialogModel::kWidth, height);
    // A single field without the button sits in the middle of its window.
    if (fields_.size() == 1 && !model_.buttonVisible()) {
        // Example: a 100-pixel window with a 24-pixel field puts both the field and its label at y
        // = 38.
        const int top = (height - fieldHeight) / 2;
        fields_[0]->move(fields_[0]->x(), top);
        labels_[0]->move(labels_[0]->x(), top);
    }
    showModel();
    if (!fields_.isEmpty())
        fields_.first()->setFocus();
}

void InputDialogForm::showModel() {
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i]->text() != model_.field(i))
            fields_[i]->setText(model_.field(i));
    button_->setVisible(model_.buttonVisible());
    button_->setEnabled(model_.buttonEnabled());
}

void InputDialogForm::finishIfClosed() {
    if (!model_.closed())
        return;
    // accepted_ is set only on this path; Escape ends exec through reject without it.
    accepted_ = true;
    accept();
}

void InputDialogForm::enterPressed(int field) {
    if (model_.closed())
        return;
    // The current text goes to the model before enter, so the model acts on what is shown.
    model_.setField(field, fields_[field]->text());
    const int next = model_.enter(field);
    showModel();
    finishIfClosed();
    // enter returns the field to focus next. A negative or out-of-range index leaves the focus
    // where it is, and a closed dialog moves no focus.
    if (!model_.closed() && next >= 0 && next < fields_.size())
        fields_[next]->setFocus();
}

void InputDialogForm::ButtonClick() {
    model_.pressButton();
    showModel();
    finishIfClosed();
}

bool InputDialogForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && !model_.closed()) {
        // A watched object that is not one of the fields gives -1 and is ignored.
        const int i = static_cast<int>(fields_.indexOf(static_cast<QLineEdit*>(watched)));
        if (i >= 0) {
            model_.leaveField(i);
            showModel();
        }
    }
    return QDialog::eventFilter(watched, event);
}

void InputDialogForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        model_.escape();
        reject();
        return;
    }
    // Enter is handled by the fields; it never presses a default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(event);
}

bool ShowInputDialog(QWidget* parent, AppContext& ctx, const InputRequest& request,
                     const QPoint& topLeft) {
    InputDialogForm form(ctx, request, parent);
    if (!topLeft.isNull()) {
        QRect r(topLeft, form.size());
        if (const QScreen* screen = QGuiApplication::screenAt(topLeft)) {
            const QRect area = screen->availableGeometry();
            // The dialog is pushed inside the screen's available area. std::max keeps the clamp's
            // upper bound at least as large as its lower bound when the dialog is wider or taller
            // than the area, which std::clamp requires. When no screen contains topLeft, the
            // position is used unchanged.
            r.moveLeft(
                std::clamp(r.left(), area.left(), std::max(area.left(), area.right() - r.width())));
            r.moveTop(
                std::clamp(r.top(), area.top(), std::max(area.top(), area.bottom() - r.height())));
        }
        form.move(r.topLeft());
    }
    form.exec();
    return form.accepted();
}

} // namespace sora
