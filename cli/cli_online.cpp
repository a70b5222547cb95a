/*
 * Compares the data version of the books with the one the maker's web folder publishes, then
 * prints both and whether an update is offered.
 */
#include "cli/cli_online.h"

#include "books/core/context.h"
#include "cli/cli_support.h"
#include "online/core/onlinesettings.h"
#include "online/core/versionup.h"

#include <stdexcept>

namespace sora {

int CliCheckUpdate(AppContext& ctx, const QStringList& args, QTextStream& out) {
    const CliOptions opt(args, {QStringLiteral("--url"), QStringLiteral("--timeout")}, {});
    const OnlineSettings settings = ReadOnlineSettings(ctx);
    QString folder = opt.value(QStringLiteral("--url"), settings.webFolder);
    // A final slash is added when it is missing, so both spellings of the folder give the same
    // result.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // --timeout falls back to the online settings and must lie between 1 and 600 seconds.
    const int timeout =
        static_cast<int>(opt.number(QStringLiteral("--timeout"), settings.timeoutSeconds, 1, 600));
    const VersionCheck check = CheckVersion(folder, ctx.Seti.DataVersion, timeout);
    if (!check.fetch.ok())
        throw std::runtime_error(check.fetch.error.toStdString());
    out << "local: " << check.localVersion << "\n";
    out << "remote: " << check.serverVersion << "\n";
    out << "update: " << (check.offered() ? "offered" : "none") << "\n";
    return 0;
}

} // namespace sora
