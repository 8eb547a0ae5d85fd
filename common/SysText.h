#pragma once

#include "Defines.h"

#include <QString>

// Text form of a custom MIDI message: upper-case hex, two digits and a blank per byte.
QString midiCodeToQString(t_sys s);

// Parses hex text into target: white space is removed, only the first 64 characters
// count (at most 32 bytes), a non-digit drops a pending half-byte. target->len is the
// number of bytes stored; the rest of target->data is zeroed.
void qStringToMidiCode(QString text, t_sys* target);
