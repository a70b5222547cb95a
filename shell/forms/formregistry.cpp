#include "shell/forms/formregistry.h"

#include "books/core/context.h"
#include "books/forms/messagebox_prompter.h"
#include "books_reports/forms/aggregation_form.h"
#include "books_reports/forms/aggregation_menu_form.h"
#include "books_reports/forms/book_openers.h"
#include "books_reports/forms/journalbook_form.h"
#include "books_reports/forms/ledger_form.h"
#include "books_reports/forms/monthly_view_form.h"
#include "books_reports/forms/report_links.h"
#include "maintenance/forms/datakanri_form.h"
#include "maintenance/forms/datamente_form.h"
#include "maintenance/forms/maintenance_form.h"
#include "maintenance/forms/tidy_form.h"
#include "online/forms/versionup_page.h"
#include "online/forms/versionup_run.h"
#include "online/forms/mail_form.h"
#include "online/core/onlinesettings.h"
#include "online/forms/order_form.h"
#include "settings/forms/envsettings_form.h"
#include "shell/forms/mainmenu_form.h"
#include "slips/forms/slipform.h"
#include "statements/forms/settlement_view.h"

namespace sora {

void RegisterMenuForms(TForm1& window, AppContext& ctx) {
    TForm1* w = &window;
    AppContext* c = &ctx;
    window.setOpener(MenuAction::Ledger, [w, c] { OpenLedger(w, *c); });
    window.setOpener(MenuAction::JournalBook, [w, c] { OpenJournalBook(w, *c); });
    window.setOpener(MenuAction::Aggregation, [w, c] { OpenAggregationMenu(w, *c); });
    window.setOpener(MenuAction::AggregationList, [w, c] { OpenAggregationList(w, *c); });
    window.setOpener(MenuAction::ByAccount, [w, c] { OpenFiguresByAccount(w, *c); });
    // The menu has reloaded the department list.
    window.setOpener(MenuAction::Settings, [w, c] { OpenEnvironmentSettings(w, *c); });
    window.setOpener(MenuAction::Maintenance, [w, c] { OpenMaintenanceForm(w, *c); });
    window.setOpener(MenuAction::Settlement, [w, c] { OpenSettlementView(w, *c); });
    window.setOpener(MenuAction::Optimise, [w, c] { OpenDataMaintenance(w, *c); });
    window.setOpener(MenuAction::DataManagement, [w, c] { OpenDataTransfer(w, *c); });
    window.setOpener(MenuAction::TidyUp, [w, c] { OpenTidyUp(w, *c, TidyMode::OutsidePeriod); });
    window.setOpener(MenuAction::EmptyTrash, [w, c] { OpenTidyUp(w, *c, TidyMode::Trash); });
    // The online menu: the maker's home page, the maintenance window on its page
    // "バージョンアップ", the help update; the version-up page and the automatic check at start.
    SetVersionUpPageMaker(
        [](AppContext& ctx, QWidget* parent) { return new VersionUpPage(ctx, parent); });
    window.setOpener(MenuAction::HomePage, [c] { OpenHomePage(*c); });
    window.setOpener(MenuAction::VersionUp,
                     [w, c] { OpenMaintenanceForm(w, *c, TMente1F::VersionUpPageIndex); });
    window.setOpener(MenuAction::HelpUpdate, [w, c] { HelpVerUpCon(w, *c); });
    window.startup().setAutoVersionCheck([w](AppContext& ctx) { AutoVerUpCon(w, ctx); });
    window.setOpener(MenuAction::Contact, [w, c] { OpenContactForm(w, *c); });
    window.setOpener(MenuAction::Order, [w, c] { OpenOrderForm(w, *c); });
    // The order's definition file comes from the maker's web folder through the program's HTTP
    // client, off the window's thread behind the progress dialog.
    SetOrderDownload([w, c](const QString& url, const QString& path) {
        HttpResult result;
        RunWithProgress(w, QStringLiteral("注文データを取得しています"),
                        [&](const HttpProgress& progress) {
                            result = DownloadFile(url, path, progress,
                                                  ReadOnlineSettings(*c).timeoutSeconds);
                        });
        return result.ok();
    });
    // The menu has set the slip kind and a new slip in the hand-over values.
    for (MenuAction slip :
         {MenuAction::TransferSlip, MenuAction::ReceiptSlip, MenuAction::PaymentSlip})
        window.setOpener(slip, [w, c] { OpenSlipForm(w, *c); });

    // The books open slips and the ledger-row trash through these. A slip opened from a book
    // belongs to the book's window, so that closing it brings the book back, not the main menu.
    SetBooksSlipOpener([w](AppContext& ctx) { return OpenSlipForm(AskingWindow(w), ctx); });
    SetLedgerTrashOpener([](QWidget* parent, AppContext& ctx) { OpenRowTrash(parent, ctx); });

    // The aggregation forms open the journal book, the ledger, slips and the settlement view.
    ReportLinks links;
    links.journalBook = [](QWidget* parent, AppContext& ctx) { OpenJournalBook(parent, ctx); };
    links.ledger = [](QWidget* parent, AppContext& ctx) { OpenLedger(parent, ctx); };
    links.slip = [](QWidget* parent, AppContext& ctx) { return OpenSlipForm(parent, ctx); };
    links.settlement = [](QWidget* parent, AppContext& ctx) { OpenSettlementView(parent, ctx); };
    SetReportLinks(links);
}

} // namespace sora
