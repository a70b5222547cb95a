#pragma once
// Every question and message of the program goes through one Prompter, so that tests can answer
// and read the exact texts. The forms install a message-box prompter; tests a scripted one.

#include <QString>
#include <QVector>

namespace sora {

enum class Buttons { Ok, YesNo, YesNoCancel, OkCancel };
enum class Answer { Ok, Yes, No, Cancel };

class Prompter {
public:
    virtual ~Prompter() = default;
    // Shows text with caption and the given buttons; returns the button chosen. Enter answers
    // Yes (OK).
    virtual Answer ask(const QString& text, const QString& caption, Buttons buttons) = 0;
    // As ask, with `defaultAnswer` as the answer Enter gives (No, for a question whose Yes throws
    // work away). A prompter that cannot choose its default button asks as ask does.
    virtual Answer askWithDefault(const QString& text, const QString& caption, Buttons buttons,
                                  Answer defaultAnswer) {
        (void)defaultAnswer;
        return ask(text, caption, buttons);
    }
    void message(const QString& text, const QString& caption) { ask(text, caption, Buttons::Ok); }
};

// A prompter for tests and scripts: answers from a queue and records every prompt it was shown.
// With an empty queue it answers Ok for messages and No for questions. Each prompt keeps the
// answer that was its default (Yes, or Ok for messages, unless the caller named another).
class ScriptedPrompter : public Prompter {
public:
    struct Prompt {
        QString text;
        QString caption;
        Buttons buttons;
        Answer defaultAnswer = Answer::Yes;
    };
    explicit ScriptedPrompter(QVector<Answer> answers = {}) : answers_(std::move(answers)) {}
    Answer ask(const QString& text, const QString& caption, Buttons buttons) override;
    Answer askWithDefault(const QString& text, const QString& caption, Buttons buttons,
                          Answer defaultAnswer) override;
    void push(Answer a) { answers_.push_back(a); }
    const QVector<Prompt>& prompts() const { return prompts_; }
    QString lastText() const { return prompts_.isEmpty() ? QString() : prompts_.last().text; }
    void clear() { prompts_.clear(); }

private:
    QVector<Answer> answers_;
    QVector<Prompt> prompts_;
};

} // namespace sora
