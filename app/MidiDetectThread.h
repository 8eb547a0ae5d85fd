#pragma once

#include <atomic>

// Raised by the port-watch thread when the number of MIDI input or output
// ports changed; the main window takes it (exchange with false) and rescans.
// Lives as long as the process, like the thread.
extern std::atomic<bool> g_boMidiDevChanged;

// Body of the port-watch thread; never returns. Counts the ports every 500 ms
// with clients of its own and raises *changed when a count differs from the
// last one seen. *reset, when set, is cleared and the last-seen counts go back
// to 0. Both flags must stay valid until the process ends.
void MAIN_MIDI_DEVICE_DETECT_THREAD(std::atomic<bool>* changed, std::atomic<bool>* reset);
