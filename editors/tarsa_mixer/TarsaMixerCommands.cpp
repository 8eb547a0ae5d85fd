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
        runCommand([this] { saveConfig(); });
    else if (from == ui.btn_clearMidiCode)
        ui.txtEdit_midiCodeView->clear();
    else if (from == ui.m_btnExportConfig)
        runCommand([this] { exportCurrent(); });
    else if (from == ui.m_btnExportAllConfig)
        runCommand([this] { exportAll(); });
    else if (from == ui.m_btnImportConfig)
        runCommand([this] { importPreset(); });
    else if (from == ui.btn_resetFactory)
        runCommand([this] { restoreFactory(); });
}

// Unlike the keyboard editors the save names the current preset.
void TarsaMixer::saveConfig()
{
    EditorIo::saveConfig(*this, m_glob);
}

namespace
{
// Asks for a file to export to, opens it and remembers its folder; false when
// the dialog was left, the image is not the device's (a reconnect while the
// dialog was open may have failed to read it) or the file cannot be opened.
bool openExportFile(BaseProductView* editor, const QString& title, const QString& filter, QFile& file)
{
    const QString name = QFileDialog::getSaveFileName(editor, title, Ulbo::readConfig(s_strExportDirKey), filter);
    if (name.isEmpty() || !EditorIo::exportAllowed(*editor) || !Ulbo::OpenFile(&file, name, QIODevice::WriteOnly, 1))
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

void TarsaMixer::importPreset()
{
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
    QByteArray bytes(TARSA_PRESET_SIZE, '\0');
    unsigned char* preset = reinterpret_cast<unsigned char*>(bytes.data());
    if (!EditorIo::readExactFile(file, preset, TARSA_PRESET_SIZE))
        return;
    if (transferPresets(TARSA_PRESET_SIZE * p, preset, TARSA_PRESET_SIZE))
        Ulbo::AfxMessageBox(tr("Import success!"));
}

// All eleven presets from bin/RULO.bin; the preset byte is left alone and
// nothing is persisted until the user saves.
void TarsaMixer::restoreFactory()
{
    if (!EditorIo::askFactoryRestore())
        return;
    QByteArray bytes(TARSA_USER_SIZE, '\0');
    unsigned char* image = reinterpret_cast<unsigned char*>(bytes.data());
    if (!EditorIo::readFactoryFile(s_strFactoryFile, image, TARSA_USER_SIZE))
        return;
    if (transferPresets(0, image, TARSA_USER_SIZE))
        EditorIo::reportFactoryRestored();
}

bool TarsaMixer::transferPresets(unsigned address, const unsigned char* bytes, unsigned length)
{
    Transfer result = Transfer::Failed;
    {
        const PollGuard::Hold hold(m_pollGuard);
        result =
            transferImage(FLASH_USER, address, reinterpret_cast<unsigned char*>(m_usr) + address, bytes, length);
    }
    if (result != Transfer::Written)
    {
        // The image holds what the device has, or as much as could be known.
        presetChange();
        EditorIo::reportTransferFailed(result);
        return false;
    }
    // Read back whole, which also makes exporting possible again after an
    // earlier read failed.
    reload();
    return true;
}
