// The device link over a real MIDI service: a simulated 25-key controller on
// JACK virtual ports, reached through RtMidi's JACK API.

#include "CMIDITranfer.h"
#include "CUSBConnect.h"
#include "JackService.h"
#include "SimController.h"
#include "SimLink.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QtTest>

#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

// Another program's MIDI ports, one of each direction, registered now, so
// that they come before ports registered later in JACK's list. While churning,
// a thread unregisters them and registers them back, back to back; JACK gives
// a port registered back the place it had. The client is never activated, so
// its ports close without the detour around libjack's port close.
class PortChurn
{
public:
    PortChurn()
    {
        m_client = jack_client_open("velmora-churn", JackNoStartServer, nullptr);
        registerPorts();
    }
    ~PortChurn()
    {
        stop();
        if (m_client)
            jack_client_close(m_client);
    }

    bool ready() const { return m_client && m_source && m_destination; }

    void start()
    {
        m_thread = std::thread([this] {
            while (!m_stop.load()) {
                realJackPortUnregister(m_client, m_source);
                realJackPortUnregister(m_client, m_destination);
                registerPorts();
                ++m_rounds;
            }
        });
    }
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    int rounds() const { return m_rounds.load(); }

private:
    void registerPorts()
    {
        if (!m_client)
            return;
        m_source = jack_port_register(m_client, "source", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        m_destination = jack_port_register(m_client, "destination", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    }

    jack_client_t* m_client = nullptr;
    jack_port_t* m_source = nullptr;
    jack_port_t* m_destination = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_rounds{0};
};

// Finds the controller's ports the way discovery does, by name, waiting a
// while for JACK to list them.
bool findDevicePorts(MidiService& service, const std::string& name, int& in, int& out)
{
    std::unique_ptr<MidiInput> probeIn = service.createInput("RtMidi Input Client", 100);
    std::unique_ptr<MidiOutput> probeOut = service.createOutput("RtMidi Output Client");
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        in = findPort(*probeIn, name);
        out = findPort(*probeOut, name);
        if ((in >= 0 && out >= 0) || clock.elapsed() > 3000)
            return in >= 0 && out >= 0;
        QThread::msleep(20);
    }
}

} // namespace

class TestJack : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void nameReadWriteAndSave();
    void readEndsEarlyWhenTheDeviceVanishes();
    void presentDeviceSurvivesPortsChurningBeforeIt();

private:
    std::unique_ptr<JackService> m_service;
};

void TestJack::initTestCase()
{
    if (!jackServerRunning()) {
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL("No JACK server is running (start one with: jackd --no-realtime -d dummy -p 256)");
        QSKIP("No JACK server is running");
    }
    m_service = std::make_unique<JackService>();
    MidiService::setCurrent(m_service.get());
}

void TestJack::cleanupTestCase()
{
    MidiService::setCurrent(nullptr);
    m_service.reset();
}

void TestJack::nameReadWriteAndSave()
{
    const std::string portName = "Velmora Sim " + std::to_string(QCoreApplication::applicationPid());
    SimController device(*m_service, SimModel::Orvik, "ORVIK_1", portName);
    const QByteArray content = patternBytes(3792, 21);
    device.setMemory(SimController::RegionUser, content);
    QVERIFY2(device.plug(), device.lastError().c_str());

    int in = -1;
    int out = -1;
    QVERIFY2(findDevicePorts(*m_service, portName, in, out), "the controller's JACK ports did not appear");

    // JACK makes a new connection live only at the start of a later process
    // cycle, so a request sent at once can be lost; a real device is connected
    // long before it is asked. Allow the first open a few retries.
    auto conn = std::make_unique<CUSBConnect>();
    bool opened = false;
    for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
        conn->close();
        opened = conn->open(unsigned(out) << 16 | unsigned(in), true);
    }
    QVERIFY(opened);
    QCOMPARE(conn->m_strDeviceName, QString("ORVIK"));
    QCOMPARE(conn->m_nDeviceNumber, 1);

    QByteArray buf(3792, '\0');
    QVERIFY(conn->flash_read(FLASH_USER, 0, reinterpret_cast<unsigned char*>(buf.data()), 3792, nullptr));
    QCOMPARE(buf, content);

    const QByteArray data = patternBytes(1500, 22);
    QVERIFY(conn->flash_write(FLASH_USER, 474, reinterpret_cast<const unsigned char*>(data.constData()), 1500,
                              nullptr));
    QByteArray expected = content;
    expected.replace(474, 1500, data);
    QCOMPARE(device.memory(SimController::RegionUser), expected);
    QCOMPARE(device.persistedMemory(SimController::RegionUser), content);

    QVERIFY(conn->flash_save_0(FLASH_USER, 0));
    QCOMPARE(device.persistedMemory(SimController::RegionUser), expected);

    conn->close();
    conn.reset();
    device.unplug();
}

void TestJack::readEndsEarlyWhenTheDeviceVanishes()
{
    const std::string portName = "Velmora Gone " + std::to_string(QCoreApplication::applicationPid());
    SimController device(*m_service, SimModel::Orvik, "ORVIK_1", portName);
    QVERIFY2(device.plug(), device.lastError().c_str());
    int in = -1;
    int out = -1;
    QVERIFY2(findDevicePorts(*m_service, portName, in, out), "the controller's JACK ports did not appear");

    CMIDITranfer transfer;
    QVERIFY(transfer.open(unsigned(out), unsigned(in), true));
    unsigned char buf[64];
    // Asked nothing, the device stays silent: the whole count is waited out.
    QCOMPARE(transfer.read(buf, sizeof buf, 300), 0u);
    QVERIFY2(transfer.lastReadElapsedMs() >= 300u, QByteArray::number(transfer.lastReadElapsedMs()));

    std::thread unplug([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        device.unplug();
    });
    const unsigned got = transfer.read(buf, sizeof buf, 30000);
    unplug.join();
    QCOMPARE(got, 0u);
    QVERIFY2(transfer.lastReadElapsedMs() < 30000u, QByteArray::number(transfer.lastReadElapsedMs()));
    transfer.close();
}

void TestJack::presentDeviceSurvivesPortsChurningBeforeIt()
{
    PortChurn churn;
    QVERIFY(churn.ready());
    const std::string portName = "Velmora Churn " + std::to_string(QCoreApplication::applicationPid());
    SimController device(*m_service, SimModel::Orvik, "ORVIK_1", portName);
    QVERIFY2(device.plug(), device.lastError().c_str());
    int in = -1;
    int out = -1;
    QVERIFY2(findDevicePorts(*m_service, portName, in, out), "the controller's JACK ports did not appear");

    CMIDITranfer transfer;
    QVERIFY(transfer.open(unsigned(out), unsigned(in), true));
    churn.start();
    // The device stays silent: each read waits out its whole count, checking
    // presence along the way while the other ports come and go.
    const unsigned timeout = 4 * CMIDITranfer::PRESENCE_CHECK_MS;
    QStringList endedEarly;
    unsigned char buf[64];
    for (int i = 0; i < 10; ++i) {
        QCOMPARE(transfer.read(buf, sizeof buf, timeout), 0u);
        if (transfer.lastReadElapsedMs() < timeout)
            endedEarly << QString::number(transfer.lastReadElapsedMs());
    }
    churn.stop();
    QVERIFY(churn.rounds() > 0);
    QVERIFY2(endedEarly.isEmpty(), qPrintable("reads ended after " + endedEarly.join(", ") + " ms"));
    transfer.close();
    device.unplug();
}

QTEST_GUILESS_MAIN(TestJack)
#include "tst_jack.moc"
