/*
 * Command-line forms of three maintenance actions. Each one parses its options, opens the books
 * and then hands the work to the maintenance core. Backup and period selection use the normal
 * opening and demand writable books. Restore opens books even when damaged files made them
 * read-only, because mending those is its purpose. Each returns 1 when the core operation
 * declines, and prints its result on success.
 */
#include "cli/cli_maintenance.h"

#include "books/core/context.h"
#include "cli/cli_repair.h"
#include "cli/cli_support.h"
#include "maintenance/core/backup.h"
#include "maintenance/core/periodselect.h"
#include "maintenance/core/restore.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace sora {

int CliBackup(AppContext& ctx, const QStringList& args, QTextStream& out) {
    const CliOptions opt(args, {QStringLiteral("--to")}, {});
    CliOpenBooks(ctx);
    CliRequireWritable(ctx);
    QString root = opt.value(QStringLiteral("--to"));
    // Without --to, the backup folders are created first, so the default root exists before it is
    // asked for. A relative --to is resolved against the working directory.
    if (root.isEmpty()) {
        EnsureBackupFolders(ctx);
        root = ManualBackupRoot(ctx);
    } else {
        root = QFileInfo(root).absoluteFilePath();
    }
    ManualBackupOptions options;
    options.ask = false; // the command line names what it wants
    const std::optional<QString> made =
        ManualBackup(ctx, root, QDateTime::currentDateTime(), options);
    if (!made)
        return 1;
    out << "backup: " << QDir::toNativeSeparators(*made) << "\n";
    return 0;
}

int CliRestore(AppContext& ctx, const QStringList& args, QTextStream& out) {
    const CliOptions opt(args, {QStringLiteral("--from")}, {});
    // --from is checked before any books are opened, so a usage error leaves the data untouched.
    if (!opt.has(QStringLiteral("--from")))
        throw CliUsageError(QStringLiteral("restore needs --from DIR (one backup folder)"));
    const QString from = QFileInfo(opt.value(QStringLiteral("--from"))).absoluteFilePath();
    // Books read-only because of damaged files are what a restore mends.
    CliOpenBooksAllowingDamage(ctx);
    // Writability is demanded only when the read-only state has a cause other than damage.
    if (!ctx.books.readOnlyForDamageOnly())
        CliRequireWritable(ctx);
    if (!RestoreBackup(ctx, from))
        return 1;
    out << "restored: " << QDir::toNativeSeparators(from) << "\n";
    return 0;
}

int CliPeriodSelect(AppContext& ctx, const QStringList& args, QTextStream& out) {
    if (args.size() != 1)
        throw CliUsageError(QStringLiteral("period select needs the period number"));
    bool ok = false;
    const int n = args.first().toInt(&ok);
    CliOpenBooks(ctx);
    // The range check waits for the opened books because it needs the period list; e.g. 'period
    // select 3' with five periods selects index 2.
    if (!ok || n < 1 || n > ctx.Periods.size())
        throw CliUsageError(
            QStringLiteral("period number must be from 1 to %1").arg(ctx.Periods.size()));
    if (!SelectPeriod(ctx, n - 1))
        return 1;
    const Seti_r& s = ctx.Seti;
    out << "period: " << s.CurrentPeriod << "\n";
    out << "dataset: " << s.DataSetName << "\n";
    out << "start: " << s.PeriodStart << "\n";
    out << "end: " << s.PeriodEnd << "\n";
    out << "year: " << s.FiscalYear << "\n";
    out << "editable: " << (s.DataEditable ? "yes" : "no") << "\n";
    out << "latest: " << (s.LatestPeriod ? "yes" : "no") << "\n";
    return 0;
}

} // namespace sora
