// The keyboard in the four editors: a hot spot over the device picture is
// clicked by Space, Return or Enter, and Enter in a spin box commits the value
// typed and presses no button.

#include "BaseProductView.h"
#include "DeviceBench.h"
#include "EditorTargets.h"
#include "FormTheme.h"
#include "KeyPress.h"
#include "ModalCatcher.h"
#include "TarsaMixer.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include <memory>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
struct Editor
{
    EditorTarget (*target)();
    // A hot spot that opens another view than the one the editor opens on.
    QWidget* (*hotSpot)(BaseProductView*);
    // A page that shows command buttons beside spin boxes, or null.
    const char* commandPage;
};

QWidget* named(BaseProductView* editor, const char* name)
{
    return editor->findChild<QWidget*>(name);
}

const Editor s_editors[] = {
    {orvikTarget, [](BaseProductView* e) { return named(e, "m_btnKnob_1"); }, "Presets"},
    {orvikMiniTarget, [](BaseProductView* e) { return named(e, "btn_arp"); }, "Glob"},
    {orvikIITarget, [](BaseProductView* e) { return named(e, "btn_pitch"); }, nullptr},
    {tarsaMixerTarget,
     [](BaseProductView* e) { return static_cast<QWidget*>(static_cast<TarsaMixer*>(e)->m_listSliderBtn[3]); },
     nullptr},
};

// The device the editor of row `which` edits, with the connection open.
struct Bench
{
    EditorTarget target;
    DeviceBench device;
    explicit Bench(int which)
        : target(s_editors[which].target())
        , device(target.model, target.deviceName, target.glob, target.usr)
    {
    }

    // The editor, shown and active, holding the focus itself.
    std::unique_ptr<BaseProductView> open()
    {
        std::unique_ptr<BaseProductView> editor = target.make(&device.conn);
        editor->show();
        if (!QTest::qWaitForWindowActive(editor.get()))
            return nullptr;
        return editor;
    }
};

// What the editor shows: which page, group, label and value is on show, and
// the look and state of every widget, but not where the focus is.
QStringList view(BaseProductView* editor)
{
    QStringList lines;
    for (QWidget* w : editor->findChildren<QWidget*>())
    {
        QString line = QString("%1 %2 shown %3 enabled %4 %5")
                           .arg(w->metaObject()->className(), w->objectName())
                           .arg(w->isVisibleTo(editor))
                           .arg(w->isEnabled())
                           .arg(w->styleSheet());
        if (auto* tabs = qobject_cast<QTabWidget*>(w))
            line += QString(" page %1").arg(tabs->currentIndex());
        if (auto* group = qobject_cast<QGroupBox*>(w))
            line += " " + group->title();
        if (auto* label = qobject_cast<QLabel*>(w))
            line += " " + label->text();
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(w))
            line += " " + spin->text();
        lines << line;
    }
    return lines;
}

// Opens the page of every tab widget that has one of that title.
void openPage(BaseProductView* editor, const QString& title)
{
    for (QTabWidget* tabs : editor->findChildren<QTabWidget*>())
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == title)
                tabs->setCurrentIndex(i);
}

// Enter is the key of the keypad.
void pressOnKeyboard(int key)
{
    pressKey(Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
}

void addEditorRows(const std::function<void(const QByteArray&, int)>& add)
{
    for (int which = 0; which < int(std::size(s_editors)); ++which)
        add(s_editors[which].target().name, which);
}
}

class TestEditorKeys : public QObject
{
    Q_OBJECT

private slots:
    void keyClicksHotSpot_data();
    void keyClicksHotSpot();
    void enterInSpinBoxPressesNoButton_data();
    void enterInSpinBoxPressesNoButton();
};

void TestEditorKeys::keyClicksHotSpot_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<int>("key");
    const struct
    {
        const char* name;
        Qt::Key key;
    } keys[] = {{"Space", Qt::Key_Space}, {"Return", Qt::Key_Return}, {"Enter", Qt::Key_Enter}};
    addEditorRows([&](const QByteArray& editor, int which) {
        for (const auto& k : keys)
            QTest::newRow(editor + ", " + k.name) << which << int(k.key);
    });
}

void TestEditorKeys::keyClicksHotSpot()
{
    QFETCH(int, which);
    QFETCH(int, key);
    AppSheet sheet;
    Bench bench(which);

    std::unique_ptr<BaseProductView> clicked = bench.open();
    QVERIFY(clicked);
    const QStringList opened = view(clicked.get());
    QTest::mouseClick(s_editors[which].hotSpot(clicked.get()), Qt::LeftButton);
    const QStringList afterClick = view(clicked.get());
    QVERIFY(afterClick != opened);
    clicked.reset();

    std::unique_ptr<BaseProductView> keyed = bench.open();
    QVERIFY(keyed);
    QCOMPARE(view(keyed.get()), opened);
    QVERIFY(tabTo(s_editors[which].hotSpot(keyed.get())));
    pressOnKeyboard(key);
    QCOMPARE(view(keyed.get()), afterClick);
}

void TestEditorKeys::enterInSpinBoxPressesNoButton_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<int>("key");
    addEditorRows([](const QByteArray& editor, int which) {
        QTest::newRow(editor + ", Return") << which << int(Qt::Key_Return);
        QTest::newRow(editor + ", Enter") << which << int(Qt::Key_Enter);
    });
}

void TestEditorKeys::enterInSpinBoxPressesNoButton()
{
    QFETCH(int, which);
    QFETCH(int, key);
    AppSheet sheet;
    Bench bench(which);
    std::unique_ptr<BaseProductView> editor = bench.open();
    QVERIFY(editor);
    if (const char* page = s_editors[which].commandPage)
        openPage(editor.get(), page);

    // The first spin box the keyboard reaches.
    auto* spin = qobject_cast<QSpinBox*>(tabUntil([](QWidget* w) { return qobject_cast<QSpinBox*>(w); }));
    QVERIFY(spin);
    const int value = spin->value() == spin->minimum() ? spin->maximum() : spin->minimum();

    bench.device.sim.clearRequests();
    std::vector<std::pair<QAbstractButton*, std::unique_ptr<QSignalSpy>>> clicks;
    for (QAbstractButton* button : editor->findChildren<QAbstractButton*>())
        clicks.emplace_back(button, std::make_unique<QSignalSpy>(button, &QAbstractButton::clicked));
    QStringList boxes;
    ModalCatcher catcher([&boxes](QWidget* modal) {
        boxes << modal->windowTitle();
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    });
    spin->selectAll();
    QTest::keyClicks(spin, QString::number(value));
    pressOnKeyboard(key);

    QCOMPARE(boxes, QStringList());
    for (const auto& [button, spy] : clicks)
        QVERIFY2(spy->isEmpty(), qPrintable(button->objectName() + " " + button->text()));
    QCOMPARE(spin->value(), value);
    // The value reached the device, and nothing else did.
    std::set<std::tuple<int, unsigned, unsigned>> written;
    for (const SimController::Request& r : bench.device.writes())
        written.insert({r.region, r.address, r.length});
    QCOMPARE(int(written.size()), 1);
    QVERIFY(bench.device.requests(SimController::RequestKind::Save).empty());
    QVERIFY(bench.device.requests(SimController::RequestKind::Erase).empty());
}

QTEST_MAIN(TestEditorKeys)
#include "tst_editor_keys.moc"
