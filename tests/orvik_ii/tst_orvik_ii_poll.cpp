// The second-generation keyboard editor following its device: the one-second
// poll, the reconnect reload, the Midi Code View, and polls kept from running
// inside another poll or a redraw.

#include "OrvikIIBench.h"
#include "PollEditCheck.h"

#include "ShownValue.h"
#include "Ulbo.h"

#include <QLabel>
#include <QPlainTextEdit>

// These tests drive an OrvikII editor against a simulated device: a test changes the device's
// memory without telling the editor, delivers a poll or a connection change, then compares the
// widgets, the editor's images and the device's memory. The simulated device records the requests
// it gets, which is how a test tells a silent editor from one that reads or writes. A slot with a
// _data partner runs once per row of that table. Each test builds its own bench, so no device or
// editor state passes from one to the next.
class TestOrvikIIPoll : public QObject
{
    Q_OBJECT

private slots:
    void disconnectedEditorIsSilent();
    void unchangedDeviceRedrawsNothing();
    void followsTheKeybed();
    void followsThePresetNumber_data();
    void followsThePresetNumber();
    void clampedTempoIsShownNotWritten();
    void failedReadChangesNothing();
    void reconnectRedrawsEveryGroup_data();
    void reconnectRedrawsEveryGroup();
    void mcpKeyFollowsItsBytes_data();
    void mcpKeyFollowsItsBytes();
    void clearEmptiesMidiCodeView();
    void noPollInsideAPollOrAReload_data();
    void noPollInsideAPollOrAReload();
    void editDuringAPollReadIsKept_data();
    void editDuringAPollReadIsKept();
};

void TestOrvikIIPoll::disconnectedEditorIsSilent()
{
    OrvikIIBench bench;
    OrvikII* e = bench.open();
    // The flag is set without calling ConnectStateChange(), so the poll and the MIDI tick must
    // each look at it themselves. The log is checked without being cleared, which relies on open()
    // leaving it empty.
    e->m_bConnected = false;
    bench.poll();
    bench.midiTick();
    QVERIFY(bench.sim.requests().empty());
}

void TestOrvikIIPoll::unchangedDeviceRedrawsNothing()
{
    // Preset index 2 in the global region decides where the second read starts. Its 30 bytes cover
    // the head of the preset: five keybed bytes, then one byte for each of the 25 keys.
    OrvikIIBench bench(deviceGlob(2));
    bench.open();
    bench.poll();
    const std::vector<Req> reads = bench.reads();
    QCOMPARE(reads.size(), std::size_t(2));
    QCOMPARE(reads[0].region, GLOBAL);
    QCOMPARE(reads[0].length, 20u);
    QCOMPARE(reads[1].region, USER);
    QCOMPARE(reads[1].address, 2 * ORVIK_II_PRESET_SIZE);
    QCOMPARE(reads[1].length, 30u);
    QVERIFY(bench.writes().empty());
}

void TestOrvikIIPoll::followsTheKeybed()
{
    OrvikIIBench bench;
    OrvikII* e = bench.open();
    bench.setUserBytes(0, hex("09 02"));  // channel 10, octave +2
    bench.poll();
    QCOMPARE(e->ui.m_cbKeybedChan->currentIndex(), 9);
    QCOMPARE(e->ui.m_sbKeybedOctave->value(), 2);
    QCOMPARE(bench.imageUser().left(2), hex("09 02"));
    // The redraw writes back what it just read; the device is unchanged.
    QCOMPARE(bench.user(), [] { QByteArray u = deviceUser(); u.replace(0, 2, hex("09 02")); return u; }());
}

void TestOrvikIIPoll::followsThePresetNumber_data()
{
    QTest::addColumn<int>("device");
    QTest::addColumn<int>("shown");
    QTest::newRow("preset 4") << 3 << 3;
    // The stored number counts from 0, so 9 lies past the last index, 7. The selector and the
    // address of the preset read both have to use 7.
    QTest::newRow("9 counts as 8") << 9 << 7;
}

void TestOrvikIIPoll::followsThePresetNumber()
{
    QFETCH(int, device);
    QFETCH(int, shown);
    OrvikIIBench bench;
    OrvikII* e = bench.open();
    bench.setGlobBytes(0, QByteArray(1, static_cast<char>(device)));
    bench.poll();
    QCOMPARE(e->ui.cb_preset->currentIndex(), shown);
    QCOMPARE(e->ui.m_cbKeybedChan->currentIndex(), shown);  // preset p's channel is p
    // The global read comes first and its preset byte picks the address of the second read within
    // the same poll, so the new preset is shown without waiting for another tick.
    QCOMPARE(bench.reads()[1].address, ORVIK_II_PRESET_SIZE * shown);
    QCOMPARE(bench.user(), deviceUser());
}

void TestOrvikIIPoll::clampedTempoIsShownNotWritten()
{
    OrvikIIBench bench;
    OrvikII* e = bench.open();
    bench.setGlobBytes(16, hex("14 00"));  // 20, below the spin box's 30
    bench.poll();
    QCOMPARE(e->ui.m_sbTempo->value(), 30);
    // The image keeps the device's 20 while the box shows 30. Clamping is a matter of display and
    // must not count as an edit.
    QCOMPARE(e->m_glob.tempo, uint16_t(20));
    QCOMPARE(bench.glob().mid(16, 2), hex("14 00"));
    QCOMPARE(bench.writes().size(), std::size_t(0));

    // Until the user edits the box.
    e->ui.m_sbTempo->setValue(31);
    // The step to 31 matters: the box already stands at 30, and setting 30 again would emit no
    // change signal and write nothing. The tempo is stored low byte first, so 31 is 1F 00.
    QCOMPARE(bench.glob().mid(16, 2), hex("1F 00"));
}

void TestOrvikIIPoll::failedReadChangesNothing()
{
    OrvikIIBench bench;
    OrvikII* e = bench.open();
    // Both regions change, so a poll that took either read would show it: 05 would select preset
    // 6, and 0C would put the keybed on channel 13.
    bench.setGlobBytes(0, hex("05"));
    bench.setUserBytes(0, hex("0C"));
    bench.sim.addFault({Fault::NoReply, Kind::Read, 0, 2});
    bench.poll();
    QCOMPARE(bench.imageGlob(), bytesOf(deviceGlob()));
    QCOMPARE(bench.imageUser(), deviceUser());
    QCOMPARE(e->ui.cb_preset->currentIndex(), 0);
    QVERIFY(bench.writes().empty());
}

void TestOrvikIIPoll::reconnectRedrawsEveryGroup_data()
{
    QTest::addColumn<QString>("widget");
    QTest::addColumn<int>("region");
    // For USER rows the address counts from the start of a preset; the test adds the start of the
    // current one.
    QTest::addColumn<int>("address");
    QTest::addColumn<QByteArray>("bytes");  // what the device holds on its return
    QTest::addColumn<int>("shown");

    QTest::newRow("Utility: pad curve") << "m_cbPadcurve" << GLOBAL << 1 << hex("00") << 0;
    QTest::newRow("Utility: key curve") << "m_cbKeycurve" << GLOBAL << 2 << hex("00") << 0;
    QTest::newRow("Utility: pitch step") << "m_sbPitchdet" << GLOBAL << 3 << hex("07") << 7;
    QTest::newRow("Utility: pad aftertouch") << "m_sbPadaft" << GLOBAL << 4 << hex("00") << 0;
    QTest::newRow("Utility: port") << "m_cbInputmode" << GLOBAL << 18 << hex("00") << 0;
    QTest::newRow("SC/CH: type") << "m_cbMajor" << GLOBAL << 5 << hex("00") << 0;
    // The scale and chord lists begin with an off entry stored as FF, so any other entry's index
    // is its stored value plus one: chord 02 in the next row shows index 3.
    QTest::newRow("SC/CH: scale off") << "m_cbScale" << GLOBAL << 6 << hex("FF") << 0;
    QTest::newRow("SC/CH: chord") << "m_cbChord" << GLOBAL << 7 << hex("02") << 3;
    QTest::newRow("Arp: mode") << "m_cbMode" << GLOBAL << 8 << hex("00") << 0;
    QTest::newRow("Arp: octave") << "m_cbOct" << GLOBAL << 9 << hex("02") << 2;
    QTest::newRow("Arp: gate") << "m_sbGate" << GLOBAL << 10 << hex("4D") << 77;
    QTest::newRow("Arp: swing") << "m_sbSwing" << GLOBAL << 11 << hex("32") << 50;
    QTest::newRow("Arp: latch") << "m_scLatch" << GLOBAL << 12 << hex("00") << 0;
    QTest::newRow("Arp: time") << "m_cbTime" << GLOBAL << 13 << hex("04") << 4;
    QTest::newRow("Arp: sync") << "m_scSync" << GLOBAL << 14 << hex("01") << 1;
    QTest::newRow("Arp: tempo") << "m_sbTempo" << GLOBAL << 16 << hex("C8 00") << 200;
    QTest::newRow("preset") << "cb_preset" << GLOBAL << 0 << hex("05") << 5;
    QTest::newRow("keybed channel") << "m_cbKeybedChan" << USER << 0 << hex("0B") << 11;
    QTest::newRow("MCP key 1: note") << "sp_mcpNote" << USER << 5 << hex("2A") << 42;
    // A key's byte holds the note in its low seven bits and the switch in its top bit: 2A is note
    // 42 switched off, AA is the same note switched on.
    QTest::newRow("MCP key 1: switch") << "tg_mcpEnable" << USER << 5 << hex("AA") << 1;
    QTest::newRow("knob 1: CC") << "sp_knob4" << USER << 33 << hex("15") << 21;
    QTest::newRow("pad 1: type") << "cb_pad1" << USER << 126 << hex("01") << 1;
    QTest::newRow("wheel: mod CC") << "sp_mod2" << USER << 384 << hex("0B") << 11;
    QTest::newRow("pedal: CC") << "m_sbSustainCc" << USER << 389 << hex("43") << 67;
}

// The device changed while it was away: after it is back every control shows
// what the device holds, whatever group it is in.
void TestOrvikIIPoll::reconnectRedrawsEveryGroup()
{
    QFETCH(QString, widget);
    QFETCH(int, region);
    QFETCH(int, address);
    QFETCH(QByteArray, bytes);
    QFETCH(int, shown);

    OrvikIIBench bench;
    OrvikII* e = bench.open();
    bench.clickPicture(48);  // the MCP group of key 1
    bench.sim.clearRequests();
    QWidget* w = e->findChild<QWidget*>(widget);
    QVERIFY(w);
    // A row whose expected value was on show from the start would pass without any redraw.
    QVERIFY(shownValue(w) != shown);

    e->m_bConnected = false;
    e->ConnectStateChange();
    QVERIFY(bench.sim.requests().empty());
    if (region == GLOBAL)
        bench.setGlobBytes(address, bytes);
    else
        bench.setUserBytes(ORVIK_II_PRESET_SIZE * e->currentPreset() + address, bytes);
    // These copies are taken before the device returns, so the comparisons at the end catch a
    // redraw that writes anything different back to it.
    const QByteArray glob = bench.glob();
    const QByteArray user = bench.user();
    e->m_bConnected = true;
    e->ConnectStateChange();

    QCOMPARE(shownValue(w), shown);
    QCOMPARE(bench.imageGlob(), glob);
    QCOMPARE(bench.imageUser(), user);
    QCOMPARE(bench.glob(), glob);
    QCOMPARE(bench.user(), user);
}

void TestOrvikIIPoll::mcpKeyFollowsItsBytes_data()
{
    QTest::addColumn<bool>("byPoll");  // else the preset selector
    QTest::newRow("the poll sees the key change") << true;
    QTest::newRow("another preset is chosen") << false;
}

void TestOrvikIIPoll::mcpKeyFollowsItsBytes()
{
    QFETCH(bool, byPoll);
    QByteArray usr = deviceUser();
    usr[5 + 2] = char(0x30);                        // preset 1, key 3: off, note 48
    usr[ORVIK_II_PRESET_SIZE + 5 + 2] = char(0xC5);  // preset 2, key 3: on, note 69
    OrvikIIBench bench(deviceGlob(), usr);
    OrvikII* e = bench.open();
    bench.clickPicture(50);  // the MCP group of key 3
    QCOMPARE(e->ui.sp_mcpNote->value(), 48);
    QVERIFY(!e->ui.tg_mcpEnable->isToggled());

    // Both ways end on the byte C5 for key 3, which is still the selected key. The poll finds it
    // newly set in preset 1; the selector moves to preset 2, which held it from the start.
    if (byPoll)
    {
        bench.setUserBytes(5 + 2, hex("C5"));
        bench.poll();
    }
    else
    {
        e->ui.cb_preset->setCurrentIndex(1);
    }

    QCOMPARE(e->ui.sp_mcpNote->value(), 69);
    QVERIFY(e->ui.tg_mcpEnable->isToggled());
    // The expected note name comes from setOctaveStr() itself, so this checks that the label
    // follows note 69 and not how notes are named.
    QLabel name;
    Ulbo::setOctaveStr(&name, 69);
    QCOMPARE(e->ui.lbl_mcpNote->text(), name.text());
}

void TestOrvikIIPoll::clearEmptiesMidiCodeView()
{
    OrvikIIBench bench;
    OrvikII* e = bench.open();
    // The note is sent only once. With the timer stopped, no poll can run between the sending and
    // the update of the view.
    bench.stopPollTimer();
    QPlainTextEdit* view = e->ui.txtEdit_midiCodeView;
    bench.sim.sendNoteOn(0, 60, 127);
    // Channel 0, note 60 and velocity 127 make the bytes 90 3C 7F. They reach the view through the
    // event loop, hence the wait.
    QTRY_VERIFY_WITH_TIMEOUT(view->toPlainText().contains("90 3C 7F"), 30000);

    e->ui.btn_clearMidiCode->click();

    QVERIFY(view->toPlainText().isEmpty());
}

// A box that runs its own event loop inside a poll or inside a reload (the
// link's box about a malformed reply) lets poll ticks through; none of them
// may start another poll.
void TestOrvikIIPoll::noPollInsideAPollOrAReload_data()
{
    QTest::addColumn<bool>("inReload");
    QTest::newRow("inside a poll's read") << false;
    QTest::newRow("inside a reconnect's read") << true;
}

void TestOrvikIIPoll::noPollInsideAPollOrAReload()
{
    QFETCH(bool, inReload);
    QByteArray usr = deviceUser();
    usr[ORVIK_II_PRESET_SIZE + 33] = 5;  // preset 2's knob 1 differs from preset 1's
    OrvikIIBench bench(deviceGlob(), usr);
    bench.open();
    AlertCloser closer;
    std::size_t readsInBox = 0;
    closer.onBox = [&] {
        // The device moves to preset 6 meanwhile; a nested poll would follow it.
        bench.setGlobBytes(0, hex("05"));
        // Only reads made while the box is open are counted. The outer poll or reload makes its
        // own reads outside this span.
        const std::size_t before = bench.reads().size();
        bench.poll();
        bench.poll();
        readsInBox += bench.reads().size() - before;
    };

    bench.sim.addFault(Fault::BadChecksum, Kind::Read);
    if (inReload)
        bench.reconnect();
    else
        bench.poll();

    // Without a box the callback would never have run, and a count of zero nested reads would
    // prove nothing.
    QCOMPARE(closer.shown.size(), 1);
    QCOMPARE(readsInBox, std::size_t(0));
    // No preset took another's values.
    QCOMPARE(bench.imageUser(), usr);
    QCOMPARE(bench.user(), usr);
}

// The user edits a field that the poll is reading, after the device has
// answered: the poll's bytes are older than the edit and must not undo it.
void TestOrvikIIPoll::editDuringAPollReadIsKept_data()
{
    addEditDuringPollColumns();
    // The first value says which read of the poll the edit falls into: 1 is the global read, 2 the
    // preset read that follows it.
    QTest::newRow("gate, in the global read") << 1 << "m_sbGate" << 80 << GLOBAL << unsigned(offsetof(t_glob, gate));
    // Preset 1 is current and starts at address 0, so the offset within the struct is also the
    // address in the user region.
    QTest::newRow("keybed min velocity, in the preset read")
        << 2 << "m_sbKeybedMin" << 9 << USER
        << unsigned(offsetof(t_user_config_ii, keybed) + offsetof(t_keybed, minVelocity));
}

void TestOrvikIIPoll::editDuringAPollReadIsKept()
{
    QFETCH(int, read);
    QFETCH(QString, spin);
    QFETCH(int, value);
    QFETCH(int, region);
    QFETCH(unsigned, address);

    OrvikIIBench bench;
    OrvikII* e = bench.open();
    // The poll is handed over as a callable because the edit has to happen while it runs, not
    // before or after it.
    verifyEditDuringPollReadIsKept(bench, [&] { bench.poll(); }, e->findChild<QSpinBox*>(spin), read, value, region,
                                   address, [&](int r) { return bench.image(r); });
}

QTEST_MAIN(TestOrvikIIPoll)
#include "tst_orvik_ii_poll.moc"
