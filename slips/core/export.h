#pragma once
// The live journal written out for other programs.
//
// ExportLedgerJournal writes a plain-text journal that the double-entry tools ledger and hledger
// read: an opening transaction with the opening balances of every account (all department kinds
// together), then one transaction per live journal row in date order:
//
//   2024-04-05 (12) 会費収入 4月分
//       ; 部門: まちづくり推進事業
//       流動資産:現金  JPY 3000
//       経常収入:会費収入  JPY -3000
//
// The code in parentheses is the slip number ("元帳" for a row of no slip); the department tag
// is left off for a row without department. Accounts are named "category:account"; debit
// amounts are positive and credit amounts negative, so a tool's balance of an account is its
// debit balance. Trashed rows are not written.
//
// ExportImportCsv writes the live journal as slips in the CSV format that ImportSlipsCsv reads
// (UTF-8 with a byte-order mark, CR LF): each slip keeps its kind and the order of its lines,
// and a row of no slip becomes a transfer slip of one line, so importing the file into an empty
// data set gives the same figures for every account.

#include <QString>
#include <QtGlobal>

namespace sora {

class AppContext;

struct ExportResult {
    qint64 rows = 0;         // journal rows written
    qint64 transactions = 0; // ledger format: transactions (with the opening one); CSV: slips
};

// The account name used in the ledger journal: category name and account name joined by ":".
// Characters that the journal format reserves (":" inside a name, tabs, runs of blanks, ";")
// are replaced; two accounts of one category with the same name are told apart by their number.
QString LedgerAccountName(const AppContext& ctx, int accountId);

// Both raise FileError when the file cannot be written and DbError for errors of the store.
ExportResult ExportLedgerJournal(AppContext& ctx, const QString& path);
ExportResult ExportImportCsv(AppContext& ctx, const QString& path);

} // namespace sora
