#include "MidiService.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Null stands for the default service.
std::atomic<MidiService*> g_pInstalledService{nullptr};

// Whole walks in a row that must read the same names for a steady list, and
// the walks tried for one before the port is left as not known gone.
const int kSteadyWalks = 3;
const int kMaxWalks = 12;
// Pause before walk n, n times this: a burst of port changes at a steady rate
// can tear walks alike, with the count read in a gap and the names around
// it, but not walks begun at ever other points of its period.
const std::chrono::microseconds kWalkPause(100);

// The names as one walk read them; false when the walk was torn: the count
// changed across it, an index past the shrunken list came back empty, or a
// port came twice, as when one before it came back while it was being read.
bool walkPorts(const std::function<unsigned int()>& count,
               const std::function<std::string(unsigned int)>& nameAt, std::vector<std::string>& names)
{
    names.clear();
    const unsigned int before = count();
    for (unsigned int i = 0; i < before; ++i) {
        names.push_back(nameAt(i));
        if (names.back().empty())
            return false;
    }
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    return std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end() && count() == before;
}

// The host names a port uniquely (ALSA with client and port numbers, JACK by
// its full name), so a port that is still there is still listed under the
// name it was opened by.
bool isListed(RtMidi& client, const std::string& name)
{
    if (name.empty())
        return true;
    return isPortListed([&client] { return client.getPortCount(); },
                        [&client](unsigned int i) { return client.getPortName(i); }, name);
}

} // namespace

bool isPortListed(const std::function<unsigned int()>& count,
                  const std::function<std::string(unsigned int)>& nameAt, const std::string& name)
{
    const auto lists = [&name](const std::vector<std::string>& names) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    std::vector<std::string> previous;
    int steady = 0;  // whole walks in a row that read previous
    for (int walk = 0; walk < kMaxWalks; ++walk) {
        if (walk > 0)
            std::this_thread::sleep_for(walk * kWalkPause);
        std::vector<std::string> names;
        const bool whole = walkPorts(count, nameAt, names);
        if (lists(names))
            return true;
        steady = !whole ? 0 : steady > 0 && names == previous ? steady + 1 : 1;
        if (steady == kSteadyWalks)
            return false;
        previous = std::move(names);
    }
    return true;
}

namespace {

// ALSA and JACK reach a port through a port of the client's own, which the
// host lists like any other.
bool listsOwnPorts(RtMidi::Api api)
{
    return api == RtMidi::LINUX_ALSA || api == RtMidi::UNIX_JACK;
}

class RtMidiInput : public MidiInput
{
public:
    RtMidiInput(RtMidi::Api api, const std::string& clientName, unsigned int queueSizeLimit)
        : m_in(api, clientName, queueSizeLimit)
        , m_listsOwn(listsOwnPorts(m_in.getCurrentApi()))
    {
    }

    unsigned int getPortCount() override { return m_in.getPortCount(); }
    std::string getPortName(unsigned int port) override { return m_in.getPortName(port); }
    void openPort(unsigned int port, const std::string& portName) override
    {
        m_in.openPort(port, portName);
        m_openedName = m_in.getPortName(port);
    }
    void openVirtualPort(const std::string& portName) override { m_in.openVirtualPort(portName); }
    void closePort() override
    {
        m_in.closePort();
        m_openedName.clear();
    }
    bool isPortOpen() const override { return m_in.isPortOpen(); }
    bool isPortPresent() override { return isListed(m_in, m_openedName); }
    bool ownPortListed() const override { return m_listsOwn && m_in.isPortOpen(); }
    void setCallback(Callback callback, void* userData) override { m_in.setCallback(callback, userData); }
    void cancelCallback() override { m_in.cancelCallback(); }
    void ignoreTypes(bool midiSysex, bool midiTime, bool midiSense) override
    {
        m_in.ignoreTypes(midiSysex, midiTime, midiSense);
    }

private:
    RtMidiIn m_in;
    const bool m_listsOwn;
    std::string m_openedName;
};

class RtMidiOutput : public MidiOutput
{
public:
    RtMidiOutput(RtMidi::Api api, const std::string& clientName)
        : m_out(api, clientName)
        , m_listsOwn(listsOwnPorts(m_out.getCurrentApi()))
    {
    }

    unsigned int getPortCount() override { return m_out.getPortCount(); }
    std::string getPortName(unsigned int port) override { return m_out.getPortName(port); }
    void openPort(unsigned int port, const std::string& portName) override
    {
        m_out.openPort(port, portName);
        m_openedName = m_out.getPortName(port);
    }
    void openVirtualPort(const std::string& portName) override { m_out.openVirtualPort(portName); }
    void closePort() override
    {
        m_out.closePort();
        m_openedName.clear();
    }
    bool isPortOpen() const override { return m_out.isPortOpen(); }
    bool isPortPresent() override { return isListed(m_out, m_openedName); }
    bool ownPortListed() const override { return m_listsOwn && m_out.isPortOpen(); }
    void sendMessage(const unsigned char* message, size_t size) override { m_out.sendMessage(message, size); }

private:
    RtMidiOut m_out;
    const bool m_listsOwn;
    std::string m_openedName;
};

} // namespace

MidiService* MidiService::current()
{
    // The acquire load pairs with the release store in setCurrent, so a thread that sees the
    // pointer also sees the service as it was set up before being installed.
    if (MidiService* installed = g_pInstalledService.load(std::memory_order_acquire))
        return installed;
    // Built on the first call that finds nothing installed, then shared by later ones; the
    // language makes this initialisation thread-safe.
    static RtMidiService s_defaultService;
    return &s_defaultService;
}

// Passing null brings the default back. Clients already created are not moved to the new service.
void MidiService::setCurrent(MidiService* service)
{
    g_pInstalledService.store(service, std::memory_order_release);
}

RtMidiService::RtMidiService(RtMidi::Api api) : m_api(api) {}

std::unique_ptr<MidiInput> RtMidiService::createInput(const std::string& clientName,
                                                      unsigned int queueSizeLimit)
{
    return std::make_unique<RtMidiInput>(m_api, clientName, queueSizeLimit);
}

std::unique_ptr<MidiOutput> RtMidiService::createOutput(const std::string& clientName)
{
    return std::make_unique<RtMidiOutput>(m_api, clientName);
}
