/*
 * Pins the shared lookup tables (device list, controller names, note names, MIDI message map) to
 * literal values. Qt Test runs a slot's _data function first and then the slot once per row,
 * handing over the columns through QFETCH. The array tests compare the size before they index,
 * because a failed QCOMPARE returns from the slot, so a table that has shrunk is reported and not
 * read past its end. The controller and note rows are samples, so an entry without a row can
 * change unnoticed.
 */
#include "Defines.h"

#include <QtTest>

class TestTables : public QObject
{
    Q_OBJECT

private slots:
    void deviceRows_data();
    void deviceRows();
    void ccNames_data();
    void ccNames();
    void noteNames_data();
    void noteNames();
    void midiMessages_data();
    void midiMessages();
    void midiMessageMapHasOnlyChannelMessages();
};

void TestTables::deviceRows_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("picture");
    QTest::newRow("orvik") << 0 << "ORVIK" << ":/Resources/Pic/Orvik.png";
    // Rows 0 and 1 differ in name but share one picture, so the picture cannot tell these two
    // devices apart.
    QTest::newRow("orvikv2") << 1 << "ORVIKV2" << ":/Resources/Pic/Orvik.png";
    QTest::newRow("pellin") << 2 << "Pellin" << ":/Resources/Pic/OrvikMini.png";
}

void TestTables::deviceRows()
{
    QFETCH(int, row);
    QFETCH(QString, name);
    QFETCH(QString, picture);
    QCOMPARE(s_arrDevice.size(), size_t(3));
    const DeviceInfo& info = s_arrDevice[row];
    QCOMPARE(info.strName, name);
    QCOMPARE(info.strPic, picture);
    // These three values are the same for each device, so they are compared here and have no
    // column.
    QCOMPARE(info.nReserved, 1024);
    QCOMPARE(info.nInPort, 0);
    QCOMPARE(info.nOutPort, 0);
}

// Most rows sit where a run of names starts or ends: 16 and 19 bound the first General Purpose
// group, 20 and 31 the undefined run after it. A table shifted by one entry fails at such edges.
void TestTables::ccNames_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("name");
    QTest::newRow("0") << 0 << "Bank Select MSB";
    QTest::newRow("3 undefined") << 3 << "Undefined";
    QTest::newRow("7") << 7 << "Channel Volume MSB";
    QTest::newRow("12 no blank") << 12 << "Effect Control 1MSB";
    QTest::newRow("13") << 13 << "Effect Control 2 MSB";
    QTest::newRow("16") << 16 << "General Purpose 1 MSB";
    QTest::newRow("19") << 19 << "General Purpose 4 MSB";
    QTest::newRow("20") << 20 << "Undefined";
    QTest::newRow("31") << 31 << "Undefined";
    QTest::newRow("32") << 32 << "Bank Select LSB";
    QTest::newRow("44 blank") << 44 << "Effect Control 1 LSB";
    QTest::newRow("51") << 51 << "General Purpose 4 LSB";
    QTest::newRow("63") << 63 << "Undefined";
    QTest::newRow("64") << 64 << "Sustain Pedal On/Off";
    QTest::newRow("69") << 69 << "Hold 2";
    QTest::newRow("78") << 78 << "Vibrato Delay";
    QTest::newRow("79") << 79 << "Undefined";
    QTest::newRow("80") << 80 << "General Purpose 5";
    QTest::newRow("83") << 83 << "General Purpose 8";
    QTest::newRow("84") << 84 << "Portamento Control";
    QTest::newRow("88") << 88 << "High Res. Velocity";
    QTest::newRow("90") << 90 << "Undefined";
    QTest::newRow("91") << 91 << "Effect 1 Depth";
    QTest::newRow("95") << 95 << "Effect 5 Depth";
    QTest::newRow("98") << 98 << "NRPN LSB";
    QTest::newRow("101") << 101 << "RPN MSB";
    QTest::newRow("102") << 102 << "Undefined";
    QTest::newRow("119") << 119 << "Undefined";
    QTest::newRow("120") << 120 << "All Sound Off";
    QTest::newRow("122") << 122 << "Local Control On/Off";
    QTest::newRow("127") << 127 << "Poly Mode On";
}

void TestTables::ccNames()
{
    QFETCH(int, number);
    QFETCH(QString, name);
    QCOMPARE(s_arrCcName.size(), size_t(128));
    QCOMPARE(s_arrCcName[number], name);
}

void TestTables::noteNames_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("name");
    // The octave is number / 12 - 1 and the remainder picks the note: 60 / 12 - 1 = 4 with
    // remainder 0 gives C (4), and 127 gives 10 - 1 = 9 with remainder 7, G (9).
    QTest::newRow("0") << 0 << "C (-1)";
    QTest::newRow("1") << 1 << "C# (-1)";
    QTest::newRow("11") << 11 << "B (-1)";
    QTest::newRow("12") << 12 << "C (0)";
    QTest::newRow("60") << 60 << "C (4)";
    QTest::newRow("69") << 69 << "A (4)";
    QTest::newRow("115") << 115 << "G (8)";
    QTest::newRow("116") << 116 << "G# (8)";
    QTest::newRow("119") << 119 << "B (8)";
    QTest::newRow("120") << 120 << "C (9)";
    QTest::newRow("127") << 127 << "G (9)";
}

void TestTables::noteNames()
{
    QFETCH(int, number);
    QFETCH(QString, name);
    QCOMPARE(s_arrNoteName.size(), size_t(128));
    QCOMPARE(s_arrNoteName[number], name);
}

void TestTables::midiMessages_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("length");
    // The length counts the status byte too: 3 is status plus two data bytes, 2 is status plus
    // one.
    QTest::newRow("note off") << 0x80 << "#ff0000" << "Note OFF" << 3;
    QTest::newRow("note on") << 0x90 << "#00ff00" << "Note ON" << 3;
    QTest::newRow("poly at") << 0xA0 << "#0f0fff" << "Poly Aftertouch" << 3;
    QTest::newRow("cc") << 0xB0 << "#ff00f0" << "Control/Mode Change" << 3;
    QTest::newRow("program") << 0xC0 << "#00ffff" << "Program Change" << 2;
    QTest::newRow("channel at") << 0xD0 << "#ff00ff" << "Channel Aftertouch" << 2;
    QTest::newRow("pitch bend") << 0xE0 << "#ffff00" << "Pitch Bend" << 3;
}

void TestTables::midiMessages()
{
    QFETCH(int, status);
    QFETCH(QString, colour);
    QFETCH(QString, name);
    QFETCH(int, length);
    const auto it = s_mapMidiMsg.constFind(status);
    // Must come before the iterator is used, since dereferencing the end iterator is undefined.
    QVERIFY(it != s_mapMidiMsg.constEnd());
    QCOMPARE(it->strColor, colour);
    QCOMPARE(it->strName, name);
    QCOMPARE(it->nLen, length);
}

void TestTables::midiMessageMapHasOnlyChannelMessages()
{
    // Seven entries match the seven rows of midiMessages_data, so together the two tests leave no
    // room for a further key.
    QCOMPARE(s_mapMidiMsg.size(), 7);
    QVERIFY(!s_mapMidiMsg.contains(0xF0));
    // Keys carry channel 0 only. A status of 0x91 is found only once its channel is cleared: 0x91
    // & 0xF0 = 0x90.
    QVERIFY(!s_mapMidiMsg.contains(0x91));
    QVERIFY(!s_mapMidiMsg.contains(0x00));
}

QTEST_APPLESS_MAIN(TestTables)
#include "tst_common_tables.moc"
