/*
 * ScriptedPrompter records each prompt and then answers it from its queue; ask only picks the
 * default answer and hands over to askWithDefault.
 */
#include "books/core/prompter.h"

namespace sora {

Answer ScriptedPrompter::ask(const QString& text, const QString& caption, Buttons buttons) {
    const bool ok = buttons == Buttons::Ok || buttons == Buttons::OkCancel;
    return askWithDefault(text, caption, buttons, ok ? Answer::Ok : Answer::Yes);
}

Answer ScriptedPrompter::askWithDefault(const QString& text, const QString& caption,
                                        Buttons buttons, Answer defaultAnswer) {
    prompts_.push_back({text, caption, buttons, defaultAnswer});
    // Messages take no queued answer, so queued answers line up with questions only.
    if (buttons == Buttons::Ok)
        return Answer::Ok;
    if (answers_.isEmpty())
        return Answer::No;
    return answers_.takeFirst();
}

} // namespace sora
