// The second-generation keyboard editor's device picture under the application
// style sheet: the picture shows through its buttons and their panels, and the
// selected button shows orange.

#include "ComboLists.h"
#include "OrvikIIBench.h"
#include "FormTheme.h"

#include "StyleSheet.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QPixmap>

class TestOrvikIIPicture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void pictureShowsThroughItsButtons_data();
    void pictureShowsThroughItsButtons();
    void comboListsWaitUntilOpened();
    void themeFromApplicationSheet();
};

void TestOrvikIIPicture::initTestCase()
{
    const QString sheet = readAppStyleSheet();
    QVERIFY(!sheet.isEmpty());
    qApp->setStyleSheet(sheet);
}

void TestOrvikIIPicture::cleanupTestCase()
{
    qApp->setStyleSheet(QString());
}

void TestOrvikIIPicture::pictureShowsThroughItsButtons_data()
{
    QTest::addColumn<int>("selected");
    QTest::newRow("knob 1") << 0;
    QTest::newRow("knob 12, bank 2") << 11;
    QTest::newRow("pad 5") << 16 + 4;
    QTest::newRow("pad 30, bank 2") << 16 + 29;
    QTest::newRow("white key") << 48 + 0;
    QTest::newRow("black key") << 48 + 13;
    QTest::newRow("pitch") << 73;
    QTest::newRow("pedal") << 75;
}

// Each button's lower middle, below its number, inside its border and its
// rounded corners, and clear of the black keys over a white one.
static QPoint samplePoint(const QWidget* body, const QPushButton* btn)
{
    return btn->mapTo(body, QPoint(btn->width() / 2, btn->height() - 6));
}

void TestOrvikIIPicture::pictureShowsThroughItsButtons()
{
    QFETCH(int, selected);
    OrvikIIBench bench;
    OrvikII* e = bench.open();
    bench.clickPicture(selected);
    QWidget* body = e->ui.m_body;

    const QImage shown = body->grab().toImage();
    QVector<QRect> buttonRects;
    for (QPushButton* btn : body->findChildren<QPushButton*>())
        if (btn->isVisibleTo(body))
            buttonRects.append(QRect(btn->mapTo(body, QPoint(0, 0)), btn->size()));
    QVector<QPushButton*> visiblePicture;
    for (QPushButton* btn : e->m_listPicBtn)
        if (btn->isVisibleTo(body))
            visiblePicture.append(btn);
    QCOMPARE(visiblePicture.size(), 8 + 16 + 25 + 3);

    // The bare picture, with every panel and button on it hidden.
    for (QWidget* child : body->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        child->hide();
    const QImage bare = body->grab().toImage();
    QCOMPARE(shown.size(), bare.size());

    for (QPushButton* btn : visiblePicture)
    {
        const QPoint at = samplePoint(body, btn);
        const QString where = QString("button %1 at %2,%3").arg(e->m_listPicBtn.indexOf(btn)).arg(at.x()).arg(at.y());
        if (btn == e->m_listPicBtn[selected])
            QCOMPARE(QColor(shown.pixel(at)), QColor(255, 170, 0));
        else
            QVERIFY2(shown.pixel(at) == bare.pixel(at), qPrintable(where));
    }

    // Between the buttons the panels let the picture through.
    int differing = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
        {
            bool onButton = false;
            for (const QRect& r : buttonRects)
                onButton = onButton || r.contains(x, y);
            if (!onButton && shown.pixel(x, y) != bare.pixel(x, y))
                ++differing;
        }
    QCOMPARE(differing, 0);
}

// The combo boxes, in bold groups too, build their lists only when opened.
void TestOrvikIIPicture::comboListsWaitUntilOpened()
{
    OrvikIIBench bench;
    OrvikII* e = bench.open();
    e->show();
    QVERIFY(QTest::qWaitForWindowExposed(e));
    const QList<QComboBox*> combos = e->findChildren<QComboBox*>();
    QCOMPARE(combos.size(), 20);
    for (const QComboBox* combo : combos)
        QVERIFY2(!hasComboList(combo), qPrintable(combo->objectName()));

    e->ui.cb_knob1->showPopup();
    QVERIFY(hasComboList(e->ui.cb_knob1));
    QCOMPARE(e->ui.cb_knob1->view()->font(), e->ui.cb_knob1->font());
    e->ui.cb_knob1->hidePopup();
}

// The theme comes from the application style sheet alone.
void TestOrvikIIPicture::themeFromApplicationSheet()
{
    OrvikIIBench bench;
    OrvikII* e = bench.open();
    e->show();
    QVERIFY(QTest::qWaitForWindowExposed(e));
    checkFormTheme(e, e->ui.txtEdit_midiCodeView);
}

QTEST_MAIN(TestOrvikIIPicture)
#include "tst_orvik_ii_picture.moc"
