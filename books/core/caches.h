#pragma once
// The in-memory caches of the chart of accounts and the departments (ctx.cache), their lookups,
// the opening balances and the balance of an account at a date, and the account and department
// trees and department-kind tabs as plain data that the pickers and statement forms show.

#include "books/core/context.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace sora {

// Department kinds with their sub-groups, in kind order. Runs CleanDepartmentGroups first when
// "dataset.ini" records a version below the data version.
void LoadDepartmentKinds(AppContext& ctx);
// Departments in the order kind, sub-group, group, sort order, with the names of their kind,
// sub-group and group. A store error ends the loading and keeps the entries read so far.
void LoadDepartments(AppContext& ctx);
// Categories and accounts, and the ten opening differences (assets minus liabilities and net
// property per department kind). A store error ends the loading and keeps what was read; an
// opening difference beyond the range of 64-bit yen raises MoneyOverflow.
void LoadAccounts(AppContext& ctx);

// Number of kinds in the department cache (changes of kind number in cache order).
int KindCount(const AppContext& ctx);
// Name of a kind of the kind cache; empty when unknown.
QString KindName(const AppContext& ctx, int kind);
QString SubGroupName(const AppContext& ctx, int kind, int subGroup);
// kubun of a sub-group: 1 business income and costs, 2 administration costs; 0 when unknown.
int SubGroupKubun(const AppContext& ctx, int kind, int subGroup);

// Fill ctx.cache.currentDepartment / currentAccount from the first entry with the id; an unknown
// id (or 0) leaves the record cleared. The filled record is returned.
const CurrentDepartment& DepartmentById(AppContext& ctx, int id);
const CurrentAccount& AccountById(AppContext& ctx, int id);

// Position (from 0) of the account in the cache; 0 when unknown.
int AccountIndex(const AppContext& ctx, int id);
bool AccountDebitNatured(const AppContext& ctx, int id);
QString AccountName(const AppContext& ctx, int id);
// The cached account or category; nullptr when unknown.
const Kamokudata_Type* FindAccount(const AppContext& ctx, int id);
const KamokuBunType* FindCategory(const AppContext& ctx, int category);
// Name of an account category; empty when unknown.
QString CategoryName(const AppContext& ctx, int category);
// Name of the first account (cache order) of a category; empty when it has none.
QString FirstAccountName(const AppContext& ctx, int category);
// Opening balance of an account for department kind 1 … 10, or the sum of all ten for 99; 0 for
// any other kind or an unknown account.
qint64 OpeningBalance(const AppContext& ctx, int id, int kind);
// OpeningBalance of the last account (cache order) of a category; 0 when it has none.
qint64 CategoryOpeningBalance(const AppContext& ctx, int category, int kind);

// Balance of an account at the start of date (yyyymmdd), kept in the account's natural direction:
// the opening balance for the kind plus the live journal rows of the period before the date. A
// row without a department counts as kind 1; kind 99 counts every row.
qint64 BalanceAt(AppContext& ctx, int date, int accountId, int kind);

// One node of a picker tree. Nodes are listed in insertion order; parent is the index of the
// parent node or -1 for a top-level node. The image code tells what the node is:
//   departments: kind = kind number, "全部門" = 99, sub-group = 10 + n, group = 100 + n,
//                department = 1000 + Bumonid;
//   accounts:    category = category number, sub-group = 100 + KamokuSub, account = 1000 + id.
struct TreeNode {
    QString text;
    int image = 0;
    int parent = -1;
    bool expanded = false;
};

// mode 0: every department; mode > 0: shown departments only; mode 1 also starts with "全部門"
// when more than one kind has departments.
QVector<TreeNode> FillDepartmentTree(const AppContext& ctx, int mode);
// mode 0: every account, one node for every category even without accounts; mode > 0: shown
// accounts only, categories only when they have one.
QVector<TreeNode> FillAccountTree(const AppContext& ctx, int mode);

// The department-kind tabs of a statement page (1 balance sheet, 2 activity statement, 3 changes
// in net property, 4 inventory of property, 5 budget).
struct DepartmentTabSet {
    bool visible = false;
    QStringList tabs;  // "全部門" first when with all, then one tab per kind
    int firstKind = 1; // 99 when the "全部門" tab is selected first
};
DepartmentTabSet DepartmentTabs(const AppContext& ctx, int page, bool withAll);

} // namespace sora
