/*
 * Shows and edits the settings of a small keyboard controller, held in two memory images, m_glob
 * for FLASH_GLOBAL and m_usr for FLASH_USER. A field table ties the value widgets to bytes of
 * these images. An edit runs from a widget's slot through storeField to the image and the device;
 * the poll and a reconnect bring bytes the other way, into the images and then the widgets. While
 * widgets are being redrawn, m_bSendEnable is false, so the slots store nothing. The constructor
 * sets ranges and builds the table before the first load, and connects the slots after it.
 */
#include "OrvikMiniDlg.h"

#include "CustomMessage.h"
#include "EditorIo.h"
#include "EditorTimers.h"
#include "FormStyle.h"
#include "HotSpotKeys.h"
#include "MidiCodeView.h"
#include "SysText.h"
#include "Ulbo.h"

#include <QEvent>
#include <QTextCursor>
#include <QtDebug>

#include <cstring>

namespace
{
constexpr unsigned kGlobSize = sizeof(t_mini_glob);
constexpr unsigned kUserSize = sizeof(t_mini_user_config);
// The region holds a single user block at address 0, so an offset within the struct is also the
// flash address. For a nested member the two offsets add up: btn_para within the block, then sys
// within t_btn.
constexpr unsigned kSysAddress = offsetof(t_mini_user_config, btn_para) + offsetof(t_btn, sys);
constexpr unsigned kPedalAddress = offsetof(t_mini_user_config, pedal_para);
const char* const kFactoryFile = "PESK.bin";

// Knob types and SUS button modes as their combos list them.
enum KnobType { KnobCc = 0, KnobAftertouch = 1, KnobCw = 2 };
enum SusMode { SusCcSingle = 0, SusCcToggle = 1, SusCcPush = 2, SusProgram = 3, SusCustom = 4 };
}

OrvikMiniDlg::OrvikMiniDlg(CUSBConnect* conn, QWidget* parent, Qt::WindowFlags f)
    : BaseProductView(conn, parent, f)
    , m_glob{}
    , m_usr{}
    , m_pollGlob{}
    , m_pollUsr{}
    , m_bSendEnable(true)
    , m_nMidiTimerId(0)
    , m_nPollTimerId(0)
{
    buildForm(this, [this] { ui.setupUi(this); });
    // Freezes the size the form has at this point, so it has to follow buildForm.
    setFixedSize(size());

    // Ranges come before the first load because a QSpinBox clamps what it is given. With Qt's
    // default range of 0 to 99, a velocity of 127 would show as 99.
    initRange();
    initFieldTable();
    // The first load runs before any widget is connected, so it calls no slot.
    initView();
    initEventSlot();

    // The timers start last, so no poll can run during the first load. timerEvent tells the two
    // apart by these ids.
    m_nMidiTimerId = startTimer(EditorTimers::kMidiCodeViewMs);
    m_nPollTimerId = startTimer(EditorTimers::kPollMs);

    qDebug("btn_para %u", unsigned(offsetof(t_mini_user_config, btn_para)));
    qDebug("encoder_para %u", unsigned(offsetof(t_mini_user_config, encoder_para)));
    qDebug("pitch_para %u", unsigned(offsetof(t_mini_user_config, pitch_para)));
    qDebug("mod_para %u", unsigned(offsetof(t_mini_user_config, mod_para)));
    qDebug("pedal_para %u", unsigned(offsetof(t_mini_user_config, pedal_para)));
    qDebug("sync %u", unsigned(offsetof(t_mini_glob, sync)));
    qDebug("tempo %u", unsigned(offsetof(t_mini_glob, tempo)));
    qDebug("imputMode %u", unsigned(offsetof(t_mini_glob, imputMode)));
    qDebug("m_usr %u", kUserSize);
    qDebug("m_glob %u", kGlobSize);
}

OrvikMiniDlg::~OrvikMiniDlg() = default;

void OrvikMiniDlg::initRange()
{
    ui.m_sbKeybedOctave->setRange(-3, 3);
    ui.m_sbKeybedTranspose->setRange(-12, 12);
    for (QSpinBox* spin : {ui.m_sbKeybedMin, ui.m_sbKeybedMax, ui.m_sbMpModCC, ui.m_sbMpModMin,
                           ui.m_sbMpModMax, ui.m_sbSustainCc, ui.m_sbSustainUp, ui.m_sbSustainDown,
                           ui.sp_knob4, ui.sp_knob5, ui.sp_knob6, ui.sp_sus3, ui.sp_sus4, ui.sp_sus5})
        spin->setRange(0, 127);
    ui.m_sbGate->setRange(20, 100);
    ui.m_sbSwing->setRange(50, 75);
    ui.m_sbTempo->setRange(30, 300);
}

// Every value widget and where its bytes lie. Redraws show the fields in this
// order; the two strip speeds of the user block are shown with the global
// settings.
void OrvikMiniDlg::initFieldTable()
{
    // Later calls name just a widget and a base, so the table works on the images bound here. That
    // is why the fields are given as offsets and not as pointers.
    m_fields.bindImage(FLASH_GLOBAL, reinterpret_cast<unsigned char*>(&m_glob), kGlobSize);
    m_fields.bindImage(FLASH_USER, reinterpret_cast<unsigned char*>(&m_usr), kUserSize);

// Each macro expands to two arguments, the region and the offset, so add() receives widget,
// region, offset and, where given, a codec.
#define G(field) FLASH_GLOBAL, unsigned(offsetof(t_mini_glob, field))
#define U(field) FLASH_USER, unsigned(offsetof(t_mini_user_config, field))
    m_fields.add(ui.m_cbMode, G(arpMode));
    m_fields.add(ui.m_cbOct, G(arpOctave));
    m_fields.add(ui.m_sbGate, G(gate));
    m_fields.add(ui.m_sbSwing, G(swing));
    m_fields.add(ui.m_scLatch, G(latch), FieldCodec::Switch);
    m_fields.add(ui.m_cbTime, G(timeDiv));
    m_fields.add(ui.m_scSync, G(sync), FieldCodec::Switch);
    // The tempo goes up to 300, past the 255 that one byte holds, hence the two-byte codec.
    m_fields.add(ui.m_sbTempo, G(tempo), FieldCodec::Word16);
    m_fields.add(ui.m_cbKeycurve, G(keyCurve));
    m_fields.add(ui.m_cbInputmode, G(imputMode));
    m_fields.add(ui.m_cbPitchdet, U(pitch_para.speed));
    m_fields.add(ui.m_cbModSpeed, U(mod_para.speed));
    // Go by the field and not by the widget name here: m_cbMajor holds the scale type and
    // m_cbScale the root.
    m_fields.add(ui.m_cbMajor, G(scaleType));
    m_fields.add(ui.m_cbScale, G(scaleRoot), FieldCodec::OffOrIndex);
    m_fields.add(ui.m_cbChord, G(chord), FieldCodec::OffOrIndex);

    m_fields.add(ui.m_cbKeybedChan, U(keybed.channel));
    // Octave and transpose go below zero, down to -3 and -12, which the plain byte fields around
    // them do not.
    m_fields.add(ui.m_sbKeybedOctave, U(keybed.octave), FieldCodec::SignedByte);
    m_fields.add(ui.m_sbKeybedTranspose, U(keybed.transpose), FieldCodec::SignedByte);
    m_fields.add(ui.m_sbKeybedMin, U(keybed.minVelocity));
    m_fields.add(ui.m_sbKeybedMax, U(keybed.maxVelocity));
    m_fields.add(ui.m_cbMpModChan, U(mod_para.channel));
    m_fields.add(ui.m_sbMpModCC, U(mod_para.cc));
    m_fields.add(ui.m_sbMpModMin, U(mod_para.min));
    m_fields.add(ui.m_sbMpModMax, U(mod_para.max));
    m_fields.add(ui.m_cbMpPictchChan, U(pitch_para.channel));
    m_fields.add(ui.m_cbSustainType, U(pedal_para.type));
    m_fields.add(ui.m_cbSustainChan, U(pedal_para.channel));
    m_fields.add(ui.m_sbSustainCc, U(pedal_para.cc));
    m_fields.add(ui.m_sbSustainUp, U(pedal_para.up));
    m_fields.add(ui.m_sbSustainDown, U(pedal_para.down));
    m_fields.add(ui.cb_knob1, U(encoder_para.type));
    m_fields.add(ui.cb_knob2, U(encoder_para.speed));
    m_fields.add(ui.cb_knob3, U(encoder_para.channel));
    m_fields.add(ui.sp_knob4, U(encoder_para.cc));
    m_fields.add(ui.sp_knob5, U(encoder_para.min));
    m_fields.add(ui.sp_knob6, U(encoder_para.max));
    m_fields.add(ui.cb_sus1, U(btn_para.mode));
    m_fields.add(ui.cb_sus2, U(btn_para.channel));
    m_fields.add(ui.sp_sus3, U(btn_para.cc));
    m_fields.add(ui.sp_sus4, U(btn_para.value1));
    m_fields.add(ui.sp_sus5, U(btn_para.value2));
#undef G
#undef U
}

void OrvikMiniDlg::readDevice()
{
    // No result is passed on: the callers redraw from whatever the images hold afterwards.
    readImage({{FLASH_GLOBAL, reinterpret_cast<unsigned char*>(&m_glob), kGlobSize},
               {FLASH_USER, reinterpret_cast<unsigned char*>(&m_usr), kUserSize}});
}

void OrvikMiniDlg::initView()
{
    EditorTimers::setupMidiCodeView(ui.m_midiCodeView);

    // What a failed first read leaves is shown as it is: zeroes.
    readDevice();

    // The order must be that of the pages in m_tabAlone, because eventFilter and tabAloneToggle
    // use one index for both. Button 2, btn_arp, opens page 2.
    m_listPicBtn = {ui.btn_keybed, ui.btn_knob, ui.btn_arp, ui.btn_scch, ui.btn_glob};
    for (QPushButton* btn : m_listPicBtn)
    {
        btn->installEventFilter(this);
        HotSpotKeys::watch(btn);
    }
    // A disabled button marks the section on show. Setting the page by code does not emit
    // tabBarClicked, so the button has to be matched to page 0 by hand.
    ui.btn_keybed->setEnabled(false);
    ui.m_tabAlone->setCurrentIndex(0);

    initGlobData();
    changeUserConfig();
}

// The slots are shared by many widgets and tell them apart by sender(), so they work just as
// slots; in a direct call sender() would be null or belong to the slot already running. A value
// widget that is in the field table but missing from these lists would be shown yet not stored
// when edited.
void OrvikMiniDlg::initEventSlot()
{
    for (SwitchButton* sw : {ui.m_scLatch, ui.m_scSync})
        connect(sw, &SwitchButton::toggled, this, &OrvikMiniDlg::toggle);
    for (QSpinBox* spin : {ui.m_sbGate, ui.m_sbSwing, ui.m_sbTempo, ui.m_sbKeybedOctave, ui.m_sbKeybedTranspose,
                           ui.m_sbKeybedMin, ui.m_sbKeybedMax, ui.m_sbMpModCC, ui.m_sbMpModMin, ui.m_sbMpModMax,
                           ui.m_sbSustainCc, ui.m_sbSustainUp, ui.m_sbSustainDown, ui.sp_knob4, ui.sp_knob5,
                           ui.sp_knob6, ui.sp_sus3, ui.sp_sus4, ui.sp_sus5})
        connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), this, &OrvikMiniDlg::spinBoxChange);
    for (QComboBox* combo : {ui.m_cbTime, ui.m_cbMajor, ui.m_cbScale, ui.m_cbChord, ui.m_cbMode, ui.m_cbOct,
                             ui.m_cbKeycurve, ui.m_cbKeybedChan, ui.m_cbMpModChan, ui.m_cbInputmode,
                             ui.m_cbSustainType, ui.m_cbSustainChan, ui.m_cbModSpeed, ui.cb_knob1, ui.cb_knob2,
                             ui.cb_knob3, ui.m_cbMpPictchChan, ui.m_cbPitchdet, ui.cb_sus1, ui.cb_sus2})
        connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &OrvikMiniDlg::comBoxChange);
    for (QPushButton* btn : {ui.m_btnClearMidiCode, ui.m_btnSaveConfig, ui.susPadalMod, ui.m_btnResetFactory})
        connect(btn, &QPushButton::clicked, this, &OrvikMiniDlg::btnClick);
    connect(ui.m_tabAlone, &QTabWidget::tabBarClicked, this, &OrvikMiniDlg::tabAloneToggle);
    connect(ui.txt_susSys, &QTextEdit::textChanged, this, &OrvikMiniDlg::txtChange);
}

void OrvikMiniDlg::initGlobData()
{
    // The flag is a plain bool and not a depth count. A redraw called inside another masked
    // section would switch storing on again at its own end, before the outer section is done.
    m_bSendEnable = false;
    m_fields.showRegion(FLASH_GLOBAL, 0);
    // These two lie in FLASH_USER, so showRegion for the global region does not reach them.
    m_fields.show(ui.m_cbPitchdet, 0);
    m_fields.show(ui.m_cbModSpeed, 0);
    // The table shows the port without running its slot.
    updatePortView();
    m_bSendEnable = true;
}

void OrvikMiniDlg::changeUserConfig()
{
    m_bSendEnable = false;
    m_fields.showRegion(FLASH_USER, 0);
    // The CC name and the two views are refreshed by direct calls, because during the first load
    // no slot is connected that could do it.
    Ulbo::setCcStr(ui.m_sbMpModCCStr, static_cast<unsigned char>(ui.m_sbMpModCC->value()));
    // Shown in full, also past the 32 bytes that the text form parses back.
    ui.txt_susSys->setPlainText(midiCodeToQString(m_usr.btn_para.sys));
    updateKnobView();
    updateSusView();
    m_bSendEnable = true;
}

void OrvikMiniDlg::changeGlobConfig()
{
    initGlobData();
}

bool OrvikMiniDlg::sendDataToDevice(EFlashType type, unsigned int address, const unsigned char* data,
                                    unsigned int length)
{
    // A masked call returns false without touching the device. The flag must therefore be true
    // again before a write that is really meant, as at the end of resetSustainPedal.
    if (!m_bSendEnable)
        return false;
    return EditorIo::write(*this, type, address, data, length);
}

// Common end of the switch, combo and spin box slots. The base passed on is 0, since with a single
// user block the table's offsets need no preset added.
void OrvikMiniDlg::storeField(QObject* widget, int value)
{
    // A redraw only shows the image; storing the widget's value would clamp
    // or cut what the device holds.
    if (m_bSendEnable)
        EditorIo::editField(*this, m_fields, widget, value, 0);
}

void OrvikMiniDlg::timerEvent(QTimerEvent* event)
{
    // The MIDI view is fed with or without a connection; the poll needs one. It also goes through
    // the guard, so that a Hold, as in restoreFactory, keeps it away from the images.
    if (event->timerId() == m_nMidiTimerId)
        EditorTimers::feedMidiCodeView(this, ui.m_midiCodeView);
    else if (event->timerId() == m_nPollTimerId && m_bConnected)
        m_pollGuard.run([this] { poll(); });
}

// Follows what the device's own controls change: the global block and the
// keybed. The rest of the user block is read only on load and reconnect.
void OrvikMiniDlg::poll()
{
    // The bytes arrive in a separate buffer and reach the image after a successful read, so a
    // failed one changes nothing. It also ends this tick, and the keybed waits for the next.
    if (!PollGuard::read(*this, FLASH_GLOBAL, 0, m_pollGlob, kGlobSize,
                         reinterpret_cast<const unsigned char*>(&m_glob)))
        return;
    // Redrawing just on a difference keeps an idle device from resetting the widgets at each tick.
    if (std::memcmp(m_pollGlob, &m_glob, kGlobSize) != 0)
    {
        std::memcpy(&m_glob, m_pollGlob, kGlobSize);
        initGlobData();
    }

    // The read starts at address 0 but is compared with keybed, so keybed has to stay the first
    // member of the user block.
    if (!PollGuard::read(*this, FLASH_USER, 0, m_pollUsr, sizeof(m_pollUsr),
                         reinterpret_cast<const unsigned char*>(&m_usr.keybed)))
        return;
    if (std::memcmp(m_pollUsr, &m_usr.keybed, sizeof(m_pollUsr)) != 0)
    {
        std::memcpy(&m_usr.keybed, m_pollUsr, sizeof(m_pollUsr));
        // Redraws the whole user block, including the text of the custom message, although just
        // the keybed bytes were copied.
        changeUserConfig();
    }
}

void OrvikMiniDlg::ConnectStateChange()
{
    // On a disconnect the images and widgets stay as they are; both blocks are read in full once
    // the device is back.
    if (!m_bConnected)
        return;
    readDevice();
    changeUserConfig();
    initGlobData();
}

void OrvikMiniDlg::toggle(bool isOpen)
{
    if (sender() == ui.m_scLatch || sender() == ui.m_scSync)
        storeField(sender(), isOpen ? 1 : 0);
}

void OrvikMiniDlg::comBoxChange(int index)
{
    // Qt reports -1 when a combo has no current item, and that is no value to store.
    if (index < 0)
        return;
    QObject* from = sender();
    storeField(from, index);
    // After the store: an edit refused while the device is missing shows the
    // image's port again.
    if (from == ui.m_cbInputmode)
        updatePortView();
    if (from == ui.cb_sus1)
        updateSusView();
    else if (from == ui.cb_knob1)
        updateKnobView();
}

void OrvikMiniDlg::spinBoxChange(int value)
{
    QObject* from = sender();
    if (from == ui.m_sbMpModCC)
        Ulbo::setCcStr(ui.m_sbMpModCCStr, static_cast<unsigned char>(value));
    storeField(from, value);
    // Both fields are CC numbers, and these views also refresh the CC name shown next to them.
    if (from == ui.sp_sus3)
        updateSusView();
    else if (from == ui.sp_knob4)
        updateKnobView();
}

void OrvikMiniDlg::txtChange()
{
    // A redraw sets the text from the image; parsing it back would cut a
    // message of more than 32 bytes.
    if (sender() != ui.txt_susSys || !m_bSendEnable)
        return;
    t_sys& sys = m_usr.btn_para.sys;
    // Checked before the parse, while sys still holds the stored message.
    if (EditorIo::refusedWhileMissing(*this, ui.txt_susSys, sys))
        return;
    // Text that does not parse is not sent. Otherwise the complete t_sys record goes out, however
    // short the message is.
    if (parseCustomMessage(ui.txt_susSys->toPlainText(), sys))
        sendDataToDevice(FLASH_USER, kSysAddress, reinterpret_cast<const unsigned char*>(&sys), sizeof(t_sys));
}

void OrvikMiniDlg::updatePortView()
{
    // With the jack used as MIDI out the pedal has no type, CC or values.
    const bool pedal = ui.m_cbInputmode->currentIndex() == 0;
    // The channel combo is not in this list and stays usable in both port modes.
    for (QWidget* w : std::initializer_list<QWidget*>{ui.m_cbSustainType, ui.m_sbSustainCc, ui.m_sbSustainUp,
                                                      ui.m_sbSustainDown})
        w->setEnabled(pedal);
}

void OrvikMiniDlg::updateKnobView()
{
    const int type = ui.cb_knob1->currentIndex();
    // The captions return to their defaults before the type is looked at. Going from type 2 to
    // type 1 thus turns Left and Right back into Min and Max and hides the CC row.
    ui.lbl_knob5->setText(tr("Min"));
    ui.lbl_knob6->setText(tr("Max"));
    if (type < 0)
        return;

    const bool hasCc = type != KnobAftertouch;
    ui.lbl_knob4->setVisible(hasCc);
    ui.sp_knob4->setVisible(hasCc);
    ui.lbl_knobCC->setVisible(hasCc);
    if (hasCc)
        Ulbo::setCcStr(ui.lbl_knobCC, static_cast<unsigned char>(ui.sp_knob4->value()));
    if (type == KnobCw)
    {
        ui.lbl_knob5->setText(tr("Left"));
        ui.lbl_knob6->setText(tr("Right"));
    }
}

// Works from the combo and spin box, not from the image, and stores nothing, so redraws may call
// it too. Mode 0 shows the channel, CC and first value; modes 1 to 3 add the second value; mode 4
// leaves just the message text.
void OrvikMiniDlg::updateSusView()
{
    const int mode = ui.cb_sus1->currentIndex();
    const bool custom = mode == SusCustom;

    ui.lbl_sus2->setVisible(!custom);
    ui.cb_sus2->setVisible(!custom);
    ui.lbl_sus3->setVisible(!custom);
    ui.sp_sus3->setVisible(!custom);
    ui.lbl_sus4->setVisible(!custom);
    ui.sp_sus4->setVisible(!custom);
    ui.lbl_sus5->setVisible(!custom && mode != SusCcSingle);
    ui.sp_sus5->setVisible(!custom && mode != SusCcSingle);
    ui.lbl_susSys->setVisible(custom);
    ui.txt_susSys->setVisible(custom);

    // In Program mode cc is the bank LSB, value1 the bank MSB, value2 the program.
    const bool program = mode == SusProgram;
    ui.lbl_sus3->setText(program ? tr("LSB") : tr("CC"));
    ui.lbl_sus4->setText(program ? tr("MSB") : tr("Value1"));
    ui.lbl_sus5->setText(program ? tr("Program") : tr("Value2"));

    ui.lbl_susCC->setVisible(!custom && !program);
    if (!custom)
        Ulbo::setCcStr(ui.lbl_susCC, static_cast<unsigned char>(ui.sp_sus3->value()));
}

// Receives the events of the section buttons, on which initView installed it. Besides the
// swallowed hover, events are passed on to the base class after being looked at.
bool OrvikMiniDlg::eventFilter(QObject* watched, QEvent* event)
{
    const int current = ui.m_tabAlone->currentIndex();
    if (event->type() == QEvent::HoverEnter)
    {
        // The hot spot of the section on show takes no hover.
        if (current >= 0 && current < m_listPicBtn.size() && watched == m_listPicBtn[current])
            return true;
    }
    else if (event->type() == QEvent::MouseButtonPress)
    {
        // Any mouse button selects the section.
        for (int i = 0; i < m_listPicBtn.size(); ++i)
        {
            // Each button is enabled before it is compared, so one pass clears the old mark and
            // sets the new one. With button 3 pressed while 1 was selected, 1 is enabled on its
            // turn and 3 is disabled again.
            m_listPicBtn[i]->setEnabled(true);
            if (watched == m_listPicBtn[i])
            {
                ui.m_tabAlone->setCurrentIndex(i);
                m_listPicBtn[i]->setEnabled(false);
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void OrvikMiniDlg::tabAloneToggle(int index)
{
    for (QPushButton* btn : m_listPicBtn)
        btn->setEnabled(true);
    // A click beside the tabs arrives as -1, which must not be used to index the list.
    if (index >= 0 && index < m_listPicBtn.size())
        m_listPicBtn[index]->setEnabled(false);
}

void OrvikMiniDlg::btnClick()
{
    QObject* from = sender();
    if (from == ui.m_btnSaveConfig)
        runCommand([this] { EditorIo::saveConfig(*this); });
    else if (from == ui.m_btnClearMidiCode)
        ui.m_midiCodeView->clear();
    else if (from == ui.m_btnResetFactory)
        runCommand([this] { restoreFactory(); });
    else if (from == ui.susPadalMod)
        resetSustainPedal();
}

// Both blocks from bin/PESK.bin, each written whole. Unlike the 25-key
// editor, the global block is restored too.
void OrvikMiniDlg::restoreFactory()
{
    if (!EditorIo::askFactoryRestore())
        return;

    // Read whole before anything changes: a file of another size is refused.
    unsigned char file[kGlobSize + kUserSize];
    if (!EditorIo::readFactoryFile(kFactoryFile, file, sizeof(file)))
        return;

    // Until both blocks are written no poll may copy the device's old keybed
    // into the second write. The user block goes out only after the global
    // one was written.
    Transfer result = Transfer::Failed;
    {
        // The inner braces end the hold before the redraw and the report, so polling can resume by
        // then.
        const PollGuard::Hold hold(m_pollGuard);
        // The file holds the global block first and the user block right behind it, so the second
        // transfer starts at file + kGlobSize. If the first one fails, m_usr is left untouched.
        result = transferImage(FLASH_GLOBAL, 0, reinterpret_cast<unsigned char*>(&m_glob), file, kGlobSize);
        if (result == Transfer::Written)
            result = transferImage(FLASH_USER, 0, reinterpret_cast<unsigned char*>(&m_usr), file + kGlobSize,
                                   kUserSize);
    }

    // Redrawn whatever the result, so that the widgets match the images after a failed transfer as
    // well.
    changeUserConfig();
    initGlobData();
    if (result == Transfer::Written)
        EditorIo::reportFactoryRestored();
    else
        EditorIo::reportTransferFailed(result);
}

// Resets the pedal to a sustain switch; the Port selection is left alone.
void OrvikMiniDlg::resetSustainPedal()
{
    // Pressed under the mask (the button kept the focus) it changes nothing.
    if (!m_bConnected)
        return;
    // The setters below run the slots of the widgets they change. Masked, these store nothing, and
    // the pedal goes out once as a whole record instead of field by field.
    m_bSendEnable = false;
    t_pedal& pedal = m_usr.pedal_para;
    pedal.type = 0;
    pedal.channel = 0;
    // Controller 64 is the sustain pedal in the MIDI standard, here sending 0 when up and 127 when
    // down.
    pedal.cc = 64;
    pedal.up = 0;
    pedal.down = 127;
    ui.m_cbSustainType->setCurrentIndex(pedal.type);
    ui.m_cbSustainChan->setCurrentIndex(pedal.channel);
    ui.m_sbSustainCc->setValue(pedal.cc);
    ui.m_sbSustainUp->setValue(pedal.up);
    ui.m_sbSustainDown->setValue(pedal.down);
    m_bSendEnable = true;

    sendDataToDevice(FLASH_USER, kPedalAddress, reinterpret_cast<const unsigned char*>(&pedal), sizeof(t_pedal));
}

// The member has the same name as the free function and hides it inside the class. Without the
// leading :: it would call itself without end; the same holds for qStringToMidiCode below.
QString OrvikMiniDlg::midiCodeToQString(t_sys s)
{
    return ::midiCodeToQString(s);
}

void OrvikMiniDlg::qStringToMidiCode(QString text, t_sys* target)
{
    ::qStringToMidiCode(text, target);
}

void OrvikMiniDlg::InsertText(QString text, QColor color)
{
    appendMidiCodeLine(ui.m_midiCodeView, text, color);
}

void OrvikMiniDlg::updateMpsText()
{
    ui.m_lblSutainUp->setText(tr("Min"));
    ui.m_lblSutainDown->setText(tr("Max"));
}

void OrvikMiniDlg::updateModView()
{
}
