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

// The lines of one section of "bumon.ini" (after the header line, up to the next "END"), joined
// by CR LF; empty when the header is absent. A missing file raises FileError naming it.
QString SectionLines(AppContext& ctx, const QString& header);

} // namespace sora
