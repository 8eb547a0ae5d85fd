// The "Presets" buttons of OrvikII and the pad colour. The file, question and
// result dialogs are the editor base's; this editor supplies the region, the
// bytes, the completions and the texts.

#include "OrvikII.h"

#include "Ulbo.h"

namespace
{
const char* const s_strPresetFilter = "ZEPHII File(*.zephII)";
const char* const s_strFactoryName = "VANT2";
}

void OrvikII::savePresets()
{
    // This device persists everything on a save of its global region.
    SaveAllConfig(FLASH_GLOBAL);
}

void OrvikII::exportPreset()
{
    ExportConfig(s_strPresetFilter, reinterpret_cast<const char*>(&m_usr[currentPreset()]), ORVIK_II_PRESET_SIZE);
}

void OrvikII::importPreset()
{
    // The preset is taken once: the file goes into the preset that was current
    // when the button was pressed and is written to that preset's address,
    // even if a poll during the file dialog followed the device elsewhere.
    const int p = currentPreset();
    ImportConfig(s_strPresetFilter, ORVIK_II_PRESET_SIZE, [this, p](const QByteArray& bytes) {
        return transferPresets(ORVIK_II_PRESET_SIZE * p, bytes);
    });
}

void OrvikII::restoreFactory()
{
    ResetFactory(
        s_strFactoryName, ORVIK_II_USER_SIZE, [this](const QByteArray& bytes) { return transferPresets(0, bytes); },
        "Revert to factory Settings?", "Successful recovery. Click [Save All Config] to make it persistent");
}

BaseProductView::Transfer OrvikII::transferPresets(unsigned address, const QByteArray& bytes)
{
    // The write goes out in blocks with events in between; the poll must not
    // copy the device's old bytes into m_usr before the last one.
    Transfer result = Transfer::Failed;
    {
        const PollGuard::Hold hold(m_pollGuard);
        result = transferImage(FLASH_USER, address, reinterpret_cast<unsigned char*>(m_usr) + address,
                               reinterpret_cast<const unsigned char*>(bytes.constData()), unsigned(bytes.size()));
    }
    presetChange();
    return result;
}

void OrvikII::padColorClick()
{
    // The dialog edits this pad of this preset, also once a poll has followed
    // the device to another preset while it is open.
    const int p = currentPreset();
    const int n = m_nPadIndex;
    const t_pod& pad = m_usr[p].pad[n];
    const auto changed = [this, p, n](unsigned char r, unsigned char g, unsigned char b) {
        // A device gone missing while the dialog is open is not written to.
        if (!m_bConnected)
            return;
        t_pod& target = m_usr[p].pad[n];
        target.red = r;
        target.green = g;
        target.blue = b;
        if (p == currentPreset() && n == m_nPadIndex)
            ui.btn_pad6->setStyleSheet(QString("background-color:rgb(%1,%2,%3)").arg(r).arg(g).arg(b));
        const unsigned address = ORVIK_II_PRESET_SIZE * p + offsetof(t_user_config_ii, pad) + sizeof(t_pod) * n
                                 + offsetof(t_pod, red);
        WriteFlash(FLASH_USER, address, &target.red, 3);
    };
    Ulbo::AlertColorSelect(pad.red, pad.green, pad.blue, changed);
}
