// The second-generation keyboard editor following its device: the one-second
// poll, the reconnect reload, and polls kept from running inside another poll
// or a redraw.

#include "OrvikIIBench.h"

class TestOrvikIIPoll : public QObject
{
    Q_OBJECT

private slots:
    void disconnectedEditorIsSilent();
    void unchangedDeviceRedrawsNothing();
    void followsTheKeybed();
    void followsThePresetNumber_data();
    void followsThePresetNumber();
    void clampedTempoIsWrittenBack();
    void failedReadChangesNothing();
    void reconnectReloadsPresetsOnly();
    void noPollInsideAPollOrARedraw_data();
    void noPollInsideAPollOrARedraw();
};

void TestOrvikIIPoll::disconnectedEditorIsSilent()
{
    OrvikIIBench bench;
    OrvikII* e = bench.open();
    e->m_bConnected = false;
    bench.poll();
    QTimerEvent midi(e->m_nMidiTimerId);
    QCoreApplication::sendEvent(e, &midi);
    QVERIFY(bench.sim.requests().empty());
}

void TestOrvikIIPoll::unchangedDeviceRedrawsNothing()
{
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
    QCOMPARE(bench.reads()[1].address, ORVIK_II_PRESET_SIZE * shown);
    QCOMPARE(bench.user(), deviceUser());
}

void TestOrvikIIPoll::clampedTempoIsWrittenBack()
{
    OrvikIIBench bench;
    OrvikII* e = bench.open();
    bench.setGlobBytes(16, hex("14 00"));  // 20, below the spin box's 30
    bench.poll();
    QCOMPARE(e->ui.m_sbTempo->value(), 30);
    QCOMPARE(e->m_glob.tempo, uint16_t(30));
    QCOMPARE(bench.glob().mid(16, 2), hex("1E 00"));
}

void TestOrvikIIPoll::failedReadChangesNothing()
{
    OrvikIIBench bench;
    OrvikII* e = bench.open();
    bench.setGlobBytes(0, hex("05"));
    bench.setUserBytes(0, hex("0C"));
    bench.sim.addFault({Fault::NoReply, Kind::Read, 0, 2});
    bench.poll();
    QCOMPARE(bench.imageGlob(), bytesOf(deviceGlob()));
    QCOMPARE(bench.imageUser(), deviceUser());
    QCOMPARE(e->ui.cb_preset->currentIndex(), 0);
    QVERIFY(bench.writes().empty());
}

void TestOrvikIIPoll::reconnectReloadsPresetsOnly()
{
    OrvikIIBench bench;
    OrvikII* e = bench.open();
    t_glob changed = deviceGlob(5);
    changed.arpMode = 0;
    bench.setDevice(bytesOf(changed), deviceUser());

    e->m_bConnected = false;
    e->ConnectStateChange();
    QVERIFY(bench.sim.requests().empty());
    e->m_bConnected = true;
    e->ConnectStateChange();

    QCOMPARE(e->ui.cb_preset->currentIndex(), 5);
    QCOMPARE(e->ui.m_cbKeybedChan->currentIndex(), 5);
    QCOMPARE(e->ui.m_cbMode->currentIndex(), 3);  // kept until the poll sees the change
    QCOMPARE(bench.imageGlob(), bytesOf(changed));
}

// A box that runs its own event loop inside a poll (the link's box about a
// malformed reply) or inside a redraw (a failed write-back) lets poll ticks
// through; none of them may start another poll.
void TestOrvikIIPoll::noPollInsideAPollOrARedraw_data()
{
    QTest::addColumn<bool>("inRedraw");
    QTest::newRow("inside a poll's read") << false;
    QTest::newRow("inside a redraw's write") << true;
}

void TestOrvikIIPoll::noPollInsideAPollOrARedraw()
{
    QFETCH(bool, inRedraw);
    QByteArray usr = deviceUser();
    usr[ORVIK_II_PRESET_SIZE + 33] = 5;  // preset 2's knob 1 differs from preset 1's
    OrvikIIBench bench(deviceGlob(), usr);
    OrvikII* e = bench.open();
    AlertCloser closer;
    std::size_t readsInBox = 0;
    closer.onBox = [&] {
        // The device moves to preset 6 meanwhile; a nested poll would follow it.
        bench.setGlobBytes(0, hex("05"));
        const std::size_t before = bench.reads().size();
        bench.poll();
        bench.poll();
        readsInBox += bench.reads().size() - before;
    };

    if (inRedraw)
    {
        bench.sim.addFault({Fault::NoReply, Kind::Write, 1, 1});  // the knob's write-back
        e->ui.cb_preset->setCurrentIndex(1);
    }
    else
    {
        bench.sim.addFault(Fault::BadChecksum, Kind::Read);
        bench.poll();
    }

    QCOMPARE(closer.shown.size(), 1);
    QCOMPARE(readsInBox, std::size_t(0));
    // No preset took another's values.
    QCOMPARE(bench.imageUser(), usr);
    QCOMPARE(bench.user(), usr);
}

QTEST_MAIN(TestOrvikIIPoll)
#include "tst_orvik_ii_poll.moc"
