#pragma once

#include "BoxCloser.h"
#include "DeviceBench.h"
#include "EditorTimers.h"
#include "OrvikMiniDlg.h"
#include "OrvikMiniRecords.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QByteArray>
#include <QMessageBox>
#include <QtTest>

#include <cstring>
#include <memory>
#include <vector>

using Req = SimController::Request;
using Kind = SimController::RequestKind;

// A mini keyboard's settings as a device would hold them: realistic values,
// with the reserved bytes set so that a write of them shows.
inline t_mini_glob deviceGlob()
{
    t_mini_glob g;
    std::memset(&g, 0, sizeof(g));
    g.keyCurve = 1;
    g.scaleType = 0;
    g.scaleRoot = 3;
    g.chord = 1;
    g.arpMode = 2;
    g.arpOctave = 1;
    g.gate = 60;
    g.swing = 55;
    g.latch = 0;
    g.timeDiv = 2;
    g.sync = 1;
    g.reserved = 0xA5;
    g.tempo = 120;
    g.imputMode = 0;
    g.reserved2 = 0x5A;
    return g;
}

inline t_mini_user_config deviceUser()
{
    t_mini_user_config u;
    std::memset(&u, 0, sizeof(u));
    u.keybed = {0, 0, 0, 0, 127};
    u.btn_para.mode = 1;
    u.btn_para.channel = 0;
    u.btn_para.cc = 64;
    u.btn_para.value1 = 127;
    u.btn_para.value2 = 0;
    u.encoder_para = {0, 2, 0, 10, 0, 127};
    u.pitch_para = {0, 1};
    u.mod_para = {0, 1, 1, 0, 127};
    u.pedal_para = {1, 2, 11, 5, 100};
    return u;
}

// The simulated mini keyboard, connected, and (on demand) its editor.
struct MiniBench : DeviceBench
{
    std::unique_ptr<OrvikMiniDlg> editor;

    explicit MiniBench(const t_mini_glob& glob = deviceGlob(), const t_mini_user_config& usr = deviceUser())
        : DeviceBench(SimModel::OrvikMini, "Pellin_1", bytesOf(glob), bytesOf(usr))
    {
    }

    ~MiniBench() { editor.reset(); }

    void setDevice(const t_mini_glob& glob, const t_mini_user_config& usr)
    {
        DeviceBench::setDevice(bytesOf(glob), bytesOf(usr));
    }

    OrvikMiniDlg* open()
    {
        editor = std::make_unique<OrvikMiniDlg>(&conn, nullptr, Qt::WindowFlags());
        return editor.get();
    }

    template <typename W>
    W* widget(const char* name) const
    {
        W* w = editor->findChild<W*>(name);
        if (!w)
            qFatal("no widget %s", name);
        return w;
    }

    // One tick of the editor's poll timer, delivered at once.
    void poll()
    {
        for (const QAbstractEventDispatcher::TimerInfo& t :
             QAbstractEventDispatcher::instance()->registeredTimers(editor.get()))
        {
            if (t.interval == EditorTimers::kPollMs)
            {
                QTimerEvent tick(t.timerId);
                QCoreApplication::sendEvent(editor.get(), &tick);
                return;
            }
        }
        qFatal("the editor has no poll timer");
    }

    // Waits until the editor's next poll has made both its reads.
    bool waitForPoll(int timeoutMs = 30000) { return waitForReads(reads().size() + 2, timeoutMs); }
};
