#include "printing/forms/pagerenderer.h"

#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace sora {

namespace {

constexpr double kUnitsPerInch = 254.0;

QFont FontFor(const QString& face, int pixelSize) {
    QFont font(FontFamilyFor(face));
    font.setPixelSize(std::max(pixelSize, 1));
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    return font;
}

QColor FillColour(bool grey) {
    return grey ? QColor(212, 208, 200) : QColor(Qt::white);
}

void DrawOpOn(QPainter& p, const DrawOp& op) {
    switch (op.kind) {
    case DrawOp::Kind::Line: {
        QPen pen(Qt::black, op.pen);
        pen.setCapStyle(Qt::SquareCap);
        p.setPen(pen);
        p.drawLine(op.line);
        break;
    }
    case DrawOp::Kind::Rect: {
        QPen pen(Qt::black, op.pen);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        p.setBrush(FillColour(op.fill));
        p.drawRect(QRectF(op.box));
        break;
    }
    case DrawOp::Kind::Text: {
        p.setPen(op.colour < 0 ? QColor(Qt::black) : QColor::fromRgb(QRgb(op.colour)));
        QFont font = FontFor(op.face, op.fontHeight);
        font.setBold(op.bold);
        font.setItalic(op.italic);
        font.setUnderline(op.underline);
        p.setFont(font);
        Qt::Alignment align = Qt::AlignLeft;
        if (op.align == Align::Center)
            align = Qt::AlignHCenter;
        else if (op.align == Align::Right)
            align = Qt::AlignRight;
        const QRectF box(op.box);
        if (op.clipped) {
            // Cut at the box's sides; above and below, leave room for the glyphs.
            p.save();
            p.setClipRect(
                QRectF(box.left(), box.top() - box.height(), box.width(), box.height() * 3),
                Qt::IntersectClip);
        }
        p.drawText(box, int(align) | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, op.text);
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

int FontTextMeasurer::textWidth(const QString& text, const QString& face, int h) const {
    // Measured at a large size and scaled, so that hinting at small sizes does not round it.
    constexpr int kSize = 1000;
    if (!metrics_ || face != face_) {
        metrics_.emplace(FontFor(face, kSize));
        face_ = face;
    }
    return int(std::ceil(metrics_->horizontalAdvance(text) * h / kSize));
}

QPageLayout PageLayoutFor(const PageSetup& setup) {
    const QPageSize size(setup.paper == PaperSize::A4 ? QPageSize::A4 : QPageSize::JisB5);
    return QPageLayout(size, setup.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

void RenderPage(QPainter& painter, const ReportDocument& doc, int index) {
    if (index < 0 || index >= doc.pageCount())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.translate(kMarginLeft, kMarginTop);
    for (const DrawOp& op : PageOpsForView(doc, index))
        DrawOpOn(painter, op);
    painter.restore();
}

bool WriteReportPdf(const ReportDocument& doc, const QString& path, QString* error) {
    if (doc.isEmpty()) {
        SetError(error, QStringLiteral("印刷するページがありません"));
        return false;
    }
    QPdfWriter writer(path);
    writer.setResolution(int(kUnitsPerInch));
    writer.setCreator(QStringLiteral("ソラマメ会計"));
    writer.setTitle(doc.caption);
    writer.setPageLayout(PageLayoutFor(doc.pages.first().setup));
    QPainter painter;
    if (!painter.begin(&writer)) {
        SetError(error, QStringLiteral("PDFファイルを作成できません: ") + path);
        return false;
    }
    for (int i = 0; i < doc.pageCount(); ++i) {
        if (i > 0) {
            writer.setPageLayout(PageLayoutFor(doc.pages[i].setup));
            if (!writer.newPage()) {
                painter.end();
                SetError(error, QStringLiteral("PDFファイルを書き込めません: ") + path);
                return false;
            }
        }
        RenderPage(painter, doc, i);
    }
    if (!painter.end() || QFileInfo(path).size() == 0) {
        SetError(error, QStringLiteral("PDFファイルを書き込めません: ") + path);
        return false;
    }
    return true;
}

bool PrintReportPages(QPrinter& printer, const ReportDocument& doc, int from, int to,
                      QString* error) {
    from = std::max(from, 1);
    to = std::min(to, doc.pageCount());
    if (from > to) {
        SetError(error, QStringLiteral("印刷するページがありません"));
        return false;
    }
    printer.setFullPage(true);
    printer.setDocName(doc.caption);
    printer.setPageLayout(PageLayoutFor(doc.pages[from - 1].setup));
    QPainter painter;
    if (!painter.begin(&printer)) {
        SetError(error, QStringLiteral("印刷を開始できません"));
        return false;
    }
    for (int p = from; p <= to; ++p) {
        if (p > from) {
            printer.setPageLayout(PageLayoutFor(doc.pages[p - 1].setup));
            if (!printer.newPage() || printer.printerState() == QPrinter::Error) {
                printer.abort();
                painter.end();
                SetError(error, QStringLiteral("印刷できませんでした（%1ページ目）").arg(p));
                return false;
            }
        }
        painter.resetTransform();
        const double scale = printer.resolution() / kUnitsPerInch;
        painter.scale(scale, scale);
        RenderPage(painter, doc, p - 1);
    }
    // The job reaches the printer (or its file) only when the painter ends.
    const bool ended = painter.end();
    if (!ended || printer.printerState() == QPrinter::Error ||
        printer.printerState() == QPrinter::Aborted) {
        SetError(error, QStringLiteral("印刷できませんでした（印刷ジョブを送れません）"));
        return false;
    }
    return true;
}

} // namespace sora
