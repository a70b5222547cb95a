/*
 * Checks, repairs and tidies the table files of the books. check and repair open the books through
 * CliOpenBooksAllowingDamage, so damaged files do not stop them, and check still scans the files
 * when even that opening fails. tidy uses the normal opening and needs writable books. Each
 * command returns 1 when something is unsound or refused.
 */
#include "cli/cli_repair.h"

#include "books/core/context.h"
#include "books/core/settings.h"
#include "cli/cli_support.h"
#include "maintenance/core/repair.h"
#include "maintenance/core/tidy.h"
#include "shell/core/startup.h"

#include <stdexcept>

namespace sora {

void CliOpenBooksAllowingDamage(AppContext& ctx) {
    Startup startup;
    startup.setShowReadOnlyNotice(false);
    // The read-only notice is turned off, and the callback given to start-up always answers false.
    const Startup::Result r = startup.firstActivation(ctx, [] { return false; });
    if (r.outcome == Startup::Outcome::Failed)
        throw std::runtime_error(r.error.toStdString());
    // A start that does not end running, or one with no period start, means no fiscal period has
    // been set up yet.
    if (r.outcome != Startup::Outcome::Running || ctx.Seti.PeriodStart == 0)
        throw CliUsageError(QStringLiteral("no fiscal period: run 'soramame-cli init' first"));
}

int CliCheck(AppContext& ctx, const QStringList& args, QTextStream& out) {
    const CliOptions opt(args, {}, {});
    QString folder;
    try {
        CliOpenBooksAllowingDamage(ctx);
        folder = ctx.books.datasetDir();
    } catch (const CliUsageError&) {
        throw;
    } catch (const std::exception& e) {
        // Books that cannot even be opened (a file whose first page is damaged): the files are
        // checked all the same, so that the damaged one is named.
        out << QString::fromUtf8(e.what()) << "\n";
        // The settings alone still tell where the data set folder is.
        LoadSettings(ctx);
        folder = ctx.datasetDir();
    }
    bool sound = true;
    for (const auto& [table, findings] : CheckTableFiles(folder)) {
        if (findings.isEmpty()) {
            out << table << QStringLiteral("データは正常") << "\n";
        } else {
            sound = false;
            out << table << QStringLiteral("データが不整合です（") << findings << "）\n";
        }
    }
    if (!sound)
        out << "repair with: soramame-cli repair TABLE\n";
    // The exit status is 0 only when every checked table has no findings.
    return sound ? 0 : 1;
}

int CliRepair(AppContext& ctx, const QStringList& args, QTextStream& out) {
    if (args.isEmpty() || args.first().startsWith(QLatin1String("--")))
        throw CliUsageError(QStringLiteral("repair needs a table name"));
    const QString table = args.first();
    const CliOptions opt(args.mid(1), {}, {});
    bool known = false;
    // The table name is matched case-insensitively against the checked tables before any books are
    // opened.
    for (const CheckedTable& t : CheckedTables())
        known = known || t.table.compare(table, Qt::CaseInsensitive) == 0;
    if (!known)
        throw CliUsageError(QStringLiteral("unknown table: %1").arg(table));
    CliOpenBooksAllowingDamage(ctx);
    if (!RepairAllowed(ctx))
        return 1;
    const RepairResult r = RepairTable(ctx, table);
    for (const QString& line : r.reportLines())
        out << line << "\n";
    return 0;
}

int CliTidy(AppContext& ctx, const QStringList& args, QTextStream& out) {
    const CliOptions opt(
        args, {},
        {QStringLiteral("--outside-period"), QStringLiteral("--trash"), QStringLiteral("--yes")});
    const bool outside = opt.has(QStringLiteral("--outside-period"));
    // Equal results mean both flags or neither were given; exactly one is required.
    if (outside == opt.has(QStringLiteral("--trash")))
        throw CliUsageError(QStringLiteral("tidy needs one of --outside-period and --trash"));
    CliOpenBooks(ctx);
    CliRequireWritable(ctx);
    const std::optional<TidyOffer> offer =
        PrepareTidyUp(ctx, outside ? TidyMode::OutsidePeriod : TidyMode::Trash);
    if (!offer)
        return 1;
    qint64 deleted = 0;
    if (!CarryOutTidyUp(ctx, *offer, true, true, &deleted))
        return 1;
    out << "deleted " << deleted << " journal rows\n";
    return 0;
}

} // namespace sora
