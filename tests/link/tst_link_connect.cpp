/*
 * Runs a CUSBConnect against a simulated controller on an in-process MIDI service and checks both
 * ends: what a call returns, and which requests the controller logged and what its memory holds. A
 * test builds its own SimLink, fills the device memory, opens the connection, clears the request
 * log if opening would disturb it, then runs the operation. Faults queued on the device before a
 * call make it refuse, delay, garble or drop a chosen reply. A PumpCounter alive during the call
 * shows how often the connection processed events, and can run code at exactly that point.
 */
#include "CUSBConnect.h"
#include "SimLink.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QtTest>

#include <cstring>
#include <functional>

using Fault = SimController::Fault;
using Kind = SimController::RequestKind;

namespace {

// Counts how often the pending events are processed: a queued call that
// queues itself again runs exactly once per processing.
class PumpCounter
{
public:
    // Queues the first call at once, so the counter must be built before the operation it
    // measures; the first event processing after that counts as 1.
    explicit PumpCounter(std::function<void(int)> onPump = {}) : m_onPump(std::move(onPump)) { post(); }

    int count() const { return m_count; }

private:
    void post()
    {
        // A queued call posted while events are being delivered waits for the next processing,
        // which keeps this from looping forever within one.
        QMetaObject::invokeMethod(
            &m_context,
            [this]() {
                ++m_count;
                // The hook sees the count already raised, so its first call gets 1.
                if (m_onPump)
                    m_onPump(m_count);
                // Queued again only after the hook returns: events processed inside the hook are
                // not counted.
                post();
            },
            Qt::QueuedConnection);
    }

    std::function<void(int)> m_onPump;
    int m_count = 0;
    // Declared last, so destroyed first. That drops the call still queued, which would otherwise
    // touch a dead counter.
    QObject m_context;
};

using Blocks = QList<QPair<unsigned, unsigned>>; // address, length

// Keeps the order in which the controller logged the requests, so a comparison also checks the
// sequence of the blocks.
Blocks blocksOf(const std::vector<SimController::Request>& requests, Kind kind)
{
    Blocks blocks;
    for (const auto& r : requests)
        if (r.kind == kind)
            blocks << qMakePair(r.address, r.length);
    return blocks;
}

// The blocks a transfer should be cut into. split(474, 1500, 1009) gives (474, 1009) and (1483,
// 491); a length of 0 gives none.
Blocks split(unsigned addr, unsigned len, unsigned block)
{
    Blocks blocks;
    for (unsigned pos = 0; pos < len; pos += block)
        blocks << qMakePair(addr + pos, std::min(block, len - pos));
    return blocks;
}

// Milliseconds a read may wait for a reply that must come, on a loaded machine too.
constexpr unsigned kPatientMs = 30000;

// data() detaches a shared array first, so writing through this pointer leaves copies alone. The
// pointer is good only until the array reallocates.
unsigned char* bytes(QByteArray& b) { return reinterpret_cast<unsigned char*>(b.data()); }
const unsigned char* bytes(const QByteArray& b) { return reinterpret_cast<const unsigned char*>(b.constData()); }

} // namespace

// Holds no state between tests: a link lives inside one test function, so a leftover fault or
// delayed reply ends with it.
class TestConnect : public QObject
{
    Q_OBJECT

private slots:
    void pumpCounterCountsProcessings();

    void nameParsing_data();
    void nameParsing();
    void versionAfterTheName();
    void openWithoutAnswerLeavesThePairClosed();
    void replyTimeOuts();

    void blockSplits_data();
    void blockSplits();
    void zeroLengthSendsNothing();
    void writeStopsAtARefusedBlock();
    void readKeepsEarlierBlocksOnAFailure();
    void operationInsideThePumpRunsToItsEnd();

    void saveIsAnEmptyWrite();
    void closedConnectionFailsAtOnce();
    void midiDataBetweenTransactions();
    void unusedOperations();
    void writeAndVerify();
};

// Proves the measuring tool itself, on which the block and pump counts of later tests rest.
void TestConnect::pumpCounterCountsProcessings()
{
    PumpCounter pumps;
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(pumps.count(), 3);
}

void TestConnect::nameParsing_data()
{
    QTest::addColumn<QString>("reported");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("number");
    // The open before each row reported PREV_7.
    QTest::newRow("KEYS_1") << "KEYS_1" << "KEYS" << 1;
    // The number is read as decimal, so the leading zero is dropped.
    QTest::newRow("KEYS_02") << "KEYS_02" << "KEYS" << 2;
    // Nothing after the separator: the name is still taken, but the number keeps its old value.
    QTest::newRow("X_") << "X_" << "X" << 7;
    QTest::newRow("_5") << "_5" << "" << 5;
    // The name ends at the first separator; the rest, "B_3", is no number, so 7 stays.
    QTest::newRow("A_B_3") << "A_B_3" << "A" << 7;
    QTest::newRow("sign and blank") << "K_ -4" << "K" << -4;
    // Beyond the 2,147,483,647 a 32-bit int can hold, so the number is left alone rather than cut
    // down.
    QTest::newRow("out of range") << "K_99999999999" << "K" << 7;
    // 14 letters, the separator and one digit fill the 16-byte name field, leaving no zero byte to
    // end it.
    QTest::newRow("16 bytes, no padding") << "ABCDEFGHIJKLMN_9" << "ABCDEFGHIJKLMN" << 9;
    QTest::newRow("no separator") << "ORVIK" << "ORVIK" << 7;
}

void TestConnect::nameParsing()
{
    QFETCH(QString, reported);
    QFETCH(QString, name);
    QFETCH(int, number);
    // A first open sets a known name and number, so a row expecting 7 shows that the number was
    // kept and not reset.
    SimLink link("PREV_7");
    QVERIFY(link.open());
    QCOMPARE(link.conn->m_strDeviceName, QString("PREV"));
    QCOMPARE(link.conn->m_nDeviceNumber, 7);
    link.conn->close();

    // Renamed while the connection is closed: the name is asked for again by the next open.
    link.device.setDeviceName(reported.toStdString());
    QVERIFY(link.open());
    QCOMPARE(link.conn->m_strDeviceName, name);
    QCOMPARE(link.conn->m_nDeviceNumber, number);
    QCOMPARE(link.conn->transferMode(), TRANSFER_SYSEX_8BIT);
    // The name stays across close.
    link.conn->close();
    QCOMPARE(link.conn->m_strDeviceName, name);
}

void TestConnect::versionAfterTheName()
{
    SimLink link("ORVIK_1");
    link.device.setVersion("V1.2");
    QVERIFY(link.open());
    std::string name = "unchanged";
    std::string version;
    QVERIFY(link.conn->get_device_name_and_version(name, version, kPatientMs));
    // The name comes back raw, with its padding: 7 characters and 9 zero bytes. Only
    // m_strDeviceName holds the parsed form.
    QCOMPARE(QByteArray::fromStdString(name), QByteArray("ORVIK_1").leftJustified(16, '\0'));
    QCOMPARE(QString::fromStdString(version), QString("V1.2"));

    // A fault is used up by one matching request, which is why check_connect() succeeds below
    // without clearing anything and a second fault is needed to make it fail.
    link.device.addFault(Fault::NoReply, Kind::Query);
    QVERIFY(!link.conn->get_device_name_and_version(name, version, 20));
    QCOMPARE(name.size(), size_t(16));
    QVERIFY(link.conn->check_connect());
    link.device.addFault(Fault::NoReply, Kind::Query);
    QVERIFY(!link.conn->check_connect());
    // A failed check does not wipe the name learned at open.
    QCOMPARE(link.conn->m_strDeviceName, QString("ORVIK"));
}

void TestConnect::openWithoutAnswerLeavesThePairClosed()
{
    SimLink link;
    link.device.addFault(Fault::NoReply, Kind::Query);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!link.open());
    QVERIFY(clock.elapsed() >= 1000);
    QVERIFY(link.conn->lastReadElapsedMs() >= CUSBConnect::TIMEOUT_OPEN_QUERY);
    QCOMPARE(link.conn->transferMode(), TRANSFER_CLOSED);
    QCOMPARE(link.conn->m_strDeviceName, QString());
    QVERIFY(!link.conn->check_connect());
    // The one query of the failed open: it was not retried, and check_connect() on the closed pair
    // sent nothing.
    QCOMPARE(link.device.requestCount(), size_t(1));
}

// Each exchange waits as long as its own time-out: a name query 1,000 ms,
// a read block 2,000, a write acknowledgement 10,000.
void TestConnect::replyTimeOuts()
{
    {
        // In a scope of its own, so the reply that comes too late cannot reach the link used
        // below.
        SimLink late;
        late.device.addFault(Fault::Delay, Kind::Query, 0, 3000); // well past 1,000 ms, even on a loaded machine
        QVERIFY(!late.open());
    }
    SimLink link;
    QVERIFY(link.open());

    // 1,500 ms is longer than a name query waits but within a read's 2,000, so success shows that
    // the read uses its own limit.
    link.device.addFault(Fault::Delay, Kind::Read, 0, 1500);
    QByteArray buf(20, '\0');
    QVERIFY(link.conn->flash_read(FLASH_GLOBAL, 0, bytes(buf), 20, nullptr));

    // Likewise 2,400 ms is past the read's limit but well within the write's 10,000.
    link.device.addFault(Fault::Delay, Kind::Write, 0, 2400);
    QVERIFY(link.conn->flash_write(FLASH_GLOBAL, 0, bytes(buf), 20, nullptr));
}

void TestConnect::blockSplits_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<unsigned>("addr");
    QTest::addColumn<unsigned>("len");
    QTest::addColumn<int>("readBlocks");
    QTest::addColumn<unsigned>("lastRead");
    QTest::addColumn<int>("writeBlocks");
    QTest::addColumn<unsigned>("lastWrite");
    // 3,792 is 3 × 1,009 + 765 when read and 3 × 1,024 + 720 when written.
    QTest::newRow("25-key user block") << int(SimModel::Orvik) << 0u << 3792u << 4 << 765u << 4 << 720u;
    // 34 × 1,009 + 245 for reading, 33 × 1,024 + 759 for writing: the two directions differ in
    // block count as well.
    QTest::newRow("mixer user block") << int(SimModel::TarsaMixer) << 0u << 34551u << 35 << 245u << 34 << 759u;
    QTest::newRow("one full read block") << int(SimModel::Orvik) << 0u << 1009u << 1 << 1009u << 1 << 1009u;
    // A full write block is 15 bytes too long for one read block.
    QTest::newRow("one full write block") << int(SimModel::Orvik) << 0u << 1024u << 2 << 15u << 1 << 1024u;
    QTest::newRow("at an offset") << int(SimModel::Orvik) << 474u << 1500u << 2 << 491u << 2 << 476u;
}

void TestConnect::blockSplits()
{
    QFETCH(int, model);
    QFETCH(unsigned, addr);
    QFETCH(unsigned, len);
    QFETCH(int, readBlocks);
    QFETCH(unsigned, lastRead);
    QFETCH(int, writeBlocks);
    QFETCH(unsigned, lastWrite);

    SimLink link("ORVIK_1", SimModel(model));
    const int region = SimController::RegionUser;
    const QByteArray content = patternBytes(int(link.device.regionSize(region)), 4);
    // Fills the whole region, not just the range under test, so that a write straying outside the
    // range shows in the comparison at the end.
    link.device.setMemory(region, content);
    QVERIFY(link.open());
    link.device.clearRequests();

    // Read: blocks of 1,009, events processed after each one.
    QByteArray buf(int(len), '\0');
    {
        // At the nth processing exactly n requests have been logged, so events run between blocks
        // and not bunched at the end.
        PumpCounter pumps([&](int n) { QCOMPARE(link.device.requestCount(), size_t(n)); });
        QVERIFY(link.conn->flash_read(FLASH_USER, addr, bytes(buf), len, nullptr));
        // Equal to the block count, so events are processed after the last block too.
        QCOMPARE(pumps.count(), readBlocks);
    }
    QCOMPARE(buf, content.mid(int(addr), int(len)));
    const Blocks reads = blocksOf(link.device.requests(), Kind::Read);
    QCOMPARE(reads, split(addr, len, CUSBConnect::READ_BLOCK));
    QCOMPARE(reads.size(), readBlocks);
    QCOMPARE(reads.last().second, lastRead);

    // Write: blocks of 1,024.
    link.device.clearRequests();
    const QByteArray data = patternBytes(int(len), 11);
    {
        PumpCounter pumps;
        QVERIFY(link.conn->flash_write(FLASH_USER, addr, bytes(data), len, nullptr));
        QCOMPARE(pumps.count(), writeBlocks);
    }
    const Blocks writes = blocksOf(link.device.requests(), Kind::Write);
    QCOMPARE(writes, split(addr, len, CUSBConnect::WRITE_BLOCK));
    QCOMPARE(writes.last().second, lastWrite);
    QByteArray expected = content;
    expected.replace(int(addr), int(len), data);
    QCOMPARE(link.device.memory(region), expected);
    // flash_write changes working memory only; the persisted copy waits for a save.
    QCOMPARE(link.device.persistedMemory(region), content); // not saved
}

void TestConnect::zeroLengthSendsNothing()
{
    SimLink link;
    QVERIFY(link.open());
    link.device.clearRequests();
    PumpCounter pumps;
    unsigned char buf[4] = {1, 2, 3, 4};
    QVERIFY(link.conn->flash_read(FLASH_USER, 0, buf, 0, nullptr));
    QVERIFY(link.conn->flash_write(FLASH_USER, 0, buf, 0, nullptr));
    QVERIFY(link.conn->readNotWait(FLASH_USER, 0, buf, 0));
    QCOMPARE(link.device.requestCount(), size_t(0));
    // The counter's call is still queued: an empty transfer does not process events either.
    QCOMPARE(pumps.count(), 0);
}

void TestConnect::writeStopsAtARefusedBlock()
{
    SimLink link;
    const QByteArray content = patternBytes(3792, 1);
    link.device.setMemory(SimController::RegionUser, content);
    QVERIFY(link.open());
    link.device.clearRequests();
    // The last argument lets one write through, so the fault hits the second block.
    link.device.addFault(Fault::AckStatus1, Kind::Write, 1);

    const QByteArray data = patternBytes(3792, 2);
    PumpCounter pumps;
    QVERIFY(!link.conn->flash_write(FLASH_USER, 0, bytes(data), 3792, nullptr));
    // Only the accepted block was followed by event processing; the refused one ends the call at
    // once.
    QCOMPARE(pumps.count(), 1);
    QCOMPARE(blocksOf(link.device.requests(), Kind::Write), (Blocks{{0u, 1024u}, {1024u, 1024u}}));
    // The first block stays written.
    QCOMPARE(link.device.memory(SimController::RegionUser), data.left(1024) + content.mid(1024));
}

void TestConnect::readKeepsEarlierBlocksOnAFailure()
{
    SimLink link;
    const QByteArray content = patternBytes(3792, 5);
    link.device.setMemory(SimController::RegionUser, content);
    QVERIFY(link.open());
    link.device.addFault(Fault::WrongAddress, Kind::Read, 1);

    // A filler that makes bytes the read never touched recognisable.
    QByteArray buf(3792, '\xEE');
    PumpCounter pumps;
    QVERIFY(!link.conn->flash_read(FLASH_USER, 0, bytes(buf), 3792, nullptr));
    QCOMPARE(pumps.count(), 1);
    QCOMPARE(buf.left(1009), content.left(1009));
    // The block whose echo was wrong never lands in the caller's buffer.
    QCOMPARE(buf.mid(1009), QByteArray(3792 - 1009, '\xEE'));
}

// Between two blocks the pending events run; an operation they start (here a
// re-read of the global block) finishes before the outer one goes on.
void TestConnect::operationInsideThePumpRunsToItsEnd()
{
    SimLink link;
    const QByteArray global = patternBytes(20, 6);
    link.device.setMemory(SimController::RegionGlobal, global);
    QVERIFY(link.open());

    QByteArray inner(20, '\0');
    bool innerOk = false;
    const QByteArray data = patternBytes(3792, 8);
    PumpCounter pumps([&](int n) {
        // Only the first processing starts the inner read, otherwise there would be one after
        // every block.
        if (n == 1)
            innerOk = link.conn->flash_read(FLASH_GLOBAL, 0, bytes(inner), 20, nullptr);
    });
    QVERIFY(link.conn->flash_write(FLASH_USER, 0, bytes(data), 3792, nullptr));
    QVERIFY(innerOk);
    QCOMPARE(inner, global);
    QCOMPARE(link.device.memory(SimController::RegionUser), data);
    QCOMPARE(pumps.count(), 4); // the counter is not queued while its own call runs the inner read
}

void TestConnect::saveIsAnEmptyWrite()
{
    SimLink link;
    QVERIFY(link.open());
    const unsigned char five = 5;
    QVERIFY(link.conn->flash_write(FLASH_USER, 16, &five, 1, nullptr));
    QCOMPARE(link.device.requests().back().packet, hexBytes("00 59 22 09 00 00 05 10 00 00 00 01 00 00 05 E4"));
    // Still the old value: the write has not been saved yet.
    QCOMPARE(link.device.persistedMemory(SimController::RegionUser).at(16), char(0));

    PumpCounter pumps;
    QVERIFY(link.conn->flash_save_0(FLASH_USER, 0));
    // A save processes no events, so no other operation can start in the middle of it.
    QCOMPARE(pumps.count(), 0);
    // Unlike the write above, this carries no data byte and a zero length, which is what makes the
    // controller log it as a save.
    QCOMPARE(link.device.requests().back().packet, hexBytes("00 59 22 08 00 00 05 00 00 00 00 00 00 00 FA"));
    QCOMPARE(link.device.requests().back().kind, Kind::Save);
    QCOMPARE(link.device.persistedMemory(SimController::RegionUser), link.device.memory(SimController::RegionUser));
}

void TestConnect::closedConnectionFailsAtOnce()
{
    SimLink link;
    unsigned char buf[32] = {};
    // Odd starting value, to show that a closed connection leaves the length alone. An open one
    // with no data sets it to 0, as the next test checks.
    unsigned len = 99;
    unsigned addr = 0;
    unsigned sum = 1;
    EFlashType type = FLASH_USER;
    QVERIFY(!link.conn->flash_save_0(FLASH_USER, 0));
    QVERIFY(!link.conn->flash_read(FLASH_USER, 0, buf, 20, nullptr));
    QVERIFY(!link.conn->flash_write(FLASH_USER, 0, buf, 20, nullptr));
    QVERIFY(!link.conn->flash_erase(FLASH_USER, 0));
    QVERIFY(!link.conn->flash_checksum(FLASH_USER, 0, 20, sum));
    QVERIFY(!link.conn->check_connect());
    QVERIFY(!link.conn->getLRequest(type, addr, sum));
    QVERIFY(!link.conn->getMidiData(buf, len));
    QCOMPARE(len, 99u);
    QCOMPARE(link.conn->lastReadElapsedMs(), 0u);  // none waited for a reply
    QCOMPARE(link.device.requestCount(), size_t(0));
}

void TestConnect::midiDataBetweenTransactions()
{
    SimLink link;
    QVERIFY(link.open());
    unsigned char buf[CUSBConnect::MIDI_DATA_MAX];
    unsigned len = 5;
    QVERIFY(!link.conn->getMidiData(buf, len));
    QCOMPARE(len, 0u);

    link.device.sendNoteOn(0, 60, 127);
    // Without this the message might not have arrived yet when getMidiData() looks, since that
    // call does not wait.
    link.settle();
    QVERIFY(link.conn->getMidiData(buf, len));
    QCOMPARE(bytesOf(buf, len), hexBytes("90 3C 7F"));

    // 200 notes: 520 bytes now, the other 80 with the next call.
    for (int i = 0; i < 200; ++i)
        link.device.sendControlChange(1, 7, i % 128);
    link.settle();
    QVERIFY(link.conn->getMidiData(buf, len));
    QCOMPARE(len, 520u);
    QCOMPARE(bytesOf(buf, 3), hexBytes("B1 07 00"));
    // 520 is 173 messages of 3 bytes and 1 byte more, so this part starts inside a message. A
    // caller must join the pieces before parsing.
    QVERIFY(link.conn->getMidiData(buf, len));
    QCOMPARE(len, 80u);
    // The last message carries 199 % 128 = 71, which is 47 in hex.
    QCOMPARE(bytesOf(buf + 77, 3), hexBytes("B1 07 47"));

    // What arrives before a transaction is gone after it.
    link.device.sendNoteOff(0, 60);
    link.settle();
    QByteArray global(20, '\0');
    // A transaction throws away pending MIDI data, so a caller who wants it must fetch it first.
    QVERIFY(link.conn->flash_read(FLASH_GLOBAL, 0, bytes(global), 20, nullptr));
    QVERIFY(!link.conn->getMidiData(buf, len));
}

void TestConnect::unusedOperations()
{
    SimLink link;
    const QByteArray content = patternBytes(3792, 3);
    link.device.setMemory(SimController::RegionUser, content);
    QVERIFY(link.open());

    link.device.clearRequests();
    unsigned char buf[16];
    // Unanswered, so no late reply can arrive before or after the read gives up.
    link.device.addFault(Fault::NoReply, Kind::Read);
    QVERIFY(!link.conn->readNotWait(FLASH_USER, 0, buf, 10));
    // Waits for the controller to log the request, so the comparison does not depend on timing.
    QVERIFY(link.device.waitForRequests(1));
    QCOMPARE(blocksOf(link.device.requests(), Kind::Read), (Blocks{{0u, 10u}}));
    // The same request, answered, and its reply taken by hand.
    QVERIFY(link.conn->send_upload_request(FLASH_USER, 0, 10));
    // Starting values that differ from the expected ones, so the checks prove that the reply
    // filled them in.
    EFlashType type = FLASH_GLOBAL;
    unsigned addr = 1;
    unsigned len = 1;
    QVERIFY(link.conn->get_upload_responds(buf, 10, type, addr, len, kPatientMs));
    QCOMPARE(bytesOf(buf, 10), content.left(10));
    QCOMPARE(int(type), int(FLASH_USER));
    QCOMPARE(addr, 0u);
    QCOMPARE(len, 10u);

    unsigned sum = 0;
    QVERIFY(link.conn->flash_checksum(FLASH_USER, 100, 300, sum));
    unsigned expected = 0;
    for (int i = 100; i < 400; ++i)
        expected += static_cast<unsigned char>(content.at(i));
    // The sum is kept to 16 bits; 300 bytes can add up to 76,500, which is more than 65,535.
    QCOMPARE(sum, expected & 0xFFFF);

    const QByteArray data = hexBytes("01 02 03");
    // Sends only. The acknowledgement has to be collected by the call below, or it would be left
    // for a later exchange.
    QVERIFY(link.conn->sendDataToLDevice(FLASH_USER, bytes(data), 8, 3));
    int status = -1;
    QVERIFY(link.conn->get_responds_responds(status, kPatientMs));
    QCOMPARE(status, 0);
    QCOMPARE(link.device.memory(SimController::RegionUser).mid(8, 3), data);

    QVERIFY(link.conn->send_responds_request(true));
    // Five since the log was cleared: two reads, the checksum, the write and this one.
    link.device.waitForRequests(5);
    QCOMPARE(link.device.requests().back().packet, hexBytes("00 59 00 01 00 00 00 FF"));

    QVERIFY(link.conn->flash_erase(FLASH_USER, 0));
    QCOMPARE(link.device.requests().back().packet, hexBytes("00 59 21 05 00 00 05 00 00 00 00 FA"));
    // Erasing sets the whole region to FF, not to zero.
    QCOMPARE(link.device.memory(SimController::RegionUser), QByteArray(3792, '\xFF'));
    link.device.addFault(Fault::AckStatus1, Kind::Erase);
    QVERIFY(!link.conn->flash_erase(FLASH_USER, 0));
}

// Pins down the result codes: 1 for success, 0 for a failed write, 3 for a checksum that differs
// and 4 for a checksum request that failed. Only 1 means success, so the result must not be tested
// as a plain true or false.
void TestConnect::writeAndVerify()
{
    SimLink link;
    QVERIFY(link.open());
    const QByteArray data = patternBytes(1500, 7);
    QCOMPARE(link.conn->flash_write_and_verify(FLASH_USER, 10, bytes(data), 1500, nullptr), 1);
    QCOMPARE(link.device.memory(SimController::RegionUser).mid(10, 1500), data);
    const auto requests = link.device.requests();
    QCOMPARE(requests.back().kind, Kind::Checksum);
    QCOMPARE(requests.back().address, 10u);
    QCOMPARE(requests.back().length, 1500u);

    // The checksum reply's echo is not compared.
    link.device.addFault(Fault::WrongAddress, Kind::Checksum);
    QCOMPARE(link.conn->flash_write_and_verify(FLASH_USER, 10, bytes(data), 1500, nullptr), 1);

    link.device.addFault(Fault::WrongType, Kind::Checksum);
    QCOMPARE(link.conn->flash_write_and_verify(FLASH_USER, 10, bytes(data), 1500, nullptr), 4);

    link.device.addFault(Fault::AckStatus1, Kind::Write, 1);
    QCOMPARE(link.conn->flash_write_and_verify(FLASH_USER, 10, bytes(data), 1500, nullptr), 0);

    // Memory that changes after the last block fails the comparison.
    PumpCounter pumps([&](int n) {
        // 1,500 bytes make two blocks, so the second processing falls after the last write and
        // before the checksum. It changes the last byte written, at 1,509, from 5D to 01.
        if (n == 2)
            link.device.setMemory(SimController::RegionUser, QByteArray(1, '\x01'), 10 + 1499);
    });
    QCOMPARE(link.conn->flash_write_and_verify(FLASH_USER, 10, bytes(data), 1500, nullptr), 3);
}

// Supplies the application object that event processing needs, without requiring a display.
QTEST_GUILESS_MAIN(TestConnect)
#include "tst_link_connect.moc"
