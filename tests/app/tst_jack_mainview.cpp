// The main window over a real MIDI service: RtMidi's JACK API, the window's
// own port watch, and simulated controllers that are JACK clients of their
// own, whose ports appear and vanish. Unlike the virtual service, JACK lists
// the ports the program opens itself and moves the indices of the ports after
// one that goes.

#include "AppTestRig.h"

#include "ImageTextWidget.h"
#include "JackService.h"
#include "MaskWidget.h"
#include "MidiDetectThread.h"

#include <QApplication>
#include <QTest>

namespace {

// How long a case waits for what must come, on a loaded machine too.
constexpr int kPatience = 30000;

// Never freed: the port watch of every window runs on until the process ends.
JackService& jack()
{
    static JackService* s_service = new JackService;
    return *s_service;
}

using Controller = std::unique_ptr<SimController>;

Controller plugged(SimModel model, const std::string& deviceName, const std::string& portName)
{
    auto controller = std::make_unique<SimController>(jack(), model, deviceName, portName);
    controller->plug();
    return controller;
}

// The index under which the host lists the input (device output) of a port name now.
int inputIndex(const std::string& portName)
{
    std::unique_ptr<MidiInput> in = jack().createInput("velmora-test", 100);
    return findPort(*in, portName + ":" + portName);
}

// The card of the entry whose input is listed under portName.
int cardOf(const TestMainView& w, const std::string& portName)
{
    const int in = inputIndex(portName);
    for (int k = 0; k < w.deviceList().size(); ++k)
        if (w.deviceList().at(k).nInPort == in)
            return k;
    return -1;
}

QByteArray pattern(int size, int seed)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * seed + 7);
    return bytes;
}

// Holds the port watch at the start of a round: from now until released, no
// port change is reported and no rescan runs unless the test asks for one.
bool holdPortWatch()
{
    jack().holdRounds(true);
    const bool held = jack().waitForRounds(1);
    g_boMidiDevChanged = false;
    return held;
}

} // namespace

class TestJackMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void silentPairIsScannedOnce();
    void pairAfterAGonePortIsListed();
    void editorStaysOnItsUnitWhenIndicesMove();
    void unitVanishingDuringConnectIsMasked_data();
    void unitVanishingDuringConnectIsMasked();
    void unitWithADeviceAfterItIsMasked();
    void connectRightAfterAnUnplug_data();
    void connectRightAfterAnUnplug();
};

void TestJackMainWindow::initTestCase()
{
    if (!jackServerRunning()) {
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL("No JACK server is running (start one with: jackd --no-realtime -d dummy -p 256)");
        QSKIP("No JACK server is running");
    }
    MidiService::setCurrent(&jack());

    // A first window lists a controller: the host pairs its ports, and the
    // connection has made its clients, so that from here on each scan makes
    // one input client.
    Controller warm = plugged(SimModel::Orvik, "ORVIK_1", "Warm");
    TestMainView w;
    w.show();
    QTRY_COMPARE_WITH_TIMEOUT(w.deviceList().size(), 1, kPatience);
}

void TestJackMainWindow::cleanup()
{
    jack().holdRounds(false);
}

void TestJackMainWindow::cleanupTestCase()
{
    // The windows' port watches and the connection keep theirs to the end.
    jack().endAllClients();
}

void TestJackMainWindow::silentPairIsScannedOnce()
{
    Controller silent = plugged(SimModel::Orvik, "ORVIK_1", "Silent");
    silent->addFault({SimController::Fault::NoReply, SimController::RequestKind::Query, 0, 0, 0});

    // While the scan waits for the silent pair's name, with the connection
    // open on it, the port watch counts the ports a whole round.
    bool roundsDuringProbe = false;
    jack().onNextPresenceCheck([&] { roundsDuringProbe = jack().waitForRounds(2); });
    const int scans = jack().guiInputClients();
    const int watches = jack().watches();
    TestMainView w;
    w.show();
    // The window's watch reports the ports it finds first; earlier windows'
    // watches report nothing more.
    QVERIFY(jack().waitForWatch(watches + 1));
    QTRY_VERIFY_WITH_TIMEOUT(roundsDuringProbe, kPatience);
    QCOMPARE(jack().guiInputClients(), scans + 1);
    QVERIFY(w.deviceList().isEmpty());
    QCOMPARE(requestsOf(*silent, SimController::RequestKind::Query), 1);

    // Nothing was plugged or unplugged: the port watch reports nothing more.
    QVERIFY(jack().waitForRounds(2));
    QVERIFY(!g_boMidiDevChanged.load());
    QCOMPARE(jack().guiInputClients(), scans + 1);
}

void TestJackMainWindow::pairAfterAGonePortIsListed()
{
    // The host gives a new port the place of one that went: the connection's
    // own output, opened for the probe, comes before the device's in the list.
    Controller gone = plugged(SimModel::OrvikMini, "Pellin_1", "Gone");
    Controller keys = plugged(SimModel::Orvik, "ORVIK_1", "Keys");
    QVERIFY(inputIndex("Gone") < inputIndex("Keys"));
    gone->unplug();

    TestMainView w;
    w.show();
    QTRY_VERIFY_WITH_TIMEOUT(requestsOf(*keys, SimController::RequestKind::Query) == 1 && w.cardCount() == 1,
                             kPatience);
    QCOMPARE(w.deviceList().size(), 1);
    QCOMPARE(w.deviceList().at(0).strName, QString("ORVIK"));
}

void TestJackMainWindow::editorStaysOnItsUnitWhenIndicesMove()
{
    Controller before = plugged(SimModel::OrvikMini, "Pellin_1", "Before");
    Controller a = plugged(SimModel::Orvik, "ORVIK_1", "Keys A");
    Controller b = plugged(SimModel::Orvik, "ORVIK_2", "Keys B");
    QVERIFY(inputIndex("Before") < inputIndex("Keys A"));
    QVERIFY(inputIndex("Keys A") < inputIndex("Keys B"));

    TestMainView w;
    w.show();
    QTRY_COMPARE_WITH_TIMEOUT(w.deviceList().size(), 3, kPatience);
    const int cardB = cardOf(w, "Keys B");
    QVERIFY(cardB >= 0);

    const bool ran = runInEditor([&] { clickConnect(w.card(cardB)); }, [&](TestEditor* e) {
        e->polling = false;
        a->clearRequests();
        b->clearRequests();

        // The device listed before the two units goes: their ports move down.
        const int scans = jack().guiInputClients();
        before->unplug();
        w.postPortChange();
        QTRY_VERIFY_WITH_TIMEOUT(jack().guiInputClients() > scans && w.deviceList().size() == 2, kPatience);
        QVERIFY(e->m_bConnected);
        QVERIFY(e->stateChanges.empty());

        const QByteArray data = pattern(2 * int(CUSBConnect::WRITE_BLOCK), 13);
        QVERIFY(e->m_pUsbConnect->flash_write(FLASH_USER, 0, reinterpret_cast<const unsigned char*>(data.constData()),
                                              unsigned(data.size()), nullptr));
        QCOMPARE(requestsOf(*a, SimController::RequestKind::Write), 0);
        QCOMPARE(requestsOf(*b, SimController::RequestKind::Write), 2);
        QCOMPARE(b->memory(SimController::RegionUser).left(data.size()), data);
    });
    QVERIFY(ran);
}

void TestJackMainWindow::unitVanishingDuringConnectIsMasked_data()
{
    QTest::addColumn<bool>("afterFirstBlock");
    QTest::newRow("after the name reply") << false;
    QTest::newRow("after the build's first block") << true;
}

void TestJackMainWindow::unitVanishingDuringConnectIsMasked()
{
    QFETCH(bool, afterFirstBlock);

    Controller keys = plugged(SimModel::Orvik, "ORVIK_1", "Keys");
    keys->setMemory(SimController::RegionGlobal, pattern(20, 3));
    keys->setMemory(SimController::RegionUser, pattern(3792, 5));
    TestMainView w;
    w.userBlocks = 2;
    w.show();
    QTRY_COMPARE_WITH_TIMEOUT(w.deviceList().size(), 1, kPatience);

    // No rescan runs while the editor is built: what it shows depends on the
    // check after its build alone.
    QVERIFY(holdPortWatch());
    w.onCreate = [&] {
        if (afterFirstBlock)
            QTimer::singleShot(0, [&] { keys->unplug(); }); // the link lets events through after a block
        else
            keys->unplug();
    };
    ShowWatch shown;
    const bool ran = runInEditor([&] { clickConnect(w.card(0)); }, [&](TestEditor* e) {
        QVERIFY(!e->m_bConnected);
        QVERIFY(e->m_pMaskWidget->isVisible());

        // Back, holding other values: the editor re-reads them.
        keys->setMemory(SimController::RegionGlobal, pattern(20, 11));
        keys->setMemory(SimController::RegionUser, pattern(3792, 17));
        QVERIFY(keys->plug());
        jack().holdRounds(false);
        w.postPortChange();
        QTRY_VERIFY_WITH_TIMEOUT(e->m_pMaskWidget->isHidden(), kPatience);
        QVERIFY(e->m_bConnected);
        QCOMPARE(e->global, keys->memory(SimController::RegionGlobal).left(16));
        QCOMPARE(e->user, keys->memory(SimController::RegionUser).left(2 * int(CUSBConnect::READ_BLOCK)));
    });
    QVERIFY(ran);
    QVERIFY(shown.seen);
    QVERIFY(!shown.connected);
    QVERIFY(shown.masked);
}

void TestJackMainWindow::unitWithADeviceAfterItIsMasked()
{
    Controller keys = plugged(SimModel::Orvik, "ORVIK_1", "Keys");
    Controller after = plugged(SimModel::OrvikMini, "Pellin_1", "After");
    QVERIFY(inputIndex("Keys") < inputIndex("After"));
    TestMainView w;
    w.show();
    QTRY_COMPARE_WITH_TIMEOUT(w.deviceList().size(), 2, kPatience);
    const int card = cardOf(w, "Keys");
    QVERIFY(card >= 0);

    // The watch has counted the ports since the scan closed the connection,
    // and counts again only once the unit is gone.
    QVERIFY(jack().waitForRounds(2));
    QVERIFY(holdPortWatch());
    const bool ran = runInEditor([&] { clickConnect(w.card(card)); }, [&](TestEditor* e) {
        e->polling = false;
        keys->unplug();
        jack().holdRounds(false);
        QTRY_VERIFY_WITH_TIMEOUT(e->m_pMaskWidget->isVisible(), kPatience);
        QVERIFY(!e->m_bConnected);
        QCOMPARE(e->stateChanges, std::vector<bool>({false}));
        QCOMPARE(w.deviceList().size(), 1);
    });
    QVERIFY(ran);
}

void TestJackMainWindow::connectRightAfterAnUnplug_data()
{
    QTest::addColumn<bool>("otherModelOnItsPorts");
    QTest::newRow("its ports gone") << false;
    QTest::newRow("another model on its ports") << true;
}

void TestJackMainWindow::connectRightAfterAnUnplug()
{
    QFETCH(bool, otherModelOnItsPorts);

    Controller keys = plugged(SimModel::Orvik, "ORVIK_1", "Keys");
    Controller mini = plugged(SimModel::OrvikMini, "Pellin_1", "Mini");
    QVERIFY(inputIndex("Keys") < inputIndex("Mini"));
    TestMainView w;
    w.show();
    QTRY_COMPARE_WITH_TIMEOUT(w.deviceList().size(), 2, kPatience);
    const int card = cardOf(w, "Keys");
    QVERIFY(card >= 0);

    // "Connect" on the card before any rescan has seen the unplug.
    QVERIFY(holdPortWatch());
    keys->unplug();
    Controller other = otherModelOnItsPorts ? plugged(SimModel::OrvikMini, "Pellin_2", "Keys") : nullptr;
    mini->clearRequests();
    ModalCatcher catcher;
    EditorCloser closer;
    clickConnect(w.card(card));
    QTRY_VERIFY_WITH_TIMEOUT(catcher.boxes.size() == 1 || closer.closed == 1, kPatience);
    QCOMPARE(closer.closed, 0);
    QCOMPARE(catcher.boxes.size(), 1);
    QCOMPARE(catcher.boxes.at(0).title, QString("Hint"));
    QVERIFY(catcher.boxes.at(0).texts.contains("Failed to connect to the device correctly"));
    QVERIFY(w.requested.isEmpty());
    QVERIFY(w.isVisible());
    QCOMPARE(mini->requestCount(), std::size_t(0));
    if (other)
        QCOMPARE(other->requestCount(), std::size_t(1)); // asked its name, and nothing else
}

QTEST_MAIN(TestJackMainWindow)
#include "tst_jack_mainview.moc"
