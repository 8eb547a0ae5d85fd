/*
 * Drives a SimController through a VirtualMidiService from the host's side and checks its replies,
 * its memory and its request log. A case makes the service and a device, and plugs the device in
 * before it makes a Host, since Host looks for the ports just once, in its constructor.
 * Host::exchange() packs a request into sysex, sends it, waits for the next message and unpacks
 * it. Replies come in through a callback that fills a queue under a mutex, and next() takes them
 * out in order of arrival. Expected packets are either written out in hex or built with
 * makePacket() and flashPayload(). Each case has its own service and device, so no state passes
 * from one case to the next.
 */
#include "SimController.h"
#include "VirtualMidiService.h"

#include <QElapsedTimer>
#include <QtTest>

#include <condition_variable>
#include <deque>

namespace {

// How long a case waits for a reply that must come, on a loaded machine too.
constexpr int kPatience = 30000;

// QByteArray::fromHex() skips characters that are not hex digits, so the literals below may have
// spaces anywhere, even inside a byte pair.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// The host end of a controller's port pair, found by port name.
class Host
{
public:
    // The name must match exactly and the port must exist by now. If none matches, nothing is
    // opened and no error is raised; the case then fails later, at its first wait for a reply.
    Host(VirtualMidiService& service, const std::string& portName)
        : m_in(service.createInput("host", 100)), m_out(service.createOutput("host"))
    {
        // Requests and replies are sysex, so no kind of message may be filtered out here.
        m_in->ignoreTypes(false, false, false);
        // The callback is set before a port is opened, so that a message arriving right after the
        // opening is not missed.
        m_in->setCallback(&Host::callback, this);
        for (unsigned i = 0; i < m_out->getPortCount(); ++i) {
            if (m_out->getPortName(i) == portName)
                m_out->openPort(i, "RtMidi Output");
        }
        for (unsigned i = 0; i < m_in->getPortCount(); ++i) {
            if (m_in->getPortName(i) == portName)
                m_in->openPort(i, "RtMidi Input");
        }
    }

    ~Host()
    {
        // Members are destroyed in reverse order of declaration, so without this reset m_in would
        // go last, after the queue, the condition and the mutex that its callback uses.
        m_in.reset();  // no callback may run into the members below
    }

    // Takes bytes as they go on the wire, already packed; a plain packet must pass through
    // packSysex() first, as exchange() does.
    void send(const QByteArray& wire)
    {
        m_out->sendMessage(reinterpret_cast<const unsigned char*>(wire.constData()), size_t(wire.size()));
    }

    // The next message received, empty after the time-out.
    QByteArray next(int timeoutMs = kPatience)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The predicate lets a message that is already queued return at once, and makes a spurious
        // wake-up go on waiting. On time-out the queue is left as it is, so a late message is
        // handed to the next caller.
        if (!m_arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !m_messages.empty(); }))
            return QByteArray();
        QByteArray message = m_messages.front();
        m_messages.pop_front();
        return message;
    }

    // Sends a request packet and returns the unpacked reply packet.
    QByteArray exchange(const QByteArray& packet, int timeoutMs = kPatience)
    {
        send(SimController::packSysex(packet));
        // Takes the oldest queued message, whatever it answers, so a case must collect every
        // earlier reply before it calls this. When nothing comes in time the result is empty,
        // which is how the cases below check for silence.
        return SimController::unpackSysex(next(timeoutMs));
    }

private:
    // Copies the bytes into the queue, since the vector belongs to the caller. It shares the queue
    // with next() under the mutex, so it may run on another thread than the test.
    static void callback(double, std::vector<unsigned char>* message, void* userData)
    {
        auto* self = static_cast<Host*>(userData);
        {
            std::lock_guard<std::mutex> lock(self->m_mutex);
            self->m_messages.emplace_back(reinterpret_cast<const char*>(message->data()), int(message->size()));
        }
        // Notified after the lock is released, so the woken next() can take the mutex straight
        // away.
        self->m_arrived.notify_all();
    }

    std::unique_ptr<MidiInput> m_in;
    std::unique_ptr<MidiOutput> m_out;
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::deque<QByteArray> m_messages;
};

// Builds the region, address and length fields that open a flash request, numbers with the low
// byte first. Region 5, address 10, length 40 gives 05 0A000000 280000. Reads and writes use three
// length bytes, the checksum request four and the erase request none, so lengthBytes must fit the
// packet type.
QByteArray flashPayload(int region, unsigned address, unsigned length, int lengthBytes = 3)
{
    QByteArray payload;
    payload += char(region);
    for (int i = 0; i < 4; ++i)
        payload += char((address >> (8 * i)) & 0xFF);
    for (int i = 0; i < lengthBytes; ++i)
        payload += char((length >> (8 * i)) & 0xFF);
    return payload;
}

QByteArray readRequest(int region, unsigned address, unsigned length)
{
    return SimController::makePacket(SimController::PacketRead, flashPayload(region, address, length));
}

// The length field is taken from the data, so empty data gives a write of length 0, which the
// device treats as a save.
QByteArray writeRequest(int region, unsigned address, const QByteArray& data)
{
    return SimController::makePacket(SimController::PacketWrite,
                                     flashPayload(region, address, unsigned(data.size())) + data);
}

// Test data in which a shifted or misplaced block shows: 7 is odd, so any 256 consecutive bytes
// are all different. pattern(3, 5) is 05 0C 13. The sequence repeats after 256 bytes, so a shift
// by a multiple of 256 would go unseen; differing seeds tell such blocks apart.
QByteArray pattern(int size, int seed)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + seed) & 0xFF);
    return bytes;
}

// An acknowledgement is a packet of type 0 with a payload of one status byte. The last byte is
// 0xFF less the sum of the payload: status 0 gives FF, status 1 gives FE.
const QByteArray kAckOk = QByteArray::fromHex("00590001000000FF");
const QByteArray kAckRefused = QByteArray::fromHex("00590001000001FE");

using Kind = SimController::RequestKind;
using Fault = SimController::Fault;

} // namespace

// QFETCH and addColumn() need these types known to the meta-type system. The macro specialises a
// Qt template, so it has to stand outside the unnamed namespace; the aliases Kind and Fault name
// the same types and are covered too.
Q_DECLARE_METATYPE(SimModel)
Q_DECLARE_METATYPE(SimController::Fault)
Q_DECLARE_METATYPE(SimController::RequestKind)

class TestSimController : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots as cases in this order. A slot whose name ends in _data is
    // not a case itself but fills the table for the slot of the same name.
    void packingMatchesWire_data();
    void packingMatchesWire();
    void regionSizesPerModel_data();
    void regionSizesPerModel();
    void answersNameQueryFromWorkedExample();
    void readsWritesAndSavesLikeTheWorkedExamples();
    void fullBlocksRoundTrip();
    void erasesAndSums();
    void refusesOutOfRangeAndIgnoresMalformed();
    void faultsChangeOnlyTheChosenReply_data();
    void faultsChangeOnlyTheChosenReply();
    void faultSkipAndRepeat();
    void delaysTheReply();
    void spendsWireTimeAtItsRate();
    void unplugDropsWorkAndReplugPowersUpFromPersisted();
    void saveKeepsEveryRegionAcrossAReplug_data();
    void saveKeepsEveryRegionAcrossAReplug();
    void sendsOwnMessages();
    void refusedPlugKeepsTheError();
};

void TestSimController::packingMatchesWire_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("wire");
    // Packing cuts the bytes into 7-bit groups, low bits first, between F0 and F7. The first byte
    // 00 leaves one zero bit over, and the low six bits of 59 go above it: 0x19 shifted left by
    // one is 32, the second group on the wire.
    QTest::newRow("name query") << hex("00591100 0000FF") << hex("F000324500000040 7FF7");
    // Three bytes are 24 bits and need four groups; the last holds just the top three bits of 63,
    // which is 03. Unpacking must drop the unused bits and not make a fourth byte of them.
    QTest::newRow("partial group") << hex("616263") << hex("F061440D03F7");
    QTest::newRow("empty") << QByteArray() << hex("F0F7");
    QTest::newRow("one byte") << hex("FF") << hex("F07F01F7");
}

void TestSimController::packingMatchesWire()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, wire);
    QCOMPARE(SimController::packSysex(bytes), wire);
    QCOMPARE(SimController::unpackSysex(wire), bytes);
    // 1039 is the size of a write packet with 1024 data bytes: 6 of header, 8 of region, address
    // and length, the data and 1 checksum. Its 8312 bits fill 1188 groups, the last one partly,
    // and F0 and F7 add two.
    const QByteArray big = pattern(1039, 3);
    QCOMPARE(SimController::packSysex(big).size(), 1188 + 2);
    QCOMPARE(SimController::unpackSysex(SimController::packSysex(big)), big);
}

void TestSimController::regionSizesPerModel_data()
{
    QTest::addColumn<SimModel>("model");
    QTest::addColumn<int>("global");
    QTest::addColumn<int>("user");
    // The sizes bound every range check of the device, and later cases build on them: an address
    // plus a length may reach the size but not pass it.
    QTest::newRow("25-key") << SimModel::Orvik << 20 << 3792;
    QTest::newRow("mini") << SimModel::OrvikMini << 16 << 93;
    QTest::newRow("second generation") << SimModel::OrvikII << 20 << 3136;
    QTest::newRow("mixer") << SimModel::TarsaMixer << 1 << 34551;
}

void TestSimController::regionSizesPerModel()
{
    QFETCH(SimModel, model);
    QFETCH(int, global);
    QFETCH(int, user);
    VirtualMidiService service;
    SimController device(service, model, "X_1");
    QCOMPARE(device.memory(SimController::RegionGlobal).size(), global);
    QCOMPARE(device.memory(SimController::RegionUser).size(), user);
    QCOMPARE(device.persistedMemory(SimController::RegionUser).size(), user);
    // A region number the device does not have counts as size 0, so it needs no error value of its
    // own.
    QCOMPARE(device.regionSize(3), 0u);

    QVERIFY(device.plug());
    Host host(service, "X");
    // The last byte of the user block can be read, one past it cannot.
    QCOMPARE(host.exchange(readRequest(SimController::RegionUser, unsigned(user) - 1, 1)).size(), 16);
    // Address and length together come to one more than the size. The refusal arrives as an
    // acknowledgement with status 1, not as a read reply, so a host has to look at the type before
    // it reads the echo. The good read above is 16 bytes: 15 of framing and 1 of data.
    QCOMPARE(host.exchange(readRequest(SimController::RegionUser, unsigned(user), 1)), kAckRefused);
}

void TestSimController::answersNameQueryFromWorkedExample()
{
    VirtualMidiService service;
    SimController device(service, SimModel::Orvik, "ORVIK_1");
    // No port name was given, so the device derives it from its own name, here without the "_1".
    // Host has to search for the derived name.
    QCOMPARE(device.portName(), std::string("ORVIK"));
    device.setVersion("V2.3");
    QVERIFY(device.plug());
    Host host(service, "ORVIK");

    host.send(hex("F000324500000040 7FF7"));
    const QByteArray wire = host.next();
    // The reply packet has 34 bytes, or 272 bits; they fill 39 groups, and F0 and F7 make 41.
    QCOMPARE(wire.size(), 41);
    const QByteArray reply = SimController::unpackSysex(wire);
    // 6 header bytes, 16 for the name, 11 for the version and 1 checksum. The two fields have
    // fixed widths and are filled up with zeros, so their 27 bytes show as 1B in the length byte
    // of the header.
    QCOMPARE(reply.size(), 34);
    QCOMPARE(reply.left(6), hex("0059111B0000"));
    QCOMPARE(reply.mid(6, 16), QByteArray("ORVIK_1") + QByteArray(9, '\0'));
    QCOMPARE(reply.mid(22, 11), QByteArray("V2.3") + QByteArray(7, '\0'));
    // Building the packet again from its own payload checks the header and the checksum in one
    // step; the cases below do the same with other replies.
    QCOMPARE(reply, SimController::makePacket(0x11, reply.mid(6, 27)));

    // A name longer than 16 bytes is cut; a renamed device answers with its new name.
    device.setDeviceName("ABCDEFGHIJKLMNOPQRST");
    const QByteArray renamed = host.exchange(SimController::makePacket(0x11, {}));
    QCOMPARE(renamed.mid(6, 16), QByteArray("ABCDEFGHIJKLMNOP"));

    // A request is in the log by the time its reply has reached the host, so the log can be read
    // right after an exchange without waiting.
    const auto log = device.requests();
    QCOMPARE(int(log.size()), 2);
    QCOMPARE(log[0].kind, Kind::Query);
    QCOMPARE(log[0].type, 0x11);
    QVERIFY(log[0].wellFormed);
}

void TestSimController::readsWritesAndSavesLikeTheWorkedExamples()
{
    VirtualMidiService service;
    SimController device(service, SimModel::Orvik, "ORVIK_1");
    const QByteArray global = pattern(20, 1);
    // setMemory() fills the working and the persisted copy alike, which is why the persisted
    // global block can be compared with this pattern further down.
    device.setMemory(SimController::RegionGlobal, global);
    QVERIFY(device.plug());
    Host host(service, "ORVIK");

    // Read 20 bytes of the global block: echo, data, checksum; 42 bytes on the wire.
    host.send(SimController::packSysex(hex("0059230800000400000000140000E7")));
    const QByteArray wire = host.next();
    // 6 header bytes, 8 echoed, 20 of data and 1 checksum are 35 bytes, or 280 bits: exactly 40
    // groups, plus F0 and F7.
    QCOMPARE(wire.size(), 42);
    const QByteArray read = SimController::unpackSysex(wire);
    QCOMPARE(read.left(14), hex("0059231C0000040000000014 0000"));
    // Data starts at byte 14, after the 6 header bytes and the 8 bytes that echo region, address
    // and length.
    QCOMPARE(read.mid(14, 20), global);
    QCOMPARE(read, SimController::makePacket(0x23, read.mid(6, 28)));

    // Write the one byte 05 to the user block at 16: acknowledged, working memory only.
    QCOMPARE(host.exchange(hex("00592209000005100000000100 0005E4")), kAckOk);
    QCOMPARE(device.memory(SimController::RegionUser).at(16), char(5));
    QCOMPARE(device.persistedMemory(SimController::RegionUser).at(16), char(0));

    // Save the user block: a write of length 0 copies working to persisted.
    QCOMPARE(host.exchange(hex("0059220800000500000000000000FA")), kAckOk);
    QCOMPARE(device.persistedMemory(SimController::RegionUser), device.memory(SimController::RegionUser));
    QCOMPARE(device.persistedMemory(SimController::RegionGlobal), global);

    const auto log = device.requests();
    QCOMPARE(int(log.size()), 3);
    QCOMPARE(log[0].kind, Kind::Read);
    QCOMPARE(log[0].region, 4);
    QCOMPARE(log[0].length, 20u);
    QCOMPARE(log[1].kind, Kind::Write);
    QCOMPARE(log[1].region, 5);
    QCOMPARE(log[1].address, 16u);
    QCOMPARE(log[1].length, 1u);
    QCOMPARE(log[1].data, hex("05"));
    // A save has the same packet type as a write, 0x22; the length of 0 alone makes the device log
    // it as a save.
    QCOMPARE(log[2].kind, Kind::Save);
    QCOMPARE(log[2].type, 0x22);
    QCOMPARE(log[2].length, 0u);
    QVERIFY(log[2].data.isEmpty());
}

void TestSimController::fullBlocksRoundTrip()
{
    VirtualMidiService service;
    SimController device(service, SimModel::Orvik, "ORVIK_1");
    QVERIFY(device.plug());
    Host host(service, "ORVIK");

    const QByteArray block = pattern(1024, 9);
    // The block ends at 3024, inside the 3792 bytes of this model's user region, and starts at an
    // address that is no multiple of 1024.
    const QByteArray write = writeRequest(SimController::RegionUser, 2000, block);
    QCOMPARE(SimController::packSysex(write).size(), 1190);
    QCOMPARE(host.exchange(write), kAckOk);
    QCOMPARE(device.memory(SimController::RegionUser).mid(2000, 1024), block);

    host.send(SimController::packSysex(readRequest(SimController::RegionUser, 2000, 1009)));
    const QByteArray wire = host.next();
    // With 1009 bytes of data the reply packet is 1024 bytes long. Its 8192 bits fill 1171 groups,
    // and F0 and F7 make 1173.
    QCOMPARE(wire.size(), 1173);
    QCOMPARE(SimController::unpackSysex(wire).mid(14, 1009), block.left(1009));
}

void TestSimController::erasesAndSums()
{
    VirtualMidiService service;
    SimController device(service, SimModel::OrvikMini, "Pellin_1");
    const QByteArray user = pattern(93, 200);
    device.setMemory(SimController::RegionUser, user);
    QVERIFY(device.plug());
    Host host(service, "Pellin");

    // The same sum the device must find, over the bytes 10 to 49. The cast matters where char is
    // signed, as bytes from 0x80 up would otherwise be subtracted. Here the sum is 4740, or
    // 0x1284, so the reply carries 84 12.
    unsigned sum = 0;
    for (int i = 10; i < 50; ++i)
        sum += static_cast<unsigned char>(user.at(i));
    const QByteArray checksum = host.exchange(SimController::makePacket(
        SimController::PacketChecksum, flashPayload(SimController::RegionUser, 10, 40, 4)));
    // The checksum reply echoes a four-byte length, so its 16-bit sum sits at bytes 15 and 16, one
    // later than data in a read reply: 6 header bytes, 9 echoed, 2 of sum and 1 checksum.
    QCOMPARE(checksum.size(), 18);
    QCOMPARE(checksum.left(14), hex("0059240B00000 50A000000280000"));
    QCOMPARE(static_cast<unsigned char>(checksum.at(15)) | static_cast<unsigned char>(checksum.at(16)) << 8,
             int(sum & 0xFFFF));
    QCOMPARE(checksum, SimController::makePacket(0x24, checksum.mid(6, 11)));

    // Erase the user block from 80: 0xFF to the end, persisted too.
    QCOMPARE(host.exchange(SimController::makePacket(SimController::PacketErase,
                                                     flashPayload(SimController::RegionUser, 80, 0, 0))),
             kAckOk);
    // An erase names a start and no length: 80 bytes stay and the remaining 13 of the 93 become
    // 0xFF. Unlike a write, it changes the persisted copy without a save.
    QCOMPARE(device.memory(SimController::RegionUser), user.left(80) + QByteArray(13, char(0xFF)));
    QCOMPARE(device.persistedMemory(SimController::RegionUser), device.memory(SimController::RegionUser));
    QCOMPARE(device.requests().back().kind, Kind::Erase);
    QCOMPARE(device.requests().back().address, 80u);
}

void TestSimController::refusesOutOfRangeAndIgnoresMalformed()
{
    VirtualMidiService service;
    SimController device(service, SimModel::OrvikMini, "Pellin_1");
    QVERIFY(device.plug());
    Host host(service, "Pellin");

    // The global region of this model has 16 bytes, and 10 + 7 is 17. The write below misses by
    // one as well, 90 + 4 against 93, and region 7 does not exist.
    QCOMPARE(host.exchange(readRequest(SimController::RegionGlobal, 10, 7)), kAckRefused);
    QCOMPARE(host.exchange(writeRequest(SimController::RegionUser, 90, pattern(4, 0))), kAckRefused);
    QCOMPARE(host.exchange(writeRequest(7, 0, pattern(1, 0))), kAckRefused);
    // A write that runs over the end is refused as a whole; the three bytes that would have fitted
    // are not stored either.
    QCOMPARE(device.memory(SimController::RegionUser), QByteArray(93, '\0'));

    // A request with a bad checksum, and a host acknowledgement, get no reply.
    QByteArray broken = readRequest(SimController::RegionUser, 0, 4);
    // Flips one bit of the checksum and leaves header and payload right, so the checksum alone can
    // be the reason for the silence.
    broken[broken.size() - 1] = char(broken.at(broken.size() - 1) ^ 0x10);
    QVERIFY(host.exchange(broken, 200).isEmpty());
    QVERIFY(host.exchange(kAckOk, 200).isEmpty());
    const auto log = device.requests();
    // Three refused and two unanswered requests: whatever arrives is logged, even without a reply.
    // The type of the broken one is still recorded, so a test can tell what the host meant to
    // send.
    QCOMPARE(int(log.size()), 5);
    QVERIFY(!log[3].wellFormed);
    QCOMPARE(log[3].type, 0x23);
    QCOMPARE(log[4].kind, Kind::Other);
}

void TestSimController::faultsChangeOnlyTheChosenReply_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<Kind>("on");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("expected");

    // The 27 payload bytes of a name reply: name and version, each filled up to its width. The
    // version is the one the device reports when setVersion() was not called.
    const QByteArray name = QByteArray("ORVIK_1") + QByteArray(9, '\0') + QByteArray("V1.0.0") + QByteArray(5, '\0');
    const QByteArray query = SimController::makePacket(0x11, {});
    const QByteArray read = readRequest(SimController::RegionGlobal, 2, 4);
    const QByteArray data = pattern(20, 1).mid(2, 4);
    // The right reply, from which the faulty ones are made, so that each differs from it in one
    // respect. The data are the bytes 2 to 5 of the pattern: 0F 16 1D 24.
    const QByteArray readOk = SimController::makePacket(0x23, flashPayload(4, 2, 4) + data);
    const QByteArray write = writeRequest(SimController::RegionUser, 0, hex("01"));

    QByteArray badChecksum = readOk;
    badChecksum[badChecksum.size() - 1] = char(badChecksum.at(badChecksum.size() - 1) ^ 0xFF);
    QByteArray badLength = readOk;
    // The length byte says 13 for a payload of 12. The checksum covers the payload alone, so it
    // still holds, and the length is the one thing wrong; the same goes for the type changed
    // below.
    badLength[3] = char(readOk.at(3) + 1);
    QByteArray wrongTypeName = SimController::makePacket(0x11, name);
    wrongTypeName[2] = 0x12;

    QTest::newRow("no reply") << Fault::NoReply << Kind::Read << read << QByteArray();
    QTest::newRow("bad checksum") << Fault::BadChecksum << Kind::Read << read << badChecksum;
    QTest::newRow("wrong type of name reply") << Fault::WrongType << Kind::Query << query << wrongTypeName;
    // The packet loses its last byte, the checksum, while its length field still tells the full
    // size.
    QTest::newRow("too short read reply") << Fault::TooShort << Kind::Read << read << readOk.left(readOk.size() - 1);
    QTest::newRow("short acknowledgement") << Fault::TooShort << Kind::Write << write << kAckOk.left(7);
    QTest::newRow("wrong region echo") << Fault::WrongRegion << Kind::Read << read
                                       << SimController::makePacket(0x23, flashPayload(5, 2, 4) + data);
    QTest::newRow("wrong address echo") << Fault::WrongAddress << Kind::Read << read
                                        << SimController::makePacket(0x23, flashPayload(4, 3, 4) + data);
    // The wrong echoes are built with makePacket(), so their checksums are right. A host can
    // notice them just by comparing the echo with what it asked for. This one claims 5 bytes but
    // carries 4.
    QTest::newRow("wrong length echo") << Fault::WrongLength << Kind::Read << read
                                       << SimController::makePacket(0x23, flashPayload(4, 2, 5) + data);
    QTest::newRow("bad length field") << Fault::BadLengthField << Kind::Read << read << badLength;
    QTest::newRow("refused write") << Fault::AckStatus1 << Kind::Write << write << kAckRefused;
    QTest::newRow("any request") << Fault::NoReply << Kind::Any << query << QByteArray();
}

void TestSimController::faultsChangeOnlyTheChosenReply()
{
    QFETCH(Fault, fault);
    QFETCH(Kind, on);
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, expected);

    VirtualMidiService service;
    SimController device(service, SimModel::Orvik, "ORVIK_1");
    device.setMemory(SimController::RegionGlobal, pattern(20, 1));
    QVERIFY(device.plug());
    Host host(service, "ORVIK");
    device.addFault(fault, on);

    // A request of another kind passes unharmed and does not use the fault up.
    const QByteArray other = on == Kind::Read ? SimController::makePacket(0x11, {}) : readRequest(4, 0, 1);
    // A rule for any kind would be used up by this extra request, so that row goes without it.
    if (on != Kind::Any)
        QVERIFY(!host.exchange(other).isEmpty());

    // Where silence is expected the full 300 ms are spent, so the wait is short there; a reply
    // that must come gets the long one and returns as soon as it arrives.
    QCOMPARE(host.exchange(request, expected.isEmpty() ? 300 : kPatience), expected);
    QCOMPARE(device.requests().back().fault, fault);
    // The write happened, unless it was refused.
    const bool written = request.at(2) == SimController::PacketWrite && fault != Fault::AckStatus1;
    // A fault spoils the reply and not the work: with the short acknowledgement the byte is stored
    // all the same. The refusal is the exception, since there the device does not write.
    QCOMPARE(device.memory(SimController::RegionUser).at(0), written ? char(1) : char(0));
    // The fault is used up: the same request is answered right the next time.
    QVERIFY(host.exchange(request) != expected);
    // The log notes for each request which fault was applied to it, so a repeat without a rule
    // must show none.
    QCOMPARE(device.requests().back().fault, Fault::None);
}

void TestSimController::faultSkipAndRepeat()
{
    VirtualMidiService service;
    SimController device(service, SimModel::Orvik, "ORVIK_1");
    QVERIFY(device.plug());
    Host host(service, "ORVIK");

    // Status 1 for the second of four write blocks.
    device.addFault(Fault::AckStatus1, Kind::Write, 1);
    // The rule skips one matching write and then applies once. The four blocks start at 0, 1024,
    // 2048 and 3072, and the last has 720 bytes, so together they fill the 3792 bytes of the user
    // region.
    QByteArrayList acks;
    for (unsigned block = 0; block < 4; ++block)
        acks << host.exchange(writeRequest(5, block * 1024, pattern(block == 3 ? 720 : 1024, int(block))));
    QCOMPARE(acks, (QByteArrayList{kAckOk, kAckRefused, kAckOk, kAckOk}));
    // The refused block keeps its zeros, while the blocks after it are stored at their own
    // addresses.
    QCOMPARE(device.memory(5).mid(1024, 1024), QByteArray(1024, '\0'));
    QCOMPARE(device.memory(5).mid(3072, 720), pattern(720, 3));

    // A standing fault: every query from now on goes unanswered.
    SimController::FaultRule silent;
    // For a rule, times = 0 means without end, not never; it holds until clearFaults(). The fields
    // left unset keep the defaults of FaultRule.
    silent.fault = Fault::NoReply;
    silent.times = 0;
    device.addFault(silent);
    for (int i = 0; i < 3; ++i)
        QVERIFY(host.exchange(SimController::makePacket(0x11, {}), 100).isEmpty());
    device.clearFaults();
    QVERIFY(!host.exchange(SimController::makePacket(0x11, {})).isEmpty());
}

void TestSimController::delaysTheReply()
{
    VirtualMidiService service;
    SimController device(service, SimModel::Orvik, "ORVIK_1");
    QVERIFY(device.plug());
    Host host(service, "ORVIK");
    // The last two arguments are the number of requests to skip and the delay in milliseconds.
    device.addFault(Fault::Delay, Kind::Query, 0, 300);

    QElapsedTimer timer;
    timer.start();
    host.send(SimController::packSysex(SimController::makePacket(0x11, {})));
    // Nothing may arrive in the first 100 ms; the next call then waits for the same reply, which
    // was delayed and not lost.
    QVERIFY(host.next(100).isEmpty());
    QCOMPARE(host.next().size(), 41);
    // The timer was started before the request was sent, so it covers the whole delay. The bound
    // is a little under 300 to allow for clock rounding, and there is no upper one, so a slow
    // machine does no harm.
    QVERIFY(timer.elapsed() >= 290);
}

void TestSimController::spendsWireTimeAtItsRate()
{
    VirtualMidiService service;
    SimController device(service, SimModel::Orvik, "ORVIK_1");
    QVERIFY(device.plug());
    Host host(service, "ORVIK");
    const QByteArray request = SimController::packSysex(readRequest(SimController::RegionUser, 0, 1009));

    // None by default.
    host.send(request);
    const QByteArray reply = host.next();
    QCOMPARE(SimController::unpackSysex(reply).size(), 1009 + 15);
    // Compared exactly, since without a rate no time is added at all and the sum stays at its
    // starting value.
    QCOMPARE(device.wireTimeUs(), 0.0);

    // At 100,000 bytes a second each byte takes 10 us, both ways.
    device.setWireRate(100000);
    // The request takes 20 bytes on the wire and the reply 1173, so 1193 bytes at 0.01 ms make
    // 11.93 ms.
    const double wireMs = (request.size() + reply.size()) * 0.01;
    QElapsedTimer timer;
    timer.start();
    host.send(request);
    QCOMPARE(host.next(), reply);
    QVERIFY2(timer.nsecsElapsed() * 1e-6 >= wireMs, qPrintable(QString("%1 ms").arg(timer.nsecsElapsed() * 1e-6)));
    // wireTimeUs() adds up over the requests, but the first exchange ran without a rate and added
    // nothing, so just the second counts: 11930. Rounding keeps small floating-point differences
    // out of the comparison.
    QCOMPARE(qRound(device.wireTimeUs()), qRound(wireMs * 1000));
}

void TestSimController::unplugDropsWorkAndReplugPowersUpFromPersisted()
{
    VirtualMidiService service;
    SimController device(service, SimModel::OrvikMini, "Pellin_1");
    device.setMemory(SimController::RegionGlobal, pattern(16, 5));
    QVERIFY(device.plug());
    {
        Host host(service, "Pellin");
        QCOMPARE(host.exchange(writeRequest(4, 0, hex("AA"))), kAckOk);
        QCOMPARE(device.memory(4).at(0), char(0xAA));

        // A delayed reply is dropped when the device goes away meanwhile;
        // the unplug does not wait the delay out.
        const int delay = 120000;
        device.addFault(Fault::Delay, Kind::Query, 0, delay);
        host.send(SimController::packSysex(SimController::makePacket(0x11, {})));
        // Two requests: the write above and the query. Waiting for the query makes sure that the
        // device has taken it and owes a reply; unplugged sooner, it might have nothing to drop,
        // and the case would prove nothing.
        QVERIFY(device.waitForRequests(2));
        QElapsedTimer timer;
        timer.start();
        device.unplug();
        // The limit is 30 of the 120 seconds: wide enough for a slow machine, yet out of reach if
        // unplug() sat the delay out.
        QVERIFY2(timer.elapsed() < delay / 4, qPrintable(QString("unplugged in %1 ms").arg(timer.elapsed())));
        QVERIFY(host.next(300).isEmpty());
    }
    // Unsaved writes are gone after a power cycle. The device answers at
    // once: it is no longer waiting to send the dropped reply.
    QVERIFY(device.plug());
    // Plugging in loads the working memory from the persisted copy, so byte 0 is 05 again and not
    // AA.
    QCOMPARE(device.memory(4), pattern(16, 5));
    Host host(service, "Pellin");
    QCOMPARE(host.exchange(SimController::makePacket(0x11, {})).size(), 34);
}

void TestSimController::saveKeepsEveryRegionAcrossAReplug_data()
{
    QTest::addColumn<SimModel>("model");
    QTest::addColumn<int>("savedRegion");
    QTest::addColumn<unsigned>("savedAddress");

    // What each editor's "Save Config" sends.
    QTest::newRow("25-key, user region") << SimModel::Orvik << int(SimController::RegionUser) << 0u;
    QTest::newRow("mini, user region") << SimModel::OrvikMini << int(SimController::RegionUser) << 0u;
    QTest::newRow("second generation, global region") << SimModel::OrvikII << int(SimController::RegionGlobal) << 0u;
    // The address of a save does not narrow it: in this row it is 3, and everything must be kept
    // all the same. The casts to int in these rows are needed because a value must have exactly
    // the type of its column.
    QTest::newRow("mixer, user region at a preset") << SimModel::TarsaMixer << int(SimController::RegionUser) << 3u;
}

void TestSimController::saveKeepsEveryRegionAcrossAReplug()
{
    QFETCH(SimModel, model);
    QFETCH(int, savedRegion);
    QFETCH(unsigned, savedAddress);

    VirtualMidiService service;
    SimController device(service, model, "Device_1", "Device");
    QVERIFY(device.plug());
    // One byte only, because the global region of the mixer holds no more; the same data can then
    // serve all models.
    const QByteArray global = hex("37");
    const QByteArray user = hex("0142");
    {
        Host host(service, "Device");
        QCOMPARE(host.exchange(writeRequest(SimController::RegionGlobal, 0, global)), kAckOk);
        QCOMPARE(host.exchange(writeRequest(SimController::RegionUser, 10, user)), kAckOk);
        // Empty data makes this a write of length 0, so a save. It goes to one region, after both
        // have been written, and must persist the two of them.
        QCOMPARE(host.exchange(writeRequest(savedRegion, savedAddress, QByteArray())), kAckOk);
        QCOMPARE(device.requests().back().kind, Kind::Save);
    }
    device.unplug();
    QVERIFY(device.plug());

    Host host(service, "Device");
    QCOMPARE(host.exchange(readRequest(SimController::RegionGlobal, 0, 1)).mid(14, 1), global);
    QCOMPARE(host.exchange(readRequest(SimController::RegionUser, 10, 2)).mid(14, 2), user);
    // Compares whole regions and not just the written bytes, so a save that disturbed anything
    // else would show.
    for (int region : {int(SimController::RegionGlobal), int(SimController::RegionUser)})
        QCOMPARE(device.persistedMemory(region), device.memory(region));
}

void TestSimController::sendsOwnMessages()
{
    VirtualMidiService service;
    SimController device(service, SimModel::OrvikMini, "Pellin_1");
    QVERIFY(!device.sendNoteOn(0, 60, 100));  // not plugged
    QVERIFY(device.plug());
    Host host(service, "Pellin");

    // Channels count from 0 and go into the low half of the status byte: channel 1 gives 91 for a
    // note-on and 81 for a note-off, channel 15 gives BF for a control change.
    QVERIFY(device.sendNoteOn(1, 60, 100));
    QVERIFY(device.sendNoteOff(1, 60));
    QVERIFY(device.sendControlChange(15, 7, 127));
    QVERIFY(device.sendRaw(hex("F07E7F0601F7")));
    QVERIFY(device.sendDeviceRequest(5, 0x10, 3));
    QCOMPARE(host.next(), hex("913C64"));
    QCOMPARE(host.next(), hex("813C00"));
    QCOMPARE(host.next(), hex("BF077F"));
    QCOMPARE(host.next(), hex("F07E7F0601F7"));
    // The device can ask the host too, with type 0x30 and the usual region, address and length.
    // The checksum is 0xFF less 5 + 0x10 + 3, which is E7. The messages are read back in the order
    // they were sent.
    QCOMPARE(SimController::unpackSysex(host.next()), hex("005930080000 05100000000300 00") + QByteArray(1, char(0xE7)));
}

void TestSimController::refusedPlugKeepsTheError()
{
    VirtualMidiService service;
    SimController device(service, SimModel::Orvik, "ORVIK_1");
    // The failure is set for one call, so the first plug() fails and the second one, on the same
    // device, goes through.
    service.failOn(VirtualMidiService::Call::CreateClient, 1, 1, "no more clients");
    QVERIFY(!device.plug());
    QVERIFY(!device.isPlugged());
    QCOMPARE(device.lastError(), std::string("no more clients"));
    // A refused plug must leave no port behind; a leftover one would show up in these lists, or as
    // a second name after the plug that works.
    QVERIFY(service.sourceNames().empty());
    QVERIFY(service.destinationNames().empty());
    QVERIFY(device.plug());
    QCOMPARE(service.sourceNames(), std::vector<std::string>{"ORVIK"});
}

// No case needs a window, so this main makes a QCoreApplication and the tests run without a
// display.
QTEST_GUILESS_MAIN(TestSimController)
#include "tst_sim_controller.moc"
