/*
 * Runs RtMidi's JACK clients behind wrappers that a test can steer, count and shut down while
 * their owners still hold them. createInput and createOutput wrap each RtMidi client, and the
 * wrapper registers itself with the service; endAllClients takes the RtMidi clients back and frees
 * them after two process cycles. Discovery inputs made off the GUI thread report each port count
 * as a round, which holdRounds can stop and the wait methods can await. Lock order is m_mutex,
 * then a client's m_lock; waits for cycles use m_cyclesMutex with neither of those held.
 */
#include "JackService.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>

// libjack's jack_port_unregister frees the port's entry in its client's port
// list while the client's notification thread may be walking that list for
// the latency round the server holds after every graph change: now and then
// that thread crashes. RtMidi 5 closes ports of active clients, so here the
// client is deactivated around it; deactivation waits out a round in progress,
// and an inactive client takes part in none.
extern "C" int jack_port_unregister(jack_client_t* client, jack_port_t* port)
{
    jack_deactivate(client);
    const int result = realJackPortUnregister(client, port);
    jack_activate(client);
    return result;
}

int realJackPortUnregister(jack_client_t* client, jack_port_t* port)
{
    using Unregister = int (*)(jack_client_t*, jack_port_t*);
    // RTLD_NEXT skips the definition above and finds libjack's; calling the function by name here
    // would recurse. The lookup runs once, on first use.
    static const auto unregister = reinterpret_cast<Unregister>(dlsym(RTLD_NEXT, "jack_port_unregister"));
    return unregister(client, port);
}

namespace {

// createInput compares the whole client name with this; an input under another name counts neither
// as a watch nor as a GUI discovery input.
const char* const kDiscoveryInput = "RtMidi Input Client";
constexpr int kPatienceMs = 30000;

// "client-01:port" as "client:port".
std::string pairedName(const std::string& name)
{
    // Only the first colon counts, as a port's own name may hold more. "velmora-01:in" has it at
    // 10, with '-', '0' and '1' at 7 to 9, and becomes "velmora:in"; "synth-7:in" stays as it is.
    // A colon before index 3 leaves no room for a suffix and would put the indexes below out of
    // range.
    const std::string::size_type colon = name.find(':');
    if (colon == std::string::npos || colon < 3)
        return name;
    const bool suffixed = name[colon - 3] == '-' && std::isdigit(static_cast<unsigned char>(name[colon - 2]))
        && std::isdigit(static_cast<unsigned char>(name[colon - 1]));
    return suffixed ? name.substr(0, colon - 3) + name.substr(colon) : name;
}

} // namespace

// Counts the server's process cycles with a client of its own.
class JackService::Cycles
{
public:
    Cycles()
    {
        m_client = jack_client_open("velmora-cycles", JackNoStartServer, nullptr);
        if (m_client) {
            // JACK takes a process callback only while the client is inactive, so this comes
            // before the activation.
            jack_set_process_callback(m_client, &Cycles::process, this);
            jack_activate(m_client);
        }
    }
    ~Cycles()
    {
        if (m_client)
            jack_client_close(m_client);
    }

    // Returns once two more cycles have run: the clients' process callbacks
    // of a cycle end before the next one starts.
    void waitTwoCycles() const
    {
        // One step of the counter may still belong to the cycle under way at the call; the second
        // proves that cycle over. From 5 the wait lasts until 7. It gives up after 30000 sleeps of
        // at least 1 ms, and returns at once without a JACK client.
        const int start = m_cycles.load();
        for (int i = 0; m_client && i < 30000 && m_cycles.load() < start + 2; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

private:
    static int process(jack_nframes_t, void* arg)
    {
        ++static_cast<Cycles*>(arg)->m_cycles;
        return 0;
    }

    jack_client_t* m_client = nullptr;
    std::atomic<int> m_cycles{0};
};

bool jackServerRunning()
{
    jack_status_t status;
    // JackNoStartServer keeps the probe from launching a server and so answering its own question.
    jack_client_t* client = jack_client_open("velmora-probe", JackNoStartServer, &status);
    if (!client)
        return false;
    jack_client_close(client);
    return true;
}

// What the service's clients share: each call goes to the RtMidi client while
// it lives, under the client's own lock, taken after the service's where both
// are held.
class JackService::Client
{
public:
    explicit Client(JackService& service) : m_service(service)
    {
        std::lock_guard<std::mutex> lock(m_service.m_mutex);
        m_service.m_clients.push_back(this);
    }
    virtual ~Client() = default;

    // Under the service's lock: closes the client's port and hands its RtMidi
    // client over to be freed later; from then on calls do nothing.
    virtual void end(std::vector<std::unique_ptr<MidiInput>>& inputs) = 0;

protected:
    // Derived destructors call this first, while end() can still be dispatched to them. Once it
    // returns, endAllClients can no longer reach this client.
    void forget()
    {
        std::lock_guard<std::mutex> lock(m_service.m_mutex);
        auto& clients = m_service.m_clients;
        clients.erase(std::remove(clients.begin(), clients.end(), this), clients.end());
    }

    JackService& m_service;
    mutable std::mutex m_lock;
};

// The calls inputs and outputs have in common.
template <typename Interface>
class JackService::Guarded : public Client, public Interface
{
public:
    Guarded(JackService& service, std::unique_ptr<Interface> inner) : Client(service), m_inner(std::move(inner)) {}

    unsigned int getPortCount() override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_inner ? m_inner->getPortCount() : 0;
    }
    std::string getPortName(unsigned int port) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_inner ? pairedName(m_inner->getPortName(port)) : std::string();
    }
    // The wait comes after the lock is released, so other calls on this client are not held up by
    // it.
    void openPort(unsigned int port, const std::string& portName) override
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            if (!m_inner)
                return;
            m_inner->openPort(port, portName);
        }
        m_service.waitTwoCycles();
    }
    void openVirtualPort(const std::string& portName) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_inner)
            m_inner->openVirtualPort(portName);
    }
    void closePort() override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_inner)
            m_inner->closePort();
    }
    bool isPortOpen() const override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_inner && m_inner->isPortOpen();
    }
    // An ended client still reports its port as present, though isPortOpen says false and
    // getPortCount 0, so ending it does not look like a device that vanished.
    bool isPortPresent() override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return !m_inner || m_inner->isPortPresent();
    }
    bool ownPortListed() const override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_inner && m_inner->ownPortListed();
    }

protected:
    // Null once end() has taken it; read and moved only under m_lock.
    std::unique_ptr<Interface> m_inner;
};

class JackService::Input : public Guarded<MidiInput>
{
public:
    Input(JackService& service, std::unique_ptr<MidiInput> input, bool watch, bool gui)
        : Guarded(service, std::move(input)), m_watch(watch), m_gui(gui)
    {
    }
    ~Input() override
    {
        forget();
        std::lock_guard<std::mutex> lock(m_lock);
        m_inner.reset();
    }

    void end(std::vector<std::unique_ptr<MidiInput>>& inputs) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_inner)
            inputs.push_back(std::move(m_inner));
    }

    unsigned int getPortCount() override
    {
        // Comes before m_lock is taken, because a held round blocks in here. Blocking with m_lock
        // held would stall endAllClients, which waits for that lock while holding the service's.
        if (m_watch)
            m_service.roundBegins();
        return Guarded::getPortCount();
    }
    bool isPortPresent() override
    {
        // The test's action runs before the check, with no lock held, so the check already sees
        // what the action changed.
        if (m_gui)
            m_service.presenceChecked();
        return Guarded::isPortPresent();
    }
    void setCallback(Callback callback, void* userData) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_inner)
            m_inner->setCallback(callback, userData);
    }
    void cancelCallback() override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_inner)
            m_inner->cancelCallback();
    }
    void ignoreTypes(bool midiSysex, bool midiTime, bool midiSense) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_inner)
            m_inner->ignoreTypes(midiSysex, midiTime, midiSense);
    }

private:
    const bool m_watch;
    const bool m_gui;
};

// Its RtMidi client goes to the service's closed outputs, to be freed at the end.
class JackService::Output : public Guarded<MidiOutput>
{
public:
    Output(JackService& service, std::unique_ptr<MidiOutput> output) : Guarded(service, std::move(output)) {}
    ~Output() override
    {
        forget();
        std::unique_ptr<MidiOutput> inner;
        {
            // The client is moved out first, so that m_lock is free again before the service's
            // lock is taken below; holding both here would reverse the lock order.
            std::lock_guard<std::mutex> lock(m_lock);
            inner = std::move(m_inner);
        }
        if (!inner)
            return;
        inner->closePort();
        std::lock_guard<std::mutex> lock(m_service.m_mutex);
        m_service.m_closed.push_back(std::move(inner));
    }

    void end(std::vector<std::unique_ptr<MidiInput>>&) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_inner)
            return;
        m_inner->closePort();
        // Needs no lock for m_closed: endAllClients calls this with m_mutex held, and locking it
        // again would deadlock.
        m_service.m_closed.push_back(std::move(m_inner));
    }

    void sendMessage(const unsigned char* message, size_t size) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_inner)
            m_inner->sendMessage(message, size);
    }
};

// The constructing thread is taken for the GUI thread; createInput tells the watch's inputs from
// the GUI's by it.
JackService::JackService() : RtMidiService(RtMidi::UNIX_JACK), m_guiThread(std::this_thread::get_id()) {}

JackService::~JackService()
{
    endAllClients();
}

// May run more than once: clients already ended have nothing left to hand over. The wrappers stay
// registered and usable, answering with neutral values.
void JackService::endAllClients()
{
    std::vector<std::unique_ptr<MidiInput>> inputs;
    std::vector<std::unique_ptr<MidiOutput>> outputs;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (Client* client : m_clients)
            client->end(inputs);
        // Swapped only after the loop, since ending an output adds to m_closed.
        outputs.swap(m_closed);
    }
    // Lets process callbacks still running finish before the clients they use are freed.
    waitTwoCycles();
    outputs.clear();
    inputs.clear();
    std::lock_guard<std::mutex> lock(m_cyclesMutex);
    m_cycles.reset();
}

std::unique_ptr<MidiInput> JackService::createInput(const std::string& clientName, unsigned int queueSizeLimit)
{
    const bool gui = std::this_thread::get_id() == m_guiThread;
    const bool watch = !gui && clientName == kDiscoveryInput;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A watch is known by its thread: further discovery inputs from the same thread add
        // nothing, while one from a new thread raises m_watches and restarts its round count at 0.
        if (watch && m_watchThread != std::this_thread::get_id()) {
            m_watchThread = std::this_thread::get_id();
            ++m_watches;
            m_roundsOfNewest = 0;
        }
        if (gui && clientName == kDiscoveryInput)
            ++m_guiInputs;
    }
    return std::make_unique<Input>(*this, RtMidiService::createInput(clientName, queueSizeLimit), watch, gui);
}

std::unique_ptr<MidiOutput> JackService::createOutput(const std::string& clientName)
{
    return std::make_unique<Output>(*this, RtMidiService::createOutput(clientName));
}

int JackService::guiInputClients() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_guiInputs;
}

// Counts from the moment of the call: with 4 rounds begun, a count of 2 waits for the sixth.
// Returns false when the time runs out.
bool JackService::waitForRounds(int count)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const int until = m_rounds + count;
    return m_roundBegun.wait_for(lock, std::chrono::milliseconds(kPatienceMs), [&] { return m_rounds >= until; });
}

int JackService::watches() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_watches;
}

// Here count is a total since the service was made, not an increase, and the newest watch must
// also have begun a round.
bool JackService::waitForWatch(int count)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_roundBegun.wait_for(lock, std::chrono::milliseconds(kPatienceMs),
                                 [&] { return m_watches >= count && m_roundsOfNewest >= 1; });
}

void JackService::holdRounds(bool hold)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_holding = hold;
    }
    m_released.notify_all();
}

void JackService::onNextPresenceCheck(std::function<void()> action)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_presenceAction = std::move(action);
}

void JackService::roundBegins()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (std::this_thread::get_id() != m_watchThread) {
        // A thread that is no longer the newest watch stays here for good, as the predicate is
        // never true. The wait releases m_mutex, so the rest of the service goes on.
        m_released.wait(lock, [] { return false; });
        return;
    }
    // Counted and announced before the hold, so waitForRounds can return while the round itself is
    // still stopped.
    ++m_rounds;
    ++m_roundsOfNewest;
    m_roundBegun.notify_all();
    m_released.wait(lock, [this] { return !m_holding; });
}

void JackService::waitTwoCycles()
{
    std::lock_guard<std::mutex> lock(m_cyclesMutex);
    if (!m_cycles)
        m_cycles = std::make_unique<Cycles>();
    m_cycles->waitTwoCycles();
}

void JackService::presenceChecked()
{
    std::function<void()> action;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Taken out under the lock but run after it, so the action may call the service again,
        // even to set the next action. Clearing the member makes it run once.
        action = std::move(m_presenceAction);
        m_presenceAction = nullptr;
    }
    if (action)
        action();
}
