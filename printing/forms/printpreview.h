#pragma once
// The print preview "印刷プレビュー": shows a composed report page by page, with the page buttons
// and indicator, zoom, printing through the system's print dialog and saving as PDF.

#include "printing/core/page.h"
#include "printing/core/pager.h"
#include "printing/forms/pagerenderer.h"

#include <QDialog>

#include <atomic>
#include <functional>
#include <memory>

class QAction;
class QLineEdit;
class QScrollArea;
class QThread;
class QTimer;

namespace sora {

class AppContext;
class Prompter;

class PageSource;

// Shows the report the hand-over values describe in the preview, modally: its first page at
// once, the others composed when they are shown.
void ShowPrintPreview(QWidget* parent, AppContext& ctx);

// Runs work on another thread while a progress dialog over parent shows its pages done of all
// and offers to cancel (the progress then answers false); the dialog appears only when the work
// takes more than a moment. Returns what work returned.
bool RunWithProgress(QWidget* parent, const QString& title,
                     const std::function<bool(const PageProgress&)>& work);

// One page drawn at a scale (pixels per 0.1 mm) on white paper.
class PageView : public QWidget {
    Q_OBJECT
public:
    explicit PageView(QWidget* parent = nullptr);
    // Shows page index of source (composed by the caller); nullptr source: nothing.
    void setPage(const PageSource* source, const Page& page, int index);
    void setScale(double pixelsPerUnit);
    double scale() const { return scale_; }
    const PageSetup& pageSetup() const { return page_.setup; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSize paperPixels() const;

    const PageSource* source_ = nullptr;
    Page page_;
    int index_ = -1;
    double scale_ = 0.25;
};

class PrintPreviewWindow : public QDialog {
    Q_OBJECT
public:
    // The pages of source; those not found yet are found on another thread.
    PrintPreviewWindow(std::shared_ptr<PageSource> source, Prompter& prompter,
                       QWidget* parent = nullptr);
    PrintPreviewWindow(ReportDocument doc, Prompter& prompter, QWidget* parent = nullptr);
    ~PrintPreviewWindow() override;

    const PageSource& source() const { return *source_; }
    const PreviewPager& pager() const { return pager_; }
    // Pixels per 0.1 mm of the page on screen.
    double zoom() const;
    // Whether the zoom follows the window so that the whole page stays in view.
    bool fitsPage() const { return fit_; }

public Q_SLOTS:
    void FirstPageBtnClick();
    void PriorPageBtnClick();
    void NextPageBtnClick();
    void LastPageBtnClick();
    void ZoomInClick();
    void ZoomOutClick();
    void PrintClick();
    void PdfSaveClick();
    // Writes the document to path; reports a failure through the prompter.
    bool SavePdf(const QString& path);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void PageHyojiCon();
    void showCurrentPage();
    double fitScale() const;
    void applyScale(double scale);
    // Takes the count of pages found so far; stops the finding once all are found.
    void updateFound();
    void stopFinding();

    std::shared_ptr<PageSource> source_;
    Prompter& prompter_;
    QThread* finder_ = nullptr;
    QTimer* foundTimer_ = nullptr;
    std::atomic_bool stop_ = false;
    PreviewPager pager_;
    bool fit_ = true;
    QScrollArea* scroll_ = nullptr;
    PageView* view_ = nullptr;
    QAction* printAction_ = nullptr;
    QAction* pdfAction_ = nullptr;
    QAction* firstAction_ = nullptr;
    QAction* priorAction_ = nullptr;
    QAction* nextAction_ = nullptr;
    QAction* lastAction_ = nullptr;
    QAction* zoomInAction_ = nullptr;
    QAction* zoomOutAction_ = nullptr;
    QLineEdit* indicator_ = nullptr;
};

} // namespace sora
