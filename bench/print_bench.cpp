// print_bench: the time from pressing 印刷 to the first page of the preview, inside one process,
// on a generated book. The report's hand-over values are filled first (the report form holds
// them when the user prints; timed apart), then the preview's way to its first page is timed:
// the page source, the pages found on the window's thread, the first page composed and drawn.
//
//   print_bench --home DIR [--shot FILE.png] ledger|journal [the print command's options…]
//
// Prints "prepare_ms", "first_page_ms", "pages" and "all_found_ms" (every page found) as
// tab-separated lines. --shot also opens the preview window (1280 × 900) on a source of its own
// and saves what it shows as soon as it is on screen. Runs on the offscreen platform unless
// QT_QPA_PLATFORM says otherwise.

#include "books/core/context.h"
#include "cli/cli_books.h"
#include "cli/cli_support.h"
#include "printing/core/pagesource.h"
#include "printing/forms/pagerenderer.h"
#include "printing/forms/printpreview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTextStream>

#include <cstdio>

using namespace sora;

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString shot;
    if (const qsizetype s = args.indexOf(QStringLiteral("--shot")); s >= 0 && s + 1 < args.size()) {
        shot = args.at(s + 1);
        args.remove(s, 2);
    }
    const qsizetype at = args.indexOf(QStringLiteral("--home"));
    if (at < 0 || at + 2 >= args.size()) {
        std::fprintf(stderr, "usage: print_bench --home DIR ledger|journal [options]\n");
        return 2;
    }
    const QString home = args.at(at + 1);
    args.remove(at, 2);
    const QString report = args.takeFirst();

    QTextStream err(stderr);
    CliPrompter prompter(err, false);
    AppContext ctx(home, &prompter);
    QElapsedTimer clock;
    clock.start();
    CliOpenBooks(ctx);
    const bool ok = report == QLatin1String("journal") ? CliPrepareJournalPrint(ctx, args)
                                                       : CliPrepareLedgerPrint(ctx, args);
    if (!ok)
        return 1;
    const qint64 prepare = clock.restart();

    // What ShowPrintPreview and the window do before the first page is on screen.
    static const FontTextMeasurer measurer;
    ComposeOptions options;
    options.measurer = &measurer;
    PageSource source(ctx, options);
    source.Count(-1, nullptr, QDeadlineTimer(100));
    source.Count(1);
    const Page page = source.ComposePage(0);
    QImage image(page.setup.width() / 4, page.setup.height() / 4, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(0.25, 0.25);
    RenderPage(painter, source, page, 0);
    painter.end();
    const qint64 first = clock.restart();
    source.Count();
    const qint64 all = clock.elapsed();

    if (!shot.isEmpty()) {
        auto shown = std::make_shared<PageSource>(ctx, options);
        shown->Count(1);
        PrintPreviewWindow window(shown, prompter);
        window.resize(1280, 900);
        window.show();
        QApplication::processEvents();
        window.grab().save(shot);
    }

    QTextStream out(stdout);
    out << "prepare_ms\t" << prepare << "\nfirst_page_ms\t" << first << "\npages\t"
        << source.knownPages() << "\nall_found_ms\t" << all << "\n";
    return 0;
}
