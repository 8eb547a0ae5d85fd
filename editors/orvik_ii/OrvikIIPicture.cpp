// The buttons over the device picture of OrvikII and the detail groups they
// open: the selected button is the disabled one (orange by the picture's style
// sheet), and one group at a time shows in the shared rectangle.

#include "OrvikII.h"

#include "HotSpotKeys.h"
#include "Ulbo.h"

namespace
{
constexpr int kKnobs = 16;
constexpr int kPads = 32;
constexpr int kKeys = 25;
// Positions in m_listPicBtn, which holds the knobs first, the pads from 16 and the keys from 48;
// viewShowHide subtracts these to get from a button back to its pad or key.
constexpr int kFirstPad = kKnobs;
constexpr int kFirstKey = kKnobs + kPads;
// Bit k set: key k (0-based, from C) is a black key.
constexpr unsigned kBlackKeys = 0x54A54A;

bool isBlack(int key)
{
    // Valid for keys 0 to 24. Key 1 tests bit 1, which is set, so it is black; key 12, the second
    // C, tests bit 12, which is clear.
    return (kBlackKeys >> key) & 1u;
}
}

void OrvikII::buildPictureButtons()
{
    // Appending here fixes the button's position in m_listPicBtn, from which viewShowHide recovers
    // the knob, pad or key. The loops below must therefore run in the order knobs, pads, keys.
    auto make = [this](QWidget* parent, int number, ViweType type) {
        QPushButton* btn = new QPushButton(QString("%1").arg(number), parent);
        btn->setCursor(Qt::PointingHandCursor);
        connect(btn, &QPushButton::clicked, this, [this, btn, type] { viewShowHide(btn, type); });
        HotSpotKeys::watch(btn);
        m_listPicBtn.append(btn);
        return btn;
    };

    // Knobs 9 to 16 and pads 17 to 32 take the places of the first bank.
    for (int i = 0; i < kKnobs; ++i)
        make(ui.widget_knob, i + 1, VIEW_KNOB)->setGeometry(5 + 68 * (i % 8), 10, 44, 44);
    m_listPicBtn[0]->setEnabled(false);
    // A bank is two rows of eight: index 4 lands at x = 5 + 68 * 4 = 277 in the upper row, index
    // 12 right below it at y = 57, and index 20 on the place of index 4.
    for (int n = 0; n < kPads; ++n)
        make(ui.widget_pod, n + 1, VIEW_PAD)->setGeometry(5 + 68 * (n % 8), n % 16 < 8 ? 5 : 57, 55, 44);

    // White keys end up 50 apart, and a black key splits that step into 32 and 18: key 0 lies at
    // 3, key 1 at 35, key 2 at 53. No black key lies between keys 4 and 5, so x goes from 103
    // straight to 153.
    int x = 3;
    for (int k = 0; k < kKeys; ++k)
    {
        QPushButton* key = make(ui.widget_key, k + 1, VIEW_MCP);
        if (isBlack(k))
            key->setGeometry(x, 0, 32, 132);
        else
            key->setGeometry(x, 0, 48, 208);
        if (k + 1 < kKeys)
            x += isBlack(k) ? 18 : (isBlack(k + 1) ? 32 : 50);
    }
    // Black keys lie over the white ones.
    for (int k = 0; k < kKeys; ++k)
    {
        if (isBlack(k))
            m_listPicBtn[kFirstKey + k]->raise();
        else
            m_listPicBtn[kFirstKey + k]->lower();
    }

    const struct
    {
        QPushButton* btn;
        ViweType type;
    } fixed[] = {{ui.btn_pitch, VIEW_PITCH}, {ui.btn_mod, VIEW_MOD}, {ui.btn_pedal, VIEW_PEDAL}};
    for (const auto& f : fixed)
    {
        QPushButton* btn = f.btn;
        const ViweType type = f.type;
        m_listPicBtn.append(btn);
        connect(btn, &QPushButton::clicked, this, [this, btn, type] { viewShowHide(btn, type); });
        HotSpotKeys::watch(btn);
    }
}

// The sender must be in m_listPicBtn and its type must match its place there, because the index is
// worked out from the position. The selected button is disabled and takes no further click, so a
// group is not reloaded by pressing its button again.
void OrvikII::viewShowHide(QPushButton* sender, ViweType type)
{
    int i = 0;
    for (int at = 0; at < m_listPicBtn.size(); ++at)
    {
        const bool selected = m_listPicBtn[at] == sender;
        m_listPicBtn[at]->setEnabled(!selected);
        if (selected)
            i = at;
    }
    for (QGroupBox* g : {ui.g_knob, ui.g_pad, ui.g_mod, ui.g_pitch, ui.g_pedal, ui.g_mcp})
        g->hide();

    switch (type)
    {
    case VIEW_KNOB:
        m_nKnobIndex = i;
        setKnobData();
        ui.g_knob->setTitle(QString("Knob[%1]").arg(m_nKnobIndex + 1));
        ui.g_knob->show();
        break;
    case VIEW_PAD:
        // The index is set before the load, since the group's fields are addressed through it.
        // List position 20 gives pad index 4, shown to the user as Pad[5].
        m_nPadIndex = i - kFirstPad;
        setPadData();
        ui.g_pad->setTitle(QString("Pad[%1]").arg(m_nPadIndex + 1));
        ui.g_pad->show();
        break;
    case VIEW_MOD:
        loadModFields();
        ui.g_mod->show();
        break;
    case VIEW_PITCH:
        setPitchBendData();
        ui.g_pitch->show();
        break;
    case VIEW_PEDAL:
        loadPedalFields();
        ui.g_pedal->show();
        break;
    case VIEW_MCP:
        m_nMcpIndex = i - kFirstKey;
        loadMcpFields();
        ui.g_mcp->setTitle(QString("MCP[%1]").arg(m_nMcpIndex + 1));
        ui.g_mcp->show();
        break;
    }
}

void OrvikII::switchPadAndKnob()
{
    // The caption is the state: "1" means the first bank is on show, so pressing then turns to the
    // second, knobs 9 to 16 and pads 17 to 32. The selection and the open detail group are left
    // alone, so the selected button may be hidden.
    const bool firstBank = ui.btn_switch->text() != "1";
    ui.btn_switch->setText(firstBank ? "1" : "2");
    for (int i = 0; i < kKnobs; ++i)
        m_listPicBtn[i]->setVisible((i < kKnobs / 2) == firstBank);
    for (int n = 0; n < kPads; ++n)
        m_listPicBtn[kFirstPad + n]->setVisible((n < kPads / 2) == firstBank);
}

void OrvikII::knobTypeChange()
{
    // Reset first, so that leaving type 3 takes its Left and Right captions away again.
    ui.lbl_knob5->setText(tr("Min"));
    ui.lbl_knob6->setText(tr("Max"));
    switch (ui.cb_knob1->currentIndex())
    {
    case 0:  // CC
    case 3:  // CW: the two ends are the turning directions
        ui.sp_knob4->setEnabled(true);
        ui.lbl_knobCC->show();
        Ulbo::setCcStr(ui.lbl_knobCC, static_cast<unsigned char>(ui.sp_knob4->value()));
        if (ui.cb_knob1->currentIndex() == 3)
        {
            ui.lbl_knob5->setText(tr("Left"));
            ui.lbl_knob6->setText(tr("Right"));
        }
        break;
    case 1:  // Aftertouch
    case 2:  // Note
        ui.sp_knob4->setEnabled(false);
        ui.lbl_knobCC->hide();
        break;
    default:
        break;
    }
}

void OrvikII::padTypeChange()
{
    // Type 4 is the one that disables these, so they are enabled first for a change away from it.
    ui.cb_pad2->setEnabled(true);
    ui.sp_pad4->setEnabled(true);
    ui.sp_pad5->setEnabled(true);
    // Read from the image and not from the spin box, so an edit of value1 has to be stored before
    // this runs.
    const unsigned char value1 = m_usr[currentPreset()].pad[m_nPadIndex].value1;
    auto captions = [this](const QString& v1, const QString& v2, const QString& v3) {
        ui.lbl_pad3->setText(v1);
        ui.lbl_pad4->setText(v2);
        ui.lbl_pad5->setText(v3);
    };
    switch (ui.cb_pad1->currentIndex())
    {
    case 0:  // Note
        captions(tr("Note"), tr("MinVel"), tr("MaxVel"));
        ui.lbl_padCC->show();
        Ulbo::setOctaveStr(ui.lbl_padCC, value1);
        break;
    case 1:  // CC Toggle
        captions(tr("CC"), tr("Value1"), tr("Value2"));
        ui.lbl_padCC->show();
        Ulbo::setCcStr(ui.lbl_padCC, value1);
        break;
    case 2:  // Momentary
        captions(tr("CC"), tr("Up"), tr("Down"));
        ui.lbl_padCC->show();
        Ulbo::setCcStr(ui.lbl_padCC, value1);
        break;
    case 3:  // Program
        captions(tr("LSB"), tr("MSB"), tr("Program"));
        ui.lbl_padCC->hide();
        break;
    case 4:  // MCP: a note only
        ui.lbl_pad3->setText(tr("Note"));
        ui.lbl_padCC->show();
        Ulbo::setOctaveStr(ui.lbl_padCC, value1);
        ui.cb_pad2->setEnabled(false);
        ui.sp_pad4->setEnabled(false);
        ui.sp_pad5->setEnabled(false);
        break;
    default:
        break;
    }
}
