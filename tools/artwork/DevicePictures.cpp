/*
 * Paints four controller pictures as PNG files and, on request, check images with the button
 * outlines laid on top. Each device namespace holds one layout in widget coordinates: its
 * rectangles feed both hotSpots() and draw(), so moving a control there moves its picture and its
 * outline together. devices() packs sizes, hot spots and draw function into one table, and
 * renderDevice() scales a painter from widget units to PNG pixels before running the draw
 * function. The two public render methods walk that table, carry on after a failed save and report
 * it in their result.
 */
#include "DevicePictures.h"

#include "PictureArtist.h"

#include <QDebug>
#include <QImage>
#include <QPainter>

namespace {

const QColor kRed(0xff, 0x4d, 0x4d);
const QColor kOrange(0xff, 0x9a, 0x2e);
const QColor kYellow(0xf5, 0xd7, 0x3b);
const QColor kGreen(0x3d, 0xe0, 0x7a);
const QColor kCyan(0x12, 0xcb, 0xc4);
const QColor kBlue(0x2f, 0x8c, 0xff);
const QColor kViolet(0x9b, 0x6b, 0xff);
const QColor kPink(0xff, 0x5c, 0xc8);

// Twenty-five labels, kept in key order because they are passed alongside the keys from left to
// right. The first two keyboards use them; the other two devices print no key legends.
const QStringList kSecondFunctions = {
    "1/4", "1/4T", "1/8", "1/8T", "1/16", "1/16T", "1/32", "1/32T", "UP", "DOWN", "INCL", "EXCL", "RAND",
    "ORDER", "RPT", "OCT 1", "OCT 2", "OCT 3", "OCT 4", "GATE", "SWING", "LATCH", "SYNC", "TAP", "TEMPO"};

// The margin is 1.5 on every side, so the size loses 3 in each direction: 620 x 358 gives a body
// of 617 x 355 at (1.5, 1.5), with a transparent border around it.
QRectF bodyRect(const QSizeF &widget)
{
    return QRectF(QPointF(1.5, 1.5), widget - QSizeF(3, 3));
}

// ---- 25-key keyboard: widget 620 x 358 --------------------------------------
namespace orvik {

const QSizeF kWidget(620, 358);
const QRectF kKeybed(25, 190, 568, 159);

// Strip 0 spans x 24 to 56 and strip 1 spans x 65 to 97; both run from y 33 to 133.
QRectF strip(int i) { return QRectF(18 + (i == 0 ? 6 : 47), 21 + 12, 32, 100); }
// Transport row of the editor (PLAY, STOP, REC), then the same grid carried on
// for the buttons that have no hot spot.
QRectF button(int column, int row) { return QRectF(170 + 10 + 37 * column, 20 + 12 + 24 * row, 31, 17); }
// Takes i from 0 to 7, four pads to a row. The columns are 65 or 66 apart, hence a table instead
// of a formula. Pad 5 is column 1 of the lower row: x = 330 + 73 = 403, y = 20 + 76 = 96.
QRectF pad(int i)
{
    static const int xs[] = {8, 73, 139, 204};
    return QRectF(330 + xs[i % 4], 20 + (i < 4 ? 10 : 76), 57, 57);
}
// Same scheme as pad(): knob 5 lies at x = 110 + 64 = 174, y = 80 + 49 = 129.
QRectF knob(int i)
{
    static const int xs[] = {12, 64, 116, 167};
    return QRectF(110 + xs[i % 4], 80 + (i < 4 ? 5 : 49), 33, 33);
}

QVector<QRectF> hotSpots()
{
    QVector<QRectF> spots;
    for (int i = 0; i < 8; ++i)
        spots << pad(i);
    for (int i = 0; i < 8; ++i)
        spots << knob(i);
    for (int i = 0; i < 3; ++i)
        spots << button(i, 0);
    spots << strip(0) << strip(1) << kKeybed;
    return spots;
}

void draw(PictureArtist &a)
{
    a.body(bodyRect(kWidget), 10);
    a.brand(QPointF(22, 17), 10, "VELMORA", "ORVIK 25");

    // The captions are 4 wider than the strip on each side. They span x 20 to 60 and 61 to 101, so
    // they still do not touch each other.
    a.text(QRectF(strip(0).left() - 4, 22, strip(0).width() + 8, 10), "PITCH", 7, QColor(0xcf, 0xd2, 0xd6));
    a.text(QRectF(strip(1).left() - 4, 22, strip(1).width() + 8, 10), "MOD", 7, QColor(0xcf, 0xd2, 0xd6));
    a.strip(strip(0));
    a.strip(strip(1));

    const QRectF octDown(strip(0).left(), 146, 32, 16);
    const QRectF octUp(strip(1).left(), 146, 32, 16);
    a.button(octDown, "OCT-");
    a.button(octUp, "OCT+");

    a.display(QRectF(106, 26, 66, 44), {"ORVIK", "PRESET 1", "CH 1  120 BPM"});

    const QStringList top = {"PLAY", "STOP", "REC", "BT"};
    const QStringList bottom = {"ARP", "SC/CH", "KNOB-B", "PAD-B"};
    const QColor topLeds[] = {kGreen, kOrange, kRed, kBlue};
    // Column 3 ends at x = 291 + 31 = 322, short of the pad plate that starts at 333. A fifth
    // column would run into it.
    for (int c = 0; c < 4; ++c) {
        a.button(button(c, 0), top.at(c), topLeds[c]);
        a.button(button(c, 1), bottom.at(c));
    }

    // The plate is measured from the corner knobs, so it follows them when they move: here x 116
    // to 316, y 81 to 166. It has to be painted before the knobs, or it would cover them.
    a.plate(QRectF(knob(0).left() - 6, knob(0).top() - 4, knob(3).right() - knob(0).left() + 12,
                   knob(7).bottom() - knob(0).top() + 8),
            5);
    for (int i = 0; i < 8; ++i)
        a.knob(knob(i), 225 - 34 * i);

    const QColor padColours[] = {kRed, kOrange, kYellow, kGreen, kCyan, kBlue, kViolet, kPink};
    a.plate(QRectF(pad(0).left() - 5, pad(0).top() - 5, pad(3).right() - pad(0).left() + 10,
                   pad(7).bottom() - pad(0).top() + 10),
            6);
    for (int i = 0; i < 8; ++i)
        a.pad(pad(i), padColours[i], QString("PAD %1").arg(i + 1));

    const QVector<PictureArtist::Key> keys = PictureArtist::evenKeybed(kKeybed.adjusted(2, 2, -2, -2));
    a.keyLegends(keys, kSecondFunctions, 179.5, 170, 8.5);
    a.keys(keys);
}

} // namespace orvik

// ---- mini keyboard: widget 677 x 205 ----------------------------------------
namespace mini {

const QSizeF kWidget(677, 205);
const QRectF kKeybed(86, 44, 561, 156);
const QRectF kKnob(15, 8, 40, 40);
const QRectF kGlob(20, 91, 47, 47);
const QRectF kArp(20, 143, 20, 20);
const QRectF kScCh(46, 143, 20, 20);

// kGlob is a single editor button, although draw() paints four small buttons inside it.
QVector<QRectF> hotSpots() { return {kKeybed, kGlob, kArp, kScCh, kKnob}; }

void draw(PictureArtist &a)
{
    a.body(bodyRect(kWidget), 9);
    a.brand(QPointF(92, 20), 10, "VELMORA", "PELLIN");

    a.knob(kKnob, 160);
    a.display(QRectF(10, 55, 66, 30), {"PELLIN", "CH 1  OCT 0"});

    // The "Glob" hot spot covers the pitch, modulation and sustain buttons.
    const qreal cw = kArp.width();
    // A two by two grid whose columns line up with the ARP and SC/CH buttons below. With cw = 20
    // it spans x 20 to 66 and y 92 to 137, which stays inside kGlob (20 to 67, 91 to 138).
    const QRectF glob[] = {QRectF(kArp.left(), kGlob.top() + 1, cw, cw), QRectF(kScCh.left(), kGlob.top() + 1, cw, cw),
                           QRectF(kArp.left(), kGlob.top() + 26, cw, cw),
                           QRectF(kScCh.left(), kGlob.top() + 26, cw, cw)};
    a.button(glob[0], "PITCH\n-");
    a.button(glob[1], "PITCH\n+");
    a.button(glob[2], "MOD");
    a.button(glob[3], "SUS");
    a.button(kArp, "ARP");
    a.button(kScCh, "SC/CH");
    a.button(QRectF(13, 169, 18, 18), "OC-");
    a.button(QRectF(34, 169, 18, 18), "BT", kBlue);
    a.button(QRectF(55, 169, 18, 18), "OC+");

    const QVector<PictureArtist::Key> keys = PictureArtist::evenKeybed(kKeybed.adjusted(2, 2, -2, -2));
    a.keyLegends(keys, kSecondFunctions, 35, 27, 7.5);
    a.keys(keys);
}

} // namespace mini

// ---- second-generation keyboard: widget 817 x 460 ---------------------------
namespace orvik2 {

const QSizeF kWidget(817, 460);
const QPointF kKnobPanel(238, 29);
const QPointF kPadPanel(232, 85);
const QPointF kKeyPanel(33, 245);
const QRectF kPedal(133, 0, 45, 25);
const QRectF kPitch(30, 36, 45, 133);
const QRectF kMod(83, 36, 45, 133);
const QRectF kSwitch(176, 114, 45, 21);

QRectF knob(int i) { return QRectF(kKnobPanel + QPointF(5 + 68 * (i % 8), 10), QSizeF(44, 44)); }
// Pads 0 to 7 form the upper row and 8 to 15 the lower. Pad 11 is column 3: x = 232 + 5 + 204 =
// 441, y = 85 + 57 = 142.
QRectF pad(int n) { return QRectF(kPadPanel + QPointF(5 + 68 * (n % 8), n % 16 < 8 ? 5 : 57), QSizeF(55, 44)); }

// The key buttons' own placement: white keys 50 apart, black keys between.
QVector<PictureArtist::Key> keys()
{
    QVector<PictureArtist::Key> result;
    qreal x = 3;
    for (int k = 0; k < 25; ++k) {
        const bool black = PictureArtist::isBlackKey(k);
        result.append({QRectF(kKeyPanel + QPointF(x, 0), black ? QSizeF(32, 132) : QSizeF(48, 208)), black});
        // On the last turn this asks about key 25, which is not drawn; the step computed from it
        // is never used.
        const bool nextBlack = PictureArtist::isBlackKey(k + 1);
        // A white key followed by a black one advances 32, and the black one 18, which together
        // make the 50 between white keys. With white at 3 and black next, the black key starts at
        // 35 and the following white at 53. The black key, 32 wide, therefore overlaps both
        // neighbours.
        x += black ? 18 : (nextBlack ? 32 : 50);
    }
    return result;
}

QVector<QRectF> hotSpots()
{
    QVector<QRectF> spots;
    for (int i = 0; i < 8; ++i)
        spots << knob(i);
    for (int n = 0; n < 16; ++n)
        spots << pad(n);
    for (const PictureArtist::Key &k : keys())
        spots << k.rect;
    spots << kPitch << kMod << kPedal << kSwitch;
    return spots;
}

void draw(PictureArtist &a)
{
    const QColor legend(0xcf, 0xd2, 0xd6);
    // The top edge of the body drops by 25 * 0.45 = 11.25, to y 12.75. The pedal jack starts at y
    // 1, so it sticks out above the case, and it is painted after the body to stay visible.
    a.body(bodyRect(kWidget).adjusted(0, kPedal.height() * 0.45, 0, 0), 10);
    a.jack(kPedal.adjusted(1, 1, -1, -1));
    a.brand(QPointF(580, 227), 15, "VELMORA", "ORVIK II");

    a.text(QRectF(kPitch.left(), 172, kPitch.width(), 10), "PITCH", 7.5, legend);
    a.text(QRectF(kMod.left(), 172, kMod.width(), 10), "MOD", 7.5, legend);
    a.wheel(kPitch, 0.5);
    a.wheel(kMod, 0.15);

    a.button(QRectF(kPitch.left(), 194, kPitch.width(), 18), "OCT-");
    a.button(QRectF(kMod.left(), 194, kMod.width(), 18), "OCT+");

    a.display(QRectF(136, 38, 88, 58), {"ORVIK II", "PRESET 1", "KNOB 1  CC 21"});

    // Four small buttons: the bank switch and three beside and below it.
    const QRectF shift(132, kSwitch.top(), 40, kSwitch.height());
    const QRectF arp(132, 158, 40, kSwitch.height());
    const QRectF scch(kSwitch.left(), 158, kSwitch.width(), kSwitch.height());
    a.button(shift, "SHIFT");
    a.button(kSwitch, "BANK", kCyan);
    a.button(arp, "ARP");
    a.button(scch, "SC/CH");

    // The height of 56 is the knob's 44 plus 6 above and below.
    a.plate(QRectF(knob(0).left() - 6, knob(0).top() - 6, knob(7).right() - knob(0).left() + 12, 56), 6);
    for (int i = 0; i < 8; ++i)
        a.knob(knob(i), 200 - 30 * i);

    a.plate(QRectF(pad(0).left() - 5, pad(0).top() - 4, pad(7).right() - pad(0).left() + 10,
                   pad(15).bottom() - pad(0).top() + 8),
            6);
    for (int n = 0; n < 16; ++n) {
        // Both pads of a column share a hue, and the lower row is paler. The factor 0.85 ends the
        // hues at 7 / 8 * 0.85 = 0.74, well before 1.0, where the hue circle returns to red.
        QColor c = QColor::fromHsvF(qreal(n % 8) / 8.0 * 0.85, n < 8 ? 0.85 : 0.7, 1.0);
        a.pad(pad(n), c);
    }

    a.keys(keys());
}

} // namespace orvik2

// ---- mixer controller: widget 956 x 468 -------------------------------------
namespace mixer {

const QSizeF kWidget(956, 468);
const QPointF kKnobArea(18, 35);
const QPointF kCenterArea(23, 127);
const QPointF kBottomArea(56, 384);

QRectF knob(int i) { return QRectF(kKnobArea + QPointF(10 + 111 * i, 10), QSizeF(63, 63)); }
QRectF fader(int i) { return QRectF(kCenterArea + QPointF(10 + 111 * i, 10), QSizeF(50, 225)); }
// c is the channel and r the button within it, counted downwards. Track (2, 1) lies at x = 23 + 75
// + 222 = 320, y = 127 + 32 + 49 = 208.
QRectF track(int c, int r) { return QRectF(kCenterArea + QPointF(75 + 111 * c, 32 + 49 * r), QSizeF(33, 33)); }
// The pitch of 77.8 is cut to whole units, so the offsets run 10, 87, 165, 243 and neighbours are
// 77 or 78 apart.
QRectF globe(int i) { return QRectF(kBottomArea + QPointF(int(i * 77.8 + 10.0), 10), QSizeF(50, 25)); }

QVector<QRectF> hotSpots()
{
    QVector<QRectF> spots;
    for (int i = 0; i < 8; ++i)
        spots << knob(i);
    for (int i = 0; i < 8; ++i)
        spots << fader(i);
    // Listed channel by channel: with 8 knobs and 8 faders before them, track (c, r) has index 16
    // + 4 * c + r.
    for (int c = 0; c < 8; ++c)
        for (int r = 0; r < 4; ++r)
            spots << track(c, r);
    for (int i = 0; i < 11; ++i)
        spots << globe(i);
    return spots;
}

void draw(PictureArtist &a)
{
    const QColor legend(0xcf, 0xd2, 0xd6);
    a.body(bodyRect(kWidget), 10);
    a.brand(QPointF(28, 30), 13, "VELMORA", "TARSA MIXER");

    const QStringList rows = {"REC", "SOLO", "MUTE", "SEL"};
    const QColor rowLeds[] = {kRed, kYellow, kOrange, kCyan};
    const qreal levels[] = {0.72, 0.55, 0.8, 0.4, 0.62, 0.3, 0.5, 0.9};
    for (int c = 0; c < 8; ++c) {
        // Channel strip plate behind knob, fader and buttons.
        const QRectF strip(knob(c).left() - 3, knob(c).top() - 6, track(c, 0).right() - knob(c).left() + 6,
                           fader(c).bottom() - knob(c).top() + 24);
        // Each plate is 109 wide while channels are 111 apart, which leaves a gap of 2 between
        // strips.
        a.plate(strip, 6);
        a.knob(knob(c), 225 - 30 * c);
        a.fader(fader(c), levels[c]);
        for (int r = 0; r < 4; ++r)
            a.button(track(c, r), rows.at(r), rowLeds[r]);
        a.text(QRectF(fader(c).left(), fader(c).bottom() + 2, fader(c).width(), 12), QString::number(c + 1), 9,
               legend, Qt::AlignCenter, true);
    }

    // Two buttons at the top right select the preset.
    a.text(QRectF(884, 36, 62, 10), "PRESET", 7.5, legend);
    // These must come after the channel loop: the last strip's plate reaches x 911 and would
    // otherwise cover the left part of both buttons, which start at 892.
    a.button(QRectF(892, 50, 46, 22), "<");
    a.button(QRectF(892, 82, 46, 22), ">");

    const QStringList globals = {"SHIFT", "<<", ">>", "STOP", "PLAY", "REC", "LOOP", "BANK<", "BANK>", "CH<", "CH>"};
    // Parallel to globals, so both lists need the same eleven positions. A default QColor is
    // invalid and marks a button without a colour of its own.
    const QColor globalLeds[] = {QColor(), QColor(), QColor(), kOrange, kGreen, kRed, kYellow, QColor(), QColor(),
                                 QColor(), QColor()};
    a.plate(QRectF(globe(0).left() - 8, globe(0).top() - 6, globe(10).right() - globe(0).left() + 16, 37), 6);
    for (int i = 0; i < 11; ++i)
        a.button(globe(i), globals.at(i), globalLeds[i]);
}

} // namespace mixer

QImage renderDevice(const DevicePictures::Device &d)
{
    QImage img(d.picture, QImage::Format_ARGB32_Premultiplied);
    img.setDotsPerMeterX(3780); // 96 dpi, so font sizes map to pixels
    img.setDotsPerMeterY(3780);
    // A new QImage holds undefined pixels; clearing it keeps the border outside the body
    // transparent.
    img.fill(Qt::transparent);
    QPainter p(&img);
    // The two factors are computed separately because the proportions differ slightly: for the
    // first device 962 / 620 = 1.552 across and 553 / 358 = 1.545 down. Stretched over the widget,
    // the picture regains its layout proportions.
    p.scale(d.picture.width() / d.widget.width(), d.picture.height() / d.widget.height());
    PictureArtist artist(p);
    d.draw(artist);
    // The painter has to let go of the image before it is returned.
    p.end();
    return img;
}

} // namespace

// Builds the table afresh on each call. widget, hotSpots and draw must come from the same
// namespace, since they share one coordinate system.
QVector<DevicePictures::Device> DevicePictures::devices()
{
    return {
        {"Orvik.png", QSize(962, 553), orvik::kWidget, orvik::hotSpots(), orvik::draw},
        {"OrvikMini.png", QSize(967, 293), mini::kWidget, mini::hotSpots(), mini::draw},
        {"OrvikII.png", QSize(962, 542), orvik2::kWidget, orvik2::hotSpots(), orvik2::draw},
        {"TarsaMixer.png", QSize(962, 465), mixer::kWidget, mixer::hotSpots(), mixer::draw},
    };
}

DevicePictures::DevicePictures(const QDir &outDir)
    : m_dir(outDir)
{
}

bool DevicePictures::renderAll()
{
    bool ok = true;
    for (const Device &d : devices()) {
        if (!renderDevice(d).save(m_dir.filePath(d.file), "PNG")) {
            qWarning() << "cannot write" << m_dir.filePath(d.file);
            ok = false;
        }
    }
    return ok;
}

// Shrinks or stretches each picture back to widget size, which undoes the scaling in
// renderDevice(), so hot spots can be drawn at their own coordinates.
bool DevicePictures::renderHotSpotChecks()
{
    bool ok = true;
    for (const Device &d : devices()) {
        const QImage picture = renderDevice(d);
        QImage check(d.widget.toSize(), QImage::Format_ARGB32_Premultiplied);
        check.fill(QColor(0x24, 0x24, 0x24));
        QPainter p(&check);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(QPointF(0, 0), d.widget), picture);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(255, 0, 255), 1));
        p.setBrush(Qt::NoBrush);
        // A pen of width 1 is centred on the path, so moving the path in by half a unit keeps the
        // line within the hot spot: a left edge at 24 is drawn at 24.5 and covers 24 to 25.
        for (const QRectF &r : d.hotSpots)
            p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
        p.end();
        // replace() edits in place, so it works on a copy of the file name: "Orvik.png" becomes
        // "Orvik-hotspots.png".
        const QString name = QString(d.file).replace(".png", "-hotspots.png");
        // save() stands left of && so that it still runs after an earlier failure.
        ok = check.save(m_dir.filePath(name), "PNG") && ok;
    }
    return ok;
}
