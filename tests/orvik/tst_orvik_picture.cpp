// The hot spots over the 25-key keyboard's picture and the tab bar below it.

#include "OrvikBench.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>

namespace
{
// The tests compare these strings with styleSheet() character for character, so even a changed
// space fails them. In the rows below, tabs 2, 3, 7 and 8 go with blue, the other tabs with cyan;
// white marks a group that is only pointed at.
const QString white = "QPushButton{border:2px solid rgb(255, 255, 255);}";
const QString cyan = "QPushButton{border:2px solid rgb(0, 255, 255);}";
const QString blue = "QPushButton{border:2px solid rgb(0, 0, 255);}";

// The style sheet of every hot spot, by position in the list.
QStringList outlines(OrvikDlg* e)
{
    QStringList styles;
    for (QPushButton* b : e->m_listPicBtn)
        styles << b->styleSheet();
    return styles;
}

// Positions first .. first + count - 1 carry style, all others none.
QStringList expected(int first, int count, const QString& style)
{
    QStringList styles;
    // 22 is the length m_listPicBtn must have, since QCOMPARE also fails on lists of unequal
    // length. expected(19, 2, cyan) fills positions 19 and 20 and leaves the other 20 empty.
    for (int i = 0; i < 22; ++i)
        styles << (i >= first && i < first + count ? style : QString());
    return styles;
}

void sendEvent(QWidget* w, QEvent::Type type)
{
    // sendEvent delivers at once and does not take ownership, so the event can live on the stack
    // and the caller can check the outlines right after.
    QEvent e(type);
    QApplication::sendEvent(w, &e);
}
}

// The slots share one editor and Qt Test runs them in the order declared. startsOnFirstPadTab has
// to stay first: it checks the state before any click, while the later tests set up the tab or
// outline they start from.
class TestOrvikPicture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void startsOnFirstPadTab();
    void clickSelectsTabAndOutlines_data();
    void clickSelectsTabAndOutlines();
    void pointingOutlinesOtherGroupsWhite();
    void tabBarClickOutlinesItsGroup_data();
    void tabBarClickOutlinesItsGroup();
    void otherEventsPassThrough();

private:
    std::unique_ptr<OrvikBench> m_bench;
    // Borrowed from the bench's open() and not deleted here; not to be used once cleanupTestCase
    // has reset m_bench.
    OrvikDlg* m_editor = nullptr;
};

void TestOrvikPicture::initTestCase()
{
    m_bench = std::make_unique<OrvikBench>();
    m_editor = m_bench->open();
    m_editor->show();
    // The clicks need widgets that are shown and laid out. A failure here makes Qt Test skip the
    // test functions.
    QVERIFY(QTest::qWaitForWindowExposed(m_editor));
}

void TestOrvikPicture::cleanupTestCase()
{
    m_bench.reset();
}

void TestOrvikPicture::startsOnFirstPadTab()
{
    QCOMPARE(m_editor->ui.m_tabAlone->currentIndex(), 0);
    // The keybed still wears its style from the form until a first outline change.
    QCOMPARE(outlines(m_editor).mid(0, 21), expected(0, 4, cyan).mid(0, 21));
    // The list order that defines the groups.
    QCOMPARE(m_editor->m_listPicBtn[0]->objectName(), QString("m_btnPod_1"));
    QCOMPARE(m_editor->m_listPicBtn[8]->objectName(), QString("m_btnKnob_1"));
    QCOMPARE(m_editor->m_listPicBtn[17]->objectName(), QString("m_btnPause"));
    QCOMPARE(m_editor->m_listPicBtn[19]->objectName(), QString("m_btnMps_1"));
    // The groups are positions 0-3, 4-7, 8-11, 12-15, 16-18, 19-20 and 21. A reordered list would
    // shift the ranges passed to expected().
    QCOMPARE(m_editor->m_listPicBtn[21]->objectName(), QString("m_btnKeybed"));
}

void TestOrvikPicture::clickSelectsTabAndOutlines_data()
{
    QTest::addColumn<int>("startTab");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("mouse");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QStringList>("styles");

    // The mouse column is an int and a row's value must have its column's type, hence the
    // conversion here and the int() casts below.
    const int left = Qt::LeftButton;
    // Each pad or knob group has two tabs, such as 0 and 2 for pads 1-4. A click goes to the lower
    // one unless that is showing already, and then to the higher: from 0 to 2, from 2 to 0, and
    // from 3 to 1 for pads 5-8.
    QTest::newRow("pad 2 from tab 0: bank B") << 0 << "m_btnPod_2" << left << 2 << expected(0, 4, blue);
    QTest::newRow("pad 2 from tab 2: bank A") << 2 << "m_btnPod_2" << left << 0 << expected(0, 4, cyan);
    QTest::newRow("pad 6 from tab 3") << 3 << "m_btnPod_6" << left << 1 << expected(4, 4, cyan);
    QTest::newRow("pad 6 from tab 1") << 1 << "m_btnPod_6" << left << 3 << expected(4, 4, blue);
    QTest::newRow("knob 7 from tab 0") << 0 << "m_btnKnob_7" << left << 6 << expected(12, 4, cyan);
    QTest::newRow("knob 7 from tab 6") << 6 << "m_btnKnob_7" << left << 8 << expected(12, 4, blue);
    QTest::newRow("knob 1 from tab 5") << 5 << "m_btnKnob_1" << left << 7 << expected(8, 4, blue);
    QTest::newRow("STOP from tab 4") << 4 << "m_btnPause" << left << 10 << expected(16, 3, cyan);
    // A group with a single tab has nothing to switch to, so a second click stays on tab 10.
    QTest::newRow("STOP from tab 10") << 10 << "m_btnPause" << left << 10 << expected(16, 3, cyan);
    QTest::newRow("strip 2") << 0 << "m_btnMps_2" << left << 9 << expected(19, 2, cyan);
    QTest::newRow("keybed") << 7 << "m_btnKeybed" << left << 4 << expected(21, 1, cyan);
    QTest::newRow("right click acts as left") << 0 << "m_btnPod_3" << int(Qt::RightButton) << 2
                                              << expected(0, 4, blue);
    QTest::newRow("middle click on REC") << 0 << "m_btnRec" << int(Qt::MiddleButton) << 10 << expected(16, 3, cyan);
}

void TestOrvikPicture::clickSelectsTabAndOutlines()
{
    QFETCH(int, startTab);
    QFETCH(QString, button);
    QFETCH(int, mouse);
    QFETCH(int, tab);
    QFETCH(QStringList, styles);

    // This leaves the outlines of the previous row in place, so the comparison below also shows
    // that the click clears them.
    m_editor->ui.m_tabAlone->setCurrentIndex(startTab);
    auto* btn = m_editor->findChild<QPushButton*>(button);
    // A misspelt object name gives null; the row ends here instead of dereferencing it.
    QVERIFY(btn);
    QSignalSpy clicks(btn, &QPushButton::clicked);
    QSignalSpy tabBarClicks(m_editor->ui.m_tabAlone, &QTabWidget::tabBarClicked);

    QTest::mouseClick(btn, Qt::MouseButton(mouse));

    QCOMPARE(m_editor->ui.m_tabAlone->currentIndex(), tab);
    QCOMPARE(outlines(m_editor), styles);
    // The left-button rows carry this check, as a QPushButton emits no clicked for the right or
    // middle button anyway.
    QCOMPARE(clicks.count(), 0);        // the press never reaches the button
    QCOMPARE(tabBarClicks.count(), 0);  // nor runs the tab bar's slot
    QCOMPARE(m_bench->writes().size(), std::size_t(0));
}

void TestOrvikPicture::pointingOutlinesOtherGroupsWhite()
{
    QTabWidget* tabs = m_editor->ui.m_tabAlone;
    // Starting from tab 0 makes the click on pad 1 switch to tab 2, whatever tab the last test
    // left.
    tabs->setCurrentIndex(0);
    QTest::mouseClick(m_editor->ui.m_btnPod_1, Qt::LeftButton);  // tab 2, pads 1-4 blue
    QCOMPARE(tabs->currentIndex(), 2);

    sendEvent(m_editor->ui.m_btnKnob_2, QEvent::HoverEnter);
    QStringList styles = expected(0, 4, blue);
    // Knob 2 is position 9, yet its whole group, 8 to 11, turns white.
    for (int i = 8; i < 12; ++i)
        styles[i] = white;
    QCOMPARE(outlines(m_editor), styles);
    sendEvent(m_editor->ui.m_btnKnob_2, QEvent::HoverLeave);
    QCOMPARE(outlines(m_editor), expected(0, 4, blue));

    // The group of the tab showing keeps its outline.
    sendEvent(m_editor->ui.m_btnPod_4, QEvent::HoverEnter);
    QCOMPARE(outlines(m_editor), expected(0, 4, blue));
    sendEvent(m_editor->ui.m_btnPod_4, QEvent::HoverLeave);
    QCOMPARE(outlines(m_editor), expected(0, 4, blue));

    sendEvent(m_editor->ui.m_btnKeybed, QEvent::HoverEnter);
    QCOMPARE(m_editor->ui.m_btnKeybed->styleSheet(), white);
    sendEvent(m_editor->ui.m_btnKeybed, QEvent::HoverLeave);
    // Leaving ends with no style at all, not with the one the form gave the keybed.
    QCOMPARE(m_editor->ui.m_btnKeybed->styleSheet(), QString());

    // A tab change that is no click on the picture or the tab bar keeps the outlines.
    tabs->setCurrentIndex(6);
    // Tab 6 belongs to positions 12-15, but the pads stay blue.
    QCOMPARE(outlines(m_editor), expected(0, 4, blue));
}

void TestOrvikPicture::tabBarClickOutlinesItsGroup_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QStringList>("styles");

    QTest::newRow("Pad 9-12") << 2 << expected(0, 4, blue);
    QTest::newRow("Pad 5-8") << 1 << expected(4, 4, cyan);
    QTest::newRow("Keybed") << 4 << expected(21, 1, cyan);
    QTest::newRow("Knob 13-16") << 8 << expected(12, 4, blue);
    QTest::newRow("Strips/Pedal") << 9 << expected(19, 2, cyan);
    QTest::newRow("Transport") << 10 << expected(16, 3, cyan);
}

void TestOrvikPicture::tabBarClickOutlinesItsGroup()
{
    QFETCH(int, tab);
    QFETCH(QStringList, styles);

    // Knob 1 leads to tab 5 or 7, which no row uses, so the click on the bar has to change both
    // the tab and the outlines.
    QTest::mouseClick(m_editor->ui.m_btnKnob_1, Qt::LeftButton);  // some other outline first
    QTabBar* bar = m_editor->ui.m_tabAlone->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(tab).center());

    QCOMPARE(m_editor->ui.m_tabAlone->currentIndex(), tab);
    QCOMPARE(outlines(m_editor), styles);
}

void TestOrvikPicture::otherEventsPassThrough()
{
    QPushButton* btn = m_editor->ui.m_btnPlay;
    // The keyboard's click on a hot spot reaches the filter as a mouse press.
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    // Calling the filter directly exposes its result: false lets Qt pass the event on to the
    // button.
    QVERIFY(!m_editor->eventFilter(btn, &space));

    // Qt sends the second press of a quick pair as this type instead of MouseButtonPress.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QVERIFY(!m_editor->eventFilter(btn, &dbl));
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QVERIFY(!m_editor->eventFilter(btn, &key));
    QEvent hover(QEvent::HoverEnter);
    // The same event type does act on a hot spot, so the filter has to look at the object as well.
    QVERIFY(!m_editor->eventFilter(m_editor->ui.m_tabAlone, &hover));  // not a hot spot
}

QTEST_MAIN(TestOrvikPicture)
#include "tst_orvik_picture.moc"
