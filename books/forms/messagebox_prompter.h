#pragma once
// The prompter of the windowed program: every question and message as a modal message box with
// Japanese button texts.

#include "books/core/prompter.h"

#include <exception>

class QWidget;

namespace sora {

class MessageBoxPrompter : public Prompter {
public:
    // The boxes are shown over `parent`, or over the active window when there is none.
    explicit MessageBoxPrompter(QWidget* parent = nullptr) : parent_(parent) {}
    // Enter answers Yes (OK) as the default button.
    Answer ask(const QString& text, const QString& caption, Buttons buttons) override;
    // As ask, with `defaultAnswer` as the button Enter presses; an answer the buttons do not
    // offer leaves Yes (OK) the default.
    Answer askWithDefault(const QString& text, const QString& caption, Buttons buttons,
                          Answer defaultAnswer) override;
    void setParent(QWidget* parent) { parent_ = parent; }

private:
    QWidget* parent_ = nullptr;
};

// Shows the error's own message in a message box (what a failed operation reports to the user).
void ShowError(QWidget* parent, const std::exception& error);
void ShowError(QWidget* parent, const QString& message);

} // namespace sora
