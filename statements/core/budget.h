#pragma once
// The budget ("予算書") of one department kind: income lines (the aggregation groups of the
// kind's departments and their departments or groups of departments), the project expenditure
// lines (the departments of the group "事業収入・事業費"), the management-cost accounts (category
// 14, when the kind has a "管理費" group), and the income total, the expenditure total and their
// difference. The user types an amount on each line and chooses the lines that appear; both are
// kept in KessanTable as rows of PageNo 5 and the department kind, keyed by the line's key.
//
// Line keys (ss the aggregation group with two digits, K the kind, e a group number > 0):
//   aggregation group "1"ss · income department K",0,"Bumonid",0,1"ss · income group
//   K","e",0,0,1"ss · expenditure department K",0,"Bumonid",0,2"ss · expenditure group
//   K","e",0,0,2"ss · management account K",0,"Kamokuid",1,99" · totals "1", "2", "3".
// A key such as "1"ss repeats in every kind, so every read and write of a budget row names the
// page and the kind besides the key.

#include "statements/core/statement_rows.h"

#include <QHash>

namespace sora {

class AppContext;

// One line of the budget before the amounts: a heading has no key.
struct BudgetLine {
    QString caption; // with its indentation
    QString key;
};

// The kind's lines from the department list and the chart of accounts.
QVector<BudgetLine> BudgetLines(const AppContext& ctx, int kind);

// A stored budget row: the amount as stored and whether the line is chosen.
struct BudgetEntry {
    QString amountText;
    bool chosen = false;
};
// The kind's budget rows by key (none when KessanTable does not exist yet).
QHash<QString, BudgetEntry> ReadBudget(AppContext& ctx, int kind);

// A stored amount text read back: its digits, negative when a "-" comes first; 0 without digits.
qint64 BudgetAmountValue(const QString& text);

// The budget rows: each line with its amount in column 1 (empty when 0), its key and choice; the
// totals in column 3 ("1" the income lines above it, "2" the expenditure lines since the income
// total, "3" income − expenditure). Without showAll a line that has a key with a comma and is
// not chosen is left out (and so is not counted in the totals).
StatementRows BudgetStatement(AppContext& ctx, int kind, bool showAll);

// An amount typed for a line: digits with or without separators, full-width too, an optional
// leading "-" or "－"; empty is 0. A text that is no amount is refused through the prompter and
// nothing is written. Lines are editable when their key has at least 4 characters. The amount is
// kept even when the line has no row yet (the row is made, not chosen). False when refused.
bool SetBudgetAmount(AppContext& ctx, int kind, const QString& key, const QString& text);
// Chooses a line or takes it back; the row is made when the line has none. Both writes refuse
// (with a message, false) a key that is not an editable line of the kind.
bool SetBudgetChoice(AppContext& ctx, int kind, const QString& key, bool chosen);
// Removes the budget rows without a choice value at all (as the page does when it opens).
void DropUnchosenBudgetRows(AppContext& ctx);
// Whether a line's amount and choice may be changed: a key of 4 characters or more.
bool BudgetLineEditable(const QString& key);

} // namespace sora
