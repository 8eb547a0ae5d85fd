#pragma once

class BaseProductView;
class QPlainTextEdit;

// The two timers each keyboard editor starts in its constructor and serves in
// its timerEvent: the Midi Code View feed and the device poll.
namespace EditorTimers
{
constexpr int kMidiCodeViewMs = 50;
constexpr int kPollMs = 1000;
constexpr int kMidiCodeViewLines = 100;

// Read-only, keeping at most the last 100 lines.
void setupMidiCodeView(QPlainTextEdit* view);
// Shows what the device sent since the last tick while its editor is connected.
void feedMidiCodeView(const BaseProductView* editor, QPlainTextEdit* view);
}
