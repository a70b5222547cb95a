/*
 * The print preview window, the widget that draws its page, and a helper that runs long outputs on
 * another thread. ShowPrintPreview builds a shared PageSource, lets it find pages on the window's
 * thread for a short time, then opens PrintPreviewWindow modally. The window composes only the
 * page in view into PageView. If the count is not complete, a finder thread keeps counting while a
 * timer passes the growing count to pager_. Printing and PDF saving go through RunWithProgress.
 * The finder holds a pointer to the window's stop_ flag, so stopFinding must end the thread before
 * the window is destroyed.
 */
#include "printing/forms/printpreview.h"

#include "books/core/context.h"
#include "printing/core/compose.h"
#include "printing/core/pagesource.h"
#include "printing/forms/pagerenderer.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QScrollArea>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace sora {

namespace {
constexpr double kZoomStep = 1.25;
constexpr double kMaxScale = 1.0; // one screen pixel per 0.1 mm
// At this scale a page 2100 units wide is drawn 105 pixels wide.
constexpr double kMinScale = 0.05;
constexpr int kPaperGap = 10; // pixels of background around the paper
} // namespace

namespace {
// How long the window's thread may find pages before the preview opens (a ledger of a year
// needs a few milliseconds); the rest are found on another thread.
constexpr int kFindOnShowMs = 100;
} // namespace

void ShowPrintPreview(QWidget* parent, AppContext& ctx) {
    // Static, so it outlives every PageSource that composes with it, on this thread or on the
    // finder thread.
    static const FontTextMeasurer measurer;
    ComposeOptions options;
    options.measurer = &measurer;
    auto source = std::make_shared<PageSource>(ctx, options);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Finds pages with no stop flag until the deadline passes. If every page is found by then,
    // counted() holds and the window starts no finder thread.
    source->Count(-1, nullptr, QDeadlineTimer(kFindOnShowMs));
    QApplication::restoreOverrideCursor();

    // exec blocks until the dialog closes; the window's destructor then stops any finder that is
    // still running.
    PrintPreviewWindow window(source, ctx.prompter(), parent);
    window.setWindowState(Qt::WindowMaximized);
    window.exec();
}

bool RunWithProgress(QWidget* parent, const QString& title,
                     const std::function<bool(const PageProgress&)>& work) {
    // These are written on the work thread through progress and read by the timer on this thread,
    // so they are atomic.
    std::atomic_int done = 0;
    std::atomic_int total = 0;
    std::atomic_bool cancel = false;
    bool result = false;
    // After the user cancels, the next call from the work returns false and the work is expected
    // to stop.
    const PageProgress progress = [&](int d, int t) {
        done = d;
        total = t;
        return !cancel;
    };
    // The thread captures these locals by reference, so they must outlive it; wait() below
    // guarantees that.
    QThread* thread = QThread::create([&]() { result = work(progress); });
    QProgressDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setCancelButtonText(QStringLiteral("中止"));
    dialog.setMinimumDuration(400);
    // With both off, setValue(total) neither hides nor resets the dialog while the loop is still
    // running.
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setLabelText(QStringLiteral("準備しています…"));
    // A range of 0..0 shows a busy bar until the first progress report gives a total.
    dialog.setRange(0, 0);
    QObject::connect(&dialog, &QProgressDialog::canceled, [&]() { cancel = true; });
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&]() {
        // total stays 0 until the work first reports. For done 3 and total 12 the label reads "3 /
        // 12 ページ".
        if (total > 0) {
            dialog.setRange(0, total);
            dialog.setValue(done);
            dialog.setLabelText(QStringLiteral("%1 / %2 ページ").arg(int(done)).arg(int(total)));
        }
    });
    // The local loop keeps the dialog and timer responsive. It is connected to finished before
    // start, so a quick finish cannot be missed.
    QEventLoop loop;
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    timer.start(100);
    thread->start();
    loop.exec();
    // finished can arrive before run() has fully returned; waiting makes sure result is final
    // before it is read and the thread is deleted.
    thread->wait();
    delete thread;
    return result;
}

PageView::PageView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

// A null source sets index_ to -1, which paperPixels treats as nothing to show. The resize is
// needed because the scroll area does not resize its widget, so the widget's own size sets the
// scroll range.
void PageView::setPage(const PageSource* source, const Page& page, int index) {
    source_ = source;
    page_ = page;
    index_ = source ? index : -1;
    updateGeometry();
    resize(sizeHint());
    update();
}

void PageView::setScale(double pixelsPerUnit) {
    scale_ = pixelsPerUnit;
    updateGeometry();
    resize(sizeHint());
    update();
}

// Paper size in 0.1 mm times the scale, truncated: 2100 × 0.25 gives 525 pixels.
QSize PageView::paperPixels() const {
    if (!source_ || index_ < 0)
        return QSize(0, 0);
    const PageSetup& setup = page_.setup;
    return QSize(int(setup.width() * scale_), int(setup.height() * scale_));
}

// Adds a gap on each side, so 525 becomes 545. With no page the hint is just the 20×20 of gaps.
QSize PageView::sizeHint() const {
    return paperPixels() + QSize(2 * kPaperGap, 2 * kPaperGap);
}

void PageView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Dark));
    const QSize paper = paperPixels();
    if (paper.isEmpty())
        return;
    // Centres the paper when the view is wider than the paper, and never places it closer than
    // kPaperGap to the left edge.
    const int left = std::max((width() - paper.width()) / 2, kPaperGap);
    const QRect paperRect(QPoint(left, kPaperGap), paper);
    painter.fillRect(paperRect, Qt::white);
    painter.setPen(Qt::black);
    // Shrinking by one pixel keeps the border's right and bottom lines inside paperRect.
    painter.drawRect(paperRect.adjusted(0, 0, -1, -1));
    painter.setClipRect(paperRect);
    // After the translate and scale, RenderPage sees 0.1 mm units with the origin at the paper's
    // corner, as it requires.
    painter.translate(paperRect.topLeft());
    painter.scale(scale_, scale_);
    RenderPage(painter, *source_, page_, index_);
}

// Wraps an already composed document in a PageSource.
PrintPreviewWindow::PrintPreviewWindow(ReportDocument doc, Prompter& prompter, QWidget* parent)
    : PrintPreviewWindow(std::make_shared<PageSource>(std::move(doc)), prompter, parent) {}

PrintPreviewWindow::PrintPreviewWindow(std::shared_ptr<PageSource> source, Prompter& prompter,
                                       QWidget* parent)
    : QDialog(parent), source_(std::move(source)), prompter_(prompter) {
    source_->Count(1); // the first page (a short report: all of it)
    setWindowTitle(source_->caption());
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);

    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->setMovable(false);
    QStyle* st = style();
    // SP_CustomBase serves as the "no icon" value, giving a text-only button.
    auto add = [&](const QString& name, const QString& text, QStyle::StandardPixmap icon,
                   void (PrintPreviewWindow::*slot)()) {
        QAction* action = icon == QStyle::SP_CustomBase
                              ? bar->addAction(text)
                              : bar->addAction(st->standardIcon(icon), text);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    printAction_ = add(QStringLiteral("PrintBtn"), QStringLiteral("印刷"), QStyle::SP_CustomBase,
                       &PrintPreviewWindow::PrintClick);
    zoomOutAction_ = add(QStringLiteral("ZoomOutBtn"), QStringLiteral("縮小"),
                         QStyle::SP_CustomBase, &PrintPreviewWindow::ZoomOutClick);
    firstAction_ = add(QStringLiteral("FirstPageBtn"), QStringLiteral("先頭"),
                       QStyle::SP_MediaSkipBackward, &PrintPreviewWindow::FirstPageBtnClick);
    priorAction_ = add(QStringLiteral("PriorPageBtn"), QStringLiteral("前"),
                       QStyle::SP_MediaSeekBackward, &PrintPreviewWindow::PriorPageBtnClick);
    indicator_ = new QLineEdit(bar);
    indicator_->setObjectName(QStringLiteral("AdvEdit1"));
    indicator_->setReadOnly(true);
    indicator_->setFrame(false);
    indicator_->setAlignment(Qt::AlignCenter);
    indicator_->setFocusPolicy(Qt::NoFocus);
    QFont indicatorFont(FontFamilyFor(kPGothicFace));
    indicatorFont.setPixelSize(15);
    indicator_->setFont(indicatorFont);
    QPalette pal = indicator_->palette();
    pal.setColor(QPalette::Text, QColor(128, 0, 128));
    indicator_->setPalette(pal);
    indicator_->setFixedWidth(80);
    bar->addWidget(indicator_);
    nextAction_ = add(QStringLiteral("NextPageBtn"), QStringLiteral("次"),
                      QStyle::SP_MediaSeekForward, &PrintPreviewWindow::NextPageBtnClick);
    lastAction_ = add(QStringLiteral("LastPageBtn"), QStringLiteral("最後"),
                      QStyle::SP_MediaSkipForward, &PrintPreviewWindow::LastPageBtnClick);
    zoomInAction_ = add(QStringLiteral("ZoomInBtn"), QStringLiteral("拡大"), QStyle::SP_CustomBase,
                        &PrintPreviewWindow::ZoomInClick);
    bar->addSeparator();
    pdfAction_ = add(QStringLiteral("PdfSaveBtn"), QStringLiteral("PDF保存"), QStyle::SP_CustomBase,
                     &PrintPreviewWindow::PdfSaveClick);
    QAction* close = bar->addAction(QStringLiteral("閉じる"));
    close->setObjectName(QStringLiteral("CloseBtn"));
    connect(close, &QAction::triggered, this, &QDialog::reject);

    // No parent is given here; setWidget below reparents the view to the scroll area, which then
    // owns it.
    view_ = new PageView;
    scroll_ = new QScrollArea(this);
    scroll_->setWidget(view_);
    scroll_->setAlignment(Qt::AlignCenter);
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setBackgroundRole(QPalette::Dark);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(scroll_, 1);

    // When Count(1) found no page, printing and saving are disabled here, and PrintClick and
    // PdfSaveClick also return early.
    const bool hasPages = source_->knownPages() > 0;
    printAction_->setEnabled(hasPages);
    pdfAction_->setEnabled(hasPages);
    pager_.SetPageCount(source_->knownPages());
    // counted() tells the pager whether more pages may still be found.
    pager_.SetFoundPages(source_->knownPages(), source_->counted());
    resize(900, 700);
    showCurrentPage();

    if (!source_->counted()) {
        // The pages ahead are found on another thread; the count fills in as they are.
        std::shared_ptr<PageSource> found = source_;
        std::atomic_bool* stop = &stop_;
        finder_ = QThread::create([found, stop]() { found->Count(-1, stop); });
        foundTimer_ = new QTimer(this);
        connect(foundTimer_, &QTimer::timeout, this, &PrintPreviewWindow::updateFound);
        // finished also triggers an update, so the final count arrives without waiting for the
        // next 200 ms tick.
        connect(finder_, &QThread::finished, this, &PrintPreviewWindow::updateFound);
        foundTimer_->start(200);
        finder_->start();
    }
}

PrintPreviewWindow::~PrintPreviewWindow() {
    stopFinding();
}

// Raises the flag, waits for Count to see it and return, then deletes the thread. finder_ becomes
// null, so later calls do nothing.
void PrintPreviewWindow::stopFinding() {
    if (!finder_)
        return;
    stop_ = true;
    finder_->wait();
    delete finder_;
    finder_ = nullptr;
    if (foundTimer_)
        foundTimer_->stop();
}

void PrintPreviewWindow::updateFound() {
    const bool all = source_->counted();
    const int before = pager_.pageCount();
    pager_.SetFoundPages(source_->knownPages(), all);
    // The finder is stopped only once it has finished, so the wait inside stopFinding never blocks
    // the window.
    if (all && finder_ && finder_->isFinished())
        stopFinding();
    // the page number shows the count
    if (source_->pageNumbers() && before != pager_.pageCount())
        view_->update();
    PageHyojiCon();
}

double PrintPreviewWindow::zoom() const {
    return view_->scale();
}

// Copies the pager's state into the buttons and the indicator after every page move or count
// change.
void PrintPreviewWindow::PageHyojiCon() {
    firstAction_->setEnabled(pager_.firstEnabled());
    priorAction_->setEnabled(pager_.priorEnabled());
    nextAction_->setEnabled(pager_.nextEnabled());
    lastAction_->setEnabled(pager_.lastEnabled());
    indicator_->setText(pager_.indicator());
}

// current() is 1-based and 0 means there is no page. Only the shown page is composed. The fit is
// recomputed because each page may have its own paper size.
void PrintPreviewWindow::showCurrentPage() {
    if (pager_.current() > 0) {
        const int index = pager_.current() - 1;
        view_->setPage(source_.get(), source_->ComposePage(index), index);
    }
    if (fit_)
        applyScale(fitScale());
    PageHyojiCon();
}

void PrintPreviewWindow::FirstPageBtnClick() {
    pager_.First();
    showCurrentPage();
}

void PrintPreviewWindow::PriorPageBtnClick() {
    pager_.Prior();
    showCurrentPage();
}

void PrintPreviewWindow::NextPageBtnClick() {
    pager_.Next();
    showCurrentPage();
}

void PrintPreviewWindow::LastPageBtnClick() {
    pager_.Last();
    showCurrentPage();
}

double PrintPreviewWindow::fitScale() const {
    if (pager_.current() < 1)
        return view_->scale();
    const PageSetup setup = view_->pageSetup();
    const QSize area = scroll_->viewport()->size() - QSize(2 * kPaperGap, 2 * kPaperGap);
    const double sx = double(std::max(area.width(), 1)) / setup.width();
    const double sy = double(std::max(area.height(), 1)) / setup.height();
    return std::clamp(std::min(sx, sy), kMinScale, kMaxScale);
}

// Zooming in from 0.9 would give 1.125, which is clamped to 1.0.
void PrintPreviewWindow::applyScale(double scale) {
    view_->setScale(std::clamp(scale, kMinScale, kMaxScale));
}

void PrintPreviewWindow::ZoomInClick() {
    // A manual zoom ends fitting; after it, resizes and page changes keep the chosen scale.
    fit_ = false;
    applyScale(zoom() * kZoomStep);
}

void PrintPreviewWindow::ZoomOutClick() {
    fit_ = false;
    applyScale(zoom() / kZoomStep);
}

void PrintPreviewWindow::PrintClick() {
    if (source_->knownPages() == 0)
        return;
    // the dialog offers the range of all pages
    if (!source_->counted()) {
        RunWithProgress(this, QStringLiteral("印刷"),
                        [this](const PageProgress&) { return source_->Count(); });
        updateFound();
    }
    const int count = source_->knownPages();
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setMinMax(1, count);
    // The range fields start at the current page, while "all pages" is the preselected choice.
    dialog.setFromTo(pager_.current(), pager_.current());
    dialog.setPrintRange(QAbstractPrintDialog::AllPages);
    if (dialog.exec() != QDialog::Accepted)
        return;
    int from = 1;
    int to = count;
    // With "current page" on page 3, from and to are both 3. Any choice other than a page range or
    // the current page prints 1..count.
    if (printer.printRange() == QPrinter::PageRange) {
        from = printer.fromPage();
        to = printer.toPage();
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        from = to = pager_.current();
    }
    QString error;
    const bool printed =
        RunWithProgress(this, QStringLiteral("印刷"), [&](const PageProgress& progress) {
            return PrintReportPages(printer, *source_, from, to, &error, progress);
        });
    // An empty error means the user cancelled, so no message is shown.
    if (!printed && !error.isEmpty())
        prompter_.message(error, QStringLiteral("確認"));
}

void PrintPreviewWindow::PdfSaveClick() {
    if (source_->knownPages() == 0)
        return;
    const QString suggested = QDir::home().filePath(source_->caption() + QStringLiteral(".pdf"));
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("PDF保存"), suggested,
                                                QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty())
        return;
    // "report" becomes "report.pdf", while "report.PDF" is kept as typed.
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    SavePdf(path);
}

bool PrintPreviewWindow::SavePdf(const QString& path) {
    QString error;
    const bool saved =
        RunWithProgress(this, QStringLiteral("PDF保存"), [&](const PageProgress& progress) {
            return WriteReportPdf(*source_, path, &error, progress);
        });
    // As with printing, a cancel leaves error empty and shows no message.
    if (!saved && !error.isEmpty())
        prompter_.message(error, QStringLiteral("確認"));
    return saved;
}

void PrintPreviewWindow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_PageDown:
        NextPageBtnClick();
        return;
    case Qt::Key_PageUp:
        PriorPageBtnClick();
        return;
    case Qt::Key_Home:
        FirstPageBtnClick();
        return;
    case Qt::Key_End:
        LastPageBtnClick();
        return;
    case Qt::Key_Plus:
        ZoomInClick();
        return;
    case Qt::Key_Minus:
        ZoomOutClick();
        return;
    // Other keys go to QDialog, so Escape still closes the preview.
    default:
        QDialog::keyPressEvent(event);
    }
}

void PrintPreviewWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The viewport's real size is known only after layout, so the fit is redone on every resize.
    if (fit_)
        applyScale(fitScale());
}

void PrintPreviewWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The fit computed in the constructor used the size from before the window was shown and
    // maximized; it is redone once the window is on screen.
    if (fit_)
        applyScale(fitScale());
}

} // namespace sora
