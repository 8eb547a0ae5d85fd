/*
 * Routes MIDI messages between clients in one process, with a single mutex guarding ports, queue,
 * failure rules and client state. An output's sendMessage puts an envelope with port ids on the
 * queue; the dispatcher thread takes it, picks the matching inputs under the lock and runs their
 * callbacks without it. Methods ending in Locked expect the caller to hold the mutex, which is not
 * recursive. An input that closes, cancels or dies first changes its state and then waits for the
 * batch in progress, so its callback is not running once the call returns.
 */
#include "VirtualMidiService.h"

#include "CountedRules.h"

#include <algorithm>
#include <chrono>

// The clients' state lives in these objects but is guarded by the service's
// mutex, since the dispatcher reads it while routing.

// What input and output clients share: they list the ports of one kind, open
// one of them or offer a virtual port of the other kind, and close. Closing
// and the client's own life stay with each class, as only an input has to wait
// for deliveries in progress.
template <typename Interface>
class VirtualMidiClient : public Interface
{
public:
    unsigned int getPortCount() override
    {
        // The list is built anew on each call, so an index is good only until a port comes or
        // goes. With ports A and B, B is number 1, and becomes number 0 once A is removed.
        std::lock_guard<std::mutex> lock(m_service.m_mutex);
        m_service.checkFailureLocked(VirtualMidiService::Call::PortCount);
        return static_cast<unsigned>(m_service.listLocked(m_listed, this).size());
    }

    std::string getPortName(unsigned int port) override
    {
        std::lock_guard<std::mutex> lock(m_service.m_mutex);
        m_service.checkFailureLocked(VirtualMidiService::Call::PortName);
        const auto ports = m_service.listLocked(m_listed, this);
        // RtMidi only warns about a bad index and returns an empty name.
        return port < ports.size() ? ports[port]->name : std::string();
    }

    void openPort(unsigned int port, const std::string&) override
    {
        std::lock_guard<std::mutex> lock(m_service.m_mutex);
        // Comes before the check of m_open, so a failure rule also throws on a client that is
        // already open. The throw leaves the client's state as it was.
        m_service.checkFailureLocked(VirtualMidiService::Call::OpenPort);
        if (m_open)
            return;  // RtMidi warns and keeps the open port
        const auto ports = m_service.listLocked(m_listed, this);
        if (ports.empty())
            throw RtMidiError(m_errorPrefix + m_noPortsText, RtMidiError::NO_DEVICES_FOUND);
        if (port >= ports.size())
            throw RtMidiError(m_errorPrefix + "the 'portNumber' argument (" + std::to_string(port)
                                  + ") is invalid.",
                              RtMidiError::INVALID_PARAMETER);
        // Keeps the id, not the index: the connection stays with this port when others come or go,
        // and does not pass to a new port of the same name.
        m_openedId = ports[port]->id;
        m_open = true;
    }

    void openVirtualPort(const std::string& portName) override
    {
        std::lock_guard<std::mutex> lock(m_service.m_mutex);
        m_service.checkFailureLocked(VirtualMidiService::Call::OpenPort);
        if (m_open)
            return;
        // As openPort and this method both return early when m_open is set, at most one of
        // m_openedId and m_virtualId is nonzero.
        m_virtualId = m_service.addPortLocked(portName, m_offered, this);
        m_open = true;
    }

    bool isPortOpen() const override
    {
        std::lock_guard<std::mutex> lock(m_service.m_mutex);
        return m_open;
    }

    bool isPortPresent() override
    {
        std::lock_guard<std::mutex> lock(m_service.m_mutex);
        // Zero means no foreign port is opened, so a closed client and one with only its own
        // virtual port both report true.
        return !m_openedId || m_service.hasPortLocked(m_openedId);
    }

protected:
    using Kind = VirtualMidiService::PortKind;

    // `listed`: the kind of port the client opens; its own virtual port is of
    // the other kind. `errorPrefix` and `noPortsText` make openPort's errors.
    VirtualMidiClient(VirtualMidiService& service, Kind listed, const char* errorPrefix,
                      const char* noPortsText)
        : m_service(service)
        , m_listed(listed)
        , m_offered(listed == Kind::Source ? Kind::Destination : Kind::Source)
        , m_errorPrefix(errorPrefix)
        , m_noPortsText(noPortsText)
    {
    }

    // Needs the service's mutex. Connected clients are not told: they keep their m_openedId, and
    // isPortPresent turns false for them because the id is gone from the port list.
    void closeLocked()
    {
        if (m_virtualId)
            m_service.removePortLocked(m_virtualId);
        m_virtualId = 0;
        m_openedId = 0;
        m_open = false;
    }

    VirtualMidiService& m_service;
    bool m_open = false;
    std::uint64_t m_openedId = 0;   // the other client's port opened with openPort
    std::uint64_t m_virtualId = 0;  // own port from openVirtualPort

private:
    const Kind m_listed;
    // Derived from m_listed: an input lists sources and offers a destination, an output lists
    // destinations and offers a source.
    const Kind m_offered;
    const std::string m_errorPrefix;
    // Kept as a bare pointer, so the text must outlive the client. Both subclasses pass string
    // literals.
    const char* const m_noPortsText;
};

class VirtualMidiInput : public VirtualMidiClient<MidiInput>
{
public:
    explicit VirtualMidiInput(VirtualMidiService& service)
        : VirtualMidiClient(service, Kind::Source, "VirtualMidiInput::openPort: ",
                            "no MIDI input sources found!")
    {
        std::lock_guard<std::mutex> lock(m_service.m_mutex);
        m_service.m_inputs.push_back(this);
    }

    ~VirtualMidiInput() override
    {
        std::unique_lock<std::mutex> lock(m_service.m_mutex);
        // Closing and leaving m_inputs come before the wait, so a batch routed while the wait has
        // released the mutex can no longer pick this input.
        closeLocked();
        auto& inputs = m_service.m_inputs;
        inputs.erase(std::remove(inputs.begin(), inputs.end(), this), inputs.end());
        m_service.waitForDeliveryLocked(lock);
    }

    void closePort() override
    {
        std::unique_lock<std::mutex> lock(m_service.m_mutex);
        // The callback and its user data stay set, so a port opened later on the same client
        // delivers to them again.
        closeLocked();
        m_service.waitForDeliveryLocked(lock);
    }

    void setCallback(Callback callback, void* userData) override
    {
        std::lock_guard<std::mutex> lock(m_service.m_mutex);
        // A new callback is taken only after cancelCallback has cleared the old one.
        if (m_callback)
            return;  // RtMidi warns and keeps the first callback
        m_callback = callback;
        m_userData = userData;
    }

    void cancelCallback() override
    {
        std::unique_lock<std::mutex> lock(m_service.m_mutex);
        m_callback = nullptr;
        m_userData = nullptr;
        // Once this returns on a thread other than the dispatcher, the old callback is no longer
        // running and its user data may be freed.
        m_service.waitForDeliveryLocked(lock);
    }

    void ignoreTypes(bool midiSysex, bool midiTime, bool midiSense) override
    {
        std::lock_guard<std::mutex> lock(m_service.m_mutex);
        m_ignoreSysex = midiSysex;
        m_ignoreTime = midiTime;
        m_ignoreSense = midiSense;
    }

private:
    friend class VirtualMidiService;

    // Looks at the first byte only. With the defaults, a note-on (0x90) passes while a clock byte
    // (0xF8) is dropped.
    bool ignoresLocked(unsigned char status) const
    {
        if (status == 0xF0)
            return m_ignoreSysex;
        if (status == 0xF1 || status == 0xF8)
            return m_ignoreTime;
        if (status == 0xFE)
            return m_ignoreSense;
        return false;
    }

    Callback m_callback = nullptr;
    void* m_userData = nullptr;
    bool m_ignoreSysex = true;  // RtMidiIn's defaults
    bool m_ignoreTime = true;
    bool m_ignoreSense = true;
    // False until the first message is routed here, which therefore gets a delta time of 0.
    // Closing the port does not reset it, so the next delta spans the closed time.
    bool m_received = false;
    std::chrono::steady_clock::time_point m_lastReceived;
};

class VirtualMidiOutput : public VirtualMidiClient<MidiOutput>
{
public:
    explicit VirtualMidiOutput(VirtualMidiService& service)
        : VirtualMidiClient(service, Kind::Destination, "VirtualMidiOutput::openPort: ",
                            "no MIDI output destinations found!")
    {
    }

    ~VirtualMidiOutput() override
    {
        std::lock_guard<std::mutex> lock(m_service.m_mutex);
        closeLocked();
    }

    void closePort() override
    {
        std::lock_guard<std::mutex> lock(m_service.m_mutex);
        closeLocked();
    }

    void sendMessage(const unsigned char* message, size_t size) override
    {
        // The dispatcher reads the first byte of each envelope without a check, so empty messages
        // must stop here.
        if (!message || size == 0)
            return;
        VirtualMidiService::Envelope envelope;
        {
            // The ids are copied at send time, and the lock is released before enqueue, which
            // takes the same mutex itself.
            std::lock_guard<std::mutex> lock(m_service.m_mutex);
            if (!m_open)
                return;
            envelope.destinationId = m_openedId;
            envelope.sourceId = m_virtualId;
        }
        envelope.bytes.assign(message, message + size);
        m_service.enqueue(std::move(envelope));
    }
};

VirtualMidiService::VirtualMidiService()
{
    // Started in the constructor's body, when all members the loop uses have been initialised.
    m_dispatcher = std::thread([this] { dispatchLoop(); });
}

VirtualMidiService::~VirtualMidiService()
{
    {
        // The flag is set under the mutex, so the dispatcher cannot miss it between testing its
        // condition and going to sleep. Messages still queued are dropped, and join waits for a
        // batch already being delivered.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
        m_queue.clear();
    }
    m_wake.notify_all();
    m_idle.notify_all();
    m_dispatcher.join();
}

std::unique_ptr<MidiInput> VirtualMidiService::createInput(const std::string&, unsigned int)
{
    // Checked before the client is made, so a simulated failure leaves nothing registered.
    // checkFailure has released the mutex by the time the input's constructor locks it.
    checkFailure(Call::CreateClient);
    return std::make_unique<VirtualMidiInput>(*this);
}

std::unique_ptr<MidiOutput> VirtualMidiService::createOutput(const std::string&)
{
    checkFailure(Call::CreateClient);
    return std::make_unique<VirtualMidiOutput>(*this);
}

void VirtualMidiService::failOn(Call call, unsigned skip, unsigned times, const std::string& message)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failures.push_back({call, skip, times, message});
}

void VirtualMidiService::clearFailures()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failures.clear();
}

std::vector<std::string> VirtualMidiService::sourceNames() const
{
    return portNames(PortKind::Source);
}

std::vector<std::string> VirtualMidiService::destinationNames() const
{
    return portNames(PortKind::Destination);
}

std::vector<std::string> VirtualMidiService::portNames(PortKind kind) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> names;
    // No client has a null address, so passing null as viewer leaves out no port.
    for (const Port* port : listLocked(kind, nullptr))
        names.push_back(port->name);
    return names;
}

bool VirtualMidiService::waitIdle(int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // A message that no input wanted counts as done too, as it leaves the queue like the others.
    // The check of m_delivering covers the batch that has left the queue but is still in its
    // callbacks.
    return m_idle.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [this] { return m_stop || (m_queue.empty() && !m_delivering); });
}

std::uint64_t VirtualMidiService::deliveredCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_delivered;
}

void VirtualMidiService::checkFailure(Call call)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    checkFailureLocked(call);
}

void VirtualMidiService::checkFailureLocked(Call call)
{
    bool fail = false;
    std::string message;  // a copy: the rule goes when used up
    takeDueRules(
        m_failures, [call](const Failure& failure) { return failure.call == call; },
        [&](const Failure& failure) {
            fail = true;
            message = failure.message;
            return true;
        });
    // Thrown only after takeDueRules has returned. The caller's lock guard releases the mutex as
    // the exception passes.
    if (fail)
        throw RtMidiError(message, RtMidiError::DRIVER_ERROR);
}

// The pointers lead into m_ports and hold only while the mutex stays locked, as adding or removing
// a port may move the elements.
std::vector<const VirtualMidiService::Port*> VirtualMidiService::listLocked(PortKind kind,
                                                                            const void* viewer) const
{
    std::vector<const Port*> list;
    for (const Port& port : m_ports) {
        if (port.kind == kind && port.owner != viewer)
            list.push_back(&port);
    }
    return list;
}

std::uint64_t VirtualMidiService::addPortLocked(const std::string& name, PortKind kind, const void* owner)
{
    // Ids start at 1 and are not reused, so 0 can stand for no port and an old id cannot match a
    // newer port.
    const std::uint64_t id = m_nextPortId++;
    m_ports.push_back({id, name, kind, owner});
    return id;
}

bool VirtualMidiService::hasPortLocked(std::uint64_t id) const
{
    return std::any_of(m_ports.begin(), m_ports.end(), [id](const Port& port) { return port.id == id; });
}

void VirtualMidiService::removePortLocked(std::uint64_t id)
{
    m_ports.erase(std::remove_if(m_ports.begin(), m_ports.end(),
                                 [id](const Port& port) { return port.id == id; }),
                  m_ports.end());
}

void VirtualMidiService::enqueue(Envelope envelope)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // After stop nobody would take the message off the queue, so it is dropped silently.
        if (m_stop)
            return;
        m_queue.push_back(std::move(envelope));
    }
    m_wake.notify_one();
}

void VirtualMidiService::waitForDeliveryLocked(std::unique_lock<std::mutex>& lock)
{
    // On the dispatcher thread the batch in progress is the caller's own, and waiting for it would
    // never end.
    if (!m_delivering || std::this_thread::get_id() == m_dispatcher.get_id())
        return;
    // The batch number tells this batch from the next. If batch 7 ends and batch 8 starts before
    // the waiter gets the mutex, m_delivering is true again, but 8 differs from 7 and the wait
    // ends.
    const std::uint64_t batch = m_batch;
    m_batchDone.wait(lock, [&] { return !m_delivering || m_batch != batch; });
}

void VirtualMidiService::dispatchLoop()
{
    struct Target
    {
        const VirtualMidiInput* input;
        MidiInput::Callback callback;
        void* userData;
        double deltaTime;
    };

    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        if (m_stop)
            return;
        const Envelope envelope = std::move(m_queue.front());
        m_queue.pop_front();

        // Route under the lock: an input that closes after this waits for the
        // batch, one that closed before is not in it.
        const auto now = std::chrono::steady_clock::now();
        std::vector<Target> targets;
        // An input matches in two ways: it owns the destination the sender opened, or it opened
        // the source the sender owns. The nonzero tests keep two unset ids from matching each
        // other. A source closed since sending fails hasPortLocked, so its queued messages are
        // dropped.
        for (VirtualMidiInput* input : m_inputs) {
            const bool addressed =
                (envelope.destinationId && input->m_virtualId == envelope.destinationId)
                || (envelope.sourceId && input->m_openedId == envelope.sourceId
                    && hasPortLocked(envelope.sourceId));
            if (!addressed || !input->m_open || !input->m_callback
                || input->ignoresLocked(envelope.bytes.front()))
                continue;
            const double delta = input->m_received
                ? std::chrono::duration<double>(now - input->m_lastReceived).count()
                : 0.0;
            // Only messages that pass the filters set the time, so the delta runs from the last
            // message picked for this input, in seconds.
            input->m_received = true;
            input->m_lastReceived = now;
            targets.push_back({input, input->m_callback, input->m_userData, delta});
        }
        ++m_batch;
        m_delivering = true;
        // Callbacks run unlocked, so they may send messages or close ports, which both take the
        // mutex.
        lock.unlock();

        std::uint64_t delivered = 0;
        for (const Target& target : targets) {
            // A lone target needs no check, as no earlier callback ran in this batch and other
            // threads wait for it when closing.
            if (targets.size() > 1) {
                // An earlier callback of this batch may have closed this input.
                std::lock_guard<std::mutex> check(m_mutex);
                // The input may already be destroyed, so its address is looked up in m_inputs
                // before anything is read through it.
                const bool live = std::find(m_inputs.begin(), m_inputs.end(), target.input) != m_inputs.end()
                    && target.input->m_callback == target.callback && target.input->m_open;
                if (!live)
                    continue;
            }
            // Each callback gets its own copy, as it may change the message.
            std::vector<unsigned char> message = envelope.bytes;
            target.callback(target.deltaTime, &message, target.userData);
            // Counts callbacks, so one message that reaches two inputs adds 2.
            ++delivered;
        }

        lock.lock();
        m_delivered += delivered;
        m_delivering = false;
        m_batchDone.notify_all();
        if (m_queue.empty())
            m_idle.notify_all();
    }
}
