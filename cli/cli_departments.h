#pragma once
// Command-line commands over the department structure of the current data set:
//
//   departments [--csv]
//       lists every kind, class, group and department: kind, kind name, class, class name,
//       group, group name, id, name, short name, shown (1/0).
//   department add --kind K [--class C] [--group G|0|new] [--group-name NAME] --name NAME
//                  [--short TEXT]
//       adds a department to kind K. --group G (a group number the listing shows) puts it into
//       that existing group, whose class it takes; --group 0 (the default) adds it without a
//       group to class C; --group new makes a new group named by --group-name in class C with
//       the department as its first member. The short name defaults to the name.
//   department rename ID [NAME] [--short TEXT]      the name and/or the short name
//   department rename-group G NAME                  the name of a group
//   department show ID on|off                       whether the pickers offer it
//   department delete ID
//   kind add NAME [--title TEXT]                    a new kind from the seed file's template
//   kind rename K [NAME] [--title TEXT]             the name and/or the settlement title
//   kind delete K
//
// Each runs the same operation as the settings page, with its checks: a refusal prints the
// message and exits with 1; a question (a deletion) is answered by --yes, without it the command
// stops with the question's text.

#include <QString>
#include <QStringList>
#include <QTextStream>

namespace sora {

class AppContext;

int CliDepartments(AppContext& ctx, const QStringList& args, QTextStream& out);
int CliDepartment(AppContext& ctx, const QStringList& args, QTextStream& out);
int CliKind(AppContext& ctx, const QStringList& args, QTextStream& out);

} // namespace sora
