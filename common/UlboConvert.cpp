/*
 * Converts between the raw bytes, numbers and names used by the device and the text shown to the
 * user. The name functions search or index the tables of Defines, and the others work only on
 * their arguments, apart from the random numbers, which use the C library's shared rand state.
 * Buffer functions take an explicit size and do nothing with a size of zero or less.
 */
#include "Ulbo.h"

#include <QLabel>
#include <QStringList>
#include <QTime>

#include <cstdlib>
#include <cstring>

namespace Ulbo
{
// The whole name must match; IsKarvoDevice is the looser test that also accepts a model name
// inside a longer port name.
int CompDeviceName(const QString& name)
{
    for (int row = 0; row < static_cast<int>(s_arrDevice.size()); ++row)
    {
        if (name.compare(s_arrDevice[row].strName, Qt::CaseInsensitive) == 0)
            return row;
    }
    return -1;
}

bool IsKarvoDevice(const QString& name)
{
    for (const DeviceInfo& row : s_arrDevice)
    {
        if (name.contains(row.strName, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// A byte above 127 can only come from the device's memory; the label is cleared
// rather than left showing the name of whatever it showed before.
void setCcStr(QLabel* label, unsigned char cc)
{
    label->setText(cc < s_arrCcName.size() ? s_arrCcName[cc] : QString());
}

// As in setCcStr, a byte above 127 clears the label.
void setOctaveStr(QLabel* label, unsigned char note)
{
    label->setText(note < s_arrNoteName.size() ? s_arrNoteName[note] : QString());
}

void bit8ToBitN(unsigned char value, unsigned char n, unsigned char out[2])
{
    // Limiting n to 8 keeps the shift within 0 to 8. For value 0xB3 and n = 3 the shift is 5, so
    // out[0] is 5 and out[1] is 0x13. With n = 0 the whole value lands in out[1], with n = 8 in
    // out[0].
    const unsigned shift = 8u - qMin<unsigned>(n, 8u);
    out[0] = static_cast<unsigned char>(value >> shift);
    out[1] = static_cast<unsigned char>(value & ((1u << shift) - 1u));
}

// Plain sum of the bytes, wrapping modulo 2^32; a length of 0 gives 0.
quint32 GetChecksumByByte(unsigned char* data, int length)
{
    quint32 sum = 0;
    for (int i = 0; i < length; ++i)
        sum += data[i];
    return sum;
}

// An odd last byte counts as a word whose high byte is 0.
quint32 GetChecksumByWord(unsigned char* data, int length)
{
    quint32 sum = 0;
    for (int i = 0; i < length; i += 2)
    {
        // Words are little-endian: the bytes 01 02 03 add up as 0x0201 + 0x0003 = 0x0204.
        quint32 word = data[i];
        if (i + 1 < length)
            word |= static_cast<quint32>(data[i + 1]) << 8;
        sum += word;
    }
    return sum;
}

quint16 get_random_word()
{
    quint16 word = static_cast<quint16>(std::rand() & 0xFFFF);
    if (std::rand() >= 16383)
        word |= 0x8000;
    return word;
}

quint32 get_random_dword()
{
    std::srand(static_cast<unsigned>(QTime::currentTime().msecsSinceStartOfDay()));
    // Separate statements fix the order of the draws, which a single expression would leave to the
    // compiler.
    const quint32 high = get_random_word();
    const quint32 low = get_random_word();
    return (high << 16) | low;
}

QString convert_version_to_str(unsigned version)
{
    // One byte per number, so 0x010203 becomes "1.2.3"; bits 24 to 31 are not shown.
    return QString::asprintf("%d.%d.%d", (version >> 16) & 0xFF, (version >> 8) & 0xFF, version & 0xFF);
}

quint32 convert_str_to_version(const QString& text)
{
    quint32 version = 0;
    const QStringList parts = text.split('.', Qt::KeepEmptyParts);
    // Each part moves the earlier ones up a byte, so "1.2.3" gives 0x010203 and "1.2" gives
    // 0x0102. A part that is not a number counts as 0.
    for (const QString& part : parts)
        version = (version << 8) | part.toUInt(nullptr, 10);
    return version;
}

QString getStringByU8Array(unsigned char* data, int size)
{
    if (size <= 0)
        return QString();
    const char* text = reinterpret_cast<const char*>(data);
    // The search stops at size, so a field filled to its last byte needs no terminator and is
    // taken whole.
    const void* nul = std::memchr(text, 0, static_cast<size_t>(size));
    const int len = nul ? static_cast<int>(static_cast<const char*>(nul) - text) : size;
    return QString::fromUtf8(text, len);
}

QString u8PToQString(unsigned char* data, int size)
{
    if (size < 1)
        return QString();
    // Writes into the caller's buffer: the last byte is lost to the terminator, so at most size -
    // 1 bytes are text. getStringByU8Array leaves its data unchanged.
    data[size - 1] = 0;
    return QString::fromUtf8(reinterpret_cast<const char*>(data));
}

void QStringToU8(QString text, char* buffer, int size)
{
    if (size <= 0)
        return;
    const QByteArray utf8 = text.toUtf8();
    const int n = qMin(utf8.size(), size);
    std::memcpy(buffer, utf8.constData(), static_cast<size_t>(n));
    // Text that fills the buffer gets no terminator, so readers must respect the size, as
    // getStringByU8Array does. "abc" with size 8 writes four bytes and leaves the other four as
    // they were.
    if (n < size)
        buffer[n] = 0;
}
}
