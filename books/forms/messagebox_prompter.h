#pragma once
// The prompter of the windowed program: every question and message as a modal message box with
// Japanese button texts, shown over the window that asks.

#include "books/core/prompter.h"

#include <exception>

class QWidget;

namespace sora {

// The window a question belongs to: the modal window the user works in (a slip form opened over
// the ledger, a box over the slip form), else the active window, else `fallback`.
QWidget* AskingWindow(QWidget* fallback = nullptr);

class MessageBoxPrompter : public Prompter {
public:
    // The boxes are shown over the window that asks (AskingWindow); `fallback` (the main menu)
    // when no window of the program is active.
    explicit MessageBoxPrompter(QWidget* fallback = nullptr) : fallback_(fallback) {}
    // Enter answers Yes (OK) as the default button.
    Answer ask(const QString& text, const QString& caption, Buttons buttons) override;
    // As ask, with `defaultAnswer` as the button Enter presses (No, for a question whose Yes
    // throws work away); an answer the buttons do not offer leaves Yes (OK) the default.
    Answer askWithDefault(const QString& text, const QString& caption, Buttons buttons,
                          Answer defaultAnswer) override;
    void setFallback(QWidget* fallback) { fallback_ = fallback; }

private:
    QWidget* fallback_ = nullptr;
};

// Shows the error's own message in a message box (what a failed operation reports to the user).
void ShowError(QWidget* parent, const std::exception& error);
void ShowError(QWidget* parent, const QString& message);

} // namespace sora
