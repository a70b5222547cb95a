#pragma once
// soramame-cli: the books without a window, for scripts, tests and benchmarks.

#include <QMap>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>

namespace sora {

class AppContext;

// One command: its arguments after the command name; returns the exit status.
using CliCommand = std::function<int(AppContext&, const QStringList&, QTextStream&)>;

// Runs one command line (without the program name). Writes results to out and one-line error
// messages to err; returns the process exit status (0 on success). `extra` adds commands that
// live outside the core (printing needs the page renderer).
int RunCli(const QStringList& args, QTextStream& out, QTextStream& err, const QString& programDir,
           const QMap<QString, CliCommand>& extra = {});

} // namespace sora
