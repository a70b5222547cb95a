/*
 * The generic document page is set up for the submission letter: it loads with
 * LoadSubmissionLetter and saves only the text, ignoring the font argument.
 */
#include "statements/forms/submission_page.h"

namespace sora {

SubmissionPage::SubmissionPage(AppContext& ctx, QWidget* parent)
    : DocumentPage(ctx,
                   {kSubmissionLetterPage, kSubmissionLetterName, QStringLiteral("提出書の更新"),
                    QStringLiteral("提出書を更新しますか"), LoadSubmissionLetter,
                    [](AppContext& c, const RichText& text, const DocumentFont&) {
                        SaveSubmissionLetter(c, text);
                    }},
                   parent) {}

} // namespace sora
