#pragma once

#include "Defines.h"

#include <cstddef>
#include <cstdint>

// The mini keyboard's two settings regions, byte for byte as in its memory.
#pragma pack(push, 1)

// FLASH_GLOBAL, 16 bytes. Bytes 1 to 15 are the 25-key global block's
// bytes 5 to 19; the mini keyboard has no preset, pad or pitch-step field.
struct t_mini_glob
{
    uint8_t keyCurve;   // 0 .. 3, shown "1" .. "4"
    uint8_t scaleType;  // 0 Major, 1 Minor
    uint8_t scaleRoot;  // 0 .. 11, 0xFF = off
    uint8_t chord;      // 0 .. 3, 0xFF = off
    uint8_t arpMode;
    uint8_t arpOctave;
    uint8_t gate;       // 20 .. 100
    uint8_t swing;      // 50 .. 75
    uint8_t latch;
    uint8_t timeDiv;
    uint8_t sync;
    uint8_t reserved;   // never written alone
    uint16_t tempo;     // little-endian, 30 .. 300
    uint8_t imputMode;  // 0 Pedal, 1 Midi Out
    uint8_t reserved2;  // never written alone
};

// Pitch bend strip.
struct t_mini_pitch
{
    uint8_t channel;
    uint8_t speed;      // 0 Slow .. 3 Fastest
};

// Modulation strip.
struct t_mini_mod
{
    uint8_t channel;
    uint8_t speed;      // as for pitch bend
    uint8_t cc;
    uint8_t min;
    uint8_t max;
};

// FLASH_USER, 93 bytes.
struct t_mini_user_config
{
    t_keybed keybed;
    t_btn btn_para;         // the "SUS" button
    t_knob encoder_para;    // the knob
    t_mini_pitch pitch_para;
    t_mini_mod mod_para;
    t_pedal pedal_para;
};

#pragma pack(pop)

static_assert(sizeof(t_mini_glob) == 16, "t_mini_glob layout");
static_assert(offsetof(t_mini_glob, keyCurve) == 0 && offsetof(t_mini_glob, scaleType) == 1
              && offsetof(t_mini_glob, scaleRoot) == 2 && offsetof(t_mini_glob, chord) == 3
              && offsetof(t_mini_glob, arpMode) == 4 && offsetof(t_mini_glob, arpOctave) == 5
              && offsetof(t_mini_glob, gate) == 6 && offsetof(t_mini_glob, swing) == 7
              && offsetof(t_mini_glob, latch) == 8 && offsetof(t_mini_glob, timeDiv) == 9
              && offsetof(t_mini_glob, sync) == 10 && offsetof(t_mini_glob, reserved) == 11
              && offsetof(t_mini_glob, tempo) == 12 && offsetof(t_mini_glob, imputMode) == 14
              && offsetof(t_mini_glob, reserved2) == 15,
              "t_mini_glob layout");

static_assert(sizeof(t_mini_pitch) == 2, "t_mini_pitch layout");
static_assert(sizeof(t_mini_mod) == 5, "t_mini_mod layout");
static_assert(offsetof(t_mini_mod, cc) == 2 && offsetof(t_mini_mod, max) == 4, "t_mini_mod layout");

static_assert(sizeof(t_mini_user_config) == 93, "t_mini_user_config layout");
static_assert(offsetof(t_mini_user_config, keybed) == 0 && offsetof(t_mini_user_config, btn_para) == 5
              && offsetof(t_mini_user_config, encoder_para) == 75
              && offsetof(t_mini_user_config, pitch_para) == 81
              && offsetof(t_mini_user_config, mod_para) == 83
              && offsetof(t_mini_user_config, pedal_para) == 88,
              "t_mini_user_config layout");
static_assert(offsetof(t_mini_user_config, btn_para) + offsetof(t_btn, sys) == 10,
              "the SUS message lies at FLASH_USER 10");
