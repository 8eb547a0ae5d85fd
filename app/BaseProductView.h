#pragma once

#include "CUSBConnect.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <initializer_list>

class MaskWidget;

// Base of every editor window. The main window supervises an editor through
// these members: it sets and clears m_bConnected, shows and hides the mask and
// calls ConnectStateChange() right after the flag changed.
class BaseProductView : public QDialog
{
    Q_OBJECT

public:
    BaseProductView(CUSBConnect* conn, QWidget* parent = nullptr, Qt::WindowFlags f = Qt::WindowFlags());
    ~BaseProductView() override;

    // Called by the main window after m_bConnected changed; an editor re-reads
    // the device when the flag is set. Does nothing here.
    virtual void ConnectStateChange();

    // --- the editor's image of the device's memory ---

    // One region of the image, read from address 0.
    struct ImageRegion
    {
        EFlashType type;
        unsigned char* data;
        unsigned length;
    };
    // A full read of the image: every region is read, also after one failed.
    // Afterwards the image counts as the device's exactly when all arrived.
    bool readImage(std::initializer_list<ImageRegion> regions);
    // After a transfer that failed part way the device holds some of its
    // blocks and not others: reads the bytes it was writing back into the
    // image, so that the image holds what the device has. Should that read fail
    // too, the image no longer counts as the device's.
    bool rereadImage(EFlashType type, unsigned address, unsigned char* data, unsigned length);
    // Whether the image came in whole from the device. Until it has, an export
    // would save bytes the device never held.
    bool imageRead() const { return m_bImageRead; }
    // The refusal of an export while imageRead() is false.
    static QString unreadImageText();

    // --- device writes, save and preset files of the second-generation
    // keyboard editor; results are shown with Ulbo::AlertMsg ---

    // Writes len bytes at addr; a failure shows "Failed to send data!" once.
    bool WriteFlash(EFlashType type, unsigned addr, const unsigned char* data, unsigned len);
    // Asks the device to persist the region and reports the result.
    void SaveAllConfig(EFlashType type);
    // Writes len bytes of data to a file the user chooses; refused while
    // imageRead() is false.
    void ExportConfig(const QString& filter, const char* data, int len);
    // Reads a file of exactly len bytes the user chooses into data, then runs
    // onLoaded; its result selects the message. A file of another size changes
    // nothing.
    void ImportConfig(const QString& filter, char* data, int len, std::function<bool()> onLoaded);
    // After the user confirms question (closed first): reads bin/<name>.bin
    // beside the program, which must hold exactly length bytes, into image and
    // runs onRestored; its result selects between success and the failure
    // message. Does nothing while another restore runs.
    void ResetFactory(QString name, char* image, int length, std::function<bool()> onRestored, QString question,
                      QString success);

    CUSBConnect* m_pUsbConnect; // shared connection, not owned
    bool m_bConnected;          // the device is present and may be talked to
    MaskWidget* m_pMaskWidget;  // child overlay, hidden until the device goes missing

private:
    bool m_bRestoring = false;  // a ResetFactory is under way
    bool m_bImageRead = false;
};
