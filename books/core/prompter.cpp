#include "books/core/prompter.h"

namespace sora {

Answer ScriptedPrompter::ask(const QString& text, const QString& caption, Buttons buttons,
                             Answer defaultAnswer) {
    prompts_.push_back({text, caption, buttons, defaultAnswer});
    if (buttons == Buttons::Ok)
        return Answer::Ok;
    if (answers_.isEmpty())
        return Answer::No;
    return answers_.takeFirst();
}

} // namespace sora
