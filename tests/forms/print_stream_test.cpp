// Printing long reports: the measurer that sums the advances of characters against the font's own
// layout, the PDF that streams its pages against the document composed whole (pdftotext of a
// generated book), page ranges, a stopped or failed export that leaves the chosen file alone, and
// the preview that shows a long report's pages as they are asked for.

#include "core/fixture.h"

#include "books/core/caches.h"
#include "books/core/period.h"
#include "books_reports/core/ledger.h"
#include "printing/core/compose.h"
#include "printing/core/pagesource.h"
#include "printing/forms/pagerenderer.h"
#include "printing/forms/printpreview.h"
#include "slips/core/generator.h"

#include <QAction>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

using namespace sora;

namespace {

// Waits 60 seconds, since the generated book's PDF is far longer than the fixture reports.
QString PdfText(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A generated book of 3,000 journal rows and the hand-over of its cash ledger for the year.
struct GeneratedLedger {
    soratest::BooksFixture books;
    ComposeOptions options;

    // Loads the caches, generates the book, then opens account 1's ledger for the whole year.
    // PrepareLedgerPrint fills ctx.hand from that model, and both compositions in a test read it.
    // The fixed date keeps the print date the same between compositions.
    GeneratedLedger() {
        books.loadCaches();
        GenerateBooks(books.ctx, 3000, 1, 2);
        AppContext& ctx = books.ctx;
        ctx.Seti.SimpleEditMode = false;
        ctx.hand.LedgerAccountId = 1;
        ctx.hand.LedgerAccountBun = AccountById(ctx, 1).KamokuBun;
        QVector<itiranSet> clipboard;
        LedgerModel model(ctx, clipboard);
        model.open();
        model.selectPeriod(PeriodKind::Year);
        PrepareLedgerPrint(ctx, model);
        static const FontTextMeasurer measurer;
        options.measurer = &measurer;
        options.today = QDate(2025, 4, 10);
    }
};

} // namespace

class PrintStreamTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Three faces, eleven texts and seven heights give 231 exact comparisons. The texts include
    // kerning pairs (AV, Wa, Yo), the fi and ffl ligatures, a combining accent and a character
    // outside the BMP, where summing per-character advances could drift from real layout.
    void measurerAgreesWithTheLaidOutText() {
        const FontTextMeasurer measurer;
        const QString texts[] = {
            QStringLiteral("1,234,567"),
            QStringLiteral("△12,345,678,901"),
            QStringLiteral("前ﾍﾟｰｼﾞ繰越金額"),
            QStringLiteral("食材購入 青果店 子ども食堂第1回分"),
            QStringLiteral("Office AV Wa fi ffl Type Yo"),
            QStringLiteral("寄附金 地元商店会より (子ども食堂の運営に充てる指定寄附)"),
            QStringLiteral("　全角スペース、句読点。「括弧」…"),
            QStringLiteral("ABCabc123!?#%&*+-=/<>[]{}|~"),
            QStringLiteral("2024年04月01日～2025年03月31日"),
            QStringLiteral("e\u0301 combining"),
            QStringLiteral("𠮷野家"),
        };
        for (const QString& face : {kGothicFace, kPGothicFace, QStringLiteral("ＭＳ 明朝")})
            for (const QString& text : texts)
                for (int h : {15, 25, 26, 30, 32, 50, 120})
                    QVERIFY2(measurer.textWidth(text, face, h) ==
                                 FontTextMeasurer::LaidOutWidth(text, face, h),
                             qPrintable(face + QLatin1Char(' ') + text + QString::number(h)));
    }

    void streamedPdfAndPageRangesHaveTheWholeDocumentsText() {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed");
        GeneratedLedger g;
        const ReportDocument whole = ComposeReport(g.books.ctx, g.options);
        QVERIFY(whole.pageCount() > 3);
        QTemporaryDir dir;
        const QString wholePath = dir.filePath(QStringLiteral("whole.pdf"));
        const QString streamPath = dir.filePath(QStringLiteral("stream.pdf"));
        QString error;
        QVERIFY2(WriteReportPdf(whole, wholePath, &error), qPrintable(error));
        PageSource source(g.books.ctx, g.options);
        QVector<int> done;
        // The progress callback records each page done and goes on only while the total it is told
        // equals the whole document's page count. The recorded list must then have one entry per
        // page, ending at that count.
        QVERIFY2(WriteReportPdf(source, streamPath, &error,
                                [&](int d, int total) {
                                    done << d;
                                    return total == whole.pageCount();
                                }),
                 qPrintable(error));
        QCOMPARE(done.size(), whole.pageCount());
        QCOMPARE(done.last(), whole.pageCount());
        const QString text = PdfText(wholePath);
        QVERIFY(text.contains(QStringLiteral("ページ 1/%1").arg(whole.pageCount())));
        // The streamed PDF must read exactly the same as the PDF of the document composed whole.
        QCOMPARE(PdfText(streamPath), text);

        // Pages 2 and 3 on a printer: those pages of the whole document, numbered of all.
        const QString rangePath = dir.filePath(QStringLiteral("range.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(rangePath);
        // A fresh PageSource is used, so the range print does not rely on pages the streamed
        // export already composed.
        PageSource ranged(g.books.ctx, g.options);
        QVERIFY(PrintReportPages(printer, ranged, 2, 3, &error));
        // (at the printer's resolution pdftotext reads the words in another order)
        auto pagesOf = [](const QString& all) {
            QStringList pages = all.split(QLatin1Char('\f'));
            for (QString& page : pages) {
                QStringList words = page.simplified().split(QLatin1Char(' '));
                words.sort();
                page = words.join(QLatin1Char(' '));
            }
            return pages;
        };
        // Printed pages 1–2 of the range PDF are compared with pages 2–3 of the whole document,
        // each page reduced to its words sorted.
        QCOMPARE(pagesOf(PdfText(rangePath)).mid(0, 2), pagesOf(text).mid(1, 2));
    }

    void stoppedOrFailedExportLeavesTheChosenFileAlone() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ledger.pdf"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("the PDF of last year");
        old.close();
        HandOver hand;
        hand.ReportFamily = QStringLiteral("仕訳日記帳");
        ReportGrid grid;
        // 201 rows; the second case treats this as a seven-page journal.
        for (int r = 0; r <= 200; ++r)
            grid.appendRow({QStringLiteral("2024/04/01"), QString::number(r)});
        hand.PrintGrids = {grid};
        struct Case {
            const char* name;
            std::function<bool(int)> goOn; // by pages done
        };
        const Case cases[] = {{"stopped on page 2", [](int done) { return done < 2; }},
                              {"stopped on the last page", [](int done) { return done < 7; }}};
        for (const Case& c : cases) {
            PageSource source(hand, Seti_r{});
            // Preset to a non-empty value, so the empty check below shows that a stop clears the
            // error instead of reporting one.
            QString error = QStringLiteral("unchanged");
            // A callback that returns false stops the export. WriteReportPdf then returns false,
            // the old file keeps its contents, and no other file, hidden ones included, is left in
            // the folder.
            QVERIFY(!WriteReportPdf(source, path, &error, [&](int d, int) { return c.goOn(d); }));
            QVERIFY2(error.isEmpty(), c.name);
            QVERIFY(old.open(QIODevice::ReadOnly));
            QCOMPARE(old.readAll(), QByteArray("the PDF of last year"));
            old.close();
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                     QStringList{QStringLiteral("ledger.pdf")});
        }
        // A folder that cannot take the file: reported, nothing left behind.
        PageSource source(hand, Seti_r{});
        QString error;
        QVERIFY(!WriteReportPdf(source, dir.filePath(QStringLiteral("none/x.pdf")), &error));
        QVERIFY(error.startsWith(QStringLiteral("PDFファイルを作成できません")));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("ledger.pdf")});
    }

    // The preview gets a shared PageSource instead of a composed document. QTRY_COMPARE polls
    // until the indicator shows the full page count. Pages composed on request must match the
    // whole document's first and last pages.
    void previewShowsTheFirstPageAndGoesToAnyPage() {
        GeneratedLedger g;
        const ReportDocument whole = ComposeReport(g.books.ctx, g.options);
        auto source = std::make_shared<PageSource>(g.books.ctx, g.options);
        PrintPreviewWindow w(source, g.books.prompter);
        w.show();
        auto* indicator = w.findChild<QLineEdit*>(QStringLiteral("AdvEdit1"));
        QTRY_COMPARE(indicator->text(), QStringLiteral("1/%1").arg(whole.pageCount()));
        QCOMPARE(PageTexts(source->ComposePage(0)), PageTexts(whole.pages[0]));
        w.findChild<QAction*>(QStringLiteral("LastPageBtn"))->trigger();
        // The pager counts from 1, so the last page equals the page count, while ComposePage and
        // pages[] index from 0.
        QCOMPARE(w.pager().current(), whole.pageCount());
        const int last = whole.pageCount() - 1;
        QCOMPARE(PageTexts(source->ComposePage(last)), PageTexts(whole.pages[last]));
        QVERIFY(!w.findChild<QAction*>(QStringLiteral("NextPageBtn"))->isEnabled());
    }
};

QTEST_MAIN(PrintStreamTest)
#include "print_stream_test.moc"
