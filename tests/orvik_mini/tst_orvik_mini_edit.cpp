// Editing the mini keyboard against a simulated controller: every control
// writes its own bytes and nothing else; the views follow type and mode.

#include "MiniFixture.h"
#include "FormTheme.h"

#include "Defines.h"
#include "SwitchButton.h"

#include <QComboBox>
#include <QHoverEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>

// These tests follow an edit from the mini keyboard editor's widgets to the simulated device and
// back. Each builds a MiniBench, opens the editor, acts on a control found by its object name,
// then compares the recorded requests, the device's memory and the editor's images. open() must
// come before any widget() call, since it creates the editor that widget() searches. Starting
// memory comes from deviceGlob() and deviceUser(); a test that needs another start alters a copy
// before it builds the bench. Opening the editor reads both regions, so several tests clear the
// request log before the action they measure.
class TestOrvikMiniEdit : public QObject
{
    Q_OBJECT

private slots:
    void constructionWritesNothingAndKeepsImages();
    void formAfterConstruction();
    void spinRanges_data();
    void spinRanges();
    void controlWritesItsBytesOnly_data();
    void controlWritesItsBytesOnly();
    void failedWriteKeepsTheEdit();
    void midiOutDisablesPedalWidgets();
    void knobTypeView_data();
    void knobTypeView();
    void susModeView_data();
    void susModeView();
    void susMessageWrittenWhenParsedBytesChange();
    void longDeviceMessageStaysWholeUntilEdited();
    void sustainPedalModeResetsPedal();
    void hotSpotPressSelectsSection();
    void hoverOfShowingSectionIsFiltered();
    void tabTitleClickMovesMark();
    void saveConfig_data();
    void saveConfig();
    void clearEmptiesMidiCodeView();
    void themeFromApplicationSheet();
};

namespace
{
// Sets a control as a user would: combo index, spin value, or a click on a
// switch that is not yet in the wanted state.
void apply(QWidget* w, int value)
{
    // Setting an index or a value from code emits the same change signal as a user's choice, but
    // only if it differs from the current one.
    if (auto* combo = qobject_cast<QComboBox*>(w))
        combo->setCurrentIndex(value);
    else if (auto* spin = qobject_cast<QSpinBox*>(w))
        spin->setValue(value);
    else if (auto* sw = qobject_cast<SwitchButton*>(w))
    {
        if (sw->isToggled() != (value != 0))
            QTest::mouseClick(sw, Qt::LeftButton);
    }
    else
        QFAIL("unknown control");
}

QByteArray patched(QByteArray memory, int address, const QByteArray& bytes)
{
    // As many bytes are taken out as are put in, so the length and the bytes around them stay the
    // same. The caller's array is untouched, because memory is a copy.
    memory.replace(address, bytes.size(), bytes);
    return memory;
}

QByteArray sysRecord(const QByteArray& data)
{
    t_sys s;
    // The record has a fixed size: a length byte, then 64 data bytes. Those past the message must
    // be zero for the comparison, so F0 7F becomes 02 F0 7F and 62 zeros. The data must fit into
    // s.data; the longest message used here has 40 bytes.
    std::memset(&s, 0, sizeof(s));
    s.len = static_cast<uint8_t>(data.size());
    std::memcpy(s.data, data.constData(), data.size());
    return bytesOf(s);
}
}

void TestOrvikMiniEdit::constructionWritesNothingAndKeepsImages()
{
    t_mini_glob g = deviceGlob();
    g.tempo = 20;        // below the tempo box
    g.scaleRoot = 20;    // beyond the scale list
    t_mini_user_config u = deviceUser();
    u.keybed.octave = 5; // beyond the octave box
    u.encoder_para.type = 7;
    u.mod_para.cc = 200;
    u.btn_para.mode = 4;
    u.btn_para.sys.len = 40;
    for (int i = 0; i < 40; ++i)
        u.btn_para.sys.data[i] = static_cast<uint8_t>(i + 1);

    MiniBench b(g, u);
    OrvikMiniDlg* e = b.open();

    // The log is taken before anything else happens, so it holds just what the constructor sent:
    // the global read, then the user read, and no write.
    const std::vector<Req> log = b.sim.requests();
    QCOMPARE(int(log.size()), 2);
    QCOMPARE(log[0].kind, Kind::Read);
    QCOMPARE(log[0].region, int(FLASH_GLOBAL));
    QCOMPARE(log[0].length, 16u);
    QCOMPARE(log[1].kind, Kind::Read);
    QCOMPARE(log[1].region, int(FLASH_USER));
    // The 93 bytes are 5 for the keybed, 70 for the button (5 settings and the 65-byte message), 6
    // for the knob, 2 for pitch, 5 for mod and 5 for the pedal.
    QCOMPARE(log[1].length, 93u);

    // The images must keep the raw values although the widgets can't show them: tempo 20 appears
    // as 30, octave 5 as 3 and CC 200 as 127. Taking those back from the widgets would change
    // settings that nobody edited.
    QCOMPARE(bytesOf(e->globImage()), bytesOf(g));
    QCOMPARE(bytesOf(e->userImage()), bytesOf(u));

    QCOMPARE(b.widget<QSpinBox>("m_sbTempo")->value(), 30);
    QCOMPARE(b.widget<QSpinBox>("m_sbKeybedOctave")->value(), 3);
    // A stored value without a list entry leaves a combo box with no selection, which is index -1.
    // Knob type 7 in the next line does the same.
    QCOMPARE(b.widget<QComboBox>("m_cbScale")->currentIndex(), -1);
    QCOMPARE(b.widget<QComboBox>("cb_knob1")->currentIndex(), -1);
    QCOMPARE(b.widget<QSpinBox>("m_sbMpModCC")->value(), 127);
    QCOMPARE(b.widget<QLabel>("m_sbMpModCCStr")->text(), s_arrCcName[127]);
    // Each byte shows as two hexadecimal digits and a blank, so 40 bytes make 120 characters.
    QCOMPARE(b.widget<QTextEdit>("txt_susSys")->toPlainText().size(), 120);
}

void TestOrvikMiniEdit::formAfterConstruction()
{
    MiniBench b;
    OrvikMiniDlg* e = b.open();
    QCOMPARE(e->windowTitle(), QString("MidiKeyboard"));
    // Equal minimum and maximum sizes keep the window from being resized.
    QCOMPARE(e->minimumSize(), QSize(1240, 641));
    QCOMPARE(e->maximumSize(), QSize(1240, 641));
    auto* tabs = b.widget<QTabWidget>("m_tabAlone");
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(tabs->tabText(0), QString("Keybed"));
    // The button of the section on show is the disabled one. That is how the current section is
    // marked, and later tests rely on it.
    QVERIFY(!b.widget<QPushButton>("btn_keybed")->isEnabled());
    for (const char* name : {"btn_knob", "btn_arp", "btn_scch", "btn_glob"})
        QVERIFY(b.widget<QPushButton>(name)->isEnabled());
    QVERIFY(b.widget<QPlainTextEdit>("m_midiCodeView")->isReadOnly());
    // With a limit of 100 blocks the view drops its oldest lines as new ones come, so it can't
    // grow without end.
    QCOMPARE(b.widget<QPlainTextEdit>("m_midiCodeView")->maximumBlockCount(), 100);
    // The device image shows in the widgets.
    QCOMPARE(b.widget<QComboBox>("m_cbScale")->currentText(), QString("D#"));
    QCOMPARE(b.widget<QComboBox>("m_cbPitchdet")->currentText(), QString("Normal"));
    QVERIFY(b.widget<SwitchButton>("m_scSync")->isToggled());
}

void TestOrvikMiniEdit::spinRanges_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::newRow("octave") << "m_sbKeybedOctave" << -3 << 3;
    QTest::newRow("transpose") << "m_sbKeybedTranspose" << -12 << 12;
    // These boxes hold MIDI controller numbers and values, which have seven bits, hence 0 to 127.
    // The widget name doubles as the row's tag.
    for (const char* n : {"m_sbKeybedMin", "m_sbKeybedMax", "m_sbMpModCC", "m_sbMpModMin", "m_sbMpModMax",
                          "m_sbSustainCc", "m_sbSustainUp", "m_sbSustainDown", "sp_knob4", "sp_knob5",
                          "sp_knob6", "sp_sus3", "sp_sus4", "sp_sus5"})
        QTest::newRow(n) << n << 0 << 127;
    QTest::newRow("gate") << "m_sbGate" << 20 << 100;
    QTest::newRow("swing") << "m_sbSwing" << 50 << 75;
    QTest::newRow("tempo") << "m_sbTempo" << 30 << 300;
}

void TestOrvikMiniEdit::spinRanges()
{
    QFETCH(QString, name);
    QFETCH(int, min);
    QFETCH(int, max);
    MiniBench b;
    b.open();
    // The temporary array from toLatin1() lives until the end of the statement, so the pointer
    // stays valid during the search. An unknown name ends the run in widget(), so the result needs
    // no null check.
    auto* spin = b.widget<QSpinBox>(name.toLatin1().constData());
    QCOMPARE(spin->minimum(), min);
    QCOMPARE(spin->maximum(), max);
}

// A row's value must differ from what deviceGlob() or deviceUser() holds for that control: setting
// the value already shown emits no signal, and the expected write would not come. Check these rows
// when changing either of the two.
void TestOrvikMiniEdit::controlWritesItsBytesOnly_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("region");
    QTest::addColumn<int>("address");
    QTest::addColumn<QByteArray>("bytes");
    const int G = FLASH_GLOBAL;
    const int U = FLASH_USER;
    auto row = [](const char* tag, const char* name, int value, int region, int address, QByteArray bytes) {
        QTest::newRow(tag) << QString(name) << value << region << address << bytes;
    };
    row("key curve 4", "m_cbKeycurve", 3, G, 0, "\x03");
    row("Minor", "m_cbMajor", 1, G, 1, "\x01");
    // OFF heads the scale and chord lists and is stored as FF. Later entries are stored as their
    // index minus one, so C# at index 2 gives 01, and Random at index 4 of the chord list gives
    // 03.
    row("scale OFF", "m_cbScale", 0, G, 2, "\xFF");
    row("scale C#", "m_cbScale", 2, G, 2, "\x01");
    row("chord OFF", "m_cbChord", 0, G, 3, "\xFF");
    row("chord Random", "m_cbChord", 4, G, 3, "\x03");
    row("arp Repeat", "m_cbMode", 6, G, 4, "\x06");
    row("arp octave 4", "m_cbOct", 3, G, 5, "\x03");
    row("gate 100", "m_sbGate", 100, G, 6, "\x64");
    row("swing 75", "m_sbSwing", 75, G, 7, "\x4B");
    row("latch on", "m_scLatch", 1, G, 8, "\x01");
    row("time 1/32T", "m_cbTime", 7, G, 9, "\x07");
    // A byte array made from a string literal ends at the first zero byte, so "\x00" would give an
    // empty array. A single zero byte has to be built with an explicit length.
    row("sync off", "m_scSync", 0, G, 10, QByteArray(1, 0));
    // The tempo takes two bytes, low byte first: 300 is 0x012C, written as 2C 01. Both must go out
    // in one write.
    row("tempo 300", "m_sbTempo", 300, G, 12, "\x2C\x01");
    row("port Midi Out", "m_cbInputmode", 1, G, 14, "\x01");
    row("keybed channel 16", "m_cbKeybedChan", 15, U, 0, "\x0F");
    // Negative settings are stored as signed bytes in two's complement: -2 is 256 - 2 = 254, or
    // FE, and -12 is 244, or F4.
    row("octave -2", "m_sbKeybedOctave", -2, U, 1, "\xFE");
    row("transpose -12", "m_sbKeybedTranspose", -12, U, 2, "\xF4");
    row("min velocity above max", "m_sbKeybedMin", 100, U, 3, "\x64");
    row("max velocity", "m_sbKeybedMax", 20, U, 4, "\x14");
    row("SUS Custom", "cb_sus1", 4, U, 5, "\x04");
    row("SUS channel", "cb_sus2", 9, U, 6, "\x09");
    row("SUS cc", "sp_sus3", 7, U, 7, "\x07");
    row("SUS value1", "sp_sus4", 1, U, 8, "\x01");
    row("SUS value2", "sp_sus5", 2, U, 9, "\x02");
    // The knob's settings start at 75, because the SUS settings take 5 to 9 and the SUS message
    // takes 10 to 74.
    row("knob CW", "cb_knob1", 2, U, 75, "\x02");
    row("knob speed", "cb_knob2", 4, U, 76, "\x04");
    row("knob channel", "cb_knob3", 5, U, 77, "\x05");
    row("knob cc 7", "sp_knob4", 7, U, 78, "\x07");
    row("knob min", "sp_knob5", 3, U, 79, "\x03");
    row("knob max", "sp_knob6", 99, U, 80, "\x63");
    row("pitch channel", "m_cbMpPictchChan", 3, U, 81, "\x03");
    row("pitch speed", "m_cbPitchdet", 3, U, 82, "\x03");
    row("mod channel", "m_cbMpModChan", 2, U, 83, "\x02");
    row("mod speed", "m_cbModSpeed", 0, U, 84, QByteArray(1, 0));
    row("mod cc", "m_sbMpModCC", 11, U, 85, "\x0B");
    row("mod min", "m_sbMpModMin", 5, U, 86, "\x05");
    row("mod max", "m_sbMpModMax", 110, U, 87, "\x6E");
    row("pedal Switch", "m_cbSustainType", 0, U, 88, QByteArray(1, 0));
    row("pedal channel", "m_cbSustainChan", 4, U, 89, "\x04");
    row("pedal cc", "m_sbSustainCc", 66, U, 90, "\x42");
    row("pedal up", "m_sbSustainUp", 10, U, 91, "\x0A");
    row("pedal down", "m_sbSustainDown", 120, U, 92, "\x78");
}

void TestOrvikMiniEdit::controlWritesItsBytesOnly()
{
    QFETCH(QString, name);
    QFETCH(int, value);
    QFETCH(int, region);
    QFETCH(int, address);
    QFETCH(QByteArray, bytes);

    MiniBench b;
    OrvikMiniDlg* e = b.open();
    const QByteArray glob0 = b.glob();
    const QByteArray user0 = b.user();
    b.sim.clearRequests();

    apply(b.widget<QWidget>(name.toLatin1().constData()), value);

    const std::vector<Req> w = b.writes();
    // Exactly one write is allowed. A second would mean that the change had set off another
    // control's handler or had been sent twice.
    QCOMPARE(int(w.size()), 1);
    QCOMPARE(w[0].region, region);
    QCOMPARE(int(w[0].address), address);
    QCOMPARE(w[0].data, bytes);
    // An edit goes to the device's working memory only; making it permanent is left to the save
    // button.
    QVERIFY(b.requests(Kind::Save).empty());

    // The expected memory is the whole region with just this control's bytes replaced. Comparing
    // it in full also catches a write that touches a neighbour, such as the reserved bytes, which
    // deviceGlob() sets to nonzero values for this purpose.
    const QByteArray glob1 = region == FLASH_GLOBAL ? patched(glob0, address, bytes) : glob0;
    const QByteArray user1 = region == FLASH_USER ? patched(user0, address, bytes) : user0;
    QCOMPARE(b.glob(), glob1);
    QCOMPARE(b.user(), user1);
    QCOMPARE(bytesOf(e->globImage()), glob1);
    QCOMPARE(bytesOf(e->userImage()), user1);
}

void TestOrvikMiniEdit::failedWriteKeepsTheEdit()
{
    MiniBench b;
    OrvikMiniDlg* e = b.open();
    b.sim.addFault(SimController::Fault::AckStatus1, Kind::Write);
    // The closer has to exist before the edit, because the failure is reported in a message box
    // while setValue() is still running.
    BoxCloser boxes;

    b.widget<QSpinBox>("m_sbTempo")->setValue(250);

    QCOMPARE(boxes.texts, QStringList{"Write data failed !"});
    QCOMPARE(b.widget<QSpinBox>("m_sbTempo")->value(), 250);
    // Widget and image keep the user's 250 although the device refused it and still holds 120. The
    // failed write is reported, not rolled back.
    QCOMPARE(int(e->globImage().tempo), 250);
    QCOMPARE(b.glob(), bytesOf(deviceGlob()));
}

void TestOrvikMiniEdit::midiOutDisablesPedalWidgets()
{
    MiniBench b;
    b.open();
    // The pedal's channel box is left out on purpose: it stays enabled in either port setting and
    // is checked on its own below.
    const char* pedal[] = {"m_cbSustainType", "m_sbSustainCc", "m_sbSustainUp", "m_sbSustainDown"};
    auto* port = b.widget<QComboBox>("m_cbInputmode");

    port->setCurrentIndex(1);
    for (const char* n : pedal)
        QVERIFY2(!b.widget<QWidget>(n)->isEnabled(), n);
    QVERIFY(b.widget<QComboBox>("m_cbSustainChan")->isEnabled());
    QCOMPARE(b.glob().at(14), '\x01');

    port->setCurrentIndex(0);
    for (const char* n : pedal)
        QVERIFY2(b.widget<QWidget>(n)->isEnabled(), n);
    QCOMPARE(b.glob().at(14), '\x00');

    // The device's own change, drawn by the poll, does the same and writes nothing.
    b.sim.setMemory(SimController::RegionGlobal, QByteArray(1, '\x01'), 14);
    b.sim.clearRequests();
    // Byte 14, the port, was changed in the device's memory directly, so the editor learns of it
    // only from this poll's global read.
    b.poll();
    QCOMPARE(port->currentIndex(), 1);
    for (const char* n : pedal)
        QVERIFY2(!b.widget<QWidget>(n)->isEnabled(), n);
    QCOMPARE(b.writes().size(), std::size_t(0));
}

void TestOrvikMiniEdit::knobTypeView_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("ccShown");
    QTest::addColumn<QString>("lower");
    QTest::addColumn<QString>("upper");
    QTest::newRow("CC") << 0 << true << "Min" << "Max";
    // Aftertouch carries no controller number, so the CC box, its caption and the controller's
    // name are hidden.
    QTest::newRow("Aftertouch") << 1 << false << "Min" << "Max";
    QTest::newRow("CW") << 2 << true << "Left" << "Right";
}

void TestOrvikMiniEdit::knobTypeView()
{
    QFETCH(int, type);
    QFETCH(bool, ccShown);
    QFETCH(QString, lower);
    QFETCH(QString, upper);

    t_mini_user_config u = deviceUser();
    u.encoder_para.type = type == 0 ? 1 : 0; // start from another type
    MiniBench b(deviceGlob(), u);
    b.open();
    // The change of index is what switches the view, hence the other starting type: row CC starts
    // from 1, the other rows from 0.
    b.widget<QComboBox>("cb_knob1")->setCurrentIndex(type);
    b.widget<QSpinBox>("sp_knob4")->setValue(7);

    // The form is never shown in this test, so isVisible() would be false for every widget.
    // isHidden() tells whether the widget itself was hidden.
    QCOMPARE(!b.widget<QLabel>("lbl_knob4")->isHidden(), ccShown);
    QCOMPARE(!b.widget<QSpinBox>("sp_knob4")->isHidden(), ccShown);
    QCOMPARE(!b.widget<QLabel>("lbl_knobCC")->isHidden(), ccShown);
    if (ccShown)
        QCOMPARE(b.widget<QLabel>("lbl_knobCC")->text(), s_arrCcName[7]);
    QCOMPARE(b.widget<QLabel>("lbl_knob5")->text(), lower);
    QCOMPARE(b.widget<QLabel>("lbl_knob6")->text(), upper);
    QCOMPARE(b.user().at(75), char(type));
    // The CC box still writes its byte while hidden: in the Aftertouch row 7 arrives at address 78
    // as well.
    QCOMPARE(b.user().at(78), '\x07');
}

void TestOrvikMiniEdit::susModeView_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("shown");   // rows: c channel, n cc, 1 value 1, 2 value 2, s SysEx, l cc name
    QTest::addColumn<QStringList>("captions");
    const QStringList cc{"CC", "Value1", "Value2"};
    // CC Single has no second value, so that row is hidden; Toggle and Push show both values.
    QTest::newRow("CC Single") << 0 << "cn1l" << cc;
    QTest::newRow("CC Toggle") << 1 << "cn12l" << cc;
    QTest::newRow("CC Push") << 2 << "cn12l" << cc;
    // Program reuses the three number boxes under other captions: the CC box becomes LSB, Value1
    // becomes MSB and Value2 becomes Program. No controller name is shown, since the first number
    // is no controller here.
    QTest::newRow("Program") << 3 << "cn12" << QStringList{"LSB", "MSB", "Program"};
    // Custom shows only the message. The captions of the hidden rows are still compared and must
    // stay as the starting mode left them.
    QTest::newRow("Custom") << 4 << "s" << cc;
}

void TestOrvikMiniEdit::susModeView()
{
    QFETCH(int, mode);
    QFETCH(QString, shown);
    QFETCH(QStringList, captions);

    t_mini_user_config u = deviceUser();
    // The start must differ from the row's mode, or setting the index would change nothing: mode 1
    // starts from 2, the others from 1.
    u.btn_para.mode = mode == 1 ? 2 : 1;
    MiniBench b(deviceGlob(), u);
    b.open();
    b.widget<QComboBox>("cb_sus1")->setCurrentIndex(mode);

    auto visible = [&](const char* n) { return !b.widget<QWidget>(n)->isHidden(); };
    QVERIFY(visible("label_73") && visible("cb_sus1"));
    QCOMPARE(visible("lbl_sus2") && visible("cb_sus2"), shown.contains('c'));
    QCOMPARE(visible("lbl_sus3") && visible("sp_sus3"), shown.contains('n'));
    QCOMPARE(visible("lbl_sus4") && visible("sp_sus4"), shown.contains('1'));
    QCOMPARE(visible("lbl_sus5") && visible("sp_sus5"), shown.contains('2'));
    QCOMPARE(visible("lbl_susSys") && visible("txt_susSys"), shown.contains('s'));
    QCOMPARE(visible("lbl_susCC"), shown.contains('l'));
    QCOMPARE(b.widget<QLabel>("lbl_sus3")->text(), captions[0]);
    QCOMPARE(b.widget<QLabel>("lbl_sus4")->text(), captions[1]);
    QCOMPARE(b.widget<QLabel>("lbl_sus5")->text(), captions[2]);
    // The name belongs to CC 64, which deviceUser() sets and a change of mode leaves alone.
    if (shown.contains('l'))
        QCOMPARE(b.widget<QLabel>("lbl_susCC")->text(), s_arrCcName[64]);
}

void TestOrvikMiniEdit::susMessageWrittenWhenParsedBytesChange()
{
    t_mini_user_config u = deviceUser();
    u.btn_para.mode = 4;
    MiniBench b(deviceGlob(), u);
    OrvikMiniDlg* e = b.open();
    e->show();
    auto* text = b.widget<QTextEdit>("txt_susSys");
    QVERIFY(text->toPlainText().isEmpty());
    b.sim.clearRequests();

    QTest::keyClicks(text, "F0 7F");

    const std::vector<Req> w = b.writes();
    // Five keystrokes make two writes. "F" and "F0 7" add no complete byte and the blank adds
    // nothing, so the parsed message changes only at "F0" and at "F0 7F".
    QCOMPARE(int(w.size()), 2);
    for (const Req& r : w)
    {
        QCOMPARE(r.region, int(FLASH_USER));
        QCOMPARE(r.address, 10u);
        // Each write carries the whole record, the length byte and all 64 data bytes, even if one
        // byte was added. Length and data therefore can't disagree on the device.
        QCOMPARE(r.data.size(), 65);
    }
    QCOMPARE(w[0].data, sysRecord(QByteArray("\xF0")));
    QCOMPARE(w[1].data, sysRecord(QByteArray("\xF0\x7F")));
    QCOMPARE(b.user().mid(10, 65), sysRecord(QByteArray("\xF0\x7F")));

    // A blank changes no parsed byte: nothing is written.
    b.sim.clearRequests();
    QTest::keyClicks(text, " ");
    QVERIFY(b.writes().empty());
}

void TestOrvikMiniEdit::longDeviceMessageStaysWholeUntilEdited()
{
    t_mini_user_config u = deviceUser();
    u.btn_para.mode = 4;
    // The length of 40 is more than the 32 bytes that the editor takes from the text, so a message
    // parsed back from it would be cut short.
    u.btn_para.sys.len = 40;
    QByteArray message;
    for (int i = 0; i < 40; ++i)
    {
        u.btn_para.sys.data[i] = static_cast<uint8_t>(0x10 + i);
        message.append(char(0x10 + i));
    }
    MiniBench b(deviceGlob(), u);
    OrvikMiniDlg* e = b.open();
    e->show();
    auto* text = b.widget<QTextEdit>("txt_susSys");
    QVERIFY(text->toPlainText().startsWith("10 11 12 "));
    QCOMPARE(text->toPlainText().size(), 120);
    // Filling the text box must not count as an edit, or the image would already have lost the
    // last 8 bytes here.
    QCOMPARE(bytesOf(e->userImage().btn_para.sys), sysRecord(message));

    // A reconnect redraws the same text; the image still holds all 40 bytes.
    e->ConnectStateChange();
    QCOMPARE(bytesOf(e->userImage().btn_para.sys), sysRecord(message));
    QVERIFY(b.writes().empty());

    // Editing the text parses its first 32 bytes and writes them.
    text->moveCursor(QTextCursor::End);
    // The blank adds no byte, yet it leads to a write here: the text now parses to 32 bytes and
    // the image holds 40, so the two differ. The cursor is at the end so that the blank splits no
    // byte.
    QTest::keyClicks(text, " ");
    const std::vector<Req> w = b.writes();
    QCOMPARE(int(w.size()), 1);
    QCOMPARE(w[0].address, 10u);
    QCOMPARE(w[0].data, sysRecord(message.left(32)));
    QCOMPARE(bytesOf(e->userImage().btn_para.sys), sysRecord(message.left(32)));
}

void TestOrvikMiniEdit::sustainPedalModeResetsPedal()
{
    MiniBench b; // the device's pedal: Expression, channel 3, CC 11, 5, 100
    b.open();
    // Midi Out disables most of the pedal's widgets. The button has to reset them all the same.
    b.widget<QComboBox>("m_cbInputmode")->setCurrentIndex(1);
    b.sim.clearRequests();

    b.widget<QPushButton>("susPadalMod")->click();

    const std::vector<Req> w = b.writes();
    // Five settings change but a single write carries them, so the device never holds a half-reset
    // pedal.
    QCOMPARE(int(w.size()), 1);
    QCOMPARE(w[0].region, int(FLASH_USER));
    QCOMPARE(w[0].address, 88u);
    // The length is given because the data starts with a zero byte. The bytes are type Switch,
    // channel 1, CC 64, up 0 and down 127.
    QCOMPARE(w[0].data, QByteArray("\x00\x00\x40\x00\x7F", 5));
    QCOMPARE(b.user().mid(88, 5), QByteArray("\x00\x00\x40\x00\x7F", 5));
    QCOMPARE(b.glob().at(14), '\x01'); // the Port selection stays
    QCOMPARE(b.widget<QComboBox>("m_cbSustainType")->currentText(), QString("Switch"));
    QCOMPARE(b.widget<QComboBox>("m_cbSustainChan")->currentText(), QString("Channel 1"));
    QCOMPARE(b.widget<QSpinBox>("m_sbSustainCc")->value(), 64);
    QCOMPARE(b.widget<QSpinBox>("m_sbSustainUp")->value(), 0);
    QCOMPARE(b.widget<QSpinBox>("m_sbSustainDown")->value(), 127);
}

void TestOrvikMiniEdit::hotSpotPressSelectsSection()
{
    MiniBench b;
    b.open();
    auto* tabs = b.widget<QTabWidget>("m_tabAlone");
    // The names stand in the order of the tabs, so a button's place in this list is the index of
    // its tab.
    const QStringList order{"btn_keybed", "btn_knob", "btn_arp", "btn_scch", "btn_glob"};
    // True only if the named button is disabled and the other four are enabled. The comparison
    // catches both faults at once: the named button enabled, or another one disabled.
    auto onlyDisabled = [&](const QString& name) {
        for (const QString& n : order)
            if (b.widget<QPushButton>(n.toLatin1().constData())->isEnabled() == (n == name))
                return false;
        return true;
    };

    // A press without a release is enough, because the section is chosen on the press.
    QTest::mousePress(b.widget<QPushButton>("btn_knob"), Qt::LeftButton);
    QCOMPARE(tabs->currentIndex(), 1);
    QVERIFY(onlyDisabled("btn_knob"));
    // The button is disabled by now, and a second press on it must move neither the tab nor the
    // mark.
    QTest::mousePress(b.widget<QPushButton>("btn_knob"), Qt::LeftButton);
    QCOMPARE(tabs->currentIndex(), 1);
    QVERIFY(onlyDisabled("btn_knob"));

    // Any button selects.
    QTest::mousePress(b.widget<QPushButton>("btn_glob"), Qt::RightButton);
    QCOMPARE(tabs->currentIndex(), 4);
    QVERIFY(onlyDisabled("btn_glob"));
    QTest::mousePress(b.widget<QPushButton>("btn_arp"), Qt::MiddleButton);
    QCOMPARE(tabs->currentIndex(), 2);
    QVERIFY(onlyDisabled("btn_arp"));
    QVERIFY(b.writes().empty());
}

void TestOrvikMiniEdit::hoverOfShowingSectionIsFiltered()
{
    MiniBench b;
    // Held as a QObject, whose eventFilter() is public, so the filter can be called directly
    // without moving a real pointer.
    QObject* filter = b.open();
    QHoverEvent enter(QEvent::HoverEnter, QPointF(5, 5), QPointF(-1, -1));
    // True means that the filter keeps the event from the button, so the section on show gets no
    // hover effect; false lets it through to the others.
    QVERIFY(filter->eventFilter(b.widget<QPushButton>("btn_keybed"), &enter));
    QVERIFY(!filter->eventFilter(b.widget<QPushButton>("btn_knob"), &enter));

    // Changing the tab from code must move the filtering too, so the filter has to go by the
    // current section and not by the last press.
    b.widget<QTabWidget>("m_tabAlone")->setCurrentIndex(1);
    QVERIFY(filter->eventFilter(b.widget<QPushButton>("btn_knob"), &enter));
    QVERIFY(!filter->eventFilter(b.widget<QPushButton>("btn_keybed"), &enter));
}

void TestOrvikMiniEdit::tabTitleClickMovesMark()
{
    MiniBench b;
    OrvikMiniDlg* e = b.open();
    e->show();
    QVERIFY(QTest::qWaitForWindowExposed(e));
    auto* tabs = b.widget<QTabWidget>("m_tabAlone");
    auto* bar = tabs->findChild<QTabBar*>();

    // Tab 3 is the section of btn_scch. The click goes to the tab bar itself, so the mark must
    // follow a choice made there as well as a press on the picture.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(3).center());
    QCOMPARE(tabs->currentIndex(), 3);
    QVERIFY(!b.widget<QPushButton>("btn_scch")->isEnabled());
    QVERIFY(b.widget<QPushButton>("btn_keybed")->isEnabled());

    // A click beside the tabs marks nothing.
    QMetaObject::invokeMethod(tabs, "tabBarClicked", Q_ARG(int, -1));
    // Index -1 stands for no tab, so every button ends up enabled, the one for the section last
    // clicked included.
    for (const char* n : {"btn_keybed", "btn_knob", "btn_arp", "btn_scch", "btn_glob"})
        QVERIFY2(b.widget<QPushButton>(n)->isEnabled(), n);
}

void TestOrvikMiniEdit::saveConfig_data()
{
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("message");
    QTest::newRow("acknowledged") << false << "Save Config Succeed!";
    QTest::newRow("refused") << true << "Write data failed !";
}

void TestOrvikMiniEdit::saveConfig()
{
    QFETCH(bool, refused);
    QFETCH(QString, message);
    MiniBench b;
    b.open();
    // Persisted memory is what the device keeps after a save, apart from the working memory that
    // edits change. Byte 6 of the global region is the gate, read here before the edit.
    const uint8_t gate = uint8_t(b.sim.persistedMemory(FLASH_GLOBAL)[6]);
    b.widget<QSpinBox>("m_sbGate")->setValue(55);  // in the global region, which the save does not name
    b.sim.clearRequests();
    if (refused)
        b.sim.addFault(SimController::Fault::AckStatus1, Kind::Save);
    BoxCloser boxes;

    b.widget<QPushButton>("m_btnSaveConfig")->click();

    QCOMPARE(boxes.texts, QStringList{message});
    const std::vector<Req> saves = b.requests(Kind::Save);
    QCOMPARE(int(saves.size()), 1);
    // The request names only the user region, and one request is all that is sent.
    QCOMPARE(saves[0].region, int(FLASH_USER));
    QCOMPARE(saves[0].address, 0u);
    QVERIFY(b.writes().empty());
    // The save still has to keep the global region too: the gate becomes 55 when the device
    // accepts, and keeps its old value when it refuses.
    QCOMPARE(uint8_t(b.sim.persistedMemory(FLASH_GLOBAL)[6]), refused ? gate : uint8_t(55));
}

void TestOrvikMiniEdit::clearEmptiesMidiCodeView()
{
    MiniBench b;
    b.open();
    auto* view = b.widget<QPlainTextEdit>("m_midiCodeView");
    // A poll of the editor's own timer swallows a note that comes during it:
    // the note goes again until the view shows one.
    QTRY_VERIFY_WITH_TIMEOUT((b.sim.sendNoteOn(0, 60, 100), !view->toPlainText().isEmpty()), 30000);

    b.widget<QPushButton>("m_btnClearMidiCode")->click();
    QVERIFY(view->toPlainText().isEmpty());

    // Clearing must not stop the view: a note sent afterwards has to appear again.
    QTRY_VERIFY_WITH_TIMEOUT((b.sim.sendNoteOn(0, 62, 100), !view->toPlainText().isEmpty()), 30000);
}

// The theme comes from the application style sheet alone.
void TestOrvikMiniEdit::themeFromApplicationSheet()
{
    // The sheet is declared before the bench. Locals are destroyed in reverse order, so it
    // outlives the editor that is drawn with it.
    AppSheet sheet;
    MiniBench bench;
    OrvikMiniDlg* e = bench.open();
    e->show();
    QVERIFY(QTest::qWaitForWindowExposed(e));
    checkFormTheme(e, bench.widget<QPlainTextEdit>("m_midiCodeView"));
}

QTEST_MAIN(TestOrvikMiniEdit)
#include "tst_orvik_mini_edit.moc"
