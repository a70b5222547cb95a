/*
 * Keeps the registered slip opener and ledger-trash opener in function-local statics. Each setter
 * replaces the single value that its getter returns, and both stay empty until set.
 */
#include "books_reports/forms/book_openers.h"

namespace sora {

namespace {

SlipOpener& slipOpener() {
    static SlipOpener opener;
    return opener;
}

WindowOpener& trashOpener() {
    static WindowOpener opener;
    return opener;
}

} // namespace

void SetBooksSlipOpener(SlipOpener opener) {
    slipOpener() = std::move(opener);
}

const SlipOpener& BooksSlipOpener() {
    return slipOpener();
}

void SetLedgerTrashOpener(WindowOpener opener) {
    trashOpener() = std::move(opener);
}

const WindowOpener& LedgerTrashOpener() {
    return trashOpener();
}

} // namespace sora
