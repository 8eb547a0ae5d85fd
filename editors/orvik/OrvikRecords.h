#pragma once

#include "Defines.h"

#include <cstddef>
#include <cstdint>

// One preset of the 25-key keyboard, byte for byte as in its FLASH_USER
// region; preset p lies at 474 * p. A preset file is one raw record.
#pragma pack(push, 1)

struct t_user_config
{
    t_keybed keybed;
    uint8_t keys[25];       // bit 7: key on; bits 0..6: its note
    t_btn transport[3];     // PLAY, STOP, REC
    t_knob knobs[16];
    t_pod pads[16];
    uint8_t pitchChannel;
    uint8_t modChannel;
    uint8_t modCc;
    uint8_t modMin;
    uint8_t modMax;
    t_pedal pedal;
};

#pragma pack(pop)

constexpr int ORVIK_PRESET_COUNT = 8;
constexpr unsigned ORVIK_PRESET_SIZE = 474;
constexpr unsigned ORVIK_USER_SIZE = ORVIK_PRESET_COUNT * ORVIK_PRESET_SIZE;  // the whole FLASH_USER image
constexpr unsigned ORVIK_GLOBAL_SIZE = 20;

// The ten pad colours of the editor's palette, red, green, blue.
constexpr unsigned char s_arrOrvikPalette[10][3] = {
    {255, 110, 255}, {0, 0, 255}, {0, 255, 0}, {255, 150, 100}, {0, 255, 255},
    {0, 200, 60}, {255, 100, 0}, {55, 255, 100}, {255, 255, 0}, {255, 0, 0},
};

static_assert(sizeof(t_user_config) == ORVIK_PRESET_SIZE, "t_user_config layout");
static_assert(sizeof(t_glob) == ORVIK_GLOBAL_SIZE, "t_glob layout");
static_assert(offsetof(t_user_config, keybed) == 0 && offsetof(t_user_config, keys) == 5
              && offsetof(t_user_config, transport) == 30 && offsetof(t_user_config, knobs) == 240
              && offsetof(t_user_config, pads) == 336 && offsetof(t_user_config, pitchChannel) == 464
              && offsetof(t_user_config, modChannel) == 465 && offsetof(t_user_config, modCc) == 466
              && offsetof(t_user_config, modMin) == 467 && offsetof(t_user_config, modMax) == 468
              && offsetof(t_user_config, pedal) == 469,
              "t_user_config layout");
