/*
 * Turns a named report into a PDF. A table maps each report name to a preparer, which reads the
 * command's remaining options and fills the print hand-over values in the context. PageSource then
 * composes the pages from those values and WriteReportPdf writes them. The -o pair is removed from
 * the arguments before the preparer parses them, and the books are opened before preparing. Long
 * reports show page progress on standard error while the PDF is written.
 */
#include "cli/cli_print.h"

#include "books/core/context.h"
#include "cli/cli_books.h"
#include "cli/cli_reports.h"
#include "cli/cli_statements.h"
#include "cli/cli_support.h"
#include "printing/core/compose.h"
#include "printing/core/pagesource.h"
#include "printing/forms/pagerenderer.h"
#include "slips/core/slipprint.h"
#include "statements/core/document_print.h"
#include "statements/core/settlement_print.h"

#include <QElapsedTimer>

#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace sora {

namespace {

// Reports of this many pages or more show their progress.
constexpr int kProgressPages = 200;

// Fills the print hand-over values of one report from the command's options; false when the
// report has nothing to print.
using Preparer = std::function<bool(AppContext&, const QStringList&)>;

struct ReportEntry {
    QString name;
    Preparer prepare;
};

Preparer statement(const QString& name) {
    return [name](AppContext& ctx, const QStringList& args) {
        return CliPrepareReportPrint(ctx, name, args);
    };
}

bool prepareSlip(AppContext& ctx, const QStringList& args) {
    const CliOptions opt(args, {QStringLiteral("--slip")}, {});
    if (!opt.has(QStringLiteral("--slip")))
        throw CliUsageError(QStringLiteral("print slip needs --slip N"));
    // Slip numbers run from 1 up to the largest int. An unknown number becomes a usage error
    // rather than an empty print.
    const int no = static_cast<int>(opt.number(QStringLiteral("--slip"), 0, 1, 2147483647));
    if (!PrepareSlipPrint(ctx, no))
        throw CliUsageError(QStringLiteral("print slip: no slip %1").arg(no));
    return true;
}

// Pages 6 to 8 of the settlement are its documents (--kind: the business report of one kind);
// pages 1 to 5 its statements.
bool prepareSettlement(AppContext& ctx, const QStringList& args) {
    // --page is read by hand first, since the options allowed depend on which page it names. A
    // missing or non-numeric page gives 0 and goes to the statement path.
    const qsizetype at = args.indexOf(QStringLiteral("--page"));
    const int page = at >= 0 ? args.value(at + 1).toInt() : 0;
    if (page < kConfirmationPage || page > kSubmissionLetterPage)
        return CliPrepareSettlementPrint(ctx, args);
    const CliOptions opt(args, {QStringLiteral("--page"), QStringLiteral("--kind")}, {});
    // --kind only belongs to the business report page and is refused on the other document pages.
    if (page != kBusinessReportPage && opt.has(QStringLiteral("--kind")))
        throw CliUsageError(QStringLiteral("--kind belongs to page 7"));
    const int kind = int(opt.number(QStringLiteral("--kind"), 0, 1, 10));
    try {
        PrepareDocumentPrint(ctx, page, kind);
    } catch (const std::invalid_argument&) {
        throw CliUsageError(QStringLiteral("no department kind %1").arg(kind));
    }
    return true;
}

const std::vector<ReportEntry>& reports() {
    // The list is built once, on the first call, and its order is the order of the names in usage
    // messages.
    static const std::vector<ReportEntry> list{
        {QStringLiteral("slip"), prepareSlip},
        {QStringLiteral("ledger"), CliPrepareLedgerPrint},
        {QStringLiteral("journal"), CliPrepareJournalPrint},
        {QStringLiteral("annual-list"), statement(QStringLiteral("annual-list"))},
        {QStringLiteral("aggregation"), statement(QStringLiteral("aggregation"))},
        {QStringLiteral("by-account"), statement(QStringLiteral("by-account"))},
        {QStringLiteral("trial-balance"), statement(QStringLiteral("trial-balance"))},
        {QStringLiteral("monthly-bs"), statement(QStringLiteral("monthly-bs"))},
        {QStringLiteral("monthly-is"), statement(QStringLiteral("monthly-is"))},
        {QStringLiteral("settlement"), prepareSettlement},
        {QStringLiteral("cover"),
         [](AppContext& ctx, const QStringList&) {
             // The cover needs no options; its settlement date text comes from the current
             // settings.
             PrepareCoverPrint(ctx, SettlementDateText(ctx.Seti, 1));
             return true;
         }},
    };
    return list;
}

QString knownNames() {
    QStringList names;
    for (const ReportEntry& e : reports())
        names << e.name;
    return names.join(QStringLiteral(", "));
}

} // namespace

int CliPrint(AppContext& ctx, const QStringList& argsIn, QTextStream& out) {
    QStringList args = argsIn;
    // The report name must come first; an option in its place is a usage error that lists the
    // known names.
    if (args.isEmpty() || args.first().startsWith(QLatin1String("-")))
        throw CliUsageError(QStringLiteral("print needs a report name (%1)").arg(knownNames()));
    const QString name = args.takeFirst();
    const ReportEntry* entry = nullptr;
    for (const ReportEntry& e : reports())
        if (e.name == name)
            entry = &e;
    if (!entry)
        throw CliUsageError(
            QStringLiteral("unknown report: %1 (known: %2)").arg(name, knownNames()));

    QString outFile;
    const int at = args.indexOf(QStringLiteral("-o"));
    if (at >= 0) {
        // -o must be followed by a file name. The pair is removed so the preparer never sees it.
        if (at + 1 >= args.size())
            throw CliUsageError(QStringLiteral("-o needs a file name"));
        outFile = args.at(at + 1);
        args.remove(at, 2);
    }
    if (outFile.isEmpty())
        throw CliUsageError(QStringLiteral("print needs -o FILE.pdf"));

    CliOpenBooks(ctx);
    if (!entry->prepare(ctx, args))
        throw CliUsageError(QStringLiteral("print %1: nothing to print").arg(name));
    FontTextMeasurer measurer;
    ComposeOptions options;
    options.measurer = &measurer;
    PageSource source(ctx, options);
    // A long report says how far it has come on standard error, about twice a second.
    QTextStream err(stderr);
    QElapsedTimer clock;
    clock.start();
    qint64 shown = -1;
    // Reports under kProgressPages pages print nothing. Longer ones print on the first call, every
    // 500 ms after that, and at the end. Each print rewrites one line with a carriage return, and
    // a newline ends it only on the last page. Returning true lets the writing continue.
    const PageProgress progress = [&](int done, int total) {
        if (total < kProgressPages)
            return true;
        if (done == total || shown < 0 || clock.elapsed() - shown >= 500) {
            shown = clock.elapsed();
            err << "\rprint: " << done << "/" << total << " pages" << (done == total ? "\n" : "")
                << Qt::flush;
        }
        return true;
    };
    QString error;
    if (!WriteReportPdf(source, outFile, &error, progress))
        throw std::runtime_error(error.toStdString());
    out << outFile << ": " << source.knownPages() << " page(s)\n";
    return 0;
}

} // namespace sora
