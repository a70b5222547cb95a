#pragma once
// Editing the chart of accounts: the rows of the account grid ("科目設定") and of the category
// list ("科目分類"), the pop-up commands a cell offers, and the operations behind them (add,
// rename, delete, the debit and shown flags). Every operation checks what it must, asks its
// questions and says its refusals through ctx.prompter(), writes in one transaction and reloads
// the account caches. The forms and the command line run the same operations.

#include "books/core/activity_lines.h"
#include "settings/core/gridspan.h"
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace sora {

class AppContext;

// Columns of the account grid.
enum AccountColumn {
    kAccCategory = 0,       // 科目分類: category name
    kAccGroup = 1,          // 科目SUB: sub-group name
    kAccName = 2,           // 科目名: account name
    kAccDebit = 3,          // 貸借: check box, debit-natured account
    kAccShown = 4,          // 表示: check box, shown in pickers
    kAccCategoryNo = 8,     // Bun
    kAccGroupNo = 9,        // Sub
    kAccId = 10,            // 科目id
    kAccFixed = 11,         // 固定ﾁｪｯｸ: check box
    kAccCategoryDebit = 12, // 科目分類貸借: check box
};
inline constexpr int kAccountGridColumns = 13;

// Header texts and widths of the account grid (a width of 0 hides the column).
const QStringList& AccountGridHeaders();
const QVector<int>& AccountGridWidths();
// Whether a column shows a check box.
bool AccountGridCheckColumn(int column);

// One row of the account grid: an account, or a category without accounts (id 0).
struct AccountGridRow {
    int category = 0;
    QString categoryName;
    bool categoryDebit = false;
    int group = 0; // sub-group number, 0 = none
    QString groupName;
    int id = 0; // 0: the row of a category that has no account
    QString name;
    bool debit = false;
    bool shown = false;
    bool fixed = false;

    // The cell's text (empty for the check-box columns and the cleared cells of a category
    // without accounts) and, for a check-box column, whether it is ticked.
    QString text(int column) const;
    bool checked(int column) const;
};

// The rows in cache order: every category gets a row even without accounts; its first account
// shares the category's row.
QVector<AccountGridRow> AccountGridRows(const AppContext& ctx);

// Column 0 is merged over the rows of one category, column 1 over the rows of one sub-group of a
// category (accounts without sub-group keep their own empty cells).
QVector<GridSpan> AccountGridSpans(const QVector<AccountGridRow>& rows);

// The pop-up commands of the account grid, by their tags.
enum AccountCommand {
    kRenameCategory = 1, // 科目分類名訂正
    kAddGroup = 2,       // 科目サブと科目を追加
    kAddAccount = 3,     // 科目追加 (without sub-group)
    kRenameGroup = 4,    // 科目サブ名訂正
    kAddToGroup = 5,     // 科目追加 (to the row's sub-group)
    kRenameAccount = 6,  // 科目名訂正
    kDeleteAccount = 7,  // 科目削除
};

struct PopUpEntry {
    int tag = 0;
    QString caption;
};
// The entries offered on a cell of a row, in menu order. Nothing on a cell that holds nothing to
// act on (the account cells of a category without accounts, the sub-group cell of an account
// without sub-group).
QVector<PopUpEntry> KamokuPopUpSet(const AccountGridRow& row, int column);

// Categories that accept a new sub-group or an account without sub-group, and those whose
// sub-groups accept a further account.
bool CategoryTakesAccounts(int category);
bool CategoryGroupsTakeAccounts(int category);
// Categories whose accounts are never deleted (net property, depreciation, gifts of assets, the
// difference carried over).
bool CategoryKeepsAccounts(int category);

// The books of the current period may be edited (DataEditable).
bool ChartEditable(const AppContext& ctx);

// --- operations -------------------------------------------------------------------------------
// Each returns whether the chart changed; a refusal has been said through the prompter.

// The debit flag of an account, after the question "貸借の変更をしますか".
bool SetAccountDebit(AppContext& ctx, int id, bool debit);
// The shown flag of an account, without asking.
bool SetAccountShown(AppContext& ctx, int id, bool shown);

// The account's line of the NPO activity statement and its restricted mark, stored without
// asking (the caption trimmed; longer than 30 bytes refused and said). False when nothing changed.
bool SetAccountActivityLine(AppContext& ctx, int id, const ActivityLine& line);

struct NewAccount {
    int category = 0;
    // 0: no sub-group; > 0: an existing sub-group of the category; kNewGroup: a new sub-group
    // named groupName, numbered after the highest sub-group of every category.
    int group = 0;
    QString groupName;
    QString name;
    static constexpr int kNewGroup = -1;
};
// Adds a shown, not fixed account with the category's nature and no opening balances. Returns
// its id, 0 when refused.
int AddAccount(AppContext& ctx, const NewAccount& account);

bool RenameCategory(AppContext& ctx, int category, const QString& name);
// Renames the sub-group for every account with that number, whatever its category.
bool RenameGroup(AppContext& ctx, int group, const QString& name);
bool RenameAccount(AppContext& ctx, int id, const QString& name);

// Deletes an account: refused for a fixed account, an account of a category that keeps its
// accounts, an account with an opening balance, and while live journal rows use it. Journal rows
// in a trash that use it go with it, after the question.
bool DeleteAccount(AppContext& ctx, int id);

// --- the commands of the grid -----------------------------------------------------------------

// What the page asks the user for: the comma list of one to three field labels, the initial text
// and whether it adds (or corrects). The answer is the text, or the values joined by ","; an
// empty answer means nothing is to be done.
struct NameRequest {
    QString labels;
    QString text;
    bool addMode = true;
};
using NameAsker = std::function<QString(const NameRequest&)>;

// The cell to show after a change: the row of the account (or of the sub-group, or of the
// category) and the column.
struct AccountCellKey {
    int category = 0;
    int group = 0;
    int id = 0;
    int column = 0;
};
// The first row that matches the key (the account's row, else the sub-group's first row, else
// the category's row); -1 when none does.
int AccountRowOf(const QVector<AccountGridRow>& rows, const AccountCellKey& key);

// Runs a pop-up command on a cell: asks for the names, then adds, renames or deletes. Returns
// whether the chart changed; `after` (when given) receives the cell to select in the rebuilt grid.
bool RunAccountCommand(AppContext& ctx, const AccountGridRow& row, int column, int tag,
                       const NameAsker& ask, AccountCellKey* after = nullptr);
// Toggles the check box of column 3 or 4 of an account's row. Returns whether the flag changed.
bool ToggleAccountCell(AppContext& ctx, const AccountGridRow& row, int column);

// Tree and grid together: the cell a tree node (image code of FillAccountTree) stands for, and
// the node a cell stands for (0: the tree's selection stays). Row -1 when no row matches.
struct GridCell {
    int row = -1;
    int column = 0;
};
GridCell AccountCellOfNode(const QVector<AccountGridRow>& rows, int image);
int AccountNodeOfCell(const QVector<AccountGridRow>& rows, int row, int column);

// --- the category list ------------------------------------------------------------------------

struct CategoryRow {
    int number = 0;
    QString name;
    bool debit = false;
    QString side() const; // "借方" or "貸方"
};
const QStringList& CategoryGridHeaders(); // id, 科目分類名, 貸借
const QVector<int>& CategoryGridWidths();
QVector<CategoryRow> CategoryRows(const AppContext& ctx);

} // namespace sora
