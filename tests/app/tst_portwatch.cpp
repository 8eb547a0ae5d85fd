// The port-watch thread on the virtual MIDI service, with flags of its own.

#include "AppTestRig.h"

#include "ForwardingMidi.h"
#include "MidiDetectThread.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Both outlive the detached threads, as the program's flags do.
std::atomic<bool> s_changed{false};
std::atomic<bool> s_reset{false};
std::atomic<bool> s_changedAfterFailure{false};
std::atomic<bool> s_resetAfterFailure{false};
std::atomic<bool> s_changedAfterRefusals{false};
std::atomic<bool> s_resetAfterRefusals{false};

std::mutex s_logMutex;
int s_changeLines = 0;
QStringList s_clientLines; // what the threads said about their clients

void countChangeLines(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    std::lock_guard<std::mutex> lock(s_logMutex);
    if (type == QtDebugMsg && text == "Thread detect MIDI out dev changed ....")
        ++s_changeLines;
    else if (text.startsWith("Thread detect MIDI"))
        s_clientLines << text;
}

int changeLines()
{
    std::lock_guard<std::mutex> lock(s_logMutex);
    return s_changeLines;
}

QStringList clientLines()
{
    std::lock_guard<std::mutex> lock(s_logMutex);
    return s_clientLines;
}

// Refuses the clients while `refusing` is set and, as RtMidi and ALSA do,
// prints every refusal to stderr itself; otherwise the test service's clients.
class RefusingService : public MidiService
{
public:
    std::atomic<bool> refusing{true};
    std::atomic<int> refusals{0};

    std::unique_ptr<MidiInput> createInput(const std::string& clientName, unsigned int queueSizeLimit) override
    {
        refuseWhileRefusing();
        return testService().createInput(clientName, queueSizeLimit);
    }
    std::unique_ptr<MidiOutput> createOutput(const std::string& clientName) override
    {
        refuseWhileRefusing();
        return testService().createOutput(clientName);
    }

private:
    void refuseWhileRefusing()
    {
        if (!refusing)
            return;
        ++refusals;
        std::fprintf(stderr, "\nthe service refused a client\n\n");
        throw RtMidiError("no sequencer", RtMidiError::DRIVER_ERROR);
    }
};

// What the process writes to stderr while it lives.
class StderrCapture
{
public:
    explicit StderrCapture(const QString& path)
        : m_path(path)
    {
        std::fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        const int file = open(path.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(file, STDERR_FILENO);
        close(file);
    }
    ~StderrCapture() { stop(); }

    QByteArray stop()
    {
        if (m_saved >= 0) {
            std::fflush(stderr);
            dup2(m_saved, STDERR_FILENO);
            close(m_saved);
            m_saved = -1;
        }
        QFile file(m_path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QString m_path;
    int m_saved = -1;
};

// How long a case waits for what must come, on a loaded machine too.
constexpr int kPatience = 30000;

// The service of the port-watch thread under test: counts its rounds (its
// input client's port counts) and can stop it at the start of a round, so
// that a change of several ports reaches it all at once.
class WatchedRounds : public MidiService
{
public:
    // The thread to watch; it calls this before it makes its clients.
    void watchThisThread()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_thread = std::this_thread::get_id();
    }

    std::unique_ptr<MidiInput> createInput(const std::string& clientName, unsigned int queueSizeLimit) override
    {
        std::unique_ptr<MidiInput> input = testService().createInput(clientName, queueSizeLimit);
        std::lock_guard<std::mutex> lock(m_mutex);
        if (std::this_thread::get_id() != m_thread)
            return input;
        return std::make_unique<CountingInput>(std::move(input), *this);
    }
    std::unique_ptr<MidiOutput> createOutput(const std::string& clientName) override
    {
        return testService().createOutput(clientName);
    }

    // Waits until the thread has begun `count` more rounds: with two, one
    // whole round has counted the ports as they are now, and has raised the
    // flag if they differed.
    bool waitForRounds(int count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        const int until = m_rounds + count;
        return m_roundBegun.wait_for(lock, std::chrono::milliseconds(kPatience), [&] { return m_rounds >= until; });
    }

    // Runs `change` while the thread waits at the start of a round.
    bool atOnce(const std::function<void()>& change)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_holding = true;
        const int from = m_rounds;
        if (!m_roundBegun.wait_for(lock, std::chrono::milliseconds(kPatience), [&] { return m_rounds > from; })) {
            m_holding = false;
            return false;
        }
        change();
        m_holding = false;
        lock.unlock();
        m_released.notify_all();
        return true;
    }

private:
    class CountingInput : public ForwardingMidiInput
    {
    public:
        CountingInput(std::unique_ptr<MidiInput> inner, WatchedRounds& rounds)
            : ForwardingMidiInput(std::move(inner)), m_rounds(rounds)
        {
        }
        unsigned int getPortCount() override
        {
            m_rounds.roundBegins();
            return m_inner->getPortCount();
        }

    private:
        WatchedRounds& m_rounds;
    };

    void roundBegins()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        ++m_rounds;
        m_roundBegun.notify_all();
        m_released.wait(lock, [this] { return !m_holding; });
    }

    std::mutex m_mutex;
    std::condition_variable m_roundBegun;
    std::condition_variable m_released;
    std::thread::id m_thread;
    int m_rounds = 0;
    bool m_holding = false;
};

// Never freed: the detached thread uses it until the process ends.
WatchedRounds& watched()
{
    static WatchedRounds* s_rounds = new WatchedRounds;
    return *s_rounds;
}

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
    void refusalIsSaidOnceUntilItChanges();
};

void TestPortWatch::initTestCase()
{
    testService();
    MidiService::setCurrent(&watched());
    qInstallMessageHandler(countChangeLines);
    std::thread([] {
        watched().watchThisThread();
        MAIN_MIDI_DEVICE_DETECT_THREAD(&s_changed, &s_reset);
    }).detach();
}

// What the previous case left behind is counted before the next one starts.
void TestPortWatch::init()
{
    QVERIFY(watched().waitForRounds(2));
    s_changed = false;
}

void TestPortWatch::noPortNeverRaises()
{
    QVERIFY(watched().waitForRounds(2));
    QVERIFY(!s_changed.load());
    QCOMPARE(changeLines(), 0);
}

void TestPortWatch::firstPairRaisesOnceThenStaysDown()
{
    std::unique_ptr<BarePort> pair;
    QVERIFY(watched().atOnce([&] { pair = std::make_unique<BarePort>("Synth", BarePort::Both); }));
    QVERIFY(takeRaised(s_changed, kPatience));
    QCOMPARE(changeLines(), 1);
    QVERIFY(watched().waitForRounds(2));
    QVERIFY(!s_changed.load());
    QCOMPARE(changeLines(), 1);
}

void TestPortWatch::onlyCountsAreCompared()
{
    const int lines = changeLines();

    // One pair leaves and another with the same counts arrives between two counts.
    std::unique_ptr<BarePort> first;
    QVERIFY(watched().atOnce([&] { first = std::make_unique<BarePort>("First", BarePort::Both); }));
    QVERIFY(takeRaised(s_changed, kPatience));
    std::unique_ptr<BarePort> second;
    QVERIFY(watched().atOnce([&] {
        first.reset();
        second = std::make_unique<BarePort>("Second", BarePort::Both);
    }));
    QVERIFY(watched().waitForRounds(2));
    QVERIFY(!s_changed.load());
    QCOMPARE(changeLines(), lines + 1);
}

void TestPortWatch::unplugRaisesOnce()
{
    auto controller = std::make_unique<SimController>(testService().virtualService(), SimModel::Orvik,
                                                      "ORVIK_1", "Keys");
    QVERIFY(watched().atOnce([&] { controller->plug(); }));
    QVERIFY(takeRaised(s_changed, kPatience));
    const int lines = changeLines();
    QVERIFY(watched().atOnce([&] { controller->unplug(); }));
    QVERIFY(takeRaised(s_changed, kPatience));
    QVERIFY(watched().waitForRounds(2));
    QVERIFY(!s_changed.load());
    QCOMPARE(changeLines(), lines + 1);
}

void TestPortWatch::resetStartsCountingFromZero()
{
    std::unique_ptr<BarePort> pair;
    QVERIFY(watched().atOnce([&] { pair = std::make_unique<BarePort>("Synth", BarePort::Both); }));
    QVERIFY(takeRaised(s_changed, kPatience));
    s_reset = true;
    QVERIFY(takeRaised(s_changed, kPatience));
    QVERIFY(!s_reset.load());
    QVERIFY(watched().waitForRounds(2));
    QVERIFY(!s_changed.load());
}

void TestPortWatch::refusedClientsDoNotEndTheProcess()
{
    BarePort pair("Synth", BarePort::Both);

    // The service refuses the first clients; the thread tries again and
    // reports the ports once it has its clients.
    testService().virtualService().failOn(VirtualMidiService::Call::CreateClient, 0, 3);
    std::thread(MAIN_MIDI_DEVICE_DETECT_THREAD, &s_changedAfterFailure, &s_resetAfterFailure).detach();
    QVERIFY(takeRaised(s_changedAfterFailure, kPatience));
    testService().virtualService().clearFailures();
}

void TestPortWatch::refusalIsSaidOnceUntilItChanges()
{
    BarePort pair("Synth", BarePort::Both);
    static RefusingService* service = new RefusingService; // outlives the thread
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QStringList before = clientLines();

    StderrCapture capture(dir.filePath("stderr"));
    MidiService::setCurrent(service);
    std::thread(MAIN_MIDI_DEVICE_DETECT_THREAD, &s_changedAfterRefusals, &s_resetAfterRefusals).detach();
    QTRY_VERIFY_WITH_TIMEOUT(service->refusals >= 5, kPatience);
    const QByteArray printed = capture.stop();

    QCOMPARE(printed.count("the service refused a client"), 1);
    QCOMPARE(clientLines().mid(before.size()), QStringList{"Thread detect MIDI: no MIDI client: no sequencer"});

    // Still trying: once the service takes the clients the ports are seen.
    service->refusing = false;
    QVERIFY(takeRaised(s_changedAfterRefusals, kPatience));
    QCOMPARE(clientLines().mid(before.size()),
             (QStringList{"Thread detect MIDI: no MIDI client: no sequencer", "Thread detect MIDI: MIDI clients ready"}));
    MidiService::setCurrent(&watched());
}

QTEST_MAIN(TestPortWatch)
#include "tst_portwatch.moc"
