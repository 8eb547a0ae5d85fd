/*
 * Paints the parts of a device picture, from the case and keybed to knobs, pads and faders,
 * through a QPainter held by reference. Later strokes cover earlier ones, so each control is built
 * from back to front, and a caller draws the case and plates before the controls that sit on them.
 * A keybed travels as a list of Key: evenKeybed can make it, keys paints it, and keyLegends labels
 * it by index. Labels go through text, which gets its font from font. Nothing saves or restores
 * the painter, so pen, brush and font stay as the last call left them.
 */
#include "PictureArtist.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

namespace {

// kLegend prints white-key, button and jack labels, kLegendDim the knob and fader scales, kAccent
// black-key legends, strip dots and the model name.
const QColor kLegend(0xcf, 0xd2, 0xd6);
const QColor kLegendDim(0x8c, 0x90, 0x96);
const QColor kAccent(0x12, 0xcb, 0xc4);

} // namespace

// The painter must already be active and must outlive this object. The hints are set just once, so
// a later begin() on the same painter would reset them.
PictureArtist::PictureArtist(QPainter &painter)
    : m_p(painter)
{
    m_p.setRenderHint(QPainter::Antialiasing);
    m_p.setRenderHint(QPainter::TextAntialiasing);
    m_p.setRenderHint(QPainter::SmoothPixmapTransform);
}

// Bit n of the mask is set when key n is black: 1, 3, 6, 8 and 10, then the same plus 12. Bit 24
// is clear, which makes the closing C white. The pattern ends there, so key must lie between 0 and
// 24.
bool PictureArtist::isBlackKey(int key)
{
    // Same mask the editors use for a keybed that starts at C.
    return (0x54A54A >> key) & 1;
}

// Returns the keys in chromatic order, so the list index is the key number. White keys tile the
// area; black keys overlap them and reach 62% of the depth.
QVector<PictureArtist::Key> PictureArtist::evenKeybed(const QRectF &area, int keyCount)
{
    int whites = 0;
    for (int k = 0; k < keyCount; ++k)
        whites += isBlackKey(k) ? 0 : 1;
    // The white keys have to be counted first, because they alone share the width: 25 keys have 15
    // whites, so an area 300 wide gives w = 20.
    const qreal w = area.width() / whites;
    const qreal blackWidth = w * 0.6;
    const qreal blackHeight = area.height() * 0.62;

    QVector<Key> result;
    int white = 0;
    for (int k = 0; k < keyCount; ++k) {
        if (isBlackKey(k)) {
            // At a black key, white counts the white keys to its left, so this is the seam it
            // straddles. With w = 20 from x = 0, key 1 is centred on 20 and spans 14 to 26.
            const qreal boundary = area.left() + white * w;
            result.append({QRectF(boundary - blackWidth / 2, area.top(), blackWidth, blackHeight), true});
        } else {
            result.append({QRectF(area.left() + white * w, area.top(), w, area.height()), false});
            ++white;
        }
    }
    return result;
}

void PictureArtist::body(const QRectF &rect, qreal radius)
{
    QLinearGradient grad(rect.topLeft(), rect.bottomLeft());
    grad.setColorAt(0, QColor(0x40, 0x42, 0x48));
    grad.setColorAt(0.08, QColor(0x34, 0x36, 0x3b));
    grad.setColorAt(1, QColor(0x22, 0x23, 0x27));
    m_p.setPen(QPen(QColor(0x0c, 0x0c, 0x0e), 1.2));
    m_p.setBrush(grad);
    m_p.drawRoundedRect(rect, radius, radius);

    // A thin highlight along the top edge gives the case some depth.
    m_p.setBrush(Qt::NoBrush);
    // Drawn inside the dark outline with a radius smaller by 1, so that its corners follow those
    // of the case.
    m_p.setPen(QPen(QColor(255, 255, 255, 38), 0.8));
    m_p.drawRoundedRect(rect.adjusted(1.2, 1.2, -1.2, -1.2), radius - 1, radius - 1);
}

// The gradient runs from dark to lighter, the reverse of body, which makes the plate look sunken.
void PictureArtist::plate(const QRectF &rect, qreal radius)
{
    QLinearGradient grad(rect.topLeft(), rect.bottomLeft());
    grad.setColorAt(0, QColor(0x1b, 0x1c, 0x1f));
    grad.setColorAt(1, QColor(0x24, 0x25, 0x29));
    m_p.setPen(QPen(QColor(0, 0, 0, 160), 0.8));
    m_p.setBrush(grad);
    m_p.drawRoundedRect(rect, radius, radius);
    m_p.setPen(QPen(QColor(255, 255, 255, 22), 0.6));
    m_p.setBrush(Qt::NoBrush);
    // Light catches the lower rim. The line is shortened by the radius at both ends to stay clear
    // of the rounded corners.
    m_p.drawLine(rect.bottomLeft() + QPointF(radius, 0.4), rect.bottomRight() + QPointF(-radius, 0.4));
}

// Whites and blacks are painted in separate passes. In a single pass over the chromatic list, each
// white key would paint over half of the black key before it.
void PictureArtist::keys(const QVector<Key> &keys)
{
    if (keys.isEmpty())
        return;

    // The bed is the union of all key rectangles, grown by 1.5, and shows as a dark frame around
    // the keys and in the gaps between them.
    QRectF bed = keys.first().rect;
    for (const Key &k : keys)
        bed = bed.united(k.rect);
    m_p.setPen(Qt::NoPen);
    m_p.setBrush(QColor(0x08, 0x08, 0x09));
    m_p.drawRoundedRect(bed.adjusted(-1.5, -1.5, 1.5, 1.5), 2, 2);

    for (const Key &k : keys) {
        if (k.black)
            continue;
        // Half a unit off each side leaves a gap of one unit between neighbouring white keys.
        const QRectF r = k.rect.adjusted(0.5, 0, -0.5, 0);
        QLinearGradient grad(r.topLeft(), r.bottomLeft());
        grad.setColorAt(0, QColor(0xd8, 0xd8, 0xd2));
        grad.setColorAt(0.06, QColor(0xf6, 0xf6, 0xf1));
        grad.setColorAt(0.9, QColor(0xec, 0xec, 0xe6));
        grad.setColorAt(1, QColor(0xc4, 0xc4, 0xbd));
        m_p.setPen(QPen(QColor(0x6e, 0x6e, 0x6a), 0.6));
        m_p.setBrush(grad);
        QPainterPath path;
        path.addRoundedRect(r, 2.2, 2.2);
        m_p.drawPath(path);
        // The front lip of the key.
        m_p.setPen(QPen(QColor(0xa8, 0xa8, 0xa2), 0.6));
        // The lip lies 3.5% of the length above the front edge but at least 3 units: 7 for a key
        // 200 long, 3 for one of 60.
        const qreal lip = r.bottom() - qMax<qreal>(3, r.height() * 0.035);
        m_p.drawLine(QPointF(r.left() + 1, lip), QPointF(r.right() - 1, lip));
    }

    for (const Key &k : keys) {
        if (!k.black)
            continue;
        const QRectF r = k.rect;
        // Shadow on the white keys beside it.
        m_p.setPen(Qt::NoPen);
        m_p.setBrush(QColor(0, 0, 0, 70));
        // The shadow reaches further right and down than left, as if lit from the upper left.
        m_p.drawRoundedRect(r.adjusted(-0.6, 0, 1.8, 2.2), 2, 2);

        QLinearGradient grad(r.topLeft(), r.topRight());
        grad.setColorAt(0, QColor(0x26, 0x26, 0x29));
        grad.setColorAt(0.5, QColor(0x0e, 0x0e, 0x10));
        grad.setColorAt(1, QColor(0x1c, 0x1c, 0x1f));
        m_p.setPen(QPen(QColor(0, 0, 0), 0.6));
        m_p.setBrush(grad);
        m_p.drawRoundedRect(r, 1.8, 1.8);

        // Top face, lighter and inset, ending short of the front.
        const qreal inset = r.width() * 0.12;
        // Insetting 12% on both sides leaves 76% of the width; stopping at 86% of the length
        // leaves the darker front visible.
        const QRectF top(r.left() + inset, r.top() + 0.5, r.width() - 2 * inset, r.height() * 0.86);
        QLinearGradient face(top.topLeft(), top.bottomLeft());
        face.setColorAt(0, QColor(0x1a, 0x1a, 0x1d));
        face.setColorAt(0.85, QColor(0x33, 0x33, 0x38));
        face.setColorAt(1, QColor(0x48, 0x48, 0x4e));
        m_p.setPen(Qt::NoPen);
        m_p.setBrush(face);
        m_p.drawRoundedRect(top, 1.2, 1.2);
    }
}

void PictureArtist::keyLegends(const QVector<Key> &keys, const QStringList &legends, qreal whiteRowY,
                               qreal blackRowY, qreal rowHeight)
{
    // Keys and legends pair up by index, and the shorter list ends the loop, so a partial legend
    // list is fine.
    for (int i = 0; i < keys.size() && i < legends.size(); ++i) {
        const Key &k = keys.at(i);
        const qreal y = k.black ? blackRowY : whiteRowY;
        // The box is a fixed 40 units centred on the key, so a legend may be wider than its key.
        const QRectF r(k.rect.center().x() - 20, y, 40, rowHeight);
        text(r, legends.at(i), rowHeight * 0.82, k.black ? kAccent : kLegend);
    }
}

// Angles are in degrees counterclockwise from 3 o'clock: 225 points to 7 o'clock, 90 straight up
// and -45 to 5 o'clock. The value is not clamped. The radius comes from the shorter side, so the
// knob stays round in any rectangle.
void PictureArtist::knob(const QRectF &rect, qreal angleDegrees)
{
    const QPointF c = rect.center();
    const qreal r = qMin(rect.width(), rect.height()) / 2;

    // Scale ticks on the panel, from 7 to 5 o'clock.
    m_p.setPen(QPen(kLegendDim, qMax<qreal>(0.6, r * 0.05), Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i <= 10; ++i) {
        // Eleven ticks cover 270 degrees in steps of 27; tick 5 lands on 225 - 135 = 90, the top.
        const qreal a = qDegreesToRadians(225.0 - i * 27.0);
        // The sine is negated because y grows downwards on the painter.
        const QPointF dir(qCos(a), -qSin(a));
        m_p.drawLine(c + dir * (r * 0.98), c + dir * (r * 1.0 - r * 0.1));
    }

    // Skirt and cap.
    const qreal skirt = r * 0.86;
    // The shadow is centred slightly below the knob and holds its strength up to 80% of its
    // radius; the skirt hides most of it, leaving a soft rim.
    QRadialGradient shadow(c + QPointF(0, r * 0.08), skirt * 1.1);
    shadow.setColorAt(0.8, QColor(0, 0, 0, 150));
    shadow.setColorAt(1, QColor(0, 0, 0, 0));
    m_p.setPen(Qt::NoPen);
    m_p.setBrush(shadow);
    m_p.drawEllipse(c + QPointF(0, r * 0.08), skirt * 1.1, skirt * 1.1);

    QLinearGradient skirtGrad(c - QPointF(0, skirt), c + QPointF(0, skirt));
    skirtGrad.setColorAt(0, QColor(0x4a, 0x4c, 0x52));
    skirtGrad.setColorAt(1, QColor(0x16, 0x17, 0x1a));
    m_p.setBrush(skirtGrad);
    m_p.setPen(QPen(QColor(0x08, 0x08, 0x0a), 0.6));
    m_p.drawEllipse(c, skirt, skirt);

    const qreal cap = r * 0.66;
    // The gradient's centre sits up and to the left of the cap's, which gives the cap a highlight
    // there.
    QRadialGradient capGrad(c - QPointF(cap * 0.35, cap * 0.45), cap * 1.5);
    capGrad.setColorAt(0, QColor(0x6c, 0x6f, 0x76));
    capGrad.setColorAt(0.5, QColor(0x3a, 0x3c, 0x41));
    capGrad.setColorAt(1, QColor(0x20, 0x21, 0x24));
    m_p.setBrush(capGrad);
    m_p.setPen(QPen(QColor(0x10, 0x10, 0x12), 0.6));
    m_p.drawEllipse(c, cap, cap);

    // Grip ridges around the cap.
    m_p.setPen(QPen(QColor(0, 0, 0, 90), qMax<qreal>(0.4, r * 0.03)));
    for (int i = 0; i < 24; ++i) {
        const qreal a = qDegreesToRadians(i * 15.0);
        const QPointF dir(qCos(a), -qSin(a));
        // Ridges run from the cap's edge almost to the skirt's edge, so they need both discs
        // painted first.
        m_p.drawLine(c + dir * (cap * 1.0), c + dir * (skirt * 0.96));
    }

    // Pointer line.
    const qreal a = qDegreesToRadians(angleDegrees);
    const QPointF dir(qCos(a), -qSin(a));
    m_p.setPen(QPen(QColor(0xf2, 0xf2, 0xf2), qMax<qreal>(0.8, r * 0.1), Qt::SolidLine, Qt::RoundCap));
    // The pointer stays within the cap: with r = 20 the cap radius is 13.2 and the line runs from
    // 3.3 to about 12.1.
    m_p.drawLine(c + dir * (cap * 0.25), c + dir * (cap * 0.92));
}

// The glow colour tints the halo, edge, face and ring. The halo reaches 2.7 units outside rect, so
// neighbouring pads need that much room.
void PictureArtist::pad(const QRectF &rect, const QColor &glow, const QString &legend)
{
    const qreal radius = qMin(rect.width(), rect.height()) * 0.12;

    // Light spilling out around the pad.
    for (int i = 3; i >= 1; --i) {
        QColor halo = glow;
        halo.setAlpha(26);
        m_p.setPen(Qt::NoPen);
        m_p.setBrush(halo);
        // Three faint layers grow by 2.7, 1.8 and 0.9 units. They add up where they overlap, so
        // the light is strongest next to the pad.
        const qreal grow = i * 0.9;
        m_p.drawRoundedRect(rect.adjusted(-grow, -grow, grow, grow), radius + grow, radius + grow);
    }

    QColor edge = glow.darker(140);
    m_p.setPen(QPen(edge, 0.8));
    // This opaque fill hides the halo under the pad, leaving it visible just outside.
    m_p.setBrush(QColor(0x12, 0x12, 0x14));
    m_p.drawRoundedRect(rect, radius, radius);

    // Rubber face tinted by the light beneath it.
    const QRectF face = rect.adjusted(1.6, 1.6, -1.6, -1.6);
    QColor tint = glow;
    // The tint is translucent, so the grey gradient painted first still shades the face.
    tint.setAlpha(70);
    QLinearGradient grad(face.topLeft(), face.bottomRight());
    grad.setColorAt(0, QColor(0x46, 0x47, 0x4d));
    grad.setColorAt(1, QColor(0x2a, 0x2b, 0x30));
    m_p.setPen(Qt::NoPen);
    m_p.setBrush(grad);
    m_p.drawRoundedRect(face, radius * 0.8, radius * 0.8);
    m_p.setBrush(tint);
    m_p.drawRoundedRect(face, radius * 0.8, radius * 0.8);

    QColor ring = glow;
    ring.setAlpha(220);
    m_p.setPen(QPen(ring, qMax<qreal>(0.8, rect.width() * 0.025)));
    m_p.setBrush(Qt::NoBrush);
    m_p.drawRoundedRect(face.adjusted(0.6, 0.6, -0.6, -0.6), radius * 0.7, radius * 0.7);

    if (!legend.isEmpty()) {
        // Legends shrink with the pad but not below 4.5 units: a height of 40 gives 5.6, a height
        // of 30 gives 4.5.
        const qreal size = qMax<qreal>(4.5, rect.height() * 0.14);
        text(QRectF(face.left() + 2, face.bottom() - size * 1.6, face.width() - 4, size * 1.4), legend, size,
             QColor(255, 255, 255, 200), Qt::AlignLeft | Qt::AlignVCenter, true);
    }
}

// A default-constructed QColor is invalid, so leaving out led gives a button without a light.
void PictureArtist::button(const QRectF &rect, const QString &legend, const QColor &led)
{
    const qreal radius = qMin(rect.width(), rect.height()) * 0.2;
    m_p.setPen(Qt::NoPen);
    m_p.setBrush(QColor(0, 0, 0, 110));
    m_p.drawRoundedRect(rect.translated(0, 0.8), radius, radius);

    QLinearGradient grad(rect.topLeft(), rect.bottomLeft());
    grad.setColorAt(0, QColor(0x5a, 0x5c, 0x63));
    grad.setColorAt(0.45, QColor(0x45, 0x47, 0x4d));
    grad.setColorAt(1, QColor(0x31, 0x32, 0x37));
    m_p.setPen(QPen(QColor(0x0e, 0x0e, 0x10), 0.7));
    m_p.setBrush(grad);
    m_p.drawRoundedRect(rect, radius, radius);

    if (led.isValid()) {
        // LED bar along the top edge of the button.
        QColor light = led;
        light.setAlpha(230);
        // A button 20 high gets a bar 2.4 thick, starting 1.92 below its top edge.
        const qreal h = qMax<qreal>(1.2, rect.height() * 0.12);
        m_p.setPen(Qt::NoPen);
        m_p.setBrush(light);
        m_p.drawRoundedRect(QRectF(rect.left() + rect.width() * 0.2, rect.top() + h * 0.8, rect.width() * 0.6, h),
                            h / 2, h / 2);
    }

    if (!legend.isEmpty()) {
        const QStringList lines = legend.split('\n');
        // Several lines get a smaller size so that they fit the height, and the width caps both
        // cases. A 40 by 20 button uses 10 for one line and 6 for two.
        const qreal size = qMin(rect.height() * (lines.size() > 1 ? 0.3 : 0.5), rect.width() * 0.3);
        // With an LED the text area starts 20% lower, which moves the centred legend away from the
        // bar.
        QRectF area = rect.adjusted(1, led.isValid() ? rect.height() * 0.2 : 0, -1, 0);
        text(area, legend, size, kLegend, Qt::AlignCenter, true);
    }
}

void PictureArtist::strip(const QRectF &rect)
{
    // Recessed touch strip with a centre line and LED dots.
    m_p.setPen(QPen(QColor(0, 0, 0), 0.8));
    m_p.setBrush(QColor(0x0d, 0x0d, 0x0f));
    m_p.drawRoundedRect(rect, rect.width() * 0.22, rect.width() * 0.22);

    const QRectF face = rect.adjusted(2.5, 2.5, -2.5, -2.5);
    QLinearGradient grad(face.topLeft(), face.topRight());
    grad.setColorAt(0, QColor(0x22, 0x23, 0x27));
    grad.setColorAt(0.5, QColor(0x3b, 0x3d, 0x43));
    grad.setColorAt(1, QColor(0x22, 0x23, 0x27));
    m_p.setPen(Qt::NoPen);
    m_p.setBrush(grad);
    m_p.drawRoundedRect(face, face.width() * 0.2, face.width() * 0.2);

    const int dots = 9;
    for (int i = 0; i < dots; ++i) {
        // Each dot sits in the middle of one of nine equal bands; the fifth, at 4.5 / 9, is
        // exactly on the centre and is the bright one.
        const qreal y = face.top() + face.height() * (i + 0.5) / dots;
        QColor dot = kAccent;
        dot.setAlpha(i == dots / 2 ? 230 : 80);
        m_p.setBrush(dot);
        m_p.drawEllipse(QPointF(face.center().x(), y), 1.3, 1.3);
    }
}

// Position 0 puts the index mark at the top, 0.5 in the middle and 1 at the bottom. It is
// projected like the ribs, so 0.25 lies about 35% of the wheel's height above the centre, not 25%.
void PictureArtist::wheel(const QRectF &rect, qreal position)
{
    // The well, then the wheel seen from above: a cylinder with ribs.
    m_p.setPen(QPen(QColor(0, 0, 0), 0.8));
    m_p.setBrush(QColor(0x0a, 0x0a, 0x0c));
    m_p.drawRoundedRect(rect, 4, 4);

    const QRectF w = rect.adjusted(rect.width() * 0.16, 3, -rect.width() * 0.16, -3);
    QLinearGradient grad(w.topLeft(), w.bottomLeft());
    grad.setColorAt(0, QColor(0x12, 0x12, 0x14));
    grad.setColorAt(0.5, QColor(0x4c, 0x4e, 0x55));
    grad.setColorAt(1, QColor(0x12, 0x12, 0x14));
    m_p.setPen(Qt::NoPen);
    m_p.setBrush(grad);
    m_p.drawRoundedRect(w, 3, 3);

    // Ribs get denser towards the top and bottom, where the wheel turns away.
    const int ribs = 26;
    for (int i = 1; i < ribs; ++i) {
        const qreal t = qreal(i) / ribs;
        // Equal steps of angle are projected through the cosine. On a wheel 100 high the first rib
        // is about 0.4 from the top, while those at the middle are 6 apart.
        const qreal y = w.center().y() - qCos(t * M_PI) * w.height() / 2;
        const qreal light = qSin(t * M_PI);
        m_p.setPen(QPen(QColor(0, 0, 0, int(60 + 80 * light)), 0.6));
        m_p.drawLine(QPointF(w.left() + 1, y), QPointF(w.right() - 1, y));
    }

    // Index mark.
    const qreal y = w.center().y() - qCos(position * M_PI) * w.height() / 2;
    m_p.setPen(QPen(QColor(0xe8, 0xe8, 0xe8), 1.4, Qt::SolidLine, Qt::RoundCap));
    m_p.drawLine(QPointF(w.left() + 2, y), QPointF(w.right() - 2, y));
}

// Level 0 is the bottom of the travel and 1 the top, the opposite direction to wheel. It is not
// clamped, so other values push the cap out of rect.
void PictureArtist::fader(const QRectF &rect, qreal level)
{
    const QPointF c = rect.center();
    // The 7% margin is half the cap's height of 14%, so at either end of the travel the cap just
    // touches the edge of rect.
    const qreal travelTop = rect.top() + rect.height() * 0.07;
    const qreal travelBottom = rect.bottom() - rect.height() * 0.07;

    // Scale marks on both sides of the slot.
    m_p.setPen(QPen(kLegendDim, 0.6));
    for (int i = 0; i <= 10; ++i) {
        const qreal y = travelTop + (travelBottom - travelTop) * i / 10.0;
        // Marks 0, 5 and 10 are longer: both ends and the middle.
        const qreal len = (i % 5 == 0) ? rect.width() * 0.26 : rect.width() * 0.16;
        m_p.drawLine(QPointF(rect.left() + rect.width() * 0.06, y), QPointF(rect.left() + rect.width() * 0.06 + len, y));
        m_p.drawLine(QPointF(rect.right() - rect.width() * 0.06, y), QPointF(rect.right() - rect.width() * 0.06 - len, y));
    }

    const QRectF slot(c.x() - 2.2, travelTop - 4, 4.4, travelBottom - travelTop + 8);
    m_p.setPen(QPen(QColor(0, 0, 0), 0.6));
    m_p.setBrush(QColor(0x05, 0x05, 0x06));
    m_p.drawRoundedRect(slot, 2, 2);

    // The cap, with a light grip line across its middle.
    const qreal capH = rect.height() * 0.14;
    const qreal capW = rect.width() * 0.62;
    // For a rect from 0 to 100 the travel is 7 to 93, so level 0.25 puts the cap's centre at 93 -
    // 21.5 = 71.5.
    const qreal y = travelBottom - (travelBottom - travelTop) * level;
    const QRectF cap(c.x() - capW / 2, y - capH / 2, capW, capH);
    m_p.setPen(Qt::NoPen);
    m_p.setBrush(QColor(0, 0, 0, 120));
    m_p.drawRoundedRect(cap.translated(0, 2), 2.5, 2.5);
    QLinearGradient grad(cap.topLeft(), cap.bottomLeft());
    grad.setColorAt(0, QColor(0x6a, 0x6c, 0x73));
    // The two close stops make an almost hard change of shade at the middle, under the grip line.
    grad.setColorAt(0.48, QColor(0x3c, 0x3e, 0x44));
    grad.setColorAt(0.52, QColor(0x2a, 0x2b, 0x30));
    grad.setColorAt(1, QColor(0x4a, 0x4c, 0x52));
    m_p.setPen(QPen(QColor(0x0a, 0x0a, 0x0c), 0.7));
    m_p.setBrush(grad);
    m_p.drawRoundedRect(cap, 2.5, 2.5);
    m_p.setPen(QPen(QColor(0xf0, 0xf0, 0xf0), 1.2));
    m_p.drawLine(QPointF(cap.left() + 2, cap.center().y()), QPointF(cap.right() - 2, cap.center().y()));
}

void PictureArtist::display(const QRectF &rect, const QStringList &lines)
{
    m_p.setPen(QPen(QColor(0, 0, 0), 0.8));
    m_p.setBrush(QColor(0x0b, 0x0c, 0x0e));
    m_p.drawRoundedRect(rect, 3, 3);

    const QRectF screen = rect.adjusted(3, 3, -3, -3);
    QLinearGradient grad(screen.topLeft(), screen.bottomLeft());
    grad.setColorAt(0, QColor(0x0a, 0x22, 0x2e));
    grad.setColorAt(1, QColor(0x06, 0x14, 0x1c));
    m_p.setPen(Qt::NoPen);
    m_p.setBrush(grad);
    m_p.drawRoundedRect(screen, 1.5, 1.5);

    // An empty list leaves a blank screen and must return here, before the division by the number
    // of lines.
    if (lines.isEmpty())
        return;
    const qreal lineHeight = screen.height() / lines.size();
    for (int i = 0; i < lines.size(); ++i) {
        const QRectF r(screen.left() + 2, screen.top() + i * lineHeight, screen.width() - 4, lineHeight);
        // The first line acts as a title, bold and larger. Three lines on a screen 30 high get 10
        // each, with text sizes 6.2, 5 and 5.
        text(r, lines.at(i), lineHeight * (i == 0 ? 0.62 : 0.5), QColor(0x5f, 0xe6, 0xff),
             Qt::AlignLeft | Qt::AlignVCenter, i == 0);
    }
}

void PictureArtist::jack(const QRectF &rect)
{
    m_p.setPen(QPen(QColor(0, 0, 0), 0.8));
    QLinearGradient grad(rect.topLeft(), rect.bottomLeft());
    grad.setColorAt(0, QColor(0x55, 0x57, 0x5d));
    grad.setColorAt(1, QColor(0x2a, 0x2b, 0x2f));
    m_p.setBrush(grad);
    m_p.drawRoundedRect(rect, 3, 3);

    const qreal r = qMin(rect.width(), rect.height()) * 0.3;
    // The socket sits at the left end and the label takes the rest. In a 60 by 20 rect the radius
    // is 6, the centre x is 10 and the text runs from 17 to 59.
    const QPointF c(rect.left() + r + rect.height() * 0.2, rect.center().y());
    m_p.setBrush(QColor(0xb8, 0xba, 0xbf));
    m_p.drawEllipse(c, r, r);
    m_p.setBrush(QColor(0x05, 0x05, 0x06));
    m_p.drawEllipse(c, r * 0.55, r * 0.55);
    text(QRectF(c.x() + r + 1, rect.top(), rect.right() - c.x() - r - 2, rect.height()), "PEDAL",
         rect.height() * 0.32, kLegend, Qt::AlignCenter, true);
}

// Replaces the painter's font and pen, so a caller that goes on drawing has to set its pen again.
void PictureArtist::text(const QRectF &rect, const QString &text, qreal pixelSize, const QColor &colour, int flags,
                         bool bold, const QString &family)
{
    m_p.setFont(font(family, pixelSize, bold));
    m_p.setPen(colour);
    m_p.drawText(rect, flags, text);
}

void PictureArtist::brand(const QPointF &baseLeft, qreal height, const QString &maker, const QString &model)
{
    const QFont makerFont = font("Roboto", height, true);
    // Measured with the same family, size and weight that text uses below, letter spacing
    // included; otherwise the model name would sit too close or too far away.
    const qreal makerWidth = QFontMetricsF(makerFont).horizontalAdvance(maker);
    // The box ends 0.2 of the height below baseLeft, which leaves room for descenders under bottom
    // alignment.
    const QRectF makerRect(baseLeft.x(), baseLeft.y() - height * 1.2, makerWidth + height, height * 1.4);
    text(makerRect, maker, height, QColor(0xe6, 0xe8, 0xeb), Qt::AlignLeft | Qt::AlignBottom, true, "Roboto");
    // The model starts 0.45 of the height after the maker. The box is widened by ten heights
    // because it was sized for the maker's name.
    text(makerRect.translated(makerWidth + height * 0.45, -height * 0.04).adjusted(0, 0, height * 10, 0), model,
         height * 0.78, kAccent, Qt::AlignLeft | Qt::AlignBottom, false, "Roboto");
}

// Fonts are sized in widget units; the painter's transform scales the glyphs,
// so hinting is off and the size may be fractional.
QFont PictureArtist::font(const QString &family, qreal pixelSize, bool bold)
{
    QFont f(family);
    // Points are used because QFont takes pixel sizes as whole numbers only. At 96 dots per inch a
    // size of 10 becomes 7.5 points, which is 10 pixels again.
    f.setPointSizeF(pixelSize * 72.0 / 96.0);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferAntialias);
    // Just the exact family name gets wider spacing, so brand is spread out while the default
    // Roboto Condensed keeps its normal spacing.
    if (family == "Roboto")
        f.setLetterSpacing(QFont::PercentageSpacing, bold ? 108 : 104);
    return f;
}
