// Factory settings of the mixer controller, bin/RULO.bin: eleven 3141-byte
// presets, 34551 bytes. All presets are alike, everything on channel 1, laid
// out for a DAW's MIDI learn and for Mackie Control note numbers:
// - knob k sends CC 16 + k (16 to 23) at "Normal" speed over 0 to 127;
// - slider s sends CC 24 + s (24 to 31, undefined controllers) over 0 to 127;
// - the track buttons play notes ("Note" mode, velocity 127): row r of
//   column c plays note 8 * r + c, so row 1 arms recording (0 .. 7), row 2
//   solos (8 .. 15), row 3 mutes (16 .. 23) and row 4 selects (24 .. 31)
//   channel strip c + 1;
// - the global buttons, as labelled on the device, play the Mackie Control
//   notes of SHIFT, rewind, forward, STOP, PLAY, REC, LOOP (cycle), BANK<,
//   BANK>, CH< and CH>;
// - every light "Hardware"; no custom message (length 0).

#include "FactoryImages.h"
#include "TarsaMixerRecords.h"
#include "PresetImage.h"

#include <cstring>

namespace
{
t_mixer_btn noteButton(uint8_t note)
{
    t_mixer_btn b;
    std::memset(&b, 0, sizeof(b));
    b.mode = 5;
    b.channel = 0;
    b.cc = note;
    b.value1 = 127;
    b.value2 = 0;
    b.ledMode = 0;
    return b;
}

t_mixer_user_config tarsaMixerFactoryPreset()
{
    t_mixer_user_config c;
    std::memset(&c, 0, sizeof(c));
    for (int col = 0; col < 8; ++col)
        for (int row = 0; row < 4; ++row)
            c.track[col][row] = noteButton(static_cast<uint8_t>(8 * row + col));

    const uint8_t globalNotes[11] = {70, 91, 92, 93, 94, 95, 86, 46, 47, 48, 49};
    for (int g = 0; g < 11; ++g)
        c.globe[g] = noteButton(globalNotes[g]);

    for (int k = 0; k < 8; ++k)
        c.knob[k] = {0, 2, 0, static_cast<uint8_t>(16 + k), 0, 127};
    for (int s = 0; s < 8; ++s)
        c.slider[s] = {0, 0, static_cast<uint8_t>(24 + s), 0, 127};
    return c;
}
}

QByteArray tarsaMixerFactoryImage()
{
    const t_mixer_user_config preset = tarsaMixerFactoryPreset();
    return presetImage<t_mixer_user_config>(TARSA_PRESET_COUNT, [&preset](int) { return preset; });
}
