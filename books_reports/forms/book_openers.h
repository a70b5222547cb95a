#pragma once
// The windows the books open that belong to other parts of the program. The main program
// registers them once at start; until then the commands that need them are not offered.
//   slip form:          shows the slip form modally from the slip hand-over values and returns
//                       whether it saved or deleted a slip (SlipChanged);
//   ledger-row trash:   shows the ledger-row trash window modally; it reads the date range from
//                       HandOverText and leaves a non-empty HandOverText after a change.

#include "books_reports/core/slipopener.h"

#include <functional>

class QWidget;

namespace sora {

class AppContext;

using WindowOpener = std::function<void(QWidget* parent, AppContext& ctx)>;

void SetBooksSlipOpener(SlipOpener opener);
const SlipOpener& BooksSlipOpener();

void SetLedgerTrashOpener(WindowOpener opener);
const WindowOpener& LedgerTrashOpener();

} // namespace sora
