#include "MidiDetectThread.h"

#include "MidiService.h"
#include "OwnPorts.h"

#include <QDebug>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

std::atomic<bool> g_boMidiDevChanged{false};

namespace {

// Makes both clients; returns what the service said when it refused, empty
// when both were made. RtMidi and ALSA print every refusal to stderr on their
// own: with quiet set stderr goes to /dev/null for the attempt (whatever
// another thread prints in that moment goes with it).
QString createClients(std::unique_ptr<MidiOutput>& out, std::unique_ptr<MidiInput>& in, bool quiet)
{
    int saved = -1;
    if (quiet) {
        std::fflush(stderr);
        saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved >= 0 && null >= 0)
            dup2(null, STDERR_FILENO);
        if (null >= 0)
            close(null);
    }
    QString refusal;
    try {
        out = MidiService::current()->createOutput("RtMidi Output Client");
        in = MidiService::current()->createInput("RtMidi Input Client", 100);
    } catch (const RtMidiError& e) {
        out.reset();
        in.reset();
        refusal = QString::fromStdString(e.getMessage());
        if (refusal.isEmpty())
            refusal = "refused";
    }
    if (saved >= 0) {
        std::cerr.flush();
        std::fflush(stderr);
        dup2(saved, STDERR_FILENO);
        close(saved);
    }
    return refusal;
}

} // namespace

void MAIN_MIDI_DEVICE_DETECT_THREAD(std::atomic<bool>* changed, std::atomic<bool>* reset)
{
    std::unique_ptr<MidiOutput> out;
    std::unique_ptr<MidiInput> in;
    QString refusal; // the service's answer while it refuses the clients

    unsigned int lastOutCount = 0;
    unsigned int lastInCount = 0;

    for (;;) {
        // A service that refuses the clients must not end the process: try
        // again on the next round, saying so once until the answer changes.
        if (!out || !in) {
            const QString answer = createClients(out, in, !refusal.isEmpty());
            if (!answer.isEmpty() && answer != refusal)
                qWarning().noquote() << "Thread detect MIDI: no MIDI client:" << answer;
            else if (answer.isEmpty() && !refusal.isEmpty())
                qInfo() << "Thread detect MIDI: MIDI clients ready";
            refusal = answer;
        }

        if (reset->load()) {
            reset->store(false);
            lastOutCount = 0;
            lastInCount = 0;
        }

        std::this_thread::sleep_for(std::chrono::milliseconds(500));

        if (!out || !in)
            continue;

        unsigned int inCount = 0;
        unsigned int outCount = 0;
        // The connection's own ports are no device: opening it for a probe or
        // an editor must not look like a port change. A count during which
        // they changed is dropped; the next round counts again.
        unsigned int ownIn = 0;
        unsigned int ownOut = 0;
        unsigned long long ownChanges = 0;
        {
            const std::lock_guard<std::mutex> own(OwnPorts::mutex());
            ownIn = OwnPorts::sources();
            ownOut = OwnPorts::destinations();
            ownChanges = OwnPorts::changes();
        }
        try {
            inCount = in->getPortCount();
            outCount = out->getPortCount();
        } catch (const RtMidiError&) {
            continue;
        }
        {
            const std::lock_guard<std::mutex> own(OwnPorts::mutex());
            if (OwnPorts::changes() != ownChanges)
                continue;
        }
        inCount -= std::min(inCount, ownIn);
        outCount -= std::min(outCount, ownOut);

        if (outCount == lastOutCount && inCount == lastInCount)
            continue;

        qDebug() << "Thread detect MIDI out dev changed ....";
        changed->store(true);
        lastOutCount = outCount;
        lastInCount = inCount;
    }
}
