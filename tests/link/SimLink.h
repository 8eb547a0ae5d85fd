#pragma once

#include "CUSBConnect.h"
#include "SimController.h"
#include "VirtualMidiService.h"

#include <QByteArray>
#include <QCoreApplication>

#include <memory>
#include <string>
#include <vector>

// A connection wired to one simulated controller on an in-process MIDI
// service, installed as the current service for the fixture's life.
struct SimLink
{
    explicit SimLink(const std::string& deviceName = "ORVIK_1", SimModel model = SimModel::Orvik)
        : device(service, model, deviceName, "Sim Controller")
    {
        MidiService::setCurrent(&service);
        device.plug();
    }

    ~SimLink()
    {
        conn->close();
        device.unplug();
        MidiService::setCurrent(nullptr);
    }

    static int indexOf(const std::vector<std::string>& names, const std::string& name)
    {
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == name)
                return int(i);
        return -1;
    }

    // Output index << 16 | input index of the controller's port pair.
    unsigned portNumber() const
    {
        const int out = indexOf(service.destinationNames(), device.portName());
        const int in = indexOf(service.sourceNames(), device.portName());
        return unsigned(out) << 16 | unsigned(in);
    }

    bool open() { return conn->open(portNumber(), true); }

    // Lets the service deliver what the controller sent on its own.
    void settle() { service.waitIdle(); }

    VirtualMidiService service;
    SimController device;
    std::unique_ptr<CUSBConnect> conn = std::make_unique<CUSBConnect>();
};

inline QByteArray hexBytes(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

inline QByteArray bytesOf(const unsigned char* data, unsigned n)
{
    return QByteArray(reinterpret_cast<const char*>(data), int(n));
}

inline QByteArray patternBytes(int n, int seed)
{
    QByteArray bytes(n, '\0');
    for (int i = 0; i < n; ++i)
        bytes[i] = char((i * 7 + seed * 13 + (i >> 8)) & 0xFF);
    return bytes;
}
