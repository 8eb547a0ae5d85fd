// The mixer editor following its device: the poll reads only the preset
// byte and a new value selects that preset; reloads and reconnects read
// both regions and write nothing; polls never nest.

#include "MixerBench.h"

#include <QPlainTextEdit>
#include <QTimer>

class TestTarsaMixerPoll : public QObject
{
    Q_OBJECT

private slots:
    void pollFollowsPresetByte_data();
    void pollFollowsPresetByte();
    void pollOfUnchangedPresetDoesNothing();
    void timerPollsAboutEverySecond();
    void disconnectedEditorLeavesDeviceAlone();
    void midiCodeViewShowsWhatDeviceSends();
    void reconnectReloadsWithoutWriting();
    void pollDoesNotNest();
    void pollWaitsDuringReload();
    void presetPickedDuringPollReadIsKept();
    void editAfterPollGoesToShownPreset();
};

void TestTarsaMixerPoll::pollFollowsPresetByte_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("device");
    QTest::addColumn<int>("selected");

    QTest::newRow("2 to 5") << 2 << 5 << 5;
    QTest::newRow("3 to 12 counts as 10") << 3 << 12 << 10;
    QTest::newRow("0 to 255 counts as 10") << 0 << 255 << 10;
    QTest::newRow("10 to 0") << 10 << 0 << 0;
}

void TestTarsaMixerPoll::pollFollowsPresetByte()
{
    QFETCH(int, before);
    QFETCH(int, device);
    QFETCH(int, selected);

    MixerBench bench(before);
    TarsaMixer* e = bench.open();
    e->m_listKnobBtn[3]->click();
    const QByteArray image = bench.imageUser();
    bench.setPreset(device);

    bench.poll();

    const std::vector<Req> reads = bench.reads();
    QCOMPARE(reads.size(), std::size_t(1));
    QCOMPARE(reads[0].region, GLOBAL);
    QCOMPARE(reads[0].address, 0u);
    QCOMPARE(reads[0].length, 1u);
    // Followed, not written: a byte past the last preset stays on the device.
    QCOMPARE(bench.writes().size(), std::size_t(0));
    QCOMPARE(bench.glob(), presetByte(device));
    QCOMPARE(int(e->m_glob), selected);
    QCOMPARE(e->ui.cb_preset->currentIndex(), selected);
    QCOMPARE(e->ui.sp_knob4->value(), 10 * selected + 3);
    QCOMPARE(e->ui.cb_knob3->currentIndex(), selected);
    QCOMPARE(bench.imageUser(), image);
    QCOMPARE(bench.user(), deviceUser());
}

void TestTarsaMixerPoll::pollOfUnchangedPresetDoesNothing()
{
    // With preset 10 shown, a device byte of 12 moves nothing and writes nothing,
    // poll after poll.
    MixerBench bench(10);
    TarsaMixer* e = bench.open();
    bench.setPreset(12);

    bench.poll();
    bench.poll();

    QCOMPARE(bench.reads().size(), std::size_t(2));
    QCOMPARE(bench.writes().size(), std::size_t(0));
    QCOMPARE(int(e->m_glob), 10);

    // A failed poll read changes nothing either.
    bench.setPreset(4);
    bench.sim.addFault(Fault::NoReply, Kind::Read);
    bench.poll();
    QCOMPARE(int(e->m_glob), 10);
    QCOMPARE(bench.writes().size(), std::size_t(0));
}

void TestTarsaMixerPoll::timerPollsAboutEverySecond()
{
    MixerBench bench(2);
    TarsaMixer* e = bench.open();
    bench.setPreset(5);

    QTRY_COMPARE_WITH_TIMEOUT(int(e->m_glob), 5, 30000);
    QCOMPARE(e->ui.cb_preset->currentIndex(), 5);
    QCOMPARE(bench.writes().size(), std::size_t(0));
    for (const Req& r : bench.reads())
        QVERIFY(r.region == GLOBAL && r.length == 1);
}

void TestTarsaMixerPoll::disconnectedEditorLeavesDeviceAlone()
{
    MixerBench bench(2);
    TarsaMixer* e = bench.open();
    e->m_bConnected = false;
    bench.setPreset(6);
    bench.sim.sendNoteOn(0, 60, 100);
    QVERIFY(bench.service.waitIdle());

    bench.poll();
    e->ConnectStateChange();
    bench.midiTick();

    QCOMPARE(bench.sim.requestCount(), std::size_t(0));
    QCOMPARE(int(e->m_glob), 2);
    QVERIFY(e->ui.txtEdit_midiCodeView->toPlainText().isEmpty());
}

void TestTarsaMixerPoll::midiCodeViewShowsWhatDeviceSends()
{
    MixerBench bench;
    TarsaMixer* e = bench.open();
    bench.stopPollTimer();
    QPlainTextEdit* view = e->ui.txtEdit_midiCodeView;

    bench.sim.sendNoteOn(0, 60, 127);
    QTRY_VERIFY_WITH_TIMEOUT(view->toPlainText().contains("90 3C 7F"), 30000);
    bench.sim.sendControlChange(1, 7, 100);
    QTRY_VERIFY_WITH_TIMEOUT(view->toPlainText().contains("B1 07 64"), 30000);
}

void TestTarsaMixerPoll::reconnectReloadsWithoutWriting()
{
    MixerBench bench(1);
    TarsaMixer* e = bench.open();
    e->m_listTrackBtn[9]->click();
    QByteArray usr = deviceUser();
    presetsOf(usr)[7].track[2][1].cc = 99;
    bench.setDevice(presetByte(7), usr);

    e->ConnectStateChange();

    QCOMPARE(bench.writes().size(), std::size_t(0));
    QCOMPARE(int(e->m_glob), 7);
    QCOMPARE(e->ui.cb_preset->currentIndex(), 7);
    QCOMPARE(e->ui.sp_track3->value(), 99);
    QCOMPARE(bench.imageUser(), usr);

    // The same through loadData, with a preset byte past the last preset.
    bench.setDevice(presetByte(40), deviceUser());
    bench.sim.clearRequests();
    e->loadData();
    QCOMPARE(bench.writes().size(), std::size_t(0));
    QCOMPARE(int(e->m_glob), 10);
    QCOMPARE(e->ui.cb_preset->currentIndex(), 10);
    QVERIFY(e->m_bSendEnable);
}

// Events run between the blocks of a transfer and inside the link's boxes;
// a poll tick arriving inside a running poll must not start another one.
void TestTarsaMixerPoll::pollDoesNotNest()
{
    MixerBench bench(2);
    TarsaMixer* e = bench.open();
    bench.setPreset(5);
    // The first poll read is answered late, so the ticker fires inside it.
    bench.sim.addFault(Fault::Delay, Kind::Read, 0, 150);
    int nested = 0;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        ++nested;
        bench.poll();
    });

    ticker.start();
    bench.poll();
    ticker.stop();

    QVERIFY(nested > 0);
    // The ticks inside the poll started no read of their own.
    QCOMPARE(bench.reads().size(), std::size_t(1));
    QCOMPARE(bench.writes().size(), std::size_t(0));
    QCOMPARE(int(e->m_glob), 5);
}

void TestTarsaMixerPoll::pollWaitsDuringReload()
{
    MixerBench bench(1);
    TarsaMixer* e = bench.open();
    // While the reload reads the 35 blocks of presets, the device is on preset 1
    // and the ticker's polls must not run.
    int ticks = 0;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        ++ticks;
        bench.poll();
    });
    ticker.start();
    e->ConnectStateChange();
    ticker.stop();

    QVERIFY(ticks > 0);
    std::size_t globalReads = 0;
    for (const Req& r : bench.reads())
        globalReads += r.region == GLOBAL ? 1 : 0;
    QCOMPARE(globalReads, std::size_t(1));
    QCOMPARE(bench.writes().size(), std::size_t(0));
    QVERIFY(e->m_bSendEnable);
}

// The user picks a preset once the poll's read is answered: the byte read is
// older than the choice and must not undo it.
void TestTarsaMixerPoll::presetPickedDuringPollReadIsKept()
{
    MixerBench bench(0);
    TarsaMixer* e = bench.open();

    QVERIFY(bench.pollWithEditAfterRead(1, [&] { e->ui.cb_preset->setCurrentIndex(7); }));

    QCOMPARE(int(e->m_glob), 7);
    QCOMPARE(e->ui.cb_preset->currentIndex(), 7);
    QCOMPARE(e->ui.cb_knob3->currentIndex(), 7);  // preset p's knobs use channel p + 1
    QCOMPARE(bench.glob(), presetByte(7));
    const std::vector<Req> writes = bench.writes();
    QCOMPARE(writes.size(), std::size_t(1));
    QCOMPARE(writes[0].data, presetByte(7));
}

// The device moved from preset 2 to 5 and the poll followed it; the user's
// next edit belongs to the preset the widgets show.
void TestTarsaMixerPoll::editAfterPollGoesToShownPreset()
{
    MixerBench bench(2);
    TarsaMixer* e = bench.open();
    bench.setPreset(5);

    bench.poll();
    const int shown = e->ui.cb_knob3->currentIndex();
    e->ui.sp_knob6->setValue(9);

    QCOMPARE(shown, 5);
    QByteArray usr = deviceUser();
    presetsOf(usr)[shown].knob[0].max = 9;
    QCOMPARE(bench.user(), usr);
    QCOMPARE(bench.imageUser(), usr);
    QCOMPARE(bench.glob(), presetByte(5));
    QCOMPARE(int(e->m_glob), 5);
}

QTEST_MAIN(TestTarsaMixerPoll)
#include "tst_tarsa_mixer_poll.moc"
