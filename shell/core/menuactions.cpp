/*
 * Maps menu actions to their tags and sets the HandOver fields that a form reads when it is opened
 * from the menu. Tags repeat across menus, so a tag has meaning only together with its menu.
 */
#include "shell/core/menuactions.h"

#include "books/core/caches.h"
#include "books/core/context.h"

namespace sora {

int MenuActionTag(MenuAction action) {
    switch (action) {
    case MenuAction::Ledger:
        return 0;
    case MenuAction::Maintenance:
        return 1;
    case MenuAction::Settings:
        return 2;
    case MenuAction::TransferSlip:
        return 3;
    case MenuAction::ReceiptSlip:
        return 4;
    case MenuAction::PaymentSlip:
        return 5;
    case MenuAction::Aggregation:
        return 6;
    // The "集計" items number from 1 again.
    case MenuAction::JournalBook:
        return 1;
    case MenuAction::AggregationList:
        return 2;
    case MenuAction::ByAccount:
        return 3;
    case MenuAction::Settlement:
        return 4;
    case MenuAction::HomePage:
        return 0;
    case MenuAction::VersionUp:
        return 1;
    case MenuAction::Contact:
        return 2;
    case MenuAction::HelpUpdate:
        return 3;
    case MenuAction::Order:
        return 4;
    case MenuAction::TidyUp:
        return 1;
    case MenuAction::EmptyTrash:
        return 2;
    case MenuAction::Optimise:
    case MenuAction::DataManagement:
        return -1;
    }
    return -1;
}

void PrepareMenuAction(AppContext& ctx, MenuAction action) {
    HandOver& h = ctx.hand;
    switch (action) {
    case MenuAction::Ledger:
        h.OpenedFromMenu = 1;
        h.LedgerPeriodFixed = false;
        h.LedgerAccountBun = 1;
        h.LedgerAccountId = 1;
        break;
    case MenuAction::Maintenance:
    case MenuAction::Aggregation:
        h.OpenedFromMenu = 1;
        break;
    case MenuAction::Settings:
        h.OpenedFromMenu = 1;
        LoadDepartments(ctx);
        break;
    case MenuAction::TransferSlip:
    case MenuAction::ReceiptSlip:
    case MenuAction::PaymentSlip:
        h.OpenedFromMenu = 1;
        // Tags 3, 4 and 5 give slip kinds 1, 2 and 3.
        h.FormMode = MenuActionTag(action) - 2;
        h.SlipOpenNo = 0;
        h.SlipCopyNo = 0;
        // The new slip starts on the first day of the print period.
        h.SlipOpenDate = h.PrintPeriod.from;
        break;
    // Other actions, including every "集計" and online item, leave the hand-over values as they are.
    default:
        break;
    }
}

} // namespace sora
