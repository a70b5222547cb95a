#pragma once
// The print preview "印刷プレビュー": shows a composed report page by page, with the page buttons
// and indicator, zoom, printing through the system's print dialog and saving as PDF.

#include "printing/core/page.h"
#include "printing/core/pager.h"

#include <QDialog>

class QAction;
class QLineEdit;
class QScrollArea;

namespace sora {

class AppContext;
class Prompter;

// Composes the report the hand-over values describe and shows it in the preview, modally.
void ShowPrintPreview(QWidget* parent, AppContext& ctx);

// One page drawn at a scale (pixels per 0.1 mm) on white paper.
class PageView : public QWidget {
    Q_OBJECT
public:
    explicit PageView(QWidget* parent = nullptr);
    void setDocument(const ReportDocument* doc);
    void setPage(int index);
    void setScale(double pixelsPerUnit);
    double scale() const { return scale_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSize paperPixels() const;

    const ReportDocument* doc_ = nullptr;
    int index_ = -1;
    double scale_ = 0.25;
};

class PrintPreviewWindow : public QDialog {
    Q_OBJECT
public:
    PrintPreviewWindow(ReportDocument doc, Prompter& prompter, QWidget* parent = nullptr);

    const ReportDocument& document() const { return doc_; }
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

    ReportDocument doc_;
    Prompter& prompter_;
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
