/*
 * Configures a DocumentPage for the confirmation with its page number, title, save hint, save
 * question, and LoadConfirmation and SaveConfirmation.
 */
#include "statements/forms/confirmation_page.h"

namespace sora {

ConfirmationPage::ConfirmationPage(AppContext& ctx, QWidget* parent)
    : DocumentPage(ctx,
                   {kConfirmationPage, kConfirmationName, QStringLiteral("確認書の更新"),
                    QStringLiteral("確認書を更新しますか"), LoadConfirmation, SaveConfirmation},
                   parent) {}

} // namespace sora
