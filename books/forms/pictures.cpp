/*
 * Draws the program's pictures into pixmaps with QPainter alone. DrawPicture makes a transparent
 * pixmap sized for the device pixel ratio and scales the painter so that a 64 x 64 grid fills it.
 * It then calls the one Draw function that belongs to the chosen Picture. Those functions build
 * each picture from shared helpers: a soft shadow, a sheet, ruled lines, coins, a block arrow and
 * a gear. The helpers set the pen and brush they need, so they do not rely on what the caller left
 * on the painter. Every coordinate here is in grid units.
 */
#include "books/forms/pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace sora {

namespace {

// Every picture is drawn on a 64 x 64 grid and scaled.
constexpr qreal kGrid = 64.0;

// QColor::darker divides the brightness by f/100, so the default of 130 gives 1.3 times darker and
// 140 gives 1.4 times darker.
QColor Darker(const QColor& c, int f = 130) {
    return c.darker(f);
}

// A radial fade from black at alpha 60 in the centre to fully transparent at half the rectangle's
// width, filling the ellipse of the rectangle. For a flat 52 x 10 shadow the radius is 26, so the
// top and bottom edges, only 5 from the centre, still have about alpha 48 and stay visible; only
// the ends fade out.
void SoftShadow(QPainter& p, const QRectF& r) {
    QRadialGradient g(r.center(), r.width() / 2);
    g.setColorAt(0, QColor(0, 0, 0, 60));
    g.setColorAt(1, QColor(0, 0, 0, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(r);
}

// A sheet of paper with a coloured frame and a title band.
void Sheet(QPainter& p, const QRectF& r, const QColor& paper, const QColor& ink, bool band) {
    // The dark copy is offset by (1.2, 1.6) and drawn first, so the paper drawn over it leaves
    // only a thin shadow along the lower and right edges.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawRoundedRect(r.translated(1.2, 1.6), 2, 2);
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, paper.lighter(104));
    g.setColorAt(1, paper.darker(104));
    p.setBrush(g);
    p.setPen(QPen(ink, 1.2));
    p.drawRoundedRect(r, 2, 2);
    if (band) {
        // The band is inset 3 on the left, top and right and is 6 high, so on a slip it covers 3
        // to 9 below the top edge.
        QRectF b(r.left() + 3, r.top() + 3, r.width() - 6, 6);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawRect(b);
    }
}

// Horizontal lines from y1 down to y2, one every step. The 0.01 slack keeps the line at y2 when
// the repeated additions overshoot it slightly. Rows 27 to 47 at step 4 give six lines: 27, 31,
// 35, 39, 43 and 47. A step of zero or less never ends the loop.
void RuledLines(QPainter& p, qreal x1, qreal x2, qreal y1, qreal y2, qreal step, const QColor& c) {
    p.setPen(QPen(c, 0.8));
    for (qreal y = y1; y <= y2 + 0.01; y += step)
        p.drawLine(QPointF(x1, y), QPointF(x2, y));
}

void Coin(QPainter& p, const QPointF& centre, qreal rx, qreal ry, bool top) {
    const QColor rim(184, 134, 11);
    // Edge of the coin.
    p.setPen(QPen(rim, 1.0));
    p.setBrush(QColor(214, 160, 30));
    p.drawEllipse(QRectF(centre.x() - rx, centre.y() - ry + 2.2, 2 * rx, 2 * ry));
    QLinearGradient g(centre.x() - rx, centre.y() - ry, centre.x() + rx, centre.y() + ry);
    g.setColorAt(0, QColor(255, 236, 140));
    g.setColorAt(0.5, QColor(244, 200, 60));
    g.setColorAt(1, QColor(212, 158, 28));
    p.setBrush(g);
    p.drawEllipse(QRectF(centre.x() - rx, centre.y() - ry, 2 * rx, 2 * ry));
    // Only the coin passed top = true gets the inner ring and the yen sign; lower coins in a stack
    // are mostly covered anyway.
    if (top) {
        p.setPen(QPen(rim, 0.9));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(
            QRectF(centre.x() - rx + 2.5, centre.y() - ry + 1.4, 2 * rx - 5, 2 * ry - 2.8));
        // A yen sign on the face.
        QPen pen(QColor(150, 100, 0), 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        const qreal cx = centre.x(), cy = centre.y();
        // Two strokes meet at (cx, cy - 0.2) to form the V, a stem runs down to cy + 3.2, and two
        // short crossbars sit at cy + 0.6 and cy + 2.0.
        p.drawLine(QPointF(cx - 2.6, cy - 3.0), QPointF(cx, cy - 0.2));
        p.drawLine(QPointF(cx + 2.6, cy - 3.0), QPointF(cx, cy - 0.2));
        p.drawLine(QPointF(cx, cy - 0.2), QPointF(cx, cy + 3.2));
        p.drawLine(QPointF(cx - 2.2, cy + 0.6), QPointF(cx + 2.2, cy + 0.6));
        p.drawLine(QPointF(cx - 2.2, cy + 2.0), QPointF(cx + 2.2, cy + 2.0));
    }
}

void CoinStack(QPainter& p, const QPointF& base, int coins) {
    for (int i = 0; i < coins; ++i)
        Coin(p, QPointF(base.x(), base.y() - i * 4.2), 10.5, 5.0, i == coins - 1);
}

// A thick arrow from `from` to `to`.
void BlockArrow(QPainter& p, const QPointF& from, const QPointF& to, qreal width,
                const QColor& fill) {
    // The arrow is built lying along +x from the origin, with the length of from-to, and is then
    // moved to `from` and turned into place. QLineF::angle counts counter-clockwise while
    // QPainter::rotate turns clockwise on screen, hence the minus sign. The head is 1.9 widths
    // long and 2.3 widths tall. With width 4.2 that gives a shaft 4.2 thick and a head 7.98 long
    // and 9.66 tall. The line (46,44) to (17,44) has angle 180, so the arrow points left.
    const QLineF line(from, to);
    const qreal len = line.length();
    const qreal head = width * 1.9;
    QPainterPath path;
    path.moveTo(0, -width / 2);
    path.lineTo(len - head, -width / 2);
    path.lineTo(len - head, -width * 1.15);
    path.lineTo(len, 0);
    path.lineTo(len - head, width * 1.15);
    path.lineTo(len - head, width / 2);
    path.lineTo(0, width / 2);
    path.closeSubpath();
    // save and restore keep the translation, rotation and pen local to this arrow, so later
    // drawing stays in plain grid units.
    p.save();
    p.translate(from);
    p.rotate(-line.angle());
    p.setPen(QPen(Darker(fill, 140), 1.0));
    QLinearGradient g(0, -width, 0, width);
    g.setColorAt(0, fill.lighter(135));
    g.setColorAt(1, fill);
    p.setBrush(g);
    p.drawPath(path);
    p.restore();
}

void DrawLedger(QPainter& p) {
    SoftShadow(p, QRectF(6, 50, 52, 10));
    // Cover.
    const QColor cover(36, 96, 70);
    p.setPen(QPen(Darker(cover), 1));
    p.setBrush(cover);
    p.drawRoundedRect(QRectF(4, 12, 56, 43), 3, 3);
    // Pages.
    for (int side = 0; side < 2; ++side) {
        const qreal x0 = side == 0 ? 7.5 : 32.5;
        const qreal x1 = side == 0 ? 31.5 : 56.5;
        QPainterPath page;
        if (side == 0) {
            page.moveTo(x0, 15);
            page.quadTo((x0 + x1) / 2, 12, x1, 16);
            page.lineTo(x1, 52);
            page.quadTo((x0 + x1) / 2, 49, x0, 51);
        } else {
            page.moveTo(x0, 16);
            page.quadTo((x0 + x1) / 2, 12, x1, 15);
            page.lineTo(x1, 51);
            page.quadTo((x0 + x1) / 2, 49, x0, 52);
        }
        page.closeSubpath();
        QLinearGradient g(x0, 0, x1, 0);
        // The stops swap with the side, so on both pages the paper is light at the outer edge and
        // darker toward the spine.
        g.setColorAt(side == 0 ? 0 : 1, QColor(255, 253, 243));
        g.setColorAt(side == 0 ? 1 : 0, QColor(232, 226, 205));
        p.setPen(QPen(QColor(170, 160, 130), 0.8));
        p.setBrush(g);
        p.drawPath(page);
        // Column heads, ruled lines and the red amount rules of a ledger.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(196, 226, 206));
        p.drawRect(QRectF(x0 + 2, 19, x1 - x0 - 4, 4));
        RuledLines(p, x0 + 2, x1 - 2, 27, 47, 4, QColor(120, 160, 210));
        p.setPen(QPen(QColor(210, 60, 60), 0.8));
        p.drawLine(QPointF(x1 - 9, 19), QPointF(x1 - 9, 48));
        p.drawLine(QPointF(x1 - 8, 19), QPointF(x1 - 8, 48));
        p.setPen(QPen(QColor(120, 160, 210), 0.7));
        p.drawLine(QPointF(x0 + 7, 19), QPointF(x0 + 7, 48));
    }
    // Spine.
    p.setPen(QPen(QColor(120, 110, 90), 1.2));
    p.drawLine(QPointF(32, 14), QPointF(32, 52));
    // Ribbon marker.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 40, 50));
    QPainterPath ribbon;
    // The ribbon runs from the top of the cover down to 60, past the cover's bottom at 55. The
    // point raised to 57.5 cuts the forked end.
    ribbon.moveTo(44, 14);
    ribbon.lineTo(48, 14);
    ribbon.lineTo(48, 60);
    ribbon.lineTo(46, 57.5);
    ribbon.lineTo(44, 60);
    ribbon.closeSubpath();
    p.drawPath(ribbon);
}

void DrawMaintenance(QPainter& p) {
    SoftShadow(p, QRectF(6, 52, 46, 9));
    // A disk: body, metal shutter and label.
    const QColor body(44, 84, 150);
    QLinearGradient g(6, 8, 50, 56);
    g.setColorAt(0, body.lighter(125));
    g.setColorAt(1, body.darker(115));
    p.setPen(QPen(Darker(body, 150), 1.2));
    p.setBrush(g);
    QPainterPath disk;
    // The path cuts off the top-right corner from (44,8) to (52,16), which gives the disk its
    // clipped corner.
    disk.moveTo(8, 8);
    disk.lineTo(44, 8);
    disk.lineTo(52, 16);
    disk.lineTo(52, 54);
    disk.lineTo(8, 54);
    disk.closeSubpath();
    p.drawPath(disk);
    QLinearGradient metal(16, 8, 40, 24);
    metal.setColorAt(0, QColor(235, 238, 242));
    metal.setColorAt(1, QColor(160, 168, 178));
    p.setPen(QPen(QColor(110, 116, 126), 0.8));
    p.setBrush(metal);
    p.drawRect(QRectF(17, 8, 22, 15));
    p.setBrush(QColor(60, 66, 76));
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(31, 10.5, 5, 10));
    p.setPen(QPen(QColor(190, 196, 206), 0.8));
    p.setBrush(QColor(252, 252, 248));
    p.drawRoundedRect(QRectF(13, 29, 34, 22), 1.5, 1.5);
    RuledLines(p, 16, 44, 36, 48, 4, QColor(150, 170, 205));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(220, 70, 60));
    p.drawRect(QRectF(13, 29, 34, 3.5));
    // A circular arrow on a white disc: copy and renew.
    const QPointF c(47, 46);
    p.setPen(QPen(QColor(255, 255, 255), 1));
    p.setBrush(QColor(255, 255, 255, 235));
    p.drawEllipse(c, 13.5, 13.5);
    const QColor green(40, 150, 70);
    QPen arc(green, 3.6, Qt::SolidLine, Qt::FlatCap);
    p.setPen(arc);
    p.setBrush(Qt::NoBrush);
    const QRectF ring(c.x() - 8.5, c.y() - 8.5, 17, 17);
    // drawArc takes angles in sixteenths of a degree, counted counter-clockwise from three
    // o'clock. The two arcs cover 100° to 250° and 280° to 430°, leaving 30° gaps at 70° to 100°
    // and 250° to 280°.
    p.drawArc(ring, 100 * 16, 150 * 16);
    p.drawArc(ring, 280 * 16, 150 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(green);
    // Each head is a triangle whose base crosses the ring at the arc's start angle, 4.6 to either
    // side, with its third point 5 along the tangent. The y term is negated because screen y grows
    // downward.
    auto head = [&](qreal angleDeg) {
        const qreal a = qDegreesToRadians(angleDeg);
        const QPointF tip(c.x() + 8.5 * std::cos(a), c.y() - 8.5 * std::sin(a));
        const QPointF dir(-std::sin(a), -std::cos(a)); // clockwise tangent on screen
        const QPointF normal(std::cos(a), -std::sin(a));
        QPolygonF tri;
        tri << tip + dir * 5.0 << tip + normal * 4.6 << tip - normal * 4.6;
        p.drawPolygon(tri);
    };
    head(100);
    head(280);
}

// The outline has four points per tooth, evenly spaced. In each group of four, the first two lie
// on rOuter and the next two on rInner, which gives flat-topped teeth with straight flanks. With
// 10 teeth the 40 points lie 9° apart, so each tip, flank and root spans 9°. The rotation, in
// degrees, moves the first point.
void DrawGear(QPainter& p, const QPointF& c, qreal rOuter, qreal rInner, int teeth,
              const QColor& colour, qreal rotation) {
    QPainterPath gear;
    const int steps = teeth * 4;
    for (int i = 0; i < steps; ++i) {
        const qreal a = qDegreesToRadians(rotation + i * 360.0 / steps);
        const qreal r = (i % 4 == 0 || i % 4 == 1) ? rOuter : rInner;
        const QPointF pt(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        if (i == 0)
            gear.moveTo(pt);
        else
            gear.lineTo(pt);
    }
    gear.closeSubpath();
    QPainterPath hole;
    hole.addEllipse(c, rInner * 0.38, rInner * 0.38);
    // Subtracting the hub leaves a real hole, 0.38 of rInner across, so what lies behind the gear
    // shows through. The ring at 0.68 of rInner is drawn only as an outline.
    gear = gear.subtracted(hole);
    // The gradient centre is moved up and left of the gear's centre, so the gear looks lit from
    // the top left.
    QRadialGradient g(c - QPointF(rOuter * 0.3, rOuter * 0.3), rOuter * 1.4);
    g.setColorAt(0, colour.lighter(150));
    g.setColorAt(1, colour.darker(115));
    p.setPen(QPen(colour.darker(170), 1.0));
    p.setBrush(g);
    p.drawPath(gear);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour.darker(140), 0.8));
    p.drawEllipse(c, rInner * 0.68, rInner * 0.68);
}

void DrawSettings(QPainter& p) {
    SoftShadow(p, QRectF(8, 52, 50, 9));
    // A small tree of accounts behind the gears.
    Sheet(p, QRectF(30, 5, 28, 34), QColor(252, 252, 246), QColor(120, 130, 150), false);
    p.setPen(QPen(QColor(110, 120, 140), 0.9));
    p.drawLine(QPointF(35, 11), QPointF(35, 33));
    for (int i = 0; i < 4; ++i) {
        const qreal y = 13 + i * 6.5;
        p.drawLine(QPointF(35, y), QPointF(39, y));
        p.setPen(Qt::NoPen);
        p.setBrush(i == 0 ? QColor(220, 90, 60) : QColor(80, 130, 200));
        p.drawRect(QRectF(40, y - 1.6, 3.2, 3.2));
        p.setBrush(QColor(170, 180, 195));
        p.drawRect(QRectF(45, y - 0.8, 9, 1.6));
        // The nodes are drawn with no pen, so the pen is set again before the next branch line.
        p.setPen(QPen(QColor(110, 120, 140), 0.9));
    }
    // The centres are about 26.1 apart while the radii add up to 30.5, so the small gear, drawn
    // second, overlaps the big one.
    DrawGear(p, QPointF(24, 34), 19, 14.5, 10, QColor(120, 132, 150), 8);
    DrawGear(p, QPointF(46, 48), 11.5, 8.5, 8, QColor(222, 150, 50), 20);
}

// A slip with a title band, debit and credit columns.
void SlipBody(QPainter& p, const QRectF& r, const QColor& paper, const QColor& ink) {
    Sheet(p, r, paper, ink, true);
    // The divider and the ruled lines start 12 below the top, just under the band that ends 9
    // below it, so the two columns begin beneath the title.
    const qreal mid = r.center().x();
    p.setPen(QPen(ink.lighter(130), 0.8));
    p.drawLine(QPointF(mid, r.top() + 12), QPointF(mid, r.bottom() - 3));
    RuledLines(p, r.left() + 3, r.right() - 3, r.top() + 12, r.bottom() - 4, 5, ink.lighter(150));
}

void DrawTransferSlip(QPainter& p) {
    SoftShadow(p, QRectF(6, 52, 52, 9));
    const QColor ink(46, 130, 70);
    SlipBody(p, QRectF(6, 8, 52, 46), QColor(238, 248, 238), ink);
    // Amount strokes in both columns.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 80, 90));
    // Left strokes shrink (14, 11, 8) and right strokes grow (10, 13, 16), rows 10 apart, so the
    // columns do not look copied.
    for (int i = 0; i < 3; ++i) {
        p.drawRect(QRectF(10, 23.5 + i * 10, 14 - i * 3, 1.6));
        p.drawRect(QRectF(36, 23.5 + i * 10, 10 + i * 3, 1.6));
    }
    // Debit and credit exchanging.
    BlockArrow(p, QPointF(18, 33), QPointF(47, 33), 4.2, QColor(235, 140, 30));
    BlockArrow(p, QPointF(46, 44), QPointF(17, 44), 4.2, QColor(60, 120, 200));
}

void DrawCashSlip(QPainter& p, bool in) {
    SoftShadow(p, QRectF(4, 53, 56, 9));
    // `in` picks red for a receipt and blue for a payment, both for the ink and for the paper
    // tint.
    const QColor ink = in ? QColor(196, 54, 54) : QColor(44, 92, 184);
    const QColor paper = in ? QColor(255, 240, 240) : QColor(238, 243, 255);
    // The slip sits at x 22 to 60, which leaves the left side free for the coin stack centred on x
    // 16.
    SlipBody(p, QRectF(22, 6, 38, 44), paper, ink);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 80, 90));
    for (int i = 0; i < 3; ++i)
        p.drawRect(QRectF(44, 21.5 + i * 10, 11 - i * 2, 1.6));
    CoinStack(p, QPointF(16, 52), 4);
    const QColor arrow = in ? QColor(46, 160, 80) : QColor(230, 120, 30);
    // The incoming arrow comes down from the top and stops at 33, above the top coin whose centre
    // is at 39.4. The outgoing arrow rises from the slip.
    if (in)
        BlockArrow(p, QPointF(14, 4), QPointF(14, 33), 5.0, arrow); // coins come in
    else
        BlockArrow(p, QPointF(30, 40), QPointF(30, 10), 5.0, arrow); // coins go out
}

void DrawAggregation(QPainter& p) {
    SoftShadow(p, QRectF(6, 52, 52, 9));
    Sheet(p, QRectF(6, 6, 52, 48), QColor(253, 253, 250), QColor(120, 130, 150), false);
    // Axis and grid.
    RuledLines(p, 14, 52, 14, 46, 8, QColor(215, 222, 232));
    p.setPen(QPen(QColor(90, 100, 115), 1.2));
    p.drawLine(QPointF(13, 12), QPointF(13, 47));
    p.drawLine(QPointF(13, 47), QPointF(53, 47));
    // Bars.
    const qreal heights[] = {14, 22, 17, 29};
    const QColor colours[] = {QColor(70, 130, 210), QColor(60, 170, 100), QColor(70, 130, 210),
                              QColor(60, 170, 100)};
    for (int i = 0; i < 4; ++i) {
        // The bars start at x 17, 26, 35 and 44, are 6 wide and stand on the axis at y 47. Their
        // centres 20, 29, 38 and 47 are the x values of the trend points.
        const QRectF bar(17 + i * 9, 47 - heights[i], 6, heights[i]);
        QLinearGradient g(bar.topLeft(), bar.topRight());
        g.setColorAt(0, colours[i].lighter(130));
        g.setColorAt(1, colours[i]);
        p.setPen(QPen(colours[i].darker(130), 0.8));
        p.setBrush(g);
        p.drawRect(bar);
    }
    // Trend line.
    QPolygonF trend;
    trend << QPointF(20, 30) << QPointF(29, 24) << QPointF(38, 26) << QPointF(47, 14);
    p.setPen(QPen(QColor(214, 64, 50), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(trend);
    p.setPen(QPen(Qt::white, 1.0));
    p.setBrush(QColor(214, 64, 50));
    for (const QPointF& pt : trend)
        p.drawEllipse(pt, 2.2, 2.2);
}

void DrawHelp(QPainter& p) {
    const QRectF disc(3, 3, 58, 58);
    // The gradient is centred up and left of the disc's centre (32,32), so the disc looks lit from
    // the top left.
    QRadialGradient g(QPointF(24, 20), 44);
    g.setColorAt(0, QColor(110, 170, 240));
    g.setColorAt(1, QColor(30, 90, 180));
    p.setPen(QPen(QColor(20, 60, 130), 2));
    p.setBrush(g);
    p.drawEllipse(disc);
    // The question mark.
    QPen pen(Qt::white, 8.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    QPainterPath q;
    q.moveTo(21, 23);
    q.cubicTo(21, 10, 43, 10, 43, 23);
    q.cubicTo(43, 31, 32, 31, 32, 39);
    p.drawPath(q);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(32, 50), 5, 5);
}

} // namespace

QPixmap DrawPicture(Picture picture, int size, qreal devicePixelRatio) {
    // A ratio of zero or less is treated as 1.
    const qreal dpr = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    // The pixmap is sized in device pixels, while the ratio lets the painter work in `size`
    // logical pixels. Size 48 at ratio 1.5 gives 72 x 72 device pixels, and the 0.75 scale maps
    // the 64 grid onto the 48 logical pixels.
    QPixmap pm(qRound(size * dpr), qRound(size * dpr));
    pm.setDevicePixelRatio(dpr);
    // A new QPixmap's contents are undefined, so it is cleared to transparent before drawing. This
    // also keeps the corners outside each picture transparent.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / kGrid, size / kGrid);
    // An enum value not listed here is drawn as nothing, and the pixmap stays transparent.
    switch (picture) {
    case Picture::Ledger:
        DrawLedger(p);
        break;
    case Picture::Maintenance:
        DrawMaintenance(p);
        break;
    case Picture::Settings:
        DrawSettings(p);
        break;
    case Picture::TransferSlip:
        DrawTransferSlip(p);
        break;
    case Picture::CashIn:
        DrawCashSlip(p, true);
        break;
    case Picture::CashOut:
        DrawCashSlip(p, false);
        break;
    case Picture::Aggregation:
        DrawAggregation(p);
        break;
    case Picture::Help:
        DrawHelp(p);
        break;
    }
    // Painting is ended before the pixmap is returned, so the pixmap is no longer held by an
    // active painter.
    p.end();
    return pm;
}

} // namespace sora
