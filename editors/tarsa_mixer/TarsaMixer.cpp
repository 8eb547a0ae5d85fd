// The frame of TarsaMixer: construction, the reload from the device, the
// write path and the two timers.

#include "TarsaMixer.h"

#include "EditorIo.h"
#include "EditorTimers.h"
#include "FormStyle.h"
#include "MidiCodeView.h"
#include "SysText.h"

#include <QScopedValueRollback>
#include <QTimerEvent>
#include <QtDebug>

#include <algorithm>

namespace
{
constexpr unsigned char kLastPreset = TARSA_PRESET_COUNT - 1;

// The form's own tab-bar rules, over the theme's of the application style
// sheet (no widget of this form has a tab bar).
const char* const s_strTabBarRules =
    "\nQTabBar{background-color:#151515;}"
    "\nQTabBar::tab{background-color:transparent;margin-right:0px;}"
    "\nQTabBar::tab:selected{background-color:#242424;}";
}

TarsaMixer::TarsaMixer(CUSBConnect* conn, QWidget* parent, Qt::WindowFlags f)
    : BaseProductView(conn, parent, f)
    , m_usr{}
    , m_glob(0)
    , m_nKnobIndex(0)
    , m_nSliderIndex(0)
    , m_nTrackColumn(0)
    , m_nTrackRow(0)
    , m_nGlobeIndex(0)
    , m_bSendEnable(true)
    , m_nMidiTimerId(0)
    , m_nPollTimerId(0)
{
    // Set before the widgets exist, so that it restyles none of them.
    setStyleSheet(s_strTabBarRules);
    buildForm(this, [this] { ui.setupUi(this); });
    setFixedSize(size());

    initRange();
    initFieldTables();
    // Unlike the keyboard editors the widgets are connected before the first
    // read; m_bSendEnable keeps that read from writing anything.
    initEventSlot();
    initView();

    m_nMidiTimerId = startTimer(EditorTimers::kMidiCodeViewMs);
    m_nPollTimerId = startTimer(EditorTimers::kPollMs);
    EditorTimers::setupMidiCodeView(ui.txtEdit_midiCodeView);

    qDebug("track %u", unsigned(offsetof(t_mixer_user_config, track)));
    qDebug("globe %u", unsigned(offsetof(t_mixer_user_config, globe)));
    qDebug("knob %u", unsigned(offsetof(t_mixer_user_config, knob)));
    qDebug("slider %u", unsigned(offsetof(t_mixer_user_config, slider)));
    qDebug("m_usr %u", unsigned(sizeof(t_mixer_user_config)));
    qDebug("m_usr %u", unsigned(sizeof(m_usr)));
}

TarsaMixer::~TarsaMixer() = default;

void TarsaMixer::initRange()
{
    for (QSpinBox* spin : {ui.sp_knob4, ui.sp_knob5, ui.sp_knob6, ui.sp_slider4, ui.sp_slider5, ui.sp_slider6,
                           ui.sp_track3, ui.sp_track4, ui.sp_track5, ui.sp_globe3, ui.sp_globe4, ui.sp_globe5})
        spin->setRange(0, 127);
}

void TarsaMixer::initEventSlot()
{
    for (QSpinBox* spin : {ui.sp_knob4, ui.sp_knob5, ui.sp_knob6, ui.sp_slider4, ui.sp_slider5, ui.sp_slider6,
                           ui.sp_track3, ui.sp_track4, ui.sp_track5, ui.sp_globe3, ui.sp_globe4, ui.sp_globe5})
        connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), this, &TarsaMixer::spinBoxChange);
    for (QComboBox* combo : {ui.cb_knob1, ui.cb_knob2, ui.cb_knob3, ui.cb_slider1, ui.cb_slider3, ui.cb_track1,
                             ui.cb_track2, ui.cb_globe1, ui.cb_globe2, ui.cb_preset, ui.cb_TrackLedMode,
                             ui.cb_GlobLedMode})
        connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &TarsaMixer::comBoxChange);
    for (QPushButton* btn : {ui.btn_clearMidiCode, ui.btn_savePreset, ui.btn_resetFactory, ui.m_btnExportConfig,
                             ui.m_btnExportAllConfig, ui.m_btnImportConfig})
        connect(btn, &QPushButton::clicked, this, &TarsaMixer::btnClick);
    for (QTextEdit* text : {ui.txt_trackSys, ui.txt_globeSys})
        connect(text, &QTextEdit::textChanged, this, &TarsaMixer::txtChange);
}

// Both regions read whole, then the current preset and its four shown records
// redrawn. Nothing is written: the preset selector moves with writes off.
void TarsaMixer::reload()
{
    const PollGuard::Hold hold(m_pollGuard);
    const QScopedValueRollback<bool> pause(m_bSendEnable, false);

    // A failed read keeps the byte as it was; either way it names a preset.
    unsigned char preset = m_glob;
    readImage({{FLASH_GLOBAL, &preset, 1}, {FLASH_USER, reinterpret_cast<unsigned char*>(m_usr), TARSA_USER_SIZE}});
    m_glob = std::min(preset, kLastPreset);

    ui.cb_preset->setCurrentIndex(m_glob);
    presetChange();
}

void TarsaMixer::loadData()
{
    reload();
}

void TarsaMixer::ConnectStateChange()
{
    if (m_bConnected)
        reload();
}

void TarsaMixer::presetChange()
{
    setKnobData(m_nKnobIndex);
    setSliderData(m_nSliderIndex);
    setTrackButtonData(m_nTrackColumn, m_nTrackRow);
    setGlobButtonData(m_nGlobeIndex);
}

bool TarsaMixer::sendDataToDevice(EFlashType type, unsigned offset, const unsigned char* data, unsigned length)
{
    if (!m_bSendEnable)
        return false;
    return EditorIo::write(*this, type, offset, data, length);
}

void TarsaMixer::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_nMidiTimerId)
        EditorTimers::feedMidiCodeView(this, ui.txtEdit_midiCodeView);
    else if (event->timerId() == m_nPollTimerId && m_bConnected)
        m_pollGuard.run([this] { poll(); });
}

// Only the preset byte is followed; the presets themselves are read on load,
// reconnect, import and factory restore.
void TarsaMixer::poll()
{
    unsigned char preset = 0;
    if (!PollGuard::read(*this, FLASH_GLOBAL, 0, &preset, 1, &m_glob))
        return;
    // A byte past the last preset shows as the last one; the device keeps it.
    const unsigned char shown = std::min(preset, kLastPreset);
    if (shown == m_glob)
        return;
    m_glob = shown;
    // Followed, not written back: the device already holds its choice.
    const QScopedValueRollback<bool> pause(m_bSendEnable, false);
    ui.cb_preset->setCurrentIndex(m_glob);
    presetChange();
}

void TarsaMixer::InsertText(QString text, QColor color)
{
    appendMidiCodeLine(ui.txtEdit_midiCodeView, text, color);
}

void TarsaMixer::enablePreset(bool)
{
}

QString TarsaMixer::midiCodeToQString(t_sys s)
{
    return ::midiCodeToQString(s);
}

void TarsaMixer::qStringToMidiCode(QString text, t_sys* target)
{
    ::qStringToMidiCode(text, target);
}
