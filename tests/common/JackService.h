#pragma once

// The MIDI service of the tests over a real MIDI host: RtMidi's JACK API on the
// server the test command starts (JACK_DEFAULT_SERVER). Add JackService.cpp to
// the test program's sources: it also holds a work-around for libjack.

#include "MidiService.h"

#include <jack/jack.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// True when a JACK server answers.
bool jackServerRunning();

// libjack's own jack_port_unregister, without the work-around that
// JackService.cpp puts in its place: for a client that was never activated.
int realJackPortUnregister(jack_client_t* client, jack_port_t* port);

// Index of the first port whose name contains name, or -1.
template <typename Client>
int findPort(Client& client, const std::string& name)
{
    const unsigned count = client.getPortCount();
    for (unsigned i = 0; i < count; ++i)
        if (client.getPortName(i).find(name) != std::string::npos)
            return int(i);
    return -1;
}

// Besides RtMidi's JACK clients:
// - Names. JACK lists a port as "client:port", and RtMidi makes a client of
//   its own for each direction, the second one named "client-01". A device's
//   two ports are listed here under one name, "client:port", as ALSA lists the
//   one port of a device for both directions, so that discovery pairs them.
// - Ends. RtMidi 5 frees a JACK output's ring buffer before it closes the
//   output's client, whose process callback may be reading it just then: now
//   and then the end of an output crashes, or hangs in jack_client_close. Here
//   an output's port closes when its owner lets go; the output itself ends
//   with the service, cycles after the last port closed. (Left open at exit
//   instead, a synchronous server waits for the dead clients.)
// - The port watch. Its rounds (the input counts of a thread that made its
//   clients off the thread that made the service) are counted and can be held.
//   Only the newest watch thread runs: those of earlier windows, which run on
//   detached, wait at their next round for good.
// - Connections. JACK makes a new connection live only at the start of a
//   later process cycle, so a message sent at once can be lost (now and then a
//   name query of a probe was). An open port returns two cycles after
//   RtMidi's open, as ALSA's connections are live at once.
// - Scans: the input clients of discovery made on the service's thread.
// - The end. A synchronous server waits a second and more for each client of
//   a process that ended, at each graph change, so a test program ends every
//   client it made, also those that windows' port watches and the connection
//   never let go of: endAllClients(), called by the destructor too.
class JackService : public RtMidiService
{
public:
    JackService();
    ~JackService() override;

    std::unique_ptr<MidiInput> createInput(const std::string& clientName, unsigned int queueSizeLimit) override;
    std::unique_ptr<MidiOutput> createOutput(const std::string& clientName) override;

    // Input clients named as discovery's made on the service's thread: one a
    // scan, and one when the connection opens for the first time.
    int guiInputClients() const;

    // Waits until the newest watch thread has begun count more rounds: with
    // two, one whole round has counted the ports as they are now.
    bool waitForRounds(int count);
    // Watch threads made so far, and a wait until the count-th of them has
    // begun a round: from then on the earlier ones run no more.
    int watches() const;
    bool waitForWatch(int count);
    // While held, the watch waits at the start of its next round.
    void holdRounds(bool hold);

    // Closes every client made so far, whoever holds it: the outputs' ports
    // first, the clients cycles later. Later calls on them do nothing.
    void endAllClients();

    // Runs once, on the thread that asks, the next time an input client made
    // on the service's thread is asked whether its open port is still listed
    // (the connection does so while it waits for a reply).
    void onNextPresenceCheck(std::function<void()> action);

private:
    class Cycles;
    class Client;
    template <typename Interface>
    class Guarded;
    class Input;
    class Output;

    void roundBegins();
    void waitTwoCycles();
    void presenceChecked();

    const std::thread::id m_guiThread;
    mutable std::mutex m_mutex;
    std::condition_variable m_roundBegun;
    std::condition_variable m_released;
    std::thread::id m_watchThread;
    int m_rounds = 0;
    int m_watches = 0;
    int m_roundsOfNewest = 0;
    bool m_holding = false;
    int m_guiInputs = 0;
    std::function<void()> m_presenceAction;
    std::mutex m_cyclesMutex;
    std::unique_ptr<Cycles> m_cycles;  // made on the first open
    std::vector<Client*> m_clients;  // the live ones
    std::vector<std::unique_ptr<MidiOutput>> m_closed;
};
