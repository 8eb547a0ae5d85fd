#pragma once

class CUSBConnect;
class QColor;
class QPlainTextEdit;
class QString;

// Appends text to a Midi Code View as a new line in colour, 8 pt.
void appendMidiCodeLine(QPlainTextEdit* view, const QString& text, const QColor& color);

namespace Ulbo
{
// Midi Code View: takes the MIDI the device sent since the last call from
// conn and appends one coloured line per complete message to view.
void showSysEx(CUSBConnect* conn, QPlainTextEdit* view);
}
