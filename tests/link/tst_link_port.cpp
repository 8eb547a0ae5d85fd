/*
 * Checks the port object against a simulated MIDI loopback: how a port number selects an output
 * and an input, which calls fail when the port is closed or silent, and how the transfer mode
 * shapes the bytes on the wire. A test builds the loopback first and the port after it, opens the
 * port, then compares what the loopback captured with what was written, or feeds bytes in and
 * reads them back. Some result variables start with odd values so that an untouched count can be
 * told from one set to zero.
 */
#include "CUSBPort.h"
#include "MidiLoopback.h"
#include "SimLink.h"

#include <QtTest>

namespace {

const QByteArray kQuery = hexBytes("00 59 11 00 00 00 FF");
// kQuery with its bits regrouped in sevens, lowest bits first, between F0 and F7. 59 becomes 32
// with one bit carried, 11 shifted by two plus that bit becomes 45, and FF splits into 40 and 7F.
const QByteArray kQueryWire = hexBytes("F0 00 32 45 00 00 00 40 7F F7");

const unsigned char* data(const QByteArray& bytes)
{
    return reinterpret_cast<const unsigned char*>(bytes.constData());
}

} // namespace

class TestPort : public QObject
{
    Q_OBJECT

private slots:
    void portNumberSplits_data();
    void portNumberSplits();
    void closedPortRefusesEverything();
    void clearInDecidesWhatTheReplyMaySee();
    void emptyReplyIsFailure();
    void noneModeSendsAndReadsNothing();
    void transferModeSwitch_data();
    void transferModeSwitch();
};

void TestPort::portNumberSplits_data()
{
    QTest::addColumn<int>("out");
    QTest::addColumn<int>("in");
    // The output index sits from bit 16 up and the input index below it, so 2 << 16 | 1 is output
    // 2, input 1, and a plain 3 is output 0, input 3.
    QTest::newRow("2 << 16 | 1") << 2 << 1;
    QTest::newRow("3") << 0 << 3;
}

void TestPort::portNumberSplits()
{
    QFETCH(int, out);
    QFETCH(int, in);
    MidiLoopback loop;
    // The loopback's ports are the only ones, so names and indices agree.
    QCOMPARE(loop.outIndex(out), unsigned(out));
    QCOMPARE(loop.inIndex(in), unsigned(in));

    CUSBPort port;
    QVERIFY(port.open(out << 16 | in, TRANSFER_SYSEX_8BIT, true));
    QCOMPARE(port.transferMode(), TRANSFER_SYSEX_8BIT);
    unsigned written = 7;
    QVERIFY(port.Write(data(kQuery), 7, written, true));
    QCOMPARE(loop.captured(out), std::vector<QByteArray>{kQueryWire});

    // Noise from the other three inputs goes first: if the port listened to one of them, Read
    // would return the query's seven bytes instead of abc.
    for (int other = 0; other < 4; ++other)
        if (other != in)
            loop.send(other, kQueryWire);
    loop.send(in, hexBytes("F0 61 44 0D 03 F7"));
    unsigned char buf[16];
    unsigned got = 0;
    QVERIFY(port.Read(buf, sizeof buf, got, 20));
    QCOMPARE(bytesOf(buf, got), QByteArray("abc"));
}

void TestPort::closedPortRefusesEverything()
{
    MidiLoopback loop;
    CUSBPort port;
    // A closed port must fail without storing a count, so these three values have to survive the
    // calls.
    unsigned written = 1234;
    unsigned got = 99;
    unsigned len = 77;
    unsigned char buf[16];
    QCOMPARE(port.transferMode(), TRANSFER_CLOSED);
    QVERIFY(!port.Write(data(kQuery), 7, written, true));
    QVERIFY(!port.write_sysex(data(kQuery), 7, true));
    QVERIFY(!port.Read(buf, sizeof buf, got, 5));
    QVERIFY(!port.readMidiData(buf, sizeof buf, len));
    QCOMPARE(written, 1234u);
    QCOMPARE(got, 99u);
    QCOMPARE(len, 77u);

    QVERIFY(port.open(0, TRANSFER_SYSEX_8BIT, true));
    port.close();
    QCOMPARE(port.transferMode(), TRANSFER_CLOSED);
    QVERIFY(!port.Write(data(kQuery), 7, written, true));
    QVERIFY(loop.captured(0).empty());

    // A failed open keeps the mode it had.
    QVERIFY(!port.open(0 << 16 | 42, TRANSFER_SYSEX_8BIT, true));
    QCOMPARE(port.transferMode(), TRANSFER_CLOSED);
    QVERIFY(!port.lastError().empty());
}

void TestPort::clearInDecidesWhatTheReplyMaySee()
{
    MidiLoopback loop;
    CUSBPort port;
    QVERIFY(port.open(0, TRANSFER_SYSEX_8BIT, true));
    unsigned char buf[16];
    unsigned written = 7;
    unsigned got = 0;

    loop.send(0, hexBytes("F0 61 44 0D 03 F7"));
    QVERIFY(port.Write(data(kQuery), 7, written, false));
    QVERIFY(port.Read(buf, sizeof buf, got, 20));
    QCOMPARE(bytesOf(buf, got), QByteArray("abc"));

    // Same reply, but now Write is told to clear the input, so the reply that was already waiting
    // is gone before Read looks.
    loop.send(0, hexBytes("F0 61 44 0D 03 F7"));
    QVERIFY(port.Write(data(kQuery), 7, written, true));
    got = 0;
    QVERIFY(!port.Read(buf, sizeof buf, got, 20));
    QCOMPARE(got, 0u);
}

void TestPort::emptyReplyIsFailure()
{
    MidiLoopback loop;
    CUSBPort port;
    QVERIFY(port.open(0, TRANSFER_SYSEX_8BIT, true));
    loop.send(0, hexBytes("F0 F7"));
    unsigned char buf[16];
    // Unlike on a closed port, a failed read on an open one sets the count, here from 5 to 0.
    unsigned got = 5;
    QVERIFY(!port.Read(buf, sizeof buf, got, 20));
    QCOMPARE(got, 0u);

    unsigned len = 3;
    QVERIFY(!port.readMidiData(buf, sizeof buf, len));
    QCOMPARE(len, 0u);
    loop.send(0, hexBytes("90 3C 7F"));
    QVERIFY(port.readMidiData(buf, sizeof buf, len));
    QCOMPARE(bytesOf(buf, len), hexBytes("90 3C 7F"));
}

void TestPort::noneModeSendsAndReadsNothing()
{
    MidiLoopback loop;
    CUSBPort port;
    QVERIFY(port.open(0, TRANSFER_NONE, true));
    unsigned written = 7;
    QVERIFY(port.Write(data(kQuery), 7, written, true)); // the caller's count stands
    QVERIFY(loop.captured(0).empty());
    loop.send(0, kQueryWire);
    unsigned char buf[16];
    unsigned got = 0;
    QVERIFY(!port.Read(buf, sizeof buf, got, 5));
}

void TestPort::transferModeSwitch_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("accepted");
    // Only the two SysEx modes can be switched to, and only while the port is open; TRANSFER_NONE
    // and TRANSFER_CLOSED are refused.
    QTest::newRow("to 7-bit") << true << int(TRANSFER_SYSEX_7BIT) << true;
    QTest::newRow("to 8-bit") << true << int(TRANSFER_SYSEX_8BIT) << true;
    QTest::newRow("to none") << true << int(TRANSFER_NONE) << false;
    QTest::newRow("to closed") << true << int(TRANSFER_CLOSED) << false;
    QTest::newRow("while closed") << false << int(TRANSFER_SYSEX_7BIT) << false;
}

void TestPort::transferModeSwitch()
{
    QFETCH(bool, open);
    QFETCH(int, mode);
    QFETCH(bool, accepted);
    MidiLoopback loop;
    CUSBPort port;
    if (open)
        QVERIFY(port.open(0, TRANSFER_SYSEX_8BIT, true));
    // A refused switch has to leave the old mode in force, so the refused rows with an open port
    // still expect the packed frame below.
    const EUsbTransferMode before = port.transferMode();
    QCOMPARE(port.set_transfer_mode(EUsbTransferMode(mode)), accepted);
    QCOMPARE(port.transferMode(), accepted ? EUsbTransferMode(mode) : before);

    if (open) {
        // Plain mode frames the bytes as they are; packed mode packs them.
        unsigned written = 7;
        QVERIFY(port.Write(data(kQuery), 7, written, true));
        const bool plain = port.transferMode() == TRANSFER_SYSEX_7BIT;
        QCOMPARE(loop.captured(0).back(), plain ? '\xF0' + kQuery + '\xF7' : kQueryWire);
    }
}

QTEST_GUILESS_MAIN(TestPort)
#include "tst_link_port.moc"
