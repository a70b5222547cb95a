/*
 * Implements `settlement-text`, which moves the RTF of settlement document page 6, 7 or 8 between
 * a file and the books. All options are checked before CliOpenBooks. For page 7 the department
 * kind is then resolved against ctx.cache.kinds; pages 6 and 8 use kind 0. --get writes
 * DocumentRtf to the file with WriteFileSafely and works on read-only books. --set needs writable
 * books, reads the whole file, converts it to RTF through ReadRtf and WriteRtf unless it already
 * looks like RTF, and stores the result with StoreDocumentRtf.
 */
#include "cli/cli_settlement_text.h"

#include "books/core/context.h"
#include "books/core/textfile.h"
#include "cli/cli_support.h"
#include "statements/core/documents.h"
#include "statements/core/rtf.h"

#include <QFile>

#include <algorithm>

namespace sora {

int CliSettlementText(AppContext& ctx, const QStringList& args, QTextStream& out) {
    CliOptions opt(args,
                   {QStringLiteral("--page"), QStringLiteral("--kind"), QStringLiteral("--get"),
                    QStringLiteral("--set")},
                   {});
    const bool get = opt.has(QStringLiteral("--get"));
    const bool set = opt.has(QStringLiteral("--set"));
    // `get == set` refuses both "neither option" and "both options".
    if (get == set)
        throw CliUsageError(
            QStringLiteral("settlement-text needs either --get FILE or --set FILE"));
    if (!opt.has(QStringLiteral("--page")))
        throw CliUsageError(QStringLiteral("settlement-text needs --page 6, 7 or 8"));
    // The range only bounds the number; the test below keeps just the three page constants and
    // refuses any other value in between.
    const int page =
        int(opt.number(QStringLiteral("--page"), 0, kConfirmationPage, kSubmissionLetterPage));
    if (page != kConfirmationPage && page != kBusinessReportPage && page != kSubmissionLetterPage)
        throw CliUsageError(QStringLiteral("--page must be 6, 7 or 8"));
    if (page != kBusinessReportPage && opt.has(QStringLiteral("--kind")))
        throw CliUsageError(QStringLiteral("--kind belongs to page 7"));
    const QString path = opt.value(get ? QStringLiteral("--get") : QStringLiteral("--set"));
    if (path.isEmpty())
        throw CliUsageError(QStringLiteral("settlement-text needs a file name"));

    CliOpenBooks(ctx);
    int kind = 0;
    if (page == kBusinessReportPage) {
        // The default kind is the first cached kind, or 1 when no kinds are cached. With an empty
        // cache any kind from 1 to 10 is accepted.
        const int first = ctx.cache.kinds.isEmpty() ? 1 : ctx.cache.kinds.first().BumonBetu;
        kind = int(opt.number(QStringLiteral("--kind"), first, 1, 10));
        const bool known = ctx.cache.kinds.isEmpty() ||
                           std::any_of(ctx.cache.kinds.begin(), ctx.cache.kinds.end(),
                                       [&](const BumonBunType& k) { return k.BumonBetu == kind; });
        if (!known)
            throw CliUsageError(QStringLiteral("no department kind %1").arg(kind));
    }

    if (get) {
        const QByteArray rtf = DocumentRtf(ctx, page, kind);
        WriteFileSafely(path, rtf);
        out << path << ": " << rtf.size() << " bytes\n";
        return 0;
    }
    CliRequireWritable(ctx);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("%1 を開けません: %2").arg(path, file.errorString()));
    QByteArray rtf = file.readAll();
    // A file that does not look like RTF is read as text and written back as RTF, so only RTF is
    // stored. The byte count printed is the size after this conversion.
    if (!LooksLikeRtf(rtf))
        rtf = WriteRtf(ReadRtf(rtf));
    StoreDocumentRtf(ctx, page, kind, rtf);
    out << "stored page " << page;
    if (page == kBusinessReportPage)
        out << " kind " << kind;
    out << ": " << rtf.size() << " bytes\n";
    return 0;
}

} // namespace sora
