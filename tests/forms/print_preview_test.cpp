// The print preview window, the renderer and the PDF output. Set SORAMAME_PRINT_SHOTS to a folder
// to keep the PDFs of every layout there for inspection.

#include "core/print_fixture.h"
#include "printing/core/compose.h"
#include "printing/core/composer.h"
#include "printing/forms/pagerenderer.h"
#include "printing/forms/printpreview.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPaintEngine>
#include <QPainter>
#include <QPrintEngine>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace sora;

namespace {

// Holds the measurer in a static, so the pointer stored in the options stays valid for as long as
// the program runs, whatever the composed document keeps. The fixed date from the print fixture
// makes the 印刷日 line the same on every run.
ReportDocument Compose(const HandOver& hand) {
    static const FontTextMeasurer measurer;
    ComposeOptions options;
    options.today = printfixture::Today();
    options.measurer = &measurer;
    return ComposeReport(hand, printfixture::Seti(), options);
}

// A document of n empty A4 pages with page numbers.
ReportDocument Pages(int n) {
    // Page numbers are turned on so that even empty pages carry text that the preview and the PDF
    // checks can find. Each NewPage call adds one page, and EndDoc closes the document before it
    // is taken.
    PageComposer pc;
    pc.SetPageNumbers(true, 50);
    for (int i = 0; i < n; ++i)
        pc.NewPage();
    pc.EndDoc();
    return pc.takeDocument();
}

// The text pdftotext extracts; pages end with a form feed.
QString PdfText(const QString& path) {
    // Runs pdftotext with UTF-8 output, and the "-" argument sends the text to standard output. A
    // timeout after 30 seconds or a non-zero exit returns an empty string, so the count and
    // contains checks that follow fail instead of hanging.
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The enabled state of the four navigation actions and the page indicator text, such as "2/3". The
// defaulted == lets QCOMPARE compare all five at once.
struct PageButtons {
    bool first, prior, next, last;
    QString indicator;
    bool operator==(const PageButtons&) const = default;
};

// Looks up the toolbar actions and the indicator edit by their object names, so a renamed widget
// breaks this helper first.
PageButtons ButtonsOf(const PrintPreviewWindow& w) {
    auto enabled = [&](const char* name) {
        return w.findChild<QAction*>(QString::fromLatin1(name))->isEnabled();
    };
    return {enabled("FirstPageBtn"), enabled("PriorPageBtn"), enabled("NextPageBtn"),
            enabled("LastPageBtn"), w.findChild<QLineEdit*>(QStringLiteral("AdvEdit1"))->text()};
}

// A printer whose job fails where the test says: when a page is begun, or when the job ends
// (the spooler refuses it).
class FailingPrinter : public QPrinter {
public:
    // None prints normally. NewPage fails each newPage call. End fails when painting ends, as a
    // spooler that refuses the job would.
    enum class Failure { None, NewPage, End };

    // print_ is passed to paint_ by reference; setEngines makes QPrinter use these two engines
    // instead of a platform backend.
    explicit FailingPrinter(Failure failure) : print_(failure), paint_(failure, print_) {
        setEngines(&print_, &paint_);
    }

private:
    class PrintEngine : public QPrintEngine {
    public:
        explicit PrintEngine(Failure failure) : failure_(failure) {}
        // Stores whatever QPrinter sets, so later property reads return the same value, except for
        // the fixed resolution.
        void setProperty(PrintEnginePropertyKey key, const QVariant& value) override {
            properties_[key] = value;
        }
        QVariant property(PrintEnginePropertyKey key) const override {
            if (key == PPK_Resolution)
                return 254;
            return properties_.value(key);
        }
        // On failure it also moves the state to Error, so a caller that checks printerState sees
        // the failure as well as the false return.
        bool newPage() override {
            if (failure_ != Failure::NewPage)
                return true;
            state_ = QPrinter::Error;
            return false;
        }
        bool abort() override {
            state_ = QPrinter::Aborted;
            return true;
        }
        // 2100 × 2970 device units at 254 dpi is 8.27 × 11.69 inches, that is 210 × 297 mm, an A4
        // page. Metrics not listed return 1.
        int metric(QPaintDevice::PaintDeviceMetric m) const override {
            switch (m) {
            case QPaintDevice::PdmWidth:
                return 2100;
            case QPaintDevice::PdmHeight:
                return 2970;
            case QPaintDevice::PdmDpiX:
            case QPaintDevice::PdmDpiY:
            case QPaintDevice::PdmPhysicalDpiX:
            case QPaintDevice::PdmPhysicalDpiY:
                return 254;
            case QPaintDevice::PdmDepth:
                return 32;
            // Reports a device pixel ratio of exactly 1 in Qt's scaled form.
            case QPaintDevice::PdmDevicePixelRatioScaled:
                return int(QPaintDevice::devicePixelRatioFScale());
            default:
                return 1;
            }
        }
        // Shared with PaintEngine, which sets it directly in begin and end; that is why these two
        // fields are public.
        QPrinter::PrinterState printerState() const override { return state_; }
        Failure failure_;
        QPrinter::PrinterState state_ = QPrinter::Idle;

    private:
        QHash<int, QVariant> properties_;
    };

    class PaintEngine : public QPaintEngine {
    public:
        PaintEngine(Failure failure, PrintEngine& print) : failure_(failure), print_(print) {}
        // Marks the print engine Active when a painter starts on the printer.
        bool begin(QPaintDevice*) override {
            print_.state_ = QPrinter::Active;
            return true;
        }
        // With Failure::End it leaves the state at Error and returns false; otherwise the job
        // returns to Idle.
        bool end() override {
            if (failure_ == Failure::End) {
                print_.state_ = QPrinter::Error;
                return false;
            }
            print_.state_ = QPrinter::Idle;
            return true;
        }
        // The drawing calls draw nothing, so no output is produced; only the job's success or
        // failure is tested.
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF&, const QTextItem&) override {}
        Type type() const override { return QPaintEngine::Pdf; } // as the CUPS engine

    private:
        Failure failure_;
        PrintEngine& print_;
    };

    // Declared before paint_, so it is built first and paint_ gets its reference to a print engine
    // that already exists.
    PrintEngine print_;
    PaintEngine paint_;
};

} // namespace

namespace QTest {
// Lets QCOMPARE print both PageButtons values when they differ, as four flags and the bracketed
// indicator.
template <> char* toString(const PageButtons& b) {
    return qstrdup(QStringLiteral("first %1 prior %2 next %3 last %4 [%5]")
                       .arg(b.first)
                       .arg(b.prior)
                       .arg(b.next)
                       .arg(b.last)
                       .arg(b.indicator)
                       .toUtf8()
                       .constData());
}
} // namespace QTest

class PrintPreviewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A single page gives nowhere to move, so all four navigation actions are off and the
    // indicator reads 1/1. Printing stays available.
    void onePageDisablesEveryPageButton() {
        ScriptedPrompter prompter;
        PrintPreviewWindow w(Pages(1), prompter);
        QCOMPARE(w.windowTitle(), QStringLiteral("印刷プレビュー"));
        QCOMPARE(ButtonsOf(w), (PageButtons{false, false, false, false, QStringLiteral("1/1")}));
        QVERIFY(w.findChild<QAction*>(QStringLiteral("PrintBtn"))->isEnabled());
    }

    // At page 1 of 3, First and Prior are off. After Next, all four are on at 2/3. End reaches
    // 3/3, where Next and Last turn off.
    void pageButtonsAndKeysMoveThroughThePages() {
        ScriptedPrompter prompter;
        PrintPreviewWindow w(Pages(3), prompter);
        w.show();
        QCOMPARE(ButtonsOf(w), (PageButtons{false, false, true, true, QStringLiteral("1/3")}));
        w.findChild<QAction*>(QStringLiteral("NextPageBtn"))->trigger();
        QCOMPARE(ButtonsOf(w), (PageButtons{true, true, true, true, QStringLiteral("2/3")}));
        QTest::keyClick(&w, Qt::Key_End);
        QCOMPARE(ButtonsOf(w), (PageButtons{true, true, false, false, QStringLiteral("3/3")}));
        QTest::keyClick(&w, Qt::Key_PageDown); // stays on the last page
        QCOMPARE(w.pager().current(), 3);
        QTest::keyClick(&w, Qt::Key_PageUp);
        QCOMPARE(w.pager().current(), 2);
        QTest::keyClick(&w, Qt::Key_Home);
        QCOMPARE(ButtonsOf(w), (PageButtons{false, false, true, true, QStringLiteral("1/3")}));
    }

    // ShowPrintPreview runs a modal loop. The zero-delay timer fires inside that loop, reads the
    // preview's title and indicator, then closes whatever modal widget is open so the call
    // returns. If the modal is not a preview, title stays empty and the comparison fails instead
    // of the test hanging.
    void showPrintPreviewComposesTheHandOver() {
        QTemporaryDir dir;
        ScriptedPrompter prompter;
        AppContext ctx(dir.path(), &prompter);
        ctx.Seti = printfixture::Seti();
        ctx.hand = printfixture::Ledger(23);
        QString title;
        QString indicator;
        QTimer::singleShot(0, [&]() {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* w = qobject_cast<PrintPreviewWindow*>(modal)) {
                title = w->windowTitle();
                indicator = w->findChild<QLineEdit*>(QStringLiteral("AdvEdit1"))->text();
            }
            if (modal)
                modal->close();
        });
        // Ledger(23) fills two pages, so the indicator starts at 1/2.
        ShowPrintPreview(nullptr, ctx);
        QCOMPARE(title, QStringLiteral("元帳印刷"));
        QCOMPARE(indicator, QStringLiteral("1/2"));
    }

    // A report family that no layout matches composes zero pages. The indicator reads 0/0,
    // printing and saving are off, and PageDown leaves the current page at 0.
    void unknownReportOpensEmpty() {
        HandOver h = printfixture::Journal(3);
        h.ReportFamily = QStringLiteral("不明");
        ScriptedPrompter prompter;
        PrintPreviewWindow w(Compose(h), prompter);
        QCOMPARE(ButtonsOf(w), (PageButtons{false, false, false, false, QStringLiteral("0/0")}));
        QVERIFY(!w.findChild<QAction*>(QStringLiteral("PrintBtn"))->isEnabled());
        QVERIFY(!w.findChild<QAction*>(QStringLiteral("PdfSaveBtn"))->isEnabled());
        QTest::keyClick(&w, Qt::Key_PageDown);
        QCOMPARE(w.pager().current(), 0);
    }

    // The window is 800 × 600, and the page height of 2970 times the fitted zoom must not exceed
    // 600. One Plus leaves fit mode, and two zoom-out steps after it must end below the fitted
    // zoom. The view must still paint.
    void wholePageInViewAndZoom() {
        ScriptedPrompter prompter;
        PrintPreviewWindow w(Compose(printfixture::Ledger(3)), prompter);
        w.resize(800, 600);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* view = w.findChild<PageView*>();
        QVERIFY(view);
        QVERIFY(w.fitsPage());
        // The whole A4 page fits in the window.
        QVERIFY(2970 * w.zoom() <= 600);
        const QString shots = qEnvironmentVariable("SORAMAME_PRINT_SHOTS");
        if (!shots.isEmpty())
            w.grab().save(QDir(shots).filePath(QStringLiteral("preview-window.png")));
        const double fit = w.zoom();
        QTest::keyClick(&w, Qt::Key_Plus);
        QVERIFY(w.zoom() > fit);
        QVERIFY(!w.fitsPage());
        w.findChild<QAction*>(QStringLiteral("ZoomOutBtn"))->trigger();
        w.findChild<QAction*>(QStringLiteral("ZoomOutBtn"))->trigger();
        QVERIFY(w.zoom() < fit);
        QVERIFY(!view->grab().isNull());
    }

    // A path inside folders that do not exist makes SavePdf fail and show exactly one message. An
    // empty document fails in WriteReportPdf itself, with a no-pages error returned through the
    // out parameter.
    void savingThePdfReportsAFailure() {
        ScriptedPrompter prompter;
        PrintPreviewWindow w(Pages(1), prompter);
        QTemporaryDir dir;
        QVERIFY(!w.SavePdf(dir.filePath(QStringLiteral("no/such/folder/x.pdf"))));
        QCOMPARE(prompter.prompts().size(), 1);
        QVERIFY(prompter.lastText().startsWith(QStringLiteral("PDFファイルを作成できません")));
        QString error;
        QVERIFY(!WriteReportPdf(ReportDocument{}, dir.filePath(QStringLiteral("e.pdf")), &error));
        QCOMPARE(error, QStringLiteral("印刷するページがありません"));
    }

    // Ledger(23) gives two pages, so two form feeds. The expected texts cover the header, both
    // carried-forward lines, both page numbers, the fixed print date and one of the hand-over's
    // own printed totals.
    void ledgerPdfCarriesItsText() {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ledger.pdf"));
        const HandOver h = printfixture::Ledger(23);
        QString error;
        QVERIFY2(WriteReportPdf(Compose(h), path, &error), qPrintable(error));
        const QString text = PdfText(path);
        QCOMPARE(text.count(QLatin1Char('\f')), 2);
        const QStringList expected = {QStringLiteral("特定非営利活動法人 そらまめ子ども食堂"),
                                      QStringLiteral("前繰越金額"),
                                      QStringLiteral("前ﾍﾟｰｼﾞ繰越金額"),
                                      QStringLiteral("ページ 1/2"),
                                      QStringLiteral("ページ 2/2"),
                                      QStringLiteral("正会員受取会費"),
                                      QStringLiteral("印刷日 2024年11月5日"),
                                      h.LedgerPrintTotals[2]};
        for (const QString& s : expected)
            QVERIFY2(text.contains(s), qPrintable(s));
    }

    // Only page 2 of the journal is printed, through Qt's own PDF printer. There must be one form
    // feed, and no "ページ 1" text from the first page.
    void printerPrintsThePageRange() {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("range.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        QString error;
        QVERIFY(PrintReportPages(printer, Compose(printfixture::Journal(65)), 2, 2, &error));
        const QString text = PdfText(path);
        QCOMPARE(text.count(QLatin1Char('\f')), 1);
        QVERIFY(text.contains(QStringLiteral("ページ 2")));
        QVERIFY(!text.contains(QStringLiteral("ページ 1")));
    }

    // Each case prints pages 1 to 3 on a FailingPrinter. It checks the returned flag and the exact
    // error: empty on success, page 2 named for NewPage, and the job that could not be sent for
    // End.
    void aFailedPrintJobIsReported() {
        const ReportDocument doc = Compose(printfixture::Journal(65)); // three pages
        struct Case {
            FailingPrinter::Failure failure;
            bool printed;
            QString error;
        };
        const Case cases[] = {
            {FailingPrinter::Failure::None, true, QString()},
            {FailingPrinter::Failure::NewPage, false,
             QStringLiteral("印刷できませんでした（2ページ目）")},
            {FailingPrinter::Failure::End, false,
             QStringLiteral("印刷できませんでした（印刷ジョブを送れません）")},
        };
        for (const Case& c : cases) {
            FailingPrinter printer(c.failure);
            QString error;
            QCOMPARE(PrintReportPages(printer, doc, 1, 3, &error), c.printed);
            QCOMPARE(error, c.error);
        }
    }

    // Two lines too long for a 200-wide box at x = 100: the first with alignment 0, the second
    // with 2. The page is rendered onto a white 700 × 500 image so the ink can be checked against
    // the box edges.
    void longSingleLineIsCutAtItsBox() {
        PageComposer pc;
        pc.DrawTextGo(100, 100, false, QStringLiteral("寄附金収入寄附金収入"), 0, 50, 200, 0);
        pc.DrawTextGo(100, 300, false, QStringLiteral("12345678901234567890"), 2, 50, 200, 0);
        pc.EndDoc();
        const ReportDocument doc = pc.takeDocument();
        QImage image(700, 500, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter p(&image);
            RenderPage(p, doc, 0);
        }
        // True when any pixel in the rectangle is darker than mid grey (below 128).
        auto inkBetween = [&](int x0, int x1, int y0, int y1) {
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    if (qGray(image.pixel(x, y)) < 128)
                        return true;
            return false;
        };
        // Page coordinates are offset by the renderer's margins, so the box edges in the image are
        // the margins plus the coordinates given to DrawTextGo.
        const int boxLeft = kMarginLeft + 100;
        const int boxRight = boxLeft + 200;
        const int top = kMarginTop;
        QVERIFY(inkBetween(boxLeft, boxRight, top + 90, top + 160));
        // The bands checked for absent ink are taller than the bands checked for present ink, so
        // overflow near a line's top or bottom is still caught.
        QVERIFY(!inkBetween(boxRight + 1, 700, top + 80, top + 170));
        // Right-aligned: the start of the text is cut on the left.
        QVERIFY(inkBetween(boxLeft, boxRight, top + 290, top + 360));
        QVERIFY(!inkBetween(0, boxLeft - 1, top + 280, top + 370));
    }

    // Each layout is composed, checked for its page count, written as a PDF, and read back. Its
    // form feeds must match the page count, and its text must contain the layout's telling string.
    // PDFs go to SORAMAME_PRINT_SHOTS when it is set; otherwise they go to a temporary folder that
    // is removed.
    void everyLayoutRendersToPdf() {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed");
        QTemporaryDir tmp;
        const QString shots = qEnvironmentVariable("SORAMAME_PRINT_SHOTS");
        const QDir dir(shots.isEmpty() ? tmp.path() : shots);
        struct Report {
            QString name;
            HandOver hand;
            int pages;
            QString title;
        };
        const QVector<Report> reports = {
            {QStringLiteral("ledger"), printfixture::Ledger(25), 2,
             QStringLiteral("前ﾍﾟｰｼﾞ繰越金額")},
            {QStringLiteral("slip-transfer"), printfixture::Slip(1), 1, QStringLiteral("振替伝票")},
            {QStringLiteral("slip-receipt"), printfixture::Slip(2), 1, QStringLiteral("入金伝票")},
            {QStringLiteral("journal"), printfixture::Journal(35), 2,
             QStringLiteral("期間 2024年04月01日")},
            {QStringLiteral("annual-list"), printfixture::AnnualList(30), 2,
             QStringLiteral("期間 (年間)")},
            {QStringLiteral("aggregation"), printfixture::AggregationList(9), 2,
             QStringLiteral("期間 (2024年4月度)")},
            {QStringLiteral("by-account-summary"), printfixture::ByAccount(true, 6), 1,
             QStringLiteral("科目別一覧表")},
            {QStringLiteral("by-account-list"), printfixture::ByAccount(false, 30), 2,
             QStringLiteral("伝No")},
            {QStringLiteral("trial-balance"), printfixture::TrialBalance(12), 1,
             QStringLiteral("残高試算表")},
            {QStringLiteral("monthly-bs"), printfixture::Monthly(1), 1,
             QStringLiteral("貸借対照表")},
            {QStringLiteral("monthly-is"), printfixture::Monthly(2), 1,
             QStringLiteral("収支計算書")},
        };
        for (const Report& r : reports) {
            const QString path = dir.filePath(r.name + QStringLiteral(".pdf"));
            const ReportDocument doc = Compose(r.hand);
            QCOMPARE(doc.pageCount(), r.pages);
            QString error;
            QVERIFY2(WriteReportPdf(doc, path, &error), qPrintable(r.name + error));
            const QString text = PdfText(path);
            QCOMPARE(text.count(QLatin1Char('\f')), r.pages);
            QVERIFY2(text.contains(r.title), qPrintable(r.name));
        }
    }
};

QTEST_MAIN(PrintPreviewTest)
#include "print_preview_test.moc"
