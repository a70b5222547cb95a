#pragma once
// soramame-cli: the books without a window, for scripts, tests and benchmarks.

#include <QString>
#include <QStringList>
#include <QTextStream>

namespace sora {

// Runs one command line (without the program name). Writes results to out and one-line error
// messages to err; returns the process exit status (0 on success).
int RunCli(const QStringList& args, QTextStream& out, QTextStream& err, const QString& programDir);

} // namespace sora
