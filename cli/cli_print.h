#pragma once
// soramame-cli print REPORT [options] -o FILE.pdf: composes a report with the printed layouts and
// writes it as a PDF. Needs a QGuiApplication (the offscreen platform is enough).

#include <QStringList>
#include <QTextStream>

namespace sora {

class AppContext;

int CliPrint(AppContext& ctx, const QStringList& args, QTextStream& out);

} // namespace sora
