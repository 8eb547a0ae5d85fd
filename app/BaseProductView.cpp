#include "BaseProductView.h"

#include "MaskWidget.h"
#include "Ulbo.h"

#include <QByteArray>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QScopedValueRollback>

#include <cstring>

BaseProductView::BaseProductView(CUSBConnect* conn, QWidget* parent, Qt::WindowFlags f)
    : QDialog(parent, f)
    , m_pUsbConnect(conn)
    , m_bConnected(true)
    , m_pMaskWidget(nullptr)
{
    // Every editor is a window with minimize and close buttons only,
    // whatever the caller passed.
    setWindowFlags(Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // The main window is hidden while an editor runs; closing the editor must
    // not count as closing the application's last window.
    setAttribute(Qt::WA_QuitOnClose, false);
    // The window holds the focus itself until Tab or a click puts it on a
    // control, so that an editor opens with no control marked; shown, it
    // would give it to its first tab bar.
    setFocus();
    m_pMaskWidget = new MaskWidget(this);
}

BaseProductView::~BaseProductView() = default;

void BaseProductView::ConnectStateChange()
{
}

bool BaseProductView::readImage(std::initializer_list<ImageRegion> regions)
{
    bool all = true;
    for (const ImageRegion& r : regions)
        all = m_pUsbConnect->flash_read(r.type, 0, r.data, r.length, nullptr) && all;
    m_bImageRead = all;
    return all;
}

bool BaseProductView::rereadImage(EFlashType type, unsigned address, unsigned char* data, unsigned length)
{
    const bool ok = m_pUsbConnect->flash_read(type, address, data, length, nullptr);
    if (!ok)
        m_bImageRead = false;
    return ok;
}

QString BaseProductView::unreadImageText()
{
    return tr("The device's settings could not be read. Nothing was exported.");
}

// --- device writes, save and preset files (second-generation keyboard) ---

namespace
{
// A file that is not exactly the record's size is some other file: taking part
// of it would mix its bytes with the old ones.
QString wrongSizeText(const QString& lead, const QFile& file, int expected)
{
    // One pass: a "%1" in the name must not take the number.
    return QString("%1 '%2' must hold exactly %3 bytes.")
        .arg(lead, QFileInfo(file.fileName()).fileName(), QString::number(expected));
}

// The whole file, or an empty array when it does not hold exactly len bytes.
QByteArray readExactly(QFile& file, int len)
{
    QByteArray bytes;
    if (file.size() == len)
        bytes = file.read(len);
    file.close();
    return bytes.size() == len ? bytes : QByteArray();
}
}

bool BaseProductView::WriteFlash(EFlashType type, unsigned addr, const unsigned char* data, unsigned len)
{
    const bool ok = m_pUsbConnect->flash_write(type, addr, data, len, nullptr);
    if (!ok)
        Ulbo::AlertMsg(ALERT_ERR, "Failed to send data!", "Hint");
    return ok;
}

void BaseProductView::SaveAllConfig(EFlashType type)
{
    if (m_pUsbConnect->flash_save_0(type, 0))
        Ulbo::AlertMsg(ALERT_CORRECT, "save successfully!", "Hint");
    else
        Ulbo::AlertMsg(ALERT_ERR, "Fail to save!", "Error!");
}

void BaseProductView::ExportConfig(const QString& filter, const char* data, int len)
{
    if (!imageRead())
    {
        Ulbo::AlertMsg(ALERT_ERR, unreadImageText(), "Hint");
        return;
    }
    const QString dir = Ulbo::readConfig("/Config/EXPORT_DIR");
    const QString path = QFileDialog::getSaveFileName(this, "Exporting configuration", dir, filter);
    if (path.isEmpty())
        return;
    QFile file;
    if (!Ulbo::OpenFile(&file, path, QIODevice::WriteOnly, 1))
        return;
    Ulbo::writeConfig("/Config/EXPORT_DIR", Ulbo::get_folder_from_path(path));

    const qint64 written = file.write(data, len);
    // close() flushes; a failed flush shows in the error state afterwards.
    file.close();
    if (written != len || file.error() != QFileDevice::NoError)
    {
        Ulbo::AlertMsg(ALERT_ERR, QString("Export failure! '%1' could not be written.").arg(QFileInfo(path).fileName()),
                       "Hint");
        return;
    }
    Ulbo::AlertMsg(ALERT_CORRECT, "Export successfully!", "Hint");
}

void BaseProductView::ImportConfig(const QString& filter, char* data, int len, std::function<bool()> onLoaded)
{
    const QString dir = Ulbo::readConfig("/Config/IMPORT_DIR");
    const QString path = QFileDialog::getOpenFileName(this, "Importing configuration", dir, filter);
    if (path.isEmpty())
        return;
    QFile file;
    // OpenFile has said why; a file that cannot be opened is no format error.
    if (!Ulbo::OpenFile(&file, path, QIODevice::ReadOnly, 1))
        return;
    const QByteArray bytes = readExactly(file, len);
    if (bytes.isEmpty())
    {
        Ulbo::AlertMsg(ALERT_ERR, wrongSizeText("File format error!", file, len), "Hint");
        return;
    }
    Ulbo::writeConfig("/Config/IMPORT_DIR", Ulbo::get_folder_from_path(path));
    std::memcpy(data, bytes.constData(), static_cast<size_t>(len));

    if (onLoaded && onLoaded())
        Ulbo::AlertMsg(ALERT_CORRECT, "Import successfully!", "Hint");
    else
        Ulbo::AlertMsg(ALERT_ERR, "Import failure!", "Hint");
}

void BaseProductView::ResetFactory(QString name, char* image, int length, std::function<bool()> onRestored,
                                   QString question, QString success)
{
    // The write lets events run between its blocks; a restore started from
    // there would interleave its blocks and messages with this one's.
    if (m_bRestoring)
        return;
    const QScopedValueRollback<bool> restoring(m_bRestoring, true);

    // The question is closed before anything is read or written, so its OK
    // cannot be pressed again while the blocks go out.
    bool confirmed = false;
    Ulbo::AlerSelectMsg(question, [&confirmed]() { confirmed = true; }, QString());
    if (!confirmed)
        return;

    const QString path = Ulbo::GetFactoryDir() + QString("%1.bin").arg(name);
    QFile file;
    if (!Ulbo::OpenFile(&file, path, QIODevice::ReadOnly, 1))
    {
        // A file that is there but cannot be read or reached is not lost.
        Ulbo::AlertMsg(ALERT_ERR,
                       Ulbo::is_path_missing(path) ? "Recovery failure! Configuration file loss" : "Recovery failure!",
                       "Hint");
        return;
    }
    const QByteArray bytes = readExactly(file, length);
    if (bytes.isEmpty())
    {
        Ulbo::AlertMsg(ALERT_ERR, wrongSizeText("Recovery failure!", file, length), "Hint");
        return;
    }
    std::memcpy(image, bytes.constData(), static_cast<size_t>(length));

    if (onRestored && onRestored())
        Ulbo::AlertMsg(ALERT_CORRECT, success, "Hint");
    else
        Ulbo::AlertMsg(ALERT_ERR, "Recovery failure!", "Hint");
}
