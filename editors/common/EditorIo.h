#pragma once

#include "CUSBConnect.h"

#include <QCoreApplication>
#include <QString>

class BaseProductView;
class QFile;

// Device writes and file commands that the keyboard editors share. Every box is
// the modal, parentless "Message" box.
class EditorIo
{
    Q_DECLARE_TR_FUNCTIONS(EditorIo)

public:
    // Writes length bytes at address; a failure shows "Write data failed !" once.
    // The caller's image is not rolled back.
    static bool write(CUSBConnect* conn, EFlashType type, unsigned address,
                      const unsigned char* data, unsigned length);

    // Asks the device to persist FLASH_USER (address: the mixer's current
    // preset, 0 for the keyboards) and reports the result.
    static bool saveConfig(CUSBConnect* conn, unsigned address = 0);

    // The factory-restore question ("Revert Config Tip"); true for Yes.
    static bool askFactoryRestore();
    // The message after a factory restore whose writes went out.
    static void reportFactoryRestored();

    // False, after BaseProductView::unreadImageText(), while the editor's image
    // did not come in whole from the device.
    static bool exportAllowed(const BaseProductView& editor);

    // Reads an open file into out and closes it. The file must be exactly size
    // bytes long: one of another size is refused with a message naming it and
    // the size expected, and out is untouched unless all size bytes were read.
    static bool readExactFile(QFile& file, unsigned char* out, unsigned size);
    // Writes size bytes to an open file and closes it; false, with a message
    // naming the file, unless every byte was written and the close succeeded.
    static bool writeExactFile(QFile& file, const unsigned char* data, unsigned size);

    // Opens the factory-settings file name ("VANT.bin") in the folder bin beside
    // the executable (Ulbo::OpenFile's message when it cannot) and reads it as
    // readExactFile does.
    static bool readFactoryFile(const QString& name, unsigned char* out, unsigned size);
    static QString factoryFilePath(const QString& name);
};
