#pragma once
// Drawing composed report pages with QPainter: on the preview, a printer or a PDF file. The
// painter works in tenths of a millimetre with its origin at the paper's top left corner; the
// page's operations are placed inside the margins.

#include "printing/core/page.h"

#include <QPageLayout>
#include <QString>

#include <functional>

class QPainter;
class QPrinter;

namespace sora {

// The installed font family for a face the layouts name: "ＭＳ ゴシック" → IPAGothic,
// "ＭＳ Ｐゴシック" → IPAPGothic, "ＭＳ 明朝" → IPAMincho, "ＭＳ Ｐ明朝" → IPAPMincho; other faces
// pass unchanged.
QString FontFamilyFor(const QString& face);

// Text measurement with the installed fonts (needs a QGuiApplication). Any thread may use one
// measurer: each keeps its own metrics and the advances of the characters it has measured.
class FontTextMeasurer : public TextMeasurer {
public:
    int textWidth(const QString& text, const QString& face, int h) const override;
    // The same through the font's own layout of the whole text (what textWidth sums up from the
    // advances of its characters).
    static int LaidOutWidth(const QString& text, const QString& face, int h);
};

class PageSource;

// Progress of a long output: pages done of all pages to do; false stops the output.
using PageProgress = std::function<bool(int done, int total)>;

// The page layout of a page setup (paper size and orientation, no margins: the margins are
// applied when drawing).
QPageLayout PageLayoutFor(const PageSetup& setup);

// Draws page index (0-based) of doc, with the page number when the document asks for it. The
// painter's coordinates must be 0.1 mm with the origin at the paper's corner.
void RenderPage(QPainter& painter, const ReportDocument& doc, int index);

// Draws a page of source (its index, 0-based) with the page number when the document asks for it.
void RenderPage(QPainter& painter, const PageSource& source, const Page& page, int index);

// Writes every page of source to a PDF file at 254 dpi (one unit = 0.1 mm), each page with its
// own paper size and orientation, the fonts embedded. The pages are composed, drawn and dropped
// one after the other; the file is written under a temporary name beside path and takes path's
// name only when it is complete. Returns false with a message in *error when the document has no
// pages or the file cannot be written, and with an empty *error when progress stopped it; path is
// then left as it was.
bool WriteReportPdf(PageSource& source, const QString& path, QString* error,
                    const PageProgress& progress = {});
bool WriteReportPdf(const ReportDocument& doc, const QString& path, QString* error);

// Prints pages from..to (1-based, inclusive) of source on printer, composing only those. Returns
// false with a message in *error when the job cannot be started, a page cannot be begun, or the
// job fails when it ends, and with an empty *error when progress stopped it (the job is aborted).
bool PrintReportPages(QPrinter& printer, PageSource& source, int from, int to, QString* error,
                      const PageProgress& progress = {});
bool PrintReportPages(QPrinter& printer, const ReportDocument& doc, int from, int to,
                      QString* error);

} // namespace sora
