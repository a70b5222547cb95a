#pragma once

#include <QStringList>
#include <QTextStream>

namespace sora {

class AppContext;

// mail --to ADDR --subject S --text FILE [--attach DATASET ...] [--server HOST --port N]
// Sends a mail to the maker as the contact form does: the data sets packed as cabinets with
// "KankyoSet.ini"; the server and port default to the online settings and "Haset.ini".
int CliMail(AppContext& ctx, const QStringList& args, QTextStream& out);

} // namespace sora
