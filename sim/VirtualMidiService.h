#pragma once

// An in-process MIDI service for tests and the simulator build.
//
// It behaves like a host service without hardware: ports exist only while some
// client holds a virtual port open. An output client lists the virtual input
// ports of the other clients (destinations), an input client the virtual output
// ports (sources), each in creation order, by the name given to openVirtualPort.
// A client's opened port stays open when its owner closes it, as on a host
// whose device was unplugged; isPortPresent() then says it has gone.
// Messages travel through a queue and reach the receiving callback on the
// service's own dispatcher thread, never inside sendMessage. Like a fresh
// RtMidiIn, an input ignores SysEx, timing and active sensing until told
// otherwise with ignoreTypes.
//
// Clients keep a plain pointer to the service: it must outlive them.

#include "MidiService.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

template <typename Interface>
class VirtualMidiClient;
class VirtualMidiInput;
class VirtualMidiOutput;

class VirtualMidiService : public MidiService
{
public:
    // Calls that failOn() can make throw RtMidiError.
    enum class Call
    {
        CreateClient,  // createInput / createOutput
        PortCount,     // getPortCount of any client
        PortName,      // getPortName of any client
        OpenPort,      // openPort and openVirtualPort
    };

    VirtualMidiService();
    ~VirtualMidiService() override;

    VirtualMidiService(const VirtualMidiService&) = delete;
    VirtualMidiService& operator=(const VirtualMidiService&) = delete;

    std::unique_ptr<MidiInput> createInput(const std::string& clientName,
                                           unsigned int queueSizeLimit) override;
    std::unique_ptr<MidiOutput> createOutput(const std::string& clientName) override;

    // The next calls of the given kind throw: `skip` calls pass first, then
    // `times` calls throw RtMidiError(message, DRIVER_ERROR). Each rule counts
    // only its own kind, so a watcher thread that merely counts ports does not
    // use up a rule meant for port names.
    void failOn(Call call, unsigned skip = 0, unsigned times = 1,
                const std::string& message = "VirtualMidiService: simulated driver failure");
    void clearFailures();

    // Ports as the host lists them right now.
    std::vector<std::string> sourceNames() const;       // what input clients list
    std::vector<std::string> destinationNames() const;  // what output clients list

    // Waits until every message sent so far has been delivered (or dropped).
    // False when that did not happen within the time, which is generous for
    // tests on a loaded machine. Not for use in a callback.
    bool waitIdle(int timeoutMs = 30000) const;

    // Number of messages handed to callbacks since the service was made.
    std::uint64_t deliveredCount() const;

    std::thread::id dispatcherThreadId() const { return m_dispatcher.get_id(); }

private:
    template <typename Interface>
    friend class VirtualMidiClient;
    friend class VirtualMidiInput;
    friend class VirtualMidiOutput;

    enum class PortKind { Source, Destination };

    struct Port
    {
        std::uint64_t id;
        std::string name;
        PortKind kind;
        const void* owner;  // the client that opened it
    };

    struct Failure
    {
        Call call;
        unsigned skip;
        unsigned times;
        std::string message;
    };

    struct Envelope
    {
        std::uint64_t destinationId;  // set when the sender opened a destination
        std::uint64_t sourceId;       // set when the sender owns a virtual source
        std::vector<unsigned char> bytes;
    };

    void checkFailure(Call call);
    std::vector<std::string> portNames(PortKind kind) const;

    // All below are called with m_mutex held.
    void checkFailureLocked(Call call);
    std::vector<const Port*> listLocked(PortKind kind, const void* viewer) const;
    std::uint64_t addPortLocked(const std::string& name, PortKind kind, const void* owner);
    void removePortLocked(std::uint64_t id);
    bool hasPortLocked(std::uint64_t id) const;

    void enqueue(Envelope envelope);
    void dispatchLoop();

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_wake;   // new work or stop
    mutable std::condition_variable m_idle;   // queue drained
    std::deque<Envelope> m_queue;
    bool m_delivering = false;
    bool m_stop = false;
    std::uint64_t m_nextPortId = 1;
    std::uint64_t m_delivered = 0;
    std::vector<Port> m_ports;                 // creation order
    std::vector<VirtualMidiInput*> m_inputs;   // live input clients
    std::vector<Failure> m_failures;

    // An input that closes, cancels its callback or dies waits here for a
    // delivery batch in progress, so no callback runs into a client that has
    // gone. Not from the dispatcher itself: a callback may close its own port.
    void waitForDeliveryLocked(std::unique_lock<std::mutex>& lock);
    std::condition_variable m_batchDone;
    std::uint64_t m_batch = 0;  // number of the batch delivered last or now

    std::thread m_dispatcher;
};
