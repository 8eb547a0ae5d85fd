/*
 * Both classes own the client they wrap and hand each call to it with the arguments unchanged,
 * returning its answer as it comes. They add no state, locking or checks of their own, so
 * threading and error behaviour are those of the wrapped client. Wrappers can be nested, since
 * each one is itself a MidiInput or MidiOutput.
 */
#pragma once

// MIDI clients that pass every call on to another client; a test or the
// benchmark derives from them and overrides only the calls it watches.

#include "MidiService.h"

#include <memory>
#include <string>
#include <utility>

class ForwardingMidiInput : public MidiInput
{
public:
    // Takes ownership of inner, which must not be null: the calls below use it unchecked.
    explicit ForwardingMidiInput(std::unique_ptr<MidiInput> inner) : m_inner(std::move(inner)) {}

    unsigned int getPortCount() override { return m_inner->getPortCount(); }
    std::string getPortName(unsigned int port) override { return m_inner->getPortName(port); }
    void openPort(unsigned int port, const std::string& portName) override { m_inner->openPort(port, portName); }
    void openVirtualPort(const std::string& portName) override { m_inner->openVirtualPort(portName); }
    void closePort() override { m_inner->closePort(); }
    bool isPortOpen() const override { return m_inner->isPortOpen(); }
    bool isPortPresent() override { return m_inner->isPortPresent(); }
    bool ownPortListed() const override { return m_inner->ownPortListed(); }
    // The callback goes to the inner client itself, so incoming messages reach it without passing
    // through this class. A subclass that wants to see them has to override this and register a
    // callback of its own.
    void setCallback(Callback callback, void* userData) override { m_inner->setCallback(callback, userData); }
    void cancelCallback() override { m_inner->cancelCallback(); }
    void ignoreTypes(bool midiSysex, bool midiTime, bool midiSense) override
    {
        m_inner->ignoreTypes(midiSysex, midiTime, midiSense);
    }

protected:
    // Protected so that an override can still reach the real client after noting the call.
    std::unique_ptr<MidiInput> m_inner;
};

class ForwardingMidiOutput : public MidiOutput
{
public:
    explicit ForwardingMidiOutput(std::unique_ptr<MidiOutput> inner) : m_inner(std::move(inner)) {}

    unsigned int getPortCount() override { return m_inner->getPortCount(); }
    std::string getPortName(unsigned int port) override { return m_inner->getPortName(port); }
    void openPort(unsigned int port, const std::string& portName) override { m_inner->openPort(port, portName); }
    void openVirtualPort(const std::string& portName) override { m_inner->openVirtualPort(portName); }
    void closePort() override { m_inner->closePort(); }
    bool isPortOpen() const override { return m_inner->isPortOpen(); }
    bool isPortPresent() override { return m_inner->isPortPresent(); }
    bool ownPortListed() const override { return m_inner->ownPortListed(); }
    void sendMessage(const unsigned char* message, size_t size) override { m_inner->sendMessage(message, size); }

protected:
    std::unique_ptr<MidiOutput> m_inner;
};
