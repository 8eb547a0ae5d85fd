/*
 * Exercises the SysEx transport CMIDITranfer without hardware, from its bit packing up to whole
 * messages on a port. The packing tests call the static functions directly; the read tests push
 * bytes in through ReceiveEvent, some from a second thread, and take them out with read or
 * readMidi; the port tests open the transport on a MidiLoopback and inspect what it captured.
 * Timing tests judge a read by lastReadElapsedMs, and two tests give isPortListed a list that
 * shifts while it is walked. The current MidiService is shared by the whole process, so a
 * replacement goes in before open and is taken out at the end.
 */
#include "CMIDITranfer.h"
#include "MidiLoopback.h"
#include "MidiService.h"
#include "SimLink.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>


namespace {

// Plays the part of the MIDI input callback. The vector is gone when this returns, so the tests
// rely on ReceiveEvent having taken the bytes by then.
void deliver(CMIDITranfer& transfer, const QByteArray& message)
{
    std::vector<unsigned char> bytes(message.begin(), message.end());
    transfer.ReceiveEvent(&bytes);
}

// Sizes the buffer with packed_size and cuts it to the count pack_8_to_7 reports, so a length
// check on the result tests that count. Truncating cannot lengthen the array: a count above
// packed_size would go unseen here.
QByteArray packed(const QByteArray& data)
{
    QByteArray out(int(CMIDITranfer::packed_size(unsigned(data.size()))), '\0');
    const unsigned n = CMIDITranfer::pack_8_to_7(reinterpret_cast<const unsigned char*>(data.constData()),
                                                 unsigned(data.size()),
                                                 reinterpret_cast<unsigned char*>(out.data()));
    out.truncate(int(n));
    return out;
}

// Passes read a buffer 16 bytes longer than the max it is told, filled with 5A. A changed byte in
// that tail means read stored too much; the text "overrun" is then returned as if it were data,
// which makes the caller's comparison fail and shows the reason in its output.
QByteArray readOnce(CMIDITranfer& transfer, unsigned max, unsigned timeout)
{
    QByteArray buf(int(max) + 16, '\x5A');
    const unsigned n = transfer.read(reinterpret_cast<unsigned char*>(buf.data()), max, timeout);
    // Nothing is stored beyond max.
    for (int i = int(max); i < buf.size(); ++i)
        if (buf[i] != '\x5A')
            return "overrun";
    return buf.left(int(n));
}

// CPU time used by the calling thread alone, in milliseconds. Both samples of a measurement must
// be taken on the thread that does the read; time spent asleep or in other threads does not count.
double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) * 1e-6;
}

// A service whose outputs' presence checks miss their port for the first
// `misses` checks and then ask the wrapped service, as a host's list read while
// other ports come and go can miss a present port.
class MissingPortService : public MidiService
{
public:
    MissingPortService(MidiService& inner, int misses) : m_inner(inner), m_misses(misses) {}

    std::unique_ptr<MidiInput> createInput(const std::string& clientName, unsigned int queueSizeLimit) override
    {
        return m_inner.createInput(clientName, queueSizeLimit);
    }
    std::unique_ptr<MidiOutput> createOutput(const std::string& clientName) override
    {
        return std::make_unique<Output>(m_inner.createOutput(clientName), m_misses);
    }

private:
    // Forwards each call to the wrapped output except the presence check. The miss counter is a
    // reference to the service's own member, so outputs of one service use up the same misses, and
    // the service has to outlive them.
    class Output : public MidiOutput
    {
    public:
        Output(std::unique_ptr<MidiOutput> inner, int& misses) : m_out(std::move(inner)), m_misses(misses) {}
        unsigned int getPortCount() override { return m_out->getPortCount(); }
        std::string getPortName(unsigned int port) override { return m_out->getPortName(port); }
        void openPort(unsigned int port, const std::string& portName) override { m_out->openPort(port, portName); }
        void openVirtualPort(const std::string& portName) override { m_out->openVirtualPort(portName); }
        void closePort() override { m_out->closePort(); }
        bool isPortOpen() const override { return m_out->isPortOpen(); }
        bool isPortPresent() override
        {
            // A negative count is never changed, so the port stays missing for good. A count of 1
            // gives one false answer, drops to 0, and from then on the wrapped output decides.
            if (m_misses < 0)
                return false;
            if (m_misses > 0) {
                --m_misses;
                return false;
            }
            return m_out->isPortPresent();
        }
        void sendMessage(const unsigned char* message, size_t size) override { m_out->sendMessage(message, size); }

    private:
        std::unique_ptr<MidiOutput> m_out;
        int& m_misses;
    };

    // Not owned: the wrapped service must live at least as long as this one and the ports made
    // through it.
    MidiService& m_inner;
    int m_misses;  // < 0: every check misses
};

} // namespace

// Qt Test runs the private slots in this order, and a slot with a partner named _data once for
// each row that partner adds. The class has no fields; each test builds the transports and ports
// it needs, so a row does not depend on the one before.
class TestTransport : public QObject
{
    Q_OBJECT

private slots:
    void packing_data();
    void packing();
    void packedLengths_data();
    void packedLengths();
    void unpackInvertsPack();

    void read_data();
    void read();
    void readInPlainMode();
    void readWithZeroTimeoutEmptiesTheRing();
    void readKeepsPollingWhileBytesArrive();
    void readMidiHandsOverRawBytes();
    void readReturnsBytesArrivingLater_data();
    void readReturnsBytesArrivingLater();
    void emptyReadWaitsOutItsTimeOutAsleep();
    void readTimeOutHoldsUnderOtherMidi_data();
    void readTimeOutHoldsUnderOtherMidi();
    void readEndsEarlyWhenItsPortVanishes_data();
    void readEndsEarlyWhenItsPortVanishes();
    void presentPortSurvivesPortsLeavingBeforeIt_data();
    void presentPortSurvivesPortsLeavingBeforeIt();
    void presentPortSurvivesAPortReturningToItsPlace();
    void presenceCheckThatMissesOnceEndsNoRead_data();
    void presenceCheckThatMissesOnceEndsNoRead();

    void sendsOneFramedMessageOnTheWire();
    void repliesFromTheWireAreRead();
    void closeStopsSendAndReceive();
    void openFailureClosesBoth();
};

// The wire form is one stream of bits, lowest first, cut into groups of seven. For "abc", 61 62
// 63: the low seven bits of 61 give 61; its top bit 0 and the low six bits of 62 give 44; the top
// two bits of 62 (01) and the low five of 63 give 0D; the top three bits of 63 are left and give
// 03.
void TestTransport::packing_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("wire");
    QTest::newRow("name query") << hexBytes("00 59 11 00 00 00 FF") << hexBytes("00 32 45 00 00 00 40 7F");
    QTest::newRow("partial group") << QByteArray("abc") << hexBytes("61 44 0D 03");
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void TestTransport::packing()
{
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, wire);
    QCOMPARE(packed(data), wire);
    QByteArray back(data.size(), '\0');
    const unsigned n = CMIDITranfer::unpack_7_to_8(reinterpret_cast<const unsigned char*>(wire.constData()),
                                                   unsigned(wire.size()),
                                                   reinterpret_cast<unsigned char*>(back.data()),
                                                   unsigned(back.size()));
    QCOMPARE(int(n), data.size());
    QCOMPARE(back, data);
}

// Seven data bytes fill eight wire bytes exactly, and a started group is rounded up: 8 bytes are
// 64 bits, which need 10 wire bytes, and 1039 bytes are 8312 bits, which need 1188.
void TestTransport::packedLengths_data()
{
    QTest::addColumn<int>("len");
    QTest::addColumn<int>("dataBytes");
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("1") << 1 << 2;
    QTest::newRow("7") << 7 << 8;
    QTest::newRow("8") << 8 << 10;
    QTest::newRow("1039") << 1039 << 1188;
}

void TestTransport::packedLengths()
{
    QFETCH(int, len);
    QFETCH(int, dataBytes);
    // Bytes of FF set every bit, so one that slipped into the top bit of a wire byte would show in
    // the check below; every third byte is replaced by the low byte of its index to vary the
    // pattern.
    QByteArray data(len, '\xFF');
    for (int i = 0; i < len; i += 3)
        data[i] = char(i);
    const QByteArray wire = packed(data);
    QCOMPARE(wire.size(), dataBytes);
    for (char c : wire)
        QVERIFY(static_cast<unsigned char>(c) < 0x80);

    // The framed form must be the same packed bytes between F0 and F7, two bytes longer. This
    // transport was never opened, so framing needs no port.
    CMIDITranfer transfer;
    QByteArray framed(dataBytes + 2, '\0');
    QCOMPARE(int(transfer.prepare_sysex_out_buffer(reinterpret_cast<const unsigned char*>(data.constData()),
                                                   unsigned(len),
                                                   reinterpret_cast<unsigned char*>(framed.data()))),
             dataBytes + 2);
    QCOMPARE(framed, '\xF0' + wire + '\xF7');
}

// Lengths 0 to 299 meet every remainder modulo 7 many times, so each size of partial last group is
// tried with varied content.
void TestTransport::unpackInvertsPack()
{
    // A fixed seed gives the same bytes on every run, so a failing length can be reproduced.
    QRandomGenerator random(7);
    for (int len = 0; len < 300; ++len) {
        QByteArray data(len, '\0');
        for (int i = 0; i < len; ++i)
            data[i] = char(random.bounded(256));
        const QByteArray wire = packed(data);
        QCOMPARE(wire.size(), (8 * len + 6) / 7);
        // One byte more than the data needs: if unpacking turned the padding bits of the last
        // group into an extra byte, there would be room for it and the count would show it, where
        // an exact buffer would hide it.
        QByteArray back(len + 1, '\0');
        const unsigned n = CMIDITranfer::unpack_7_to_8(reinterpret_cast<const unsigned char*>(wire.constData()),
                                                       unsigned(wire.size()),
                                                       reinterpret_cast<unsigned char*>(back.data()),
                                                       unsigned(back.size()));
        // Rounding down drops the padding bits. For len 8 the wire has 10 bytes, 70 bits, which
        // hold 8 whole bytes with 6 bits left over.
        QCOMPARE(int(n), 7 * wire.size() / 8);
        QCOMPARE(back.left(len), data);
    }
}

// Each row lists the messages delivered before the read, the largest count the read may return,
// and the unpacked payload expected. Bytes ahead of the first F0 are to be skipped, whether they
// are other messages or an F7 that ends nothing.
void TestTransport::read_data()
{
    QTest::addColumn<QList<QByteArray>>("messages");
    QTest::addColumn<int>("max");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray query = hexBytes("F0 00 32 45 00 00 00 40 7F F7");
    QTest::newRow("worked example") << QList<QByteArray>{query} << 64 << hexBytes("00 59 11 00 00 00 FF");
    QTest::newRow("other MIDI and a stray F7 first")
        << QList<QByteArray>{hexBytes("90 3C 7F"), hexBytes("F7"), hexBytes("FE"), query} << 64
        << hexBytes("00 59 11 00 00 00 FF");
    // The read ends with the first F7. The second message would unpack to "abc"; it must neither
    // be appended nor be left for a later read.
    QTest::newRow("second message discarded")
        << QList<QByteArray>{query, hexBytes("F0 61 44 0D 03 F7")} << 64 << hexBytes("00 59 11 00 00 00 FF");
    QTest::newRow("F0 F7 is empty") << QList<QByteArray>{hexBytes("F0 F7")} << 64 << QByteArray();
    QTest::newRow("no F0") << QList<QByteArray>{hexBytes("90 3C 7F 80 3C 00")} << 64 << QByteArray();
    // Four wire bytes carry 28 bits: three whole bytes, and four bits that are dropped.
    QTest::newRow("partial group dropped") << QList<QByteArray>{hexBytes("F0 61 44 0D 03 F7")} << 64
                                           << QByteArray("abc");
    QByteArray nine = QByteArray("123456789");
    // Nine bytes travel as 11 wire bytes. The limit of 8 applies to the unpacked bytes, so the
    // ninth is lost and the message is not refused.
    QTest::newRow("cut at max") << QList<QByteArray>{'\xF0' + packed(nine) + '\xF7'} << 8 << QByteArray("12345678");
    // With no F7 to end the message, the read returns what has arrived instead of treating it as a
    // failure.
    QTest::newRow("unterminated") << QList<QByteArray>{'\xF0' + packed("xyz")} << 64 << QByteArray("xyz");
}

void TestTransport::read()
{
    QFETCH(QList<QByteArray>, messages);
    QFETCH(int, max);
    QFETCH(QByteArray, expected);

    CMIDITranfer transfer;
    for (const QByteArray& m : messages)
        deliver(transfer, m);
    QCOMPARE(readOnce(transfer, unsigned(max), 5), expected);
    // The ring is empty afterwards: nothing is left for a second read or the view.
    unsigned char rest[64];
    QCOMPARE(transfer.readMidi(rest, sizeof rest), 0u);
}

// With the 8-bit mode off, the bytes between F0 and F7 are handed over as they came. Unpacked,
// these three would give only two bytes.
void TestTransport::readInPlainMode()
{
    CMIDITranfer transfer;
    transfer.set_sysex_8_bit_valid(0);
    deliver(transfer, hexBytes("F0 01 02 7F F7"));
    QCOMPARE(readOnce(transfer, 64, 5), hexBytes("01 02 7F"));
}

// A time-out of zero returns nothing even though a complete message is waiting, yet it still
// clears the ring. A caller can use it to throw away old input before sending a query.
void TestTransport::readWithZeroTimeoutEmptiesTheRing()
{
    CMIDITranfer transfer;
    deliver(transfer, hexBytes("F0 00 32 45 00 00 00 40 7F F7"));
    QCOMPARE(readOnce(transfer, 64, 0), QByteArray());
    unsigned char rest[64];
    QCOMPARE(transfer.readMidi(rest, sizeof rest), 0u);
}

void TestTransport::readKeepsPollingWhileBytesArrive()
{
    // Bytes already received are taken whatever the time-out: a long run of
    // other MIDI before the reply does not use up a time-out of 1 ms.
    CMIDITranfer transfer;
    // That is 9,000 bytes ahead of the reply, so the ring must hold 9,010 bytes at once for the
    // reply to survive until the read starts.
    for (int i = 0; i < 3000; ++i)
        deliver(transfer, hexBytes("90 3C 7F"));
    deliver(transfer, hexBytes("F0 00 32 45 00 00 00 40 7F F7"));
    QCOMPARE(readOnce(transfer, 64, 1), hexBytes("00 59 11 00 00 00 FF"));
}

void TestTransport::readMidiHandsOverRawBytes()
{
    CMIDITranfer transfer;
    unsigned char buf[8];
    QCOMPARE(transfer.readMidi(buf, sizeof buf), 0u);

    deliver(transfer, hexBytes("90 3C 7F"));
    deliver(transfer, hexBytes("F0 01 02 F7 80 3C 00"));
    // Ten bytes are waiting and the buffer takes eight, so the cut falls inside the last message,
    // after its 80. Message boundaries play no part here, and F0 and F7 are passed on like other
    // bytes.
    QCOMPARE(bytesOf(buf, transfer.readMidi(buf, 8)), hexBytes("90 3C 7F F0 01 02 F7 80"));
    // What did not fit waits for the next call.
    QCOMPARE(bytesOf(buf, transfer.readMidi(buf, 8)), hexBytes("3C 00"));

    // The packing mode concerns read and the sending side; raw bytes come out the same with it
    // off.
    transfer.set_sysex_8_bit_valid(0);
    deliver(transfer, hexBytes("C5 0A"));
    QCOMPARE(bytesOf(buf, transfer.readMidi(buf, 8)), hexBytes("C5 0A"));
}

void TestTransport::readReturnsBytesArrivingLater_data()
{
    QTest::addColumn<int>("delayMs");
    QTest::newRow("at once") << 0;
    QTest::newRow("after 5 ms") << 5;
    QTest::newRow("after 50 ms") << 50;
}

void TestTransport::readReturnsBytesArrivingLater()
{
    // The reply comes from another thread, as from the input callback, while
    // the read waits; the read takes it and does not wait out its time-out.
    QFETCH(int, delayMs);
    // Far longer than the largest delay, so even a slow machine gets the reply in well before it,
    // and a read that waited out its time-out is told apart clearly.
    const unsigned timeout = 30000;
    CMIDITranfer transfer;
    std::thread device([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        deliver(transfer, hexBytes("F0 00 32 45 00 00 00 40 7F F7"));
    });
    QElapsedTimer clock;
    clock.start();
    const QByteArray got = readOnce(transfer, 64, timeout);
    // Taken before the join, so that it covers the read and not the end of the device thread.
    const qint64 elapsed = clock.elapsed();
    // Joined before the first check: a failing QCOMPARE returns from the function, and destroying
    // a thread that is still joinable ends the whole program.
    device.join();

    QCOMPARE(got, hexBytes("00 59 11 00 00 00 FF"));
    QVERIFY2(transfer.lastReadElapsedMs() < timeout, QByteArray::number(transfer.lastReadElapsedMs()));
    QVERIFY2(elapsed < qint64(timeout), QByteArray::number(elapsed));
}

void TestTransport::emptyReadWaitsOutItsTimeOutAsleep()
{
    // The time-out is real time: 2,000 ms end after 2.0 s, not 1 ms steps that
    // each wake a little late, and they are spent waiting for the callback
    // rather than spinning. The margin is for one late wake-up on a loaded
    // machine; steps of 1.073 ms would overshoot by 146 ms.
    const unsigned timeout = 2000;
    CMIDITranfer transfer;
    // Sampled before the clock starts and again after it is read, so the CPU figure covers the
    // whole of the elapsed time it is compared with.
    const double cpu0 = threadCpuMs();
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(readOnce(transfer, 64, timeout), QByteArray());
    const qint64 elapsed = clock.elapsed();
    const double cpu = threadCpuMs() - cpu0;

    const unsigned measured = transfer.lastReadElapsedMs();
    QVERIFY2(measured >= timeout && measured < timeout + 100, QByteArray::number(measured));
    // The outer clock starts before the read and stops after it, so it cannot show less than the
    // read's own figure. This catches a read that reports more time than really passed.
    QVERIFY2(elapsed >= qint64(measured), QByteArray::number(elapsed));
    // For 2,000 ms the limit is about 500 ms of CPU. A loop that spins would use nearly the whole
    // time, while a sleeping wait uses very little.
    QVERIFY2(cpu < double(elapsed) / 4, QByteArray::number(cpu) + " ms CPU in " + QByteArray::number(elapsed));
}

void TestTransport::readTimeOutHoldsUnderOtherMidi_data()
{
    // Single bytes of other MIDI (active sensing) arrive at a steady rate
    // while the read waits, as from pads sending aftertouch; a reply comes
    // among them after replyAfterMs, or none (-1).
    QTest::addColumn<int>("hz");
    QTest::addColumn<int>("replyAfterMs");
    QTest::newRow("500 Hz") << 500 << -1;
    QTest::newRow("1,000 Hz") << 1000 << -1;
    QTest::newRow("4,000 Hz") << 4000 << -1;
    QTest::newRow("500 Hz, reply in time") << 500 << 100;
    QTest::newRow("4,000 Hz, reply in time") << 4000 << 100;
}

void TestTransport::readTimeOutHoldsUnderOtherMidi()
{
    QFETCH(int, hz);
    QFETCH(int, replyAfterMs);
    const unsigned timeout = 500;
    CMIDITranfer transfer;
    std::atomic<bool> readDone{false};
    std::thread stream([&] {
        using namespace std::chrono;
        // The gap between bytes: 2,000 microseconds at 500 Hz, 250 at 4,000 Hz.
        const auto period = microseconds(1000000 / hz);
        const auto start = steady_clock::now();
        // The stream also ends by itself, long after the time-out, so that a
        // read that only ends when the stream stops returns too.
        const auto end = start + 10 * milliseconds(timeout);
        // With -1 the reply counts as already sent, so the loop delivers nothing but FE.
        bool replied = replyAfterMs < 0;
        for (auto next = start; !readDone && next < end; next += period) {
            // Sleeps until a fixed point on the schedule, not for a fixed span. Late wake-ups are
            // made up by shorter sleeps, so the average rate holds and the stream does not thin
            // out under load.
            std::this_thread::sleep_until(next);
            // Measured on the schedule, not on the clock: with 250 microseconds a step and 100 ms
            // of delay, the reply goes out at step 400, just before that step's FE.
            if (!replied && next - start >= milliseconds(replyAfterMs)) {
                deliver(transfer, hexBytes("F0 00 32 45 00 00 00 40 7F F7"));
                replied = true;
            }
            deliver(transfer, hexBytes("FE"));
        }
    });
    const QByteArray got = readOnce(transfer, 64, timeout);
    readDone = true;
    // The thread uses the transport and the flag by reference, so it must have finished before
    // either goes away, and before a failing check can leave the function.
    stream.join();

    const unsigned elapsed = transfer.lastReadElapsedMs();
    if (replyAfterMs < 0) {
        QCOMPARE(got, QByteArray());
        QVERIFY2(elapsed >= timeout, QByteArray::number(elapsed));
        // Half the time-out for a loaded machine; counting only quiet steps,
        // the read took twice its time-out at 500 Hz, and at 1,000 Hz and
        // more it ended only with the stream.
        QVERIFY2(elapsed < timeout + timeout / 2, QByteArray::number(elapsed));
    } else {
        QCOMPARE(got, hexBytes("00 59 11 00 00 00 FF"));
        QVERIFY2(elapsed < timeout, QByteArray::number(elapsed));
    }
}

void TestTransport::readEndsEarlyWhenItsPortVanishes_data()
{
    // Ports 1 are the transport's; "before" removes them before the read
    // begins, "during" from another thread while it waits.
    QTest::addColumn<bool>("removeDest");
    QTest::addColumn<bool>("removeSource");
    QTest::addColumn<int>("removed");  // which pair of ports goes
    QTest::addColumn<bool>("during");
    QTest::addColumn<unsigned>("timeout");
    QTest::addColumn<bool>("early");

    QTest::newRow("silent device keeps its count") << false << false << 1 << false << 300u << false;
    QTest::newRow("other ports go") << true << true << 0 << true << 300u << false;
    QTest::newRow("destination gone before") << true << false << 1 << false << 30000u << true;
    QTest::newRow("source gone before") << false << true << 1 << false << 30000u << true;
    QTest::newRow("both gone during") << true << true << 1 << true << 30000u << true;
}

void TestTransport::readEndsEarlyWhenItsPortVanishes()
{
    QFETCH(bool, removeDest);
    QFETCH(bool, removeSource);
    QFETCH(int, removed);
    QFETCH(bool, during);
    QFETCH(unsigned, timeout);
    QFETCH(bool, early);

    MidiLoopback loop;
    CMIDITranfer transfer;
    QVERIFY(transfer.open(loop.outIndex(1), loop.inIndex(1), true));
    // With both flags false this does nothing, which gives the row with the silent device. One
    // port gone is enough to end a read, as the rows that remove only the destination or only the
    // source require.
    const auto remove = [&] {
        if (removeDest)
            loop.removeDest(removed);
        if (removeSource)
            loop.removeSource(removed);
    };
    std::thread unplug;
    if (during)
        unplug = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            remove();
        });
    else
        remove();
    const QByteArray got = readOnce(transfer, 64, timeout);
    if (unplug.joinable())
        unplug.join();

    // The same failure as a time-out: nothing read.
    QCOMPARE(got, QByteArray());
    // Even a port that was gone before the read began is noticed no sooner than the first presence
    // check, hence the lower bound for the early rows. The other rows must wait out the full
    // time-out, as a present but silent device does.
    const unsigned elapsed = transfer.lastReadElapsedMs();
    if (!early) {
        QVERIFY2(elapsed >= timeout, QByteArray::number(elapsed));
    } else {
        // Noticed at a presence check, long before the time-out.
        QVERIFY2(elapsed >= CMIDITranfer::PRESENCE_CHECK_MS && elapsed < timeout, QByteArray::number(elapsed));
    }
}

void TestTransport::presentPortSurvivesPortsLeavingBeforeIt_data()
{
    // Other programs' sources listed before the device's; "churn" unregisters
    // one of them and registers it back after every name the check reads, so
    // the device's index shifts under the walk. The service lists a port that
    // comes back after the others.
    QTest::addColumn<int>("before");
    QTest::addColumn<bool>("churn");
    QTest::addColumn<bool>("deviceThere");

    QTest::newRow("one before, churning") << 1 << true << true;
    QTest::newRow("three before, churning") << 3 << true << true;
    QTest::newRow("steady, there") << 3 << false << true;
    QTest::newRow("steady, gone") << 3 << false << false;
    QTest::newRow("gone, nothing else") << 0 << false << false;
}

void TestTransport::presentPortSurvivesPortsLeavingBeforeIt()
{
    QFETCH(int, before);
    QFETCH(bool, churn);
    QFETCH(bool, deviceThere);

    VirtualMidiService service;
    std::vector<std::unique_ptr<MidiOutput>> others;
    for (int i = 0; i < before; ++i) {
        others.push_back(service.createOutput("Other"));
        others.back()->openVirtualPort("Other " + std::to_string(i));
    }
    std::unique_ptr<MidiOutput> device = service.createOutput("Device");
    device->openVirtualPort("Device");
    // Opened and then closed, so the device has been listed once but is absent by the time of the
    // walk.
    if (!deviceThere)
        device->closePort();
    const std::unique_ptr<MidiInput> viewer = service.createInput("Viewer", 100);

    // The other port listed first goes and comes back, while any is before
    // the device's.
    const auto leaveAndReturn = [&] {
        const std::vector<std::string> listed = service.sourceNames();
        if (listed.empty() || listed.front() == "Device")
            return;
        // Skips the six characters of "Other " to get the port's number, which is also its index
        // in others: "Other 2" gives 2.
        const int first = std::stoi(listed.front().substr(6));
        others[size_t(first)]->closePort();
        others[size_t(first)]->openVirtualPort(listed.front());
    };
    // Traced for one port before, read from index 0 up: the list is Other 0, Device; after index 0
    // is read it becomes Device, Other 0, so index 1 gives Other 0 again and the device is missed.
    // One such walk therefore proves no absence. With Device now first the churn stops, and a
    // further walk finds it.
    const bool listed = isPortListed([&] { return viewer->getPortCount(); },
                                     [&](unsigned int i) {
                                         // The name is read before the list is disturbed, so the
                                         // shift affects the next index and not this one.
                                         const std::string name = viewer->getPortName(i);
                                         if (churn)
                                             leaveAndReturn();
                                         return name;
                                     },
                                     "Device");
    QCOMPARE(listed, deviceThere);
}

void TestTransport::presentPortSurvivesAPortReturningToItsPlace()
{
    // A host that gives a port registered back the place it had, as JACK
    // does. Another program's port before the device's leaves right after
    // the walk read the name before the device's, and is back after the next
    // name: every walk reads the same names, one of them twice, and never the
    // device's.
    const std::vector<std::string> ports = {"Other", "Before", "Device", "After"};
    bool away = false;
    const auto listed = [&] {
        std::vector<std::string> list = ports;
        if (away)
            list.erase(list.begin());
        return list;
    };
    // Read from index 0 up: "Other", then "Before", which makes the first port leave. Index 2 of
    // the shortened list is "After", which brings the port back, and index 3 of the full list is
    // "After" again. The count is four at the start of each such walk, so comparing counts between
    // walks would reveal nothing.
    const bool present = isPortListed([&] { return unsigned(listed().size()); },
                                      [&](unsigned int i) {
                                          const std::vector<std::string> list = listed();
                                          const std::string name = i < list.size() ? list[i] : std::string();
                                          away = name == "Before";
                                          return name;
                                      },
                                      "Device");
    QVERIFY(present);
}

void TestTransport::presenceCheckThatMissesOnceEndsNoRead_data()
{
    QTest::addColumn<int>("misses");
    QTest::addColumn<bool>("early");

    QTest::newRow("missed once") << 1 << false;
    QTest::newRow("missed by every check") << -1 << true;
}

void TestTransport::presenceCheckThatMissesOnceEndsNoRead()
{
    QFETCH(int, misses);
    QFETCH(bool, early);

    MidiLoopback loop;
    MissingPortService service(loop.service, misses);
    // Has to come before open, so that the transport gets its output from the wrapper and its
    // presence checks go through the miss counter.
    MidiService::setCurrent(&service);
    CMIDITranfer transfer;
    QVERIFY(transfer.open(loop.outIndex(1), loop.inIndex(1), true));
    // Eight check intervals leave room for a missed check and several repeats within the time-out.
    // A single miss must not end the read; misses that go on must end it early.
    const unsigned timeout = 8 * CMIDITranfer::PRESENCE_CHECK_MS;

    QCOMPARE(readOnce(transfer, 64, timeout), QByteArray());

    const unsigned elapsed = transfer.lastReadElapsedMs();
    if (early)
        QVERIFY2(elapsed < timeout, QByteArray::number(elapsed));
    else
        QVERIFY2(elapsed >= timeout, QByteArray::number(elapsed));
    // The wrapper is a local object, so the transport lets go of its ports and the current service
    // is set back before it is destroyed.
    transfer.close();
    MidiService::setCurrent(&loop.service);
}

void TestTransport::sendsOneFramedMessageOnTheWire()
{
    MidiLoopback loop;
    CMIDITranfer transfer;
    QVERIFY(transfer.open(loop.outIndex(1), loop.inIndex(0), true));
    const QByteArray query = hexBytes("00 59 11 00 00 00 FF");
    // The result counts payload bytes, 7, although 10 bytes go out on the wire.
    QCOMPARE(transfer.write(reinterpret_cast<const unsigned char*>(query.constData()), 7), 7u);
    QCOMPARE(loop.captured(1), (std::vector<QByteArray>{hexBytes("F0 00 32 45 00 00 00 40 7F F7")}));
    QVERIFY(loop.captured(0).empty());

    transfer.set_sysex_8_bit_valid(0);
    // In plain mode the payload is only framed, so even FF passes unchanged between F0 and F7.
    QVERIFY(transfer.send_long_event(reinterpret_cast<const unsigned char*>(query.constData()), 7));
    QCOMPARE(loop.captured(1).back(), hexBytes("F0 00 59 11 00 00 00 FF F7"));

    // Unframed bytes pass as they are.
    const QByteArray note = hexBytes("90 3C 7F");
    QCOMPARE(transfer.write_sysex(reinterpret_cast<const unsigned char*>(note.constData()), 3), 3u);
    QCOMPARE(loop.captured(1).back(), note);

    // A message larger than the send buffer is refused rather than overrun it.
    transfer.set_sysex_8_bit_valid(1);
    // 44,799 bytes pack into 51,199, and with F0 and F7 make 51,201, one more than the 51,200
    // bytes of the largest message. One byte less packs into 51,198 and fits exactly. A refused
    // write returns 0.
    const QByteArray huge(44799, '\x01');
    QCOMPARE(transfer.write(reinterpret_cast<const unsigned char*>(huge.constData()), unsigned(huge.size())), 0u);
    const QByteArray largest(44798, '\x01');
    QCOMPARE(transfer.write(reinterpret_cast<const unsigned char*>(largest.constData()), unsigned(largest.size())),
             44798u);
    QCOMPARE(loop.captured(1).back().size(), 51200);
}

void TestTransport::repliesFromTheWireAreRead()
{
    MidiLoopback loop;
    CMIDITranfer transfer;
    QVERIFY(transfer.open(loop.outIndex(0), loop.inIndex(2), true));
    // Sent first, so if the transport did hear source 1 the read would return "abc" and not the
    // expected reply.
    loop.send(1, hexBytes("F0 61 44 0D 03 F7")); // another source: not heard
    loop.send(2, hexBytes("F0 00 32 45 00 00 00 40 7F F7"));
    QCOMPARE(readOnce(transfer, 64, 50), hexBytes("00 59 11 00 00 00 FF"));
}

void TestTransport::closeStopsSendAndReceive()
{
    MidiLoopback loop;
    CMIDITranfer transfer;
    QVERIFY(transfer.open(loop.outIndex(0), loop.inIndex(0), true));
    transfer.close();

    const QByteArray query = hexBytes("00 59 11 00 00 00 FF");
    // A closed transport reports 0 bytes written; the check on captured below confirms that
    // nothing reached the port.
    QCOMPARE(transfer.write(reinterpret_cast<const unsigned char*>(query.constData()), 7), 0u);
    loop.send(0, hexBytes("90 3C 7F"));
    unsigned char buf[8];
    QCOMPARE(transfer.readMidi(buf, sizeof buf), 0u);
    QVERIFY(loop.captured(0).empty());

    // The same clients open again on other indices.
    QVERIFY(transfer.open(loop.outIndex(3), loop.inIndex(3), true));
    QCOMPARE(transfer.write(reinterpret_cast<const unsigned char*>(query.constData()), 7), 7u);
    QCOMPARE(loop.captured(3).size(), size_t(1));
    loop.send(3, hexBytes("90 3C 7F"));
    QCOMPARE(bytesOf(buf, transfer.readMidi(buf, sizeof buf)), hexBytes("90 3C 7F"));
}

void TestTransport::openFailureClosesBoth()
{
    MidiLoopback loop;
    CMIDITranfer transfer;
    // Output opens, input index does not exist.
    QVERIFY(!transfer.open(loop.outIndex(0), 99, true));
    QVERIFY(!transfer.lastError().empty());
    const QByteArray query = hexBytes("00 59 11 00 00 00 FF");
    // The output had been opened before the input failed, so it must be closed again: a write
    // returns 0 and nothing reaches port 0.
    QCOMPARE(transfer.write(reinterpret_cast<const unsigned char*>(query.constData()), 7), 0u);
    QVERIFY(loop.captured(0).empty());

    CMIDITranfer fresh;
    // Now the service itself fails while the transport opens. Its text must come back through
    // lastError, and the same object must open normally on the next try.
    loop.service.failOn(VirtualMidiService::Call::CreateClient, 0, 1, "no client today");
    QVERIFY(!fresh.open(loop.outIndex(0), loop.inIndex(0), true));
    QCOMPARE(QString::fromStdString(fresh.lastError()), QString("no client today"));
    QVERIFY(fresh.open(loop.outIndex(0), loop.inIndex(0), true));
}

// Provides a main without a GUI application, so the test runs with no display. The class is
// declared in a .cpp, so moc's output is included below it; without that its meta-object would be
// undefined.
QTEST_GUILESS_MAIN(TestTransport)
#include "tst_link_transport.moc"
