#pragma once

// A simulated controller with the connection open and, on demand, the editor
// of type Editor on it. Tests act on the editor's widgets and judge by the
// device's memory and the requests it received.

#include "DeviceBench.h"

#include <QAbstractEventDispatcher>
#include <QByteArray>
#include <QCoreApplication>
#include <QTimerEvent>

#include <memory>
#include <vector>

// Bytes from hex digits; spaces are for reading only.
inline QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

template <typename Editor>
struct EditorBench : DeviceBench
{
    std::unique_ptr<Editor> editor;  // goes before the connection closes
    std::vector<Req> construction;   // what the editor's constructor asked of the device

    using DeviceBench::DeviceBench;

    // Set by tests that count the requests of commands: every editor opened
    // gets its poll timer stopped (stopPollTimer).
    static inline bool pollTimersStopped = false;

    // Makes the editor; the log keeps only what comes after its constructor.
    Editor* open()
    {
        editor = std::make_unique<Editor>(&conn, nullptr, Qt::WindowFlags());
        construction = sim.requests();
        sim.clearRequests();
        if (pollTimersStopped)
            stopPollTimer();
        return editor.get();
    }

    // From here on the editor polls only on poll(), so the requests and the
    // MIDI a test sees are the ones it caused: a poll that falls into a modal
    // dialog adds reads, and one that overlaps the device's playing swallows it.
    void stopPollTimer() { editor->killTimer(editor->m_nPollTimerId); }

    // The period the editor's poll timer was started with, 0 when it runs none.
    int pollIntervalMs() const
    {
        for (const QAbstractEventDispatcher::TimerInfo& t :
             QAbstractEventDispatcher::instance()->registeredTimers(editor.get()))
            if (t.timerId == editor->m_nPollTimerId)
                return t.interval;
        return 0;
    }

    // One tick of the editor's poll timer, delivered at once.
    void poll()
    {
        QTimerEvent tick(editor->m_nPollTimerId);
        QCoreApplication::sendEvent(editor.get(), &tick);
    }

    // One tick of the editor's Midi Code View timer, delivered at once.
    void midiTick()
    {
        QTimerEvent tick(editor->m_nMidiTimerId);
        QCoreApplication::sendEvent(editor.get(), &tick);
    }

    // The device goes missing and comes back, as the main window reports it.
    void reconnect()
    {
        editor->m_bConnected = false;
        editor->ConnectStateChange();
        editor->m_bConnected = true;
        editor->ConnectStateChange();
    }

    // One poll tick with a user's edit inside it (runWithEditAfterRead).
    bool pollWithEditAfterRead(std::size_t read, const std::function<void()>& edit)
    {
        return runWithEditAfterRead(read, edit, [this] { poll(); });
    }

    void setUserBytes(unsigned address, const QByteArray& bytes)
    {
        sim.setMemory(SimController::RegionUser, bytes, address);
    }
    void setGlobBytes(unsigned address, const QByteArray& bytes)
    {
        sim.setMemory(SimController::RegionGlobal, bytes, address);
    }

    // The editor's images of the device's memory.
    QByteArray imageGlob() const { return bytesOf(editor->m_glob); }
    QByteArray imageUser() const { return bytesOf(editor->m_usr); }
    QByteArray image(int region) const { return region == SimController::RegionGlobal ? imageGlob() : imageUser(); }
};
