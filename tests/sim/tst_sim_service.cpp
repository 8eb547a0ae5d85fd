/*
 * Exercises the in-process MIDI service that stands in for a driver: port listing, opening, queued
 * delivery and injected failures. Senders put messages in a queue, and one dispatcher thread runs
 * the receiving callbacks, so tests call waitIdle() before reading what arrived. Received records
 * those deliveries and can hold a callback open, which lets tests catch the service in the middle
 * of a delivery. Simulated controllers serve as devices whose ports come and go.
 */
#include "SimController.h"
#include "VirtualMidiService.h"

#include <QtTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Call hold() before a message can arrive, as it sets the flag without taking the lock. The object
// has to outlive the deliveries made to it, since the callback reaches it through a raw pointer.
struct Received
{
    // Guards messages and threads, which the dispatcher thread appends to in step, so index i in
    // both belongs to the same delivery.
    std::mutex mutex;
    std::vector<std::vector<unsigned char>> messages;
    std::vector<std::thread::id> threads;
    std::atomic<bool> inside{false};

    // While held, a callback waits inside until release(), or at most a
    // generous while (it must not hang a test that got it wrong).
    void hold() { held = true; }
    void release()
    {
        {
            // Changing the flag under the waiter's mutex prevents a lost wake-up: the callback
            // cannot test the flag, miss the change and then go to sleep.
            std::lock_guard<std::mutex> lock(gateMutex);
            held = false;
        }
        gate.notify_all();
    }

    static void callback(double, std::vector<unsigned char>* message, void* userData)
    {
        auto* self = static_cast<Received*>(userData);
        self->inside = true;
        {
            // The gate has its own mutex, separate from the one for the records, so count() still
            // answers while a callback is held here.
            std::unique_lock<std::mutex> lock(self->gateMutex);
            self->gate.wait_for(lock, std::chrono::seconds(30), [self] { return !self->held; });
        }
        {
            std::lock_guard<std::mutex> lock(self->mutex);
            self->messages.push_back(*message);
            self->threads.push_back(std::this_thread::get_id());
        }
        // Cleared as the last step, so a false value after a delivery has begun means the callback
        // has finished its work.
        self->inside = false;
    }

    std::size_t count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return messages.size();
    }

private:
    bool held = false;
    std::mutex gateMutex;
    std::condition_variable gate;
};

// Names come in index order, so a position in the result is the index to pass to openPort().
std::vector<std::string> listNames(MidiInput& input)
{
    std::vector<std::string> names;
    for (unsigned i = 0; i < input.getPortCount(); ++i)
        names.push_back(input.getPortName(i));
    return names;
}

std::vector<std::string> listNames(MidiOutput& output)
{
    std::vector<std::string> names;
    for (unsigned i = 0; i < output.getPortCount(); ++i)
        names.push_back(output.getPortName(i));
    return names;
}

using Names = std::vector<std::string>;

} // namespace

class TestSimService : public QObject
{
    Q_OBJECT

private slots:
    void listsOthersPortsByDirectionInCreationOrder();
    void plugAndUnplugChangeCountsAndShiftIndices();
    void openPortOnBadIndexThrows();
    void deliversOnDispatcherThreadInOrder();
    void inputIgnoresSysexUntilAsked();
    void peerThatVanishedReceivesNothing();
    void closeWaitsForRunningCallback();
    void failOnThrowsOnlyForItsCall_data();
    void failOnThrowsOnlyForItsCall();
};

void TestSimService::listsOthersPortsByDirectionInCreationOrder()
{
    VirtualMidiService service;
    auto deviceIn = service.createInput("dev", 100);
    auto deviceOut = service.createOutput("dev");
    auto otherIn = service.createInput("other", 100);
    // Inputs and outputs are opened interleaved, so the lists below show that each direction is
    // filtered while keeping its order.
    deviceIn->openVirtualPort("ORVIK");
    otherIn->openVirtualPort("Thru");
    deviceOut->openVirtualPort("ORVIK");

    auto hostIn = service.createInput("host", 100);
    auto hostOut = service.createOutput("host");
    // An output lists destinations (virtual inputs), an input lists sources.
    QCOMPARE(listNames(*hostOut), (Names{"ORVIK", "Thru"}));
    QCOMPARE(listNames(*hostIn), (Names{"ORVIK"}));
    // A client does not see its own virtual port.
    QCOMPARE(listNames(*deviceOut), (Names{"ORVIK", "Thru"}));
    QCOMPARE(listNames(*otherIn), (Names{"ORVIK"}));
    auto otherOut = service.createOutput("other");
    // Sharing a client name hides nothing: this output is called "other" like the input that owns
    // "Thru", and still lists it.
    QCOMPARE(listNames(*otherOut), (Names{"ORVIK", "Thru"}));
    // A name asked for past the end gives an empty string, unlike openPort(), which throws on a
    // bad index.
    QCOMPARE(hostOut->getPortName(7), std::string());

    // Same-named ports pair: a message to destination "ORVIK" reaches the device,
    // and what the device sends reaches the host input opened on source "ORVIK".
    Received atDevice;
    Received atHost;
    deviceIn->ignoreTypes(false, false, false);
    deviceIn->setCallback(&Received::callback, &atDevice);
    hostIn->ignoreTypes(false, false, false);
    hostIn->setCallback(&Received::callback, &atHost);
    hostOut->openPort(0, "RtMidi Output");
    hostIn->openPort(0, "RtMidi Input");
    const unsigned char note[3] = {0x90, 60, 100};
    hostOut->sendMessage(note, 3);
    // Only two bytes go this way and three the other, so the size checked at the host proves which
    // message it received.
    deviceOut->sendMessage(note, 2);
    QVERIFY(service.waitIdle());
    QCOMPARE(atDevice.count(), std::size_t(1));
    QCOMPARE(atHost.count(), std::size_t(1));
    QCOMPARE(atHost.messages[0].size(), std::size_t(2));
}

void TestSimService::plugAndUnplugChangeCountsAndShiftIndices()
{
    VirtualMidiService service;
    auto hostIn = service.createInput("host", 100);
    auto hostOut = service.createOutput("host");
    SimController first(service, SimModel::Orvik, "ORVIK_1");
    SimController second(service, SimModel::OrvikMini, "Pellin_1");
    QCOMPARE(hostIn->getPortCount(), 0u);

    QVERIFY(first.plug());
    // If this plugged again, "ORVIK" would be listed twice below.
    QVERIFY(first.plug());  // a second plug changes nothing
    QVERIFY(second.plug());
    QCOMPARE(listNames(*hostIn), (Names{"ORVIK", "Pellin"}));
    QCOMPARE(listNames(*hostOut), (Names{"ORVIK", "Pellin"}));
    QVERIFY(first.isPlugged());

    first.unplug();
    QVERIFY(!first.isPlugged());
    QCOMPARE(listNames(*hostIn), (Names{"Pellin"}));
    QCOMPARE(listNames(*hostOut), (Names{"Pellin"}));
    QVERIFY(first.plug());
    // A replugged device joins at the end: "Pellin" moved from index 1 to 0 and "ORVIK" from 0 to
    // 1, so a stored index may now mean another device.
    QCOMPARE(listNames(*hostIn), (Names{"Pellin", "ORVIK"}));
    second.unplug();
    first.unplug();
    first.unplug();
    QCOMPARE(hostIn->getPortCount(), 0u);
    QCOMPARE(hostOut->getPortCount(), 0u);
}

void TestSimService::openPortOnBadIndexThrows()
{
    VirtualMidiService service;
    auto hostIn = service.createInput("host", 100);
    auto hostOut = service.createOutput("host");
    // Nothing is plugged in yet, so even index 0 is out of range.
    QVERIFY_EXCEPTION_THROWN(hostIn->openPort(0, "RtMidi Input"), RtMidiError);

    SimController device(service, SimModel::Orvik, "ORVIK_1");
    QVERIFY(device.plug());
    // With one port present, index 1 is the first invalid one. The failed attempt must leave the
    // output closed and still usable for the valid open that follows.
    QVERIFY_EXCEPTION_THROWN(hostOut->openPort(1, "RtMidi Output"), RtMidiError);
    QVERIFY(!hostOut->isPortOpen());
    hostOut->openPort(0, "RtMidi Output");
    QVERIFY(hostOut->isPortOpen());
    hostOut->closePort();
    QVERIFY(!hostOut->isPortOpen());
}

void TestSimService::deliversOnDispatcherThreadInOrder()
{
    VirtualMidiService service;
    auto deviceIn = service.createInput("dev", 100);
    deviceIn->openVirtualPort("dev");
    deviceIn->ignoreTypes(false, false, false);
    Received received;
    received.hold();  // the first delivery is still running when the sends return
    deviceIn->setCallback(&Received::callback, &received);
    auto hostOut = service.createOutput("host");
    hostOut->openPort(0, "RtMidi Output");

    const int count = 200;
    for (int i = 0; i < count; ++i) {
        // The counter is split into two 7-bit data bytes, because MIDI data bytes stay below 0x80.
        // For i = 150 they are 22 and 1, and the check below rebuilds 1 << 7 | 22 = 150.
        const unsigned char message[3] = {0xB0, static_cast<unsigned char>(i & 0x7F),
                                          static_cast<unsigned char>(i >> 7)};
        hostOut->sendMessage(message, 3);
        if (i == 0) {
            // The first callback is held at the gate, so a count of 0 after sendMessage() has
            // returned shows that sending does not wait for delivery. The remaining sends then
            // overlap with running callbacks.
            QCOMPARE(received.count(), std::size_t(0));
            received.release();
        }
    }
    QVERIFY(service.waitIdle());
    QCOMPARE(received.count(), std::size_t(count));
    for (int i = 0; i < count; ++i) {
        QCOMPARE(int(received.messages[i][1]) | int(received.messages[i][2]) << 7, i);
        // Each delivery is checked, so a message handed over directly on the sender's thread would
        // be noticed.
        QCOMPARE(received.threads[i], service.dispatcherThreadId());
    }
    QVERIFY(service.dispatcherThreadId() != std::this_thread::get_id());
    QCOMPARE(service.deliveredCount(), std::uint64_t(count));
}

void TestSimService::inputIgnoresSysexUntilAsked()
{
    VirtualMidiService service;
    auto deviceIn = service.createInput("dev", 100);
    deviceIn->openVirtualPort("dev");
    Received received;
    deviceIn->setCallback(&Received::callback, &received);
    auto hostOut = service.createOutput("host");
    hostOut->openPort(0, "RtMidi Output");

    const unsigned char sysex[3] = {0xF0, 0x01, 0xF7};
    const unsigned char clock[1] = {0xF8};
    const unsigned char sense[1] = {0xFE};
    const unsigned char note[3] = {0x80, 1, 0};
    for (int pass = 0; pass < 2; ++pass) {
        hostOut->sendMessage(sysex, 3);
        hostOut->sendMessage(clock, 1);
        hostOut->sendMessage(sense, 1);
        hostOut->sendMessage(note, 3);
        // The queue has to be empty before the filter changes, or messages of the first pass could
        // be judged by the new setting.
        QVERIFY(service.waitIdle());
        deviceIn->ignoreTypes(false, false, false);
    }
    // First pass: only the note, as with a fresh RtMidiIn; second pass: all four.
    QCOMPARE(received.count(), std::size_t(5));
    // Of the first four messages only the note, sent last, got through. The next entry is
    // therefore the sysex that opens the second pass.
    QCOMPARE(received.messages[0][0], (unsigned char)0x80);
    QCOMPARE(received.messages[1][0], (unsigned char)0xF0);
}

void TestSimService::peerThatVanishedReceivesNothing()
{
    VirtualMidiService service;
    SimController device(service, SimModel::Orvik, "ORVIK_1");
    QVERIFY(device.plug());
    auto hostOut = service.createOutput("host");
    auto hostIn = service.createInput("host", 100);
    hostIn->ignoreTypes(false, false, false);
    Received received;
    hostIn->setCallback(&Received::callback, &received);
    hostOut->openPort(0, "RtMidi Output");
    hostIn->openPort(0, "RtMidi Input");

    // The host opened its ports before this, so both connections refer to ports that now cease to
    // exist.
    device.unplug();
    QVERIFY(device.plug());  // new ports under the same name: not the ones opened
    // A well-formed query is sent so that the device would count a request if it arrived; a count
    // of 0 then means it was not delivered.
    const QByteArray query = SimController::packSysex(SimController::makePacket(SimController::PacketQuery, {}));
    hostOut->sendMessage(reinterpret_cast<const unsigned char*>(query.constData()), size_t(query.size()));
    // Sending succeeds because the device is plugged in again, even though no host input is
    // connected to its new port.
    QVERIFY(device.sendNoteOn(0, 60, 1));
    QVERIFY(service.waitIdle());
    QCOMPARE(device.requestCount(), std::size_t(0));
    QCOMPARE(received.count(), std::size_t(0));
    QVERIFY(hostOut->isPortOpen());  // like a real host: the stale port stays "open"
}

void TestSimService::closeWaitsForRunningCallback()
{
    VirtualMidiService service;
    auto deviceIn = service.createInput("dev", 100);
    deviceIn->openVirtualPort("dev");
    Received received;
    received.hold();
    deviceIn->setCallback(&Received::callback, &received);
    auto hostOut = service.createOutput("host");
    hostOut->openPort(0, "RtMidi Output");
    const unsigned char note[3] = {0x90, 60, 100};
    hostOut->sendMessage(note, 3);
    // Without this wait the input could be destroyed before its callback starts, and the test
    // would show nothing.
    QTRY_VERIFY_WITH_TIMEOUT(received.inside.load(), 30000);
    hostOut->sendMessage(note, 3);  // queued behind the running callback

    // Let go a little later from another thread: destroying the input waits
    // for the running callback.
    std::thread releaser([&received] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        received.release();
    });
    // Blocks until the callback, released after about 50 ms, has returned.
    deviceIn.reset();
    // Read before join(), because waiting for the other thread first would give a callback that
    // was still running time to finish and hide the error.
    const bool insideAfterReset = received.inside.load();
    releaser.join();
    QVERIFY(!insideAfterReset);
    QVERIFY(service.waitIdle());
    // The second message was still queued when its input went away, so it is dropped and only the
    // first one is recorded.
    QCOMPARE(received.count(), std::size_t(1));
}

void TestSimService::failOnThrowsOnlyForItsCall_data()
{
    QTest::addColumn<int>("call");
    QTest::addColumn<int>("skip");
    QTest::addColumn<int>("failingStep");  // index into the steps below, -1 none

    // Steps: 0 createInput, 1 createOutput, 2 input count, 3 output count,
    // 4 input name 0, 5 output name 0, 6 output openPort.
    QTest::newRow("create client") << int(VirtualMidiService::Call::CreateClient) << 1 << 1;
    QTest::newRow("port count") << int(VirtualMidiService::Call::PortCount) << 0 << 2;
    // Name calls on inputs and outputs share one count: step 4 uses up the skip and step 5 fails.
    QTest::newRow("second port name") << int(VirtualMidiService::Call::PortName) << 1 << 5;
    QTest::newRow("open port") << int(VirtualMidiService::Call::OpenPort) << 0 << 6;
    // The steps make only two name calls and both are skipped, so the rule never fires.
    QTest::newRow("skipped past the end") << int(VirtualMidiService::Call::PortName) << 2 << -1;
}

void TestSimService::failOnThrowsOnlyForItsCall()
{
    QFETCH(int, call);
    QFETCH(int, skip);
    QFETCH(int, failingStep);

    VirtualMidiService service;
    SimController device(service, SimModel::Orvik, "ORVIK_1");
    // Plugging comes before failOn(), so that calls made by the device itself neither use up the
    // skip count nor hit the failure.
    QVERIFY(device.plug());
    // The format markers must come back unchanged, which shows that the text is not run through
    // any formatting on its way into the error.
    const std::string text = "driver gone %1 %s";
    service.failOn(VirtualMidiService::Call(call), unsigned(skip), 1, text);

    std::unique_ptr<MidiInput> in;
    std::unique_ptr<MidiOutput> out;
    const std::vector<std::function<void()>> steps = {
        [&] { in = service.createInput("host", 100); },
        [&] { out = service.createOutput("host"); },
        [&] { in->getPortCount(); },
        [&] { out->getPortCount(); },
        [&] { in->getPortName(0); },
        [&] { out->getPortName(0); },
        [&] { out->openPort(0, "RtMidi Output"); },
    };
    int failed = -1;
    for (int i = 0; i < int(steps.size()); ++i) {
        try {
            steps[i]();
        } catch (const RtMidiError& error) {
            QCOMPARE(error.getMessage(), text);
            // Still -1 at this point unless an earlier step has thrown as well, so a rule that
            // fires twice is caught.
            QCOMPARE(failed, -1);
            failed = i;
            // Steps 0 and 1 create the objects that later steps dereference, so they must be
            // repeated or the pointer would stay null.
            if (i <= 1)
                steps[i]();  // the rule is used up: a retry succeeds
        }
    }
    // Compared after the loop, so a row expecting -1 also proves that all the steps ran without an
    // error.
    QCOMPARE(failed, failingStep);
}

QTEST_GUILESS_MAIN(TestSimService)
#include "tst_sim_service.moc"
