#pragma once
// The default chart of accounts and department structure of a new data set, read from the seed
// files of the data folder: "Kamoku.ini" (categories ① … ⑲ and their accounts) and "bumon.ini"
// (department kinds, their aggregation sub-groups, default departments and department groups).
// Both are CP932 text. Every insert binds its values, so names may hold any character.

#include <QString>
#include <QStringList>

namespace sora {

class AppContext;

// Number 1 … 19 of a circled digit "①" … "⑲"; 0 for any other character.
int CircledNumber(QChar c);

// Fills KamokuBunTable and KamokuTable of the current data set from "Kamoku.ini". Accounts are
// numbered 1, 2, 3 … in file order, so the first account of the file (the cash account) is 1.
// A missing seed file raises FileError naming it.
void SeedAccounts(AppContext& ctx);

// Fills BumonTable, BumonBetuTable and SubNameTable from "bumon.ini". Kinds are numbered in the
// order of their lines; without a "[部門設定]" section one kind "部門1" is made.
void SeedDepartments(AppContext& ctx);

// Adds one department kind: its sub-groups (from "[部門種別]") to BumonBetuTable and its default
// departments (from "[部門種別事業名]") to BumonTable. With skipSubGroup2 the default departments
// of sub-group 2 are left out (the department lines of "[部門設定]" name them instead).
void AddDepartmentKind(AppContext& ctx, int kind, const QString& kindName, const QString& title,
                       bool skipSubGroup2);

// Checks both seed files before a new data set is made from them, and throws FileError naming
// the file and the line at the first fault:
// - each file must exist and be CP932 text;
// - "Kamoku.ini": the first line is the category line of ① and the first account under it is
//   debit-natured (it becomes account 1, the cash account); every category ① … ⑲ has its line
//   exactly once, also when no account follows it; a category line holds a name and the nature
//   "借" or "貸"; an account line is code "=" name, the nature "借" or "貸", and optionally "固";
// - "bumon.ini": "[部門種別]" lists at least one sub-group and "[部門種別事業名]" no more lines
//   than there are sub-groups; "[部門設定]", when it has lines, declares at least one department
//   kind (① … ⑩, at most ten) and each department line holds six items naming an existing kind
//   and sub-group; at least one department results.
void CheckSeedFiles(AppContext& ctx);

// The lines of one section of "bumon.ini" (after the header line, up to the next "END"), joined
// by CR LF; empty when the header is absent. A missing file raises FileError naming it.
QString SectionLines(AppContext& ctx, const QString& header);

} // namespace sora
