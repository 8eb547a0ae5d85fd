#pragma once

#include <QMap>
#include <QString>
#include <QtGlobal>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// One row of the device table, and the record kept for each discovered device.
struct DeviceInfo
{
    QString strName;    // model name the device reports (matched case-insensitively by Ulbo::CompDeviceName)
    QString strPic;     // resource path of the card picture
    int nReserved;      // 1024 in every row; carried along, never interpreted
    int nInPort;        // MIDI input port index (set by discovery)
    int nOutPort;       // MIDI output port index (set by discovery)
    // The name the host lists both ports of the pair under (set by discovery),
    // byte for byte as the host gave it: the indices move when a port before
    // the pair goes, the name does not.
    std::string strPortName{};
    // The unit's number from its name reply ("ORVIK_2" is 2; set by discovery).
    int nNumber = 0;
};

// Display data of one kind of MIDI channel message.
struct MidiMsgInfo
{
    QString strColor;   // "#rrggbb", lower-case
    QString strName;
    int nLen;           // message length in bytes, status byte included
};

// Constant tables, filled by static initialisation and read-only afterwards.
extern const std::array<DeviceInfo, 3> s_arrDevice;
extern const std::array<QString, 128> s_arrCcName;    // by controller number
extern const std::array<QString, 128> s_arrNoteName;  // by note number, "C (-1)" for 0
// Key: status byte of a channel message with the channel bits cleared (0x80 .. 0xE0).
extern const QMap<int, MidiMsgInfo> s_mapMidiMsg;

// Which result dialog Ulbo::AlertMsg shows.
enum AlertType
{
    ALERT_INFO = 0,
    ALERT_CORRECT = 1,
    ALERT_ERR = 2
};

#if Q_BYTE_ORDER != Q_LITTLE_ENDIAN
#error "The records below mirror the device's little-endian memory byte for byte"
#endif

// Records mirroring the device's settings memory byte for byte.
#pragma pack(push, 1)

// A custom MIDI message.
struct t_sys
{
    uint8_t len;        // valid bytes in data, 0 .. 64
    uint8_t data[64];
};

struct t_knob
{
    uint8_t type;
    uint8_t speed;
    uint8_t channel;
    uint8_t cc;
    uint8_t min;
    uint8_t max;
};

// A pad with its light colour.
struct t_pod
{
    uint8_t type;
    uint8_t channel;
    uint8_t value1;
    uint8_t value2;
    uint8_t value3;
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

struct t_btn
{
    uint8_t mode;
    uint8_t channel;
    uint8_t cc;
    uint8_t value1;
    uint8_t value2;
    t_sys sys;          // sent in Custom mode
};

struct t_keybed
{
    uint8_t channel;
    int8_t octave;      // -3 .. 3
    int8_t transpose;   // -12 .. 12
    uint8_t minVelocity;
    uint8_t maxVelocity;
};

struct t_pedal
{
    uint8_t type;
    uint8_t channel;
    uint8_t cc;
    uint8_t up;
    uint8_t down;
};

// Global block of the 25-key keyboards.
struct t_glob
{
    uint8_t preset;
    uint8_t padCurve;
    uint8_t keyCurve;
    uint8_t pitchStep;
    uint8_t padAftertouch;
    uint8_t scaleType;
    uint8_t scaleRoot;  // 0 .. 11, 0xFF = off
    uint8_t chord;      // 0 .. 3, 0xFF = off
    uint8_t arpMode;
    uint8_t arpOctave;
    uint8_t gate;
    uint8_t swing;
    uint8_t latch;
    uint8_t timeDiv;
    uint8_t sync;
    uint8_t reserved;   // never written by the editors
    uint16_t tempo;     // little-endian, 30 .. 300
    uint8_t imputMode;
    uint8_t reserved2;  // never written by the editors
};

#pragma pack(pop)

static_assert(sizeof(t_sys) == 65, "t_sys layout");
static_assert(offsetof(t_sys, len) == 0 && offsetof(t_sys, data) == 1, "t_sys layout");

static_assert(sizeof(t_knob) == 6, "t_knob layout");
static_assert(offsetof(t_knob, type) == 0 && offsetof(t_knob, speed) == 1 && offsetof(t_knob, channel) == 2
              && offsetof(t_knob, cc) == 3 && offsetof(t_knob, min) == 4 && offsetof(t_knob, max) == 5,
              "t_knob layout");

static_assert(sizeof(t_pod) == 8, "t_pod layout");
static_assert(offsetof(t_pod, type) == 0 && offsetof(t_pod, channel) == 1 && offsetof(t_pod, value1) == 2
              && offsetof(t_pod, value2) == 3 && offsetof(t_pod, value3) == 4 && offsetof(t_pod, red) == 5
              && offsetof(t_pod, green) == 6 && offsetof(t_pod, blue) == 7,
              "t_pod layout");

static_assert(sizeof(t_btn) == 70, "t_btn layout");
static_assert(offsetof(t_btn, mode) == 0 && offsetof(t_btn, channel) == 1 && offsetof(t_btn, cc) == 2
              && offsetof(t_btn, value1) == 3 && offsetof(t_btn, value2) == 4 && offsetof(t_btn, sys) == 5,
              "t_btn layout");

static_assert(sizeof(t_keybed) == 5, "t_keybed layout");
static_assert(offsetof(t_keybed, channel) == 0 && offsetof(t_keybed, octave) == 1
              && offsetof(t_keybed, transpose) == 2 && offsetof(t_keybed, minVelocity) == 3
              && offsetof(t_keybed, maxVelocity) == 4,
              "t_keybed layout");

static_assert(sizeof(t_pedal) == 5, "t_pedal layout");
static_assert(offsetof(t_pedal, type) == 0 && offsetof(t_pedal, channel) == 1 && offsetof(t_pedal, cc) == 2
              && offsetof(t_pedal, up) == 3 && offsetof(t_pedal, down) == 4,
              "t_pedal layout");

static_assert(sizeof(t_glob) == 20, "t_glob layout");
static_assert(offsetof(t_glob, preset) == 0 && offsetof(t_glob, padCurve) == 1 && offsetof(t_glob, keyCurve) == 2
              && offsetof(t_glob, pitchStep) == 3 && offsetof(t_glob, padAftertouch) == 4
              && offsetof(t_glob, scaleType) == 5 && offsetof(t_glob, scaleRoot) == 6
              && offsetof(t_glob, chord) == 7 && offsetof(t_glob, arpMode) == 8
              && offsetof(t_glob, arpOctave) == 9 && offsetof(t_glob, gate) == 10
              && offsetof(t_glob, swing) == 11 && offsetof(t_glob, latch) == 12
              && offsetof(t_glob, timeDiv) == 13 && offsetof(t_glob, sync) == 14
              && offsetof(t_glob, reserved) == 15 && offsetof(t_glob, tempo) == 16
              && offsetof(t_glob, imputMode) == 18 && offsetof(t_glob, reserved2) == 19,
              "t_glob layout");
