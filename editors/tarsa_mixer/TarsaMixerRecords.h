#pragma once

#include "Defines.h"

#include <cstddef>
#include <cstdint>

// The mixer controller's user region, byte for byte as in its memory. Its
// global region is one byte: the current preset.
#pragma pack(push, 1)

// A track or global button: the fields of t_btn, then the light mode.
struct t_mixer_btn
{
    uint8_t mode;       // 0 CC Single, 1 CC Toggle, 2 CC Push, 3 Program, 4 Custom, 5 Note
    uint8_t channel;
    uint8_t cc;         // bank LSB in Program mode, the note in Note mode
    uint8_t value1;     // bank MSB in Program mode
    uint8_t value2;     // the program in Program mode
    t_sys sys;          // sent in Custom mode
    uint8_t ledMode;    // 0 Hardware, 1 Indexed
};

struct t_mixer_slider
{
    uint8_t type;       // 0 CC, 1 Aftertouch, 2 DAW
    uint8_t channel;
    uint8_t cc;
    uint8_t min;
    uint8_t max;
};

// One preset.
struct t_mixer_user_config
{
    t_mixer_btn track[8][4];   // [column][row]
    t_mixer_btn globe[11];
    t_knob knob[8];
    t_mixer_slider slider[8];
};

#pragma pack(pop)

constexpr int TARSA_PRESET_COUNT = 11;
constexpr unsigned TARSA_PRESET_SIZE = 3141;
constexpr unsigned TARSA_USER_SIZE = TARSA_PRESET_SIZE * TARSA_PRESET_COUNT;

static_assert(sizeof(t_mixer_btn) == 71, "t_mixer_btn layout");
static_assert(offsetof(t_mixer_btn, mode) == 0 && offsetof(t_mixer_btn, channel) == 1
              && offsetof(t_mixer_btn, cc) == 2 && offsetof(t_mixer_btn, value1) == 3
              && offsetof(t_mixer_btn, value2) == 4 && offsetof(t_mixer_btn, sys) == 5
              && offsetof(t_mixer_btn, ledMode) == 70,
              "t_mixer_btn layout");

static_assert(sizeof(t_mixer_slider) == 5, "t_mixer_slider layout");
static_assert(offsetof(t_mixer_slider, type) == 0 && offsetof(t_mixer_slider, channel) == 1
              && offsetof(t_mixer_slider, cc) == 2 && offsetof(t_mixer_slider, min) == 3
              && offsetof(t_mixer_slider, max) == 4,
              "t_mixer_slider layout");

static_assert(sizeof(t_mixer_user_config) == TARSA_PRESET_SIZE, "t_mixer_user_config layout");
static_assert(offsetof(t_mixer_user_config, track) == 0 && offsetof(t_mixer_user_config, globe) == 2272
              && offsetof(t_mixer_user_config, knob) == 3053 && offsetof(t_mixer_user_config, slider) == 3101,
              "t_mixer_user_config layout");
static_assert(sizeof(t_mixer_user_config::track[0]) == 284, "a column of track buttons is 284 bytes");
static_assert(TARSA_USER_SIZE == 34551, "eleven presets");
