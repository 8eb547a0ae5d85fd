/*
 * Checks the packet layer between the host and a simulated controller, first the bytes built for
 * requests and then the handling of replies that arrive damaged. The early tests call static
 * makers, the checksum helpers and the 7-bit packing directly on buffers. The later ones open a
 * SimLink, let its device send a faulty reply or a handmade packet, and look at the return value,
 * the output arguments, the message box and the debug line. Throughout, a packet is 00 59, a type
 * byte, a three-byte length with the low byte first, the payload, and one checksum byte over the
 * payload, so it is 7 bytes longer than its payload.
 */
#include "CUSBConnect.h"
#include "MessageBoxRecord.h"
#include "SimLink.h"

#include <QRegularExpression>
#include <QtTest>

#include <cstring>
#include <functional>

using Fault = SimController::Fault;
using Kind = SimController::RequestKind;

namespace {

// Works the checksum out separately from CUSBConnect, so the tests do not compare its code with
// itself. It is the complement of the low byte of the sum: a read request for 20 global bytes sums
// to 04 + 14 = 18 hex, giving E7. An empty payload gives FF.
unsigned char checksumOf(const QByteArray& payload)
{
    unsigned char sum = 0;
    for (char c : payload)
        sum = static_cast<unsigned char>(sum + static_cast<unsigned char>(c));
    return static_cast<unsigned char>(~sum);
}

// Builds the text expected when the received checksum is the exact inverse of the right one, which
// is how the bad-checksum cases here damage it. With calc E7 the text ends in got=18.
QString checksumText(unsigned char calc)
{
    return QString::asprintf("Checksum error,calc=%.2X, got=%.2X", calc, unsigned(calc ^ 0xFF));
}

// Payload of the controller's reply to a read of the whole global block.
QByteArray readReplyPayload(const QByteArray& memory, unsigned n)
{
    // Region 04 (FLASH_GLOBAL) followed by a four-byte address of 0.
    QByteArray payload = hexBytes("04 00 00 00 00");
    // The length takes three bytes, low byte first, so 20 becomes 14 00 00. The data follows
    // directly, and the caller's packet adds header and checksum around it.
    payload += char(n & 0xFF);
    payload += char((n >> 8) & 0xFF);
    payload += char((n >> 16) & 0xFF);
    return payload + memory.left(int(n));
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data. Because the class is declared in a .cpp file, its moc output has to be included at
// the end.
class TestPackets : public QObject
{
    Q_OBJECT

private slots:
    void makers_data();
    void makers();
    void fullWritePacket();
    void checksums();
    void wireSizes_data();
    void wireSizes();
    void saveMidiData();

    void malformedReplies_data();
    void malformedReplies();
    void acknowledgementChecksumIsNotChecked();
    void deviceRequests_data();
    void deviceRequests();
    void zeroLengthFieldIsRejected_data();
    void zeroLengthFieldIsRejected();
};

// The maker column is the case number in the switch of makers(), so the two lists must be changed
// together.
void TestPackets::makers_data()
{
    QTest::addColumn<int>("maker");
    QTest::addColumn<QByteArray>("expected");
    // A query has no payload: the length is 0 and the checksum is FF, the complement of an empty
    // sum.
    QTest::newRow("name query") << 0 << hexBytes("00 59 11 00 00 00 FF");
    QTest::newRow("read 20 of global at 0") << 1 << hexBytes("00 59 23 08 00 00 04 00 00 00 00 14 00 00 E7");
    // The length field counts region, address, count and data: 1 + 4 + 3 + 1 = 9. The payload sums
    // to 1B hex, hence the closing E4.
    QTest::newRow("write 05 to user at 16") << 2 << hexBytes("00 59 22 09 00 00 05 10 00 00 00 01 00 00 05 E4");
    // A save is sent as a write with a count of 0, so this row and the next expect identical bytes
    // from two different makers.
    QTest::newRow("save user at 0") << 3 << hexBytes("00 59 22 08 00 00 05 00 00 00 00 00 00 00 FA");
    QTest::newRow("empty write user at 0") << 4 << hexBytes("00 59 22 08 00 00 05 00 00 00 00 00 00 00 FA");
    QTest::newRow("ack success") << 5 << hexBytes("00 59 00 01 00 00 00 FF");
    QTest::newRow("ack failure") << 6 << hexBytes("00 59 00 01 00 00 01 FE");
    QTest::newRow("erase user at 0") << 7 << hexBytes("00 59 21 05 00 00 05 00 00 00 00 FA");
    // Distinct bytes in address and length expose any mix-up of byte order. Unlike read and write,
    // this request carries its length in four bytes.
    QTest::newRow("checksum of 0x123456 at 0x01020304")
        << 8 << hexBytes("00 59 24 09 00 00 04 04 03 02 01 56 34 12 00") + char(checksumOf(hexBytes("04 04 03 02 01 56 34 12 00")));
    // The length 7FFFFFFF does not fit the three-byte field; its top byte is dropped and FF FF FF
    // is sent.
    QTest::newRow("read length keeps 24 bits") << 9 << hexBytes("00 59 23 08 00 00 05 00 00 00 00 FF FF FF FD");
}

void TestPackets::makers()
{
    QFETCH(int, maker);
    QFETCH(QByteArray, expected);
    unsigned char buf[64];
    // The filler makes a stray write visible: the last check of this test requires the byte just
    // after the reported length to be CC still.
    std::memset(buf, 0xCC, sizeof buf);
    const unsigned char five = 0x05;
    unsigned n = 0;
    switch (maker) {
    case 0: n = CUSBConnect::make_query_packet(buf, QUERY_DEVICE_INFO); break;
    case 1: n = CUSBConnect::make_flash_read_packet(buf, FLASH_GLOBAL, 0, 20); break;
    case 2: n = CUSBConnect::make_flash_write_packet(buf, FLASH_USER, 16, &five, 1); break;
    // This maker takes the address before the region, the reverse of the other flash makers.
    case 3: n = CUSBConnect::make_falsh_save_0(buf, 0, FLASH_USER); break;
    case 4: n = CUSBConnect::make_flash_write_packet(buf, FLASH_USER, 0, nullptr, 0); break;
    case 5: n = CUSBConnect::make_responds_packet(buf, true); break;
    case 6: n = CUSBConnect::make_responds_packet(buf, false); break;
    case 7: n = CUSBConnect::make_flash_erase_packet(buf, FLASH_USER, 0); break;
    case 8: n = CUSBConnect::make_flash_checksum_packet(buf, FLASH_GLOBAL, 0x01020304, 0x123456); break;
    case 9: n = CUSBConnect::make_flash_read_packet(buf, FLASH_USER, 0, 0x7FFFFFFF); break;
    }
    QCOMPARE(bytesOf(buf, n), expected);
    QCOMPARE(buf[n], static_cast<unsigned char>(0xCC));
}

// Covers a write whose length and count both spill into the second byte, which the short packets
// in makers() do not do.
void TestPackets::fullWritePacket()
{
    const QByteArray data = patternBytes(1024, 3);
    std::vector<unsigned char> buf(2048);
    const unsigned n = CUSBConnect::make_flash_write_packet(
        buf.data(), FLASH_USER, 0x400, reinterpret_cast<const unsigned char*>(data.constData()), 1024);
    // 6 header bytes + 8 bytes of region, address and count + 1024 data bytes + 1 checksum = 1039.
    QCOMPARE(n, 1039u);
    // The length field is 8 + 1024 = 1032, or 408 hex, sent as 08 04 00.
    QCOMPARE(bytesOf(buf.data(), 6), hexBytes("00 59 22 08 04 00"));
    QCOMPARE(bytesOf(buf.data() + 6, 8), hexBytes("05 00 04 00 00 00 04 00"));
    QCOMPARE(bytesOf(buf.data() + 14, 1024), data);
    // The checksum starts at offset 6, so it covers region, address, count and data (8 + 1024
    // bytes) but not the header.
    QCOMPARE(buf[1038], checksumOf(bytesOf(buf.data() + 6, 1032)));
}

void TestPackets::checksums()
{
    MessageBoxRecord boxes;
    ModalCatcher catcher(recordAndAccept(boxes));

    // 256 times FF is FF00 hex; its low byte is 00 and the complement FF. The sum therefore has to
    // wrap at eight bits.
    const QByteArray ones(256, '\xFF');
    unsigned char out[2] = {0, 0};
    unsigned char* p = out;
    CUSBConnect::add_checksum(p, reinterpret_cast<const unsigned char*>(ones.constData()), 256);
    QCOMPARE(out[0], static_cast<unsigned char>(0xFF));
    // add_checksum moves the caller's pointer past the byte it wrote, so the next call continues
    // at out[1].
    QCOMPARE(p, out + 1);
    const unsigned char sumFF[2] = {0xF0, 0x0F};
    CUSBConnect::add_checksum(p, sumFF, 2);
    QCOMPARE(out[1], static_cast<unsigned char>(0x00));
    // With no bytes to sum, nothing is appended and the pointer stays put.
    CUSBConnect::add_checksum(p, sumFF, 0);
    QCOMPARE(p, out + 2);

    QVERIFY(CUSBConnect::verify_checksum(sumFF, 2, 0x00));
    // Over zero bytes any checksum is accepted, here 77 where FF would be computed. A parser must
    // therefore catch a wrong length of 0 by itself, which zeroLengthFieldIsRejected() tests.
    QVERIFY(CUSBConnect::verify_checksum(sumFF, 0, 0x77));
    QCOMPARE(boxes.count, 0);
    const unsigned char one = 0xF5; // checksum 0A
    // A mismatch does more than return false: it raises a message box, so callers that want
    // silence must not get this far.
    QVERIFY(!CUSBConnect::verify_checksum(&one, 1, 0x0B));
    QCOMPARE(boxes.count, 1);
    QCOMPARE(boxes.title, QString("Message"));
    QCOMPARE(boxes.text, QString("Checksum error,calc=0A, got=0B"));
    QCOMPARE(boxes.icon, QMessageBox::Information);
}

// The wire length is 8 bits for every 7 carried, rounded up, plus the F0 and F7 frame bytes. For
// 15 packet bytes that is 120 / 7, rounded up to 18, plus 2 = 20.
void TestPackets::wireSizes_data()
{
    QTest::addColumn<int>("packetLength");
    QTest::addColumn<int>("wireLength");
    QTest::newRow("name query") << 7 << 10;
    QTest::newRow("read request") << 15 << 20;
    QTest::newRow("acknowledgement") << 8 << 12;
    QTest::newRow("name reply") << 34 << 41;
    QTest::newRow("read reply of 20") << 35 << 42;
    QTest::newRow("read reply of 1009") << 1024 << 1173;
    QTest::newRow("write of 1024") << 1039 << 1190;
}

void TestPackets::wireSizes()
{
    QFETCH(int, packetLength);
    QFETCH(int, wireLength);
    const QByteArray packet = patternBytes(packetLength, 1);
    std::vector<unsigned char> out(2048);
    const unsigned n = u8ToMidi(reinterpret_cast<const unsigned char*>(packet.constData()),
                                unsigned(packetLength), out.data());
    QCOMPARE(int(n), wireLength);
    QCOMPARE(out[0], static_cast<unsigned char>(0xF0));
    QCOMPARE(out[n - 1], static_cast<unsigned char>(0xF7));
    // Unpacking with the simulator's own routine shows that the packed bytes still hold the
    // packet, not merely that the size is right.
    QCOMPARE(SimController::unpackSysex(QByteArray(reinterpret_cast<const char*>(out.data()), int(n))), packet);
}

void TestPackets::saveMidiData()
{
    CUSBConnect conn;
    const unsigned char five = 0x05;
    unsigned char out[2048];
    const unsigned n = conn.save_midi_data(FLASH_USER, 16, &five, 1, out);
    QCOMPARE(SimController::unpackSysex(QByteArray(reinterpret_cast<const char*>(out), int(n))),
             hexBytes("00 59 22 09 00 00 05 10 00 00 00 01 00 00 05 E4"));

    // The work buffer takes 985 data bytes; more is refused, nothing written.
    const QByteArray data = patternBytes(986, 2);
    out[0] = 0x11;
    // 985 data bytes and 15 bytes of framing make a packet of 1000, which packs into 1143 bytes
    // plus the two frame bytes.
    QCOMPARE(conn.save_midi_data(FLASH_USER, 0, reinterpret_cast<const unsigned char*>(data.constData()), 985, out),
             2u + (1000u * 8 + 6) / 7);
    // The marker is set again because the successful call before it has written to the buffer;
    // without that, the check for an untouched buffer would mean nothing.
    out[0] = 0x11;
    QCOMPARE(conn.save_midi_data(FLASH_USER, 0, reinterpret_cast<const unsigned char*>(data.constData()), 986, out),
             0u);
    QCOMPARE(out[0], static_cast<unsigned char>(0x11));
}

// One row per way a reply can go wrong, run through the simulated controller.
// Operation: "open" (name query), "read" (the 20-byte global block),
// "write" (one byte), "save", "checksum" (flash_checksum over 20 bytes).
void TestPackets::malformedReplies_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("box");       // expected "Message" text; empty: no box
    QTest::addColumn<QString>("debugLine"); // expected debug output; empty: none

    const QString none;
    // The word "checksum" in the box column is a marker, not the text itself. malformedReplies()
    // replaces it with the message computed from the payload that the device sends.
    QTest::newRow("name: bad checksum") << "open" << int(Fault::BadChecksum) << 0 << "checksum" << none;
    QTest::newRow("name: wrong type") << "open" << int(Fault::WrongType) << 0 << "Cmd type error" << none;
    // For TooShort the value is the number of bytes sent, and 0 means one byte less than the full
    // reply: 33 of 34 here, 7 of 8 for the save acknowledgement.
    QTest::newRow("name: 33 bytes") << "open" << int(Fault::TooShort) << 0 << none << none;
    QTest::newRow("name: length field") << "open" << int(Fault::BadLengthField) << 0 << none << none;
    QTest::newRow("name: no reply") << "open" << int(Fault::NoReply) << 0 << none << none;

    QTest::newRow("read: wrong type") << "read" << int(Fault::WrongType) << 0 << none
                                      << "get_upload_responds::Data type not 0x23!\n";
    // Two bytes end before the type byte at offset 2, so this is reported as a wrong type. The
    // 30-byte reply in the next row has the right type and gets the length message instead.
    QTest::newRow("read: 2 bytes") << "read" << int(Fault::TooShort) << 2 << none
                                   << "get_upload_responds::Data type not 0x23!\n";
    QTest::newRow("read: 30 bytes") << "read" << int(Fault::TooShort) << 30
                                    << "Data length error,need 35 bytes,got 30 bytes" << none;
    QTest::newRow("read: bad checksum") << "read" << int(Fault::BadChecksum) << 0 << "checksum"
                                        << "get_upload_responds::Checksum error!\n";
    // A reply that is intact but has a wrong length field, or names another region, address or
    // length than was asked for, fails without box or debug line.
    QTest::newRow("read: length field") << "read" << int(Fault::BadLengthField) << 0 << none << none;
    QTest::newRow("read: wrong region") << "read" << int(Fault::WrongRegion) << 0 << none << none;
    QTest::newRow("read: wrong address") << "read" << int(Fault::WrongAddress) << 0 << none << none;
    QTest::newRow("read: wrong length") << "read" << int(Fault::WrongLength) << 0 << none << none;
    QTest::newRow("read: refused") << "read" << int(Fault::AckStatus1) << 0 << none
                                   << "get_upload_responds::Data type not 0x23!\n";

    // An acknowledgement is 8 bytes: 7 of framing and one status byte. A wrong length raises a
    // box, while a wrong type or a status of 1 fails silently.
    QTest::newRow("write: ack of 5 bytes") << "write" << int(Fault::TooShort) << 5
                                           << QString::fromUtf8("读取回复码长度错误,需要8字节,收到5字节") << none;
    QTest::newRow("write: ack wrong type") << "write" << int(Fault::WrongType) << 0 << none << none;
    QTest::newRow("write: status 1") << "write" << int(Fault::AckStatus1) << 0 << none << none;
    QTest::newRow("save: status 1") << "save" << int(Fault::AckStatus1) << 0 << none << none;
    QTest::newRow("save: ack of 7 bytes") << "save" << int(Fault::TooShort) << 0
                                          << QString::fromUtf8("读取回复码长度错误,需要8字节,收到7字节") << none;

    QTest::newRow("checksum: bad checksum") << "checksum" << int(Fault::BadChecksum) << 0 << "checksum" << none;
    // A short checksum reply is silent, unlike a short read reply, which raises the length box.
    QTest::newRow("checksum: short") << "checksum" << int(Fault::TooShort) << 0 << none << none;
    QTest::newRow("checksum: wrong type") << "checksum" << int(Fault::WrongType) << 0 << none << none;
    QTest::newRow("checksum: length field") << "checksum" << int(Fault::BadLengthField) << 0 << none << none;
}

// Opens a good link, arms one fault, runs the operation named by the row and requires it to fail
// with just the expected box and debug line, leaving output arguments alone.
void TestPackets::malformedReplies()
{
    QFETCH(QString, operation);
    QFETCH(int, fault);
    QFETCH(int, value);
    QFETCH(QString, box);
    QFETCH(QString, debugLine);

    SimLink link("ORVIK_1");
    const QByteArray global = patternBytes(20, 9);
    link.device.setMemory(SimController::RegionGlobal, global);
    QVERIFY(link.open());
    // The device name is split at the underscore: "ORVIK_1" yields the name ORVIK and the number
    // 1.
    QCOMPARE(link.conn->m_strDeviceName, QString("ORVIK"));
    QCOMPARE(link.conn->m_nDeviceNumber, 1);
    // The device is renamed after the good open, so a failed reopen that took over the new name
    // would show up as PELLIN and 2.
    link.device.setDeviceName("PELLIN_2");
    link.device.setVersion("V1.2");

    const Kind kind = operation == "open"    ? Kind::Query
                      : operation == "read"  ? Kind::Read
                      : operation == "write" ? Kind::Write
                      : operation == "save"  ? Kind::Save
                                             : Kind::Checksum;
    // The fault is added after the first open so that the name query made there is not hit. It has
    // to be spent by one request, because the read at the end of the test must succeed.
    link.device.addFault(Fault(fault), kind, 0, unsigned(value));

    // Rebuilds the payload the device is going to send, since the message quotes its checksum. For
    // the name reply that is 16 bytes of name and 11 of version, 27 in all.
    if (box == "checksum") {
        QByteArray payload;
        if (operation == "open")
            payload = QByteArray("PELLIN_2").leftJustified(16, '\0') + QByteArray("V1.2").leftJustified(11, '\0');
        else if (operation == "read")
            payload = readReplyPayload(global, 20);
        else {
            // The reply carries a plain sum of the data, not complemented, in two bytes with the
            // low byte first. Twenty bytes add up to 5100 at most, so two bytes are enough.
            unsigned sum = 0;
            for (char c : global)
                sum += static_cast<unsigned char>(c);
            payload = hexBytes("04 00 00 00 00 14 00 00 00") + char(sum & 0xFF) + char(sum >> 8);
        }
        box = checksumText(checksumOf(payload));
    }
    // Must be set up before the operation runs. It also acts as a check, since Qt Test fails the
    // test if the announced message never appears.
    if (!debugLine.isEmpty())
        QTest::ignoreMessage(QtDebugMsg, qPrintable(debugLine));

    MessageBoxRecord boxes;
    // Has to be in place before the operation, because a failing parser may raise its box from
    // inside the call.
    ModalCatcher catcher(recordAndAccept(boxes));
    unsigned char buf[32];
    std::memset(buf, 0xEE, sizeof buf);
    const unsigned char five = 5;
    unsigned sum = 0xABCD;
    bool ok = true;

    if (operation == "open") {
        const unsigned port = link.portNumber();
        link.conn->close();
        ok = link.conn->open(port, true);
        // The name of the last good open stays; the pair is left closed.
        QCOMPARE(link.conn->m_strDeviceName, QString("ORVIK"));
        QCOMPARE(link.conn->m_nDeviceNumber, 1);
        // A failed open closes the link again, which is why the final read is skipped for this
        // operation.
        QCOMPARE(link.conn->transferMode(), TRANSFER_CLOSED);
    } else if (operation == "read") {
        ok = link.conn->flash_read(FLASH_GLOBAL, 0, buf, 20, nullptr);
        // A rejected read copies nothing, not even the part that arrived. The buffer is 12 bytes
        // longer than the request, so writes past its end would be seen too.
        QCOMPARE(bytesOf(buf, 32), QByteArray(32, '\xEE'));
    } else if (operation == "write") {
        ok = link.conn->flash_write(FLASH_USER, 16, &five, 1, nullptr);
    } else if (operation == "save") {
        ok = link.conn->flash_save_0(FLASH_USER, 0);
    } else {
        ok = link.conn->flash_checksum(FLASH_GLOBAL, 0, 20, sum);
        // The output keeps its starting value when the reply is rejected.
        QCOMPARE(sum, 0xABCDu);
    }

    QVERIFY(!ok);
    // An empty box column is an expectation as well: the operation must fail without bothering the
    // user.
    if (box.isEmpty()) {
        QCOMPARE(boxes.count, 0);
    } else {
        QCOMPARE(boxes.count, 1);
        QCOMPARE(boxes.title, QString("Message"));
        QCOMPARE(boxes.text, box);
    }
    // A failed exchange leaves the connection usable (except a failed open).
    if (operation != "open")
        QVERIFY(link.conn->flash_read(FLASH_GLOBAL, 0, buf, 20, nullptr));
}

// A write counts as successful although the checksum of its acknowledgement is wrong, and the byte
// does reach the device. Adding such a check to the acknowledgement path would change this
// behaviour.
void TestPackets::acknowledgementChecksumIsNotChecked()
{
    SimLink link;
    QVERIFY(link.open());
    link.device.addFault(Fault::BadChecksum, Kind::Write);
    const unsigned char five = 5;
    QVERIFY(link.conn->flash_write(FLASH_USER, 3, &five, 1, nullptr));
    QCOMPARE(link.device.memory(SimController::RegionUser).at(3), char(5));
}

// Covers requests of type 30 that the device sends unasked. The payload is region 05, address 16
// and length 32, which makes a 15-byte packet with its checksum at offset 14.
void TestPackets::deviceRequests_data()
{
    QTest::addColumn<QByteArray>("packet");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("debugLine");

    const QByteArray payload = hexBytes("05 10 00 00 00 20 00 00");
    const QByteArray good = SimController::makePacket(0x30, payload);
    QByteArray badSum = good;
    // Inverting the checksum matches what checksumText() expects: the payload sums to 35 hex, so
    // calc is CA and got is 35.
    badSum[14] = char(badSum[14] ^ 0xFF);
    QByteArray wrongType = good;
    wrongType[2] = 0x31;
    QTest::newRow("good") << good << true << QString() << QString();
    QTest::newRow("wrong type") << wrongType << false << QString()
                                << "get_upload_responds::Data type not 0x30!\n";
    QTest::newRow("short") << good.left(12) << false << "Data length error,need 15 bytes,got 12 bytes" << QString();
    QTest::newRow("bad checksum") << badSum << false << checksumText(checksumOf(payload))
                                  << "get_upload_responds::Checksum error!\n";
}

// Sends one packet from the device and reads it with getLRequest(), which fills in type, address
// and length only if the packet is accepted.
void TestPackets::deviceRequests()
{
    QFETCH(QByteArray, packet);
    QFETCH(bool, ok);
    QFETCH(QString, box);
    QFETCH(QString, debugLine);

    SimLink link;
    QVERIFY(link.open());
    MessageBoxRecord boxes;
    ModalCatcher catcher(recordAndAccept(boxes));
    if (!debugLine.isEmpty())
        QTest::ignoreMessage(QtDebugMsg, qPrintable(debugLine));

    QVERIFY(link.device.sendPacket(packet));
    // Lets the packet arrive before it is parsed; getLRequest() is given no waiting time, unlike
    // the reply parsers used further down.
    link.settle();
    // These starting values differ from the 05, 16 and 32 in the packet, so the checks below can
    // tell a filled output from an untouched one.
    EFlashType type = FLASH_GLOBAL;
    unsigned addr = 1;
    unsigned len = 2;
    QCOMPARE(link.conn->getLRequest(type, addr, len), ok);
    if (ok) {
        QCOMPARE(type, FLASH_USER);
        QCOMPARE(addr, 16u);
        QCOMPARE(len, 32u);
    } else {
        QCOMPARE(type, FLASH_GLOBAL);
        QCOMPARE(addr, 1u);
        QCOMPARE(len, 2u);
    }
    QCOMPARE(boxes.count, box.isEmpty() ? 0 : 1);
    QCOMPARE(boxes.text, box);
}

// A length field of 0 must not pass a reply off as one with an empty payload,
// whose checksum would then go unchecked.
void TestPackets::zeroLengthFieldIsRejected_data()
{
    QTest::addColumn<QString>("parser");
    QTest::addColumn<QByteArray>("packet");
    // Each row is a complete, valid packet for one parser. The test clears the length field
    // itself, so the packet differs from an accepted one in nothing else.
    QTest::newRow("name reply") << "name"
                                << SimController::makePacket(0x11, QByteArray("ORVIK_1").leftJustified(27, '\0'));
    QTest::newRow("read reply") << "read"
                                << SimController::makePacket(0x23, hexBytes("04 00 00 00 00 14 00 00") + patternBytes(20, 1));
    QTest::newRow("checksum reply") << "checksum"
                                    << SimController::makePacket(0x24, hexBytes("04 00 00 00 00 14 00 00 00 34 12"));
    QTest::newRow("device request") << "request"
                                    << SimController::makePacket(0x30, hexBytes("05 10 00 00 00 20 00 00"));
}

void TestPackets::zeroLengthFieldIsRejected()
{
    QFETCH(QString, parser);
    QFETCH(QByteArray, packet);

    SimLink link;
    QVERIFY(link.open());
    MessageBoxRecord boxes;
    ModalCatcher catcher(recordAndAccept(boxes));

    // 34 bytes is the size of a name reply, 27 of payload and 7 of framing; the read case needs
    // only 20 of them.
    unsigned char data[34];
    EFlashType type = FLASH_GLOBAL;
    unsigned addr = 0, len = 0, sum = 0, got = 0;
    // Gives the outputs known values before each parse, so that leftovers of the accepted packet
    // cannot hide a change made by the rejected one.
    auto reset = [&]() {
        std::memset(data, 0xEE, sizeof data);
        type = FLASH_GLOBAL;
        addr = 1;
        len = 2;
        sum = 3;
        got = 4;
    };
    // Packs the data buffer and the scalar outputs into one byte array, so a single comparison
    // covers them whichever parser ran.
    auto outputs = [&]() {
        return bytesOf(data, sizeof data)
               + QString::asprintf(" %d %u %u %u %u", int(type), addr, len, sum, got).toLatin1();
    };
    // Calls the parser named by the row; a row with any other name ends up at getLRequest(). The
    // results land in the variables captured by reference.
    auto parse = [&]() {
        if (parser == "name")
            return link.conn->get_query_responds(QUERY_DEVICE_INFO, data, 34, got, 200, true);
        if (parser == "read")
            return link.conn->get_upload_responds(data, 20, type, addr, len, 200);
        if (parser == "checksum")
            return link.conn->get_flash_checksum_responds(type, addr, len, sum, 200);
        return link.conn->getLRequest(type, addr, len);
    };

    // As built, the packet is accepted.
    reset();
    // Accepting the intact packet first proves that the later refusal is caused by the length
    // field and not by some other mistake in the row.
    QVERIFY(link.device.sendPacket(packet));
    link.settle();
    QVERIFY(parse());

    QByteArray zeroed = packet;
    // Offsets 3 to 5 hold the length. The payload and its checksum stay in the packet, so its real
    // size no longer agrees with the field.
    zeroed[3] = zeroed[4] = zeroed[5] = '\0';
    reset();
    const QByteArray before = outputs();
    QVERIFY(link.device.sendPacket(zeroed));
    link.settle();
    QVERIFY(!parse());
    QCOMPARE(outputs(), before);
    // The refusal is silent, so it does not come from the checksum comparison, which would have
    // raised a box.
    QCOMPARE(boxes.count, 0);
}

QTEST_MAIN(TestPackets)
#include "tst_link_packets.moc"
