// The keyboard's way through a window under the application style sheet:
// every kind of control is reached by Tab and shows the focus mark, and a
// window that has just opened shows none.

#include "BaseProductView.h"
#include "FocusMark.h"
#include "FormTheme.h"
#include "ImageTextWidget.h"
#include "KeyPress.h"
#include "SwitchButton.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <memory>

namespace {

// An editor window with one control of each kind, in the order Tab takes them.
struct Form
{
    std::unique_ptr<BaseProductView> window = std::make_unique<BaseProductView>(nullptr);
    QTabWidget* tabs = new QTabWidget(window.get());
    QComboBox* combo = new QComboBox(window.get());
    QSpinBox* spin = new QSpinBox(window.get());
    QPushButton* button = new QPushButton("Save Config", window.get());
    // A hot spot over the device picture: its own sheet sets its border.
    QPushButton* hotSpot = new QPushButton(window.get());
    SwitchButton* toggle = new SwitchButton(window.get());
    ImageTextWidget* card = new ImageTextWidget(":/Resources/Pic/Orvik.png", "ORVIK", window.get());

    Form()
    {
        window->resize(700, 400);
        tabs->setGeometry(10, 10, 300, 100);
        tabs->addTab(new QWidget, "Arp");
        tabs->addTab(new QWidget, "Glob");
        combo->addItems({"Up", "Down"});
        combo->setGeometry(10, 130, 200, 30);
        spin->setGeometry(10, 170, 200, 30);
        button->setGeometry(10, 210, 200, 30);
        hotSpot->setStyleSheet("QPushButton{border:2px solid rgb(0, 255, 255);}");
        hotSpot->setGeometry(10, 250, 60, 60);
        toggle->setGeometry(10, 330, 60, 20);
        card->setGeometry(350, 10, 300, 300);
    }

    QList<QWidget*> controls() const { return {tabs->tabBar(), combo, spin, button, hotSpot, toggle, card}; }
};

// A point on the 1 px edge where the mark shows, in window coordinates.
QPoint markPoint(QWidget* control)
{
    QRect area = control->rect();
    if (auto* bar = qobject_cast<QTabBar*>(control))
        area = bar->tabRect(bar->currentIndex());
    return control->mapTo(control->window(), QPoint(area.left(), area.center().y()));
}

} // namespace

class TestFocusMark : public QObject
{
    Q_OBJECT

private slots:
    void openedWindowShowsNoMark();
    void tabReachesAndMarks_data();
    void tabReachesAndMarks();
};

void TestFocusMark::openedWindowShowsNoMark()
{
    AppSheet sheet;
    FocusMark mark(qApp);
    Form form;
    form.window->show();
    QVERIFY(QTest::qWaitForWindowActive(form.window.get()));
    // The window keeps the focus itself; none of its controls has it.
    QCOMPARE(QApplication::focusWidget(), form.window.get());
    const QImage opened = form.window->grab().toImage();

    form.window->clearFocus();
    QVERIFY(!QApplication::focusWidget());
    QCOMPARE(form.window->grab().toImage(), opened);
}

void TestFocusMark::tabReachesAndMarks_data()
{
    QTest::addColumn<int>("which");
    const char* names[] = {"tab bar", "combo box", "spin box", "push button", "hot spot", "switch", "card"};
    for (int i = 0; i < 7; ++i)
        QTest::newRow(names[i]) << i;
}

void TestFocusMark::tabReachesAndMarks()
{
    QFETCH(int, which);
    AppSheet sheet;
    FocusMark mark(qApp);
    Form form;
    form.window->show();
    QVERIFY(QTest::qWaitForWindowActive(form.window.get()));
    QWidget* control = form.controls().at(which);
    const QPoint edge = markPoint(control);
    const QColor unmarked = form.window->grab().toImage().pixelColor(edge);
    QVERIFY(unmarked != FocusMark::color());

    QVERIFY(tabTo(control));
    QCOMPARE(form.window->grab().toImage().pixelColor(edge), FocusMark::color());

    // The mark goes with the focus.
    pressKey(Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != control);
    QCOMPARE(form.window->grab().toImage().pixelColor(edge), unmarked);
}

QTEST_MAIN(TestFocusMark)
#include "tst_focusmark.moc"
