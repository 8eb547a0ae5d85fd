/*
 * Drives the simulator panel with real mouse clicks and checks that its buttons and labels agree
 * with the controllers behind it. The first tests click on widgets directly and read the result
 * from the controller, the service or a host input. The last two run modal dialogs, during which
 * the panel must become a child of the active dialog to keep receiving clicks, and must return to
 * being a top-level window afterwards. Their checks run inside timer callbacks, because exec()
 * blocks the test function, and report back through local flags.
 */
#include "SimController.h"
#include "SimulatorPanel.h"
#include "VirtualMidiService.h"

#include <QDialog>
#include <QFileDialog>
#include <QPointer>
#include <QScopeGuard>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <atomic>

namespace {

// Counts note-on and note-off messages arriving at a host input.
struct NoteCounter
{
    // Atomic because the service delivers on its dispatcher thread while the test polls from the
    // main thread.
    std::atomic<int> on{0};
    std::atomic<int> off{0};

    static void callback(double, std::vector<unsigned char>* message, void* userData)
    {
        auto* self = static_cast<NoteCounter*>(userData);
        // The mask drops the channel, so 0x93 counts as 0x90. A note-on with velocity 0 raises
        // neither counter, which means that a player ending its notes that way would fail the
        // test.
        const int status = message->front() & 0xF0;
        if (status == 0x90 && message->size() == 3 && message->at(2) > 0)
            ++self->on;
        else if (status == 0x80)
            ++self->off;
    }
};

// A click sent to a QWindow needs window coordinates, whereas rect() is relative to the widget
// itself.
QPoint centreInWindow(QWidget* widget)
{
    return widget->mapTo(widget->window(), widget->rect().center());
}

} // namespace

class TestSimPanel : public QObject
{
    Q_OBJECT

private slots:
    void plugButtonFollowsTheController();
    void playsNotesOnlyWhenPlugged();
    void showsARefusedPlug();
    void staysUsableWhileAModalRuns();
    void outlivesAFileDialog();
};

void TestSimPanel::plugButtonFollowsTheController()
{
    VirtualMidiService service;
    SimController orvik(service, SimModel::Orvik, "ORVIK_1");
    SimController other(service, SimModel::Orvik, std::string(), "Thru");
    QVERIFY(orvik.plug());
    SimulatorPanel panel;
    panel.addController(&orvik, "ORVIK_1");
    panel.addController(&other, "Thru", false);
    QCOMPARE(panel.rowCount(), 2);
    // The row was added with false as its last argument and so has no notes button.
    QVERIFY(panel.notesButton(1) == nullptr);
    QCOMPARE(panel.plugButton(0)->text(), QString("Unplug"));
    QCOMPARE(panel.stateLabel(0)->text(), QString("Plugged in"));
    QCOMPARE(panel.plugButton(1)->text(), QString("Plug in"));

    QTest::mouseClick(panel.plugButton(0), Qt::LeftButton);
    QVERIFY(!orvik.isPlugged());
    QVERIFY(service.sourceNames().empty());
    QCOMPARE(panel.plugButton(0)->text(), QString("Plug in"));
    QCOMPARE(panel.stateLabel(0)->text(), QString("Unplugged"));
    QVERIFY(!panel.notesButton(0)->isEnabled());

    QTest::mouseClick(panel.plugButton(1), Qt::LeftButton);
    QTest::mouseClick(panel.plugButton(0), Qt::LeftButton);
    // Ports are listed in the order of plugging: row 1 was clicked first, so "Thru" leads although
    // its row comes second.
    QCOMPARE(service.sourceNames(), (std::vector<std::string>{"Thru", "ORVIK"}));
    QCOMPARE(panel.plugButton(0)->text(), QString("Unplug"));
    QVERIFY(panel.notesButton(0)->isEnabled());

    // A plug made elsewhere shows after refresh().
    other.unplug();
    // The direct unplug() call bypasses the panel's buttons, so the label is only checked once the
    // panel has been told to read the state again.
    panel.refresh();
    QCOMPARE(panel.stateLabel(1)->text(), QString("Unplugged"));
}

void TestSimPanel::playsNotesOnlyWhenPlugged()
{
    VirtualMidiService service;
    SimController mini(service, SimModel::OrvikMini, "Pellin_1");
    QVERIFY(mini.plug());
    SimulatorPanel panel;
    panel.addController(&mini, "Pellin_1");

    auto host = service.createInput("host", 100);
    NoteCounter notes;
    host->setCallback(&NoteCounter::callback, &notes);
    host->openPort(0, "RtMidi Input");

    QTest::mouseClick(panel.notesButton(0), Qt::LeftButton);
    // Note-offs are awaited first because they end the notes; once four are in, the note-ons can
    // be compared without waiting.
    QTRY_COMPARE_WITH_TIMEOUT(notes.off.load(), 4, 30000);
    QCOMPARE(notes.on.load(), 4);
    // The notes went out to the host only; nothing came back to the controller as a request.
    QVERIFY(mini.requests().empty());
}

void TestSimPanel::showsARefusedPlug()
{
    VirtualMidiService service;
    SimController orvik(service, SimModel::Orvik, "ORVIK_1");
    SimulatorPanel panel;
    panel.addController(&orvik, "ORVIK_1");
    // Skipping 0 calls and failing 1 makes the very next port opening throw. The "%1" in the text
    // shows that the label prints the message as it is and does not treat it as a format to fill
    // in.
    service.failOn(VirtualMidiService::Call::OpenPort, 0, 1, "no room for %1 ports");
    QTest::mouseClick(panel.plugButton(0), Qt::LeftButton);
    QVERIFY(!orvik.isPlugged());
    QCOMPARE(panel.stateLabel(0)->text(), QString("no room for %1 ports"));
    QCOMPARE(panel.plugButton(0)->text(), QString("Plug in"));
}

void TestSimPanel::staysUsableWhileAModalRuns()
{
    VirtualMidiService service;
    SimController orvik(service, SimModel::Orvik, "ORVIK_1");
    QVERIFY(orvik.plug());
    SimulatorPanel panel;
    panel.addController(&orvik, "ORVIK_1");
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    const QPoint position = panel.pos();

    QDialog editor;  // stands in for an editor in its modal run
    bool adopted = false;
    bool clicked = false;
    // The zero timer fires only once exec() below runs its event loop. A failed check in the
    // lambda returns from the lambda alone, so both flags start as false and are verified after
    // exec().
    QTimer::singleShot(0, &editor, [&] {
        const auto close = qScopeGuard([&] { editor.accept(); });  // also when a check fails
        QTRY_VERIFY_WITH_TIMEOUT(panel.parentWidget() == &editor && panel.isVisible(), 30000);
        adopted = true;
        // A click through the window system, which drops input to blocked windows.
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QTest::mouseClick(panel.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          centreInWindow(panel.plugButton(0)));
        // The controller was plugged in at the start, so a click that got through has unplugged
        // it.
        clicked = !orvik.isPlugged();
    });
    editor.exec();
    QVERIFY(adopted);
    QVERIFY(clicked);
    QTRY_VERIFY_WITH_TIMEOUT(panel.parentWidget() == nullptr && panel.isVisible(), 30000);
    QCOMPARE(panel.pos(), position);

    // Closed by the user, it stays closed through the next modal run.
    panel.close();
    // This run does nothing but last 200 ms, long enough for the panel to be adopted and shown
    // again if it ignored having been closed.
    QTimer::singleShot(200, &editor, [&] { editor.accept(); });
    editor.exec();
    // Lets events still pending after the modal run be handled before the panel is checked.
    QTest::qWait(50);
    QVERIFY(!panel.isVisible());
}

void TestSimPanel::outlivesAFileDialog()
{
    VirtualMidiService service;
    SimController orvik(service, SimModel::Orvik, "ORVIK_1");
    QVERIFY(orvik.plug());
    // On the heap, since a dialog that is destroyed deletes its children, which a stack object
    // would not survive. The QPointer turns null if that happens, so the test can detect it.
    QPointer<SimulatorPanel> panel = new SimulatorPanel;
    // If a check fails early and a parent has already deleted the panel, the pointer is null and
    // this delete does nothing.
    const auto cleanup = qScopeGuard([&] { delete panel; });
    panel->addController(&orvik, "ORVIK_1");
    panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(panel));

    // An editor's run with an export whose file dialog is cancelled; the
    // static file function deletes its dialog as it returns.
    QDialog editor;
    bool satOnDialog = false;
    bool backOnEditor = false;
    QTimer canceller;
    canceller.setInterval(10);
    // getSaveFileName() blocks, so a repeating timer has to look for the dialog from within its
    // event loop. Each tick gives up until the dialog is active and the panel sits visibly on it;
    // only then is the dialog cancelled.
    connect(&canceller, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !panel || panel->parentWidget() != dialog || !panel->isVisible())
            return;
        canceller.stop();
        satOnDialog = true;
        dialog->reject();
    });
    QTimer::singleShot(0, &editor, [&] {
        const auto close = qScopeGuard([&] { editor.accept(); });
        QTRY_VERIFY_WITH_TIMEOUT(panel->parentWidget() == &editor && panel->isVisible(), 30000);
        canceller.start();
        // The non-native dialog is needed here: the timer finds it as a QFileDialog through
        // activeModalWidget(), which would not show a platform dialog.
        const QString chosen = QFileDialog::getSaveFileName(&editor, "Exporting configuration", QString(),
                                                            "ZEPH Files(*.zeph)", nullptr,
                                                            QFileDialog::DontUseNativeDialog);
        QVERIFY(chosen.isEmpty());
        // The file dialog was the panel's parent and is gone by now, so the panel must have left
        // it before its destruction.
        QVERIFY(!panel.isNull());
        QTRY_VERIFY_WITH_TIMEOUT(panel->parentWidget() == &editor && panel->isVisible(), 30000);
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        QTest::mouseClick(panel->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          centreInWindow(panel->plugButton(0)));
        backOnEditor = !orvik.isPlugged();
    });
    editor.exec();
    QVERIFY(satOnDialog);
    QVERIFY(backOnEditor);
    QVERIFY(!panel.isNull());
    QTRY_VERIFY_WITH_TIMEOUT(panel->parentWidget() == nullptr && panel->isVisible(), 30000);
}

QTEST_MAIN(TestSimPanel)
#include "tst_sim_panel.moc"
