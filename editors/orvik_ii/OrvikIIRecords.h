#pragma once

#include "Defines.h"

#include <cstddef>
#include <cstdint>

// One preset of the second-generation 25-key keyboard, byte for byte as in its
// FLASH_USER region; preset p lies at 392 * p. A preset file is one raw record.
#pragma pack(push, 1)

struct t_user_config_ii
{
    t_keybed keybed;
    uint8_t mcp[25];        // bit 7: the key's MCP switch; bits 0..6: its note
    t_knob knob[16];
    t_pod pad[32];
    uint8_t pitchChannel;
    uint8_t modChannel;
    uint8_t modCc;
    uint8_t modMin;
    uint8_t modMax;
    t_pedal pedal;
};

#pragma pack(pop)

constexpr int ORVIK_II_PRESET_COUNT = 8;
constexpr unsigned ORVIK_II_PRESET_SIZE = 392;
constexpr unsigned ORVIK_II_USER_SIZE = ORVIK_II_PRESET_COUNT * ORVIK_II_PRESET_SIZE;  // 3136
constexpr unsigned ORVIK_II_GLOBAL_SIZE = 20;
// The poll follows the part of a preset the device's own controls change.
constexpr unsigned ORVIK_II_POLL_HEAD = 30;

static_assert(sizeof(t_user_config_ii) == ORVIK_II_PRESET_SIZE, "t_user_config_ii layout");
static_assert(sizeof(t_glob) == ORVIK_II_GLOBAL_SIZE, "t_glob layout");
static_assert(offsetof(t_user_config_ii, keybed) == 0 && offsetof(t_user_config_ii, mcp) == 5
              && offsetof(t_user_config_ii, knob) == 30 && offsetof(t_user_config_ii, pad) == 126
              && offsetof(t_user_config_ii, pitchChannel) == 382 && offsetof(t_user_config_ii, modChannel) == 383
              && offsetof(t_user_config_ii, modCc) == 384 && offsetof(t_user_config_ii, modMin) == 385
              && offsetof(t_user_config_ii, modMax) == 386 && offsetof(t_user_config_ii, pedal) == 387,
              "t_user_config_ii layout");
static_assert(offsetof(t_user_config_ii, knob) == ORVIK_II_POLL_HEAD, "the poll's head is the keybed and the keys");
