// The second-generation keyboard editor's form, picture buttons and field
// writes, judged by the simulated device's memory and the requests it received.

#include "OrvikIIBench.h"

#include "SwitchButton.h"

#include <QComboBox>
#include <QGroupBox>
#include <QSpinBox>

// Each test opens the editor on a simulated device with a global and a user memory block, works
// the form's widgets and checks the result against the requests received, the device's memory and
// the editor's own copy of it. Picture buttons choose what the detail group edits: 0 to 15 are
// knobs, 16 to 47 pads, 48 to 72 keys, 73 pitch, 74 modulation and 75 the pedal. Where an edit is
// counted after a picture button was picked, the request list is cleared in between. Addresses in
// the user block are the preset's index times the preset size plus the field's offset.
class TestOrvikIIEditing : public QObject
{
    Q_OBJECT

private slots:
    void constructionReadsAndWritesNothing();
    void startsOnKnobOneInBankOne();
    void fieldWrites_data();
    void fieldWrites();
    void mcpKeyKeepsTheOtherBits();
    void presetChoiceRedrawsFromThatPreset();
    void badDeviceBytes();
    void detailViewsFromThePicture();
    void bankSwitchKeepsTheGroup();
    void padAndKnobTypesRelabel();
    void failedWriteShowsOneErrorPerField();
};

// Filling the form from the device changes widget values, and none of those changes may be taken
// for an edit. The check therefore looks at the requests recorded while the editor was being
// built, not at those that follow.
void TestOrvikIIEditing::constructionReadsAndWritesNothing()
{
    OrvikIIBench bench;
    bench.open();

    std::vector<Req> writes, reads;
    // Every request that is not a write lands in reads, so the checks on the first entry also show
    // that no other kind of request came before the read of the global block.
    for (const Req& r : bench.construction)
        (r.kind == Kind::Write ? writes : reads).push_back(r);
    QVERIFY(writes.empty());
    QVERIFY(!reads.empty());
    QCOMPARE(reads.front().region, GLOBAL);
    QCOMPARE(reads.front().length, 20u);
    // Both copies must match the device in full, since later edits are judged by comparing whole
    // blocks.
    QCOMPARE(bench.imageGlob(), bytesOf(deviceGlob()));
    QCOMPARE(bench.imageUser(), deviceUser());
    QCOMPARE(bench.editor->size(), QSize(1236, 722));
}

void TestOrvikIIEditing::startsOnKnobOneInBankOne()
{
    OrvikIIBench bench;
    OrvikII* e = bench.open();

    // 16 knobs, 32 pads, 25 keys and the three buttons for pitch, modulation and pedal make 76.
    // The index ranges used throughout these tests depend on this order.
    QCOMPARE(e->m_listPicBtn.size(), 76);
    QCOMPARE(e->ui.btn_switch->text(), QString("1"));
    // The button of the selected item is the disabled one, so exactly one of the 76 is disabled at
    // a time.
    QVERIFY(!e->m_listPicBtn[0]->isEnabled());
    for (int i = 1; i < 76; ++i)
        QVERIFY2(e->m_listPicBtn[i]->isEnabled(), qPrintable(QString::number(i)));
    // Bank one shows knobs 1 to 8 and pads 1 to 16; the buttons on both sides of each border are
    // checked. isHidden() asks for the button's own flag, whereas isVisible() would also depend on
    // its parents being shown.
    QVERIFY(!e->m_listPicBtn[7]->isHidden() && e->m_listPicBtn[8]->isHidden());
    QVERIFY(!e->m_listPicBtn[16 + 15]->isHidden() && e->m_listPicBtn[16 + 16]->isHidden());

    QVERIFY(!e->ui.g_knob->isHidden());
    QCOMPARE(e->ui.g_knob->title(), QString("Knob[1]"));
    // The six detail groups share one rectangle, so a second group left shown would cover the
    // first or be covered by it.
    for (QGroupBox* g : {e->ui.g_knob, e->ui.g_pad, e->ui.g_mod, e->ui.g_pitch, e->ui.g_pedal, e->ui.g_mcp})
    {
        QCOMPARE(g->geometry(), QRect(850, 260, 371, 201));
        QCOMPARE(g->isHidden(), g != e->ui.g_knob);
    }
    // Knob 1 of the factory preset: CC 102.
    QCOMPARE(e->ui.sp_knob4->value(), 102);
    QCOMPARE(e->ui.lbl_knobCC->text(), s_arrCcName[102]);

    // The 25 keys from C: black keys narrow and over the white ones.
    const int xs[25] = {3, 35, 53, 85, 103, 153, 185, 203, 235, 253, 285, 303, 353,
                        385, 403, 435, 453, 503, 535, 553, 585, 603, 635, 653, 703};
    for (int k = 0; k < 25; ++k)
    {
        QPushButton* key = e->m_listPicBtn[48 + k];
        QCOMPARE(key->parentWidget(), e->ui.widget_key);
        QCOMPARE(key->x(), xs[k]);
        // Bit k of the mask is set for a black key: bits 1, 3, 6, 8 and 10, and the same plus 12
        // for the second octave. Key 2 (k = 1) starts at 35 and is 32 wide, so it reaches to 67
        // and overlaps the white keys at 3 and 53.
        QCOMPARE(key->width(), ((0x54A54A >> k) & 1) ? 32 : 48);
        QCOMPARE(key->text(), QString::number(k + 1));
    }
}

// One row per control: which picture button to pick first (-1: none), the
// value to give, and the one write that must follow.
void TestOrvikIIEditing::fieldWrites_data()
{
    // Zero-based, as the device stores it: a row named "preset 3" holds 2 here. Each value must
    // differ from what the device already holds, because Qt's combo and spin boxes signal no
    // change when given their current value, and the expected write would not come.
    QTest::addColumn<int>("preset");
    QTest::addColumn<int>("picture");
    QTest::addColumn<QString>("widget");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("region");
    QTest::addColumn<unsigned>("address");
    QTest::addColumn<QByteArray>("bytes");

    const unsigned P = ORVIK_II_PRESET_SIZE;
    // Knobs start at offset 30 with 6 bytes each, so the CC (byte 3) of knob 3 in preset 3 lies at
    // 2 * 392 + 30 + 12 + 3 = 829.
    QTest::newRow("knob 3 cc, preset 3") << 2 << 2 << "sp_knob4" << 77 << USER << 2 * P + 30 + 12 + 3 << hex("4D");
    QTest::newRow("knob 16 type") << 0 << 15 << "cb_knob1" << 3 << USER << 30u + 90 << hex("03");
    QTest::newRow("knob 1 speed") << 0 << -1 << "cb_knob2" << 4 << USER << 31u << hex("04");
    QTest::newRow("knob 1 channel") << 0 << -1 << "cb_knob3" << 5 << USER << 32u << hex("05");
    QTest::newRow("knob 1 min") << 0 << -1 << "sp_knob5" << 9 << USER << 34u << hex("09");
    QTest::newRow("knob 1 max") << 0 << -1 << "sp_knob6" << 99 << USER << 35u << hex("63");
    // Pads start at offset 126, after the 16 knobs (30 + 96), and take 8 bytes each. Pad 20 of
    // preset 2 has its channel at 392 + 126 + 152 + 1 = 671.
    QTest::newRow("pad 20 channel") << 1 << 16 + 19 << "cb_pad2" << 3 << USER << P + 126 + 8 * 19 + 1 << hex("03");
    QTest::newRow("pad 1 type") << 0 << 16 << "cb_pad1" << 4 << USER << 126u << hex("04");
    QTest::newRow("pad 1 value1") << 0 << 16 << "sp_pad3" << 40 << USER << 128u << hex("28");
    QTest::newRow("pad 1 value2") << 0 << 16 << "sp_pad4" << 10 << USER << 129u << hex("0A");
    QTest::newRow("pad 1 value3") << 0 << 16 << "sp_pad5" << 100 << USER << 130u << hex("64");
    QTest::newRow("keybed channel") << 4 << -1 << "m_cbKeybedChan" << 15 << USER << 4 * P << hex("0F");
    // Negative values travel as two's complement in one byte: -1 becomes FF and, in the next row,
    // -12 becomes F4.
    QTest::newRow("keybed octave -1") << 3 << -1 << "m_sbKeybedOctave" << -1 << USER << 3 * P + 1 << hex("FF");
    QTest::newRow("keybed transpose") << 0 << -1 << "m_sbKeybedTranspose" << -12 << USER << 2u << hex("F4");
    QTest::newRow("keybed min") << 0 << -1 << "m_sbKeybedMin" << 5 << USER << 3u << hex("05");
    QTest::newRow("keybed max") << 0 << -1 << "m_sbKeybedMax" << 100 << USER << 4u << hex("64");
    QTest::newRow("pitch channel") << 0 << 73 << "cb_pitch1" << 2 << USER << 382u << hex("02");
    QTest::newRow("mod channel") << 0 << 74 << "cb_mod1" << 2 << USER << 383u << hex("02");
    QTest::newRow("mod cc") << 0 << 74 << "sp_mod2" << 7 << USER << 384u << hex("07");
    QTest::newRow("mod min") << 7 << 74 << "sp_mod3" << 3 << USER << 7 * P + 385 << hex("03");
    QTest::newRow("mod max") << 0 << 74 << "sp_mod4" << 90 << USER << 386u << hex("5A");
    QTest::newRow("pedal type") << 0 << 75 << "m_cbSustainType" << 1 << USER << 387u << hex("01");
    QTest::newRow("pedal channel") << 0 << 75 << "m_cbSustainChan" << 6 << USER << 388u << hex("06");
    QTest::newRow("pedal cc") << 0 << 75 << "m_sbSustainCc" << 11 << USER << 389u << hex("0B");
    QTest::newRow("pedal up") << 0 << 75 << "m_sbSustainUp" << 1 << USER << 390u << hex("01");
    QTest::newRow("pedal down") << 0 << 75 << "m_sbSustainDown" << 126 << USER << 391u << hex("7E");
    QTest::newRow("pad curve") << 0 << -1 << "m_cbPadcurve" << 3 << GLOBAL << 1u << hex("03");
    QTest::newRow("key curve") << 0 << -1 << "m_cbKeycurve" << 0 << GLOBAL << 2u << hex("00");
    QTest::newRow("pitch step") << 0 << -1 << "m_sbPitchdet" << 200 << GLOBAL << 3u << hex("C8");
    QTest::newRow("pad aftertouch") << 0 << -1 << "m_sbPadaft" << 0 << GLOBAL << 4u << hex("00");
    QTest::newRow("scale type") << 0 << -1 << "m_cbMajor" << 0 << GLOBAL << 5u << hex("00");
    // The scale combo has OFF as its first item, so the byte is the index less one: index 0 gives
    // FF and index 1 gives 00. The chord row follows the same shift, with index 3 giving 02.
    QTest::newRow("scale OFF") << 0 << -1 << "m_cbScale" << 0 << GLOBAL << 6u << hex("FF");
    QTest::newRow("scale C") << 0 << -1 << "m_cbScale" << 1 << GLOBAL << 6u << hex("00");
    QTest::newRow("chord 9th") << 0 << -1 << "m_cbChord" << 3 << GLOBAL << 7u << hex("02");
    QTest::newRow("arp mode") << 0 << -1 << "m_cbMode" << 6 << GLOBAL << 8u << hex("06");
    QTest::newRow("arp octave") << 0 << -1 << "m_cbOct" << 3 << GLOBAL << 9u << hex("03");
    QTest::newRow("gate") << 0 << -1 << "m_sbGate" << 100 << GLOBAL << 10u << hex("64");
    QTest::newRow("swing") << 0 << -1 << "m_sbSwing" << 75 << GLOBAL << 11u << hex("4B");
    QTest::newRow("latch") << 0 << -1 << "m_scLatch" << 0 << GLOBAL << 12u << hex("00");
    QTest::newRow("time") << 0 << -1 << "m_cbTime" << 7 << GLOBAL << 13u << hex("07");
    QTest::newRow("sync") << 0 << -1 << "m_scSync" << 1 << GLOBAL << 14u << hex("01");
    // The tempo takes two bytes, low byte first: 300 is 0x012C and goes out as 2C 01. Both must
    // come in one write, as a single request is expected.
    QTest::newRow("tempo 300") << 0 << -1 << "m_sbTempo" << 300 << GLOBAL << 16u << hex("2C 01");
    QTest::newRow("input mode") << 0 << -1 << "m_cbInputmode" << 0 << GLOBAL << 18u << hex("00");
}

void TestOrvikIIEditing::fieldWrites()
{
    QFETCH(int, preset);
    QFETCH(int, picture);
    QFETCH(QString, widget);
    QFETCH(int, value);
    QFETCH(int, region);
    QFETCH(unsigned, address);
    QFETCH(QByteArray, bytes);

    OrvikIIBench bench(deviceGlob(static_cast<uint8_t>(preset)));
    OrvikII* e = bench.open();
    if (picture >= 0)
        bench.clickPicture(picture);
    // Loading the group wrote back what it showed; judged elsewhere.
    bench.sim.clearRequests();
    // Taken after the group is loaded, so that the comparison below shows the effect of the one
    // edit and nothing else.
    const QByteArray before = region == GLOBAL ? bench.glob() : bench.user();

    // The rows name widgets by their object name, which for a form made with Qt Designer equals
    // the member name in ui.
    QWidget* w = e->findChild<QWidget*>(widget);
    QVERIFY(w);
    if (auto* cb = qobject_cast<QComboBox*>(w))
        cb->setCurrentIndex(value);
    else if (auto* sb = qobject_cast<QSpinBox*>(w))
        sb->setValue(value);
    else if (auto* sw = qobject_cast<SwitchButton*>(w))
    {
        // A click can only flip the switch, so the device must start with the opposite state: on
        // for the latch row, which expects 0, and off for the sync row, which expects 1.
        QCOMPARE(sw->isToggled(), value == 0);  // the click flips it to value
        QTest::mouseClick(sw, Qt::LeftButton);
    }

    const std::vector<Req> writes = bench.writes();
    QCOMPARE(writes.size(), std::size_t(1));
    QCOMPARE(writes[0].region, region);
    QCOMPARE(writes[0].address, address);
    QCOMPARE(writes[0].data, bytes);
    QByteArray expected = before;
    // The replacement is as long as what it replaces, so every byte outside the field is compared
    // with its old value. A write that spilled into a neighbour would fail here even with the
    // right address.
    expected.replace(static_cast<int>(address), bytes.size(), bytes);
    QCOMPARE(region == GLOBAL ? bench.glob() : bench.user(), expected);
    QCOMPARE(region == GLOBAL ? bench.imageGlob() : bench.imageUser(), expected);
}

// A key's byte holds two fields: the note in the low seven bits and the enable switch in bit 7.
// Changing either must carry the other along.
void TestOrvikIIEditing::mcpKeyKeepsTheOtherBits()
{
    QByteArray usr = deviceUser();
    // Note 60 with the switch off. Switching on gives 0x3C + 0x80 = 0xBC; note 61 then gives 0xBD,
    // which shows that the switch bit survived the note change.
    usr[5] = 0x3C;
    OrvikIIBench bench(deviceGlob(), usr);
    OrvikII* e = bench.open();
    bench.clickPicture(48);
    bench.sim.clearRequests();
    QCOMPARE(e->ui.g_mcp->title(), QString("MCP[1]"));
    QVERIFY(!e->ui.tg_mcpEnable->isToggled());

    QTest::mouseClick(e->ui.tg_mcpEnable, Qt::LeftButton);
    e->ui.sp_mcpNote->setValue(61);

    const std::vector<Req> writes = bench.writes();
    QCOMPARE(writes.size(), std::size_t(2));
    QCOMPARE(writes[0].address, 5u);
    QCOMPARE(writes[0].data, hex("BC"));
    QCOMPARE(writes[1].data, hex("BD"));
    QCOMPARE(e->ui.lbl_mcpNote->text(), s_arrNoteName[61]);

    // Key 14 holding 0x85: note 5 with the switch on.
    bench.setUserBytes(5 + 13, hex("85"));
    // The editor's copy is changed along with the device, because picking a key shows what the
    // copy holds.
    e->m_usr[0].mcp[13] = 0x85;
    bench.clickPicture(48 + 13);
    QCOMPARE(e->ui.g_mcp->title(), QString("MCP[14]"));
    QCOMPARE(e->ui.sp_mcpNote->value(), 5);
    QCOMPARE(e->ui.lbl_mcpNote->text(), QString("F (-1)"));
    QVERIFY(e->ui.tg_mcpEnable->isToggled());
}

void TestOrvikIIEditing::presetChoiceRedrawsFromThatPreset()
{
    QByteArray usr = deviceUser();
    usr[3 * ORVIK_II_PRESET_SIZE + 30 + 3] = 20;  // preset 4, knob 1 cc
    OrvikIIBench bench(deviceGlob(), usr);
    OrvikII* e = bench.open();

    e->ui.cb_preset->setCurrentIndex(3);

    // The preset byte only; the redraw shows preset 4 and writes nothing.
    const std::vector<Req> writes = bench.writes();
    QCOMPARE(writes.size(), std::size_t(1));
    QCOMPARE(writes[0].region, GLOBAL);
    QCOMPARE(writes[0].address, 0u);
    QCOMPARE(writes[0].data, hex("03"));
    QCOMPARE(bench.glob()[0], char(3));
    // In the bench's data preset 4 has channel byte 3, so this combo shows that the keybed fields
    // were redrawn and not only the knob.
    QCOMPARE(e->ui.m_cbKeybedChan->currentIndex(), 3);
    QCOMPARE(e->ui.sp_knob4->value(), 20);
    QCOMPARE(bench.user(), usr);
    QCOMPARE(bench.imageUser(), usr);
}

void TestOrvikIIEditing::badDeviceBytes()
{
    // Preset 9 counts as 8; a knob type of 7 and a pad channel of 20 leave
    // their combos without an item, and the bytes stay as the device holds them.
    QByteArray usr = deviceUser();
    const unsigned base = 7 * ORVIK_II_PRESET_SIZE;
    usr[base + 30] = 7;
    usr[base + 126 + 1] = 20;
    OrvikIIBench bench(deviceGlob(9), usr);
    OrvikII* e = bench.open();
    QCOMPARE(e->currentPreset(), 7);
    QCOMPARE(e->ui.cb_preset->currentIndex(), 7);
    QCOMPARE(e->ui.cb_knob1->currentIndex(), -1);
    QCOMPARE(e->ui.m_cbKeybedChan->currentIndex(), 7);

    bench.clickPicture(16);
    QCOMPARE(e->ui.cb_pad2->currentIndex(), -1);
    bench.sim.clearRequests();
    // The pad group is in front now, yet the knob selection is still knob 1, so the edit goes to
    // byte 33 of preset 8. The invalid type byte at 30 must not be written back with it.
    e->ui.sp_knob4->setValue(3);
    QCOMPARE(bench.writes().size(), std::size_t(1));
    QCOMPARE(bench.writes()[0].address, base + 33);

    QByteArray expected = usr;
    expected[base + 33] = 3;
    QCOMPARE(bench.user(), expected);
    QCOMPARE(bench.imageUser(), expected);
}

void TestOrvikIIEditing::detailViewsFromThePicture()
{
    QByteArray usr = deviceUser();
    usr[126 + 8 * 19 + 2] = 60;  // pad 20 value1
    usr[382] = 4;
    usr[383] = 5;
    usr[387 + 2] = 66;
    OrvikIIBench bench(deviceGlob(), usr);
    OrvikII* e = bench.open();

    bench.clickPicture(16 + 19);
    // Pad 20 belongs to the second bank, which shows pads 17 to 32, so the bank label must read 2
    // after the pick.
    QCOMPARE(e->ui.btn_switch->text(), QString("2"));
    QVERIFY(!e->ui.g_pad->isHidden());
    QVERIFY(e->ui.g_knob->isHidden());
    QCOMPARE(e->ui.g_pad->title(), QString("Pad[20]"));
    QCOMPARE(e->ui.sp_pad3->value(), 60);
    QCOMPARE(e->ui.lbl_padCC->text(), s_arrNoteName[60]);
    QVERIFY(!e->m_listPicBtn[16 + 19]->isEnabled());
    QVERIFY(e->m_listPicBtn[0]->isEnabled());
    // Masking with 0xFF is needed where char is signed: a colour byte of 200 would otherwise reach
    // QColor as -56 and make the colour invalid.
    const QColor rgb(usr[126 + 8 * 19 + 5] & 0xFF, usr[126 + 8 * 19 + 6] & 0xFF, usr[126 + 8 * 19 + 7] & 0xFF);
    QCOMPARE(e->ui.btn_pad6->styleSheet(),
             QString("background-color:rgb(%1,%2,%3);").arg(rgb.red()).arg(rgb.green()).arg(rgb.blue()));

    bench.clickPicture(73);
    QVERIFY(!e->ui.g_pitch->isHidden() && e->ui.g_pad->isHidden());
    QCOMPARE(e->ui.cb_pitch1->currentIndex(), 4);
    bench.clickPicture(74);
    QVERIFY(!e->ui.g_mod->isHidden());
    QCOMPARE(e->ui.cb_mod1->currentIndex(), 5);
    bench.clickPicture(75);
    QVERIFY(!e->ui.g_pedal->isHidden());
    QCOMPARE(e->ui.m_sbSustainCc->value(), 66);
    QCOMPARE(e->ui.lbl_PedalCC->text(), s_arrCcName[66]);
    // Loading the groups wrote nothing.
    QCOMPARE(bench.writes().size(), std::size_t(0));
    QCOMPARE(bench.user(), usr);
    QCOMPARE(bench.imageUser(), usr);
}

// Switching banks changes only which buttons are shown. The selected pad and its group stay, even
// while the pad's own button is hidden in the other bank.
void TestOrvikIIEditing::bankSwitchKeepsTheGroup()
{
    OrvikIIBench bench;
    OrvikII* e = bench.open();
    bench.clickPicture(16 + 2);
    e->ui.btn_switch->click();
    QCOMPARE(e->ui.btn_switch->text(), QString("2"));
    QVERIFY(e->m_listPicBtn[0]->isHidden() && !e->m_listPicBtn[8]->isHidden());
    e->ui.btn_switch->click();
    QCOMPARE(e->ui.btn_switch->text(), QString("1"));
    QVERIFY(!e->m_listPicBtn[0]->isHidden() && e->m_listPicBtn[8]->isHidden());
    QVERIFY(!e->ui.g_pad->isHidden());
    QCOMPARE(e->ui.g_pad->title(), QString("Pad[3]"));
    QCOMPARE(e->m_nPadIndex, 2);
}

void TestOrvikIIEditing::padAndKnobTypesRelabel()
{
    OrvikIIBench bench;
    OrvikII* e = bench.open();

    // The knob type decides what the other fields mean: type 3 renames the limits to Left and
    // Right, and type 1 brings Min back, disables the CC field and hides the CC name.
    e->ui.cb_knob1->setCurrentIndex(3);
    QCOMPARE(e->ui.lbl_knob5->text(), QString("Left"));
    QCOMPARE(e->ui.lbl_knob6->text(), QString("Right"));
    e->ui.cb_knob1->setCurrentIndex(1);
    QCOMPARE(e->ui.lbl_knob5->text(), QString("Min"));
    QVERIFY(!e->ui.sp_knob4->isEnabled());
    QVERIFY(e->ui.lbl_knobCC->isHidden());

    bench.clickPicture(16);
    e->ui.cb_pad1->setCurrentIndex(4);
    QVERIFY(!e->ui.cb_pad2->isEnabled() && !e->ui.sp_pad4->isEnabled() && !e->ui.sp_pad5->isEnabled());
    QCOMPARE(e->ui.lbl_pad3->text(), QString("Note"));
    // Going from type 4 to type 3 checks that the fields disabled before are enabled again, not
    // merely left alone.
    e->ui.cb_pad1->setCurrentIndex(3);
    QVERIFY(e->ui.cb_pad2->isEnabled() && e->ui.sp_pad4->isEnabled() && e->ui.sp_pad5->isEnabled());
    QVERIFY(e->ui.lbl_padCC->isHidden());
    QCOMPARE(e->ui.lbl_pad5->text(), QString("Program"));
}

void TestOrvikIIEditing::failedWriteShowsOneErrorPerField()
{
    OrvikIIBench bench;
    OrvikII* e = bench.open();
    AlertCloser closer;
    // No write passes first and the next two get no reply, one for each of the two edits below.
    bench.sim.addFault({Fault::NoReply, Kind::Write, 0, 2});

    e->ui.sp_knob5->setValue(1);
    e->ui.sp_knob6->setValue(2);

    QCOMPARE(closer.shown.size(), 2);
    for (const AlertCloser::Shown& s : closer.shown)
    {
        QCOMPARE(s.kind, QString("error"));
        QCOMPARE(s.text, QString("Failed to send data!"));
        QCOMPARE(s.title, QString("Hint"));
    }
    // The image keeps the new values.
    QCOMPARE(e->m_usr[0].knob[0].min, uint8_t(1));
    QCOMPARE(e->m_usr[0].knob[0].max, uint8_t(2));
}

QTEST_MAIN(TestOrvikIIEditing)
#include "tst_orvik_ii_editing.moc"
