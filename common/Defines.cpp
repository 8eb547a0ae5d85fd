/*
 * Holds the lookup tables for device models, controller names, note names and channel messages.
 * Three of them are written out and the note names are computed by makeNoteNames. Their QString
 * and QMap contents are built at run time during static initialisation, so initialisers of globals
 * in other source files must not rely on them.
 */
#include "Defines.h"

// The row number matters, because Ulbo::CompDeviceName returns it as its result; reordering rows
// changes what callers get. Both ports start at 0 as placeholders until discovery sets them in a
// device's own record.
const std::array<DeviceInfo, 3> s_arrDevice = {{
    { "ORVIK", ":/Resources/Pic/Orvik.png", 1024, 0, 0 },
    { "ORVIKV2", ":/Resources/Pic/Orvik.png", 1024, 0, 0 },
    { "Pellin", ":/Resources/Pic/OrvikMini.png", 1024, 0, 0 },
}};

// The position is the controller number, so inserting or dropping an entry shifts every name after
// it. Too few entries would still compile and leave empty strings at the end. Controllers 0 to 31
// have their LSB partner 32 places later: 7 is Channel Volume MSB and 39 is Channel Volume LSB.
const std::array<QString, 128> s_arrCcName = {
    // 0
    "Bank Select MSB", "Modulation Wheel MSB", "Breath Control MSB", "Undefined",
    "Foot Control MSB", "Portamento Time MSB", "Data Entry MSB", "Channel Volume MSB",
    "Balance MSB", "Undefined", "Pan MSB", "Expression MSB",
    "Effect Control 1MSB", "Effect Control 2 MSB", "Undefined", "Undefined",
    // 16
    "General Purpose 1 MSB", "General Purpose 2 MSB", "General Purpose 3 MSB", "General Purpose 4 MSB",
    "Undefined", "Undefined", "Undefined", "Undefined",
    "Undefined", "Undefined", "Undefined", "Undefined",
    "Undefined", "Undefined", "Undefined", "Undefined",
    // 32
    "Bank Select LSB", "Modulation Wheel LSB", "Breath Control LSB", "Undefined",
    "Foot Control LSB", "Portamento Time LSB", "Data Entry LSB", "Channel Volume LSB",
    "Balance LSB", "Undefined", "Pan LSB", "Expression LSB",
    "Effect Control 1 LSB", "Effect Control 2 LSB", "Undefined", "Undefined",
    // 48
    "General Purpose 1 LSB", "General Purpose 2 LSB", "General Purpose 3 LSB", "General Purpose 4 LSB",
    "Undefined", "Undefined", "Undefined", "Undefined",
    "Undefined", "Undefined", "Undefined", "Undefined",
    "Undefined", "Undefined", "Undefined", "Undefined",
    // 64
    "Sustain Pedal On/Off", "Portamento On/Off", "Sostenuto On/Off", "Soft Pedal On/Off",
    "Legato Footswitch", "Hold 2", "Sound Variation", "Timbre",
    "Release Time", "Attack Time", "Brightness", "Decay Time",
    "Vibrato Rate", "Vibrato Depth", "Vibrato Delay", "Undefined",
    // 80
    "General Purpose 5", "General Purpose 6", "General Purpose 7", "General Purpose 8",
    "Portamento Control", "Undefined", "Undefined", "Undefined",
    "High Res. Velocity", "Undefined", "Undefined", "Effect 1 Depth",
    "Effect 2 Depth", "Effect 3 Depth", "Effect 4 Depth", "Effect 5 Depth",
    // 96
    "Data Increment", "Data Decrement", "NRPN LSB", "NRPN MSB",
    "RPN LSB", "RPN MSB", "Undefined", "Undefined",
    "Undefined", "Undefined", "Undefined", "Undefined",
    "Undefined", "Undefined", "Undefined", "Undefined",
    // 112
    "Undefined", "Undefined", "Undefined", "Undefined",
    "Undefined", "Undefined", "Undefined", "Undefined",
    "All Sound Off", "Reset All Controllers", "Local Control On/Off", "All Notes Off",
    "Omni Mode Off", "Omni Mode On", "Mono Mode On", "Poly Mode On",
};

// The remainder by 12 selects the pitch and the quotient less 1 gives the octave. Note 60 has
// remainder 0 and quotient 5, giving "C (4)"; the last note, 127, has 7 and 10, giving "G (9)".
static std::array<QString, 128> makeNoteNames()
{
    static const char* const pitch[12] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    std::array<QString, 128> names;
    for (int n = 0; n < 128; ++n)
        names[n] = QString("%1 (%2)").arg(pitch[n % 12]).arg(n / 12 - 1);
    return names;
}

const std::array<QString, 128> s_arrNoteName = makeNoteNames();

// A status byte must be masked with 0xF0 before the lookup: 0x93, a Note ON on the fourth channel,
// is found under 0x90. Program Change and Channel Aftertouch carry one data byte, hence length 2.
// System messages, 0xF0 and up, have no entry.
const QMap<int, MidiMsgInfo> s_mapMidiMsg = {
    { 0x80, { "#ff0000", "Note OFF", 3 } },
    { 0x90, { "#00ff00", "Note ON", 3 } },
    { 0xA0, { "#0f0fff", "Poly Aftertouch", 3 } },
    { 0xB0, { "#ff00f0", "Control/Mode Change", 3 } },
    { 0xC0, { "#00ffff", "Program Change", 2 } },
    { 0xD0, { "#ff00ff", "Channel Aftertouch", 2 } },
    { 0xE0, { "#ffff00", "Pitch Bend", 3 } },
};
