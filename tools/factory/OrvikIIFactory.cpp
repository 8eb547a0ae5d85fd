// Factory settings of the second-generation 25-key keyboard, bin/VANT2.bin.
//
// All eight presets are alike except for the pad lights:
// - keybed on channel 1, no octave shift or transposition, velocity 0 to 127;
// - the 25 keys with their MCP switch off, their MCP note C (3) (note 48)
//   upwards in semitones;
// - knob k sends CC 102 + k (the undefined controllers 102 to 117) on
//   channel 1 at normal speed over 0 to 127;
// - pad k plays note 36 + k (the General MIDI drum map from the bass drum)
//   on channel 10 with velocity 0 to 127; its light is colour k + p of an
//   eight-colour wheel, so each preset p shows its own colours;
// - pitch bend and modulation on channel 1, modulation CC 1 over 0 to 127;
// - the pedal a sustain switch: channel 1, CC 64, up 0, down 127.

#include "FactoryImages.h"
#include "OrvikIIRecords.h"
#include "PresetImage.h"

#include <cstring>

namespace
{
// Red, orange, yellow, green, cyan, blue, violet, pink.
constexpr unsigned char s_arrPadWheel[8][3] = {
    {255, 0, 0}, {255, 128, 0}, {255, 255, 0}, {0, 255, 0},
    {0, 255, 255}, {0, 0, 255}, {128, 0, 255}, {255, 0, 128},
};

t_user_config_ii orvikIIFactoryPreset(int p)
{
    t_user_config_ii c;
    std::memset(&c, 0, sizeof(c));

    c.keybed = {0, 0, 0, 0, 127};
    for (int j = 0; j < 25; ++j)
        c.mcp[j] = static_cast<uint8_t>(48 + j);

    for (int k = 0; k < 16; ++k)
        c.knob[k] = {0, 2, 0, static_cast<uint8_t>(102 + k), 0, 127};

    for (int k = 0; k < 32; ++k)
    {
        const unsigned char* rgb = s_arrPadWheel[(k + p) % 8];
        c.pad[k] = {0, 9, static_cast<uint8_t>(36 + k), 0, 127, rgb[0], rgb[1], rgb[2]};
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

QByteArray orvikIIFactoryImage()
{
    return presetImage<t_user_config_ii>(ORVIK_II_PRESET_COUNT, orvikIIFactoryPreset);
}
