#pragma once

// A simulated mixer controller on the in-process MIDI service, the connection
// to it and (on demand) its editor. Tests act on the editor's widgets and
// judge by the simulated device's memory and the requests it received.

#include "BoxCloser.h"
#include "DeviceBench.h"
#include "FactoryImages.h"
#include "TarsaMixer.h"
#include "TarsaMixerRecords.h"

#include <QByteArray>
#include <QTimerEvent>
#include <QtTest>

#include <cstring>
#include <memory>
#include <vector>

using Req = SimController::Request;
using Kind = SimController::RequestKind;
using Fault = SimController::Fault;

constexpr int GLOBAL = SimController::RegionGlobal;
constexpr int USER = SimController::RegionUser;

inline QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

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

struct MixerBench : DeviceBench
{
    std::unique_ptr<TarsaMixer> editor;
    std::vector<Req> construction;  // what the editor's constructor asked of the device

    explicit MixerBench(int preset = 0, const QByteArray& usr = deviceUser())
        : DeviceBench(SimModel::TarsaMixer, "TARSA_1", presetByte(preset), usr)
    {
    }

    ~MixerBench() { editor.reset(); }

    TarsaMixer* open()
    {
        editor = std::make_unique<TarsaMixer>(&conn, nullptr, Qt::WindowFlags());
        construction = sim.requests();
        sim.clearRequests();
        return editor.get();
    }

    // One tick of the editor's poll timer, delivered at once.
    void poll()
    {
        QTimerEvent tick(editor->m_nPollTimerId);
        QCoreApplication::sendEvent(editor.get(), &tick);
    }

    void setPreset(int p) { sim.setMemory(GLOBAL, presetByte(p)); }

    QByteArray imageUser() const
    {
        return QByteArray(reinterpret_cast<const char*>(editor->m_usr), sizeof(editor->m_usr));
    }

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
