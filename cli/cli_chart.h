#pragma once
// Command-line commands over the chart of accounts:
//
//   accounts [--csv]
//       lists every account: id, category, sub-group, name and flags (debit-natured, shown,
//       fixed).
//   account add --category C [--group G | --new-group NAME] --name NAME
//       adds an account to category C: without sub-group, to the existing sub-group G of the
//       category, or as the first account of a new sub-group called NAME (numbered after the
//       highest sub-group of every category).
//   account rename ID NAME
//   account rename-group G NAME          renames sub-group G for every account that has it
//   account rename-category C NAME
//   account show|hide ID                 whether the account is offered in the pickers
//   account nature ID debit|credit       the account's natural side
//   account delete ID
//
// Each runs the operation of the settings form with its checks and questions: a refusal prints
// its message and exits with status 1, and a question is answered only by --yes.

#include <QString>
#include <QStringList>
#include <QTextStream>

namespace sora {

class AppContext;

int CliAccounts(AppContext& ctx, const QStringList& args, QTextStream& out);
int CliAccount(AppContext& ctx, const QStringList& args, QTextStream& out);

} // namespace sora
