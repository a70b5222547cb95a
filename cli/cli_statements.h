#pragma once
// The settlement statements on the command line.
//
//   report settlement-is|settlement-bs|net-property|inventory|budget [--kind K] [--all] [--csv]
//       The statement's rows, one per line: tab-separated caption (indented), the three amount
//       texts and the underline code; budget lines add their key and "[x]" or "[ ]" for their
//       choice. With --csv: caption (indentation trimmed), amount1, amount2, amount3 as plain
//       integers (empty cells empty; a decrease marked "▲" as its negative amount), underline.
//       --kind: a department kind; by default all departments (99) where the page has that tab
//       (settlement-is; settlement-bs unless the balance sheet is unified), else kind 1.
//       --all (budget): every line, as with "すべて表示"; otherwise the chosen lines only.
//
//   report activity-2012|notes-2012 [--csv]
//       The NPO activity statement of the whole organisation (as above) and its notes: per
//       section its title, text, table header and rows (tab-separated); with --csv one line
//       each: section number, kind (title, text, header, row, total, difference), caption and
//       cells, amounts as plain integers.
//
//   print settlement --page N|activity-2012|notes-2012 [--kind K] [--all] -o FILE.pdf
//
//   budget set --key KEY [--kind K] [--amount A] [--choose yes|no]
//       Stores a budget line's typed amount and/or its choice for a department kind (default 1).

#include <QString>
#include <QStringList>
#include <QTextStream>

namespace sora {

class AppContext;

// The report names of the settlement statements.
QStringList CliStatementNames();

// `report NAME …` for a settlement statement (args start with the name).
int CliStatementReport(AppContext& ctx, const QStringList& args, QTextStream& out);

// Fills the print hand-over values of `print settlement --page N [--kind K] [--all]` (N = 1
// balance sheet, 2 activity statement, 3 changes in net property, 4 inventory, 5 budget) on
// books already open. Bad options raise CliUsageError.
bool CliPrepareSettlementPrint(AppContext& ctx, const QStringList& args);

// `budget set …`.
int CliBudget(AppContext& ctx, const QStringList& args, QTextStream& out);

} // namespace sora
