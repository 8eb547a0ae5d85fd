#include "MidiDetectThread.h"

#include "MidiService.h"

#include <QDebug>

#include <chrono>
#include <memory>
#include <thread>

std::atomic<bool> g_boMidiDevChanged{false};

void MAIN_MIDI_DEVICE_DETECT_THREAD(std::atomic<bool>* changed, std::atomic<bool>* reset)
{
    std::unique_ptr<MidiOutput> out;
    std::unique_ptr<MidiInput> in;
    bool reportedFailure = false;

    unsigned int lastOutCount = 0;
    unsigned int lastInCount = 0;

    for (;;) {
        // A service that refuses the clients must not end the process:
        // try again on the next round.
        if (!out || !in) {
            try {
                out = MidiService::current()->createOutput("RtMidi Output Client");
                in = MidiService::current()->createInput("RtMidi Input Client", 100);
            } catch (const RtMidiError& e) {
                out.reset();
                in.reset();
                if (!reportedFailure)
                    qDebug().noquote() << "Thread detect MIDI: no MIDI client:" << QString::fromStdString(e.getMessage());
                reportedFailure = true;
            }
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
        try {
            inCount = in->getPortCount();
            outCount = out->getPortCount();
        } catch (const RtMidiError&) {
            continue;
        }

        if (outCount == lastOutCount && inCount == lastInCount)
            continue;

        qDebug() << "Thread detect MIDI out dev changed ....";
        changed->store(true);
        lastOutCount = outCount;
        lastInCount = inCount;
    }
}
