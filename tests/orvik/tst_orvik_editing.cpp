// Editing the 25-key keyboard against a simulated device: what construction,
// every control and every redraw write to the device's memory.

#include "ComboLists.h"
#include "OrvikBench.h"
#include "FormTheme.h"
#include "SwitchButton.h"
#include "StyleSheet.h"
#include "SysText.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QImage>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextEdit>

namespace
{
// "m_cbScale" names a form widget, "pod2.cbType" a widget of a built row.
QWidget* control(OrvikDlg* e, const QString& key)
{
    // The pattern splits a row key into prefix, index and field: "pod2.cbType" gives "pod", "2"
    // and "cbType". Being static, it is compiled once for all the data rows.
    static const QRegularExpression rowKey("^(pod|knob|ppr|key)(\\d+)\\.(\\w+)$");
    const QRegularExpressionMatch m = rowKey.match(key);
    // A key without a row prefix is looked up by object name. A name that matches nothing yields
    // null, which controlWritesExactlyItsField() reports before it uses the widget.
    if (!m.hasMatch())
        return e->findChild<QWidget*>(key);
    // Indexes count from 0, so "key24" is the last of the 25 keys. They go straight to
    // QList::at(), which requires an index inside the list.
    const int i = m.captured(2).toInt();
    const QString f = m.captured(3);
    if (m.captured(1) == "pod")
    {
        const PodWidgets& r = e->m_listPod.at(i);
        const QMap<QString, QWidget*> w{{"cbType", r.cbType}, {"cbChannel", r.cbChannel}, {"sbValue1", r.sbValue1},
                                        {"sbValue2", r.sbValue2}, {"sbValue3", r.sbValue3}, {"btnColor", r.btnColor}};
        // QMap::value() gives a null pointer for a field that is not in the map, so a misspelt
        // field fails like an unknown form widget.
        return w.value(f);
    }
    if (m.captured(1) == "knob")
    {
        const KnobWidgets& r = e->m_listKnob.at(i);
        const QMap<QString, QWidget*> w{{"cbType", r.cbType}, {"cbSpeed", r.cbSpeed}, {"cbChannel", r.cbChannel},
                                        {"sbCc", r.sbCc}, {"sbMin", r.sbMin}, {"sbMax", r.sbMax}};
        return w.value(f);
    }
    if (m.captured(1) == "ppr")
    {
        const PprWidgets& r = e->m_listPpr.at(i);
        const QMap<QString, QWidget*> w{{"cbMode", r.cbMode}, {"cbChannel", r.cbChannel}, {"sbCc", r.sbCc},
                                        {"sbValue1", r.sbValue1}, {"sbValue2", r.sbValue2}, {"teSysEx", r.teSysEx}};
        return w.value(f);
    }
    // The pattern admits four prefixes and three are handled above, so only "key" gets here.
    const KeyPodWidgets& r = e->m_listKeyPod.at(i);
    const QMap<QString, QWidget*> w{{"sbNote", r.sbNote}, {"btnOnOff", r.btnOnOff}};
    return w.value(f);
}

// Changes a control the way a user would.
void act(QWidget* w, const QVariant& value)
{
    // The combo and spin setters signal only when the value really changes, so a test has to pass
    // a value different from the one shown, or no write follows. The two button kinds ignore the
    // value and just toggle, which is why their data rows carry an empty QVariant.
    if (auto* cb = qobject_cast<QComboBox*>(w))
        cb->setCurrentIndex(value.toInt());
    else if (auto* sb = qobject_cast<QSpinBox*>(w))
        sb->setValue(value.toInt());
    else if (auto* te = qobject_cast<QTextEdit*>(w))
        te->setPlainText(value.toString());
    else if (auto* btn = qobject_cast<QPushButton*>(w))
        btn->click();
    else if (qobject_cast<SwitchButton*>(w))
        QTest::mouseClick(w, Qt::LeftButton);
    else
        QFAIL("unknown control");
}

// Builds the whole 65-byte message record as the device stores it: one length byte, then 64 data
// bytes. "F07FF7" becomes 03 F0 7F F7 followed by 61 zero bytes. The text must decode to no more
// than 64 bytes.
QByteArray sysBytes(const char* data)
{
    t_sys s;
    // The unused tail has to be zero because the tests compare the full record, not just the bytes
    // that the length covers.
    std::memset(&s, 0, sizeof(s));
    const QByteArray d = hex(data);
    s.len = static_cast<uint8_t>(d.size());
    std::memcpy(s.data, d.constData(), d.size());
    return bytesOf(s);
}

// Takes the memory by value, so the caller's snapshot stays as it was. As many bytes are replaced
// as are put in, so everything behind the address keeps its place and the result can be compared
// with the whole device block.
QByteArray replaced(QByteArray memory, int address, const QByteArray& bytes)
{
    memory.replace(address, bytes.size(), bytes);
    return memory;
}

// The device's global block and user block with a few bytes changed.
t_glob globWith(std::function<void(t_glob&)> change)
{
    t_glob g = deviceGlob();
    change(g);
    return g;
}

QByteArray userWith(std::function<void(t_user_config*)> change)
{
    // Holds all eight presets back to back, 474 bytes each, so after the cast below u[1] starts at
    // byte 474 and u[7] at byte 3318. The non-const data() detaches the array, so a change stays
    // in this copy.
    QByteArray u = deviceUser();
    change(reinterpret_cast<t_user_config*>(u.data()));
    return u;
}
}

// Each test builds its own OrvikBench, so no device state passes from one to the next. Qt Test
// runs a slot ending in _data first and then calls the slot of the same name once per row, which
// fetches its columns by name.
class TestOrvikEditing : public QObject
{
    Q_OBJECT

private slots:
    void constructionWritesNothing_data();
    void constructionWritesNothing();
    void formStartsAsDrawn();
    void comboListsWaitUntilOpened();
    void rowsWaitForTheirPage_data();
    void rowsWaitForTheirPage();
    void themeFromApplicationSheet();
    void controlWritesExactlyItsField_data();
    void controlWritesExactlyItsField();
    void customMessageWritesOnlyWhenParsedBytesChange();
    void choosingPresetWritesPresetByteAndRedraws();
    void redrawWritesNothing_data();
    void redrawWritesNothing();
    void byteOutsideComboItemsStaysUntouched();
    void presetByteAboveSevenCountsAsSeven();
    void longCustomMessageShownInFullAndCutOnlyWhenEdited();
    void failedWriteShowsMessageOnce_data();
    void failedWriteShowsMessageOnce();
    void rowCaptionsFollowType();
};

void TestOrvikEditing::constructionWritesNothing_data()
{
    QTest::addColumn<QByteArray>("glob");
    QTest::addColumn<QByteArray>("user");

    QTest::newRow("factory presets") << bytesOf(deviceGlob()) << deviceUser();
    // Values no widget can show: clamped spins, combos without an item, a
    // message longer than the text form carries, a preset beyond the eighth.
    QTest::newRow("values outside the widgets")
        << bytesOf(globWith([](t_glob& g) {
               // A preset byte of 9 is shown as the eighth preset, so the odd user values below go
               // into u[7], the record that the widgets then display.
               g.preset = 9;
               // The tempo box starts at 30 and the gate box at 20, so both boxes must show
               // something other than the stored value. That is the case in which a careless
               // redraw would write the clamped number back.
               g.tempo = 20;
               g.gate = 5;
               g.scaleRoot = 0x20;
               g.arpMode = 30;
           }))
        << userWith([](t_user_config* u) {
               u[7].keybed.octave = 5;
               u[7].pads[0].type = 9;
               // The record has room for 64 data bytes, so a length of 200 also checks that
               // reading and showing the message stop at the end of the array.
               u[7].knobs[3].cc = 200;
               u[7].transport[2].sys.len = 200;
               std::memset(u[7].transport[2].sys.data, 0x42, 64);
           });
}

void TestOrvikEditing::constructionWritesNothing()
{
    QFETCH(QByteArray, glob);
    QFETCH(QByteArray, user);
    // The columns carry raw bytes, which keeps them comparable with the device memory; the bench
    // needs the struct, so the bytes are copied into one.
    t_glob g;
    std::memcpy(&g, glob.constData(), sizeof(g));
    OrvikBench bench(g, user);
    bench.open();

    // The 3,792 bytes are eight presets of 474 bytes.
    QCOMPARE(bench.construction.size(), std::size_t(5));  // 20 bytes, then 3,792 in four blocks
    for (const Req& r : bench.construction)
        QCOMPARE(int(r.kind), int(Kind::Read));
    QCOMPARE(bench.glob(), glob);
    QCOMPARE(bench.user(), user);
    // The images hold what the device holds, clamped widgets or not.
    QCOMPARE(bench.imageGlob(), glob);
    // The images must equal the device byte for byte. If an image took its value from a clamped
    // widget, a later comparison with the device would see a difference that nobody made.
    QCOMPARE(bench.imageUser(), user);

    bench.poll();  // nothing changed on the device: nothing to redraw or write
    QCOMPARE(bench.writes().size(), std::size_t(0));
    QCOMPARE(bench.imageUser(), user);
}

void TestOrvikEditing::formStartsAsDrawn()
{
    OrvikBench bench;
    OrvikDlg* e = bench.open();

    QCOMPARE(e->objectName(), QString("Orvik"));
    QCOMPARE(e->windowTitle(), QString("Orvik"));
    QCOMPARE(e->size(), QSize(1370, 780));
    // Equal minimum and maximum sizes mean that the window cannot be resized.
    QCOMPARE(e->minimumSize(), e->maximumSize());
    QCOMPARE(e->ui.m_tabGlob->tabText(e->ui.m_tabGlob->currentIndex()), QString("Arp"));
    QCOMPARE(e->ui.m_tabAlone->tabText(e->ui.m_tabAlone->currentIndex()), QString("Pad 1-4"));
    QVERIFY(e->ui.m_midiCodeView->isReadOnly());
    QCOMPARE(e->ui.m_midiCodeView->maximumBlockCount(), 100);

    // The spin box ranges.
    QCOMPARE(e->ui.m_sbGate->minimum(), 20);
    QCOMPARE(e->ui.m_sbGate->maximum(), 100);
    QCOMPARE(e->ui.m_sbTempo->maximum(), 300);
    QCOMPARE(e->ui.m_sbKeybedOctave->minimum(), -3);
    QCOMPARE(e->ui.m_sbKeybedTranspose->maximum(), 12);
    QCOMPARE(e->ui.m_sbPitchdet->minimum(), 1);
    QCOMPARE(e->ui.m_sbMpModCC->maximum(), 127);

    // Preset 2 of the device is shown.
    QCOMPARE(e->ui.m_cbPreset->currentText(), QString("2"));
    // The list starts with OFF, so "E" is item 5 and stands for a stored root of 4, counted from C
    // as 0.
    QCOMPARE(e->ui.m_cbScale->currentText(), QString("E"));
    QCOMPARE(e->ui.m_cbChord->currentText(), QString("7th"));
    QCOMPARE(e->ui.m_sbTempo->value(), 120);
    QCOMPARE(e->m_listKeyPod[0].sbNote->value(), 48);
    // The octave in brackets is note / 12 - 1: 48 / 12 - 1 gives 3, and note 60 gives "C (4)" in
    // rowCaptionsFollowType().
    QCOMPARE(e->m_listKeyPod[0].lblNote->text(), QString("C (3)"));
    QCOMPARE(e->m_listKeyPod[0].btnOnOff->text(), QString("ON"));
    QCOMPARE(e->ui.m_sbMpModCCStr->text(), QString("Modulation Wheel MSB"));
    QCOMPARE(e->m_listPod.size(), 16);
    QCOMPARE(e->m_listKnob.size(), 16);
    QCOMPARE(e->m_listPpr.size(), 3);
    QCOMPARE(e->m_listKeyPod.size(), 25);
    QCOMPARE(e->m_listPicBtn.size(), 22);
}

// Each row names one control, the value to give it, and the single write expected from it as
// region, address and bytes. Together the rows pin down the layout of both blocks, so a shifted
// field shows up as a wrong address.
void TestOrvikEditing::controlWritesExactlyItsField_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("region");
    QTest::addColumn<int>("address");
    QTest::addColumn<QByteArray>("bytes");

    // Preset index 1 is current, so a preset field lies at 474 + its offset.
    const int p = 474;
    // The columns are typed, and Qt Test checks the type of each streamed value, so the name of
    // the control is turned into a QString here.
    auto row = [](const char* name, const char* control, QVariant value, int region, int address, QByteArray b) {
        QTest::newRow(name) << QString(control) << value << region << address << b;
    };
    row("pad curve", "m_cbPadcurve", 2, GLOBAL, 1, hex("02"));
    row("key curve", "m_cbKeycurve", 3, GLOBAL, 2, hex("03"));
    row("pitch step", "m_sbPitchdet", 200, GLOBAL, 3, hex("C8"));
    // A switch is clicked, not set, so 01 is expected because the bench's device starts with it
    // off. The latch and sync rows work the same way.
    row("pad aftertouch on", "m_sbPadaft", QVariant(), GLOBAL, 4, hex("01"));
    row("scale type Minor", "m_cbMajor", 1, GLOBAL, 5, hex("01"));
    // OFF is the first item but is stored as FF, so the other items are stored one below their
    // index: C is item 1 and 00, B is item 12 and 0B. The chord list follows the same rule, with
    // Random as item 4 and 03.
    row("scale OFF", "m_cbScale", 0, GLOBAL, 6, hex("FF"));
    row("scale C", "m_cbScale", 1, GLOBAL, 6, hex("00"));
    row("scale B", "m_cbScale", 12, GLOBAL, 6, hex("0B"));
    row("chord OFF", "m_cbChord", 0, GLOBAL, 7, hex("FF"));
    row("chord Random", "m_cbChord", 4, GLOBAL, 7, hex("03"));
    row("arp mode Repeat", "m_cbMode", 6, GLOBAL, 8, hex("06"));
    row("arp octave 4", "m_cbOct", 3, GLOBAL, 9, hex("03"));
    row("gate 100", "m_sbGate", 100, GLOBAL, 10, hex("64"));
    row("swing 75", "m_sbSwing", 75, GLOBAL, 11, hex("4B"));
    row("latch on", "m_scLatch", QVariant(), GLOBAL, 12, hex("01"));
    row("time 1/32T", "m_cbTime", 7, GLOBAL, 13, hex("07"));
    row("sync on", "m_scSync", QVariant(), GLOBAL, 14, hex("01"));
    // The tempo is the one global value here that takes two bytes, low byte first: 300 is 0x012C
    // and goes out as 2C 01. Both bytes must travel in one write.
    row("tempo 300, two bytes", "m_sbTempo", 300, GLOBAL, 16, hex("2C 01"));
    row("input mode Midi Out", "m_cbInputmode", 1, GLOBAL, 18, hex("01"));

    row("keybed channel 16", "m_cbKeybedChan", 15, USER, p + 0, hex("0F"));
    // Octave and transpose are signed bytes in two's complement, so -3 is FD and -12 is F4.
    row("keybed octave -3", "m_sbKeybedOctave", -3, USER, p + 1, hex("FD"));
    row("keybed transpose -12", "m_sbKeybedTranspose", -12, USER, p + 2, hex("F4"));
    row("keybed min velocity", "m_sbKeybedMin", 10, USER, p + 3, hex("0A"));
    row("keybed max velocity", "m_sbKeybedMax", 100, USER, p + 4, hex("64"));
    // A key byte holds the note in the low seven bits and the on flag in bit 7. Note 62 is 3E, and
    // with the flag kept it becomes BE.
    row("key 1 note 62, on bit kept", "key0.sbNote", 62, USER, p + 5, hex("BE"));
    row("key 25 note 0", "key24.sbNote", 0, USER, p + 29, hex("80"));
    // Switching the key off clears only bit 7, so the stored note 48 remains as 30.
    row("key 1 off", "key0.btnOnOff", QVariant(), USER, p + 5, hex("30"));
    row("PLAY mode CC Single", "ppr0.cbMode", 0, USER, p + 30, hex("00"));
    // The three transport records start at offset 30 and take 70 bytes each: mode, channel, cc,
    // two values and the 65-byte message. The channel of STOP is therefore at 30 + 70 + 1 = 101.
    row("STOP channel 10", "ppr1.cbChannel", 9, USER, p + 101, hex("09"));
    row("REC cc 20", "ppr2.sbCc", 20, USER, p + 172, hex("14"));
    row("PLAY value 1", "ppr0.sbValue1", 1, USER, p + 33, hex("01"));
    row("PLAY value 2", "ppr0.sbValue2", 2, USER, p + 34, hex("02"));
    row("PLAY message, all 65 bytes", "ppr0.teSysEx", "F0 7F F7", USER, p + 35, sysBytes("F07FF7"));
    // Lower case digits, line breaks and tabs must parse like the plain form. The message starts
    // at byte 5 of its record, so for REC the address is 30 + 2 * 70 + 5 = 175.
    row("REC message", "ppr2.teSysEx", "f0 01 02\n03\tf7", USER, p + 175, sysBytes("F0010203F7"));
    row("knob 1 type CW", "knob0.cbType", 3, USER, p + 240, hex("03"));
    // Knob records start at offset 240 and take six bytes each, with the speed in the second byte:
    // 240 + 5 * 6 + 1 = 271.
    row("knob 6 speed Fastest", "knob5.cbSpeed", 4, USER, p + 271, hex("04"));
    row("knob 16 channel 10", "knob15.cbChannel", 9, USER, p + 332, hex("09"));
    row("knob 1 cc 7", "knob0.sbCc", 7, USER, p + 243, hex("07"));
    row("knob 1 min", "knob0.sbMin", 1, USER, p + 244, hex("01"));
    row("knob 1 max", "knob0.sbMax", 2, USER, p + 245, hex("02"));
    // Pad records start at offset 336 and take eight bytes each, so the type of the third pad is
    // at 336 + 2 * 8 = 352.
    row("pad 3 type Program", "pod2.cbType", 3, USER, p + 352, hex("03"));
    row("pad 16 channel 1", "pod15.cbChannel", 0, USER, p + 457, hex("00"));
    row("pad 1 value 1", "pod0.sbValue1", 60, USER, p + 338, hex("3C"));
    row("pad 1 value 2", "pod0.sbValue2", 10, USER, p + 339, hex("0A"));
    row("pad 1 value 3", "pod0.sbValue3", 100, USER, p + 340, hex("64"));
    // The last ten single bytes, 464 to 473, hold the strips and the pedal and complete the 474
    // bytes of a preset.
    row("pitch bend channel", "m_cbMpPictchChan", 3, USER, p + 464, hex("03"));
    row("modulation channel", "m_cbMpModChan", 4, USER, p + 465, hex("04"));
    row("modulation cc 7", "m_sbMpModCC", 7, USER, p + 466, hex("07"));
    row("modulation min", "m_sbMpModMin", 5, USER, p + 467, hex("05"));
    row("modulation max", "m_sbMpModMax", 99, USER, p + 468, hex("63"));
    row("pedal Expression", "m_cbSustainType", 1, USER, p + 469, hex("01"));
    row("pedal channel 3", "m_cbSustainChan", 2, USER, p + 470, hex("02"));
    row("pedal cc", "m_sbSustainCc", 11, USER, p + 471, hex("0B"));
    row("pedal up", "m_sbSustainUp", 3, USER, p + 472, hex("03"));
    row("pedal down", "m_sbSustainDown", 120, USER, p + 473, hex("78"));
}

// Changes one control, then checks the write itself, the whole device memory and the editor's
// images. Checking only the write would miss an image that no longer matches the device.
void TestOrvikEditing::controlWritesExactlyItsField()
{
    QFETCH(QString, control);
    QFETCH(QVariant, value);
    QFETCH(int, region);
    QFETCH(int, address);
    QFETCH(QByteArray, bytes);

    OrvikBench bench;
    OrvikDlg* e = bench.open();
    // The fetched QString hides the helper function of the same name, so the call needs the
    // leading colons.
    QWidget* w = ::control(e, control);
    QVERIFY2(w, qPrintable(control));
    // Both blocks are copied before the change, because the expected memory is this copy with just
    // the field's bytes replaced.
    const QByteArray glob = bench.glob();
    const QByteArray user = bench.user();

    act(w, value);

    const std::vector<Req> writes = bench.writes();
    QCOMPARE(writes.size(), std::size_t(1));
    QCOMPARE(writes[0].region, region);
    QCOMPARE(int(writes[0].address), address);
    // Compared as hex text so that a failure prints readable bytes.
    QCOMPARE(writes[0].data.toHex(' '), bytes.toHex(' '));
    // The region that was not addressed must equal its old copy, which catches a write that lands
    // in the wrong block.
    QCOMPARE(bench.glob(), region == GLOBAL ? replaced(glob, address, bytes) : glob);
    QCOMPARE(bench.user(), region == USER ? replaced(user, address, bytes) : user);
    QCOMPARE(bench.imageGlob(), bench.glob());
    QCOMPARE(bench.imageUser(), bench.user());
}

void TestOrvikEditing::customMessageWritesOnlyWhenParsedBytesChange()
{
    OrvikBench bench;
    OrvikDlg* e = bench.open();
    QTextEdit* te = e->m_listPpr[0].teSysEx;
    // With preset index 0 the user addresses have no preset offset, so the PLAY message starts at
    // plain address 35.
    e->ui.m_cbPreset->setCurrentIndex(0);
    bench.sim.clearRequests();  // the preset switch and its redraw

    // Typed keystroke by keystroke: only completed bytes change the message.
    te->setFocus();
    // F alone is half a byte, 0 completes F0 and causes the one write, and 7 is again half a byte.
    QTest::keyClicks(te, "F07");
    QCOMPARE(bench.writes().size(), std::size_t(1));  // the 0 completed F0
    // The first F completes 7F, the blank and the next F change nothing, and the last 7 completes
    // F7: two more writes, three in all.
    QTest::keyClicks(te, "F F7");
    QCOMPARE(bench.writes().size(), std::size_t(3));  // 7F, then F7
    QCOMPARE(bench.writes().back().address, 35u);
    QCOMPARE(bench.writes().back().data, sysBytes("F07FF7"));
    QTest::keyClicks(te, " ");
    QTest::keyClicks(te, "1");
    QCOMPARE(bench.writes().size(), std::size_t(3));  // a blank and a lone digit change nothing

    // A text of 200 digits holds 32 bytes: never more than the record.
    te->setPlainText(QString(200, QChar('A')));
    // Even a short message is sent as the full record of one length byte and 64 data bytes, so
    // bytes left from a longer message cannot survive on the device.
    QCOMPARE(bench.writes().back().data.size(), 65);
    // Address 35 holds the length and 36 to 99 the data, of which the parser fills no more than 32
    // bytes: 36 to 67 are AA and 68 to 99 zero.
    QCOMPARE(uint8_t(bench.user()[35]), uint8_t(32));
    QCOMPARE(bench.user().mid(36, 32), QByteArray(32, char(0xAA)));
    QCOMPARE(bench.user().mid(68, 32), QByteArray(32, '\0'));
    // Address 100 is the first byte of the STOP record, so this shows that the long text did not
    // run into the next record.
    QCOMPARE(bench.user().mid(100), deviceUser().mid(100));
}

void TestOrvikEditing::choosingPresetWritesPresetByteAndRedraws()
{
    QByteArray user = userWith([](t_user_config* u) {
        u[2].keybed.channel = 5;
        u[2].knobs[0].cc = 33;
    });
    OrvikBench bench(deviceGlob(), user);
    OrvikDlg* e = bench.open();

    e->ui.m_cbPreset->setCurrentIndex(2);

    const std::vector<Req> writes = bench.writes();
    QVERIFY(!writes.empty());
    QCOMPARE(writes[0].region, GLOBAL);
    QCOMPARE(writes[0].address, 0u);
    QCOMPARE(writes[0].data, hex("02"));
    // The redraw only shows preset 3.
    QCOMPARE(writes.size(), std::size_t(1));
    QCOMPARE(bench.user(), user);
    QCOMPARE(uint8_t(bench.glob()[0]), uint8_t(2));
    QCOMPARE(e->ui.m_cbKeybedChan->currentIndex(), 5);
    QCOMPARE(e->m_listKnob[0].sbCc->value(), 33);

    // Edits now go to preset 3.
    bench.sim.clearRequests();
    e->ui.m_cbKeybedChan->setCurrentIndex(6);
    QCOMPARE(bench.writes().size(), std::size_t(1));
    // The current preset index also moves the write address: 2 * 474 + 0 = 948.
    QCOMPARE(bench.writes()[0].address, 948u);
}

void TestOrvikEditing::redrawWritesNothing_data()
{
    QTest::addColumn<int>("shownTempo");
    QTest::addColumn<int>("deviceTempo");

    // A tempo of 20 shows 30; the device and the image keep 20.
    QTest::newRow("20 after 120") << 120 << 20;
    // Here the box already shows 30, so clamping 20 does not change it and no signal comes. In the
    // row above the box really moves from 120 to 30, and that signal must not lead to a write.
    QTest::newRow("20 after 30") << 30 << 20;
    QTest::newRow("300 after 120") << 120 << 300;
}

void TestOrvikEditing::redrawWritesNothing()
{
    QFETCH(int, shownTempo);
    QFETCH(int, deviceTempo);

    // Opens the editor with the first tempo on display. The device is then changed behind its
    // back, so that the poll finds a difference and redraws.
    OrvikBench bench(globWith([&](t_glob& g) { g.tempo = uint16_t(shownTempo); }));
    OrvikDlg* e = bench.open();
    bench.setGlobBytes(16, bytesOf(uint16_t(deviceTempo)));
    // Copied after the change on the device, so the comparison below shows that the poll left the
    // new tempo alone.
    const QByteArray glob = bench.glob();

    bench.poll();

    QCOMPARE(bench.writes().size(), std::size_t(0));
    QCOMPARE(bench.glob(), glob);
    // The image keeps the device's number while the box shows the clamped one. If the image held
    // 30 instead of 20, it would no longer match the device.
    QCOMPARE(int(e->m_glob.tempo), deviceTempo);
    QCOMPARE(e->ui.m_sbTempo->value(), qBound(30, deviceTempo, 300));

    // The user's edit of the box writes what it shows.
    e->ui.m_sbTempo->setValue(200);
    QCOMPARE(bench.writes().size(), std::size_t(1));
    // 200 is 00C8, sent low byte first. It differs from every tempo shown before, so the box is
    // sure to signal.
    QCOMPARE(bench.writes()[0].data, hex("C8 00"));
}

void TestOrvikEditing::byteOutsideComboItemsStaysUntouched()
{
    QByteArray user = userWith([](t_user_config* u) {
        // The pad type list has five items, so 9 has none; the other bytes below lie outside their
        // lists too.
        u[1].pads[0].type = 9;
        u[1].knobs[2].speed = 7;
        u[1].transport[1].mode = 6;
    });
    OrvikBench bench(globWith([](t_glob& g) { g.scaleRoot = 0x20; }), user);
    OrvikDlg* e = bench.open();

    // An index of -1 means that no item is selected, so an unknown byte is not disguised as a
    // valid choice.
    QCOMPARE(e->ui.m_cbScale->currentIndex(), -1);
    QCOMPARE(e->m_listPod[0].cbType->currentIndex(), -1);
    QCOMPARE(e->m_listKnob[2].cbSpeed->currentIndex(), -1);
    QCOMPARE(e->m_listPpr[1].cbMode->currentIndex(), -1);
    QCOMPARE(e->m_listPod[0].lblValue1->text(), QString("Note"));  // captions kept

    // A redraw from the device (the gate changed there) writes nothing.
    bench.setGlobBytes(10, hex("3C"));
    bench.poll();
    QCOMPARE(e->ui.m_sbGate->value(), 60);
    QCOMPARE(bench.writes().size(), std::size_t(0));
    QCOMPARE(uint8_t(bench.glob()[6]), uint8_t(0x20));
    QCOMPARE(bench.user(), user);
    QCOMPARE(e->m_glob.scaleRoot, uint8_t(0x20));
    QCOMPARE(e->m_usr[1].pads[0].type, uint8_t(9));
}

void TestOrvikEditing::presetByteAboveSevenCountsAsSeven()
{
    QByteArray user = userWith([](t_user_config* u) { u[7].keybed.channel = 12; });
    // The index is held at 7 for display and addressing, while the byte on the device and in the
    // image stays 9 until the user chooses a preset.
    OrvikBench bench(globWith([](t_glob& g) { g.preset = 9; }), user);
    OrvikDlg* e = bench.open();

    QCOMPARE(e->ui.m_cbPreset->currentText(), QString("8"));
    QCOMPARE(e->ui.m_cbKeybedChan->currentIndex(), 12);

    bench.poll();
    const std::vector<Req> reads = bench.reads();
    QCOMPARE(reads.size(), std::size_t(2));
    // The poll must read the record that is displayed, at 7 * 474 = 3318. Using 9 unchanged would
    // point to 4266, beyond the 3,792 bytes.
    QCOMPARE(reads[1].address, 7u * 474u);
    QCOMPARE(bench.writes().size(), std::size_t(0));
    QCOMPARE(uint8_t(bench.glob()[0]), uint8_t(9));

    e->ui.m_sbKeybedMax->setValue(90);
    QCOMPARE(bench.writes().back().address, 7u * 474u + 4);
}

void TestOrvikEditing::longCustomMessageShownInFullAndCutOnlyWhenEdited()
{
    QByteArray user = userWith([](t_user_config* u) {
        t_sys& s = u[1].transport[2].sys;
        // 40 bytes is more than the 32 that the editor's text is parsed into, but still fits the
        // 64-byte array.
        s.len = 40;
        for (int i = 0; i < 64; ++i)
            s.data[i] = uint8_t(i + 1);
    });
    OrvikBench bench(deviceGlob(), user);
    OrvikDlg* e = bench.open();
    QTextEdit* te = e->m_listPpr[2].teSysEx;

    // Each byte is shown as two digits and a blank, so 40 bytes give 120 characters.
    QCOMPARE(te->toPlainText().size(), 120);
    QVERIFY(te->toPlainText().startsWith("01 02 03 "));
    QCOMPARE(e->m_usr[1].transport[2].sys.len, uint8_t(40));
    QCOMPARE(bench.writes().size(), std::size_t(0));

    te->moveCursor(QTextCursor::End);
    // The blank adds no byte, but it makes the text be parsed again. That yields 32 bytes instead
    // of the stored 40, so this time a blank does cause a write.
    QTest::keyClicks(te, " ");
    const std::vector<Req> writes = bench.writes();
    QCOMPARE(writes.size(), std::size_t(1));
    QCOMPARE(writes[0].address, 474u + 170 + 5);
    QCOMPARE(uint8_t(writes[0].data[0]), uint8_t(32));
    // Byte 0 is the length and 1 to 32 are the data kept, so everything from 33 on, including the
    // former bytes 33 to 40 of the message, must now be zero.
    QCOMPARE(writes[0].data.mid(33), QByteArray(32, '\0'));

    // A length beyond the 64 data bytes is shown as the 64 there are.
    t_sys s;
    s.len = 200;
    std::memset(s.data, 0x42, 64);
    // 64 bytes at three characters each give 192; following the length would give 600 and read
    // past the array.
    QCOMPARE(midiCodeToQString(s).size(), 192);
}

void TestOrvikEditing::failedWriteShowsMessageOnce_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<QStringList>("messages");

    // The fault travels as an int and is cast back in the test, because a data column needs a type
    // known to the meta-type system.
    QTest::newRow("refused") << int(Fault::AckStatus1) << QStringList{"Write data failed !"};
    // A malformed acknowledgement: the link's own box, then the editor's.
    QTest::newRow("short acknowledgement")
        << int(Fault::TooShort)
        << QStringList{QString::fromUtf8("读取回复码长度错误,需要8字节,收到7字节"), "Write data failed !"};
}

void TestOrvikEditing::failedWriteShowsMessageOnce()
{
    QFETCH(int, fault);
    QFETCH(QStringList, messages);

    OrvikBench bench;
    OrvikDlg* e = bench.open();
    const QByteArray glob = bench.glob();
    // The fault is added after open() and for writes only, so the reads that fill the editor
    // succeed.
    bench.sim.addFault(Fault(fault), Kind::Write);
    // Has to exist before the edit, so that it is there when the first box appears.
    BoxCloser boxes;

    e->ui.m_sbGate->setValue(77);
    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), messages.size(), 30000);
    // The wait above ends as soon as the expected number of boxes is reached. This extra time lets
    // a surplus box appear, which the comparison of the lists would then show.
    QTest::qWait(50);

    QCOMPARE(boxes.texts, messages);
    // A failed write does not roll back: the box and the image both keep 77, the value the user
    // entered.
    QCOMPARE(e->ui.m_sbGate->value(), 77);
    QCOMPARE(e->m_glob.gate, uint8_t(77));
    // Only a refusal tells that the device kept its old memory; after a malformed acknowledgement
    // that is left open, so nothing is checked.
    if (Fault(fault) == Fault::AckStatus1)
        QCOMPARE(bench.glob(), glob);
}

void TestOrvikEditing::rowCaptionsFollowType()
{
    OrvikBench bench;
    OrvikDlg* e = bench.open();
    const PodWidgets& pad = e->m_listPod[2];
    const KnobWidgets& knob = e->m_listKnob[0];
    const PprWidgets& play = e->m_listPpr[0];

    pad.cbType->setCurrentIndex(3);
    QCOMPARE(pad.lblValue1->text() + pad.lblValue2->text() + pad.lblValue3->text(), QString("LSBMSBProgram"));
    // The window is never shown in this test, so isVisible() would be false for every widget.
    // isHidden() tells whether the row itself hid the widget.
    QVERIFY(pad.lblName->isHidden());
    pad.cbType->setCurrentIndex(4);
    QVERIFY(pad.cbChannel->isHidden() && pad.sbValue2->isHidden() && pad.sbValue3->isHidden());
    QVERIFY(!pad.lblName->isHidden());
    // Going back to type 0 must bring back what type 4 hid, so a type has to show its widgets as
    // well as hide the others.
    pad.cbType->setCurrentIndex(0);
    QVERIFY(!pad.cbChannel->isHidden() && !pad.sbValue3->isHidden());
    QCOMPARE(pad.lblValue2->text(), QString("MinVel"));
    pad.sbValue1->setValue(60);
    QCOMPARE(pad.lblName->text(), QString("C (4)"));
    pad.cbType->setCurrentIndex(1);
    // The value is still 60, but with this type it is read as a controller number, and MIDI leaves
    // controller 60 undefined. The name must therefore be worked out again when only the type
    // changes.
    QCOMPARE(pad.lblName->text(), QString("Undefined"));

    knob.cbType->setCurrentIndex(3);
    QCOMPARE(knob.lblMin->text() + knob.lblMax->text(), QString("LeftRight"));
    QVERIFY(!knob.sbCc->isHidden());
    knob.cbType->setCurrentIndex(1);
    QVERIFY(knob.sbCc->isHidden() && knob.lblName->isHidden());
    QCOMPARE(knob.lblMin->text(), QString("Min"));

    play.cbMode->setCurrentIndex(4);
    QVERIFY(!play.teSysEx->isHidden() && !play.lblSysEx->isHidden());
    QVERIFY(play.cbChannel->isHidden() && play.sbCc->isHidden() && play.sbValue1->isHidden());
    play.cbMode->setCurrentIndex(0);
    QVERIFY(play.sbValue2->isHidden() && play.teSysEx->isHidden() && !play.sbValue1->isHidden());
    play.cbMode->setCurrentIndex(5);
    QCOMPARE(play.lblCc->text(), QString("Note"));
    QVERIFY(play.cbChannel->isHidden() && !play.sbCc->isHidden());

    // The copied struct holds pointers, so the clicks reach the same widgets as those in the
    // editor's list.
    KeyPodWidgets key = e->m_listKeyPod[0];
    key.btnOnOff->click();
    QCOMPARE(key.btnOnOff->text(), QString("OFF"));
    // A key that is off locks its note box, and the next click must unlock it again.
    QVERIFY(!key.sbNote->isEnabled());
    key.btnOnOff->click();
    QCOMPARE(key.btnOnOff->text(), QString("ON"));
    QVERIFY(key.sbNote->isEnabled());
}

// Under the application style sheet the 101 combo boxes build their lists
// only when opened.
void TestOrvikEditing::comboListsWaitUntilOpened()
{
    qApp->setStyleSheet(readAppStyleSheet());
    {
        // The inner block destroys the editor before the style sheet is removed below, so the
        // reset does not restyle a living form.
        OrvikBench bench;
        OrvikDlg* e = bench.open();
        e->show();
        QVERIFY(QTest::qWaitForWindowExposed(e));
            const QList<QComboBox*> combos = e->findChildren<QComboBox*>();
        // The 101 are 32 in the pad rows, 48 in the knob rows, 6 in the transport rows and 15 on
        // the form itself.
        QCOMPARE(combos.size(), 101);
        for (const QComboBox* combo : combos)
            QVERIFY2(!hasComboList(combo), qPrintable(combo->objectName() + " " + combo->currentText()));

        QComboBox* type = e->m_listPod[0].cbType;
        type->showPopup();
        QVERIFY(hasComboList(type));
        // Five rows are the pad types 0 to 4, so the list built late is complete.
        QCOMPARE(type->view()->model()->rowCount(), 5);
        type->hidePopup();
    }
    qApp->setStyleSheet(QString());
}

void TestOrvikEditing::rowsWaitForTheirPage_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("otherPreset");
    // The position of a name is the index of its tab. The pages used again with another preset, 1,
    // 4, 6 and 10, are those that show the fields changed in the user block of
    // rowsWaitForTheirPage().
    const char* const names[] = {"Pad 1-4",  "Pad 5-8",   "Pad 9-12",   "Pad 13-16",    "Keybed",   "Knob 1-4",
                                 "Knob 5-8", "Knob 9-12", "Knob 13-16", "Strips/Pedal", "Transport"};
    for (int tab = 0; tab < 11; ++tab)
        QTest::newRow(names[tab]) << tab << false;
    // Chosen while the page waits: rows hidden and shown, new colours and key styles.
    for (int tab : {1, 4, 6, 10})
        QTest::newRow(qPrintable(QString("%1, preset 4 chosen first").arg(names[tab]))) << tab << true;
}

// The rows built in code take their style when their page is first shown, not
// ahead of the editor's first paint, and then show what rows styled at once show.
void TestOrvikEditing::rowsWaitForTheirPage()
{
    QFETCH(int, tab);
    QFETCH(bool, otherPreset);
    AppSheet sheet;
    const QByteArray user = userWith([](t_user_config* u) {
        // Clears the on bit of every third key, 0 to 24, so nine keys of preset 4 are drawn in the
        // other style.
        for (int j = 0; j < 25; j += 3)
            u[3].keys[j] &= 0x7F;
        u[3].pads[5].type = 3;
        u[3].pads[6].type = 4;
        u[3].pads[7].red = 0x12;
        u[3].knobs[4].type = 1;
        u[3].knobs[5].type = 3;
        u[3].transport[1].mode = 4;
        u[3].transport[2].mode = 5;
    });
    // The rows are the pages' children without an object name.
    auto rowsOf = [](QWidget* page) {
        QList<QWidget*> rows;
        // Only direct children count as rows; a recursive search would also return the unnamed
        // widgets inside them.
        for (QWidget* w : page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (w->objectName().isEmpty())
                rows << w;
        return rows;
    };
    auto polished = [](const QWidget* w) { return w->testAttribute(Qt::WA_WState_Polished); };
    // The editor's picture with the tab shown, its widgets polished at once or as they come.
    auto shownTab = [&](bool atOnce) {
        // Every call builds a new editor, so the two pictures share no state. A null image reports
        // a failed condition, since QVERIFY returns without a value and cannot be used in a lambda
        // that returns an image.
        OrvikBench bench(deviceGlob(), user);
        OrvikDlg* e = bench.open();
        // Polishing everything before the first show gives the reference picture, in which no row
        // waits for its page.
        if (atOnce)
            for (QWidget* w : e->findChildren<QWidget*>())
                w->ensurePolished();
        e->show();
        if (!QTest::qWaitForWindowExposed(e))
            return QImage();
        QApplication::processEvents();
        QTabWidget* tabs = e->ui.m_tabAlone;
        if (!atOnce)
        {
            if (tabs->currentIndex() != 0)
                return QImage();
            // On the page in front, exactly the visible rows may be polished: a row that is hidden
            // there has to wait as well.
            for (QWidget* w : rowsOf(tabs->widget(0)))
                if (polished(w) != w->isVisible())
                    return QImage();
            // The pages behind the first must not have a single polished row yet, although the
            // window is already on screen.
            for (int t = 1; t < tabs->count(); ++t)
                for (QWidget* w : rowsOf(tabs->widget(t)))
                    if (polished(w))
                        return QImage();
        }
        // The preset has to change before the tab does, so that the new values reach rows that
        // have not been styled yet.
        if (otherPreset)
            e->ui.m_cbPreset->setCurrentIndex(3);
        tabs->setCurrentIndex(tab);
        QApplication::processEvents();
        return e->grab().toImage();
    };

    const QImage expected = shownTab(true);
    QVERIFY(!expected.isNull());
    const QImage shown = shownTab(false);
    QVERIFY2(!shown.isNull(), "rows polished ahead of their page");
    // Equal pictures prove that late styling leaves no trace, neither in the layout nor in colours
    // or captions.
    QCOMPARE(shown, expected);
}

// The theme comes from the application style sheet alone.
void TestOrvikEditing::themeFromApplicationSheet()
{
    AppSheet sheet;
    OrvikBench bench;
    OrvikDlg* e = bench.open();
    e->show();
    QVERIFY(QTest::qWaitForWindowExposed(e));
    checkFormTheme(e, e->ui.m_midiCodeView);
}

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestOrvikEditing)
#include "tst_orvik_editing.moc"
