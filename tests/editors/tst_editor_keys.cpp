// The keyboard in the four editors: a hot spot over the device picture is
// clicked by Space, Return or Enter.

#include "BaseProductView.h"
#include "DeviceBench.h"
#include "EditorTargets.h"
#include "FormTheme.h"
#include "KeyPress.h"
#include "TarsaMixer.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <memory>

namespace
{
struct Editor
{
    EditorTarget (*target)();
    // A hot spot that opens another view than the one the editor opens on.
    QWidget* (*hotSpot)(BaseProductView*);
};

QWidget* named(BaseProductView* editor, const char* name)
{
    return editor->findChild<QWidget*>(name);
}

const Editor s_editors[] = {
    {orvikTarget, [](BaseProductView* e) { return named(e, "m_btnKnob_1"); }},
    {orvikMiniTarget, [](BaseProductView* e) { return named(e, "btn_arp"); }},
    {orvikIITarget, [](BaseProductView* e) { return named(e, "btn_pitch"); }},
    {tarsaMixerTarget,
     [](BaseProductView* e) { return static_cast<QWidget*>(static_cast<TarsaMixer*>(e)->m_listSliderBtn[3]); }},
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
    pressKey(Qt::Key(key));
    QCOMPARE(view(keyed.get()), afterClick);
}

QTEST_MAIN(TestEditorKeys)
#include "tst_editor_keys.moc"
