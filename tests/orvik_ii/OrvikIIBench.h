#pragma once

// A simulated second-generation keyboard on the in-process MIDI service, the
// connection to it and (on demand) its editor. Tests act on the editor's
// widgets and judge by the device's memory and the requests it received.

#include "AlertCloser.h"
#include "EditorBench.h"
#include "FactoryImages.h"
#include "OrvikII.h"
#include "OrvikIIRecords.h"

#include <QByteArray>
#include <QPushButton>
#include <QtTest>

#include <cstring>

using Req = SimController::Request;
using Kind = SimController::RequestKind;
using Fault = SimController::Fault;

constexpr int GLOBAL = SimController::RegionGlobal;
constexpr int USER = SimController::RegionUser;

// A global block as a device would hold it; the reserved bytes are set so that
// a write of them shows.
inline t_glob deviceGlob(uint8_t preset = 0)
{
    t_glob g;
    std::memset(&g, 0, sizeof(g));
    g.preset = preset;
    g.padCurve = 1;
    g.keyCurve = 2;
    g.pitchStep = 2;
    g.padAftertouch = 1;
    g.scaleType = 1;
    g.scaleRoot = 4;
    g.chord = 0xFF;
    g.arpMode = 3;
    g.arpOctave = 1;
    g.gate = 50;
    g.swing = 60;
    g.latch = 1;
    g.timeDiv = 2;
    g.sync = 0;
    g.reserved = 0xA5;
    g.tempo = 120;
    g.imputMode = 1;
    g.reserved2 = 0x5A;
    return g;
}

// The factory presets with preset p's keybed channel set to p, so the presets
// can be told apart by their first byte.
inline QByteArray deviceUser()
{
    QByteArray usr = orvikIIFactoryImage();
    for (int p = 0; p < ORVIK_II_PRESET_COUNT; ++p)
        usr[ORVIK_II_PRESET_SIZE * p] = static_cast<char>(p);
    return usr;
}

struct OrvikIIBench : EditorBench<OrvikII>
{
    explicit OrvikIIBench(const t_glob& glob = deviceGlob(), const QByteArray& usr = deviceUser())
        : EditorBench(SimModel::OrvikII, "ORVIKII_1", bytesOf(glob), usr)
    {
    }

    QByteArray imagePreset(int p) const { return imageUser().mid(ORVIK_II_PRESET_SIZE * p, ORVIK_II_PRESET_SIZE); }

    // Clicks picture button i of m_listPicBtn (bank 2 first when it is hidden).
    void clickPicture(int i)
    {
        QPushButton* btn = editor->m_listPicBtn[i];
        if (btn->isHidden())
            editor->ui.btn_switch->click();
        btn->click();
    }
};
