// The commands of OrvikDlg: "Save Config", preset export and import, the
// factory restore, "Clear", and the pad colour dialog.

#include "OrvikDlg.h"

#include "EditorIo.h"
#include "Ulbo.h"

#include <QColorDialog>
#include <QFile>
#include <QFileDialog>
#include <QPointer>

#include <cstring>

namespace
{
const char* const s_strPresetDirKey = "/Config/ORVIK_EXPORT_DIR";
const char* const s_strPresetFilter = "ZEPH Files(*.zeph)";
const char* const s_strFactoryFile = "VANT.bin";
}

void OrvikDlg::btnClick()
{
    QObject* from = sender();
    if (from == ui.m_btnSaveConfig)
        runCommand([this] { saveConfig(); });
    else if (from == ui.m_btnExportConfig)
        runCommand([this] { exportConfig(); });
    else if (from == ui.m_btnImportConfig)
        runCommand([this] { importConfig(); });
    else if (from == ui.m_btnResetFactory)
        runCommand([this] { restoreFactory(); });
    else if (from == ui.m_btnClearMidiCode)
        ui.m_midiCodeView->clear();
}

void OrvikDlg::saveConfig()
{
    EditorIo::saveConfig(*this);
}

void OrvikDlg::exportConfig()
{
    if (!EditorIo::exportAllowed(*this))
        return;
    const int p = currentPreset();
    const QString dir = Ulbo::readConfig(s_strPresetDirKey);
    const QString name = QFileDialog::getSaveFileName(this, "Save config", dir, s_strPresetFilter);
    // A reconnect while the dialog was open may have failed to read the device.
    if (name.isEmpty() || !EditorIo::exportAllowed(*this))
        return;
    QFile file;
    if (!Ulbo::OpenFile(&file, name, QIODevice::WriteOnly, 1))
        return;
    Ulbo::writeConfig(s_strPresetDirKey, Ulbo::get_folder_from_path(name));

    // The file holds the editor's image of the preset; the device is not read.
    if (EditorIo::writeExactFile(file, reinterpret_cast<const unsigned char*>(&m_usr[p]), ORVIK_PRESET_SIZE))
        Ulbo::AfxMessageBox(tr("Export success!"));
}

void OrvikDlg::importConfig()
{
    const QString dir = Ulbo::readConfig(s_strPresetDirKey);
    const QString name = QFileDialog::getOpenFileName(this, "Open config", dir, s_strPresetFilter);
    if (name.isEmpty())
        return;
    QFile file;
    if (!Ulbo::OpenFile(&file, name, QIODevice::ReadOnly, 1))
        return;
    Ulbo::writeConfig(s_strPresetDirKey, Ulbo::get_folder_from_path(name));

    // Taken after the dialog: a poll while it was open may have followed the
    // device to another preset, the one the selector shows.
    const int p = currentPreset();
    unsigned char bytes[ORVIK_PRESET_SIZE];
    if (!EditorIo::readExactFile(file, bytes, ORVIK_PRESET_SIZE))
        return;
    Transfer result = Transfer::Failed;
    {
        const PollGuard::Hold hold(m_pollGuard);
        result = transferImage(FLASH_USER, ORVIK_PRESET_SIZE * p, reinterpret_cast<unsigned char*>(&m_usr[p]), bytes,
                               ORVIK_PRESET_SIZE);
    }
    // The write let events through; the selector may name another preset now.
    changeUserConfig(currentPreset());
    // The device keeps the preset only after "Save Config".
    if (result == Transfer::Written)
        Ulbo::AfxMessageBox(tr("Import success!"));
    else
        EditorIo::reportTransferFailed(result);
}

void OrvikDlg::restoreFactory()
{
    if (!EditorIo::askFactoryRestore())
        return;
    // Read whole before anything changes: a file of another size is refused.
    QByteArray bytes(ORVIK_USER_SIZE, '\0');
    unsigned char* file = reinterpret_cast<unsigned char*>(bytes.data());
    if (!EditorIo::readFactoryFile(s_strFactoryFile, file, ORVIK_USER_SIZE))
        return;

    // The write goes out in four blocks with events in between; until the
    // last block is sent no poll may touch m_usr.
    Transfer result = Transfer::Failed;
    {
        const PollGuard::Hold hold(m_pollGuard);
        result = transferImage(FLASH_USER, 0, reinterpret_cast<unsigned char*>(m_usr), file, ORVIK_USER_SIZE);
    }

    // The global block, the preset byte included, is left as it is.
    changeUserConfig(currentPreset());
    if (result == Transfer::Written)
        EditorIo::reportFactoryRestored();
    else
        EditorIo::reportTransferFailed(result);
}

// --- pad colour ---

void OrvikDlg::podData6Click()
{
    int k = -1;
    for (int i = 0; i < m_listPod.size(); ++i)
        if (m_listPod[i].btnColor == sender())
            k = i;
    if (k < 0)
        return;
    m_nColorPod = k;
    const int p = selectedPreset();
    const t_pod& pad = m_usr[p].pads[k];

    // A new dialog per click; every colour change in it is a change of this
    // pad of this preset, also once another pad or preset has been chosen.
    auto* dialog = new QColorDialog(this);
    m_pColorDialog = dialog;
    dialog->setOption(QColorDialog::NoButtons);
    dialog->setCurrentColor(QColor(pad.red, pad.green, pad.blue));
    connect(dialog, &QColorDialog::currentColorChanged, this, [this, dialog, p, k] { colorChanged(dialog, p, k); });
    dialog->show();
}

void OrvikDlg::colorChanged(QColorDialog* dialog, int p, int k)
{
    // The dialog is a window of its own: it stays open when the editor's modal
    // run ends or its device goes missing, and the editor must not write then.
    if (!m_bConnected)
        return;
    // Changes made while the colour is written (the write lets events through)
    // are not written inside it; once it is done, the colour the dialog shows
    // by then is written, so the last one chosen reaches the device.
    const QPointer<QColorDialog> guard(dialog);
    const bool blocked = dialog->blockSignals(true);
    t_pod& pad = m_usr[p].pads[k];
    const unsigned address =
        ORVIK_PRESET_SIZE * p + offsetof(t_user_config, pads) + sizeof(t_pod) * k + offsetof(t_pod, red);
    QRgb written = 0;
    bool ok = true;
    do
    {
        const QColor color = dialog->currentColor();
        written = color.rgb();
        pad.red = static_cast<unsigned char>(color.red());
        pad.green = static_cast<unsigned char>(color.green());
        pad.blue = static_cast<unsigned char>(color.blue());
        // The rows may show another preset by now.
        if (p == currentPreset())
            showPadColor(k, pad);
        ok = sendDataToDevice(FLASH_USER, address, &pad.red, 3);
    } while (ok && guard && m_bConnected && dialog->currentColor().rgb() != written);
    if (guard)
        dialog->blockSignals(blocked);
}

int OrvikDlg::colorToEnum(const unsigned char* rgb)
{
    for (int i = 0; i < 10; ++i)
        if (std::memcmp(&m_palette[3 * i], rgb, 3) == 0)
            return i;
    return 3;
}

void OrvikDlg::enumToColor(int index, unsigned char* rgb)
{
    if (index < 0 || index > 9)
        return;
    std::memcpy(rgb, &m_palette[3 * index], 3);
}
