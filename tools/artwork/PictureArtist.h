#pragma once

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QRectF>
#include <QStringList>
#include <QVector>

// Drawing primitives for the device pictures. Every coordinate is given in
// the units of the editor widget the picture is stretched over; the painter's
// transform maps them to picture pixels, so hot-spot numbers can be used as
// they are.
class PictureArtist
{
public:
    struct Key
    {
        QRectF rect;
        bool black;
    };

    explicit PictureArtist(QPainter &painter);

    // 25 keys starting at C, white keys spread evenly over the area.
    static QVector<Key> evenKeybed(const QRectF &area, int keyCount = 25);
    // True for the black keys of a keybed that starts at C.
    static bool isBlackKey(int key);

    void body(const QRectF &rect, qreal radius);
    void plate(const QRectF &rect, qreal radius);
    void keys(const QVector<Key> &keys);
    void keyLegends(const QVector<Key> &keys, const QStringList &legends, qreal whiteRowY, qreal blackRowY,
                    qreal rowHeight);
    void knob(const QRectF &rect, qreal angleDegrees);
    void pad(const QRectF &rect, const QColor &glow, const QString &legend = QString());
    void button(const QRectF &rect, const QString &legend, const QColor &led = QColor());
    void strip(const QRectF &rect);
    void wheel(const QRectF &rect, qreal position);
    void fader(const QRectF &rect, qreal level);
    void display(const QRectF &rect, const QStringList &lines);
    void jack(const QRectF &rect);
    void text(const QRectF &rect, const QString &text, qreal pixelSize, const QColor &colour,
              int flags = Qt::AlignCenter, bool bold = false, const QString &family = "Roboto Condensed");
    // Maker and model side by side; baseLeft is the bottom left of the text.
    void brand(const QPointF &baseLeft, qreal height, const QString &maker, const QString &model);

    // Pixel size in widget units, for an image with 96 dots per inch.
    static QFont font(const QString &family, qreal pixelSize, bool bold);

private:
    QPainter &m_p;
};
