#pragma once

// A simulated mixer controller on the in-process MIDI service, the connection
// to it and (on demand) its editor. Tests act on the editor's widgets and
// judge by the simulated device's memory and the requests it received.

#include "BoxCloser.h"
#include "EditorBench.h"
#include "FactoryImages.h"
#include "TarsaMixer.h"
#include "TarsaMixerRecords.h"

#include <QByteArray>
#include <QtTest>

#include <cstring>
#include <vector>

using Req = SimController::Request;
using Kind = SimController::RequestKind;
using Fault = SimController::Fault;

constexpr int GLOBAL = SimController::RegionGlobal;
constexpr int USER = SimController::RegionUser;

inline QByteArray presetByte(int p)
{
    return QByteArray(1, char(p));
}

// The factory presets, each made recognisable: preset p's controls use
// channel p + 1 and numbers that differ from preset to preset.
inline QByteArray deviceUser()
{
    QByteArray image = tarsaMixerFactoryImage();
    auto* presets = reinterpret_cast<t_mixer_user_config*>(image.data());
    for (int p = 0; p < TARSA_PRESET_COUNT; ++p)
    {
        t_mixer_user_config& c = presets[p];
        for (int k = 0; k < 8; ++k)
        {
            c.knob[k].channel = uint8_t(p);
            c.knob[k].cc = uint8_t(10 * p + k);
            c.slider[k].channel = uint8_t(p);
            c.slider[k].cc = uint8_t(10 * p + k + 1);
        }
        for (int col = 0; col < 8; ++col)
            for (int row = 0; row < 4; ++row)
            {
                c.track[col][row].mode = 1;
                c.track[col][row].channel = uint8_t(p);
                c.track[col][row].cc = uint8_t(p + 4 * col + row);
            }
        for (int g = 0; g < 11; ++g)
        {
            c.globe[g].mode = 0;
            c.globe[g].channel = uint8_t(p);
            c.globe[g].cc = uint8_t(100 + g + p);
        }
    }
    return image;
}

inline t_mixer_user_config* presetsOf(QByteArray& image)
{
    return reinterpret_cast<t_mixer_user_config*>(image.data());
}

struct MixerBench : EditorBench<TarsaMixer>
{
    explicit MixerBench(int preset = 0, const QByteArray& usr = deviceUser())
        : EditorBench(SimModel::TarsaMixer, "TARSA_1", presetByte(preset), usr)
    {
    }

    void setPreset(int p) { sim.setMemory(GLOBAL, presetByte(p)); }

    // The bytes written to FLASH_USER, block after block, as one run.
    QByteArray userWriteData() const
    {
        QByteArray all;
        for (const Req& w : writes())
            if (w.region == USER)
                all += w.data;
        return all;
    }
};
