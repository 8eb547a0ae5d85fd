/*
 * Keeps byte images of the device's global block and presets and ties them to the form's widgets
 * through a field table. Construction reads the device, builds the rows, shows the values and only
 * then connects the signals, so the first fill stores nothing. After that an edit runs from its
 * slot through the table into the image and out to the device. The poll timer works the other way:
 * bytes that differ from the image are copied into it and shown again. Both directions share
 * m_glob and m_usr, and m_bPollEnable holds polls off during a redraw.
 */
#include "OrvikDlg.h"

#include "EditorIo.h"
#include "EditorTimers.h"
#include "FormStyle.h"
#include "HotSpotKeys.h"
#include "MidiCodeView.h"
#include "SysText.h"
#include "Ulbo.h"

#include <QTimerEvent>

#include <cstring>

OrvikDlg::OrvikDlg(CUSBConnect* conn, QWidget* parent, Qt::WindowFlags f)
    : BaseProductView(conn, parent, f)
    , m_bPollEnable(true)
    , m_nColorPod(0)
    , m_nPollTimerId(0)
    , m_nMidiTimerId(0)
    , m_pColorDialog(nullptr)
    , m_strBorderWhite("QPushButton{border:2px solid rgb(255, 255, 255);}")
    , m_strBorderCyan("QPushButton{border:2px solid rgb(0, 255, 255);}")
    , m_strBorderBlue("QPushButton{border:2px solid rgb(0, 0, 255);}")
    , m_strSpinOn("QSpinBox{border:1px solid rgb(255, 170, 0);border-radius:0}")
    , m_strSpinOff("QSpinBox{border:1px solid rgb(53, 53, 53);border-radius:0}")
    , m_strLabelOn("QLabel{qproperty-alignment:AlignCenter;border-top:1px solid rgb(255, 170, 0);"
                   "border-left:1px solid rgb(255, 170, 0);border-bottom:1px solid rgb(255, 170, 0);}")
    , m_strLabelOff("QLabel{qproperty-alignment:AlignCenter;border-top:1px solid rgb(53, 53, 53);"
                    "border-left:1px solid rgb(53, 53, 53);border-bottom:1px solid rgb(53, 53, 53);}")
    , m_strBtnOff("QPushButton{border:1px solid rgb(53, 53, 53);background-color:rgb(0, 0, 0);border-radius:0;"
                  "color:rgb(53, 53, 53);}QPushButton::hover{border:1px solid rgb(255, 255, 255);"
                  "color:rgb(255, 255, 255);}")
    , m_strBtnOn("QPushButton{border:1px solid rgb(255, 170, 0);background-color: rgb(0, 0, 0);border-radius:0;"
                 "color:rgb(255, 170, 0);}QPushButton::hover{border:1px solid rgb(255, 255, 255);"
                 "color:rgb(255, 255, 255);}")
{
    // The raw structs and arrays have no initialisers; zeroing gives them defined values, with
    // preset 0 current, until the read fills them.
    std::memset(&m_glob, 0, sizeof(m_glob));
    std::memset(m_usr, 0, sizeof(m_usr));
    std::memset(m_pollGlob, 0, sizeof(m_pollGlob));
    std::memset(m_pollUsr, 0, sizeof(m_pollUsr));
    // A palette table of any size but 30 bytes stops the build here instead of making the memcpy
    // below run past one of the arrays.
    static_assert(sizeof(m_palette) == sizeof(s_arrOrvikPalette), "ten RGB triples");
    std::memcpy(m_palette, s_arrOrvikPalette, sizeof(m_palette));

    buildForm(this, [this] { ui.setupUi(this); });
    // The form has no layouts, so its widgets would not follow a change of size.
    setFixedSize(size());

    initRange();
    initView();      // reads the device and fills the widgets, nothing connected yet
    // Must follow initView: it visits the widgets that exist when it is called, and buildRows has
    // added the preset rows by then.
    polishWhenShown(this);
    initEventSlot();

    // The timers start last. The first read lets events through, and a poll tick arriving then
    // would find neither rows nor a filled field table.
    m_nPollTimerId = startTimer(EditorTimers::kPollMs);
    m_nMidiTimerId = startTimer(EditorTimers::kMidiCodeViewMs);
}

OrvikDlg::~OrvikDlg() = default;

// Must run before any value is shown, because QSpinBox clamps a value to its range, which is 0 to
// 99 by default: a tempo of 120 would appear as 99.
void OrvikDlg::initRange()
{
    ui.m_sbKeybedOctave->setRange(-3, 3);
    ui.m_sbKeybedTranspose->setRange(-12, 12);
    // These hold MIDI data bytes, which have seven bits and so end at 127.
    for (QSpinBox* sb : {ui.m_sbKeybedMin, ui.m_sbKeybedMax, ui.m_sbMpModCC, ui.m_sbMpModMin, ui.m_sbMpModMax,
                         ui.m_sbSustainCc, ui.m_sbSustainUp, ui.m_sbSustainDown})
        sb->setRange(0, 127);
    ui.m_sbPitchdet->setRange(1, 200);
    ui.m_sbGate->setRange(20, 100);
    ui.m_sbSwing->setRange(50, 75);
    // 300 does not fit in one byte, which ends at 255, so the field table maps the tempo as a
    // Word16.
    ui.m_sbTempo->setRange(30, 300);
}

// The order of steps matters. initFieldTable adds fields for each entry of the row lists, so the
// rows must exist first, and the two calls at the end show their values through the finished
// table.
void OrvikDlg::initView()
{
    EditorTimers::setupMidiCodeView(ui.m_midiCodeView);

    readDevice();

    // The rows are made on polished pages (as the read's event pumping leaves
    // them), so that the rows on hidden pages can wait for their page.
    ensurePolished();
    buildForm(this, [this] { buildRows(); });

    m_listPicBtn = {ui.m_btnPod_1,  ui.m_btnPod_2,  ui.m_btnPod_3,  ui.m_btnPod_4,  ui.m_btnPod_5,  ui.m_btnPod_6,
                    ui.m_btnPod_7,  ui.m_btnPod_8,  ui.m_btnKnob_1, ui.m_btnKnob_2, ui.m_btnKnob_3, ui.m_btnKnob_4,
                    ui.m_btnKnob_5, ui.m_btnKnob_6, ui.m_btnKnob_7, ui.m_btnKnob_8, ui.m_btnPlay,   ui.m_btnPause,
                    ui.m_btnRec,    ui.m_btnMps_1,  ui.m_btnMps_2,  ui.m_btnKeybed};
    for (QPushButton* btn : m_listPicBtn)
    {
        btn->installEventFilter(this);
        // Qt runs the filter installed last first, so HotSpotKeys sees a key before this editor's
        // own filter does. The mouse events it sends then pass through this editor's filter like
        // those of a real click.
        HotSpotKeys::watch(btn);
    }
    // Relies on the order of the list above: entries 0 to 3 are m_btnPod_1 to m_btnPod_4.
    for (int i = 0; i < 4; ++i)
        m_listPicBtn[i]->setStyleSheet(m_strBorderCyan);
    ui.m_tabAlone->setCurrentIndex(0);

    initFieldTable();
    initGlobData();
    changeUserConfig(currentPreset());
}

// Changes the images only. The widgets keep their old values until initGlobData and
// changeUserConfig are called.
void OrvikDlg::readDevice()
{
    readImage({{FLASH_GLOBAL, reinterpret_cast<unsigned char*>(&m_glob), sizeof(m_glob)},
               {FLASH_USER, reinterpret_cast<unsigned char*>(m_usr), sizeof(m_usr)}});
}

// Ties each value widget to a region, an offset and a codec. The preset fields are entered once,
// with offsets from the start of a preset; which of the eight is meant is given later as a base
// address, when a field is shown or stored. A new value widget needs an entry here as well as a
// connection in initEventSlot.
void OrvikDlg::initFieldTable()
{
    m_fields.bindImage(FLASH_GLOBAL, reinterpret_cast<unsigned char*>(&m_glob), sizeof(m_glob));
    m_fields.bindImage(FLASH_USER, reinterpret_cast<unsigned char*>(m_usr), sizeof(m_usr));

    // Global block, in the order initGlobData shows it.
    const struct
    {
        QWidget* widget;
        unsigned offset;
        FieldCodec codec;
    } globals[] = {
        {ui.m_cbMode, offsetof(t_glob, arpMode), FieldCodec::Byte},
        {ui.m_cbOct, offsetof(t_glob, arpOctave), FieldCodec::Byte},
        {ui.m_sbGate, offsetof(t_glob, gate), FieldCodec::Byte},
        {ui.m_sbSwing, offsetof(t_glob, swing), FieldCodec::Byte},
        {ui.m_scLatch, offsetof(t_glob, latch), FieldCodec::Switch},
        {ui.m_cbTime, offsetof(t_glob, timeDiv), FieldCodec::Byte},
        {ui.m_scSync, offsetof(t_glob, sync), FieldCodec::Switch},
        {ui.m_sbPadaft, offsetof(t_glob, padAftertouch), FieldCodec::Switch},
        {ui.m_sbTempo, offsetof(t_glob, tempo), FieldCodec::Word16},
        {ui.m_cbPreset, offsetof(t_glob, preset), FieldCodec::Byte},
        {ui.m_cbPadcurve, offsetof(t_glob, padCurve), FieldCodec::Byte},
        {ui.m_cbKeycurve, offsetof(t_glob, keyCurve), FieldCodec::Byte},
        {ui.m_cbInputmode, offsetof(t_glob, imputMode), FieldCodec::Byte},
        {ui.m_sbPitchdet, offsetof(t_glob, pitchStep), FieldCodec::Byte},
        {ui.m_cbMajor, offsetof(t_glob, scaleType), FieldCodec::Byte},
        {ui.m_cbScale, offsetof(t_glob, scaleRoot), FieldCodec::OffOrIndex},
        {ui.m_cbChord, offsetof(t_glob, chord), FieldCodec::OffOrIndex},
    };
    // The preset selector is given the last valid index, 7 for eight presets, the same bound that
    // currentPreset applies. The other fields pass -1.
    for (const auto& g : globals)
        m_fields.add(g.widget, FLASH_GLOBAL, g.offset, g.codec, g.widget == ui.m_cbPreset ? ORVIK_PRESET_COUNT - 1 : -1);

    // One preset, offsets within t_user_config, in the order changeUserConfig shows them.
    for (int k = 0; k < m_listPod.size(); ++k)
    {
        // Row k is paired with record k, so the list must keep the order of the records in
        // t_user_config.
        const unsigned at = offsetof(t_user_config, pads) + sizeof(t_pod) * k;
        const PodWidgets& row = m_listPod[k];
        m_fields.add(row.cbType, FLASH_USER, at + offsetof(t_pod, type));
        m_fields.add(row.cbChannel, FLASH_USER, at + offsetof(t_pod, channel));
        m_fields.add(row.sbValue1, FLASH_USER, at + offsetof(t_pod, value1));
        m_fields.add(row.sbValue2, FLASH_USER, at + offsetof(t_pod, value2));
        m_fields.add(row.sbValue3, FLASH_USER, at + offsetof(t_pod, value3));
    }
    for (int k = 0; k < m_listKnob.size(); ++k)
    {
        const unsigned at = offsetof(t_user_config, knobs) + sizeof(t_knob) * k;
        const KnobWidgets& row = m_listKnob[k];
        m_fields.add(row.cbType, FLASH_USER, at + offsetof(t_knob, type));
        m_fields.add(row.cbSpeed, FLASH_USER, at + offsetof(t_knob, speed));
        m_fields.add(row.cbChannel, FLASH_USER, at + offsetof(t_knob, channel));
        m_fields.add(row.sbCc, FLASH_USER, at + offsetof(t_knob, cc));
        m_fields.add(row.sbMin, FLASH_USER, at + offsetof(t_knob, min));
        m_fields.add(row.sbMax, FLASH_USER, at + offsetof(t_knob, max));
    }
    const unsigned keybed = offsetof(t_user_config, keybed);
    const unsigned pedal = offsetof(t_user_config, pedal);
    m_fields.add(ui.m_cbKeybedChan, FLASH_USER, keybed + offsetof(t_keybed, channel));
    // Octave and transpose go below zero (-3 to 3 and -12 to 12), which a plain byte of 0 to 255
    // cannot express.
    m_fields.add(ui.m_sbKeybedOctave, FLASH_USER, keybed + offsetof(t_keybed, octave), FieldCodec::SignedByte);
    m_fields.add(ui.m_sbKeybedTranspose, FLASH_USER, keybed + offsetof(t_keybed, transpose), FieldCodec::SignedByte);
    m_fields.add(ui.m_sbKeybedMin, FLASH_USER, keybed + offsetof(t_keybed, minVelocity));
    m_fields.add(ui.m_sbKeybedMax, FLASH_USER, keybed + offsetof(t_keybed, maxVelocity));
    m_fields.add(ui.m_cbMpModChan, FLASH_USER, offsetof(t_user_config, modChannel));
    m_fields.add(ui.m_sbMpModCC, FLASH_USER, offsetof(t_user_config, modCc));
    m_fields.add(ui.m_sbMpModMin, FLASH_USER, offsetof(t_user_config, modMin));
    m_fields.add(ui.m_sbMpModMax, FLASH_USER, offsetof(t_user_config, modMax));
    m_fields.add(ui.m_cbMpPictchChan, FLASH_USER, offsetof(t_user_config, pitchChannel));
    m_fields.add(ui.m_cbSustainType, FLASH_USER, pedal + offsetof(t_pedal, type));
    m_fields.add(ui.m_cbSustainChan, FLASH_USER, pedal + offsetof(t_pedal, channel));
    m_fields.add(ui.m_sbSustainCc, FLASH_USER, pedal + offsetof(t_pedal, cc));
    m_fields.add(ui.m_sbSustainUp, FLASH_USER, pedal + offsetof(t_pedal, up));
    m_fields.add(ui.m_sbSustainDown, FLASH_USER, pedal + offsetof(t_pedal, down));
    for (int i = 0; i < m_listPpr.size(); ++i)
    {
        const unsigned at = offsetof(t_user_config, transport) + sizeof(t_btn) * i;
        const PprWidgets& row = m_listPpr[i];
        m_fields.add(row.cbMode, FLASH_USER, at + offsetof(t_btn, mode));
        m_fields.add(row.cbChannel, FLASH_USER, at + offsetof(t_btn, channel));
        m_fields.add(row.sbCc, FLASH_USER, at + offsetof(t_btn, cc));
        m_fields.add(row.sbValue1, FLASH_USER, at + offsetof(t_btn, value1));
        m_fields.add(row.sbValue2, FLASH_USER, at + offsetof(t_btn, value2));
    }
    // Each key takes one byte, so its index is also its offset: key 3 lies at keys + 3.
    for (int j = 0; j < m_listKeyPod.size(); ++j)
        m_fields.add(m_listKeyPod[j].sbNote, FLASH_USER, offsetof(t_user_config, keys) + j, FieldCodec::Low7);
}

// Many widgets share one slot, and the shared slots shown here find the field by sender(). They
// therefore work only when a signal calls them; in a direct call sender() is null and names no
// field.
void OrvikDlg::initEventSlot()
{
    for (SwitchButton* sw : {ui.m_scLatch, ui.m_scSync, ui.m_sbPadaft})
        connect(sw, &SwitchButton::toggled, this, &OrvikDlg::toggle);
    for (QSpinBox* sb : {ui.m_sbPitchdet, ui.m_sbGate, ui.m_sbSwing, ui.m_sbTempo, ui.m_sbKeybedOctave,
                         ui.m_sbKeybedTranspose, ui.m_sbKeybedMin, ui.m_sbKeybedMax, ui.m_sbMpModCC, ui.m_sbMpModMin,
                         ui.m_sbMpModMax, ui.m_sbSustainCc, ui.m_sbSustainUp, ui.m_sbSustainDown})
        connect(sb, qOverload<int>(&QSpinBox::valueChanged), this, &OrvikDlg::spinBoxChange);
    for (QComboBox* cb : {ui.m_cbTime, ui.m_cbMajor, ui.m_cbScale, ui.m_cbChord, ui.m_cbMode, ui.m_cbOct,
                          ui.m_cbPreset, ui.m_cbPadcurve, ui.m_cbKeycurve, ui.m_cbKeybedChan, ui.m_cbMpModChan,
                          ui.m_cbMpPictchChan, ui.m_cbInputmode, ui.m_cbSustainType, ui.m_cbSustainChan})
        connect(cb, qOverload<int>(&QComboBox::currentIndexChanged), this, &OrvikDlg::comBoxChange);
    for (QPushButton* btn : {ui.m_btnSaveConfig, ui.m_btnClearMidiCode, ui.m_btnExportConfig, ui.m_btnImportConfig,
                             ui.m_btnResetFactory})
        connect(btn, &QPushButton::clicked, this, &OrvikDlg::btnClick);
    // tabBarClicked comes from the user's mouse only, not from setCurrentIndex. It also comes for
    // the tab already open, and with -1 when the click hits no tab.
    connect(ui.m_tabAlone, &QTabWidget::tabBarClicked, this, &OrvikDlg::tabAloneToggle);

    // Qt 5 overloads these signals for int and QString, so the int form has to be picked
    // explicitly.
    const auto comboChanged = qOverload<int>(&QComboBox::currentIndexChanged);
    const auto spinChanged = qOverload<int>(&QSpinBox::valueChanged);
    for (const PodWidgets& row : m_listPod)
    {
        connect(row.cbType, comboChanged, this, &OrvikDlg::podData1Changed);
        connect(row.cbChannel, comboChanged, this, &OrvikDlg::podData2Changed);
        connect(row.sbValue1, spinChanged, this, &OrvikDlg::podData3Changed);
        connect(row.sbValue2, spinChanged, this, &OrvikDlg::podData4Changed);
        connect(row.sbValue3, spinChanged, this, &OrvikDlg::podData5Changed);
        connect(row.btnColor, &QPushButton::clicked, this, &OrvikDlg::podData6Click);
    }
    for (const KnobWidgets& row : m_listKnob)
    {
        connect(row.cbType, comboChanged, this, &OrvikDlg::knobData1Changed);
        connect(row.cbSpeed, comboChanged, this, &OrvikDlg::knobData2Changed);
        connect(row.cbChannel, comboChanged, this, &OrvikDlg::knobData3Changed);
        connect(row.sbCc, spinChanged, this, &OrvikDlg::knobData4Changed);
        connect(row.sbMin, spinChanged, this, &OrvikDlg::knobData5Changed);
        connect(row.sbMax, spinChanged, this, &OrvikDlg::knobData6Changed);
    }
    for (const PprWidgets& row : m_listPpr)
    {
        connect(row.cbMode, comboChanged, this, &OrvikDlg::pprTypeChanged);
        connect(row.cbChannel, comboChanged, this, &OrvikDlg::pprChanChanged);
        connect(row.sbCc, spinChanged, this, &OrvikDlg::pprCcChanged);
        connect(row.sbValue1, spinChanged, this, &OrvikDlg::pprData1Changed);
        connect(row.sbValue2, spinChanged, this, &OrvikDlg::pprData2Changed);
        // textChanged is emitted for setPlainText as well as for typing, so code that fills this
        // box without meaning to store must block its signals, as changeUserConfig does.
        connect(row.teSysEx, &QTextEdit::textChanged, this, &OrvikDlg::pprCustomMidiChanged);
    }
    for (const KeyPodWidgets& row : m_listKeyPod)
    {
        connect(row.sbNote, spinChanged, this, &OrvikDlg::keypadSpinBoxChange);
        connect(row.btnOnOff, &QPushButton::clicked, this, &OrvikDlg::keypadBtnClick);
    }
}

// The byte comes from the device and may exceed the last preset: 200 gives 7. This keeps
// m_usr[currentPreset()] inside the array.
int OrvikDlg::currentPreset() const
{
    return qMin<int>(m_glob.preset, ORVIK_PRESET_COUNT - 1);
}

// A combo box without a selection reports -1, which counts as preset 0 here.
int OrvikDlg::selectedPreset() const
{
    return qMax(0, ui.m_cbPreset->currentIndex());
}

// With index 2 selected this is 474 * 2 = 948. It follows the selector and not m_glob, so an edit
// lands in the preset named on screen.
unsigned OrvikDlg::selectedPresetBase() const
{
    return ORVIK_PRESET_SIZE * selectedPreset();
}

void OrvikDlg::initGlobData()
{
    // Shows the image only; the preset rows are the caller's to redraw.
    m_fields.showRegion(FLASH_GLOBAL, 0);
}

// Redraws the whole preset from the image without reading the device. p indexes m_usr unchecked,
// so callers pass the bounded currentPreset().
void OrvikDlg::changeUserConfig(int p)
{
    // timerEvent starts no poll while this is false, so the preset is not replaced halfway through
    // its redraw.
    m_bPollEnable = false;
    const t_user_config& preset = m_usr[p];

    // Every value widget of the preset, in table order; nothing is written.
    m_fields.showRegion(FLASH_USER, ORVIK_PRESET_SIZE * p);

    for (int k = 0; k < m_listPod.size(); ++k)
    {
        // The colour has no entry in the field table, so showRegion has not drawn it.
        showPadColor(k, preset.pads[k]);
        updatePodView(k);
    }
    for (int k = 0; k < m_listKnob.size(); ++k)
        updateKnobView(k);
    // Apart from this, the text beside the CC box is set in spinBoxChange, which runs on a change
    // by the user; without this line it could still name the previous preset's controller.
    Ulbo::setCcStr(ui.m_sbMpModCCStr, static_cast<unsigned char>(ui.m_sbMpModCC->value()));
    for (int i = 0; i < m_listPpr.size(); ++i)
    {
        // The text form holds at most 32 bytes: setting it must not store a
        // longer message back cut short.
        QTextEdit* te = m_listPpr[i].teSysEx;
        // The former state is kept and put back, so a block set by a caller stays in force.
        const bool blocked = te->blockSignals(true);
        te->setPlainText(midiCodeToQString(preset.transport[i].sys));
        te->blockSignals(blocked);
        updatePprView(i);
    }
    for (int j = 0; j < m_listKeyPod.size(); ++j)
        updateKeyPodText(j);

    m_bPollEnable = true;
}

bool OrvikDlg::sendDataToDevice(EFlashType type, unsigned int address, const unsigned char* data, unsigned int length)
{
    return EditorIo::write(*this, type, address, data, length);
}

// The widget itself is the key into the table, so callers need no address. The base passed along
// places a preset field in the selected preset.
bool OrvikDlg::storeField(const QObject* widget, int value)
{
    return EditorIo::editField(*this, m_fields, widget, value, selectedPresetBase());
}

// The MIDI view is fed whether or not the device is connected; a poll needs a connection and no
// redraw in progress. A tick that the guard turns away is not queued, and the next one tries
// again.
void OrvikDlg::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_nMidiTimerId)
        EditorTimers::feedMidiCodeView(this, ui.m_midiCodeView);
    else if (event->timerId() == m_nPollTimerId && m_bConnected && m_bPollEnable)
        m_pollGuard.run([this] { poll(); });
}

// Reads the global block first, because its preset byte decides which preset is read next. Of that
// preset only the first 30 bytes are followed, so a change the device makes further on is not
// noticed here. If either read fails or is overtaken by an edit, the poll ends and the next tick
// starts afresh.
void OrvikDlg::poll()
{
    if (!PollGuard::read(*this, FLASH_GLOBAL, 0, m_pollGlob, sizeof(m_pollGlob),
                         reinterpret_cast<const unsigned char*>(&m_glob)))
        return;
    // Nothing is redrawn while the bytes agree. ORVIK_GLOBAL_SIZE has to equal sizeof(t_glob), as
    // the read goes by one and the comparison by the other.
    if (std::memcmp(m_pollGlob, &m_glob, sizeof(m_glob)) != 0)
    {
        // The image is replaced before the redraw, since both calls below show what it holds and
        // currentPreset takes the new preset from it.
        std::memcpy(&m_glob, m_pollGlob, sizeof(m_glob));
        initGlobData();
        changeUserConfig(currentPreset());
    }

    // Taken after the global block is up to date and then kept: the address and the target both
    // use p, so the bytes go into the preset they were read from even if another is chosen during
    // the read.
    const int p = currentPreset();
    unsigned char* head = reinterpret_cast<unsigned char*>(&m_usr[p]);
    if (!PollGuard::read(*this, FLASH_USER, ORVIK_PRESET_SIZE * p, m_pollUsr, sizeof(m_pollUsr), head))
        return;
    if (std::memcmp(m_pollUsr, head, sizeof(m_pollUsr)) != 0)
    {
        std::memcpy(head, m_pollUsr, sizeof(m_pollUsr));
        // The read let events through: the user may have chosen another
        // preset meanwhile, and that one is what the selector shows.
        changeUserConfig(currentPreset());
    }
}

void OrvikDlg::ConnectStateChange()
{
    // When the connection is lost the images and widgets stay as they are, and timerEvent stops
    // polling by the same flag.
    if (!m_bConnected)
        return;
    readDevice();

    // Redrawn as a poll that saw both blocks change would.
    initGlobData();
    changeUserConfig(currentPreset());
}

void OrvikDlg::InsertText(QString text, QColor color)
{
    appendMidiCodeLine(ui.m_midiCodeView, text, color);
}

QString OrvikDlg::midiCodeToQString(t_sys s)
{
    // The leading :: selects the free function; without it the member would call itself without
    // end. The same holds for the reverse conversion below.
    return ::midiCodeToQString(s);
}

void OrvikDlg::qStringToMidiCode(QString text, t_sys* target)
{
    ::qStringToMidiCode(text, target);
}

// --- global settings and the fixed controls of the preset ---

void OrvikDlg::comBoxChange(int index)
{
    // The signal carries -1 when the selection is cleared, which is not a value to store.
    if (index < 0)
        return;
    QObject* from = sender();
    if (from != ui.m_cbPreset)
    {
        storeField(from, index);
        return;
    }
    FieldWrite write;
    // The preset selector does the steps of an edit one by one, so that the redraw can come
    // between storing and sending. The base is 0 because the field lies in the global block. Once
    // store has put the index into m_glob, currentPreset() returns the new preset; if either check
    // fails, nothing is redrawn or sent.
    if (EditorIo::refusedWhileMissing(*this, m_fields, from, 0) || !m_fields.store(from, index, 0, write))
        return;
    // The preset's rows are drawn before its byte goes out: the write lets
    // events through, and an edit or another pick made then must find the rows
    // showing the preset that the selector and m_glob name.
    changeUserConfig(currentPreset());
    sendDataToDevice(write.region, write.address, write.data, write.length);
}

void OrvikDlg::spinBoxChange(int value)
{
    QObject* from = sender();
    // This box has a text beside it that must follow the number. initRange limits the value to 0
    // to 127, so the cast loses nothing.
    if (from == ui.m_sbMpModCC)
        Ulbo::setCcStr(ui.m_sbMpModCCStr, static_cast<unsigned char>(value));
    storeField(from, value);
}

// The table takes integers, so the state is passed as 1 or 0 and the field's Switch codec turns it
// into the stored byte.
void OrvikDlg::toggle(bool isOpen)
{
    storeField(sender(), isOpen ? 1 : 0);
}
