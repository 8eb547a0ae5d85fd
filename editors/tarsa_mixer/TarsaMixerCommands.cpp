// The command column of TarsaMixer: save, "Clear", export of one or all
// presets, import of one preset and the factory restore.

#include "TarsaMixer.h"

#include "EditorIo.h"
#include "Ulbo.h"

#include <QFile>
#include <QFileDialog>

#include <algorithm>

namespace
{
const char* const s_strExportDirKey = "/Config/TARSA_MIXER_EXPORT_DIR";
const char* const s_strImportDirKey = "/Config/TARSA_MIXER_II_IMPORT_DIR";
const char* const s_strPresetFilter = "TARSA Files(*.tarsa)";
const char* const s_strAllFilter = "Bin Files(*.bin)";
const char* const s_strFactoryFile = "RULO.bin";
}

void TarsaMixer::btnClick()
{
    QObject* from = sender();
    if (from == ui.btn_savePreset)
        saveConfig();
    else if (from == ui.btn_clearMidiCode)
        ui.txtEdit_midiCodeView->clear();
    else if (from == ui.m_btnExportConfig)
        exportCurrent();
    else if (from == ui.m_btnExportAllConfig)
        exportAll();
    else if (from == ui.m_btnImportConfig)
        importPreset();
    else if (from == ui.btn_resetFactory)
        restoreFactory();
}

// Unlike the keyboard editors the save names the current preset.
void TarsaMixer::saveConfig()
{
    EditorIo::saveConfig(m_pUsbConnect, m_glob);
}

namespace
{
// Asks for a file to export to, opens it and remembers its folder; false when
// the dialog was left or the file cannot be opened.
bool openExportFile(QWidget* parent, const QString& title, const QString& filter, QFile& file)
{
    const QString name = QFileDialog::getSaveFileName(parent, title, Ulbo::readConfig(s_strExportDirKey), filter);
    if (name.isEmpty() || !Ulbo::OpenFile(&file, name, QIODevice::WriteOnly, 1))
        return false;
    Ulbo::writeConfig(s_strExportDirKey, Ulbo::get_folder_from_path(name));
    return true;
}
}

// The files hold the editor's images; the device is not read.
void TarsaMixer::exportAll()
{
    if (!EditorIo::exportAllowed(*this))
        return;
    QFile file;
    if (!openExportFile(this, "Save config", s_strAllFilter, file))
        return;
    if (EditorIo::writeExactFile(file, reinterpret_cast<const unsigned char*>(m_usr), TARSA_USER_SIZE))
        Ulbo::AfxMessageBox(tr("Export success!"));
}

void TarsaMixer::exportCurrent()
{
    // The preset current at the click; a poll may change it while the dialog is open.
    const int p = std::min<int>(m_glob, TARSA_PRESET_COUNT - 1);
    if (!EditorIo::exportAllowed(*this))
        return;
    QFile file;
    if (!openExportFile(this, "Export the current configuration", s_strPresetFilter, file))
        return;
    if (EditorIo::writeExactFile(file, reinterpret_cast<const unsigned char*>(&m_usr[p]), TARSA_PRESET_SIZE))
        Ulbo::AfxMessageBox(tr("Export success!"));
}

bool TarsaMixer::refuseWhileReloading()
{
    // A reload switches writes off until it has read both regions, and its
    // blocks let clicks through: a command run now would write nothing.
    if (m_bSendEnable)
        return false;
    Ulbo::AfxMessageBox(tr("The device is busy reading its settings. Nothing was changed; try again in a moment."));
    return true;
}

void TarsaMixer::importPreset()
{
    if (refuseWhileReloading())
        return;
    const int p = std::min<int>(m_glob, TARSA_PRESET_COUNT - 1);
    const QString name = QFileDialog::getOpenFileName(this, "Importing configuration",
                                                      Ulbo::readConfig(s_strImportDirKey), s_strPresetFilter);
    if (name.isEmpty())
        return;
    QFile file;
    if (!Ulbo::OpenFile(&file, name, QIODevice::ReadOnly, 1))
        return;
    Ulbo::writeConfig(s_strImportDirKey, Ulbo::get_folder_from_path(name));

    // A file of another size is refused whole.
    unsigned char* preset = reinterpret_cast<unsigned char*>(&m_usr[p]);
    if (!EditorIo::readExactFile(file, preset, TARSA_PRESET_SIZE))
        return;

    bool written = false;
    {
        const PollGuard::Hold hold(m_pollGuard);
        written = sendDataToDevice(FLASH_USER, TARSA_PRESET_SIZE * p, preset, TARSA_PRESET_SIZE);
    }
    // After a failed write this brings the image back to what the device holds.
    reload();
    if (written)
        Ulbo::AfxMessageBox(tr("Import success!"));
}

// All eleven presets from bin/RULO.bin; the preset byte is left alone and
// nothing is persisted until the user saves.
void TarsaMixer::restoreFactory()
{
    if (refuseWhileReloading())
        return;
    if (!EditorIo::askFactoryRestore())
        return;
    unsigned char* image = reinterpret_cast<unsigned char*>(m_usr);
    if (!EditorIo::readFactoryFile(s_strFactoryFile, image, TARSA_USER_SIZE))
        return;

    bool written = false;
    {
        const PollGuard::Hold hold(m_pollGuard);
        written = sendDataToDevice(FLASH_USER, 0, image, TARSA_USER_SIZE);
    }
    reload();
    if (written)
        EditorIo::reportFactoryRestored();
}
