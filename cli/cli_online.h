#pragma once
// Commands of the online functions.

#include <QStringList>
#include <QTextStream>

namespace sora {

class AppContext;

// check-update [--url URL] [--timeout SECONDS]: fetches "set.ini" of the maker's web folder
// (URL, default: "CkSet.ini" [オンライン設定] WebFolder) and prints the local and the remote
// version and whether an update is offered. A failed fetch is an error (exit status 1) with the
// message of the download.
int CliCheckUpdate(AppContext& ctx, const QStringList& args, QTextStream& out);

} // namespace sora
