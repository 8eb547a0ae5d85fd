// How the 25-key keyboard editor follows the device: the one-second poll,
// a preset switch on the device, a reconnect, and polls that fail or nest.

#include "OrvikBench.h"
#include "PollEditCheck.h"
#include "ShownValue.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QSpinBox>

// Each test builds its own OrvikBench, so device memory, injected faults and the request log do
// not carry over. The bench gives two views: glob() and user() are what the device holds,
// imageGlob() and imageUser() the editor's copy. A poll reads the global block, then the head of
// the current preset, and redraws what changed; a redraw may write values back, so many tests
// check the writes as well as the widgets.
class TestOrvikPoll : public QObject
{
    Q_OBJECT

private slots:
    void followsKeybedAndKeysWithinASecond_data();
    void followsKeybedAndKeysWithinASecond();
    void ignoresOtherPresetSettings();
    void presetSwitchOnDeviceSelectsIt();
    void failedReadChangesNothing_data();
    void failedReadChangesNothing();
    void reconnectRereadsWithoutWritingPresetByte();
    void reconnectRedrawsGlobalWidgets_data();
    void reconnectRedrawsGlobalWidgets();
    void pollNeverStartsInsideRunningPoll();
    void disconnectedEditorLeavesDeviceAlone();
    void midiCodeViewShowsWhatDeviceSends();
    void editDuringAPollReadIsKept_data();
    void editDuringAPollReadIsKept();
};

void TestOrvikPoll::followsKeybedAndKeysWithinASecond_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("byte");

    QTest::newRow("keybed channel") << 0 << 7;
    // The octave is a signed byte: 0xFE is -2.
    QTest::newRow("keybed octave -2") << 1 << 0xFE;
    // The keybed settings fill bytes 0-4 and the 25 keys follow, one byte each, so key 4 is at 5 +
    // 3 = 8. Bit 7 means on and the low seven bits hold the note: 0x80 + 70 is on with note 70,
    // while 48 + 3 = 51 is off with note 51.
    QTest::newRow("key 4 note 70") << 5 + 3 << 0x80 + 70;
    QTest::newRow("key 4 off") << 5 + 3 << 48 + 3;
}

void TestOrvikPoll::followsKeybedAndKeysWithinASecond()
{
    QFETCH(int, offset);
    QFETCH(int, byte);

    OrvikBench bench;
    OrvikDlg* e = bench.open();
    // Within a second: the poll runs every second, and the first poll after
    // the change shows it.
    QCOMPARE(bench.pollIntervalMs(), 1000);
    // With the timer stopped, the explicit poll() below is the one that brings in the change.
    bench.stopPollTimer();
    // Presets lie 474 bytes apart, so key 4 of preset index 1 is at 474 + 8 = 482.
    const unsigned address = 474 + offset;  // preset index 1 is current
    bench.setUserBytes(address, QByteArray(1, char(byte)));
    const QByteArray user = bench.user();

    bench.poll();
    QCOMPARE(uint8_t(reinterpret_cast<unsigned char*>(&e->m_usr[1])[offset]), uint8_t(byte));

    switch (offset)
    {
    case 0:
        QCOMPARE(e->ui.m_cbKeybedChan->currentIndex(), byte);
        break;
    case 1:
        QCOMPARE(e->ui.m_sbKeybedOctave->value(), -2);
        break;
    default:
        QCOMPARE(e->m_listKeyPod[3].sbNote->value(), byte & 0x7F);
        QCOMPARE(e->m_listKeyPod[3].btnOnOff->text(), QString(byte & 0x80 ? "ON" : "OFF"));
        break;
    }
    // The redraw wrote back the device's own values, nothing else.
    QCOMPARE(bench.user(), user);
    // No write at all passes too; a write that starts at any other address does not.
    for (const Req& w : bench.writes())
        QCOMPARE(int(w.address), int(address));
}

void TestOrvikPoll::ignoresOtherPresetSettings()
{
    OrvikBench bench;
    OrvikDlg* e = bench.open();
    const int cc = e->m_listKnob[0].sbCc->value();
    // Offsets 243 and 341 lie beyond the 30 bytes that a poll reads of the preset, so these
    // changes on the device stay unseen.
    bench.setUserBytes(474 + 243, hex("07"));        // knob 1's controller
    bench.setUserBytes(474 + 336 + 5, hex("00 00"));  // pad 1's colour

    QVERIFY(bench.waitForPoll());
    QVERIFY(bench.waitForPoll());
    QCOMPARE(e->m_listKnob[0].sbCc->value(), cc);
    QCOMPARE(int(e->m_usr[1].knobs[0].cc), cc);
    QCOMPARE(bench.writes().size(), std::size_t(0));

    // Both polls read the global block and the current preset's first 30 bytes.
    const std::vector<Req> reads = bench.reads();
    // Two polls with two reads each make at least four.
    QVERIFY(reads.size() >= 4);
    QCOMPARE(reads[0].region, GLOBAL);
    QCOMPARE(reads[0].length, 20u);
    QCOMPARE(reads[1].region, USER);
    QCOMPARE(reads[1].address, 474u);
    QCOMPARE(reads[1].length, 30u);
}

void TestOrvikPoll::presetSwitchOnDeviceSelectsIt()
{
    QByteArray user = deviceUser();
    reinterpret_cast<t_user_config*>(user.data())[3].keybed.transpose = -5;
    OrvikBench bench(deviceGlob(), user);
    OrvikDlg* e = bench.open();
    bench.setGlobBytes(0, hex("03"));
    const QByteArray glob = bench.glob();

    bench.poll();

    QCOMPARE(e->ui.m_cbPreset->currentIndex(), 3);
    QCOMPARE(e->ui.m_sbKeybedTranspose->value(), -5);
    // Following the device writes nothing back, the preset byte neither.
    QCOMPARE(bench.writes().size(), std::size_t(0));
    QCOMPARE(bench.glob(), glob);
    QCOMPARE(bench.user(), user);
}

void TestOrvikPoll::failedReadChangesNothing_data()
{
    QTest::addColumn<int>("failingRead");

    // The number counts reads within a poll from zero: 0 is the global block, 1 the preset head.
    QTest::newRow("global block") << 0;
    QTest::newRow("preset head") << 1;
}

void TestOrvikPoll::failedReadChangesNothing()
{
    QFETCH(int, failingRead);

    OrvikBench bench;
    OrvikDlg* e = bench.open();
    e->ui.m_sbGate->setValue(77);  // a user edit just before
    bench.setGlobBytes(10, hex("28"));
    bench.setUserBytes(474, hex("09"));
    // Drops the requests caused by the edit, so the counts below belong to the poll alone.
    bench.sim.clearRequests();
    // Taken after the edit, so the comparison below shows whether the failed poll changed the
    // editor's copy.
    const QByteArray glob = bench.imageGlob();
    const QByteArray user = bench.imageUser();

    bench.sim.addFault(Fault::WrongAddress, Kind::Read, unsigned(failingRead));
    bench.poll();

    // A failed read ends the poll: if the global read fails, the preset head is not asked for.
    QCOMPARE(bench.reads().size(), std::size_t(failingRead + 1));
    QCOMPARE(bench.imageUser(), user);
    QCOMPARE(e->ui.m_cbKeybedChan->currentIndex(), 0);
    if (failingRead == 0)
    {
        QCOMPARE(bench.imageGlob(), glob);
        QCOMPARE(e->ui.m_sbGate->value(), 77);
        QCOMPARE(bench.writes().size(), std::size_t(0));
    }
    else
    {
        // The global block was read and applied before the preset read failed, so the device's
        // 0x28 = 40 replaces the 77.
        QCOMPARE(e->ui.m_sbGate->value(), 40);  // the global part came through
    }
}

void TestOrvikPoll::reconnectRereadsWithoutWritingPresetByte()
{
    OrvikBench bench;
    OrvikDlg* e = bench.open();

    // The device goes missing: nothing is asked of it.
    e->m_bConnected = false;
    e->ConnectStateChange();
    bench.poll();
    QCOMPARE(bench.sim.requestCount(), std::size_t(0));

    // It comes back holding other settings.
    QByteArray user = deviceUser();
    auto* presets = reinterpret_cast<t_user_config*>(user.data());
    presets[2].keybed.channel = 11;
    presets[2].pads[5].value1 = 99;
    presets[2].knobs[9].type = 1;
    // Replaces the memory on the simulator's side only; the editor's copy keeps the old presets
    // until the reconnect reads them again.
    bench.sim.setMemory(USER, user);
    bench.setGlobBytes(0, hex("02"));
    e->m_bConnected = true;
    e->ConnectStateChange();

    QCOMPARE(e->ui.m_cbPreset->currentIndex(), 2);
    QCOMPARE(e->ui.m_cbKeybedChan->currentIndex(), 11);
    QCOMPARE(e->m_listPod[5].sbValue1->value(), 99);
    // Knob 10 now has type 1, for which the editor hides the controller box.
    QVERIFY(e->m_listKnob[9].sbCc->isHidden());
    QCOMPARE(bench.imageUser(), user);
    QCOMPARE(bench.imageGlob(), bench.glob());
    // Preset index 2 spans 948 to 1421. Requiring the USER region also rules out a write of the
    // preset byte, unlike a switch found by a poll, which writes it once.
    for (const Req& w : bench.writes())
        QVERIFY2(w.region == USER && w.address >= 2 * 474 && w.address < 3 * 474, "wrote outside preset 3");
    QCOMPARE(bench.user(), user);
    QCOMPARE(uint8_t(bench.glob()[0]), uint8_t(2));
    const std::vector<Req> reads = bench.reads();
    // The global block comes first, as its byte 0 tells which preset is current.
    QCOMPARE(reads.front().region, GLOBAL);
    unsigned userBytes = 0;
    for (const Req& r : reads)
        if (r.region == USER)
            userBytes += r.length;
    // All eight presets are read again, 8 * 474 = 3792 bytes. Summing the lengths leaves open how
    // the reads are split.
    QCOMPARE(userBytes, 3792u);
}

void TestOrvikPoll::reconnectRedrawsGlobalWidgets_data()
{
    QTest::addColumn<QString>("widget");
    QTest::addColumn<int>("address");
    QTest::addColumn<QByteArray>("bytes");  // what the device holds on its return
    QTest::addColumn<int>("shown");
    QTest::addColumn<bool>("refusedEdit");  // the widget shows an edit the device refused

    QTest::newRow("gate changed on the device") << "m_sbGate" << 10 << hex("4D") << 77 << false;
    // The device holds 0x32 = 50 all along; the refused edit leaves 53 in the widget, and the
    // reconnect has to bring back 50.
    QTest::newRow("gate the device refused") << "m_sbGate" << 10 << hex("32") << 50 << true;
    QTest::newRow("arp mode") << "m_cbMode" << 8 << hex("03") << 3 << false;
    QTest::newRow("latch") << "m_scLatch" << 12 << hex("01") << 1 << false;
    // Tempo takes two bytes, low byte first: C8 00 is 200.
    QTest::newRow("tempo") << "m_sbTempo" << 16 << hex("C8 00") << 200 << false;
    QTest::newRow("pad curve") << "m_cbPadcurve" << 1 << hex("02") << 2 << false;
    QTest::newRow("pitch step") << "m_sbPitchdet" << 3 << hex("09") << 9 << false;
    // Scale and chord store one less than the combo box index: FF, read as -1, shows entry 0, and
    // chord byte 2 shows entry 3.
    QTest::newRow("scale off") << "m_cbScale" << 6 << hex("FF") << 0 << false;
    QTest::newRow("chord") << "m_cbChord" << 7 << hex("02") << 3 << false;
    QTest::newRow("port") << "m_cbInputmode" << 18 << hex("01") << 1 << false;
}

// After a reconnect the global widgets show what the device holds, also when
// the image and the device agree but the widget shows something else.
void TestOrvikPoll::reconnectRedrawsGlobalWidgets()
{
    QFETCH(QString, widget);
    QFETCH(int, address);
    QFETCH(QByteArray, bytes);
    QFETCH(int, shown);
    QFETCH(bool, refusedEdit);

    OrvikBench bench;
    OrvikDlg* e = bench.open();
    auto* w = e->findChild<QWidget*>(widget);
    QVERIFY(w);
    if (refusedEdit)
    {
        bench.sim.addFault(Fault::AckStatus1, Kind::Write);
        // Has to exist before setValue, because the message box opens during that call and would
        // otherwise wait for a user.
        BoxCloser boxes;
        qobject_cast<QSpinBox*>(w)->setValue(53);
        QCOMPARE(boxes.texts, QStringList{"Write data failed !"});
    }
    // Guards the test itself: if the widget already showed the expected value, a reconnect that
    // redrew nothing would pass.
    QVERIFY(shownValue(w) != shown);

    e->m_bConnected = false;
    e->ConnectStateChange();
    bench.setGlobBytes(address, bytes);
    const QByteArray glob = bench.glob();
    const QByteArray user = bench.user();
    bench.sim.clearRequests();
    e->m_bConnected = true;
    e->ConnectStateChange();

    QCOMPARE(shownValue(w), shown);
    QCOMPARE(bench.imageGlob(), glob);
    QCOMPARE(bench.glob(), glob);
    QCOMPARE(bench.user(), user);
    // Other global writes are allowed here, as long as the device's memory ends up unchanged.
    for (const Req& wr : bench.writes())
        QVERIFY2(!(wr.region == GLOBAL && wr.address == 0), "wrote the preset byte");

    // The poll then finds nothing to correct.
    bench.sim.clearRequests();
    bench.poll();
    QVERIFY(bench.writes().empty());
    QCOMPARE(shownValue(w), shown);
}

void TestOrvikPoll::pollNeverStartsInsideRunningPoll()
{
    OrvikBench bench;
    bench.open();
    bench.sim.addFault(Fault::BadChecksum, Kind::Read);

    // The link's checksum box runs its own event loop; poll ticks that come
    // while it is open must not start polls of their own.
    std::size_t readsWhileOpen = 0;
    BoxCloser boxes;
    // Stands in for timer ticks while the box is open. The count starts at 0, so finding 1
    // afterwards shows both that this ran and that its three polls read nothing.
    boxes.onBox = [&](QMessageBox*) {
        for (int i = 0; i < 3; ++i)
            bench.poll();
        readsWhileOpen = bench.reads().size();
    };
    bench.poll();

    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY(boxes.texts[0].startsWith("Checksum error"));
    QCOMPARE(readsWhileOpen, std::size_t(1));
    QCOMPARE(bench.reads().size(), std::size_t(1));  // the failed read ended that poll

    bench.poll();  // and the next one runs
    // One failed read plus the two of a complete poll. The failure must not leave the editor
    // believing that a poll is still running.
    QCOMPARE(bench.reads().size(), std::size_t(3));
    QCOMPARE(bench.writes().size(), std::size_t(0));
}

void TestOrvikPoll::disconnectedEditorLeavesDeviceAlone()
{
    OrvikBench bench;
    OrvikDlg* e = bench.open();
    e->m_bConnected = false;  // as the main window does when the modal run ends
    bench.setGlobBytes(10, hex("28"));
    bench.sim.sendNoteOn(0, 60, 100);
    // Lets the note get through before midiTick runs; otherwise an empty view might only mean that
    // it had not arrived yet.
    QVERIFY(bench.service.waitIdle());

    bench.poll();
    bench.midiTick();
    QCOMPARE(bench.sim.requestCount(), std::size_t(0));
    QCOMPARE(e->m_glob.gate, uint8_t(50));
    QVERIFY(e->ui.m_midiCodeView->toPlainText().isEmpty());
}

void TestOrvikPoll::midiCodeViewShowsWhatDeviceSends()
{
    OrvikBench bench;
    OrvikDlg* e = bench.open();
    bench.stopPollTimer();
    QPlainTextEdit* view = e->ui.m_midiCodeView;

    bench.sim.sendNoteOn(0, 60, 127);
    // A note on for channel 0 is 90, then note 60 = 3C and velocity 127 = 7F. The long timeout is
    // just an upper limit, as the wait ends once the text appears.
    QTRY_VERIFY_WITH_TIMEOUT(view->toPlainText().contains("90 3C 7F"), 30000);

    e->ui.m_btnClearMidiCode->click();
    QVERIFY(view->toPlainText().isEmpty());
    bench.sim.sendControlChange(1, 7, 100);
    QTRY_VERIFY_WITH_TIMEOUT(view->toPlainText().contains("B1 07 64"), 30000);

    // The 150 messages exceed the 100 blocks the view may keep, and % 128 holds the note within
    // MIDI's 0-127.
    for (int i = 0; i < 150; ++i)
        bench.sim.sendNoteOn(0, i % 128, 1);
    QTRY_VERIFY_WITH_TIMEOUT(view->toPlainText().contains(QString("90 %1 01").arg(149 % 128, 2, 16, QChar('0')).toUpper()), 30000);
    QVERIFY(view->blockCount() <= 100);
}

// The user edits a field that the poll is reading, after the device has
// answered: the poll's bytes are older than the edit and must not undo it.
void TestOrvikPoll::editDuringAPollReadIsKept_data()
{
    addEditDuringPollColumns();
    // Here reads count from one, unlike failingRead: 1 is the global block, 2 the preset head.
    QTest::newRow("gate, in the global read") << 1 << "m_sbGate" << 80 << GLOBAL << unsigned(offsetof(t_glob, gate));
    QTest::newRow("keybed min velocity, in the preset read")
        << 2 << "m_sbKeybedMin" << 9 << USER
        << unsigned(ORVIK_PRESET_SIZE + offsetof(t_user_config, keybed) + offsetof(t_keybed, minVelocity));
}

void TestOrvikPoll::editDuringAPollReadIsKept()
{
    QFETCH(int, read);
    QFETCH(QString, spin);
    QFETCH(int, value);
    QFETCH(int, region);
    QFETCH(unsigned, address);

    OrvikBench bench;  // preset 2 current
    OrvikDlg* e = bench.open();
    // The helper starts the poll itself through the first lambda, so that it can place the edit
    // inside the chosen read; the second gives it the editor's copy of a region.
    verifyEditDuringPollReadIsKept(bench, [&] { bench.poll(); }, e->findChild<QSpinBox*>(spin), read, value, region,
                                   address, [&](int r) { return bench.image(r); });
}

QTEST_MAIN(TestOrvikPoll)
#include "tst_orvik_poll.moc"
