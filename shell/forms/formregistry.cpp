#include "shell/forms/formregistry.h"

#include "books/core/context.h"
#include "books_reports/forms/journalbook_form.h"
#include "books_reports/forms/ledger_form.h"
#include "shell/forms/mainmenu_form.h"

namespace sora {

void RegisterMenuForms(TForm1& window, AppContext& ctx) {
    TForm1* w = &window;
    AppContext* c = &ctx;
    window.setOpener(MenuAction::Ledger, [w, c] { OpenLedger(w, *c); });
    window.setOpener(MenuAction::JournalBook, [w, c] { OpenJournalBook(w, *c); });
}

} // namespace sora
