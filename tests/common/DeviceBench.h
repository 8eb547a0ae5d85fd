#pragma once

// A simulated controller on the in-process MIDI service with the connection
// open to it: the part of an editor's test bench that does not depend on the
// editor. Tests judge by the device's memory and the requests it received.

#include "CUSBConnect.h"
#include "PumpedAction.h"
#include "SimController.h"
#include "VirtualMidiService.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QtCore/qtestsupport_core.h>  // QTest::qWait, without needing QtTest

#include <functional>
#include <string>
#include <vector>

template <typename T>
QByteArray bytesOf(const T& record)
{
    return QByteArray(reinterpret_cast<const char*>(&record), sizeof(T));
}

// Makes a service current for as long as it lives.
struct ServiceInstall
{
    explicit ServiceInstall(MidiService* s) { MidiService::setCurrent(s); }
    ~ServiceInstall() { MidiService::setCurrent(nullptr); }
};

struct DeviceBench
{
    using Req = SimController::Request;
    using Kind = SimController::RequestKind;

    VirtualMidiService service;
    ServiceInstall install{&service};
    SimController sim;
    CUSBConnect conn;

    // Plugs a device holding glob and usr and opens the connection; the log
    // starts empty.
    DeviceBench(SimModel model, const std::string& name, const QByteArray& glob, const QByteArray& usr)
        : sim(service, model, name)
    {
        setDevice(glob, usr);
        if (!sim.plug())
            qFatal("simulated controller did not plug in");
        if (!conn.open(0, true))
            qFatal("connection to the simulated controller failed");
        sim.clearRequests();
    }

    ~DeviceBench() { conn.close(); }

    // The device's content, working and persisted memory alike.
    void setDevice(const QByteArray& glob, const QByteArray& usr)
    {
        sim.setMemory(SimController::RegionGlobal, glob);
        sim.setMemory(SimController::RegionUser, usr);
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
    std::vector<Req> reads() const { return requests(Kind::Read); }

    QByteArray glob() const { return sim.memory(SimController::RegionGlobal); }
    QByteArray user() const { return sim.memory(SimController::RegionUser); }

    // Runs `tick` (one poll of an editor) while `edit` waits to run as a
    // user's input would: at the event pass right after the device answered
    // the tick's read number `read` (1 for its first). True when the edit ran
    // inside the tick.
    bool runWithEditAfterRead(std::size_t read, const std::function<void()>& edit, const std::function<void()>& tick)
    {
        return runWithEditAfter(Kind::Read, read, edit, tick);
    }

    // Runs `action` (a user's input that writes, say a preset pick) while `edit`
    // waits to run at the event pass right after the device acknowledged the
    // action's write number `write` (1 for its first). True when the edit ran
    // inside the action.
    bool runWithEditAfterWrite(std::size_t write, const std::function<void()>& edit,
                               const std::function<void()>& action)
    {
        return runWithEditAfter(Kind::Write, write, edit, action);
    }

    bool runWithEditAfter(Kind kind, std::size_t n, const std::function<void()>& edit,
                          const std::function<void()>& action)
    {
        const std::size_t before = requests(kind).size();
        PumpedAction pumped([this, kind, before, n] { return requests(kind).size() >= before + n; }, edit);
        action();
        return pumped.done();
    }

    // Waits until the device has received `count` reads in all, and a little
    // longer for the editor's redraw after the last; false when the time is up.
    bool waitForReads(std::size_t count, int timeoutMs = 30000)
    {
        QElapsedTimer t;
        t.start();
        while (reads().size() < count)
        {
            if (t.elapsed() > timeoutMs)
                return false;
            QTest::qWait(10);
        }
        QTest::qWait(20);
        return true;
    }
};
