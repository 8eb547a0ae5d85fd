/*
 * Turns a batch of raw MIDI bytes into coloured text lines. The batch is walked from status byte
 * to status byte: SysEx is scanned up to its end mark, while other messages take their length,
 * name and colour from s_mapMidiMsg. Nothing is kept between calls, so each batch is parsed on its
 * own.
 */
#include "MidiCodeView.h"

#include "CUSBConnect.h"
#include "Defines.h"

#include <QBrush>
#include <QColor>
#include <QPlainTextEdit>
#include <QTextCharFormat>

namespace {

const char* const kSysExName = "SyeEx";
const char* const kSysExColor = "#70ff70";

QString hexByte(unsigned char b)
{
    // Pads to two digits, so 0x0A becomes "0A" plus the space that separates it from the next
    // byte.
    return QStringLiteral("%1 ").arg(unsigned(b), 2, 16, QLatin1Char('0')).toUpper();
}

void showLine(QPlainTextEdit* view, const QString& name, const QString& text, const QString& color)
{
    // Both texts go in with one arg call, so a percent sign in the name is not taken for a place
    // marker.
    appendMidiCodeLine(view, QStringLiteral("%1 - %2").arg(name, text), QColor(color));
    view->moveCursor(QTextCursor::End);
}

} // namespace

namespace Ulbo
{

void showSysEx(CUSBConnect* conn, QPlainTextEdit* view)
{
    unsigned char buf[1024];
    unsigned count = 0;
    conn->getMidiData(buf, count);
    if (count == 0)
        return;

    for (unsigned i = 0; i < count; ++i) {
        const unsigned char status = buf[i];

        if (status == 0xF0) {
            // Collected up to F7 or the end of the bytes; another status byte cancels it.
            QString text = hexByte(status);
            unsigned j = i + 1;
            bool cancelled = false;
            for (; j < count; ++j) {
                if (buf[j] >= 0x80 && buf[j] != 0xF7) {
                    cancelled = true;
                    break;
                }
                text += hexByte(buf[j]);
                if (buf[j] == 0xF7)
                    break;
            }
            if (cancelled) {
                i = j;
                continue;
            }
            showLine(view, QString::fromLatin1(kSysExName), text, QString::fromLatin1(kSysExColor));
            // With F7 found, i rests on it and the loop steps past; without it j equals count, and
            // count - 1 ends the loop.
            i = j < count ? j : count - 1;
            continue;
        }

        // The low four bits are masked off, so 0x93 is looked up as 0x90 and the channel plays no
        // part.
        const auto kind = s_mapMidiMsg.constFind(status & 0xF0);
        if (kind == s_mapMidiMsg.constEnd())
            continue; // data byte without status, lone F7, system byte: no running status

        // The length includes the status byte: with i = 4 and len = 3, bytes 5 and 6 are read,
        // then i becomes 6 and the loop goes on at 7.
        const unsigned len = static_cast<unsigned>(kind->nLen);
        QString text = hexByte(status);
        unsigned k = i + 1;
        for (; k < i + len; ++k) {
            if (k >= count || buf[k] >= 0x80)
                break;
            text += hexByte(buf[k]);
        }
        if (k < i + len) {
            if (k >= count)
                break;
            i = k; // the interrupting status byte is passed over as well
            continue;
        }
        showLine(view, kind->strName, text, kind->strColor);
        i = k - 1;
    }
}

} // namespace Ulbo

void appendMidiCodeLine(QPlainTextEdit* view, const QString& text, const QColor& color)
{
    QTextCharFormat format;
    format.setForeground(QBrush(color));
    format.setFontPointSize(8);
    // Must come before the append, because the new line takes its format from the view's cursor.
    view->mergeCurrentCharFormat(format);
    view->appendPlainText(text);
}
