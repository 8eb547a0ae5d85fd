// Factory settings of the 25-key keyboard, bin/VANT.bin.
//
// All eight presets are alike except for the pad lights:
// - keybed on channel 1, no octave shift or transposition, velocity 0 to 127;
// - the 25 keys on, playing C (3) (note 48) upwards in semitones;
// - PLAY, STOP and REC in MCP mode on channel 1 with the Mackie Control notes
//   94, 93 and 95, values 127 and 0, no custom message;
// - knob k sends CC 102 + k (the undefined controllers 102 to 117) on
//   channel 1 at normal speed over 0 to 127;
// - pad k plays note 36 + k (the General MIDI drum map from the bass drum)
//   on channel 10 with velocity 0 to 127; its light is colour k + p of the
//   editor's ten-colour palette, so each preset p shows its own colours;
// - pitch bend and modulation on channel 1, modulation CC 1 over 0 to 127;
// - the pedal a sustain switch: channel 1, CC 64, up 0, down 127.

#include "FactoryImages.h"
#include "OrvikRecords.h"
#include "PresetImage.h"

#include <cstring>

namespace
{
t_user_config orvikFactoryPreset(int p)
{
    t_user_config c;
    std::memset(&c, 0, sizeof(c));

    c.keybed = {0, 0, 0, 0, 127};
    for (int j = 0; j < 25; ++j)
        c.keys[j] = static_cast<uint8_t>(0x80 | (48 + j));

    const uint8_t transportNotes[3] = {94, 93, 95};
    for (int i = 0; i < 3; ++i)
    {
        t_btn& b = c.transport[i];
        b.mode = 5;
        b.channel = 0;
        b.cc = transportNotes[i];
        b.value1 = 127;
        b.value2 = 0;
    }

    for (int k = 0; k < 16; ++k)
        c.knobs[k] = {0, 2, 0, static_cast<uint8_t>(102 + k), 0, 127};

    for (int k = 0; k < 16; ++k)
    {
        const unsigned char* rgb = s_arrOrvikPalette[(k + p) % 10];
        c.pads[k] = {0, 9, static_cast<uint8_t>(36 + k), 0, 127, rgb[0], rgb[1], rgb[2]};
    }

    c.pitchChannel = 0;
    c.modChannel = 0;
    c.modCc = 1;
    c.modMin = 0;
    c.modMax = 127;
    c.pedal = {0, 0, 64, 0, 127};
    return c;
}
}

QByteArray orvikFactoryImage()
{
    return presetImage<t_user_config>(ORVIK_PRESET_COUNT, orvikFactoryPreset);
}
