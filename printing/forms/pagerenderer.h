#pragma once
// Drawing composed report pages with QPainter: on the preview, a printer or a PDF file. The
// painter works in tenths of a millimetre with its origin at the paper's top left corner; the
// page's operations are placed inside the margins.

#include "printing/core/page.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QString>

#include <optional>

class QPainter;
class QPrinter;

namespace sora {

// The installed font family for a face the layouts name: "ＭＳ ゴシック" → IPAGothic,
// "ＭＳ Ｐゴシック" → IPAPGothic, "ＭＳ 明朝" → IPAMincho, "ＭＳ Ｐ明朝" → IPAPMincho; other faces
// pass unchanged.
QString FontFamilyFor(const QString& face);

// Text measurement with the installed fonts (needs a QGuiApplication).
class FontTextMeasurer : public TextMeasurer {
public:
    int textWidth(const QString& text, const QString& face, int h) const override;

private:
    // The metrics of the face measured last: a report measures in one face almost always.
    mutable QString face_;
    mutable std::optional<QFontMetricsF> metrics_;
};

// The page layout of a page setup (paper size and orientation, no margins: the margins are
// applied when drawing).
QPageLayout PageLayoutFor(const PageSetup& setup);

// Draws page index (0-based) of doc, with the page number when the document asks for it. The
// painter's coordinates must be 0.1 mm with the origin at the paper's corner.
void RenderPage(QPainter& painter, const ReportDocument& doc, int index);

// Writes every page of doc to a PDF file at 254 dpi (one unit = 0.1 mm), each page with its own
// paper size and orientation, the fonts embedded. Returns false with a message in *error when the
// document has no pages or the file cannot be written.
bool WriteReportPdf(const ReportDocument& doc, const QString& path, QString* error);

// Prints pages from..to (1-based, inclusive) of doc on printer. Returns false with a message in
// *error when the job cannot be started, a page cannot be begun, or the job fails when it ends.
bool PrintReportPages(QPrinter& printer, const ReportDocument& doc, int from, int to,
                      QString* error);

} // namespace sora
