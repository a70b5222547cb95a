/*
 * Runs the import, generate and export commands. Each parses its options and throws CliUsageError
 * before the books are opened. Import and generate open the books writable; export only opens
 * them. The summary is built from the result struct each slips operation returns.
 */
#include "cli/cli_data.h"

#include "books/core/context.h"
#include "cli/cli_support.h"
#include "slips/core/export.h"
#include "slips/core/generator.h"
#include "slips/core/slipimport.h"

#include <QElapsedTimer>

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace sora {

int CliImport(AppContext& ctx, const QStringList& args, QTextStream& out) {
    // Exactly one argument is allowed, and a leading "--" is refused so an option is never taken
    // for the file name.
    if (args.size() != 1 || args.first().startsWith(QLatin1String("--")))
        throw CliUsageError(QStringLiteral("import needs one CSV file"));
    CliOpenBooks(ctx);
    CliRequireWritable(ctx);
    const ImportResult r = ImportSlipsCsv(ctx, args.first());
    // A refused import carries the file name and the reason in a std::runtime_error instead of a
    // status.
    if (!r.ok)
        throw std::runtime_error(
            QStringLiteral("%1: %2").arg(args.first(), r.message()).toStdString());
    out << "imported " << r.slips << " slip(s), " << r.rows << " row(s)";
    // The slip range is printed only when slips were stored, since firstSlip and lastSlip describe
    // nothing otherwise.
    if (r.slips > 0)
        out << ", slips " << r.firstSlip << "-" << r.lastSlip;
    out << "\n";
    return 0;
}

int CliGenerate(AppContext& ctx, const QStringList& args, QTextStream& out) {
    const CliOptions opt(
        args, {QStringLiteral("--rows"), QStringLiteral("--seed"), QStringLiteral("--kinds")}, {});
    if (!opt.has(QStringLiteral("--rows")))
        throw CliUsageError(QStringLiteral("generate needs --rows N"));
    // --rows is required within 1..kGenerateMaxRows. --seed defaults to 1, and --kinds to 0,
    // meaning "not given".
    const qint64 rows = opt.number(QStringLiteral("--rows"), 0, 1, kGenerateMaxRows);
    const qint64 seed =
        opt.number(QStringLiteral("--seed"), 1, 0, std::numeric_limits<qint64>::max());
    const qint64 kindsWanted = opt.number(QStringLiteral("--kinds"), 0, 1, 10);
    CliOpenBooks(ctx);
    CliRequireWritable(ctx);
    ctx.books.CheckBeforeBulkWrite();
    // For example, with no --kinds and three kinds in the cache, kinds is 3. With an empty kinds
    // list it is still 1.
    const int kinds = kindsWanted > 0 ? int(kindsWanted) : std::max(1, int(ctx.cache.kinds.size()));
    QElapsedTimer timer;
    timer.start();
    // A refusal (books that already hold figures) ends the command with status 1.
    const GenerateResult r = GenerateBooks(ctx, rows, quint64(seed), kinds);
    // The elapsed time is floored at 1 ms so the rate never divides by zero: 5000 rows in under 1
    // ms print as 5000000 rows/s.
    const qint64 ms = std::max<qint64>(1, timer.elapsed());
    out << "generated " << r.rows << " row(s): " << r.slips << " slip(s) (transfer "
        << r.slipsOfKind[1] << ", receipt " << r.slipsOfKind[2] << ", payment " << r.slipsOfKind[3]
        << "), " << r.ledgerRows << " ledger row(s), " << r.trashedSlips << " trashed slip(s) with "
        << r.trashedRows << " row(s), " << r.kinds << " department kind(s), in " << ms << " ms ("
        << r.rows * 1000 / ms << " rows/s)\n";
    return 0;
}

int CliExport(AppContext& ctx, const QStringList& args, QTextStream& out) {
    const CliOptions opt(args, {QStringLiteral("--format"), QStringLiteral("-o")}, {});
    const QString format = opt.value(QStringLiteral("--format"));
    const QString path = opt.value(QStringLiteral("-o"));
    // The format is checked before the path, so a missing --format is reported even when -o is
    // also missing.
    if (format != QLatin1String("ledger") && format != QLatin1String("csv"))
        throw CliUsageError(QStringLiteral("export needs --format ledger or --format csv"));
    if (path.isEmpty())
        throw CliUsageError(QStringLiteral("export needs -o FILE"));
    CliOpenBooks(ctx);
    const ExportResult r = format == QLatin1String("ledger") ? ExportLedgerJournal(ctx, path)
                                                             : ExportImportCsv(ctx, path);
    out << "exported " << r.rows << " row(s) to " << path << "\n";
    return 0;
}

} // namespace sora
