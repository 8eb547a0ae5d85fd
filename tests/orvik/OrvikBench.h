#pragma once

// A simulated 25-key keyboard on the in-process MIDI service, the connection
// to it and (on demand) its editor. Tests act on the editor's widgets and
// judge by the simulated device's memory and the requests it received.

#include "BoxCloser.h"
#include "EditorBench.h"
#include "FactoryImages.h"
#include "OrvikDlg.h"
#include "OrvikRecords.h"

#include <QApplication>
#include <QByteArray>
#include <QMessageBox>
#include <QtTest>

#include <cstring>

using Req = SimController::Request;
using Kind = SimController::RequestKind;
using Fault = SimController::Fault;

constexpr int GLOBAL = SimController::RegionGlobal;
constexpr int USER = SimController::RegionUser;

// A global block as a device would hold it, preset index 1 (shown "2") current and
// the reserved bytes set so that a write of them shows.
inline t_glob deviceGlob()
{
    t_glob g;
    std::memset(&g, 0, sizeof(g));
    g.preset = 1;
    g.padCurve = 0;
    g.keyCurve = 1;
    g.pitchStep = 2;
    g.padAftertouch = 0;
    g.scaleType = 0;
    g.scaleRoot = 4;
    g.chord = 1;
    g.arpMode = 0;
    g.arpOctave = 0;
    g.gate = 50;
    g.swing = 50;
    g.latch = 0;
    g.timeDiv = 2;
    g.sync = 0;
    g.reserved = 0xA5;
    g.tempo = 120;
    g.imputMode = 0;
    g.reserved2 = 0x5A;
    return g;
}

// The user block: the factory presets.
inline QByteArray deviceUser()
{
    return orvikFactoryImage();
}

// The factory presets made distinct, so that drawing one preset over another
// changes most rows: preset p's keybed is on channel p + 1, its knob k sends
// CC 8p + k and its pad k plays note 8p + k.
inline QByteArray distinctPresets()
{
    QByteArray u = deviceUser();
    auto* presets = reinterpret_cast<t_user_config*>(u.data());
    for (int p = 0; p < ORVIK_PRESET_COUNT; ++p)
    {
        presets[p].keybed.channel = uint8_t(p);
        for (int k = 0; k < 16; ++k)
        {
            presets[p].knobs[k].cc = uint8_t(8 * p + k);
            presets[p].pads[k].value1 = uint8_t(8 * p + k);
        }
    }
    return u;
}

struct OrvikBench : EditorBench<OrvikDlg>
{
    explicit OrvikBench(const t_glob& glob = deviceGlob(), const QByteArray& usr = deviceUser())
        : EditorBench(SimModel::Orvik, "ORVIK_1", bytesOf(glob), usr)
    {
    }

    // Waits until the editor's timer has run a whole poll (its two reads) of
    // its own, or the time is up.
    bool waitForPoll(int timeoutMs = 30000) { return waitForReads(reads().size() + 2, timeoutMs); }
};

// Bytes where two images of the same size differ, as (offset, length) runs.
inline QList<QPair<int, int>> differences(const QByteArray& a, const QByteArray& b)
{
    QList<QPair<int, int>> runs;
    for (int i = 0; i < a.size() && i < b.size(); ++i)
    {
        if (a[i] == b[i])
            continue;
        if (!runs.isEmpty() && runs.last().first + runs.last().second == i)
            ++runs.last().second;
        else
            runs.append({i, 1});
    }
    return runs;
}
