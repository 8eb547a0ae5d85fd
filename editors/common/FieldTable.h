#pragma once

#include "CUSBConnect.h"

#include <QList>

class QObject;
class QWidget;

// How a widget's value is kept in the device's memory.
enum class FieldCodec
{
    Byte,        // the value itself: a combo index or a spin value
    SignedByte,  // two's complement (0xFF is -1), shown signed
    OffOrIndex,  // a list whose item 0 is "OFF": 0xFF <-> item 0, byte n <-> item n + 1
    Switch,      // 1 on, 0 off; any non-zero byte shows on
    Word16,      // 16-bit little-endian number
    Low7,        // bits 0..6 of the byte; bit 7 is kept as it is
    Bit7         // bit 7 of the byte as a switch; bits 0..6 are kept as they are
};

// Where the bytes of one stored field go on the device.
struct FieldWrite
{
    EFlashType region = FLASH_GLOBAL;
    unsigned address = 0;
    const unsigned char* data = nullptr;
    unsigned length = 0;
};

// The one table of an editor that maps each value widget (QComboBox, QSpinBox,
// SwitchButton) to its field in the device's memory: region, offset, width and
// encoding. Shared slots look the sender up here, store the value into the
// editor's image and write the bytes the table names; redraws show the image
// through the same table, without running those slots.
//
// Offsets of FLASH_USER fields are relative to a record (a preset) whose start
// in the image and on the device the caller passes as userBase; FLASH_GLOBAL
// offsets are absolute. Editors without presets pass 0.
class FieldTable
{
public:
    struct Entry
    {
        QWidget* widget = nullptr;
        EFlashType region = FLASH_GLOBAL;
        unsigned offset = 0;
        FieldCodec codec = FieldCodec::Byte;
        int maxShown = -1;  // >= 0: a larger stored value is shown as this one
    };

    // The byte image of a region; the table never owns it.
    void bindImage(EFlashType region, unsigned char* image, unsigned size);

    // Registers a widget. Redraws show fields in the order they were added.
    void add(QWidget* widget, EFlashType region, unsigned offset,
             FieldCodec codec = FieldCodec::Byte, int maxShown = -1);

    const Entry* find(const QObject* widget) const;
    bool contains(const QObject* widget) const { return find(widget) != nullptr; }

    // Stores value into the image at the widget's field and fills write with the
    // field's bytes and address. False (image untouched) for an unknown widget or
    // a negative combo index (a combo without a current item).
    bool store(const QObject* widget, int value, unsigned userBase, FieldWrite& write) const;

    // Sets the widget from the image with its signals blocked: drawing the
    // image runs no slot, so it stores and writes nothing. A widget that cannot
    // show the stored value (a combo byte outside its items: no current item; a
    // spin value out of range: the nearest end) leaves the image's bytes as
    // they are until the user edits it.
    void show(const QObject* widget, unsigned userBase) const;
    // Shows every field of region, in table order.
    void showRegion(EFlashType region, unsigned userBase) const;

    // Byte width of a codec's field.
    static unsigned width(FieldCodec codec);
    // The value a widget shows for the stored bytes.
    static int decode(FieldCodec codec, const unsigned char* bytes);
    // Writes value into the field's bytes (Low7 keeps bit 7 of bytes[0]).
    static void encode(FieldCodec codec, int value, unsigned char* bytes);

private:
    unsigned char* place(const Entry& e, unsigned userBase) const;
    void showEntry(const Entry& e, unsigned userBase) const;

    struct Image
    {
        EFlashType region;
        unsigned char* bytes;
        unsigned size;
    };
    QList<Image> m_images;
    QList<Entry> m_entries;
};
