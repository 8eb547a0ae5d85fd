#pragma once

#include "CUSBConnect.h"

#include <QBitArray>
#include <QByteArray>
#include <QDialog>
#include <QMap>
#include <QString>

#include <functional>
#include <initializer_list>

class MaskWidget;

// Base of every editor window. The main window supervises an editor through
// these members: it sets and clears m_bConnected, shows and hides the mask and
// calls ConnectStateChange() right after the flag changed. An editor whose
// transaction finds its ports gone clears the flag and shows the mask itself
// (deviceMissing); only the main window sets the flag again.
class BaseProductView : public QDialog
{
    Q_OBJECT

public:
    BaseProductView(CUSBConnect* conn, QWidget* parent = nullptr, Qt::WindowFlags f = Qt::WindowFlags());
    ~BaseProductView() override;

    // Called by the main window after m_bConnected changed; an editor re-reads
    // the device when the flag is set. Does nothing here.
    virtual void ConnectStateChange();

    // Shown, no push button of the editor is a default button.
    void setVisible(bool visible) override;

    // --- transactions with the device ---

    // A read or a write of the device. While m_bConnected is false nothing is
    // sent and the result is false. One that fails because the pair's ports
    // have gone from the host masks the editor at once (deviceMissing): the
    // link's early fail knows it before the main window's rescan does.
    bool deviceRead(EFlashType type, unsigned address, unsigned char* data, unsigned length);
    bool deviceWrite(EFlashType type, unsigned address, const unsigned char* data, unsigned length);
    // Asks the device to persist a region, as deviceWrite.
    bool deviceSave(EFlashType type, unsigned address);
    // Shows the mask and clears m_bConnected, as the main window does when a
    // rescan no longer lists the device; its supervision reopens and unmasks.
    void deviceMissing();

    // --- commands ---

    // Runs command (a restore, import, export or save) unless one of this
    // editor's commands is under way, or the device is missing: a command's
    // transactions and boxes let clicks through, and a second command run
    // from there would interleave its blocks and messages with the first's.
    // While the image is being read whole it is refused with busyReadingText().
    // Returns whether it ran.
    bool runCommand(const std::function<void()>& command);
    static QString busyReadingText();

    // --- the editor's image of the device's memory ---

    // One region of the image, read from address 0.
    struct ImageRegion
    {
        EFlashType type;
        unsigned char* data;
        unsigned length;
    };
    // A full read of the image: every region is read, also after one failed.
    // Afterwards the bytes that arrived count as the device's, the others not.
    bool readImage(std::initializer_list<ImageRegion> regions);
    // After a transfer that failed part way the device holds some of its
    // blocks and not others: reads the bytes it was writing back into the
    // image, so that the image holds what the device has. Bytes that this read
    // does not bring in no longer count as the device's.
    bool rereadImage(EFlashType type, unsigned address, unsigned char* data, unsigned length);
    // Whether every byte of the image is known to be the device's, and no full
    // read is under way. Until then an export would save bytes the device
    // never held.
    bool imageRead() const;
    // The refusal of an export while imageRead() is false.
    static QString unreadImageText();

    // How a transfer of a range of the image ended.
    enum class Transfer
    {
        Written,  // all blocks acknowledged
        Failed,   // a block failed; the image holds what the device has
        Unknown   // a block failed and the range could not be read back
    };
    // Writes length bytes over the image at image (address on the device),
    // block by block, and stops at the first block that fails. After a failure
    // the range is read back. Should that fail too, the image keeps the blocks
    // the device acknowledged and gets back, from the failed block on, what it
    // held before: the device never got those blocks or may not have.
    // Shows nothing.
    Transfer transferImage(EFlashType type, unsigned address, unsigned char* image, const unsigned char* bytes,
                           unsigned length);
    // The one box of a failed transfer: failure, and after Unknown a second
    // line saying that the device's settings could not be read.
    static QString transferFailureText(const QString& failure, Transfer result);

    // --- device writes, save and preset files of the second-generation
    // keyboard editor; results are shown with Ulbo::AlertMsg ---

    // Writes len bytes at addr; a failure shows "Failed to send data!" once.
    // Nothing is written, and nothing shown, while the device is missing.
    bool WriteFlash(EFlashType type, unsigned addr, const unsigned char* data, unsigned len);
    // Asks the device to persist the region and reports the result.
    void SaveAllConfig(EFlashType type);
    // Writes len bytes of data to a file the user chooses; refused while
    // imageRead() is false.
    void ExportConfig(const QString& filter, const char* data, int len);
    // Reads a file of exactly len bytes the user chooses and hands them to
    // onLoaded, whose result selects the message. A file of another size
    // changes nothing.
    void ImportConfig(const QString& filter, int len, std::function<Transfer(const QByteArray&)> onLoaded);
    // After the user confirms question (closed first): reads bin/<name>.bin
    // beside the program, which must hold exactly length bytes, and hands them
    // to onRestored, whose result selects between success and the failure
    // message.
    void ResetFactory(QString name, int length, std::function<Transfer(const QByteArray&)> onRestored,
                      QString question, QString success);

    CUSBConnect* m_pUsbConnect; // shared connection, not owned
    bool m_bConnected;          // the device is present and may be talked to
    MaskWidget* m_pMaskWidget;  // child overlay, hidden until the device goes missing

private:
    // The result of a transaction; a failed one on vanished ports masks.
    bool noticeVanished(bool ok);
    // Marks length bytes of a region from address as the device's or not.
    void markKnown(EFlashType type, unsigned address, unsigned length, bool known);
    // Bytes of the transaction just ended that went through: all when ok,
    // none when it was not sent (sent: m_bConnected before it).
    unsigned transferred(bool ok, bool sent, unsigned length) const;

    bool m_bCommandRunning = false;
    bool m_bReadingImage = false;  // a readImage is under way
    // Per region of the image, which bytes are known to be the device's.
    QMap<int, QBitArray> m_known;
};
