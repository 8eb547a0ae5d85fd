#pragma once

class CUSBConnect;
class QPlainTextEdit;

namespace Ulbo
{
// Midi Code View: takes the MIDI the device sent since the last call from
// conn and appends one coloured line per complete message to view.
void showSysEx(CUSBConnect* conn, QPlainTextEdit* view);
}
