// Control selection on the device picture and the editing of the shown
// records of TarsaMixer.

#include "TarsaMixer.h"

#include "CustomMessage.h"
#include "EditorIo.h"
#include "HotSpotKeys.h"
#include "Ulbo.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <cstring>

namespace
{
// Links the clickable areas on the device picture to the widgets that edit the selected control. A
// click stores the control's index and shows its record from the in-memory image m_usr; a user's
// edit takes the way back through a field table to the image and the device. Both directions find
// the record by the same base offsets, built from the preset m_glob and the selected index. While
// a record is being shown m_bSendEnable is false, so the change signals of the widgets store
// nothing. The type rules then adapt labels and enabled states to what the widgets show.
enum KnobType { KnobCc = 0, KnobAftertouch = 1, KnobNote = 2, KnobCw = 3 };
enum SliderType { SliderCc = 0 };
enum ButtonMode { CcSingle = 0, CcToggle = 1, CcPush = 2, Program = 3, Custom = 4, Note = 5 };

// Added to a button's base offset this gives the address of its message in the user region. The
// five one-byte fields in front make it 5.
constexpr unsigned kSysOffset = offsetof(t_mixer_btn, sys);

// The widgets of a button group that its type rule shows, hides and labels.
struct ButtonWidgets
{
    QComboBox* mode;
    QLabel* lblChannel;
    QComboBox* channel;
    // Takes the controller's name or, in Note mode, the octave text, both derived from the number
    // box.
    QLabel* lblName;
    QLabel* lblNumber;
    QSpinBox* number;
    QLabel* lblValue1;
    QSpinBox* value1;
    QLabel* lblValue2;
    QSpinBox* value2;
    QLabel* lblSys;
    QTextEdit* sys;
};

// Sets the state for the plain CC modes first and lets Note and Program override it, each leaving
// early. It reads mode and number from the widgets and not from the image, so the widgets must be
// filled before the call.
void applyButtonMode(const ButtonWidgets& w)
{
    // With nothing selected the index is -1, which matches no mode: the group is then labelled as
    // CC and the second value is disabled.
    const int m = w.mode->currentIndex();
    const bool custom = m == Custom;
    for (QWidget* shown : std::initializer_list<QWidget*>{w.lblChannel, w.channel, w.lblName, w.lblNumber,
                                                          w.number, w.lblValue1, w.lblValue2})
        shown->setVisible(!custom);
    w.lblSys->setVisible(custom);
    w.sys->setVisible(custom);
    w.channel->setEnabled(!custom);
    w.value1->setEnabled(!custom);
    w.value2->setEnabled(m == CcToggle || m == CcPush || m == Program || m == Note);

    const unsigned char number = static_cast<unsigned char>(w.number->value());
    if (m == Note)
    {
        Ulbo::setOctaveStr(w.lblName, number);
        w.lblNumber->setText(TarsaMixer::tr("Note"));
        w.channel->setEnabled(false);
        w.value1->setEnabled(false);
        w.value2->setEnabled(false);
        w.lblName->setVisible(true);
        return;
    }
    if (!custom)
        Ulbo::setCcStr(w.lblName, number);
    // In Program mode the number is the low byte of the bank, so the controller name set just
    // above would mislead and is hidden.
    if (m == Program)
    {
        w.lblNumber->setText(TarsaMixer::tr("LSB"));
        w.lblValue1->setText(TarsaMixer::tr("MSB"));
        w.lblValue2->setText(TarsaMixer::tr("Program"));
        w.lblName->setVisible(false);
        return;
    }
    w.lblNumber->setText(TarsaMixer::tr("CC"));
    w.lblValue1->setText(TarsaMixer::tr("Value1"));
    w.lblValue2->setText(TarsaMixer::tr("Value2"));
    w.lblName->setVisible(!custom);
}
}

// --- overlays and selection ---

QList<QPushButton*> TarsaMixer::addOverlays(QWidget* area, int count, const std::function<QRect(int)>& geometry,
                                            void (TarsaMixer::*handler)())
{
    // The list keeps creation order, so a button's position is the index of its control; the click
    // handlers rely on that.
    QList<QPushButton*> buttons;
    for (int i = 0; i < count; ++i)
    {
        auto* btn = new QPushButton(area);
        btn->setGeometry(geometry(i));
        btn->setCursor(Qt::PointingHandCursor);
        connect(btn, &QPushButton::clicked, this, handler);
        HotSpotKeys::watch(btn);
        buttons.append(btn);
    }
    // A disabled overlay marks the selected control, so each group starts with its first one
    // selected. first() needs a filled list: count must be at least 1.
    buttons.first()->setEnabled(false);
    return buttons;
}

void TarsaMixer::initView()
{
    m_listKnobBtn = addOverlays(ui.widget_knob, 8, [](int i) { return QRect(10 + 111 * i, 10, 63, 63); },
                                &TarsaMixer::knobClicked);
    m_listSliderBtn = addOverlays(ui.widget_center, 8, [](int i) { return QRect(10 + 111 * i, 10, 50, 225); },
                                  &TarsaMixer::sliderClicked);
    // The disabled rule has the denser fill (alpha 170 against 100) because disabled means
    // selected here.
    for (QPushButton* btn : m_listSliderBtn)
        btn->setStyleSheet("QPushButton{border:3px solid rgba(18, 137, 167, 100);background-color:rgba(18, 137, "
                           "167, 100);border-radius:4px;}QPushButton::hover{border:3px solid rgb(18, 137, "
                           "167);}QPushButton::disabled{border:3px solid rgb(18, 137, 167);background-color:rgba("
                           "18, 137, 167,170);}");
    // Numbered down each column of four: button 13 is column 3, row 1, and lies at x = 75 + 333 =
    // 408, y = 32 + 49 = 81. trackClicked splits the index the same way, so both must change
    // together.
    m_listTrackBtn = addOverlays(ui.widget_center, 32,
                                 [](int i) { return QRect(75 + 111 * (i / 4), 32 + 49 * (i % 4), 33, 33); },
                                 &TarsaMixer::trackClicked);
    // The pitch is fractional and cut to whole pixels after the multiplication, so the error does
    // not add up: button 1 lies at x = 87 and button 10 at 788, where a pitch of 77 would end at
    // 780.
    m_listGlobeBtn = addOverlays(ui.widget_bottom, 11,
                                 [](int i) { return QRect(static_cast<int>(i * 77.8 + 10.0), 10, 50, 25); },
                                 &TarsaMixer::globeClicked);

    ui.txtEdit_midiCodeView->setReadOnly(true);
    // Comes last, when the four overlay lists are filled.
    reload();
}

// Works like a radio group: the pass disables the sender and enables all the others. A disabled
// button emits no click, so the selected knob cannot be picked twice in a row. Titles count from
// 1, the index handed on from 0.
void TarsaMixer::knobClicked()
{
    for (int i = 0; i < m_listKnobBtn.size(); ++i)
    {
        const bool hit = m_listKnobBtn[i] == sender();
        m_listKnobBtn[i]->setEnabled(!hit);
        if (hit)
        {
            ui.g_knob->setTitle(tr("Knob[%1]").arg(i + 1));
            setKnobData(i);
        }
    }
}

void TarsaMixer::sliderClicked()
{
    for (int i = 0; i < m_listSliderBtn.size(); ++i)
    {
        const bool hit = m_listSliderBtn[i] == sender();
        m_listSliderBtn[i]->setEnabled(!hit);
        if (hit)
        {
            ui.g_Slider->setTitle(tr("Slider[%1]").arg(i + 1));
            setSliderData(i);
        }
    }
}

void TarsaMixer::trackClicked()
{
    for (int i = 0; i < m_listTrackBtn.size(); ++i)
    {
        const bool hit = m_listTrackBtn[i] == sender();
        m_listTrackBtn[i]->setEnabled(!hit);
        if (hit)
        {
            // Button 13 gives column 3 and row 1, shown as "[4][2]".
            const int column = i / 4;
            const int row = i % 4;
            ui.g_trackButton->setTitle(tr("Track Button[%1][%2]").arg(column + 1).arg(row + 1));
            setTrackButtonData(column, row);
        }
    }
}

void TarsaMixer::globeClicked()
{
    for (int i = 0; i < m_listGlobeBtn.size(); ++i)
    {
        const bool hit = m_listGlobeBtn[i] == sender();
        m_listGlobeBtn[i]->setEnabled(!hit);
        if (hit)
        {
            ui.g_globeButton->setTitle(tr("Globe Button[%1]").arg(i + 1));
            setGlobButtonData(i);
        }
    }
}

// --- field tables and loaders ---

void TarsaMixer::initFieldTables()
{
    // The tables are bound to the whole user image, while the offsets added below are relative to
    // one record. The base of the selected record is supplied with each show or store, so a new
    // selection needs no new table.
    unsigned char* image = reinterpret_cast<unsigned char*>(m_usr);
    for (FieldTable* table : {&m_knobFields, &m_sliderFields, &m_trackFields, &m_globeFields})
        table->bindImage(FLASH_USER, image, TARSA_USER_SIZE);

// Each macro expands to two arguments, the region and the field's offset in its record. Taking the
// offset from the struct keeps widget and byte together when a field moves.
#define K(field) FLASH_USER, unsigned(offsetof(t_knob, field))
#define S(field) FLASH_USER, unsigned(offsetof(t_mixer_slider, field))
#define B(field) FLASH_USER, unsigned(offsetof(t_mixer_btn, field))
    m_knobFields.add(ui.cb_knob1, K(type));
    m_knobFields.add(ui.cb_knob2, K(speed));
    m_knobFields.add(ui.cb_knob3, K(channel));
    m_knobFields.add(ui.sp_knob4, K(cc));
    m_knobFields.add(ui.sp_knob5, K(min));
    m_knobFields.add(ui.sp_knob6, K(max));

    m_sliderFields.add(ui.cb_slider1, S(type));
    m_sliderFields.add(ui.cb_slider3, S(channel));
    m_sliderFields.add(ui.sp_slider4, S(cc));
    m_sliderFields.add(ui.sp_slider5, S(min));
    m_sliderFields.add(ui.sp_slider6, S(max));

    // Track and global buttons share one record type but have separate tables, since their widgets
    // and bases differ. The sys message is in neither; its text goes through txtChange.
    m_trackFields.add(ui.cb_track1, B(mode));
    m_trackFields.add(ui.cb_track2, B(channel));
    m_trackFields.add(ui.sp_track3, B(cc));
    m_trackFields.add(ui.sp_track4, B(value1));
    m_trackFields.add(ui.sp_track5, B(value2));
    m_trackFields.add(ui.cb_TrackLedMode, B(ledMode));

    m_globeFields.add(ui.cb_globe1, B(mode));
    m_globeFields.add(ui.cb_globe2, B(channel));
    m_globeFields.add(ui.sp_globe3, B(cc));
    m_globeFields.add(ui.sp_globe4, B(value1));
    m_globeFields.add(ui.sp_globe5, B(value2));
    m_globeFields.add(ui.cb_GlobLedMode, B(ledMode));
#undef K
#undef S
#undef B
}

// Preset 2, knob 3: 2 * 3141 + 3053 + 3 * 6 = 9353.
unsigned TarsaMixer::knobBase() const
{
    return TARSA_PRESET_SIZE * m_glob + offsetof(t_mixer_user_config, knob) + sizeof(t_knob) * m_nKnobIndex;
}

// Preset 1, slider 7: 3141 + 3101 + 7 * 5 = 6277. Its five bytes end at 6282, where preset 2
// begins.
unsigned TarsaMixer::sliderBase() const
{
    return TARSA_PRESET_SIZE * m_glob + offsetof(t_mixer_user_config, slider)
           + sizeof(t_mixer_slider) * m_nSliderIndex;
}

// The tracks open the preset, so no member offset is added. Preset 1, column 2, row 3: 3141 + 71 *
// 11 = 3922. The factor 4 is the number of rows in a column and has to match the record's array.
unsigned TarsaMixer::trackBase() const
{
    return TARSA_PRESET_SIZE * m_glob + sizeof(t_mixer_btn) * (4 * m_nTrackColumn + m_nTrackRow);
}

// Preset 0, button 10: 2272 + 10 * 71 = 2982; the record ends at 3053, where the knobs start.
unsigned TarsaMixer::globeBase() const
{
    return TARSA_PRESET_SIZE * m_glob + offsetof(t_mixer_user_config, globe) + sizeof(t_mixer_btn) * m_nGlobeIndex;
}

void TarsaMixer::setKnobData(int knob)
{
    // Holds until the method returns and so covers the type rule as well. It restores the earlier
    // value rather than setting true, so a call made inside a longer pause does not end that
    // pause.
    const QScopedValueRollback<bool> pause(m_bSendEnable, false);
    m_nKnobIndex = knob;
    m_knobFields.showRegion(FLASH_USER, knobBase());
    knobTypeChange();
}

void TarsaMixer::setSliderData(int slider)
{
    const QScopedValueRollback<bool> pause(m_bSendEnable, false);
    // Must be set before sliderBase() is called, which reads it.
    m_nSliderIndex = slider;
    m_sliderFields.showRegion(FLASH_USER, sliderBase());
    sliderTypeChange();
}

void TarsaMixer::setTrackButtonData(int column, int row)
{
    const QScopedValueRollback<bool> pause(m_bSendEnable, false);
    m_nTrackColumn = column;
    m_nTrackRow = row;
    m_trackFields.showRegion(FLASH_USER, trackBase());
    // Shown in full, also past the 32 bytes that the text form parses back.
    ui.txt_trackSys->setPlainText(midiCodeToQString(m_usr[m_glob].track[column][row].sys));
    // Runs after the fields are shown, because it takes mode and number from the widgets.
    trackButtonTypeChange();
}

void TarsaMixer::setGlobButtonData(int button)
{
    // Needed for the text too: setPlainText emits textChanged, which would otherwise be handled as
    // a user's edit.
    const QScopedValueRollback<bool> pause(m_bSendEnable, false);
    m_nGlobeIndex = button;
    m_globeFields.showRegion(FLASH_USER, globeBase());
    ui.txt_globeSys->setPlainText(midiCodeToQString(m_usr[m_glob].globe[button].sys));
    globeButtonTypeChange();
}

// --- type rules ---

void TarsaMixer::knobTypeChange()
{
    // Restored before anything else, so that leaving KnobCw for another type drops "Left" and
    // "Right".
    ui.lbl_knob5->setText(tr("Min"));
    ui.lbl_knob6->setText(tr("Max"));
    const int type = ui.cb_knob1->currentIndex();
    if (type < 0)
        return;
    // Just these two types use the controller number; for the others its box is disabled and the
    // name hidden.
    const bool hasCc = type == KnobCc || type == KnobCw;
    ui.sp_knob4->setEnabled(hasCc);
    ui.lbl_knobCC->setVisible(hasCc);
    if (hasCc)
        Ulbo::setCcStr(ui.lbl_knobCC, static_cast<unsigned char>(ui.sp_knob4->value()));
    if (type == KnobCw)
    {
        ui.lbl_knob5->setText(tr("Left"));
        ui.lbl_knob6->setText(tr("Right"));
    }
}

void TarsaMixer::sliderTypeChange()
{
    const int type = ui.cb_slider1->currentIndex();
    if (type < 0)
        return;
    const bool cc = type == SliderCc;
    ui.sp_slider4->setEnabled(cc);
    ui.lbl_sliderCC->setVisible(cc);
    if (cc)
        Ulbo::setCcStr(ui.lbl_sliderCC, static_cast<unsigned char>(ui.sp_slider4->value()));
}

void TarsaMixer::trackButtonTypeChange()
{
    // The initialiser is positional and must follow the member order of ButtonWidgets. Most
    // entries are labels or spin boxes, so two of the same type swapped by mistake would still
    // compile.
    applyButtonMode({ui.cb_track1, ui.lbl_track2, ui.cb_track2, ui.lbl_trackCC, ui.lbl_track3, ui.sp_track3,
                     ui.lbl_track4, ui.sp_track4, ui.lbl_track5, ui.sp_track5, ui.lbl_trackSys, ui.txt_trackSys});
}

void TarsaMixer::globeButtonTypeChange()
{
    applyButtonMode({ui.cb_globe1, ui.lbl_globe2, ui.cb_globe2, ui.lbl_globeCC, ui.lbl_globe3, ui.sp_globe3,
                     ui.lbl_globe4, ui.sp_globe4, ui.lbl_globe5, ui.sp_globe5, ui.lbl_globeSys, ui.txt_globeSys});
}

// --- editing ---

bool TarsaMixer::storeField(QObject* widget, int value)
{
    // A redraw only shows the image: storing what a widget shows would put a
    // clamped value (a byte above 127) into it.
    if (!m_bSendEnable)
        return false;
    // Worked out anew for each edit, so the value goes to the record selected at that moment.
    const std::pair<const FieldTable*, unsigned> groups[] = {
        {&m_knobFields, knobBase()},
        {&m_sliderFields, sliderBase()},
        {&m_trackFields, trackBase()},
        {&m_globeFields, globeBase()},
    };
    for (const auto& group : groups)
    {
        if (!group.first->contains(widget))
            continue;
        EditorIo::editField(*this, *group.first, widget, value, group.second);
        return true;
    }
    // Reached for a widget that is in none of the four tables.
    return false;
}

void TarsaMixer::comBoxChange(int index)
{
    // A combo box reports -1 when it loses its selection; that is no value for a record byte.
    if (index < 0)
        return;
    QObject* from = sender();
    if (from == ui.cb_preset)
    {
        selectPreset(index);
        return;
    }
    // The type rule below does not depend on the result: it also runs when a redraw changed the
    // selector and nothing was stored.
    storeField(from, index);
    if (from == ui.cb_knob1)
        knobTypeChange();
    else if (from == ui.cb_slider1)
        sliderTypeChange();
    else if (from == ui.cb_track1)
        trackButtonTypeChange();
    else if (from == ui.cb_globe1)
        globeButtonTypeChange();
}

void TarsaMixer::selectPreset(int index)
{
    // A reload moves the selector itself and redraws afterwards.
    if (!m_bSendEnable)
        return;
    // Picked under the mask (the selector kept the focus) it changes nothing.
    if (!m_bConnected)
    {
        // Moving the selector back raises its change signal again; under the pause that nested
        // call returns at the first check.
        const QScopedValueRollback<bool> pause(m_bSendEnable, false);
        ui.cb_preset->setCurrentIndex(m_glob);
        return;
    }
    // Negative indices were dropped by comBoxChange, so the result lies between 0 and 10 and fits
    // the byte.
    m_glob = static_cast<unsigned char>(std::min(index, TARSA_PRESET_COUNT - 1));
    // Redrawn before the byte goes out: the write lets events through, and an
    // edit made then goes to m_glob's preset, which the widgets must show.
    presetChange();
    sendDataToDevice(FLASH_GLOBAL, 0, &m_glob, 1);
}

void TarsaMixer::spinBoxChange(int value)
{
    QObject* from = sender();
    storeField(from, value);
    // Among the spin boxes just the number ones matter to the type rules, since the name label is
    // derived from them. Limits and values are stored without further updates.
    if (from == ui.sp_knob4)
        knobTypeChange();
    else if (from == ui.sp_slider4)
        sliderTypeChange();
    else if (from == ui.sp_track3)
        trackButtonTypeChange();
    else if (from == ui.sp_globe3)
        globeButtonTypeChange();
}

void TarsaMixer::txtChange()
{
    // The record and the base are two views of the same button, one in the image and one as an
    // address. Both must come from the same preset and selection.
    if (sender() == ui.txt_trackSys)
        storeCustomMessage(ui.txt_trackSys, m_usr[m_glob].track[m_nTrackColumn][m_nTrackRow], trackBase());
    else if (sender() == ui.txt_globeSys)
        storeCustomMessage(ui.txt_globeSys, m_usr[m_glob].globe[m_nGlobeIndex], globeBase());
}

// Works on the image directly through the reference. The pause is tested first, so a redraw does
// not even reach the check for a missing device.
void TarsaMixer::storeCustomMessage(QTextEdit* text, t_mixer_btn& button, unsigned base)
{
    // A redraw sets the text from the image; parsing it back would cut a
    // message of more than 32 bytes.
    if (!m_bSendEnable || EditorIo::refusedWhileMissing(*this, text, button.sys))
        return;
    // The message is sent whole, however small the edit. For global button 0 of preset 0 that is
    // 65 bytes from 2272 + 5 = 2277, ending just before ledMode at 2342.
    if (parseCustomMessage(text->toPlainText(), button.sys))
        sendDataToDevice(FLASH_USER, base + kSysOffset, reinterpret_cast<const unsigned char*>(&button.sys),
                         sizeof(t_sys));
}
