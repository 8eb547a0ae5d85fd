#pragma once

// The one seam between the device link and the host's MIDI service.
// The shipped program always uses RtMidiService on RtMidi's default API;
// tests and the simulator build install a virtual service instead.
// Errors are reported by throwing RtMidiError, exactly as RtMidi does.

#include <RtMidi.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class MidiInput
{
public:
    using Callback = RtMidiIn::RtMidiCallback;

    virtual ~MidiInput() = default;
    virtual unsigned int getPortCount() = 0;
    virtual std::string getPortName(unsigned int port) = 0;
    virtual void openPort(unsigned int port, const std::string& portName) = 0;
    virtual void openVirtualPort(const std::string& portName) = 0;
    virtual void closePort() = 0;
    virtual bool isPortOpen() const = 0;
    // False once the port opened with openPort has gone from the host's
    // list (its device vanished); true while it is listed or none was opened.
    virtual bool isPortPresent() = 0;
    // True while the port opened with openPort shows in the host's lists of
    // the other direction as a port of this program: ALSA and JACK make the
    // client a port of its own to reach the one opened. False while none is
    // open, and on a host that lists no such port.
    virtual bool ownPortListed() const { return false; }
    virtual void setCallback(Callback callback, void* userData) = 0;
    virtual void cancelCallback() = 0;
    virtual void ignoreTypes(bool midiSysex, bool midiTime, bool midiSense) = 0;
};

class MidiOutput
{
public:
    virtual ~MidiOutput() = default;
    virtual unsigned int getPortCount() = 0;
    virtual std::string getPortName(unsigned int port) = 0;
    virtual void openPort(unsigned int port, const std::string& portName) = 0;
    virtual void openVirtualPort(const std::string& portName) = 0;
    virtual void closePort() = 0;
    virtual bool isPortOpen() const = 0;
    // As MidiInput::isPortPresent.
    virtual bool isPortPresent() = 0;
    // As MidiInput::ownPortListed.
    virtual bool ownPortListed() const { return false; }
    virtual void sendMessage(const unsigned char* message, size_t size) = 0;
};

class MidiService
{
public:
    virtual ~MidiService() = default;

    // Both may throw RtMidiError, like the RtMidi constructors.
    virtual std::unique_ptr<MidiInput> createInput(const std::string& clientName,
                                                   unsigned int queueSizeLimit) = 0;
    virtual std::unique_ptr<MidiOutput> createOutput(const std::string& clientName) = 0;

    // The service in use: the RtMidi one on the default API unless a program
    // installed another. The installed service is not owned and must outlive
    // every client made from it.
    static MidiService* current();
    static void setCurrent(MidiService* service);
};

// Whether a client lists a port named name, given the client's port count and
// the name at an index. A host walks its list afresh for every count and every
// name, so a walk by index skips a port whose index shifted when another
// before it left meanwhile. A name seen is there; a port is taken for gone
// only when it is missing from a steady list: the count held across the walk,
// no index came back empty, no name came twice (the host names ports
// uniquely), and the next walks, begun after pauses of other lengths, read
// the same names. When the list keeps changing the port is not known to be
// gone: true.
bool isPortListed(const std::function<unsigned int()>& count,
                  const std::function<std::string(unsigned int)>& nameAt, const std::string& name);

class RtMidiService : public MidiService
{
public:
    explicit RtMidiService(RtMidi::Api api = RtMidi::UNSPECIFIED);

    std::unique_ptr<MidiInput> createInput(const std::string& clientName,
                                           unsigned int queueSizeLimit) override;
    std::unique_ptr<MidiOutput> createOutput(const std::string& clientName) override;

    RtMidi::Api api() const { return m_api; }

private:
    RtMidi::Api m_api;
};
