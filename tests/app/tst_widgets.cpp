// The editor base with its mask, the device card, the slide switch and the pen cache.

#include "BaseProductView.h"
#include "CGlobalData.h"
#include "ImageTextWidget.h"
#include "KeyPress.h"
#include "MaskWidget.h"
#include "StyleSheet.h"
#include "SwitchButton.h"

#include <QApplication>
#include <QComboBox>
#include <QEnterEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <functional>
#include <cstdlib>
#include <memory>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator keeps the count; its runtime provides this.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace {

// Bytes the process holds from the allocator right now. glibc counts the
// blocks its per-thread cache keeps for reuse as held; once that cache is
// full (fillAllocatorCache) the count can only fall by what the cache hands
// out, never rise by what it takes back.
long long heapInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    // Large blocks are mapped on their own and counted in hblkhd rather than in uordblks, so only
    // the sum covers both kinds.
    return static_cast<long long>(info.uordblks + info.hblkhd);
#endif
}

// Holds sixteen blocks of each size at once and then frees them all. Freeing each block straight
// after its malloc would not do: the next malloc of that size would get the same block back, and
// the cache would gain just one entry. The cache belongs to a thread, so this must run on the
// thread that is measured, before the first reading.
void fillAllocatorCache()
{
    std::vector<void*> blocks;
    // Sizes 8 to 1120 in steps of 8 are 140 sizes, with 16 blocks each; the vector never grows
    // while the blocks are being taken.
    blocks.reserve(140 * 16);
    for (size_t size = 8; size <= 1120; size += 8)
        for (int i = 0; i < 16; ++i)
            blocks.push_back(std::malloc(size));
    for (void* block : blocks)
        std::free(block);
}

// Counts the paint events a widget gets.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        // False lets the event go on to the widget, so counting does not stop it from painting.
        return false;
    }
};

// Counts the mouse presses and releases a widget gets.
class MouseCounter : public QObject
{
public:
    int events = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        // The second press of a double click comes as MouseButtonDblClick and would not be
        // counted; the tests here send single clicks.
        if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease)
            ++events;
        return false;
    }
};

// Draws a switch of 60 x 30 in the given state without showing a window, so that single pixels can
// be compared.
QImage renderSwitch(bool on)
{
    SwitchButton sw;
    sw.resize(60, 30);
    sw.setToggle(on);
    QImage image(60, 30, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels. Cleared to transparent, a pixel the switch leaves alone
    // reads as alpha 0, which the corner checks rely on.
    image.fill(Qt::transparent);
    // DrawChildren alone leaves out DrawWindowBackground; with that flag the widget's background
    // would fill the rounded corners too.
    sw.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

// QTest runs each private slot as a test of its own, except those ending in _data, which fill the
// table of rows for the test of the same name. The tests share one process, so application-wide
// state such as the style sheet or the pen cache carries over from one to the next.
class TestWidgets : public QObject
{
    Q_OBJECT

private slots:
    void switchClicksFlipAndReport();
    void switchSetToggleIsSilent();
    void switchIgnoresOtherButtons();
    void switchPainting_data();
    void switchPainting();
    void switchSpaceFlipsAndReports();

    void cardHoverAndConnect();
    void cardConnectsByKeyboard();
    void cardScalesPictureIntoLabel();

    void editorGetsMinimizeAndCloseOnly();
    void maskCoversEditorWithCentredText();
    void maskTakesClicksOfCoveredWidgets();
    void editorLeavesNoStyleBehind_data();
    void editorLeavesNoStyleBehind();

    void penCache_data();
    void penCache();
    void penCacheMakesSolidSquareBevelPens();
};

// The switch is never shown: QTest delivers the events straight to the widget. The three clicks
// must report on, off and on again, each with exactly one signal.
void TestWidgets::switchClicksFlipAndReport()
{
    SwitchButton sw;
    sw.resize(60, 30);
    QSignalSpy spy(&sw, &SwitchButton::toggled);

    QTest::mouseClick(&sw, Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toBool(), true);
    QVERIFY(sw.isToggled());

    QTest::mouseClick(&sw, Qt::LeftButton);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).toBool(), false);

    // Pressed on the switch, released far away: still a flip.
    QTest::mousePress(&sw, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseRelease(&sw, Qt::LeftButton, Qt::NoModifier, QPoint(400, -200));
    QCOMPARE(spy.count(), 3);
    QCOMPARE(spy.at(2).at(0).toBool(), true);
}

void TestWidgets::switchSetToggleIsSilent()
{
    SwitchButton sw;
    sw.resize(60, 30);
    sw.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sw));
    QSignalSpy spy(&sw, &SwitchButton::toggled);
    PaintCounter counter;
    // Installed only once the window is exposed, to keep paints made while showing it out of the
    // count.
    sw.installEventFilter(&counter);

    sw.setToggle(false); // the current state: not even a repaint
    // A repaint asked for with update() comes later through the event loop, so the loop has to run
    // for a while before a count of 0 means anything.
    QTest::qWait(50);
    QCOMPARE(counter.paints, 0);

    sw.setToggle(true);
    // Goes on as soon as a paint arrives; the 30 seconds are only the limit for a slow machine.
    QTRY_VERIFY_WITH_TIMEOUT(counter.paints > 0, 30000);
    QVERIFY(sw.isToggled());
    QCOMPARE(spy.count(), 0);
}

void TestWidgets::switchIgnoresOtherButtons()
{
    QWidget parent;
    auto* sw = new SwitchButton(&parent);
    sw->setGeometry(10, 10, 60, 30);
    MouseCounter counter;
    // QApplication passes a mouse event that a child ignores on to its parent. The filter
    // therefore sees a click that the switch left unaccepted, which the switch's own signal could
    // not show.
    parent.installEventFilter(&counter);
    QSignalSpy spy(sw, &SwitchButton::toggled);
    QTest::mouseClick(sw, Qt::RightButton);
    QTest::mouseClick(sw, Qt::MiddleButton);
    QCOMPARE(spy.count(), 0);
    QVERIFY(!sw->isToggled());
    // Nothing happens at all: the clicks do not go on to the parent either.
    QCOMPARE(counter.events, 0);
}

void TestWidgets::switchPainting_data()
{
    QTest::addColumn<bool>("on");
    QTest::addColumn<QPoint>("knobInside");  // just inside the knob's edge
    QTest::addColumn<QPoint>("trackBeside"); // just beside the knob, on the track
    QTest::addColumn<QColor>("track");

    // 60 x 30: radius 15, knob 26 x 26 at x = 32 when on, x = 2 when off.
    QTest::newRow("on") << true << QPoint(34, 15) << QPoint(30, 15) << QColor(255, 170, 0);
    // The knob covers x = 2 to 28 when off and starts at 32 when on, so x = 30 is track in both
    // rows. The points lie at y = 15, half the height, where the round knob is widest.
    QTest::newRow("off") << false << QPoint(26, 15) << QPoint(30, 15) << QColor(200, 200, 200);
}

void TestWidgets::switchPainting()
{
    QFETCH(bool, on);
    QFETCH(QPoint, knobInside);
    QFETCH(QPoint, trackBeside);
    QFETCH(QColor, track);

    const QImage image = renderSwitch(on);
    QCOMPARE(image.pixelColor(knobInside), QColor(Qt::white));
    QCOMPARE(image.pixelColor(trackBeside), track);
    // The far end of the track, away from the knob, has the same colour as the part beside it.
    QCOMPARE(image.pixelColor(on ? 10 : 50, 15), track);
    // Rounded corners: nothing painted there.
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
    QCOMPARE(image.pixelColor(59, 29).alpha(), 0);
    // The knob stays 2 pixels off the track's top and bottom.
    QCOMPARE(image.pixelColor(on ? 45 : 15, 1), track);
    // Columns 45 and 15 run through the knob's centre, 32 + 13 and 2 + 13. The knob starts at y =
    // 2, so y = 1 is still track and y = 3 is already white.
    QCOMPARE(image.pixelColor(on ? 45 : 15, 3), QColor(Qt::white));
}

void TestWidgets::switchSpaceFlipsAndReports()
{
    SwitchButton sw;
    sw.resize(60, 30);
    QSignalSpy spy(&sw, &SwitchButton::toggled);

    // keyClick sends a press and a release; the pair together may flip the switch only once.
    QTest::keyClick(&sw, Qt::Key_Space);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toBool(), true);
    QVERIFY(sw.isToggled());

    // Held down: the repeats flip nothing.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ", true);
    // Built by hand and sent directly because keyClick offers no way to mark a press as an
    // automatic repeat.
    QApplication::sendEvent(&sw, &repeat);
    QCOMPARE(spy.count(), 1);

    QTest::keyClick(&sw, Qt::Key_Space);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).toBool(), false);

    // Neither key may act here, although Return does work on the card. The switch is off at this
    // point and has to stay off.
    QTest::keyClick(&sw, Qt::Key_Return);
    QTest::keyClick(&sw, Qt::Key_A);
    QCOMPARE(spy.count(), 2);
    QVERIFY(!sw.isToggled());
}

void TestWidgets::cardHoverAndConnect()
{
    // On a window that keeps the focus itself, as the main window does: a
    // card with the focus shows its overlay without the mouse.
    QWidget window;
    window.resize(400, 320);
    window.setFocus();
    ImageTextWidget card(":/Resources/Pic/Orvik.png", "ORVIKV2", &window);
    card.resize(400, 320);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(card.textLabel()->text(), QString("ORVIKV2"));
    QVERIFY(!card.hoverMask()->isVisible());
    QVERIFY(!card.connectButton()->isVisible());
    QCOMPARE(card.connectButton()->text(), QString("Connect"));
    QCOMPARE(card.connectButton()->size(), QSize(150, 50));

    QSignalSpy spy(&card, &ImageTextWidget::connectClick);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    // Sent directly, so the test does not depend on where the real pointer is.
    QApplication::sendEvent(&card, &enter);
    QVERIFY(card.isHovered());
    QVERIFY(card.hoverMask()->isVisible());
    // Without the focus the overlay covers the whole card; with it, cardConnectsByKeyboard expects
    // one pixel less on each side.
    QCOMPARE(card.hoverMask()->geometry(), card.rect());
    QVERIFY(card.connectButton()->isVisible());

    QTest::mouseClick(card.connectButton(), Qt::LeftButton);
    QCOMPARE(spy.count(), 1);

    // Resized while the mouse is on it: the overlay and its button follow.
    card.resize(300, 320);
    QCOMPARE(card.hoverMask()->geometry(), card.rect());
    // Polled because the button's place may settle only after the event loop has run.
    // QRect::center() rounds to whole pixels, hence the tolerance of one.
    QTRY_VERIFY_WITH_TIMEOUT(
        (card.connectButton()->geometry().center() - card.rect().center()).manhattanLength() <= 1, 30000);

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&card, &leave);
    QVERIFY(!card.isHovered());
    QVERIFY(!card.hoverMask()->isVisible());
    QVERIFY(!card.connectButton()->isVisible());
    // Still the one click from before: resizing the card and leaving it must not report a connect.
    QCOMPARE(spy.count(), 1);
}

void TestWidgets::cardConnectsByKeyboard()
{
    QWidget window;
    auto* card = new ImageTextWidget(":/Resources/Pic/Orvik.png", "ORVIK", &window);
    card->setGeometry(0, 0, 400, 320);
    window.resize(400, 320);
    window.setFocus();
    window.show();
    // Exposed is not enough here: a widget has the keyboard focus only while its window is active,
    // and hasFocus() below would otherwise be false.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QSignalSpy spy(card, &ImageTextWidget::connectClick);

    pressKey(Qt::Key_Tab);
    QVERIFY(card->hasFocus());
    // Shows that the overlay came up through the focus and not through a pointer that happens to
    // be over the card.
    QVERIFY(!card->isHovered());
    QVERIFY(card->connectButton()->isVisible());
    // The overlay leaves the card's edge to the focus mark.
    QCOMPARE(card->hoverMask()->geometry(), card->rect().adjusted(1, 1, -1, -1));

    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter})
        pressKey(key);
    QCOMPARE(spy.count(), 3);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ", true);
    QApplication::sendEvent(card, &repeat);
    QCOMPARE(spy.count(), 3);

    // The pointer's click leaves the focus where it was, not on the button.
    QTest::mouseClick(card->connectButton(), Qt::LeftButton);
    QCOMPARE(spy.count(), 4);
    QCOMPARE(QApplication::focusWidget(), card);

    // No Leave event is sent: losing the focus has to hide the overlay and the button by itself.
    card->clearFocus();
    QVERIFY(!card->hoverMask()->isVisible());
    QVERIFY(!card->connectButton()->isVisible());
}

void TestWidgets::cardScalesPictureIntoLabel()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("wide.png");
    QPixmap wide(800, 100);
    wide.fill(Qt::red);
    QVERIFY(wide.save(path));

    ImageTextWidget card(path, "Wide");
    card.resize(400, 320);
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));
    // The label gets its final width from layout work that may come after the window is exposed;
    // the sizes below are only meaningful after that.
    QTRY_VERIFY_WITH_TIMEOUT(card.imageLabel()->width() > 100, 30000);

    const QLabel* label = card.imageLabel();
    const QPixmap shown = label->pixmap(Qt::ReturnByValue);
    // Wider than the label: the width decides, the ratio stays 8:1.
    QCOMPARE(shown.width(), label->width() - 10);
    // With a label 380 wide, for example, the picture is 370 wide and 370 / 8 = 46.25, so 46 high.
    QCOMPARE(shown.height(), qRound((label->width() - 10) / 8.0));
    QCOMPARE(label->alignment(), Qt::AlignCenter);

    // The picture follows the card's size.
    card.resize(300, 320);
    // Both sides are worked out anew on each try, so the check holds even if label and picture
    // change at different moments.
    QTRY_COMPARE_WITH_TIMEOUT(label->pixmap(Qt::ReturnByValue).width(), label->width() - 10, 30000);
}

void TestWidgets::editorGetsMinimizeAndCloseOnly()
{
    // Asks for a tool window that stays on top and can be maximized, and names neither of the two
    // buttons expected below; the editor has to replace these flags, not just add to them.
    BaseProductView editor(nullptr, nullptr,
                           Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowMaximizeButtonHint);
    const Qt::WindowFlags flags = editor.windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowStaysOnTopHint));
    // The window type is a value made of several bits, not a single flag, so it is cut out with
    // the mask and compared as a whole.
    QVERIFY((flags & Qt::WindowType_Mask) != Qt::Tool);
    QVERIFY(editor.m_bConnected);
    QVERIFY(editor.m_pMaskWidget);
    QVERIFY(editor.m_pMaskWidget->parentWidget() == &editor);
    QVERIFY(editor.m_pMaskWidget->isHidden());
}

void TestWidgets::maskCoversEditorWithCentredText()
{
    BaseProductView editor(nullptr);
    // Odd sizes make the halving in the label's expected position matter: a label 700 wide would
    // belong at (801 - 700) / 2 = 50, rounded down.
    editor.resize(801, 501);
    auto* late = new QPushButton("made after the mask", &editor);
    // The button fills the editor and, as the newer child, starts out above the mask. Whichever of
    // the two childAt finds is then the one on top.
    late->setGeometry(0, 0, 801, 501);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));

    MaskWidget* mask = editor.m_pMaskWidget;
    // The second round calls showMask on a mask that is already visible; it must give the same
    // result and not create another mask.
    for (int round = 0; round < 2; ++round) {
        mask->showMask();
        QVERIFY(mask->isVisible());
        QCOMPARE(mask->geometry(), QRect(0, 0, 801, 501));

        QLabel* label = mask->m_pLabel;
        QCOMPARE(label->text(), QString("Wait for the device to reconnect!"));
        QCOMPARE(label->font().pixelSize(), 44);
        QVERIFY(label->font().bold());
        // Measured with the label's own font, so the expected size fits whatever font the machine
        // provides.
        const QFontMetrics fm(label->font());
        const int w = fm.horizontalAdvance(label->text());
        const int h = fm.height();
        QCOMPARE(label->geometry(), QRect((801 - w) / 2, (501 - h) / 2, w, h));

        // Raised above the button made after it.
        QWidget* top = editor.childAt(5, 5);
        QVERIFY(top == mask);
    }
    int masks = 0;
    for (QObject* child : editor.children())
        masks += dynamic_cast<MaskWidget*>(child) != nullptr;
    QCOMPARE(masks, 1);

    mask->setVisible(false);
    // Once the mask is hidden, childAt skips it and the button can be reached again.
    QVERIFY(editor.childAt(5, 5) == late);
}

void TestWidgets::maskTakesClicksOfCoveredWidgets()
{
    BaseProductView editor(nullptr);
    editor.resize(600, 400);
    auto* button = new QPushButton("under", &editor);
    // Placed below the middle of the editor, clear of the mask's centred label, so that childAt
    // finds the mask itself.
    button->setGeometry(250, 300, 100, 40);
    QSignalSpy clicked(button, &QPushButton::clicked);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));

    editor.m_pMaskWidget->showMask();
    const QPoint centre = button->geometry().center();
    QWidget* hit = editor.childAt(centre);
    QVERIFY(hit == editor.m_pMaskWidget);
    // QTest sends a click to the widget it is given and does not look for what lies on top. The
    // target is therefore the widget childAt found, and the point is converted to that widget's
    // coordinates.
    QTest::mouseClick(hit, Qt::LeftButton, Qt::NoModifier, hit->mapFrom(&editor, centre));
    QCOMPARE(clicked.count(), 0);

    // The mask paints its dark background over the editor.
    const QImage shot = editor.grab().toImage();
    const QColor covered = shot.pixelColor(centre);
    // Only darkness is asked for, each channel below 60 of 255, so the exact shade may change
    // without breaking the test.
    QVERIFY(covered.red() < 60 && covered.green() < 60 && covered.blue() < 60);
}

using WidgetMaker = std::function<void(QWidget*)>;
// Lets QVariant hold the function, which addColumn and QFETCH need for a column of this type.
Q_DECLARE_METATYPE(WidgetMaker)

void TestWidgets::editorLeavesNoStyleBehind_data()
{
    QTest::addColumn<WidgetMaker>("make");
    QTest::addColumn<bool>("shown");
    // Widgets whose style the style sheet works out through their container.
    const WidgetMaker spin = [](QWidget* page) { new QSpinBox(page); };
    // Being editable gives the combo box a line edit as a child, one more widget for the style
    // sheet to work on.
    const WidgetMaker combo = [](QWidget* page) { (new QComboBox(page))->setEditable(true); };
    const WidgetMaker text = [](QWidget* page) { new QTextEdit(page); };
    // A style sheet read for the children of a widget never styled itself.
    const WidgetMaker sheetedBox = [](QWidget* page) {
        auto* box = new QWidget(page);
        box->setStyleSheet("color: white;");
        new QLabel(box);
    };
    QTest::newRow("spin boxes, never shown") << spin << false;
    QTest::newRow("spin boxes, shown") << spin << true;
    QTest::newRow("editable combo boxes, shown") << combo << true;
    QTest::newRow("text edits, shown") << text << true;
    QTest::newRow("boxes with a style sheet, never shown") << sheetedBox << false;
}

// Opens and closes many editors and compares the bytes held before and after. The application's
// style sheet must be set, since the memory in question is kept by the style that applies it.
void TestWidgets::editorLeavesNoStyleBehind()
{
    QFETCH(WidgetMaker, make);
    QFETCH(bool, shown);
    const QString sheet = readAppStyleSheet();
    QVERIFY(!sheet.isEmpty());
    qApp->setStyleSheet(sheet);
    const int perEditor = 60;
    const auto openAndClose = [&] {
        auto editor = std::make_unique<BaseProductView>(nullptr);
        auto* page = new QWidget(editor.get());
        page->setGeometry(0, 0, 400, 300);
        for (int i = 0; i < perEditor; ++i)
            make(page);
        if (shown)
        {
            editor->resize(400, 300);
            // Paints the editor into a pixmap, which polishes and lays out its widgets without
            // opening a window.
            editor->grab();
        }
        // The editor must be gone before the next line, so that objects its destruction leaves to
        // deleteLater are caught there as well.
        editor.reset();
        // Deferred deletes normally wait for an event loop, and none runs here. Without this call
        // the waiting objects would count as memory left behind.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    // What is made once per process settles in the first rounds.
    for (int i = 0; i < 3; ++i)
        openAndClose();
    const int rounds = 40;
    // After the warm-up rounds and right before the first reading, so that blocks freed later do
    // not sit in the cache and look like growth.
    fillAllocatorCache();
    const long long before = heapInUse();
    for (int i = 0; i < rounds; ++i)
        openAndClose();
    const long long grown = heapInUse() - before;
    // Reset after the last reading, so it does not change the result, and before the check, which
    // leaves the function when it fails and would otherwise let the sheet reach the tests that
    // follow. On the limit: 40 rounds of 60 widgets make 2400, so even 100 bytes kept for each
    // would come to 240000, far above 16384.
    qApp->setStyleSheet(QString());
    // Qt's style kept some hundred bytes for each such widget of an editor
    // after it was gone.
    QVERIFY2(grown < 16 * 1024, qPrintable(QString("%1 bytes more after %2 editors of %3 widgets")
                                                   .arg(grown).arg(rounds).arg(perEditor)));
}

// The cache outlives a row, so each row uses widths that no other row has. If the alpha row also
// used width 2, it would get the opaque pen made by the first row, and the check of the first
// colour would fail.
void TestWidgets::penCache_data()
{
    QTest::addColumn<QColor>("firstColor");
    QTest::addColumn<uint>("firstWidth");
    QTest::addColumn<int>("firstStyle");
    QTest::addColumn<QColor>("secondColor");
    QTest::addColumn<uint>("secondWidth");
    QTest::addColumn<int>("secondStyle");
    QTest::addColumn<bool>("samePen");

    const QColor teal(10, 200, 180);
    QTest::newRow("same key") << teal << 2u << int(Qt::SolidLine) << teal << 2u << int(Qt::SolidLine) << true;
    // Alpha is not part of the key: the request with 250 gets the pen made with 40, and that pen
    // keeps 40.
    QTest::newRow("other alpha") << QColor(10, 200, 180, 40) << 3u << int(Qt::SolidLine)
                                 << QColor(10, 200, 180, 250) << 3u << int(Qt::SolidLine) << true;
    // The same red, green and blue written as HSV must find the same pen, although QColor itself
    // treats colours of different models as unequal.
    QTest::newRow("other colour model") << QColor(10, 200, 180) << 4u << int(Qt::DotLine)
                                        << QColor(10, 200, 180).toHsv() << 4u << int(Qt::DotLine) << true;
    QTest::newRow("other width") << teal << 5u << int(Qt::SolidLine) << teal << 6u << int(Qt::SolidLine) << false;
    QTest::newRow("other style") << teal << 7u << int(Qt::SolidLine) << teal << 7u << int(Qt::DashLine) << false;
    QTest::newRow("other colour") << teal << 8u << int(Qt::SolidLine) << QColor(11, 200, 180) << 8u
                                  << int(Qt::SolidLine) << false;
}

void TestWidgets::penCache()
{
    QFETCH(QColor, firstColor);
    QFETCH(uint, firstWidth);
    QFETCH(int, firstStyle);
    QFETCH(QColor, secondColor);
    QFETCH(uint, secondWidth);
    QFETCH(int, secondStyle);
    QFETCH(bool, samePen);

    CGlobalData* data = CGlobalData::get_instance();
    QVERIFY(data == CGlobalData::get_instance());
    QPen* first = data->get_pen(firstColor, firstWidth, firstStyle);
    QPen* second = data->get_pen(secondColor, secondWidth, secondStyle);
    // Compares the addresses, not the pens' properties: two equal but separate pens would count as
    // different here.
    QCOMPARE(first == second, samePen);
    // The pen keeps the colour it was first made with.
    QCOMPARE(first->color(), firstColor);
}

void TestWidgets::penCacheMakesSolidSquareBevelPens()
{
    // Width 0 is the special case: Qt treats such a pen as cosmetic, one pixel wide at any scale.
    // The colour is used nowhere else, so the pen is newly made here.
    QPen* pen = CGlobalData::get_instance()->get_pen(QColor(1, 2, 3), 0, int(Qt::DashDotLine));
    QCOMPARE(pen->widthF(), 0.0);
    QVERIFY(pen->isCosmetic());
    QCOMPARE(pen->style(), Qt::DashDotLine);
    QCOMPARE(pen->capStyle(), Qt::SquareCap);
    QCOMPARE(pen->joinStyle(), Qt::BevelJoin);
    QCOMPARE(pen->brush().style(), Qt::SolidPattern);
    QCOMPARE(pen->color(), QColor(1, 2, 3));
}

// Provides main with the application object that widgets need. The moc output is included below
// because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestWidgets)
#include "tst_widgets.moc"
