/*
 * Draws composed pages with QPainter, writes them to PDF or a printer, and measures text with the
 * installed fonts. All drawing is in 0.1 mm units: 254 units per inch, the PDF writer set to that
 * resolution, the printer painter scaled to it, and RenderOps shifting the origin by the page
 * margins. Text operations go through DrawGlyphs, which places cached glyphs itself, and fall back
 * to QPainter::drawText when it refuses them. Fonts, glyphs and measured advances are cached per
 * thread, each thread keeping its own. The output functions compose one page at a time from a
 * PageSource, set that page's paper before drawing it, and report cancellation as failure with an
 * empty error text.
 */
#include "printing/forms/pagerenderer.h"

#include "printing/core/pagesource.h"

#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRawFont>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

namespace sora {

namespace {

// 25.4 mm make 254 tenths of a millimetre.
constexpr double kUnitsPerInch = 254.0;

QFont FontFor(const QString& face, int pixelSize) {
    QFont font(FontFamilyFor(face));
    // The pixel size is the font height in page units, since the painter draws in 0.1 mm, and it
    // is at least 1 for heights of 0 or below. Hinting and kerning are off, so advances depend
    // neither on the pixel grid nor on neighbouring letters.
    font.setPixelSize(std::max(pixelSize, 1));
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    return font;
}

// The fonts of the texts drawn on this thread, by face, size and style: a report draws in a few.
const QFont& CachedFont(const DrawOp& op) {
    struct Key {
        QString face;
        int size;
        int style;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            // The style takes the three bits below the size multiplied by 8, so size and style do
            // not overlap in the integer part of the hash.
            return qHash(k.face) ^ size_t(k.size * 8 + k.style);
        }
    };
    thread_local std::unordered_map<Key, QFont, KeyHash> fonts;
    // The style bits are 1 for bold, 2 for italic and 4 for underline.
    const Key key{op.face, op.fontHeight,
                  int(op.bold) | int(op.italic) << 1 | int(op.underline) << 2};
    auto it = fonts.find(key);
    if (it == fonts.end()) {
        // Once more than 256 fonts are held, the whole cache is dropped and refilled on demand; a
        // returned reference stays valid until a later call clears it.
        if (fonts.size() > 256)
            fonts.clear();
        QFont font = FontFor(op.face, op.fontHeight);
        font.setBold(op.bold);
        font.setItalic(op.italic);
        font.setUnderline(op.underline);
        it = fonts.emplace(key, font).first;
    }
    return it->second;
}

// The glyphs of a font by character, with their advances: plain texts are drawn from these
// without laying the text out again (no marks, surrogates or characters the font lacks).
struct FontGlyphs {
    // ascent is read once; DrawGlyphs places each baseline that far below the box top.
    explicit FontGlyphs(const QFont& font) : raw(QRawFont::fromFont(font)), ascent(raw.ascent()) {}
    struct Glyph {
        quint32 index = 0; // 0: the font has no glyph of its own for the character
        qreal advance = 0;
    };
    QRawFont raw;
    qreal ascent;
    // Filled lazily, missing glyphs included, so each character is looked up in the font only once
    // per face and height.
    QHash<char16_t, Glyph> glyphs;
};

FontGlyphs& GlyphsOf(const QFont& font, const DrawOp& op) {
    thread_local std::unordered_map<QString, std::unique_ptr<FontGlyphs>> faces;
    // Keyed by face and height only: DrawGlyphs turns styled text away before reaching here, so
    // only plain fonts are stored.
    const QString key = op.face + QLatin1Char('/') + QString::number(op.fontHeight);
    auto it = faces.find(key);
    if (it == faces.end()) {
        if (faces.size() > 256)
            faces.clear();
        it = faces.emplace(key, std::make_unique<FontGlyphs>(font)).first;
    }
    return *it->second;
}

// Draws a plain single-line text from the font's glyphs; false (nothing drawn) when the text needs
// the font's own layout.
bool DrawGlyphs(QPainter& p, const DrawOp& op, const QFont& font) {
    if (op.bold || op.italic || op.underline)
        return false;
    FontGlyphs& f = GlyphsOf(font, op);
    if (!f.raw.isValid())
        return false;
    QVector<quint32> indexes;
    QVector<QPointF> positions;
    indexes.reserve(op.text.size());
    positions.reserve(op.text.size());
    qreal x = 0;
    for (QChar c : op.text) {
        // Characters whose shape or width may depend on their neighbours, as well as controls and
        // format characters, need the font's own layout.
        if (c.isSurrogate() || c.isMark() || c.unicode() < 0x20 ||
            c.category() == QChar::Other_Format)
            return false;
        auto it = f.glyphs.constFind(c.unicode());
        if (it == f.glyphs.constEnd()) {
            FontGlyphs::Glyph g;
            const QChar ch = c;
            int n = 1;
            // A failed lookup, a character mapped to more than one glyph, or glyph 0 is stored as
            // index 0, so that character falls back to drawText each time without asking the font
            // again.
            if (f.raw.glyphIndexesForChars(&ch, 1, &g.index, &n) && n == 1 && g.index != 0) {
                QPointF advance;
                f.raw.advancesForGlyphIndexes(&g.index, &advance, 1);
                g.advance = advance.x();
            } else {
                g.index = 0;
            }
            it = f.glyphs.insert(c.unicode(), g);
        }
        if (it->index == 0)
            return false;
        indexes.append(it->index);
        positions.append(QPointF(x, 0));
        x += it->advance;
    }
    const QRectF box(op.box);
    qreal left = box.left();
    // x now holds the text's full advance. Centred text shifts by half the spare width and
    // right-aligned text by all of it; a text wider than its box gets a negative shift and
    // overhangs.
    if (op.align == Align::Center)
        left += (box.width() - x) / 2;
    else if (op.align == Align::Right)
        left += box.width() - x;
    QGlyphRun run;
    run.setRawFont(f.raw);
    run.setGlyphIndexes(indexes);
    run.setPositions(positions);
    // The baseline is the box top plus the ascent, so the text hangs from the top of its box, as
    // with the fallback's AlignTop.
    p.drawGlyphRun(QPointF(left, box.top() + f.ascent), run);
    return true;
}

QColor FillColour(bool grey) {
    return grey ? QColor(212, 208, 200) : QColor(Qt::white);
}

void DrawOpOn(QPainter& p, const DrawOp& op) {
    switch (op.kind) {
    case DrawOp::Kind::Line: {
        QPen pen(Qt::black, op.pen);
        // Square caps extend each end by half the pen width, so ruled lines that meet at a corner
        // close it.
        pen.setCapStyle(Qt::SquareCap);
        p.setPen(pen);
        p.drawLine(op.line);
        break;
    }
    case DrawOp::Kind::Rect: {
        QPen pen(Qt::black, op.pen);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        // Unfilled rectangles are painted white, covering anything drawn under them earlier.
        p.setBrush(FillColour(op.fill));
        p.drawRect(QRectF(op.box));
        break;
    }
    case DrawOp::Kind::Text: {
        // colour is 0xRRGGBB, or -1 for black.
        p.setPen(op.colour < 0 ? QColor(Qt::black) : QColor::fromRgb(QRgb(op.colour)));
        const QFont& font = CachedFont(op);
        Qt::Alignment align = Qt::AlignLeft;
        if (op.align == Align::Center)
            align = Qt::AlignHCenter;
        else if (op.align == Align::Right)
            align = Qt::AlignRight;
        const QRectF box(op.box);
        if (op.clipped) {
            // Cut at the box's sides; above and below, leave room for the glyphs.
            p.save();
            // The clip is three heights tall, starting one height above the top, so ascenders and
            // descenders are kept and only the sides cut; save and restore remove the clip for the
            // next operation.
            p.setClipRect(
                QRectF(box.left(), box.top() - box.height(), box.width(), box.height() * 3),
                Qt::IntersectClip);
        }
        if (!DrawGlyphs(p, op, font)) {
            p.setFont(font);
            // TextDontClip is set because any clipping wanted comes from the clip rectangle above.
            p.drawText(box, int(align) | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip,
                       op.text);
        }
        if (op.clipped)
            p.restore();
        break;
    }
    }
}

void SetError(QString* error, const QString& text) {
    if (error)
        *error = text;
}

} // namespace

QString FontFamilyFor(const QString& face) {
    // The empty face and the Gothic face share one family; a face with no mapping here goes to
    // QFont unchanged.
    if (face.isEmpty() || face == kGothicFace)
        return QStringLiteral("IPAGothic");
    if (face == kPGothicFace)
        return QStringLiteral("IPAPGothic");
    // the Mincho faces of the document pages
    if (face == QStringLiteral("ＭＳ 明朝"))
        return QStringLiteral("IPAMincho");
    if (face == QStringLiteral("ＭＳ Ｐ明朝"))
        return QStringLiteral("IPAPMincho");
    return face;
}

namespace {

// Measured at a large size and scaled, so that hinting at small sizes does not round it.
constexpr int kMeasureSize = 1000;

// A face's metrics and the advances of the characters measured in it so far (one per thread).
struct FaceMetrics {
    explicit FaceMetrics(const QString& face) : metrics(FontFor(face, kMeasureSize)) {}
    QFontMetricsF metrics;
    QHash<char16_t, qreal> advances;
};

FaceMetrics& MetricsOf(const QString& face) {
    thread_local std::unordered_map<QString, std::unique_ptr<FaceMetrics>> faces;
    thread_local const QString* lastFace = nullptr;
    thread_local FaceMetrics* last = nullptr;
    // The face used last is kept as a shortcut. Both pointers point into map nodes, which stay in
    // place when the map grows, and no entry is ever erased here.
    if (last && *lastFace == face)
        return *last;
    auto it = faces.find(face);
    if (it == faces.end())
        it = faces.emplace(face, std::make_unique<FaceMetrics>(face)).first;
    lastFace = &it->first;
    last = it->second.get();
    return *last;
}

// Characters whose advance does not depend on their neighbours: not a surrogate, a mark, a
// control or a format character.
bool StandsAlone(QChar c) {
    // Below U+0300, only the C0 controls and DEL are refused, without looking up the category.
    if (c.unicode() < 0x0300)
        return c.unicode() >= 0x20 && c.unicode() != 0x7F;
    if (c.isSurrogate() || c.isMark())
        return false;
    const QChar::Category cat = c.category();
    return cat != QChar::Other_Control && cat != QChar::Other_Format;
}

} // namespace

int FontTextMeasurer::textWidth(const QString& text, const QString& face, int h) const {
    FaceMetrics& m = MetricsOf(face);
    qreal advance = 0;
    for (QChar c : text) {
        // One such character sends the whole text through LaidOutWidth, since its width there
        // depends on the surrounding text.
        if (!StandsAlone(c))
            return LaidOutWidth(text, face, h);
        auto it = m.advances.constFind(c.unicode());
        if (it == m.advances.constEnd()) {
            // Once more than 65536 advances are held, the cache is dropped and refilled.
            if (m.advances.size() > 65536)
                m.advances.clear();
            it = m.advances.insert(c.unicode(), m.metrics.horizontalAdvance(c));
        }
        advance += *it;
    }
    // The sum is scaled down from the 1000-pixel size and rounded up: three characters with
    // advance 500 at h 40 give 1500 × 40 / 1000 = 60.
    return int(std::ceil(advance * h / kMeasureSize));
}

int FontTextMeasurer::LaidOutWidth(const QString& text, const QString& face, int h) {
    return int(std::ceil(MetricsOf(face).metrics.horizontalAdvance(text) * h / kMeasureSize));
}

QPageLayout PageLayoutFor(const PageSetup& setup) {
    const QPageSize size(setup.paper == PaperSize::A4 ? QPageSize::A4 : QPageSize::JisB5);
    // The layout has no margins; RenderOps adds them as a translation, so the page origin is the
    // paper corner.
    return QPageLayout(size, setup.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

namespace {

void RenderOps(QPainter& painter, const QVector<DrawOp>& ops) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // The operations' origin is the printable area, kMarginLeft and kMarginTop from the paper
    // corner; save and restore give the caller its transform back.
    painter.translate(kMarginLeft, kMarginTop);
    for (const DrawOp& op : ops)
        DrawOpOn(painter, op);
    painter.restore();
}

} // namespace

void RenderPage(QPainter& painter, const ReportDocument& doc, int index) {
    if (index < 0 || index >= doc.pageCount())
        return;
    // The page number comes from PageOpsForView, counted against the document's page count.
    RenderOps(painter, PageOpsForView(doc, index));
}

void RenderPage(QPainter& painter, const PageSource& source, const Page& page, int index) {
    RenderOps(painter, source.ViewOps(page, index));
}

bool WriteReportPdf(PageSource& source, const QString& path, QString* error,
                    const PageProgress& progress) {
    // All pages are found first, so the loop knows the count and the page numbers print the final
    // total.
    source.Count();
    const int count = source.knownPages();
    if (count == 0) {
        SetError(error, QStringLiteral("印刷するページがありません"));
        return false;
    }
    const QString cannotWrite = QStringLiteral("PDFファイルを書き込めません: ") + path;
    // QSaveFile writes to a temporary file and replaces path only on commit, so a cancelled or
    // failed export leaves any existing file at path as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        SetError(error, QStringLiteral("PDFファイルを作成できません: ") + path);
        return false;
    }
    // The first page is composed before the writer exists, so its paper can be set before anything
    // is drawn.
    Page page = source.ComposePage(0);
    QPdfWriter writer(&file);
    // At 254 dots per inch one device unit is 0.1 mm, the unit of the operations, so no scaling is
    // needed.
    writer.setResolution(int(kUnitsPerInch));
    writer.setCreator(QStringLiteral("ソラマメ会計"));
    writer.setTitle(source.caption());
    writer.setPageLayout(PageLayoutFor(page.setup));
    QPainter painter;
    if (!painter.begin(&writer)) {
        file.cancelWriting();
        SetError(error, QStringLiteral("PDFファイルを作成できません: ") + path);
        return false;
    }
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            page = source.ComposePage(i);
            // Each later page's layout is set before newPage, so pages of different paper or
            // orientation each get their own.
            writer.setPageLayout(PageLayoutFor(page.setup));
            if (!writer.newPage()) {
                painter.end();
                file.cancelWriting();
                SetError(error, cannotWrite);
                return false;
            }
        }
        RenderPage(painter, source, page, i);
        if (progress && !progress(i + 1, count)) {
            painter.end();
            file.cancelWriting();
            // A cancel through progress returns false with an empty error text, which tells it
            // apart from a write failure.
            SetError(error, QString());
            return false;
        }
    }
    // An empty file counts as a failure even when the painter ended without an error.
    if (!painter.end() || file.size() == 0 || !file.commit()) {
        SetError(error, cannotWrite);
        return false;
    }
    return true;
}

bool WriteReportPdf(const ReportDocument& doc, const QString& path, QString* error) {
    // The source holds a copy of the document and is counted from the start.
    PageSource source(doc);
    return WriteReportPdf(source, path, error);
}

bool PrintReportPages(QPrinter& printer, PageSource& source, int from, int to, QString* error,
                      const PageProgress& progress) {
    // Pages are found only as far as to, unless the page numbers below need the whole count. A
    // range past the end is cut: from 0 to 5 over a 3-page report prints pages 1 to 3.
    source.Count(to);
    from = std::max(from, 1);
    to = std::min(to, source.knownPages());
    if (from > to) {
        SetError(error, QStringLiteral("印刷するページがありません"));
        return false;
    }
    // the page numbers print the whole count
    if (source.pageNumbers())
        source.Count();
    Page page = source.ComposePage(from - 1);
    // With the full page, the painter's origin is the paper corner, and RenderOps adds the margins
    // itself.
    printer.setFullPage(true);
    printer.setDocName(source.caption());
    printer.setPageLayout(PageLayoutFor(page.setup));
    QPainter painter;
    if (!painter.begin(&printer)) {
        SetError(error, QStringLiteral("印刷を開始できません"));
        return false;
    }
    for (int p = from; p <= to; ++p) {
        if (p > from) {
            page = source.ComposePage(p - 1);
            printer.setPageLayout(PageLayoutFor(page.setup));
            if (!printer.newPage() || printer.printerState() == QPrinter::Error) {
                printer.abort();
                painter.end();
                // The error names the page that could not be started.
                SetError(error, QStringLiteral("印刷できませんでした（%1ページ目）").arg(p));
                return false;
            }
        }
        // The transform is rebuilt for every page, so the scale is applied once and never on top
        // of an earlier page's. At 600 dpi, for example, one unit becomes 600 / 254 ≈ 2.36 device
        // pixels.
        painter.resetTransform();
        const double scale = printer.resolution() / kUnitsPerInch;
        painter.scale(scale, scale);
        RenderPage(painter, source, page, p - 1);
        // Progress counts within the range: page from is 1 of to − from + 1.
        if (progress && !progress(p - from + 1, to - from + 1)) {
            printer.abort();
            painter.end();
            SetError(error, QString());
            return false;
        }
    }
    // The job reaches the printer (or its file) only when the painter ends.
    const bool ended = painter.end();
    // A printer left in the error or aborted state after the painter ends also counts as a
    // failure.
    if (!ended || printer.printerState() == QPrinter::Error ||
        printer.printerState() == QPrinter::Aborted) {
        SetError(error, QStringLiteral("印刷できませんでした（印刷ジョブを送れません）"));
        return false;
    }
    return true;
}

bool PrintReportPages(QPrinter& printer, const ReportDocument& doc, int from, int to,
                      QString* error) {
    PageSource source(doc);
    return PrintReportPages(printer, source, from, to, error);
}

} // namespace sora
