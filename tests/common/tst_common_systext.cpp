/*
 * Checks the conversion between a message, held as a length and 64 data bytes, and the hex text
 * that shows it. Towards text, each byte becomes two upper-case digits and a blank. Back from
 * text, white space is removed, at most 64 characters are read in pairs, and pairs that are not
 * hex are skipped. The two directions are therefore not symmetric: 64 bytes can be shown, but only
 * 32 can be read back, which the last test pins down.
 */
#include "SysText.h"

#include <QtTest>

#include <cstring>

namespace
{
// The length is set independently of the bytes given, so a row can claim more bytes than it
// supplies. Those not supplied are zero.
t_sys makeSys(int len, const QByteArray& bytes)
{
    t_sys s;
    std::memset(&s, 0, sizeof(s));
    s.len = static_cast<uint8_t>(len);
    std::memcpy(s.data, bytes.constData(), static_cast<size_t>(qMin(bytes.size(), 64)));
    return s;
}

// Neighbouring bytes differ by 7 and no value repeats within 64 bytes, so a shifted or swapped
// byte shows up.
QByteArray ramp(int n)
{
    QByteArray bytes;
    for (int i = 0; i < n; ++i)
        bytes.append(static_cast<char>(i * 7 + 3));
    return bytes;
}

QString textOf(const QByteArray& bytes)
{
    QString text;
    // Without the cast, a char above 0x7F could be negative and print as eight digits, such as
    // FFFFFFF0.
    for (char c : bytes)
        text += QString::asprintf("%02X ", static_cast<unsigned char>(c));
    return text;
}
}

class TestSysText : public QObject
{
    Q_OBJECT

private slots:
    void toText_data();
    void toText();
    void fromText_data();
    void fromText();
    void longMessageRoundTripKeeps32Bytes();
};

void TestSysText::toText_data()
{
    QTest::addColumn<int>("len");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << 0 << QByteArray::fromHex("F007F7") << "";
    QTest::newRow("three") << 3 << QByteArray::fromHex("F007F7") << "F0 07 F7 ";
    QTest::newRow("zero and ten") << 2 << QByteArray::fromHex("000A") << "00 0A ";
    QTest::newRow("past the bytes set") << 4 << QByteArray::fromHex("AB") << "AB 00 00 00 ";
    QTest::newRow("64 bytes") << 64 << ramp(64) << textOf(ramp(64));
    // A length above 64 must not read beyond the data array.
    QTest::newRow("len 200 shows 64") << 200 << ramp(64) << textOf(ramp(64));
}

void TestSysText::toText()
{
    QFETCH(int, len);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    const QString shown = midiCodeToQString(makeSys(len, bytes));
    QCOMPARE(shown, text);
    QCOMPARE(shown.size(), qMin(len, 64) * 3);
}

void TestSysText::fromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << "" << QByteArray();
    QTest::newRow("blanks only") << "   \t " << QByteArray();
    // Five digits make the bytes F0 and 7F; the last 7 has no partner and is dropped.
    QTest::newRow("lower case, odd digit dropped") << "f07f7" << QByteArray::fromHex("F07F");
    QTest::newRow("spaced") << "F0 01 02 03 04 05 06 07 F7" << QByteArray::fromHex("F001020304050607F7");
    QTest::newRow("line breaks and tabs") << "F0\n01\t02\r\n03\v04\f05 06\t\t07\nF7"
                                          << QByteArray::fromHex("F001020304050607F7");
    QTest::newRow("blank inside a pair") << "F 0" << QByteArray::fromHex("F0");
    // The pair "0x" is not hex and is skipped as a whole, leaving "12".
    QTest::newRow("0x prefix drops the 0") << "0x12" << QByteArray::fromHex("12");
    QTest::newRow("G drops pending") << "1G23" << QByteArray::fromHex("23");
    QTest::newRow("G after a pair") << "12 3G 45" << QByteArray::fromHex("1245");
    // QChar::isSpace accepts this character and those of the next three rows, so it cannot stand
    // in for the narrower rule expected here. The character stays, spoils its pair with the 1, and
    // only "23" is left.
    QTest::newRow("no-break space is not white space") << QString("1") + QChar(0x00A0) + "23"
                                                       << QByteArray::fromHex("23");
    QTest::newRow("U+0085 is not white space") << QString("1") + QChar(0x0085) + "2" << QByteArray();
    QTest::newRow("U+2028 is not white space") << QString("1") + QChar(0x2028) + "2" << QByteArray();
    QTest::newRow("U+2029 is not white space") << QString("1") + QChar(0x2029) + "2" << QByteArray();
    QTest::newRow("lone high surrogate, blanks still go") << QString(QChar(0xD800)) + "1 2" << QByteArray::fromHex("12");
    QTest::newRow("lone low surrogate, blanks still go") << QString("1\t2") + QChar(0xDC00) << QByteArray::fromHex("12");
    QTest::newRow("U+0000 as first digit") << QString("1") + QChar(0) + "23" << QByteArray::fromHex("23");
    // A zero character does not end the text: it is dropped, and the pair after it is still read.
    QTest::newRow("U+0000 as second digit") << QString("12") + QChar(0) + "34" << QByteArray::fromHex("1234");
    QTest::newRow("U+0000 breaks a pair") << QString("1") + QChar(0) + "2" << QByteArray();
    QTest::newRow("200 digits read 64") << QString(200, 'A') << QByteArray(32, char(0xAA));
    // Of the 80 digits left without blanks, the first 64 give 32 bytes.
    QTest::newRow("64 counted after blanks go") << QString("12 ").repeated(40) << QByteArray(32, char(0x12));
    // The 64 characters end after the 2, so the last pair is "12" and "345" is ignored.
    QTest::newRow("cut splits a pair") << QString(63, '1') + "2345" << QByteArray(31, char(0x11)) + char(0x12);
}

void TestSysText::fromText()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);

    t_sys target;
    // The filling reveals any data byte the conversion leaves unset, since all bytes after the
    // message must be zero.
    std::memset(&target, 0xEE, sizeof(target));
    qStringToMidiCode(text, &target);

    QCOMPARE(int(target.len), bytes.size());
    QByteArray expected = bytes;
    expected.append(QByteArray(64 - bytes.size(), '\0'));
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(target.data), 64), expected);
}

// The 64 bytes become 128 digits, of which the first 64 are read back. Converting a long message
// to text and back therefore loses its second half.
void TestSysText::longMessageRoundTripKeeps32Bytes()
{
    const t_sys device = makeSys(64, ramp(64));
    t_sys edited;
    qStringToMidiCode(midiCodeToQString(device), &edited);
    QCOMPARE(int(edited.len), 32);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(edited.data), 32), ramp(32));
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(edited.data) + 32, 32), QByteArray(32, '\0'));
}

QTEST_APPLESS_MAIN(TestSysText)
#include "tst_common_systext.moc"
