// Factory settings of the mini keyboard, bin/PESK.bin: the global block
// followed by the user block, 109 bytes.
//
// - keybed on channel 1, no octave shift or transposition, full velocity range,
//   velocity curve "1";
// - arpeggiator "Up" over one octave, 1/16 notes at 120 BPM, gate 50 %, no
//   swing (50), latch and sync off;
// - no scale and no chord (both "OFF"), scale type "Major";
// - pedal jack used for a pedal, set up as a sustain switch (CC 64, up 0, down 127);
// - the SUS button sends CC 64 while held ("CC Push", 127 pressed, 0 released),
//   with an empty custom message;
// - the knob sends CC 10 (pan) on channel 1 from 0 to 127 at "Normal" speed;
// - pitch bend on channel 1, modulation CC 1 from 0 to 127 on channel 1, both at
//   "Normal" speed.

#include "FactoryImages.h"
#include "OrvikMiniRecords.h"

#include <cstring>

QByteArray orvikMiniFactoryImage()
{
    t_mini_glob glob;
    std::memset(&glob, 0, sizeof(glob));
    glob.keyCurve = 0;
    glob.scaleType = 0;
    glob.scaleRoot = 0xFF;
    glob.chord = 0xFF;
    glob.arpMode = 0;
    glob.arpOctave = 0;
    glob.gate = 50;
    glob.swing = 50;
    glob.latch = 0;
    glob.timeDiv = 4;
    glob.sync = 0;
    glob.tempo = 120;
    glob.imputMode = 0;

    t_mini_user_config usr;
    std::memset(&usr, 0, sizeof(usr));
    usr.keybed.channel = 0;
    usr.keybed.octave = 0;
    usr.keybed.transpose = 0;
    usr.keybed.minVelocity = 0;
    usr.keybed.maxVelocity = 127;

    usr.btn_para.mode = 2;
    usr.btn_para.channel = 0;
    usr.btn_para.cc = 64;
    usr.btn_para.value1 = 127;
    usr.btn_para.value2 = 0;
    usr.btn_para.sys.len = 0;

    usr.encoder_para.type = 0;
    usr.encoder_para.speed = 2;
    usr.encoder_para.channel = 0;
    usr.encoder_para.cc = 10;
    usr.encoder_para.min = 0;
    usr.encoder_para.max = 127;

    usr.pitch_para.channel = 0;
    usr.pitch_para.speed = 1;

    usr.mod_para.channel = 0;
    usr.mod_para.speed = 1;
    usr.mod_para.cc = 1;
    usr.mod_para.min = 0;
    usr.mod_para.max = 127;

    usr.pedal_para.type = 0;
    usr.pedal_para.channel = 0;
    usr.pedal_para.cc = 64;
    usr.pedal_para.up = 0;
    usr.pedal_para.down = 127;

    QByteArray image(reinterpret_cast<const char*>(&glob), sizeof(glob));
    image.append(reinterpret_cast<const char*>(&usr), sizeof(usr));
    return image;
}
