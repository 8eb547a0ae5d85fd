#include "BaseProductView.h"

#include "MaskWidget.h"
#include "StyleSheet.h"
#include "Ulbo.h"

#include <QByteArray>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QScopedValueRollback>

#include <algorithm>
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

BaseProductView::~BaseProductView()
{
    releaseStyleCache(this);
}

void BaseProductView::ConnectStateChange()
{
}

void BaseProductView::setVisible(bool visible)
{
    // As it shows, a dialog makes its first auto-default push button the
    // default, which Enter then presses from anywhere, also from a spin box
    // just typed into, with nothing marking it: "Save Config" or a restore
    // would run unseen. A push button is pressed only while it has the focus.
    if (visible)
        for (QPushButton* button : findChildren<QPushButton*>())
            button->setAutoDefault(false);
    QDialog::setVisible(visible);
}

// --- transactions with the device ---

bool BaseProductView::deviceRead(EFlashType type, unsigned address, unsigned char* data, unsigned length)
{
    return m_bConnected && noticeVanished(m_pUsbConnect->flash_read(type, address, data, length, nullptr));
}

bool BaseProductView::deviceWrite(EFlashType type, unsigned address, const unsigned char* data, unsigned length)
{
    return m_bConnected && noticeVanished(m_pUsbConnect->flash_write(type, address, data, length, nullptr));
}

bool BaseProductView::deviceSave(EFlashType type, unsigned address)
{
    return m_bConnected && noticeVanished(m_pUsbConnect->flash_save_0(type, address));
}

bool BaseProductView::noticeVanished(bool ok)
{
    if (!ok && !m_pUsbConnect->portsPresent())
        deviceMissing();
    return ok;
}

void BaseProductView::deviceMissing()
{
    m_pMaskWidget->m_pParent = this;
    m_pMaskWidget->showMask();
    if (!m_bConnected)
        return;
    m_bConnected = false;
    ConnectStateChange();
}

// --- commands ---

bool BaseProductView::runCommand(const std::function<void()>& command)
{
    if (m_bCommandRunning || !m_bConnected)
        return false;
    if (m_bReadingImage)
    {
        Ulbo::AfxMessageBox(busyReadingText());
        return false;
    }
    const QScopedValueRollback<bool> running(m_bCommandRunning, true);
    command();
    return true;
}

QString BaseProductView::busyReadingText()
{
    return tr("The device is busy reading its settings. Nothing was changed; try again in a moment.");
}

// --- the image ---

unsigned BaseProductView::transferred(bool ok, bool sent, unsigned length) const
{
    if (ok)
        return length;
    return sent ? std::min(m_pUsbConnect->lastTransferDone(), length) : 0;
}

void BaseProductView::markKnown(EFlashType type, unsigned address, unsigned length, bool known)
{
    QBitArray& bits = m_known[type];
    if (bits.size() < int(address + length))
        bits.resize(int(address + length));
    if (length > 0)
        bits.fill(known, int(address), int(address + length));
}

bool BaseProductView::readImage(std::initializer_list<ImageRegion> regions)
{
    // Until the last region is in, the image is part old, part new.
    const QScopedValueRollback<bool> reading(m_bReadingImage, true);
    bool all = true;
    for (const ImageRegion& r : regions)
    {
        const bool sent = m_bConnected;
        const bool ok = deviceRead(r.type, 0, r.data, r.length);
        const unsigned done = transferred(ok, sent, r.length);
        // A region read before may since have changed on the device.
        m_known[r.type] = QBitArray(int(r.length));
        markKnown(r.type, 0, done, true);
        all = ok && all;
    }
    return all;
}

bool BaseProductView::rereadImage(EFlashType type, unsigned address, unsigned char* data, unsigned length)
{
    const bool sent = m_bConnected;
    const bool ok = deviceRead(type, address, data, length);
    const unsigned done = transferred(ok, sent, length);
    markKnown(type, address, done, true);
    markKnown(type, address + done, length - done, false);
    return ok;
}

bool BaseProductView::imageRead() const
{
    if (m_bReadingImage || m_known.isEmpty())
        return false;
    for (const QBitArray& bits : m_known)
        if (bits.count(true) != bits.size())
            return false;
    return true;
}

QString BaseProductView::unreadImageText()
{
    return tr("The device's settings could not be read. Nothing was exported.");
}

BaseProductView::Transfer BaseProductView::transferImage(EFlashType type, unsigned address, unsigned char* image,
                                                         const unsigned char* bytes, unsigned length)
{
    const QByteArray before(reinterpret_cast<const char*>(image), int(length));
    std::memcpy(image, bytes, length);
    const bool sent = m_bConnected;
    if (deviceWrite(type, address, image, length))
    {
        markKnown(type, address, length, true);
        return Transfer::Written;
    }
    const unsigned acknowledged = transferred(false, sent, length);
    if (rereadImage(type, address, image, length))
        return Transfer::Failed;
    std::memcpy(image, bytes, acknowledged);
    std::memcpy(image + acknowledged, before.constData() + acknowledged, length - acknowledged);
    markKnown(type, address, acknowledged, true);
    markKnown(type, address + acknowledged, length - acknowledged, false);
    return Transfer::Unknown;
}

QString BaseProductView::transferFailureText(const QString& failure, Transfer result)
{
    if (result != Transfer::Unknown)
        return failure;
    return failure + "\n" + tr("The device's settings could not be read.");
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
    if (!m_bConnected)
        return false;
    const bool ok = deviceWrite(type, addr, data, len);
    if (!ok)
        Ulbo::AlertMsg(ALERT_ERR, "Failed to send data!", "Hint");
    return ok;
}

void BaseProductView::SaveAllConfig(EFlashType type)
{
    if (deviceSave(type, 0))
        Ulbo::AlertMsg(ALERT_CORRECT, "save successfully!", "Hint");
    else
        Ulbo::AlertMsg(ALERT_ERR, "Fail to save!", "Error!");
}

void BaseProductView::ExportConfig(const QString& filter, const char* data, int len)
{
    const auto refused = [this] {
        if (imageRead())
            return false;
        Ulbo::AlertMsg(ALERT_ERR, unreadImageText(), "Hint");
        return true;
    };
    if (refused())
        return;
    const QString dir = Ulbo::readConfig("/Config/EXPORT_DIR");
    const QString path = QFileDialog::getSaveFileName(this, "Exporting configuration", dir, filter);
    // A reconnect while the dialog was open may have failed to read the device.
    if (path.isEmpty() || refused())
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

void BaseProductView::ImportConfig(const QString& filter, int len, std::function<Transfer(const QByteArray&)> onLoaded)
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

    const Transfer result = onLoaded ? onLoaded(bytes) : Transfer::Failed;
    if (result == Transfer::Written)
        Ulbo::AlertMsg(ALERT_CORRECT, "Import successfully!", "Hint");
    else
        Ulbo::AlertMsg(ALERT_ERR, transferFailureText("Import failure!", result), "Hint");
}

void BaseProductView::ResetFactory(QString name, int length, std::function<Transfer(const QByteArray&)> onRestored,
                                   QString question, QString success)
{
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

    const Transfer result = onRestored ? onRestored(bytes) : Transfer::Failed;
    if (result == Transfer::Written)
        Ulbo::AlertMsg(ALERT_CORRECT, success, "Hint");
    else
        Ulbo::AlertMsg(ALERT_ERR, transferFailureText("Recovery failure!", result), "Hint");
}
