#pragma once

#include "CUSBConnect.h"
#include "OrvikMiniDlg.h"
#include "OrvikMiniRecords.h"
#include "SimController.h"
#include "VirtualMidiService.h"

#include <QAbstractButton>
#include <QApplication>
#include <QByteArray>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

#include <cstring>
#include <functional>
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

template <typename T>
QByteArray bytesOf(const T& record)
{
    return QByteArray(reinterpret_cast<const char*>(&record), sizeof(T));
}

// Makes the virtual service current for as long as it lives.
struct ServiceInstall
{
    explicit ServiceInstall(MidiService* s) { MidiService::setCurrent(s); }
    ~ServiceInstall() { MidiService::setCurrent(nullptr); }
};

// One simulated mini keyboard, connected, and (on demand) its editor.
struct MiniBench
{
    VirtualMidiService service;
    ServiceInstall install{&service};
    SimController sim{service, SimModel::OrvikMini, "Pellin_1"};
    CUSBConnect conn;
    std::unique_ptr<OrvikMiniDlg> editor;

    MiniBench(const t_mini_glob& glob = deviceGlob(), const t_mini_user_config& usr = deviceUser())
    {
        setDevice(glob, usr);
        if (!sim.plug())
            qFatal("simulated controller did not plug in");
        if (!conn.open(0, true))
            qFatal("connection to the simulated controller failed");
        sim.clearRequests();
    }

    ~MiniBench()
    {
        editor.reset();
        conn.close();
    }

    void setDevice(const t_mini_glob& glob, const t_mini_user_config& usr)
    {
        sim.setMemory(SimController::RegionGlobal, bytesOf(glob));
        sim.setMemory(SimController::RegionUser, bytesOf(usr));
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

    std::vector<Req> requests(Kind kind) const
    {
        std::vector<Req> out;
        for (const Req& r : sim.requests())
            if (r.kind == kind)
                out.push_back(r);
        return out;
    }
    std::vector<Req> writes() const { return requests(Kind::Write); }

    QByteArray glob() const { return sim.memory(SimController::RegionGlobal); }
    QByteArray user() const { return sim.memory(SimController::RegionUser); }

    // Waits for the editor's next poll to have finished (both reads handled).
    bool waitForPoll(int timeoutMs = 2500)
    {
        const std::size_t reads = requests(Kind::Read).size();
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeoutMs)
        {
            QTest::qWait(20);
            if (requests(Kind::Read).size() >= reads + 2)
            {
                QTest::qWait(20); // let the redraw after the last read finish
                return true;
            }
        }
        return false;
    }
};

// Closes modal boxes as they come and records what they said. Question boxes
// get `answer`; "Message" boxes are accepted.
class BoxCloser
{
public:
    explicit BoxCloser(QMessageBox::StandardButton answer = QMessageBox::Yes)
        : m_answer(answer)
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            texts << box->text();
            if (QAbstractButton* b = box->button(m_answer))
                b->click();
            else if (QAbstractButton* ok = box->button(QMessageBox::Ok))
                ok->click();
            else
                box->close();
        });
        m_timer.start();
    }

    QStringList texts;

private:
    QMessageBox::StandardButton m_answer;
    QTimer m_timer;
};
