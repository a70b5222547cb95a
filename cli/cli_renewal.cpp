/*
 * Runs the fiscal-year renewal and its cancellation from the command line. Both need open,
 * writable books and print the resulting period in one line built by writePeriod.
 */
#include "cli/cli_renewal.h"

#include "books/core/context.h"
#include "cli/cli_support.h"
#include "maintenance/core/renewal.h"

#include <QDate>

namespace sora {

namespace {

void writePeriod(const AppContext& ctx, QTextStream& out) {
    out << "period " << ctx.Seti.CurrentPeriod << ": " << ctx.Seti.PeriodStart << "-"
        << ctx.Seti.PeriodEnd << " dataset " << ctx.Seti.DataSetName << "\n";
}

} // namespace

int CliRenew(AppContext& ctx, const QStringList& args, QTextStream& out) {
    const CliOptions opt(args, {QStringLiteral("--name")}, {});
    CliOpenBooks(ctx);
    CliRequireWritable(ctx);
    const QDate today = QDate::currentDate();
    // Without --name, the name is proposed from the current data set name and today's date.
    const QString name = opt.has(QStringLiteral("--name"))
                             ? opt.value(QStringLiteral("--name"))
                             : ProposedRenewalName(ctx.Seti.DataSetName, today);
    if (!RenewFiscalYear(ctx, name, today))
        return 1;
    out << "renewed: ";
    writePeriod(ctx, out);
    return 0;
}

int CliCancelRenewal(AppContext& ctx, const QStringList& args, QTextStream& out) {
    const CliOptions opt(args, {}, {});
    CliOpenBooks(ctx);
    CliRequireWritable(ctx);
    QString movedTo;
    // On success movedTo receives where the renewed data set was kept, which is printed last.
    if (!CancelRenewal(ctx, QDate::currentDate(), &movedTo))
        return 1;
    out << "cancelled: ";
    writePeriod(ctx, out);
    out << "kept: " << movedTo << "\n";
    return 0;
}

} // namespace sora
