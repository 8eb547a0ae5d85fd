// The port-watch thread on the virtual MIDI service, with flags of its own.

#include "AppTestRig.h"

#include "MidiDetectThread.h"

#include <QElapsedTimer>
#include <QTest>

#include <mutex>

namespace {

// Both outlive the detached threads, as the program's flags do.
std::atomic<bool> s_changed{false};
std::atomic<bool> s_reset{false};
std::atomic<bool> s_changedAfterFailure{false};
std::atomic<bool> s_resetAfterFailure{false};

std::mutex s_logMutex;
int s_changeLines = 0;

void countChangeLines(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtDebugMsg && text == "Thread detect MIDI out dev changed ....") {
        std::lock_guard<std::mutex> lock(s_logMutex);
        ++s_changeLines;
    }
}

int changeLines()
{
    std::lock_guard<std::mutex> lock(s_logMutex);
    return s_changeLines;
}

// Longer than one round of the thread.
constexpr int kRound = 700;

// Waits for the flag and takes it.
bool takeRaised(std::atomic<bool>& flag, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!flag.exchange(false)) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QTest::qWait(10);
    }
    return true;
}

} // namespace

class TestPortWatch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void noPortNeverRaises();
    void firstPairRaisesOnceThenStaysDown();
    void onlyCountsAreCompared();
    void unplugRaisesOnce();
    void resetStartsCountingFromZero();
    void refusedClientsDoNotEndTheProcess();
};

void TestPortWatch::initTestCase()
{
    testService();
    qInstallMessageHandler(countChangeLines);
    std::thread(MAIN_MIDI_DEVICE_DETECT_THREAD, &s_changed, &s_reset).detach();
}

// What the previous case left behind is counted before the next one starts.
void TestPortWatch::init()
{
    QTest::qWait(kRound);
    s_changed = false;
}

void TestPortWatch::noPortNeverRaises()
{
    QTest::qWait(2 * kRound);
    QVERIFY(!s_changed.load());
    QCOMPARE(changeLines(), 0);
}

void TestPortWatch::firstPairRaisesOnceThenStaysDown()
{
    BarePort pair("Synth", BarePort::Both);
    QVERIFY(takeRaised(s_changed, kRound));
    QCOMPARE(changeLines(), 1);
    QTest::qWait(2 * kRound);
    QVERIFY(!s_changed.load());
    QCOMPARE(changeLines(), 1);
}

void TestPortWatch::onlyCountsAreCompared()
{
    const int lines = changeLines();

    // One pair leaves and another with the same counts arrives between two counts.
    auto first = std::make_unique<BarePort>("First", BarePort::Both);
    QVERIFY(takeRaised(s_changed, kRound));
    first.reset();
    BarePort second("Second", BarePort::Both);
    QTest::qWait(2 * kRound);
    QVERIFY(!s_changed.load());
    QCOMPARE(changeLines(), lines + 1);
}

void TestPortWatch::unplugRaisesOnce()
{
    auto controller = std::make_unique<SimController>(testService().virtualService(), SimModel::Orvik,
                                                      "ORVIK_1", "Keys");
    controller->plug();
    QVERIFY(takeRaised(s_changed, kRound));
    const int lines = changeLines();
    controller->unplug();
    QVERIFY(takeRaised(s_changed, kRound));
    QTest::qWait(kRound);
    QVERIFY(!s_changed.load());
    QCOMPARE(changeLines(), lines + 1);
}

void TestPortWatch::resetStartsCountingFromZero()
{
    BarePort pair("Synth", BarePort::Both);
    QVERIFY(takeRaised(s_changed, kRound));
    s_reset = true;
    QVERIFY(takeRaised(s_changed, 2 * kRound));
    QVERIFY(!s_reset.load());
    QTest::qWait(kRound);
    QVERIFY(!s_changed.load());
}

void TestPortWatch::refusedClientsDoNotEndTheProcess()
{
    BarePort pair("Synth", BarePort::Both);

    // The service refuses the first clients; the thread tries again and
    // reports the ports once it has its clients.
    testService().virtualService().failOn(VirtualMidiService::Call::CreateClient, 0, 3);
    std::thread(MAIN_MIDI_DEVICE_DETECT_THREAD, &s_changedAfterFailure, &s_resetAfterFailure).detach();
    QVERIFY(takeRaised(s_changedAfterFailure, 4 * kRound));
    testService().virtualService().clearFailures();
}

QTEST_MAIN(TestPortWatch)
#include "tst_portwatch.moc"
