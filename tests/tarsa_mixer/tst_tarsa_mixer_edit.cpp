// The mixer editor's form, control selection and record editing against a
// simulated device: what construction asks of it, which address and bytes
// each field writes, the type rules, custom messages and bad bytes.

#include "MixerBench.h"
#include "FormTheme.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTextEdit>

namespace
{
// The order is that of the lists[] and boxes[] arrays below, which are indexed by these values.
// The data columns carry them as int.
enum Group { Knob, Slider, Track, Globe };

// Makes control `index` of `group` current by clicking its overlay.
void select(TarsaMixer* e, int group, int index)
{
    const QList<QPushButton*>* lists[] = {&e->m_listKnobBtn, &e->m_listSliderBtn, &e->m_listTrackBtn,
                                          &e->m_listGlobeBtn};
    QPushButton* btn = lists[group]->at(index);
    // The overlay of the current control is disabled, so a disabled button means that the control
    // is already selected.
    if (btn->isEnabled())
        btn->click();
}

// Finds a widget by its object name and type. A misspelt name in a data row stops the program with
// the name in the message, instead of ending in a null pointer.
template <typename W>
W* child(TarsaMixer* e, const QString& name)
{
    W* w = e->findChild<W*>(name);
    if (!w)
        qFatal("no widget %s", qPrintable(name));
    return w;
}

// Sets a combo box or spin box by name to value.
void setValue(TarsaMixer* e, const QString& name, int value)
{
    // A combo box takes the value as its item index, a spin box as the number itself. A name that
    // belongs to neither ends in child()'s qFatal.
    if (auto* combo = e->findChild<QComboBox*>(name))
        combo->setCurrentIndex(value);
    else
        child<QSpinBox>(e, name)->setValue(value);
}
}

// Most tests load a known image, act on one widget and compare the write request, the device's
// memory and the editor's image. The image of deviceUser() gives different presets and controls
// different numbers, so a wrong preset or index shows up as a wrong value. A preset is 3141 bytes:
// 32 track records of 71 bytes from 0, 11 global ones of 71 from 2272, 8 knobs of 6 from 3053 and
// 8 sliders of 5 from 3101.
class TestTarsaMixerEdit : public QObject
{
    Q_OBJECT

private slots:
    void constructionReadsAndWritesNothing();
    void formStartsAsBuilt();
    void fieldWritesItsByte_data();
    void fieldWritesItsByte();
    void selectionShowsRecordWithoutWriting_data();
    void selectionShowsRecordWithoutWriting();
    void presetChoiceWritesByteAndRedraws();
    void buttonModeRules();
    void knobAndSliderTypeRules();
    void customMessageWritesWholeField();
    void longMessageShownInFullAndNotCut();
    void badBytesStayInImage();
    void failedWriteIsReported();
    void themeFromApplicationSheet();
};

void TestTarsaMixerEdit::constructionReadsAndWritesNothing()
{
    MixerBench bench(3);
    TarsaMixer* e = bench.open();

    std::size_t globalReads = 0;
    unsigned userBytes = 0;
    // These are the requests sent while the editor was constructed. Filling the widgets changes
    // their values, and none of those changes may go out as a write.
    for (const Req& r : bench.construction)
    {
        QVERIFY2(r.kind == Kind::Read, "construction only reads");
        if (r.region == GLOBAL)
            ++globalReads;
        else
            userBytes += r.length;
    }
    QCOMPARE(globalReads, std::size_t(1));
    // The lengths are added up, so the region has to be read exactly once in total, however it is
    // divided into blocks.
    QCOMPARE(userBytes, TARSA_USER_SIZE);
    QCOMPARE(bench.imageUser(), deviceUser());
    QCOMPARE(int(e->m_glob), 3);
    QCOMPARE(e->ui.cb_preset->currentIndex(), 3);
    QCOMPARE(e->ui.sp_knob4->value(), 30);  // knob 1 of preset 3
    QCOMPARE(e->ui.cb_track2->currentIndex(), 3);
    QVERIFY(e->m_bSendEnable);
    QCOMPARE(e->size(), QSize(1400, 816));
    // Equal limits mean that the window cannot be resized, which the fixed overlay positions rely
    // on.
    QCOMPARE(e->minimumSize(), e->maximumSize());
}

// Checks the form on an untouched editor: texts, the number and state of the overlays and a few of
// their positions. Titles count from 1 while the lists count from 0, so "Knob[1]" belongs to
// m_listKnobBtn[0].
void TestTarsaMixerEdit::formStartsAsBuilt()
{
    MixerBench bench;
    TarsaMixer* e = bench.open();

    QCOMPARE(e->windowTitle(), QString("TarsaMixer"));
    QCOMPARE(e->ui.cb_preset->count(), 11);
    QCOMPARE(e->ui.cb_preset->itemText(0), QString("Preset-Ableton live"));
    QCOMPARE(e->ui.cb_preset->itemText(10), QString("Preset-Custom3"));
    QCOMPARE(e->ui.m_btnExportConfig->text(), QString("Export  config"));
    QCOMPARE(e->ui.g_knob->title(), QString("Knob[1]"));
    QCOMPARE(e->ui.g_trackButton->title(), QString("Track Button[1][1]"));
    QVERIFY(e->ui.txtEdit_midiCodeView->isReadOnly());
    QCOMPARE(e->ui.txtEdit_midiCodeView->maximumBlockCount(), 100);

    // 59 overlays, the first of each group selected (disabled).
    QCOMPARE(e->m_listKnobBtn.size(), 8);
    QCOMPARE(e->m_listSliderBtn.size(), 8);
    QCOMPARE(e->m_listTrackBtn.size(), 32);
    QCOMPARE(e->m_listGlobeBtn.size(), 11);
    for (const QList<QPushButton*>* list :
         {&e->m_listKnobBtn, &e->m_listSliderBtn, &e->m_listTrackBtn, &e->m_listGlobeBtn})
        for (int i = 0; i < list->size(); ++i)
            QCOMPARE(list->at(i)->isEnabled(), i != 0);
    QCOMPARE(e->m_listKnobBtn[7]->geometry(), QRect(787, 10, 63, 63));
    // Track overlays are stored column by column, four rows to each: 4 * 1 + 3 is the second
    // column, fourth row.
    QCOMPARE(e->m_listTrackBtn[4 * 1 + 3]->geometry(), QRect(186, 179, 33, 33));
    QCOMPARE(e->m_listGlobeBtn[6]->geometry().x(), 476);
    QCOMPARE(e->m_listGlobeBtn[10]->geometry().x(), 788);
    QCOMPARE(e->m_listSliderBtn[0]->parentWidget(), e->ui.widget_center);
}

// Every field of the four records: the address is 3141 * preset + the
// record's offset + the field's, the byte the widget's value.
void TestTarsaMixerEdit::fieldWritesItsByte_data()
{
    QTest::addColumn<int>("preset");
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("widget");
    QTest::addColumn<int>("value");
    QTest::addColumn<unsigned>("address");

    QTest::newRow("knob type") << 0 << int(Knob) << 0 << "cb_knob1" << 3 << 3053u;
    // 4 * 3141 = 12564 for the preset, 3053 for the start of the knobs, 5 * 6 for the five knobs
    // before it and 1 for the field make 15648.
    QTest::newRow("knob 6 speed, preset 4") << 4 << int(Knob) << 5 << "cb_knob2" << 3 << 15648u;
    QTest::newRow("knob channel") << 1 << int(Knob) << 7 << "cb_knob3" << 15 << 3141u + 3053 + 42 + 2;
    QTest::newRow("knob cc") << 2 << int(Knob) << 1 << "sp_knob4" << 99 << 6282u + 3059 + 3;
    QTest::newRow("knob min") << 0 << int(Knob) << 0 << "sp_knob5" << 5 << 3057u;
    QTest::newRow("knob max") << 10 << int(Knob) << 2 << "sp_knob6" << 100 << 31410u + 3065 + 5;
    // Sliders start at 3101 and take 5 bytes each, so the fourth one begins at 3101 + 15 = 3116,
    // and its type is its first byte.
    QTest::newRow("slider type") << 0 << int(Slider) << 3 << "cb_slider1" << 2 << 3116u;
    QTest::newRow("slider channel") << 0 << int(Slider) << 0 << "cb_slider3" << 9 << 3102u;
    QTest::newRow("slider cc") << 0 << int(Slider) << 0 << "sp_slider4" << 7 << 3103u;
    QTest::newRow("slider min") << 5 << int(Slider) << 7 << "sp_slider5" << 1 << 15705u + 3136 + 3;
    QTest::newRow("slider max") << 0 << int(Slider) << 1 << "sp_slider6" << 64 << 3110u;
    QTest::newRow("track mode") << 0 << int(Track) << 0 << "cb_track1" << 5 << 0u;
    // One column is 4 * 71 = 284 bytes and three rows are 213, so the record starts at 497; the
    // channel is its second byte.
    QTest::newRow("track [2][4] channel") << 0 << int(Track) << 4 * 1 + 3 << "cb_track2" << 4 << 284u + 213 + 1;
    QTest::newRow("track [8][4] cc") << 9 << int(Track) << 31 << "sp_track3" << 77 << 28269u + 1988 + 213 + 2;
    QTest::newRow("track value1") << 0 << int(Track) << 1 << "sp_track4" << 11 << 71u + 3;
    QTest::newRow("track value2") << 0 << int(Track) << 2 << "sp_track5" << 12 << 142u + 4;
    // Index 8 is the third column, first row, at 2 * 284 = 568. The LED mode is the last byte of
    // the 71, after the 65 bytes of the custom message.
    QTest::newRow("track led") << 3 << int(Track) << 8 << "cb_TrackLedMode" << 1 << 9423u + 568 + 70;
    // The global records follow the 32 track records: 32 * 71 = 2272.
    QTest::newRow("globe mode") << 0 << int(Globe) << 0 << "cb_globe1" << 3 << 2272u;
    QTest::newRow("globe channel") << 0 << int(Globe) << 10 << "cb_globe2" << 2 << 2272u + 710 + 1;
    QTest::newRow("globe cc") << 1 << int(Globe) << 1 << "sp_globe3" << 3 << 3141u + 2343 + 2;
    QTest::newRow("globe value1") << 0 << int(Globe) << 2 << "sp_globe4" << 40 << 2414u + 3;
    QTest::newRow("globe value2") << 0 << int(Globe) << 3 << "sp_globe5" << 41 << 2485u + 4;
    QTest::newRow("globe led") << 0 << int(Globe) << 4 << "cb_GlobLedMode" << 1 << 2556u + 70;
}

// One change of a widget must cause one write of one byte and no read. The row's value has to
// differ from the one loaded, because Qt's widgets send no change signal when they are set to what
// they already show.
void TestTarsaMixerEdit::fieldWritesItsByte()
{
    QFETCH(int, preset);
    QFETCH(int, group);
    QFETCH(int, index);
    QFETCH(QString, widget);
    QFETCH(int, value);
    QFETCH(unsigned, address);

    MixerBench bench(preset);
    TarsaMixer* e = bench.open();
    // Modes that leave every value widget enabled.
    select(e, group, index);
    // Selecting a control fills its widgets from the image, and this must not be taken for an
    // edit.
    QCOMPARE(bench.sim.requestCount(), std::size_t(0));
    QByteArray expected = bench.user();

    setValue(e, widget, value);

    const std::vector<Req> writes = bench.writes();
    QCOMPARE(writes.size(), std::size_t(1));
    QCOMPARE(writes[0].region, USER);
    QCOMPARE(writes[0].address, address);
    QCOMPARE(writes[0].data, QByteArray(1, char(value)));
    // The expected memory is the old one with a single byte replaced, so comparing all of it also
    // proves that the neighbouring fields and the other presets are untouched.
    expected[int(address)] = char(value);
    QCOMPARE(bench.user(), expected);
    QCOMPARE(bench.imageUser(), expected);
    QCOMPARE(bench.sim.requestCount(), std::size_t(1));
}

void TestTarsaMixerEdit::selectionShowsRecordWithoutWriting_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("spin");
    QTest::addColumn<int>("shown");

    // Preset 2: knob k cc 20 + k, slider s cc 21 + s, track cc 2 + 4c + r, globe cc 102 + g.
    QTest::newRow("third knob") << int(Knob) << 2 << "Knob[3]" << "sp_knob4" << 22;
    // Slider 8 has index 7, hence 21 + 7 = 28. The next two rows give 2 + 4 * 1 + 3 = 9 and 102 +
    // 10 = 112.
    QTest::newRow("eighth slider") << int(Slider) << 7 << "Slider[8]" << "sp_slider4" << 28;
    QTest::newRow("track column 2, row 4") << int(Track) << 4 * 1 + 3 << "Track Button[2][4]" << "sp_track3" << 9;
    QTest::newRow("last global") << int(Globe) << 10 << "Globe Button[11]" << "sp_globe3" << 112;
}

// Clicking an overlay moves the disabled state to it, changes the group's title and shows the
// record, all from the image. The request count is taken before the change of preset, which does
// send a write.
void TestTarsaMixerEdit::selectionShowsRecordWithoutWriting()
{
    QFETCH(int, group);
    QFETCH(int, index);
    QFETCH(QString, title);
    QFETCH(QString, spin);
    QFETCH(int, shown);

    MixerBench bench(2);
    TarsaMixer* e = bench.open();
    const QList<QPushButton*>* lists[] = {&e->m_listKnobBtn, &e->m_listSliderBtn, &e->m_listTrackBtn,
                                          &e->m_listGlobeBtn};
    QGroupBox* boxes[] = {e->ui.g_knob, e->ui.g_Slider, e->ui.g_trackButton, e->ui.g_globeButton};
    const QByteArray image = bench.imageUser();

    lists[group]->at(index)->click();

    for (int i = 0; i < lists[group]->size(); ++i)
        QCOMPARE(lists[group]->at(i)->isEnabled(), i != index);
    QCOMPARE(boxes[group]->title(), title);
    QCOMPARE(child<QSpinBox>(e, spin)->value(), shown);
    QCOMPARE(bench.sim.requestCount(), std::size_t(0));
    QCOMPARE(bench.imageUser(), image);

    // The selection survives a change of preset.
    e->ui.cb_preset->setCurrentIndex(0);
    QCOMPARE(boxes[group]->title(), title);
    // Going from preset 2 to 0 lowers knob and slider numbers by 2 * 10 and track and global ones
    // by 2. The third knob thus goes from 22 to 2 and the last global button from 112 to 110.
    QCOMPARE(child<QSpinBox>(e, spin)->value(), shown - (group == Knob || group == Slider ? 20 : 2));
}

// A control is selected in each group first, so the new values show that the redraw uses the
// chosen indexes and not the first record. The presets are already in the image, and the change
// costs just the one-byte write to the global region.
void TestTarsaMixerEdit::presetChoiceWritesByteAndRedraws()
{
    MixerBench bench(0);
    TarsaMixer* e = bench.open();
    select(e, Knob, 5);
    select(e, Slider, 2);
    select(e, Track, 6);
    select(e, Globe, 4);
    const QByteArray image = bench.imageUser();

    e->ui.cb_preset->setCurrentIndex(8);  // "Preset-Custom1"

    QCOMPARE(bench.sim.requestCount(), std::size_t(1));  // no read, one write
    const std::vector<Req> writes = bench.writes();
    QCOMPARE(writes[0].region, GLOBAL);
    QCOMPARE(writes[0].address, 0u);
    QCOMPARE(writes[0].data, presetByte(8));
    QCOMPARE(bench.glob(), presetByte(8));
    QCOMPARE(int(e->m_glob), 8);
    // From the formulas of deviceUser() with preset 8: knob 5 has 10 * 8 + 5 = 85, slider 2 has 80
    // + 2 + 1 = 83, track 6 has 8 + 4 + 2 = 14 and global 4 has 100 + 4 + 8 = 112.
    QCOMPARE(e->ui.sp_knob4->value(), 85);
    QCOMPARE(e->ui.sp_slider4->value(), 83);
    QCOMPARE(e->ui.sp_track3->value(), 8 + 4 + 2);
    QCOMPARE(e->ui.sp_globe3->value(), 112);
    QCOMPARE(e->ui.cb_knob3->currentIndex(), 8);
    QCOMPARE(bench.imageUser(), image);
}

// The mode decides which fields of a button are shown, enabled and how they are labelled. The
// track group goes through Custom and Note, the global group through Program and CC Single.
void TestTarsaMixerEdit::buttonModeRules()
{
    MixerBench bench;
    TarsaMixer* e = bench.open();
    // isVisible() is false for every child of a window that is not shown, so without this the
    // visibility checks would fail or prove nothing.
    e->show();
    auto& ui = e->ui;

    ui.cb_track1->setCurrentIndex(4);  // Custom
    for (QWidget* hidden : std::initializer_list<QWidget*>{ui.lbl_track2, ui.cb_track2, ui.lbl_trackCC, ui.lbl_track3,
                                                           ui.sp_track3, ui.lbl_track4, ui.lbl_track5})
        QVERIFY2(!hidden->isVisible(), qPrintable(hidden->objectName()));
    QVERIFY(ui.lbl_trackSys->isVisible());
    QVERIFY(ui.txt_trackSys->isVisible());
    QVERIFY(!ui.sp_track4->isEnabled());
    QVERIFY(!ui.sp_track5->isEnabled());

    // Set while Custom mode hides the spin box; the number must be kept and named once Note mode
    // shows it again.
    ui.sp_track3->setValue(60);
    ui.cb_track1->setCurrentIndex(5);  // Note
    QCOMPARE(ui.lbl_trackCC->text(), s_arrNoteName[60]);
    QVERIFY(ui.lbl_trackCC->isVisible());
    QCOMPARE(ui.lbl_track3->text(), QString("Note"));
    QVERIFY(!ui.cb_track2->isEnabled());
    QVERIFY(!ui.sp_track4->isEnabled());
    QVERIFY(!ui.sp_track5->isEnabled());
    QVERIFY(!ui.txt_trackSys->isVisible());

    ui.cb_globe1->setCurrentIndex(3);  // Program
    QCOMPARE(ui.lbl_globe3->text(), QString("LSB"));
    QCOMPARE(ui.lbl_globe4->text(), QString("MSB"));
    QCOMPARE(ui.lbl_globe5->text(), QString("Program"));
    QVERIFY(!ui.lbl_globeCC->isVisible());
    QVERIFY(ui.sp_globe5->isEnabled());

    // The image starts the global button in mode 0. The detour through Program makes this a real
    // change and shows that the labels and the enabled state are set back.
    ui.cb_globe1->setCurrentIndex(0);  // CC Single
    QCOMPARE(ui.lbl_globe3->text(), QString("CC"));
    QCOMPARE(ui.lbl_globe4->text(), QString("Value1"));
    QCOMPARE(ui.lbl_globe5->text(), QString("Value2"));
    QVERIFY(ui.lbl_globeCC->isVisible());
    QCOMPARE(ui.lbl_globeCC->text(), s_arrCcName[ui.sp_globe3->value()]);
    QVERIFY(!ui.sp_globe5->isEnabled());
    QVERIFY(ui.sp_globe4->isEnabled());
}

void TestTarsaMixerEdit::knobAndSliderTypeRules()
{
    MixerBench bench;
    TarsaMixer* e = bench.open();
    e->show();
    auto& ui = e->ui;

    // The type CW renames the two limits to Left and Right. Aftertouch, chosen next, has to undo
    // that and also switch off the CC number, which it does not use.
    ui.cb_knob1->setCurrentIndex(3);  // CW
    QCOMPARE(ui.lbl_knob5->text(), QString("Left"));
    QCOMPARE(ui.lbl_knob6->text(), QString("Right"));
    QVERIFY(ui.sp_knob4->isEnabled());
    ui.cb_knob1->setCurrentIndex(1);  // Aftertouch
    QCOMPARE(ui.lbl_knob5->text(), QString("Min"));
    QVERIFY(!ui.sp_knob4->isEnabled());
    QVERIFY(!ui.lbl_knobCC->isVisible());

    // The name beside the number follows the spin box, so it is checked before the DAW type
    // disables the number and hides the name.
    ui.sp_slider4->setValue(7);
    QCOMPARE(ui.lbl_sliderCC->text(), s_arrCcName[7]);
    ui.cb_slider1->setCurrentIndex(2);  // DAW
    QVERIFY(!ui.sp_slider4->isEnabled());
    QVERIFY(!ui.lbl_sliderCC->isVisible());
}

// A custom message goes out as its whole 65-byte field: one length byte and 64 data bytes, with
// zeros after the text's own. For "F0 7E" that is 02 F0 7E and 62 zeros, sent to 284 + 71 + 5 =
// 360.
void TestTarsaMixerEdit::customMessageWritesWholeField()
{
    MixerBench bench;
    TarsaMixer* e = bench.open();
    select(e, Track, 5);  // column 2, row 2: 284 + 71
    e->ui.cb_track1->setCurrentIndex(4);
    // Switching to Custom mode wrote the mode byte, which would otherwise be counted among the
    // message writes.
    bench.sim.clearRequests();

    e->ui.txt_trackSys->setPlainText("F0 7E");
    std::vector<Req> writes = bench.writes();
    QCOMPARE(writes.size(), std::size_t(1));
    QCOMPARE(writes[0].address, 355u + 5);
    QCOMPARE(writes[0].data.size(), 65);
    QCOMPARE(writes[0].data.left(3), hex("02 F0 7E"));
    QCOMPARE(writes[0].data.mid(3), QByteArray(62, '\0'));

    // A blank parses to the same message: nothing is written.
    e->ui.txt_trackSys->setPlainText("F0 7E ");
    // The list of writes keeps growing from the clearRequests() above, so a count still at 1 means
    // that this text sent nothing.
    QCOMPARE(bench.writes().size(), std::size_t(1));

    // A text of more than 32 bytes keeps to the 65-byte field.
    QString longText;
    for (int i = 0; i < 50; ++i)
        longText += "A5 ";
    e->ui.txt_globeSys->setPlainText(longText);
    writes = bench.writes();
    QCOMPARE(writes.size(), std::size_t(2));
    QCOMPARE(writes[1].address, 2272u + 5);
    QCOMPARE(writes[1].data.size(), 65);
    // Of the 50 bytes typed 32 are taken. The length byte says 32 and the rest of the field is
    // zero, so nothing reaches the next record.
    QCOMPARE(uint8_t(writes[1].data[0]), uint8_t(32));
    QCOMPARE(writes[1].data.mid(1, 32), QByteArray(32, char(0xA5)));
    QCOMPARE(writes[1].data.mid(33), QByteArray(32, '\0'));
    QCOMPARE(bench.user().mid(2272 + 71, 71), deviceUser().mid(2272 + 71, 71));  // the next button untouched
}

// The device may hold a message longer than the 32 bytes the editor accepts from typing. Showing
// it changes the text widget, and if that change were handled as an edit, the 40 bytes would come
// back cut to 32.
void TestTarsaMixerEdit::longMessageShownInFullAndNotCut()
{
    QByteArray usr = deviceUser();
    t_sys& sys = presetsOf(usr)[0].track[0][0].sys;
    sys.len = 40;
    for (int i = 0; i < 40; ++i)
        sys.data[i] = uint8_t(i);
    MixerBench bench(0, usr);
    TarsaMixer* e = bench.open();

    QCOMPARE(e->ui.txt_trackSys->toPlainText().split(' ', Qt::SkipEmptyParts).size(), 40);
    QCOMPARE(bench.imageUser(), usr);  // the redraw did not parse it back to 32 bytes
    // Leaving the preset and returning redraws the long message a second time, with the same risk
    // of cutting it.
    e->ui.cb_preset->setCurrentIndex(1);
    e->ui.cb_preset->setCurrentIndex(0);
    QCOMPARE(bench.imageUser(), usr);
    QCOMPARE(bench.writes().size(), std::size_t(2));  // the two preset bytes only
}

// Values the widgets cannot show must survive in the image. A combo box without such an item goes
// to -1 and the spin box stops at 127, but neither may be written back over the 9, the 200, the 6
// or the 0xFF.
void TestTarsaMixerEdit::badBytesStayInImage()
{
    QByteArray usr = deviceUser();
    t_mixer_user_config& p0 = presetsOf(usr)[0];
    p0.knob[0].type = 9;        // no such item
    p0.knob[0].cc = 200;        // above the spin range
    p0.track[0][0].mode = 6;
    p0.slider[0].type = 0xFF;
    MixerBench bench(0, usr);
    TarsaMixer* e = bench.open();

    QCOMPARE(e->ui.cb_knob1->currentIndex(), -1);
    QCOMPARE(e->ui.cb_track1->currentIndex(), -1);
    QCOMPARE(e->ui.cb_slider1->currentIndex(), -1);
    QCOMPARE(e->ui.sp_knob4->value(), 127);
    QCOMPARE(bench.imageUser(), usr);

    // Redraws (another knob and back, another preset and back) keep them too.
    select(e, Knob, 1);
    select(e, Knob, 0);
    e->ui.cb_preset->setCurrentIndex(2);
    e->ui.cb_preset->setCurrentIndex(0);
    QCOMPARE(bench.imageUser(), usr);
    // The two preset changes write their byte to the global region; a write to the user region
    // would mean that a redraw had been taken for an edit.
    for (const Req& w : bench.writes())
        QCOMPARE(w.region, GLOBAL);
    QCOMPARE(bench.user(), usr);
}

// After a refused field write the image and the device differ: the editor keeps the 9 in the image
// and in the spin box while the device still holds 0 at 3053 + 4 = 3057. Import and restore act
// otherwise and reload after a failure.
void TestTarsaMixerEdit::failedWriteIsReported()
{
    MixerBench bench;
    TarsaMixer* e = bench.open();
    bench.sim.addFault(Fault::AckStatus1, Kind::Write);
    BoxCloser boxes;

    e->ui.sp_knob5->setValue(9);

    QCOMPARE(boxes.texts, QStringList{"Write data failed !"});
    QCOMPARE(int(e->m_usr[0].knob[0].min), 9);  // the image keeps the edit
    QCOMPARE(e->ui.sp_knob5->value(), 9);
    QCOMPARE(uint8_t(bench.user()[3057]), uint8_t(0));
}

// The theme comes from the application style sheet alone.
void TestTarsaMixerEdit::themeFromApplicationSheet()
{
    AppSheet sheet;
    MixerBench bench(3);
    TarsaMixer* e = bench.open();
    e->show();
    // The window has to be on screen before its look is checked; the wait returns false if it is
    // not exposed in time.
    QVERIFY(QTest::qWaitForWindowExposed(e));
    checkFormTheme(e, e->findChild<QPlainTextEdit*>("txtEdit_midiCodeView"));
}

QTEST_MAIN(TestTarsaMixerEdit)
#include "tst_tarsa_mixer_edit.moc"
