/*
 * Shows the global block and one preset of the device, and writes each edit back as it is made.
 * m_glob and m_usr are images of the two flash regions; m_fields ties each edited widget to an
 * offset in them, and fieldBase() adds the preset, knob, pad or MCP key being shown. An edit runs
 * through fieldChanged(), which stores it in the image, updates what depends on it and then writes
 * it. In the other direction, loading and polling fill the images and redraw the widgets under an
 * OrvikIILoad. The images must be bound and loaded before the widget signals are connected.
 */
#include "OrvikII.h"

#include "EditorIo.h"
#include "EditorTimers.h"
#include "FormStyle.h"
#include "Ulbo.h"

#include <QTimerEvent>

#include <cstring>

namespace
{
// This editor feeds its Midi Code View at a rate of its own.
constexpr int kMidiCodeViewMs = 66;
}

// Marks a loader at work: m_bSendEnable is clear and the poll waits until the
// outermost loader has finished.
class OrvikIILoad
{
public:
    // depth refers to the editor's m_nLoadDepth, so nested loaders share one count. loadData()
    // calling presetChange() calling setKnobData() brings it to 3.
    explicit OrvikIILoad(OrvikII* editor, int& depth)
        : m_editor(editor)
        , m_depth(depth)
        , m_hold(editor->m_pollGuard)
    {
        ++m_depth;
        m_editor->m_bSendEnable = false;
    }
    ~OrvikIILoad()
    {
        --m_depth;
        // Only the step from 1 to 0 turns sending on again; an inner loader leaves it off. m_hold
        // is destroyed after this body, so the poll is released last.
        m_editor->m_bSendEnable = m_depth == 0;
    }

private:
    OrvikII* m_editor;
    int& m_depth;
    // Held for the whole life of the loader, which is why loaders are local variables: leaving the
    // scope by any path releases it.
    const PollGuard::Hold m_hold;
};

OrvikII::OrvikII(CUSBConnect* conn, QWidget* parent, Qt::WindowFlags f)
    : BaseProductView(conn, parent, f)
    , m_nKnobIndex(0)
    , m_nPadIndex(0)
    , m_nMcpIndex(0)
    , m_bSendEnable(true)
    , m_nMidiTimerId(0)
    , m_nPollTimerId(0)
    , m_nLoadDepth(0)
{
    // The images are plain records, so they are cleared before initView() binds and shows them; no
    // widget can then show indeterminate bytes.
    std::memset(m_usr, 0, sizeof(m_usr));
    std::memset(&m_glob, 0, sizeof(m_glob));
    std::memset(m_pollGlob, 0, sizeof(m_pollGlob));
    std::memset(m_pollUsr, 0, sizeof(m_pollUsr));

    buildForm(this, [this] { ui.setupUi(this); });
    // The form is laid out larger; the window shows its top left part.
    setFixedSize(1236, 722);

    initView();

    // Started after initView(), so no tick reaches timerEvent() for a form whose fields are not
    // yet bound and loaded. Until then both ids are 0.
    m_nMidiTimerId = startTimer(kMidiCodeViewMs);
    m_nPollTimerId = startTimer(EditorTimers::kPollMs);
}

OrvikII::~OrvikII()
{
    // Drops only the pointers; the buttons themselves are not deleted here.
    m_listPicBtn.clear();
}

int OrvikII::currentPreset() const
{
    // A preset byte beyond the last preset counts as the last one, so callers can use the result
    // as an index into m_usr and as a factor in addresses.
    return qMin<int>(m_glob.preset, ORVIK_II_PRESET_COUNT - 1);
}

void OrvikII::initView()
{
    // All six groups get the same place beside the picture, where one takes the room of another.
    for (QGroupBox* g : {ui.g_knob, ui.g_pad, ui.g_mod, ui.g_pitch, ui.g_pedal, ui.g_mcp})
        g->move(850, 260);

    buildPictureButtons();
    EditorTimers::setupMidiCodeView(ui.txtEdit_midiCodeView);

    // Ranges come before the first load because a spin box clamps what it is given. With Qt's
    // default of 0 to 99, a stored 120 would show as 99.
    for (QSpinBox* sb : {ui.sp_knob4, ui.sp_knob5, ui.sp_knob6, ui.sp_pad3, ui.sp_pad4, ui.sp_pad5, ui.sp_mod2,
                         ui.sp_mod3, ui.sp_mod4, ui.m_sbSustainCc, ui.m_sbSustainUp, ui.m_sbSustainDown,
                         ui.m_sbKeybedMin, ui.m_sbKeybedMax, ui.sp_mcpNote})
        sb->setRange(0, 127);
    // Octave and transpose can be negative, which is why the field table gives them the SignedByte
    // codec.
    ui.m_sbKeybedOctave->setRange(-3, 3);
    ui.m_sbKeybedTranspose->setRange(-12, 12);
    ui.m_sbPitchdet->setRange(1, 200);
    ui.m_sbGate->setRange(20, 100);
    ui.m_sbSwing->setRange(50, 75);
    // Up to 300 does not fit in one byte, so the tempo is a Word16 field.
    ui.m_sbTempo->setRange(30, 300);

    // Must come before the load below, since the redraws find their widgets through this table.
    initFieldTable();
    {
        // The braces end the loader before the signals are connected. Within them the read comes
        // first, then the global fields, then the preset that m_glob names.
        OrvikIILoad load(this, m_nLoadDepth);
        readDevice();
        setGlobData();
        presetChange();
    }
    // Connected only now, so the first redraw writes nothing.
    connectFields();

    switchPadAndKnob();
    viewShowHide(m_listPicBtn[0], VIEW_KNOB);
}

// Fills both images but redraws nothing, so callers follow it with setGlobData() and
// presetChange(). They also hold an OrvikIILoad around it, which keeps the poll away from the
// images meanwhile.
void OrvikII::readDevice()
{
    readImage({{FLASH_GLOBAL, reinterpret_cast<unsigned char*>(&m_glob), sizeof(m_glob)},
               {FLASH_USER, reinterpret_cast<unsigned char*>(m_usr), sizeof(m_usr)}});
}

void OrvikII::initFieldTable()
{
    // The table works on the editor's own memory, so a value stored through it is at once visible
    // to code that reads m_glob or m_usr directly.
    m_fields.bindImage(FLASH_GLOBAL, reinterpret_cast<unsigned char*>(&m_glob), sizeof(m_glob));
    m_fields.bindImage(FLASH_USER, reinterpret_cast<unsigned char*>(m_usr), sizeof(m_usr));

    // The global block, in the order setGlobData shows it.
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
        {ui.cb_preset, offsetof(t_glob, preset), FieldCodec::Byte},
        {ui.m_cbPadcurve, offsetof(t_glob, padCurve), FieldCodec::Byte},
        {ui.m_cbKeycurve, offsetof(t_glob, keyCurve), FieldCodec::Byte},
        {ui.m_cbInputmode, offsetof(t_glob, imputMode), FieldCodec::Byte},
        {ui.m_sbPitchdet, offsetof(t_glob, pitchStep), FieldCodec::Byte},
        {ui.m_cbMajor, offsetof(t_glob, scaleType), FieldCodec::Byte},
        {ui.m_cbScale, offsetof(t_glob, scaleRoot), FieldCodec::OffOrIndex},
        {ui.m_cbChord, offsetof(t_glob, chord), FieldCodec::OffOrIndex},
    };
    // cb_preset alone gets an upper bound, the same last preset that currentPreset() clamps to.
    for (const auto& g : globals)
        m_fields.add(g.widget, FLASH_GLOBAL, g.offset, g.codec,
                     g.widget == ui.cb_preset ? ORVIK_II_PRESET_COUNT - 1 : -1);

    // One preset; the offsets of the knob, pad and key groups are those of knob,
    // pad and key 0, and fieldBase() adds the shown one.
    const unsigned knob = offsetof(t_user_config_ii, knob);
    const unsigned pad = offsetof(t_user_config_ii, pad);
    const unsigned keybed = offsetof(t_user_config_ii, keybed);
    const unsigned pedal = offsetof(t_user_config_ii, pedal);
    // tg_mcpEnable and sp_mcpNote share one byte: the switch is bit 7, the note the low seven
    // bits. Their codecs keep the two apart, so 0xBC means enabled with note 60.
    const struct
    {
        QWidget* widget;
        unsigned offset;
        FieldCodec codec;
    } presets[] = {
        {ui.m_cbKeybedChan, keybed + offsetof(t_keybed, channel), FieldCodec::Byte},
        {ui.m_sbKeybedOctave, keybed + offsetof(t_keybed, octave), FieldCodec::SignedByte},
        {ui.m_sbKeybedTranspose, keybed + offsetof(t_keybed, transpose), FieldCodec::SignedByte},
        {ui.m_sbKeybedMin, keybed + offsetof(t_keybed, minVelocity), FieldCodec::Byte},
        {ui.m_sbKeybedMax, keybed + offsetof(t_keybed, maxVelocity), FieldCodec::Byte},
        {ui.cb_knob1, knob + offsetof(t_knob, type), FieldCodec::Byte},
        {ui.cb_knob2, knob + offsetof(t_knob, speed), FieldCodec::Byte},
        {ui.cb_knob3, knob + offsetof(t_knob, channel), FieldCodec::Byte},
        {ui.sp_knob4, knob + offsetof(t_knob, cc), FieldCodec::Byte},
        {ui.sp_knob5, knob + offsetof(t_knob, min), FieldCodec::Byte},
        {ui.sp_knob6, knob + offsetof(t_knob, max), FieldCodec::Byte},
        {ui.cb_pad1, pad + offsetof(t_pod, type), FieldCodec::Byte},
        {ui.cb_pad2, pad + offsetof(t_pod, channel), FieldCodec::Byte},
        {ui.sp_pad3, pad + offsetof(t_pod, value1), FieldCodec::Byte},
        {ui.sp_pad4, pad + offsetof(t_pod, value2), FieldCodec::Byte},
        {ui.sp_pad5, pad + offsetof(t_pod, value3), FieldCodec::Byte},
        {ui.tg_mcpEnable, offsetof(t_user_config_ii, mcp), FieldCodec::Bit7},
        {ui.sp_mcpNote, offsetof(t_user_config_ii, mcp), FieldCodec::Low7},
        {ui.cb_pitch1, offsetof(t_user_config_ii, pitchChannel), FieldCodec::Byte},
        {ui.cb_mod1, offsetof(t_user_config_ii, modChannel), FieldCodec::Byte},
        {ui.sp_mod2, offsetof(t_user_config_ii, modCc), FieldCodec::Byte},
        {ui.sp_mod3, offsetof(t_user_config_ii, modMin), FieldCodec::Byte},
        {ui.sp_mod4, offsetof(t_user_config_ii, modMax), FieldCodec::Byte},
        {ui.m_cbSustainType, pedal + offsetof(t_pedal, type), FieldCodec::Byte},
        {ui.m_cbSustainChan, pedal + offsetof(t_pedal, channel), FieldCodec::Byte},
        {ui.m_sbSustainCc, pedal + offsetof(t_pedal, cc), FieldCodec::Byte},
        {ui.m_sbSustainUp, pedal + offsetof(t_pedal, up), FieldCodec::Byte},
        {ui.m_sbSustainDown, pedal + offsetof(t_pedal, down), FieldCodec::Byte},
    };
    // Offsets here count from the start of a preset. The shown preset and element are added on
    // each access, so the table stays as it is when the selection changes.
    for (const auto& f : presets)
        m_fields.add(f.widget, FLASH_USER, f.offset, f.codec);
}

void OrvikII::connectFields()
{
    // The cast picks the int form of each signal, as these signals can also exist with a text
    // argument.
    const auto comboChanged = qOverload<int>(&QComboBox::currentIndexChanged);
    const auto spinChanged = qOverload<int>(&QSpinBox::valueChanged);
    // Searching the form saves a list of connections; the contains() test leaves out widgets that
    // are not device fields. Each lambda captures its widget, so fieldChanged() needs no sender().
    for (QComboBox* cb : findChildren<QComboBox*>())
        if (m_fields.contains(cb))
            connect(cb, comboChanged, this, [this, cb](int index) { fieldChanged(cb, index); });
    for (QSpinBox* sb : findChildren<QSpinBox*>())
        if (m_fields.contains(sb))
            connect(sb, spinChanged, this, [this, sb](int value) { fieldChanged(sb, value); });
    // A switch reports a bool, passed on as 1 or 0 so that all kinds of widget share
    // fieldChanged().
    for (SwitchButton* sw : findChildren<SwitchButton*>())
        if (m_fields.contains(sw))
            connect(sw, &SwitchButton::toggled, this, [this, sw](bool on) { fieldChanged(sw, on ? 1 : 0); });

    connect(ui.btn_switch, &QPushButton::clicked, this, [this] { switchPadAndKnob(); });
    connect(ui.btn_pad6, &QPushButton::clicked, this, [this] { padColorClick(); });
    // The commands that work on presets go through runCommand(); clearing the code view touches
    // only the text and is connected directly.
    connect(ui.btn_savePreset, &QPushButton::clicked, this, [this] { runCommand([this] { savePresets(); }); });
    connect(ui.m_btnExportConfig, &QPushButton::clicked, this, [this] { runCommand([this] { exportPreset(); }); });
    connect(ui.m_btnImportConfig, &QPushButton::clicked, this, [this] { runCommand([this] { importPreset(); }); });
    connect(ui.btn_resetFactory, &QPushButton::clicked, this, [this] { runCommand([this] { restoreFactory(); }); });
    connect(ui.btn_clearMidiCode, &QPushButton::clicked, ui.txtEdit_midiCodeView, &QPlainTextEdit::clear);
}

unsigned OrvikII::fieldBase(const QObject* widget) const
{
    // For preset 2 and knob index 3 the base is 2 * ORVIK_II_PRESET_SIZE + 3 * sizeof(t_knob), to
    // which the table adds the field's offset. MCP keys are one byte each, so their index is added
    // as it is.
    unsigned base = ORVIK_II_PRESET_SIZE * currentPreset();
    if (widget == ui.cb_knob1 || widget == ui.cb_knob2 || widget == ui.cb_knob3 || widget == ui.sp_knob4
        || widget == ui.sp_knob5 || widget == ui.sp_knob6)
        base += sizeof(t_knob) * m_nKnobIndex;
    else if (widget == ui.cb_pad1 || widget == ui.cb_pad2 || widget == ui.sp_pad3 || widget == ui.sp_pad4
             || widget == ui.sp_pad5)
        base += sizeof(t_pod) * m_nPadIndex;
    else if (widget == ui.tg_mcpEnable || widget == ui.sp_mcpNote)
        base += m_nMcpIndex;
    return base;
}

void OrvikII::showField(QWidget* widget)
{
    // The base is worked out at the time of the call, so the preset and element indexes must be
    // set before a group is redrawn.
    m_fields.show(widget, fieldBase(widget));
}

void OrvikII::fieldChanged(QWidget* widget, int value)
{
    // Asked before the store, so a refused edit does not get into the image.
    if (EditorIo::refusedWhileMissing(*this, m_fields, widget, fieldBase(widget)))
        return;
    FieldWrite write;
    // A combo without a current item (a device byte beyond its items) stores
    // and writes nothing.
    if (!m_fields.store(widget, value, fieldBase(widget), write))
        return;

    // Followed up before the write: it lets events through, and an edit made
    // then goes to the preset m_glob names, which the groups must show.
    const unsigned char byte = static_cast<unsigned char>(value);
    // Each branch refreshes what depends on the edited field. byte would cut a tempo of 300 to 44,
    // but no branch here serves so wide a field. presetChange() relies on the store above, since
    // it finds the new preset through m_glob.
    if (widget == ui.cb_knob1)
        knobTypeChange();
    else if (widget == ui.sp_knob4)
        Ulbo::setCcStr(ui.lbl_knobCC, byte);
    else if (widget == ui.cb_pad1 || widget == ui.sp_pad3)
        padTypeChange();
    else if (widget == ui.sp_mcpNote)
        Ulbo::setOctaveStr(ui.lbl_mcpNote, byte & 0x7F);
    else if (widget == ui.sp_mod2)
        Ulbo::setCcStr(ui.lbl_sliderCC_2, byte);
    else if (widget == ui.m_sbSustainCc)
        Ulbo::setCcStr(ui.lbl_PedalCC, byte);
    else if (widget == ui.cb_preset)
        presetChange();

    // Region and address were settled by store(), so this write goes to the field that was edited
    // even if a follow-up changed what is shown.
    WriteFlash(write.region, write.address, write.data, write.length);
}

// --- redraws: they show the images and write nothing ---

void OrvikII::setGlobData()
{
    OrvikIILoad load(this, m_nLoadDepth);
    // The global block exists once, so the base is 0. This also sets the preset selector but not
    // the preset's own fields; presetChange() does those.
    m_fields.showRegion(FLASH_GLOBAL, 0);
}

// Redraws every group that depends on the preset, hidden ones included, so a group shown later is
// already up to date. The outer loader spans the inner ones, so sending stays off between them.
void OrvikII::presetChange()
{
    OrvikIILoad load(this, m_nLoadDepth);
    // The casts give the list a single element type; a combo and a spin box have different pointer
    // types, and the loop could not deduce one.
    for (QWidget* w : {static_cast<QWidget*>(ui.m_cbKeybedChan), static_cast<QWidget*>(ui.m_sbKeybedOctave),
                       static_cast<QWidget*>(ui.m_sbKeybedTranspose), static_cast<QWidget*>(ui.m_sbKeybedMin),
                       static_cast<QWidget*>(ui.m_sbKeybedMax)})
        showField(w);
    setKnobData();
    setPadData();
    loadModFields();
    showField(ui.cb_pitch1);
    loadPedalFields();
    loadMcpFields();
}

void OrvikII::loadModFields()
{
    OrvikIILoad load(this, m_nLoadDepth);
    showField(ui.cb_mod1);
    // The name comes from the image rather than the spin box, so it does not depend on the order
    // of these lines.
    Ulbo::setCcStr(ui.lbl_sliderCC_2, m_usr[currentPreset()].modCc);
    showField(ui.sp_mod2);
    showField(ui.sp_mod3);
    showField(ui.sp_mod4);
}

void OrvikII::loadPedalFields()
{
    OrvikIILoad load(this, m_nLoadDepth);
    showField(ui.m_cbSustainType);
    showField(ui.m_cbSustainChan);
    Ulbo::setCcStr(ui.lbl_PedalCC, m_usr[currentPreset()].pedal.cc);
    showField(ui.m_sbSustainCc);
    showField(ui.m_sbSustainUp);
    showField(ui.m_sbSustainDown);
}

void OrvikII::loadMcpFields()
{
    OrvikIILoad load(this, m_nLoadDepth);
    showField(ui.sp_mcpNote);
    // The mask removes the enable bit, which shares the byte with the note: 0xBC gives 60.
    Ulbo::setOctaveStr(ui.lbl_mcpNote, m_usr[currentPreset()].mcp[m_nMcpIndex] & 0x7F);
    showField(ui.tg_mcpEnable);
}

void OrvikII::setKnobData()
{
    OrvikIILoad load(this, m_nLoadDepth);
    for (QWidget* w : {static_cast<QWidget*>(ui.cb_knob1), static_cast<QWidget*>(ui.cb_knob2),
                       static_cast<QWidget*>(ui.cb_knob3), static_cast<QWidget*>(ui.sp_knob4),
                       static_cast<QWidget*>(ui.sp_knob5), static_cast<QWidget*>(ui.sp_knob6)})
        showField(w);
    // Last, when the combo and spin boxes already show the selected knob. fieldChanged() makes the
    // same call after an edit of the type.
    knobTypeChange();
}

void OrvikII::setPadData()
{
    OrvikIILoad load(this, m_nLoadDepth);
    for (QWidget* w : {static_cast<QWidget*>(ui.cb_pad1), static_cast<QWidget*>(ui.cb_pad2),
                       static_cast<QWidget*>(ui.sp_pad3), static_cast<QWidget*>(ui.sp_pad4),
                       static_cast<QWidget*>(ui.sp_pad5)})
        showField(w);
    const t_pod& pad = m_usr[currentPreset()].pad[m_nPadIndex];
    // The colour is not a field of the table, so it is taken straight from the pad record and
    // painted on its button.
    ui.btn_pad6->setStyleSheet(QString("background-color:rgb(%1,%2,%3);").arg(pad.red).arg(pad.green).arg(pad.blue));
    padTypeChange();
}

void OrvikII::setModData()
{
    loadModFields();
}

void OrvikII::setPitchBendData()
{
    OrvikIILoad load(this, m_nLoadDepth);
    showField(ui.cb_pitch1);
}

void OrvikII::setPedalData()
{
    loadPedalFields();
}

void OrvikII::setMcpData()
{
    loadMcpFields();
}

// --- following the device ---

void OrvikII::timerEvent(QTimerEvent* e)
{
    // The code view is fed whether or not the device is connected. The poll runs only when it is,
    // and through the same guard that loaders hold, so that it does not change the images during a
    // load.
    if (e->timerId() == m_nMidiTimerId)
        EditorTimers::feedMidiCodeView(this, ui.txtEdit_midiCodeView);
    else if (e->timerId() == m_nPollTimerId && m_bConnected)
        m_pollGuard.run([this] { poll(); });
}

void OrvikII::poll()
{
    bool changed = false;
    // The bytes are read into a separate buffer and copied only when the read succeeds and they
    // differ. A failed read leaves the image alone, and an unchanged one causes no redraw.
    if (PollGuard::read(*this, FLASH_GLOBAL, 0, m_pollGlob, sizeof(m_pollGlob),
                        reinterpret_cast<const unsigned char*>(&m_glob))
        && std::memcmp(m_pollGlob, &m_glob, sizeof(m_glob)) != 0)
    {
        std::memcpy(&m_glob, m_pollGlob, sizeof(m_glob));
        setGlobData();
        changed = true;
    }

    // Taken after the global block was updated, so a preset switched on the device is followed in
    // this same pass: the bytes read next are those of the new preset.
    const int p = currentPreset();
    unsigned char* head = reinterpret_cast<unsigned char*>(&m_usr[p]);
    if (PollGuard::read(*this, FLASH_USER, ORVIK_II_PRESET_SIZE * p, m_pollUsr, sizeof(m_pollUsr), head)
        && std::memcmp(m_pollUsr, head, sizeof(m_pollUsr)) != 0)
    {
        std::memcpy(head, m_pollUsr, sizeof(m_pollUsr));
        changed = true;
    }

    // One redraw serves both cases, a new preset number and new contents of the current preset.
    if (changed)
        presetChange();
}

void OrvikII::ConnectStateChange()
{
    // Regaining the device reloads everything, as its contents may have changed meanwhile. On loss
    // the images and widgets keep their last values.
    if (m_bConnected)
        loadData();
}

void OrvikII::loadData()
{
    // Covers the read and both redraws, so sending and polling do not resume between them.
    OrvikIILoad load(this, m_nLoadDepth);
    readDevice();
    setGlobData();
    presetChange();
}

void OrvikII::sendDataToDevice(EFlashType type, unsigned addr, const unsigned char* data, unsigned len)
{
    // While a loader is at work the data is dropped, not queued, and the caller gets no sign of
    // it.
    if (!m_bSendEnable)
        return;
    EditorIo::write(*this, type, addr, data, len);
}
