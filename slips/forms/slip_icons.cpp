/*
 * Draws the slip form's button icons with QPainter on a 48-unit grid. SlipIconOf paints the chosen
 * picture twice, into a 48x48 pixmap and into a 96x96 pixmap with device pixel ratio 2, and puts
 * both into one QIcon so high-density screens get the sharper one. Each Draw function paints only
 * into that logical 48x48 space and keeps no state between calls.
 */
#include "slips/forms/slip_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace sora {

namespace {

constexpr int kSize = 48;

void DrawTrash(QPainter& p) {
    const QColor body(0x5b, 0x7f, 0x9e);
    // A slip sticking out of the bin.
    p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1.5));
    p.setBrush(QColor(0xff, 0xfb, 0xe8));
    p.save();
    // The slip rectangle is drawn around its own centre, so translating to (26, 12) and then
    // rotating 14 degrees tilts it about that point. save and restore keep this transform from
    // reaching the lid and the bin.
    p.translate(26, 12);
    p.rotate(14);
    p.drawRect(QRectF(-7, -8, 14, 16));
    p.drawLine(QPointF(-4, -3), QPointF(4, -3));
    p.drawLine(QPointF(-4, 1), QPointF(4, 1));
    p.restore();
    // Lid and handle.
    p.setPen(QPen(body.darker(130), 2));
    p.setBrush(body.lighter(120));
    p.drawRoundedRect(QRectF(8, 15, 32, 5), 2, 2);
    p.drawLine(QPointF(20, 15), QPointF(20, 12));
    p.drawLine(QPointF(20, 12), QPointF(28, 12));
    p.drawLine(QPointF(28, 12), QPointF(28, 15));
    // Bin.
    QPainterPath bin;
    // The bin narrows downward, from x 11..37 at its top to x 14..34 at its bottom.
    bin.moveTo(11, 21);
    bin.lineTo(37, 21);
    bin.lineTo(34, 43);
    bin.lineTo(14, 43);
    bin.closeSubpath();
    p.setBrush(body);
    p.drawPath(bin);
    p.setPen(QPen(body.lighter(160), 2));
    for (int x : {18, 24, 30})
        p.drawLine(QPointF(x, 25), QPointF(x, 39));
}

void DrawPrint(QPainter& p) {
    const QColor body(0x4a, 0x55, 0x68);
    // The sheet in the feeder.
    p.setPen(QPen(QColor(0x90, 0x90, 0x90), 1.5));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(14, 5, 20, 14));
    // Printer body.
    p.setPen(QPen(body.darker(140), 2));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(5, 17, 38, 17), 4, 4);
    p.setBrush(QColor(0x7c, 0xd9, 0x5a));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(35, 21, 4, 4));
    // The printed sheet coming out.
    p.setPen(QPen(QColor(0x90, 0x90, 0x90), 1.5));
    p.setBrush(Qt::white);
    // The output sheet is drawn after the body, so it covers the lower part of the printer.
    p.drawRect(QRectF(12, 28, 24, 16));
    p.setPen(QPen(QColor(0x3b, 0x6e, 0xc9), 1.5));
    for (int y : {33, 37, 41})
        p.drawLine(QPointF(16, y), QPointF(32, y));
}

void DrawSave(QPainter& p) {
    const QColor body(0x2f, 0x6d, 0xb5);
    QPainterPath disk;
    disk.moveTo(6, 6);
    disk.lineTo(36, 6);
    disk.lineTo(42, 12);
    disk.lineTo(42, 42);
    disk.lineTo(6, 42);
    disk.closeSubpath();
    p.setPen(QPen(body.darker(140), 2));
    p.setBrush(body);
    p.drawPath(disk);
    // Shutter and label.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xd8, 0xde, 0xe6));
    p.drawRect(QRectF(13, 7, 20, 12));
    p.setBrush(body.darker(120));
    p.drawRect(QRectF(26, 9, 5, 8));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(11, 25, 26, 15), 2, 2);
    p.setPen(QPen(QColor(0xc0, 0x30, 0x30), 1.5));
    p.drawLine(QPointF(14, 30), QPointF(34, 30));
    p.setPen(QPen(QColor(0xa0, 0xa0, 0xa0), 1.2));
    p.drawLine(QPointF(14, 35), QPointF(34, 35));
}

} // namespace

QIcon SlipIconOf(SlipIcon icon) {
    QIcon result;
    for (const qreal ratio : {1.0, 2.0}) {
        // Multiplying the size by the ratio gives 96x96 device pixels for ratio 2;
        // setDevicePixelRatio lets the painter keep addressing the pixmap in 48 logical units.
        QPixmap pm(QSize(kSize, kSize) * ratio);
        pm.setDevicePixelRatio(ratio);
        // A new QPixmap's content is undefined, so it is filled transparent before drawing.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        switch (icon) {
        case SlipIcon::Trash:
            DrawTrash(p);
            break;
        case SlipIcon::Print:
            DrawPrint(p);
            break;
        case SlipIcon::Save:
            DrawSave(p);
            break;
        }
        // The painter is ended before addPixmap, so the drawing is complete when the pixmap is
        // added to the icon.
        p.end();
        result.addPixmap(pm);
    }
    return result;
}

} // namespace sora
