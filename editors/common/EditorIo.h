#pragma once

#include "BaseProductView.h"
#include "CUSBConnect.h"

#include <QCoreApplication>
#include <QString>

class FieldTable;
class QFile;
class QObject;
class QTextEdit;
struct t_sys;

// Device writes and file commands that the keyboard editors share. Every box is
// the modal, parentless "Message" box.
class EditorIo
{
    Q_DECLARE_TR_FUNCTIONS(EditorIo)

public:
    // Writes length bytes at address; a failure shows "Write data failed !" once.
    // The caller's image is not rolled back. While the editor's device is
    // missing nothing is written and nothing shown.
    static bool write(BaseProductView& editor, EFlashType type, unsigned address,
                      const unsigned char* data, unsigned length);

    // A user's edit of a widget of fields: stores value at its field (userBase
    // as for FieldTable::store) and writes the field's bytes. While the device
    // is missing the edit is not kept (refusedWhileMissing). True when the
    // value was stored.
    static bool editField(BaseProductView& editor, const FieldTable& fields, const QObject* widget, int value,
                          unsigned userBase);
    // An edit made while the editor's device is missing is not kept: a key
    // typed into a control that keeps the focus under the mask changes
    // nothing, and the widget shows the image's value again. True then.
    static bool refusedWhileMissing(const BaseProductView& editor, const FieldTable& fields, const QObject* widget,
                                    unsigned userBase);
    // As refusedWhileMissing, for the text of a custom message: the text shows
    // sys again, without its signals.
    static bool refusedWhileMissing(const BaseProductView& editor, QTextEdit* text, const t_sys& sys);

    // Asks the device to persist FLASH_USER (address: the mixer's current
    // preset, 0 for the keyboards) and reports the result.
    static bool saveConfig(BaseProductView& editor, unsigned address = 0);

    // The one box of a failed restore or import (transferImage).
    static void reportTransferFailed(BaseProductView::Transfer result);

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
