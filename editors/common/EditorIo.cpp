/*
 * Carries a user's edit from a widget through the editor's image to the device, and moves records
 * of a fixed size between files and memory. An edit passes the connection check first, then
 * FieldTable::store changes the image, and write sends the bytes that store named. No state is
 * kept here: the connection flag and the device calls belong to the BaseProductView passed in, the
 * buffers to the caller. A missing device makes an edit fail silently, while a failed transfer or
 * file operation is shown in a box.
 */
#include "EditorIo.h"

#include "FieldTable.h"
#include "SysText.h"
#include "Ulbo.h"

#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QTextEdit>

bool EditorIo::write(BaseProductView& editor, EFlashType type, unsigned address,
                     const unsigned char* data, unsigned length)
{
    // Leaving before deviceWrite keeps a missing device from raising the failure box, which is for
    // writes that were really tried.
    if (!editor.m_bConnected)
        return false;
    if (editor.deviceWrite(type, address, data, length))
        return true;
    Ulbo::AfxMessageBox(tr("Write data failed !"));
    return false;
}

bool EditorIo::editField(BaseProductView& editor, const FieldTable& fields, const QObject* widget, int value,
                         unsigned userBase)
{
    // Must come before store: the refusal redraws the widget from the image, so a value stored
    // first would stay in the image and be shown as if accepted.
    if (refusedWhileMissing(editor, fields, widget, userBase))
        return false;
    FieldWrite field;
    if (!fields.store(widget, value, userBase, field))
        return false;
    // The result is dropped on purpose of the return value's meaning: the image already holds the
    // new value, so true is returned even when the device refused the bytes and write has shown
    // its box.
    write(editor, field.region, field.address, field.data, field.length);
    return true;
}

bool EditorIo::refusedWhileMissing(const BaseProductView& editor, const FieldTable& fields, const QObject* widget,
                                   unsigned userBase)
{
    if (editor.m_bConnected)
        return false;
    // A widget that is not in the table is left as it is, but the edit still counts as refused.
    fields.show(widget, userBase);
    return true;
}

bool EditorIo::refusedWhileMissing(const BaseProductView& editor, QTextEdit* text, const t_sys& sys)
{
    if (editor.m_bConnected)
        return false;
    // setPlainText emits textChanged, which a connected slot would take for a new edit. Bytes F0
    // 7E with a length of 2 come back as "F0 7E ".
    const QSignalBlocker blocker(text);
    text->setPlainText(midiCodeToQString(sys));
    return true;
}

bool EditorIo::saveConfig(BaseProductView& editor, unsigned address)
{
    const bool ok = editor.deviceSave(FLASH_USER, address);
    Ulbo::AfxMessageBox(ok ? tr("Save Config Succeed!") : tr("Write data failed !"));
    return ok;
}

void EditorIo::reportTransferFailed(BaseProductView::Transfer result)
{
    Ulbo::AfxMessageBox(BaseProductView::transferFailureText(tr("Write data failed !"), result));
}

bool EditorIo::askFactoryRestore()
{
    // Title and question are not translated.
    return QMessageBox::information(nullptr, "Revert Config Tip", "Continue to Config to factory setting ?",
                                    QMessageBox::Yes | QMessageBox::No)
           == QMessageBox::Yes;
}

void EditorIo::reportFactoryRestored()
{
    Ulbo::AfxMessageBox(tr("The configuration has been restored to factory Settings but has not been "
                           "persisted. Click Save Config to persist"));
}

bool EditorIo::exportAllowed(const BaseProductView& editor)
{
    if (editor.imageRead())
        return true;
    Ulbo::AfxMessageBox(BaseProductView::unreadImageText());
    return false;
}

bool EditorIo::readExactFile(QFile& file, unsigned char* out, unsigned size)
{
    const QString name = QFileInfo(file.fileName()).fileName();
    // A file of another size is not one of these records; taking part of it
    // would mix its bytes with the old ones.
    const qint64 fileSize = file.size();
    if (fileSize != static_cast<qint64>(size))
    {
        // Closed before the box, which is modal, so the file is not held open until the user
        // answers.
        file.close();
        // One pass: a "%1" in the name must not take the numbers.
        Ulbo::AfxMessageBox(tr("File '%1' has %2 bytes, but exactly %3 bytes are expected. Nothing was changed.")
                                .arg(name, QString::number(fileSize), QString::number(size)));
        return false;
    }
    // Read into a separate array first, so a short read leaves out as it was; it is copied only
    // once the count matches.
    const QByteArray bytes = file.read(size);
    file.close();
    if (bytes.size() != static_cast<int>(size))
    {
        Ulbo::AfxMessageBox(tr("File '%1' could not be read completely (%2 bytes expected). Nothing was changed.")
                                .arg(name, QString::number(size)));
        return false;
    }
    std::copy(bytes.cbegin(), bytes.cend(), out);
    return true;
}

bool EditorIo::writeExactFile(QFile& file, const unsigned char* data, unsigned size)
{
    const qint64 written = file.write(reinterpret_cast<const char*>(data), size);
    // close() flushes; a failed flush shows in the error state afterwards.
    file.close();
    // Both tests are needed: data is buffered, so the count can equal size although the flush in
    // close() fails later.
    if (written != static_cast<qint64>(size) || file.error() != QFileDevice::NoError)
    {
        Ulbo::AfxMessageBox(tr("Writing file '%1' failed (%2 bytes expected): %3")
                                .arg(QFileInfo(file.fileName()).fileName(), QString::number(size), file.errorString()));
        return false;
    }
    return true;
}

QString EditorIo::factoryFilePath(const QString& name)
{
    // GetFactoryDir ends in '/', so the name is appended as it is.
    return Ulbo::GetFactoryDir() + name;
}

bool EditorIo::readFactoryFile(const QString& name, unsigned char* out, unsigned size)
{
    QFile file;
    // OpenFile shows its own message here; after a successful open, readExactFile closes the file
    // on each of its paths.
    if (!Ulbo::OpenFile(&file, factoryFilePath(name), QIODevice::ReadOnly, 1))
        return false;
    return readExactFile(file, out, size);
}
