/*
 * Paints the about artwork into a pixmap of any size: a gradient background, a ruled notebook
 * page, a leaf-shaped padlock on it, and the product name with a motto. Every position and size is
 * a fraction of the area, so the same drawing serves the dialog's 410 × 266 picture and its 64 ×
 * 64 icon. Each helper changes the painter's pen and brush and leaves them set, so each one sets
 * what it needs first.
 */
#include "ui/uaboutpicture.h"
#include "lockleaf_version.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

const QColor DeepGreen(0x1f, 0x5e, 0x3a);
const QColor LeafGreen(0x3f, 0xa3, 0x5c);
const QColor PaleGreen(0xdc, 0xf2, 0xe0);
const QColor Paper(0xfb, 0xfa, 0xf4);
const QColor Ink(0x2b, 0x3a, 0x33);

void DrawBackground(QPainter& p, const QRectF& area) {
    QLinearGradient sky(area.topLeft(), area.bottomRight());
    sky.setColorAt(0.0, PaleGreen);
    sky.setColorAt(1.0, QColor(0xa8, 0xd8, 0xb4));
    p.fillRect(area, sky);
    // Faint diagonal veins give the background a little texture.
    p.setPen(QPen(QColor(255, 255, 255, 70), 2));
    // Lines start one height to the left of the area and rise at 45°, so the whole area is
    // crossed; there is one every 28 pixels.
    for (qreal x = -area.height(); x < area.width(); x += 28)
        p.drawLine(QPointF(x, area.height()), QPointF(x + area.height(), 0));
}

void DrawPage(QPainter& p, const QRectF& page) {
    p.setPen(Qt::NoPen);
    // The translucent shadow is drawn first, 5 right and 6 down, so the page covers all of it but
    // an edge.
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawRoundedRect(page.translated(5, 6), 8, 8);
    p.setBrush(Paper);
    p.setPen(QPen(DeepGreen, 2));
    p.drawRoundedRect(page, 8, 8);
    p.setPen(QPen(QColor(0x9c, 0xc4, 0xa6), 1.5));
    // Rules every 18 pixels, starting 34 below the top and kept 16 in from both sides.
    for (qreal y = page.top() + 34; y < page.bottom() - 12; y += 18)
        p.drawLine(QPointF(page.left() + 16, y), QPointF(page.right() - 16, y));
    // Rings of the notebook's binding along the left edge.
    p.setPen(QPen(Ink, 3));
    p.setBrush(Qt::NoBrush);
    for (qreal y = page.top() + 20; y < page.bottom() - 10; y += 26)
        p.drawArc(QRectF(page.left() - 9, y, 18, 12), 30 * 16, 300 * 16);
}

QPainterPath LeafPath(const QRectF& box) {
    QPainterPath leaf;
    const QPointF tip(box.center().x(), box.top());
    const QPointF base(box.center().x(), box.bottom());
    leaf.moveTo(base);
    // Two mirrored cubics run from base to tip and back; control points 15% beyond the sides make
    // the leaf bulge wider than its box.
    leaf.cubicTo(QPointF(box.left() - box.width() * 0.15, box.bottom() - box.height() * 0.35),
                 QPointF(box.left() + box.width() * 0.1, box.top() + box.height() * 0.15), tip);
    leaf.cubicTo(QPointF(box.right() - box.width() * 0.1, box.top() + box.height() * 0.15),
                 QPointF(box.right() + box.width() * 0.15, box.bottom() - box.height() * 0.35), base);
    return leaf;
}

void DrawLeafLock(QPainter& p, const QRectF& box) {
    // Shackle of the padlock above the leaf body.
    const QRectF shackle(box.center().x() - box.width() * 0.24, box.top() - box.height() * 0.02, box.width() * 0.48,
                         box.height() * 0.5);
    p.setPen(QPen(QColor(0x6b, 0x75, 0x70), box.width() * 0.09, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // The upper half of the ellipse; the legs hang 12% of the height below its middle and are
    // partly covered by the body drawn next.
    p.drawArc(shackle, 0, 180 * 16);
    p.drawLine(QPointF(shackle.left(), shackle.center().y()),
               QPointF(shackle.left(), shackle.center().y() + box.height() * 0.12));
    p.drawLine(QPointF(shackle.right(), shackle.center().y()),
               QPointF(shackle.right(), shackle.center().y() + box.height() * 0.12));

    const QRectF body(box.left(), box.top() + box.height() * 0.22, box.width(), box.height() * 0.78);
    // The light spot sits up and to the left of the body's centre and fades to deep green over one
    // body width.
    QRadialGradient shine(body.center() - QPointF(body.width() * 0.2, body.height() * 0.2), body.width());
    shine.setColorAt(0.0, LeafGreen.lighter(130));
    shine.setColorAt(1.0, DeepGreen);
    p.setPen(QPen(DeepGreen.darker(130), 2.5));
    p.setBrush(shine);
    p.drawPath(LeafPath(body));

    // Mid-rib and veins of the leaf.
    const qreal cx = body.center().x();
    p.setPen(QPen(QColor(255, 255, 255, 150), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(cx, body.top() + body.height() * 0.12), QPointF(cx, body.bottom() - 4));
    p.setPen(QPen(QColor(255, 255, 255, 110), 1.8, Qt::SolidLine, Qt::RoundCap));
    for (int i = 1; i <= 3; ++i) {
        // Three vein pairs at 38%, 56% and 74% of the body's height, each wider than the last and
        // rising 12% of the height towards the sides.
        const qreal y = body.top() + body.height() * (0.2 + 0.18 * i);
        const qreal spread = body.width() * (0.18 + 0.04 * i);
        p.drawLine(QPointF(cx, y), QPointF(cx - spread, y - body.height() * 0.12));
        p.drawLine(QPointF(cx, y), QPointF(cx + spread, y - body.height() * 0.12));
    }

    // Keyhole.
    const QPointF hole(cx, body.top() + body.height() * 0.52);
    const qreal r = body.width() * 0.085;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x12, 0x2e, 0x1e));
    p.drawEllipse(hole, r, r);
    QPainterPath slot;
    slot.moveTo(hole + QPointF(-r * 0.55, r * 0.3));
    slot.lineTo(hole + QPointF(r * 0.55, r * 0.3));
    // The slot widens from 0.55 to 0.8 radius on each side and reaches 2.6 radii below the hole's
    // centre.
    slot.lineTo(hole + QPointF(r * 0.8, r * 2.6));
    slot.lineTo(hole + QPointF(-r * 0.8, r * 2.6));
    slot.closeSubpath();
    p.drawPath(slot);
}

// The largest font of the family, up to maxPixels high, in which text fits the given width.
QFont FittingFont(const QString& text, qreal width, int maxPixels, bool bold, bool italic) {
    QFont font(QStringLiteral("Sans Serif"));
    font.setBold(bold);
    font.setItalic(italic);
    // Tries sizes from maxPixels down; if none fits, the last one tried, 7 pixels, is kept, and
    // for maxPixels of 6 or less no pixel size is set at all.
    for (int pixels = maxPixels; pixels > 6; --pixels) {
        font.setPixelSize(pixels);
        if (QFontMetricsF(font).horizontalAdvance(text) <= width)
            break;
    }
    return font;
}

void DrawName(QPainter& p, const QRectF& area) {
    const QString name = QStringLiteral(LOCKLEAF_PRODUCT_NAME);
    const QString motto = QStringLiteral("your notes, under lock and leaf");
    p.setFont(FittingFont(name, area.width(), static_cast<int>(area.height() * 0.34), true, false));
    p.setPen(DeepGreen);
    // The name sits on the bottom of the top 60% of the area and the motto starts 62% down,
    // leaving a gap between them.
    p.drawText(area.adjusted(0, 0, 0, -area.height() * 0.4), Qt::AlignLeft | Qt::AlignBottom, name);
    p.setFont(FittingFont(motto, area.width(), static_cast<int>(area.height() * 0.15), false, true));
    p.setPen(Ink);
    p.drawText(area.adjusted(2, area.height() * 0.62, 0, 0), Qt::AlignLeft | Qt::AlignTop, motto);
}

} // namespace

QPixmap DrawAboutPicture(QSize size) {
    QPixmap picture(size);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF area(0, 0, size.width(), size.height());
    DrawBackground(p, area);
    const qreal w = area.width();
    const qreal h = area.height();
    // For 410 × 266 the page is about 148 × 213 at (25, 27) and the name area about 205 × 96,
    // giving the name at most 32 pixels and the motto 14.
    DrawPage(p, QRectF(w * 0.06, h * 0.1, w * 0.36, h * 0.8));
    DrawLeafLock(p, QRectF(w * 0.14, h * 0.2, w * 0.2, h * 0.6));
    DrawName(p, QRectF(w * 0.47, h * 0.3, w * 0.5, h * 0.36));
    return picture;
}
