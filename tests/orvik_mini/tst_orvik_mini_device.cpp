// The mini keyboard editor following its device: the poll, reconnects and a
// closed editor. Judged by the simulated controller's traffic and memory.

#include "MiniFixture.h"
#include "PollEditCheck.h"

#include "Defines.h"

#include <QAbstractEventDispatcher>
#include <QComboBox>
#include <QSpinBox>

// Changes the simulated controller's memory behind an open editor and checks what the editor makes
// of it. Each test builds its own MiniBench, whose editor reads both blocks on opening, then lets
// a poll tick or a connection change run and compares widgets, raw images and logged requests. A
// poll reads the 16-byte global block and then the five keybed bytes; a reconnect reads the whole
// user block instead of those five. The log also holds the opening reads, so tests that count or
// index requests clear it first.
class TestOrvikMiniDevice : public QObject
{
    Q_OBJECT

private slots:
    void pollFollowsGlobalBlockAndKeybed();
    void pollRedrawKeepsTheImage();
    void failedPollReadChangesNothing();
    void pollDoesNotNestInsideALinkBox();
    void reconnectRereadsBothBlocks();
    void closedEditorPollsNothing();
    void editDuringAPollReadIsKept_data();
    void editDuringAPollReadIsKept();
};

void TestOrvikMiniDevice::pollFollowsGlobalBlockAndKeybed()
{
    MiniBench b;
    OrvikMiniDlg* e = b.open();
    b.sim.clearRequests();

    t_mini_glob g = deviceGlob();
    g.tempo = 200;
    g.arpMode = 5;
    t_mini_user_config u = deviceUser();
    u.keybed.octave = -1;
    u.keybed.maxVelocity = 90;
    u.encoder_para.cc = 33; // not followed by the poll
    b.setDevice(g, u);

    QVERIFY(b.waitForPoll());
    const std::vector<Req> reads = b.requests(Kind::Read);
    QCOMPARE(reads[0].region, int(FLASH_GLOBAL));
    QCOMPARE(reads[0].length, 16u);
    QCOMPARE(reads[1].region, int(FLASH_USER));
    QCOMPARE(reads[1].address, 0u);
    // Five bytes cover the keybed part alone. The encoder CC sits at offset 78, so the new value
    // 33 stays unseen and both widget and image keep 10.
    QCOMPARE(reads[1].length, 5u);

    QCOMPARE(b.widget<QSpinBox>("m_sbTempo")->value(), 200);
    QCOMPARE(b.widget<QComboBox>("m_cbMode")->currentText(), QString("Order"));
    QCOMPARE(b.widget<QSpinBox>("m_sbKeybedOctave")->value(), -1);
    QCOMPARE(b.widget<QSpinBox>("m_sbKeybedMax")->value(), 90);
    QCOMPARE(b.widget<QSpinBox>("sp_knob4")->value(), 10);
    QCOMPARE(bytesOf(e->globImage()), bytesOf(g));
    QCOMPARE(int(e->userImage().keybed.octave), -1);
    QCOMPARE(int(e->userImage().encoder_para.cc), 10);
    QVERIFY(b.writes().empty());
}

// The widgets can't show these values, so tempo 20 appears as 30 and octave 6 as 3. The images
// must still hold the raw bytes, and the clamping must not come back as a write.
void TestOrvikMiniDevice::pollRedrawKeepsTheImage()
{
    MiniBench b;
    OrvikMiniDlg* e = b.open();
    t_mini_glob g = deviceGlob();
    g.tempo = 20;       // below the tempo box
    g.scaleRoot = 30;   // beyond the scale list
    t_mini_user_config u = deviceUser();
    u.keybed.octave = 6;
    b.setDevice(g, u);

    QVERIFY(b.waitForPoll());
    QCOMPARE(b.widget<QSpinBox>("m_sbTempo")->value(), 30);
    QCOMPARE(b.widget<QComboBox>("m_cbScale")->currentIndex(), -1);
    QCOMPARE(b.widget<QSpinBox>("m_sbKeybedOctave")->value(), 3);
    QCOMPARE(bytesOf(e->globImage()), bytesOf(g));
    QCOMPARE(bytesOf(e->userImage()), bytesOf(u));
    QVERIFY(b.writes().empty());
    QCOMPARE(b.glob(), bytesOf(g));
}

void TestOrvikMiniDevice::failedPollReadChangesNothing()
{
    MiniBench b;
    OrvikMiniDlg* e = b.open();
    // Moves swing from the device's 55 to 70, so the later check can tell the current image from
    // the one read on opening.
    b.widget<QSpinBox>("m_sbSwing")->setValue(70);
    b.sim.clearRequests();

    t_mini_glob g = deviceGlob();
    g.tempo = 222;
    // Repeats the edited swing, since setMemory replaces the whole global block and would
    // otherwise put 55 back.
    g.swing = 70;
    b.sim.setMemory(SimController::RegionGlobal, bytesOf(g));
    b.sim.addFault(SimController::Fault::WrongAddress, Kind::Read);

    // The failed tick reads the global block only and changes nothing.
    QVERIFY(b.waitForReads(1));
    QCOMPARE(int(b.requests(Kind::Read).size()), 1);
    QCOMPARE(b.widget<QSpinBox>("m_sbTempo")->value(), 120);
    QCOMPARE(int(e->globImage().tempo), 120);
    QCOMPARE(int(e->globImage().swing), 70);

    // One failed read plus the two reads of the next good tick make three.
    QVERIFY(b.waitForReads(3));
    QCOMPARE(b.widget<QSpinBox>("m_sbTempo")->value(), 222);
    QVERIFY(b.writes().empty());
}

// A malformed reply makes the link show a box with its own event loop; poll
// ticks that arrive inside it must not start a second poll.
void TestOrvikMiniDevice::pollDoesNotNestInsideALinkBox()
{
    MiniBench b;
    OrvikMiniDlg* e = b.open();
    int pollTimerId = 0;
    for (const QAbstractEventDispatcher::TimerInfo& t : QAbstractEventDispatcher::instance()->registeredTimers(e))
        if (t.interval == 1000)
            pollTimerId = t.timerId;
    QVERIFY(pollTimerId != 0);
    b.sim.clearRequests();
    SimController::FaultRule rule;
    rule.fault = SimController::Fault::BadChecksum;
    rule.on = Kind::Read;
    rule.times = 0;
    b.sim.addFault(rule);

    int maxBoxes = 0;
    std::size_t readsWhileOpen = 0;
    bool done = false;
    QElapsedTimer sinceFirstBox;
    // Declared after the locals that its lambda captures by reference, so it is destroyed before
    // them.
    QTimer watch;
    watch.setInterval(10);
    // The box runs its own event loop, which keeps this timer firing while the poll is still stuck
    // inside its read.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        int boxes = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox*>(w) && w->isVisible())
                ++boxes;
        maxBoxes = std::max(maxBoxes, boxes);
        if (boxes == 0)
            return;
        if (!sinceFirstBox.isValid())
            sinceFirstBox.start();
        // For 1500 ms each pass, 10 ms apart, posts one more poll tick, which gives a nested poll
        // many chances to show itself.
        if (sinceFirstBox.elapsed() < 1500)
        {
            // Ticks of the poll timer, delivered the way any event reaches the box's loop.
            QCoreApplication::postEvent(e, new QTimerEvent(pollTimerId));
            return;
        }
        readsWhileOpen = b.requests(Kind::Read).size();
        // The fault goes before OK is clicked; otherwise the polls after the box would fail again
        // and open new boxes.
        b.sim.clearFaults();
        done = true;
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->button(QMessageBox::Ok)->click();
    });
    watch.start();

    QTRY_VERIFY_WITH_TIMEOUT(done, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget() == nullptr, 30000);
    QCOMPARE(maxBoxes, 1);
    // The global read failed, so its poll never went on to the keybed read, and the posted ticks
    // added none.
    QCOMPARE(int(readsWhileOpen), 1);
}

void TestOrvikMiniDevice::reconnectRereadsBothBlocks()
{
    MiniBench b;
    OrvikMiniDlg* e = b.open();
    t_mini_glob g = deviceGlob();
    g.gate = 90;
    t_mini_user_config u = deviceUser();
    // Both CC fields lie outside the five keybed bytes that a poll reads, so seeing 33 and 4
    // proves that the full user block was read.
    u.encoder_para.cc = 33;
    u.pedal_para.cc = 4;
    b.setDevice(g, u);
    b.sim.clearRequests();

    e->m_bConnected = false;
    e->ConnectStateChange();
    QVERIFY(b.sim.requests().empty());

    e->m_bConnected = true;
    e->ConnectStateChange();
    const std::vector<Req> log = b.sim.requests();
    // QVERIFY leaves the test on failure, which guards the two index accesses below.
    QVERIFY(log.size() >= 2);
    QCOMPARE(log[0].kind, Kind::Read);
    QCOMPARE(log[0].length, 16u);
    QCOMPARE(log[1].kind, Kind::Read);
    // The user block is 5 keybed, 70 button, 6 encoder, 2 pitch, 5 modulation and 5 pedal bytes,
    // 93 in total.
    QCOMPARE(log[1].length, 93u);
    QCOMPARE(bytesOf(e->globImage()), bytesOf(g));
    QCOMPARE(bytesOf(e->userImage()), bytesOf(u));
    QCOMPARE(b.widget<QSpinBox>("sp_knob4")->value(), 33);
    QCOMPARE(b.widget<QSpinBox>("m_sbSustainCc")->value(), 4);
    QCOMPARE(b.widget<QSpinBox>("m_sbGate")->value(), 90);
    QVERIFY(b.writes().empty());
}

void TestOrvikMiniDevice::closedEditorPollsNothing()
{
    MiniBench b;
    OrvikMiniDlg* e = b.open();
    e->m_bConnected = false; // what the main window does when the modal run ends
    b.sim.clearRequests();
    t_mini_glob g = deviceGlob();
    g.tempo = 99;
    b.sim.setMemory(SimController::RegionGlobal, bytesOf(g));

    // The timer is still registered, or poll would abort; it is the cleared flag that must keep
    // the tick from reading. A read would turn the tempo box from 120 to 99.
    b.poll();
    QVERIFY(b.sim.requests().empty());
    QCOMPARE(b.widget<QSpinBox>("m_sbTempo")->value(), 120);
}

// The user edits a field that the poll is reading, after the device has
// answered: the poll's bytes are older than the edit and must not undo it.
void TestOrvikMiniDevice::editDuringAPollReadIsKept_data()
{
    addEditDuringPollColumns();
    // The first column is the number of the read within one poll: 1 is the global block, 2 the
    // keybed bytes. The address is where the edit must land, 6 for gate and 3 for the minimum
    // velocity.
    QTest::newRow("gate, in the global read")
        << 1 << "m_sbGate" << 80 << int(FLASH_GLOBAL) << unsigned(offsetof(t_mini_glob, gate));
    QTest::newRow("keybed min velocity, in the keybed read")
        << 2 << "m_sbKeybedMin" << 9 << int(FLASH_USER)
        << unsigned(offsetof(t_mini_user_config, keybed) + offsetof(t_keybed, minVelocity));
}

void TestOrvikMiniDevice::editDuringAPollReadIsKept()
{
    QFETCH(int, read);
    QFETCH(QString, spin);
    QFETCH(int, value);
    QFETCH(int, region);
    QFETCH(unsigned, address);

    MiniBench b;
    OrvikMiniDlg* e = b.open();
    b.sim.clearRequests();
    const auto imageOf = [e](int r) {
        return r == int(FLASH_GLOBAL) ? bytesOf(e->globImage()) : bytesOf(e->userImage());
    };
    // The poll is passed as a callable that delivers its tick at once, so the helper decides when
    // the reads begin. imageOf is called with a region and picks the matching image.
    verifyEditDuringPollReadIsKept(b, [&] { b.poll(); }, b.widget<QSpinBox>(qPrintable(spin)), read, value, region,
                                   address, imageOf);
}

QTEST_MAIN(TestOrvikMiniDevice)
#include "tst_orvik_mini_device.moc"
