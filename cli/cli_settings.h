#pragma once
// Command-line commands of the fiscal set and the opening balances:
//
//   opening --account ID [--kind K] --amount N
//       sets one opening balance for department kind K (default 1), as typed into the grid of
//       the page "期首金額" (the same reading of the amount and the same refusals).
//   opening --list [--kind K] [--csv]
//       the page's rows for kind K: the accounts of categories 1 to 9, the totals, the
//       difference and the balance carried over.
//   period set [--start D] [--end D] [--year N] [--name NAME] [--simple on|off]
//              [--unify on|off] [--org1 TEXT] [--org2 TEXT]
//       changes the current period as the page "会期設定" does: dates, year and data name are
//       registered together ("会期登録"), then the input style, the unified balance option and
//       the organisation name lines. Questions are answered by --yes.
//
// A refusal prints its message and returns 1.

#include <QString>
#include <QStringList>
#include <QTextStream>

namespace sora {

class AppContext;

int CliOpening(AppContext& ctx, const QStringList& args, QTextStream& out);
int CliPeriod(AppContext& ctx, const QStringList& args, QTextStream& out);

} // namespace sora
