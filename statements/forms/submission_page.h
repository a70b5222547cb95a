#pragma once
// The page "事業報告等提出書" of the settlement view: the submission letter as a rich-text
// document, kept in KessanTable (its face and size are not stored).

#include "statements/forms/document_page.h"

namespace sora {

class SubmissionPage : public DocumentPage {
public:
    explicit SubmissionPage(AppContext& ctx, QWidget* parent = nullptr);
};

} // namespace sora
