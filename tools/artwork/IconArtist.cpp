/*
 * Draws the program's icons into one directory: raster icons painted with QPainter and saved as
 * PNG, and style sheet icons written as SVG text. renderAll() runs four independent groups. The
 * raster ones go from transparentImage() through a painter to saveImage(), the vector ones through
 * writeSvg(). A failed image or an SVG file that cannot be opened is logged and turns the result
 * false, but the remaining icons are still attempted. The target directory must already exist, and
 * the app icon's text needs a running QGuiApplication.
 */
#include "IconArtist.h"

#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QStringList>
#include <QTextStream>
#include <QDebug>

#include <functional>

namespace {

constexpr int kDialogIconSize = 128;
constexpr int kGlyphSize = 32;

const QColor kTurquoise(0x1a, 0xd1, 0xc4);

// QImage does not initialise its pixels, so without the fill the background would be random.
QImage transparentImage(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

bool saveImage(const QImage &img, const QString &path)
{
    if (!img.save(path, "PNG")) {
        qWarning() << "cannot write" << path;
        return false;
    }
    return true;
}

// Ring with a soft inner fill, shared by the three dialog icons.
void paintRing(QPainter &p, const QColor &colour)
{
    // The ring is centred at (64, 64). With radius 52 and a pen of 11 it covers 46.5 to 57.5 from
    // the centre, leaving 6.5 to the picture's edge and a free inner disc for the symbol.
    const QPointF c(kDialogIconSize / 2.0, kDialogIconSize / 2.0);
    QColor fill = colour;
    // 40 of 255 is about 16 percent opacity. The tint goes down first and reaches the middle of
    // the stroke, so no gap shows between the two.
    fill.setAlpha(40);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(c, 52, 52);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour, 11));
    p.drawEllipse(c, 52, 52);
}

} // namespace

IconArtist::IconArtist(const QDir &iconDir)
    : m_dir(iconDir)
{
}

bool IconArtist::renderAll()
{
    bool ok = renderAppIcon();
    // The call stands left of && in each line; the other way round, one failure would skip the
    // groups after it.
    ok = renderDialogIcons() && ok;
    ok = renderGlyphIcons() && ok;
    ok = renderStyleIcons() && ok;
    return ok;
}

// A word mark: a large "V" monogram with the program's name beneath it.
bool IconArtist::renderAppIcon()
{
    QImage img = transparentImage(kDialogIconSize, kDialogIconSize);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient grad(0, 8, 0, 88);
    grad.setColorAt(0, QColor(0x3c, 0xa4, 0xff));
    grad.setColorAt(1, QColor(0x06, 0x64, 0xc3));

    QPainterPath v;
    v.moveTo(14, 10);
    v.lineTo(38, 10);
    // The inner edges of the V meet at (64, 66). At y 40 the opening between the arms still runs
    // from about x 52 to 76, so the notch at 58 to 70 fits without touching them.
    v.lineTo(64, 66);
    v.lineTo(90, 10);
    v.lineTo(114, 10);
    v.lineTo(74, 90);
    v.lineTo(54, 90);
    v.closeSubpath();
    p.fillPath(v, grad);

    // A key-like notch that ties the mark to keyboards.
    p.fillRect(QRectF(58, 10, 12, 30), QColor(0xff, 0xff, 0xff, 230));

    QFont font("Roboto");
    // A pixel size does not depend on the image's resolution. If Roboto is not installed, Qt
    // substitutes another family and the word's width changes.
    font.setPixelSize(23);
    font.setBold(true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 92, kDialogIconSize, 32), Qt::AlignCenter, "VELMORA");
    // Painting must be finished before the image is saved.
    p.end();
    return saveImage(img, m_dir.filePath("AppIcon.png"));
}

bool IconArtist::renderDialogIcons()
{
    // Each dialog icon is a ring in its colour with a symbol drawn by `symbol`.
    auto dialogIcon = [this](const QString &name, const QColor &colour, const std::function<void(QPainter &)> &symbol) {
        QImage img = transparentImage(kDialogIconSize, kDialogIconSize);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        paintRing(p, colour);
        // paintRing() leaves its own pen and no brush behind, so the symbol's pen is set
        // afterwards. A symbol that wants a filled shape switches pen and brush itself.
        p.setPen(QPen(colour, 13, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        symbol(p);
        p.end();
        return saveImage(img, m_dir.filePath(name));
    };

    const QColor blue(0x0e, 0x86, 0xff);
    // The round caps extend the bar by 6.5, to y 80.5, and the dot starts at 85.5, so a gap of 5
    // remains.
    bool ok = dialogIcon("hint.png", blue, [&](QPainter &p) { // exclamation mark
        p.drawLine(QPointF(64, 36), QPointF(64, 74));
        p.setPen(Qt::NoPen);
        p.setBrush(blue);
        p.drawEllipse(QPointF(64, 93), 7.5, 7.5);
    });
    ok = dialogIcon("success.png", QColor(0x2e, 0xc2, 0x5a), [](QPainter &p) { // check mark
        p.drawPolyline(QPolygonF({QPointF(38, 66), QPointF(56, 84), QPointF(91, 47)}));
    }) && ok;
    ok = dialogIcon("error.png", QColor(0xe8, 0x3f, 0x3f), [](QPainter &p) { // cross
        p.drawLine(QPointF(45, 45), QPointF(83, 83));
        p.drawLine(QPointF(83, 45), QPointF(45, 83));
    }) && ok;
    return ok;
}

// Small turquoise glyphs kept with the resources; nothing draws them yet.
bool IconArtist::renderGlyphIcons()
{
    bool ok = true;
    // Returns nothing; each failure is folded into ok, which is captured by reference and must
    // outlive the calls.
    auto glyph = [&](const QString &name, const std::function<void(QPainter &)> &draw) {
        QImage img = transparentImage(kGlyphSize, kGlyphSize);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p);
        p.end();
        ok = saveImage(img, m_dir.filePath(name)) && ok;
    };

    glyph("mic.png", [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(kTurquoise);
        // A corner radius of 5 is half the width of 10, which makes the ends fully round.
        p.drawRoundedRect(QRectF(11, 3, 10, 17), 5, 5);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(kTurquoise, 2.5, Qt::SolidLine, Qt::RoundCap));
        // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock. Starting
        // at 180 and sweeping another 180 draws the lower half of the ellipse, whose lowest point
        // (16, 24) is where the stem begins.
        p.drawArc(QRectF(7, 8, 18, 16), 180 * 16, 180 * 16);
        p.drawLine(QPointF(16, 24), QPointF(16, 28));
        p.drawLine(QPointF(11, 28.5), QPointF(21, 28.5));
    });
    glyph("circle.png", [](QPainter &p) {
        // A new painter has no brush, so this circle stays hollow. Its inner edge at 12 - 1.5 =
        // 10.5 leaves a clear band around the dot of radius 4.5.
        p.setPen(QPen(kTurquoise, 3));
        p.drawEllipse(QPointF(16, 16), 12, 12);
        p.setPen(Qt::NoPen);
        p.setBrush(kTurquoise);
        p.drawEllipse(QPointF(16, 16), 4.5, 4.5);
    });
    auto triangle = [](QPainter &p, const QPolygonF &poly) {
        p.setPen(Qt::NoPen);
        p.setBrush(kTurquoise);
        p.drawPolygon(poly);
    };
    glyph("caret-left.png", [&](QPainter &p) {
        triangle(p, QPolygonF({QPointF(10, 16), QPointF(21, 6), QPointF(21, 26)}));
    });
    // The left caret mirrored about the centre: x becomes 32 - x, so 10 turns into 22 and 21 into
    // 11.
    glyph("caret-right.png", [&](QPainter &p) {
        triangle(p, QPolygonF({QPointF(22, 16), QPointF(11, 6), QPointF(11, 26)}));
    });
    glyph("sort-down.png", [&](QPainter &p) {
        triangle(p, QPolygonF({QPointF(16, 22), QPointF(6, 11), QPointF(26, 11)}));
    });
    return ok;
}

// The style sheet's vector icons, written as plain SVG so they stay readable.
bool IconArtist::renderStyleIcons()
{
    const QString grey = "#c0c0c0";
    const QString white = "#ffffff";
    const QString nearBlack = "#0f0f0f";

    // The shapes are templates on a 100 by 100 grid. %1 is the colour, filled in by arg() for each
    // file, so the grey and white versions share one outline.
    const QString chevronDown = "<polyline points=\"20,35 50,65 80,35\" fill=\"none\" stroke=\"%1\" "
                                "stroke-width=\"10\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/>";
    const QString chevronUp = "<polyline points=\"20,65 50,35 80,65\" fill=\"none\" stroke=\"%1\" "
                              "stroke-width=\"10\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/>";
    const QString cross = "<path d=\"M25,25 L75,75 M75,25 L25,75\" fill=\"none\" stroke=\"%1\" "
                          "stroke-width=\"10\" stroke-linecap=\"round\"/>";
    const QString triangleRight = "<polygon points=\"32,18 78,50 32,82\" fill=\"%1\"/>";
    const QString triangleDown = "<polygon points=\"18,32 82,32 50,78\" fill=\"%1\"/>";
    // Its colour is already filled in here, unlike the templates above, so it is used without a
    // further arg().
    const QString square = QString("<rect x=\"0\" y=\"0\" width=\"100\" height=\"100\" rx=\"12\" fill=\"%1\"/>")
                               .arg(nearBlack);

    bool ok = true;
    ok = writeSvg("arrow-down.svg", chevronDown.arg(grey)) && ok;
    ok = writeSvg("arrow-up.svg", chevronUp.arg(grey)) && ok;
    ok = writeSvg("arrow-down-white.svg", chevronDown.arg(white)) && ok;
    ok = writeSvg("arrow-up-white.svg", chevronUp.arg(white)) && ok;
    ok = writeSvg("cross.svg", cross.arg(grey)) && ok;
    ok = writeSvg("cross-white.svg", cross.arg(white)) && ok;
    ok = writeSvg("triangle-right.svg", triangleRight.arg(grey)) && ok;
    ok = writeSvg("triangle-right-white.svg", triangleRight.arg(white)) && ok;
    ok = writeSvg("triangle-down.svg", triangleDown.arg(grey)) && ok;
    ok = writeSvg("triangle-down-white.svg", triangleDown.arg(white)) && ok;
    // SVG paints in document order, so the square must come before the tick. The unchecked icon is
    // the same square alone, and the box keeps its shape when toggled.
    ok = writeSvg("check.svg",
                  square + "<polyline points=\"22,52 42,72 78,30\" fill=\"none\" stroke=\"#0e86ff\" "
                           "stroke-width=\"12\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/>")
         && ok;
    ok = writeSvg("uncheck.svg", square) && ok;
    ok = writeSvg("radio.svg", QString("<circle cx=\"50\" cy=\"50\" r=\"48\" fill=\"%1\"/>").arg(white)) && ok;
    ok = writeSvg("unradio.svg", QString("<circle cx=\"50\" cy=\"50\" r=\"48\" fill=\"%1\"/>").arg(nearBlack)) && ok;

    // Diagonal stripes; the horizontal period (53) divides the width (159)
    // so the pattern tiles without a seam when the style sheet repeats it.
    // Each stripe is clipped to the picture, since SVG renderers need not clip.
    const QPolygonF frame(QRectF(0, 0, 159, 40));
    QString stripes = "<rect x=\"0\" y=\"0\" width=\"159\" height=\"40\" fill=\"#0c7dee\"/>";
    // Starts one period left of the picture, because that stripe leans into the top left corner.
    // Its visible part is the triangle from (0, 0) to (13.5, 0) and (0, 13.5), exactly what the
    // stripe at x = 106 loses beyond the right edge at 159.
    for (int x = -53; x < 159; x += 53) {
        // The foot is 26.5 wide, half the period, so stripes and gaps are equal. The top is
        // shifted by 40 over a height of 40, a slant of 45 degrees.
        const QPolygonF stripe({QPointF(x, 40), QPointF(x + 26.5, 40), QPointF(x + 66.5, 0), QPointF(x + 40, 0)});
        QStringList points;
        // arg() writes numbers with a decimal point in any locale, as SVG requires.
        for (const QPointF &pt : stripe.intersected(frame))
            points << QString("%1,%2").arg(pt.x()).arg(pt.y());
        stripes += QString("<polygon points=\"%1\" fill=\"#0e86ff\"/>").arg(points.join(' '));
    }
    ok = writeSvg("progress-pattern.svg", stripes, 159, 40) && ok;
    return ok;
}

// Replaces an existing file of that name. body must be complete SVG elements with their colours
// already inserted.
bool IconArtist::writeSvg(const QString &name, const QString &body, int width, int height)
{
    QFile file(m_dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        qWarning() << "cannot write" << file.fileName();
        return false;
    }
    // Declared after file, so it is destroyed first and flushes its buffer while the file is still
    // open.
    QTextStream out(&file);
    // Each arg() replaces every occurrence of its marker, so size and viewBox agree: 159 and 40
    // give a viewBox of "0 0 159 40". The body is streamed separately and never passes through
    // arg().
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << QString("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" viewBox=\"0 0 %1 %2\">\n")
               .arg(width)
               .arg(height)
        << body << "\n</svg>\n";
    return true;
}
