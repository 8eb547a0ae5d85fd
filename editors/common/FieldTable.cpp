/*
 * Translates between the value a widget shows and the bytes of its field in a memory image.
 * Storing and showing take the same path: the widget's entry gives region, offset and codec, place
 * turns these into a pointer into the bound image, and encode or decode does the conversion. An
 * image has to be bound before its fields can be used; until then store returns false and drawing
 * does nothing. The table holds plain pointers to images and widgets, so both must stay alive
 * while it is used.
 */
#include "FieldTable.h"

#include "SwitchButton.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QSpinBox>

void FieldTable::bindImage(EFlashType region, unsigned char* image, unsigned size)
{
    for (Image& img : m_images)
    {
        // Binding a region again replaces its pointer and size; a second record would leave the
        // old image first in the list, where place would still find it.
        if (img.region == region)
        {
            img.bytes = image;
            img.size = size;
            return;
        }
    }
    m_images.append({region, image, size});
}

void FieldTable::add(QWidget* widget, EFlashType region, unsigned offset, FieldCodec codec, int maxShown)
{
    Entry e;
    e.widget = widget;
    e.region = region;
    e.offset = offset;
    e.codec = codec;
    e.maxShown = maxShown;
    m_entries.append(e);
}

const FieldTable::Entry* FieldTable::find(const QObject* widget) const
{
    if (!widget)
        return nullptr;
    // If a widget was added twice, the first entry wins.
    for (const Entry& e : m_entries)
        if (e.widget == widget)
            return &e;
    return nullptr;
}

unsigned FieldTable::width(FieldCodec codec)
{
    return codec == FieldCodec::Word16 ? 2 : 1;
}

int FieldTable::decode(FieldCodec codec, const unsigned char* bytes)
{
    switch (codec)
    {
    case FieldCodec::Byte:
        return bytes[0];
    case FieldCodec::SignedByte:
        return static_cast<signed char>(bytes[0]);
    case FieldCodec::OffOrIndex:
        // Byte 0xFF gives item 0, byte 0 gives item 1 and byte 4 gives item 5.
        return bytes[0] == 0xFF ? 0 : bytes[0] + 1;
    case FieldCodec::Switch:
        return bytes[0] != 0 ? 1 : 0;
    case FieldCodec::Word16:
        // Low byte first: 0x34, 0x12 gives 0x1234, which is 4660.
        return bytes[0] | (bytes[1] << 8);
    case FieldCodec::Low7:
        return bytes[0] & 0x7F;
    case FieldCodec::Bit7:
        return (bytes[0] >> 7) & 1;
    }
    return 0;
}

void FieldTable::encode(FieldCodec codec, int value, unsigned char* bytes)
{
    switch (codec)
    {
    case FieldCodec::Byte:
    case FieldCodec::SignedByte:
        // One cast serves both codecs: -2 and 254 are both stored as 0xFE, and only decode tells
        // them apart.
        bytes[0] = static_cast<unsigned char>(value);
        break;
    case FieldCodec::OffOrIndex:
        bytes[0] = value == 0 ? 0xFF : static_cast<unsigned char>(value - 1);
        break;
    case FieldCodec::Switch:
        bytes[0] = value != 0 ? 1 : 0;
        break;
    case FieldCodec::Word16:
        bytes[0] = static_cast<unsigned char>(value & 0xFF);
        bytes[1] = static_cast<unsigned char>((value >> 8) & 0xFF);
        break;
    case FieldCodec::Low7:
        // Reads the old byte before writing, so bytes must already hold the current field: 0x85
        // with value 3 becomes 0x83. This lets a Low7 and a Bit7 entry share one offset.
        bytes[0] = static_cast<unsigned char>((bytes[0] & 0x80) | (value & 0x7F));
        break;
    case FieldCodec::Bit7:
        bytes[0] = static_cast<unsigned char>((bytes[0] & 0x7F) | (value != 0 ? 0x80 : 0));
        break;
    }
}

unsigned char* FieldTable::place(const Entry& e, unsigned userBase) const
{
    // With offset 4 and userBase 256, a FLASH_USER field lies at 260, while a field of another
    // region stays at 4.
    const unsigned at = e.offset + (e.region == FLASH_USER ? userBase : 0);
    for (const Image& img : m_images)
        if (img.region == e.region && at + width(e.codec) <= img.size)
            return img.bytes + at;
    return nullptr;
}

bool FieldTable::store(const QObject* widget, int value, unsigned userBase, FieldWrite& write) const
{
    const Entry* e = find(widget);
    if (!e)
        return false;
    // A combo without a current item reports -1, which the Byte codec would store as 0xFF. Other
    // widgets pass, since a spin box on a SignedByte field may hold a negative value.
    if (value < 0 && qobject_cast<const QComboBox*>(widget))
        return false;
    unsigned char* bytes = place(*e, userBase);
    if (!bytes)
        return false;

    encode(e->codec, value, bytes);
    write.region = e->region;
    // The same sum as in place, so the offset in the image is also the address on the device.
    write.address = e->offset + (e->region == FLASH_USER ? userBase : 0);
    // Points into the image rather than at a copy, so the bytes sent are those the image holds
    // when the write takes place.
    write.data = bytes;
    write.length = width(e->codec);
    return true;
}

void FieldTable::showEntry(const Entry& e, unsigned userBase) const
{
    const unsigned char* bytes = place(e, userBase);
    if (!bytes)
        return;
    int value = decode(e.codec, bytes);
    // Limits only what is shown: with maxShown 10, a stored 200 appears as 10 and the image keeps
    // 200.
    if (e.maxShown >= 0 && value > e.maxShown)
        value = e.maxShown;

    // A slot run from here would store what the widget shows (a clamped spin
    // value) and write it into whatever preset is selected by then.
    const QSignalBlocker blocker(e.widget);
    if (auto* combo = qobject_cast<QComboBox*>(e.widget))
        combo->setCurrentIndex(value < combo->count() ? value : -1);
    else if (auto* spin = qobject_cast<QSpinBox*>(e.widget))
        spin->setValue(value);
    else if (auto* sw = qobject_cast<SwitchButton*>(e.widget))
        sw->setToggle(value != 0);
}

void FieldTable::show(const QObject* widget, unsigned userBase) const
{
    if (const Entry* e = find(widget))
        showEntry(*e, userBase);
}

void FieldTable::showRegion(EFlashType region, unsigned userBase) const
{
    // One userBase serves the whole pass; it moves only FLASH_USER fields, so for another region
    // its value makes no difference.
    for (const Entry& e : m_entries)
        if (e.region == region)
            showEntry(e, userBase);
}
