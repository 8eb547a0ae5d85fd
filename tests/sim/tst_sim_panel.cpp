/*
 * Checks the SimulatorPanel, which shows one row per SimController with a plug button, a state
 * label and optionally a button that plays notes. The first cases click the buttons and compare
 * the row with the controller and with the ports of the VirtualMidiService. The others run modal
 * dialogs, nested ones and a file dialog among them, and check that the panel attaches itself to
 * the dialog in front, stays usable and goes back when that dialog closes. Such a run blocks the
 * caller, so the checks are started by timers inside the event loop of the dialog and report
 * through captured flags.
 */
#include "SimController.h"
#include "SimulatorPanel.h"
#include "VirtualMidiService.h"

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>

namespace {

// Counts note-on and note-off messages arriving at a host input.
struct NoteCounter
{
    // Atomic because the callback may count on another thread while the test polls.
    std::atomic<int> on{0};
    std::atomic<int> off{0};

    static void callback(double, std::vector<unsigned char>* message, void* userData)
    {
        auto* self = static_cast<NoteCounter*>(userData);
        const int status = message->front() & 0xF0;
        // By the MIDI standard a note-on with velocity 0 means note-off. Such a message is counted
        // in neither field, so the panel has to send real note-offs to reach the expected number.
        if (status == 0x90 && message->size() == 3 && message->at(2) > 0)
            ++self->on;
        else if (status == 0x80)
            ++self->off;
    }
};

// Clicks sent to a QWindow take window coordinates, whereas a widget knows its rectangle in its
// own.
QPoint centreInWindow(QWidget* widget)
{
    return widget->mapTo(widget->window(), widget->rect().center());
}

// Runs the dialog modally with `whileUp` inside its run; the dialog closes after
// it however it ends. True when `whileUp` got to its end.
bool runModal(QDialog& dialog, const std::function<bool()>& whileUp)
{
    bool done = false;
    // The zero timer fires once exec() has started its event loop, so whileUp runs with the dialog
    // open. The captured references stay valid because exec() does not return before the dialog is
    // done.
    QTimer::singleShot(0, &dialog, [&] {
        // The guard closes the dialog on every way out of the lambda. Without it exec() would not
        // return, and the test would hang.
        const auto close = qScopeGuard([&] { dialog.done(QDialog::Accepted); });
        done = whileUp();
    });
    dialog.exec();
    return done;
}

// What the panel must be while `modal` (or no modal window) is up: a transient
// of it, shown, where and as large as it was, looking as it did, and taking a
// click through the window system, which drops input to blocked windows.
struct PanelLooks
{
    QRect geometry;
    QImage state[2];  // the first row's state, unplugged and plugged
};

// A failed check leaves this function but not its caller, so callers have to ask
// QTest::currentTestFailed() before they go on. The controller ends in the state it began in, as
// it is toggled twice.
void checkServes(SimulatorPanel& panel, QWidget* modal, const PanelLooks& looks, SimController& controller)
{
    // The panel may move to a new dialog a little after it opens, so the host is polled; what
    // follows relies on the move being done.
    QTRY_VERIFY_WITH_TIMEOUT(panel.host() == modal, 30000);
    QVERIFY(panel.windowHandle()->transientParent() == (modal ? modal->windowHandle() : nullptr));
    // The tie to the dialog is made between the windows alone. As a child widget the panel would
    // take over the dialog's style sheet and be deleted along with it.
    QVERIFY(panel.parentWidget() == nullptr);
    QVERIFY(panel.isVisible());
    QVERIFY(panel.windowHandle()->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    // Two clicks show both states, each compared with its own picture, and the second click undoes
    // the first.
    for (int click = 0; click < 2; ++click) {
        const bool plugged = controller.isPlugged();
        QCOMPARE(panel.geometry(), looks.geometry);
        QCOMPARE(panel.stateLabel(0)->grab().toImage(), looks.state[plugged]);
        QTest::mouseClick(panel.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          centreInWindow(panel.plugButton(0)));
        // Read straight after the click: the button acts on the controller before mouseClick()
        // returns.
        QCOMPARE(controller.isPlugged(), !plugged);
    }
    QCOMPARE(panel.geometry(), looks.geometry);
}

// A message box with a style sheet of its own, as the program's boxes have.
std::unique_ptr<QDialog> makeBox(const QString& text)
{
    // The style sheet set below would cascade to child widgets, so a panel that had become a child
    // of the box would differ from its stored pictures.
    auto box = std::make_unique<QMessageBox>(QMessageBox::Information, "Message", text, QMessageBox::Ok);
    box->setStyleSheet("QDialog { background-color: #f5f5f5; font-size: 16px; }"
                       " QDialog QLabel { color: #333333; font-size: 16px; font-weight: bold; }"
                       " QDialog QPushButton { background-color: #ff3333; padding: 8px; }");
    return box;
}

} // namespace

// Each case makes its own service, controllers and panel. The panel is given plain pointers to the
// controllers, so these are declared before it and outlive it.
class TestSimPanel : public QObject
{
    Q_OBJECT

private slots:
    void plugButtonFollowsTheController();
    void playsNotesOnlyWhenPlugged();
    void showsARefusedPlug();
    void staysUsableWhileAModalRuns_data();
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
    // The last argument leaves out the notes button, for which notesButton() then returns null.
    // This controller has no device name and is given its port name directly.
    panel.addController(&other, "Thru", false);
    QCOMPARE(panel.rowCount(), 2);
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
    // The ports are listed in the order they were plugged in, so the device that was unplugged and
    // plugged again comes last.
    QCOMPARE(service.sourceNames(), (std::vector<std::string>{"Thru", "ORVIK"}));
    QCOMPARE(panel.plugButton(0)->text(), QString("Unplug"));
    QVERIFY(panel.notesButton(0)->isEnabled());

    // A plug made elsewhere shows after refresh().
    other.unplug();
    // The panel is not told of changes made directly on a controller; until refresh() its row may
    // show the old state.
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
    // The mini controller is the one device plugged into this service, so its port has number 0.
    host->openPort(0, "RtMidi Input");

    QTest::mouseClick(panel.notesButton(0), Qt::LeftButton);
    // Waits for the note-offs because they end the notes; once all four are in, the number of
    // note-ons can be checked without a further wait.
    QTRY_COMPARE_WITH_TIMEOUT(notes.off.load(), 4, 30000);
    QCOMPARE(notes.on.load(), 4);
    // Playing notes just sends, so nothing may turn up in the log of requests from a host.
    QVERIFY(mini.requests().empty());
}

void TestSimPanel::showsARefusedPlug()
{
    VirtualMidiService service;
    SimController orvik(service, SimModel::Orvik, "ORVIK_1");
    SimulatorPanel panel;
    panel.addController(&orvik, "ORVIK_1");
    // The message has a %1 in it on purpose: it must appear unchanged, so it may not be used as a
    // pattern for QString::arg().
    service.failOn(VirtualMidiService::Call::OpenPort, 0, 1, "no room for %1 ports");
    QTest::mouseClick(panel.plugButton(0), Qt::LeftButton);
    QVERIFY(!orvik.isPlugged());
    QCOMPARE(panel.stateLabel(0)->text(), QString("no room for %1 ports"));
    QCOMPARE(panel.plugButton(0)->text(), QString("Plug in"));
}


void TestSimPanel::staysUsableWhileAModalRuns_data()
{
    QTest::addColumn<int>("depth");

    // The depth is the number of boxes open on top of the editor at once.
    QTest::newRow("a box") << 1;
    QTest::newRow("a box from a box") << 2;
}

void TestSimPanel::staysUsableWhileAModalRuns()
{
    QFETCH(int, depth);

    VirtualMidiService service;
    SimController orvik(service, SimModel::Orvik, "ORVIK_1");
    QVERIFY(orvik.plug());
    SimulatorPanel panel;
    panel.addController(&orvik, "ORVIK_1");
    panel.move(200, 150);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    PanelLooks looks;
    // The reference pictures are taken before any dialog exists: first plugged, then unplugged.
    // The refresh() is needed in between, as the controller is switched behind the panel's back.
    looks.geometry = panel.geometry();
    looks.state[1] = panel.stateLabel(0)->grab().toImage();
    orvik.unplug();
    panel.refresh();
    looks.state[0] = panel.stateLabel(0)->grab().toImage();
    // If the two pictures were alike, comparing with them later could not tell the states apart.
    QVERIFY(looks.state[0] != looks.state[1]);
    QVERIFY(orvik.plug());
    panel.refresh();
    // Taken while plugged in. Every check below clicks twice, so the panel must look just like
    // this again at the end.
    const QImage look = panel.grab().toImage();

    // An editor's run, with boxes coming and going as its commands report.
    QDialog editor;
    editor.setStyleSheet("QDialog { background-color: #0000ff; font-size: 20px; }");
    // A std::function, because the lambda calls itself by name, which a variable declared with
    // auto could not do in its own initialiser.
    const std::function<bool(int)> boxes = [&](int level) {
        auto box = makeBox(QString("Save Config Succeed! (%1)").arg(level));
        return runModal(*box, [&] {
            checkServes(panel, box.get(), looks, orvik);
            // At depth 2 a round checks box 1, box 2 twice, box 1 again and then the editor. The
            // second check of a box proves that the panel came back from the one above it.
            if (QTest::currentTestFailed() || (level < depth && !boxes(level + 1)))
                return false;
            checkServes(panel, box.get(), looks, orvik);
            return !QTest::currentTestFailed();
        });
    };
    const bool ran = runModal(editor, [&] {
        checkServes(panel, &editor, looks, orvik);
        // Opens and closes boxes ten times over, so that an error which builds up, such as a
        // drifting position, has a chance to show. A failed check ends the rounds early.
        for (int round = 0; round < 10 && !QTest::currentTestFailed(); ++round) {
            if (!boxes(1))
                return false;
            checkServes(panel, &editor, looks, orvik);
        }
        return !QTest::currentTestFailed();
    });
    QVERIFY(ran);
    // With no modal window left the panel must stand on its own again, without a transient parent.
    checkServes(panel, nullptr, looks, orvik);
    QCOMPARE(panel.grab().toImage(), look);

    // Closed by the user, it stays closed through the next modal run.
    panel.close();
    // Opens the editor again with a box on top, since the panel attaches itself to new modals and
    // might show itself again in doing so.
    QVERIFY(runModal(editor, [&] {
        auto box = makeBox("Save Config Succeed!");
        runModal(*box, [] { return true; });
        return true;
    }));
    QVERIFY(!panel.isVisible());
}

void TestSimPanel::outlivesAFileDialog()
{
    VirtualMidiService service;
    SimController orvik(service, SimModel::Orvik, "ORVIK_1");
    QVERIFY(orvik.plug());
    // The QPointer turns null if anyone deletes the panel, which is what this case looks for. The
    // panel is made with new, as deleting one on the stack would be an error in itself.
    QPointer<SimulatorPanel> panel = new SimulatorPanel;
    // Deletes the panel on every way out, also after a failed check; if it is already gone, the
    // pointer is null and the delete does nothing. Declared before the editor, the guard runs
    // after the editor's destructor.
    const auto cleanup = qScopeGuard([&] { delete panel; });
    panel->addController(&orvik, "ORVIK_1");
    panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(panel));

    // An editor's run with an export whose file dialog is cancelled; the
    // static file function deletes its dialog as it returns.
    QDialog editor;
    bool satOnDialog = false;
    bool backOnEditor = false;
    // getSaveFileName() blocks until its dialog closes, so the dialog has to be cancelled from
    // inside its event loop. The timer keeps looking until the dialog is up and the panel is
    // attached to it.
    QTimer canceller;
    canceller.setInterval(10);
    connect(&canceller, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !panel || panel->host() != dialog || !panel->isVisible())
            return;
        // Stopped before the reject, so that it does not fire again on a dialog that is closing.
        canceller.stop();
        satOnDialog = true;
        dialog->reject();
    });
    QTimer::singleShot(0, &editor, [&] {
        // A failed QTRY_VERIFY or QVERIFY returns from this lambda alone; the guard then still
        // closes the editor, so that exec() returns.
        const auto close = qScopeGuard([&] { editor.accept(); });
        QTRY_VERIFY_WITH_TIMEOUT(panel->host() == &editor && panel->isVisible(), 30000);
        canceller.start();
        // Without the native dialog Qt shows a QFileDialog widget of its own, which
        // activeModalWidget() can find and the timer can reject. A cancelled dialog gives an empty
        // name.
        const QString chosen = QFileDialog::getSaveFileName(&editor, "Exporting configuration", QString(),
                                                            "ZEPH Files(*.zeph)", nullptr,
                                                            QFileDialog::DontUseNativeDialog);
        QVERIFY(chosen.isEmpty());
        QVERIFY(!panel.isNull());
        QTRY_VERIFY_WITH_TIMEOUT(panel->host() == &editor && panel->isVisible(), 30000);
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        QTest::mouseClick(panel->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          centreInWindow(panel->plugButton(0)));
        // The controller was plugged in, so being unplugged now proves that the click reached the
        // button. If a check above fails, the flag stays false.
        backOnEditor = !orvik.isPlugged();
    });
    editor.exec();
    QVERIFY(satOnDialog);
    QVERIFY(backOnEditor);
    QVERIFY(!panel.isNull());
    QTRY_VERIFY_WITH_TIMEOUT(panel->host() == nullptr && panel->isVisible(), 30000);
}

// The panel and the dialogs are widgets, so this main makes a full QApplication, unlike one for
// tests without a GUI.
QTEST_MAIN(TestSimPanel)
#include "tst_sim_panel.moc"
