#pragma once
// The page "確認書" of the settlement view: the confirmation as a rich-text document, kept in
// KessanTable with the font boxes' face and size.

#include "statements/forms/document_page.h"

namespace sora {

class ConfirmationPage : public DocumentPage {
public:
    explicit ConfirmationPage(AppContext& ctx, QWidget* parent = nullptr);
};

} // namespace sora
