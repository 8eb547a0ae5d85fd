// Device names, labels, bit splitting and the byte, number and text conversions.
#include "Ulbo.h"

#include <QLabel>
#include <QtTest>

#include <cstring>

// Qt Test pairs the slots by name: a slot ending in _data fills a table, and the slot without the
// suffix runs once per row, so a renamed test needs its table renamed too.
class TestConvert : public QObject
{
    Q_OBJECT

private slots:
    void compDeviceName_data();
    void compDeviceName();
    void isKarvoDevice_data();
    void isKarvoDevice();
    void labels_data();
    void labels();
    void bit8ToBitN_data();
    void bit8ToBitN();
    void checksums_data();
    void checksums();
    void versions_data();
    void versions();
    void utf8Buffers();
};

// The result is the index of a whole-name match that ignores case, or -1. A suffix or a trailing
// blank is enough to miss: "Pellin_3" gives -1 here, though isKarvoDevice accepts it.
void TestConvert::compDeviceName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("row");
    QTest::newRow("lower case orvik") << "orvik" << 0;
    QTest::newRow("ORVIK") << "ORVIK" << 0;
    QTest::newRow("ORVIKV2") << "ORVIKV2" << 1;
    QTest::newRow("mixed case v2") << "OrvikV2" << 1;
    QTest::newRow("PELLIN") << "PELLIN" << 2;
    QTest::newRow("with number") << "Pellin_3" << -1;
    QTest::newRow("trailing blank") << "ORVIK " << -1;
    QTest::newRow("empty") << "" << -1;
}

void TestConvert::compDeviceName()
{
    QFETCH(QString, name);
    QFETCH(int, row);
    QCOMPARE(Ulbo::CompDeviceName(name), row);
}

// Here a known name may sit anywhere in the text, in either case, but must be complete: "my
// orvik_1" passes, while "Pelli" is too short to contain one.
void TestConvert::isKarvoDevice_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("known");
    QTest::newRow("with number") << "Pellin_3" << true;
    QTest::newRow("inside lower case") << "my orvik_1" << true;
    QTest::newRow("part of a name") << "Pelli" << false;
    QTest::newRow("empty") << "" << false;
}

void TestConvert::isKarvoDevice()
{
    QFETCH(QString, name);
    QFETCH(bool, known);
    QCOMPARE(Ulbo::IsKarvoDevice(name), known);
}

void TestConvert::labels_data()
{
    QTest::addColumn<bool>("note");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("text");
    QTest::newRow("cc 7") << false << 7 << "Channel Volume MSB";
    QTest::newRow("cc 127") << false << 127 << "Poly Mode On";
    QTest::newRow("cc 128 clears") << false << 128 << "";
    QTest::newRow("cc 255 clears") << false << 255 << "";
    // The octave is number / 12 - 1, so note 60 gives 5 - 1 = 4 and note 0 gives -1.
    QTest::newRow("note 60") << true << 60 << "C (4)";
    QTest::newRow("note 0") << true << 0 << "C (-1)";
    QTest::newRow("note 200 clears") << true << 200 << "";
}

void TestConvert::labels()
{
    QFETCH(bool, note);
    QFETCH(int, number);
    QFETCH(QString, text);
    // The label starts with text so that the clearing rows can tell a label that was emptied from
    // one left untouched.
    QLabel label("stale");
    if (note)
        Ulbo::setOctaveStr(&label, static_cast<unsigned char>(number));
    else
        Ulbo::setCcStr(&label, static_cast<unsigned char>(number));
    QCOMPARE(label.text(), text);
}

// The top n bits go to the first output byte and the other 8 - n to the second, both shifted down
// to bit 0. For 0xAB, n = 4 gives 0xA and 0xB; n = 0 and n = 8 put the whole byte on one side and
// 0 on the other.
void TestConvert::bit8ToBitN_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("high");
    QTest::addColumn<int>("low");
    QTest::newRow("flag set") << 0x85 << 1 << 1 << 5;
    QTest::newRow("flag clear") << 0x7F << 1 << 0 << 127;
    QTest::newRow("all set") << 0xFF << 1 << 1 << 127;
    QTest::newRow("n 0") << 0xAB << 0 << 0 << 0xAB;
    QTest::newRow("n 4") << 0xAB << 4 << 0xA << 0xB;
    QTest::newRow("n 8") << 0xAB << 8 << 0xAB << 0;
}

void TestConvert::bit8ToBitN()
{
    QFETCH(int, value);
    QFETCH(int, n);
    QFETCH(int, high);
    QFETCH(int, low);
    // No row expects 0xEE, so an output byte that was never written fails the comparison.
    unsigned char out[2] = { 0xEE, 0xEE };
    Ulbo::bit8ToBitN(static_cast<unsigned char>(value), static_cast<unsigned char>(n), out);
    QCOMPARE(int(out[0]), high);
    QCOMPARE(int(out[1]), low);
}

void TestConvert::checksums_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("length");
    QTest::addColumn<quint32>("byteSum");
    QTest::addColumn<quint32>("wordSum");
    // The data holds a byte although the length is 0 or negative, so a sum that read it would not
    // be 0.
    QTest::newRow("empty") << QByteArray::fromHex("FF") << 0 << 0u << 0u;
    QTest::newRow("negative length") << QByteArray::fromHex("FF") << -3 << 0u << 0u;
    // Words are summed low byte first: 0x0201 + 0x0403 = 0x0604. An odd last byte counts as a word
    // with a zero high byte: 0x0201 + 0x03 = 0x0204.
    QTest::newRow("even") << QByteArray::fromHex("01020304") << 4 << 10u << 0x0604u;
    QTest::newRow("odd last byte is a low byte") << QByteArray::fromHex("010203") << 3 << 6u << 0x0204u;
    QTest::newRow("carries beyond a byte") << QByteArray::fromHex("FFFFFFFF") << 4 << 0x3FCu << 0x1FFFEu;
}

void TestConvert::checksums()
{
    QFETCH(QByteArray, data);
    QFETCH(int, length);
    QFETCH(quint32, byteSum);
    QFETCH(quint32, wordSum);
    // Exactly length bytes on the heap, so reading past them would show under ASan.
    std::vector<unsigned char> bytes(data.begin(), data.begin() + qMax(0, length));
    // An empty vector's data() may be null, so the rows without bytes to sum pass the row's own
    // buffer instead.
    unsigned char* p = bytes.empty() ? reinterpret_cast<unsigned char*>(data.data()) : bytes.data();
    QCOMPARE(Ulbo::GetChecksumByByte(p, length), byteSum);
    QCOMPARE(Ulbo::GetChecksumByWord(p, length), wordSum);
}

void TestConvert::versions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint32>("version");
    QTest::addColumn<bool>("roundTrip");
    // Each part takes one byte, the first one highest: 10.0.255 becomes 0x0A, 0x00, 0xFF.
    QTest::newRow("1.2.3") << "1.2.3" << 0x010203u << true;
    QTest::newRow("10.0.255") << "10.0.255" << 0x0A00FFu << true;
    // An empty or non-numeric part counts as 0 and leaves the others in place. The number no
    // longer tells how that part was written, so these rows skip the way back.
    QTest::newRow("empty part") << "1..3" << 0x010003u << false;
    QTest::newRow("not a number") << "x.2.3" << 0x000203u << false;
}

void TestConvert::versions()
{
    QFETCH(QString, text);
    QFETCH(quint32, version);
    QFETCH(bool, roundTrip);
    QCOMPARE(Ulbo::convert_str_to_version(text), version);
    if (roundTrip)
        QCOMPARE(Ulbo::convert_version_to_str(version), text);
}

void TestConvert::utf8Buffers()
{
    // A NUL ends the string before the given length does; without one, as in noNul, the length is
    // the limit. It counts bytes, so the two-byte é and x make 3.
    unsigned char withNul[] = { 'a', 'b', 'c', 0, 'd', 'e' };
    QCOMPARE(Ulbo::getStringByU8Array(withNul, 6), QString("abc"));
    unsigned char noNul[] = { 0xC3, 0xA9, 'x' };   // "éx" without a terminator
    QCOMPARE(Ulbo::getStringByU8Array(noNul, 3), QString::fromUtf8("\xC3\xA9x"));

    // This conversion writes to its input: the last byte is overwritten with the terminator, so
    // "d" is lost from both the result and the caller's array.
    unsigned char name[] = { 'a', 'b', 'c', 'd' };
    QCOMPARE(Ulbo::u8PToQString(name, 4), QString("abc"));
    QCOMPARE(int(name[3]), 0);

    char buffer[8];
    // The 0x55 filling shows where writing stopped: three bytes of text, one NUL, and the fifth
    // byte still 0x55.
    std::memset(buffer, 0x55, sizeof(buffer));
    Ulbo::QStringToU8(QString::fromUtf8("\xC3\xA9z"), buffer, 8);
    QCOMPARE(QByteArray(buffer, 5), QByteArray("\xC3\xA9z\0\x55", 5));

    std::memset(buffer, 0x55, sizeof(buffer));
    // Text that fills the given size is cut there and gets no terminator: "abc" takes the 3 bytes
    // and the next one stays 0x55. A reader of such a buffer must go by its size.
    Ulbo::QStringToU8("abcdef", buffer, 3);
    QCOMPARE(QByteArray(buffer, 4), QByteArray("abc\x55"));
}

// The label tests create a QLabel, which needs the QApplication that this macro sets up in a
// widgets program.
QTEST_MAIN(TestConvert)
#include "tst_common_convert.moc"
