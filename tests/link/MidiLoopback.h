#pragma once

#include "SimLink.h"
#include "VirtualMidiService.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Bare ports on an in-process MIDI service: destinations "Dest 0" .. that
// record every message, and sources "Src 0" .. to send from, so a test sees
// exactly what goes over the wire. Installed as the current service.
class MidiLoopback
{
public:
    explicit MidiLoopback(int ports = 4)
    {
        MidiService::setCurrent(&service);
        for (int i = 0; i < ports; ++i) {
            auto sink = std::make_unique<Sink>();
            sink->owner = this;
            sink->index = i;
            sink->input = service.createInput("Loopback In", 100);
            sink->input->ignoreTypes(false, false, false);
            sink->input->setCallback(&MidiLoopback::received, sink.get());
            sink->input->openVirtualPort(destName(i));
            m_sinks.push_back(std::move(sink));

            auto source = service.createOutput("Loopback Out");
            source->openVirtualPort(srcName(i));
            m_sources.push_back(std::move(source));
        }
    }

    ~MidiLoopback()
    {
        m_sinks.clear();
        m_sources.clear();
        MidiService::setCurrent(nullptr);
    }

    static std::string destName(int i) { return "Dest " + std::to_string(i); }
    static std::string srcName(int i) { return "Src " + std::to_string(i); }

    // Port indices as a client of the service lists them.
    unsigned outIndex(int dest) const { return unsigned(SimLink::indexOf(service.destinationNames(), destName(dest))); }
    unsigned inIndex(int src) const { return unsigned(SimLink::indexOf(service.sourceNames(), srcName(src))); }

    // The port goes from the host, as when its device is unplugged. Safe from
    // another thread while the test's own thread waits in a read.
    void removeDest(int dest) { m_sinks[size_t(dest)]->input.reset(); }
    void removeSource(int src) { m_sources[size_t(src)].reset(); }

    void send(int src, const QByteArray& message)
    {
        m_sources[size_t(src)]->sendMessage(reinterpret_cast<const unsigned char*>(message.constData()),
                                            size_t(message.size()));
        service.waitIdle();
    }

    std::vector<QByteArray> captured(int dest)
    {
        service.waitIdle();
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_captured[size_t(dest)];
    }

    VirtualMidiService service;

private:
    struct Sink
    {
        MidiLoopback* owner = nullptr;
        int index = 0;
        std::unique_ptr<MidiInput> input;
    };

    static void received(double, std::vector<unsigned char>* message, void* userData)
    {
        auto* sink = static_cast<Sink*>(userData);
        std::lock_guard<std::mutex> lock(sink->owner->m_mutex);
        auto& list = sink->owner->m_captured;
        if (list.size() <= size_t(sink->index))
            list.resize(size_t(sink->index) + 1);
        list[size_t(sink->index)].push_back(
            QByteArray(reinterpret_cast<const char*>(message->data()), int(message->size())));
    }

    std::mutex m_mutex;
    std::vector<std::vector<QByteArray>> m_captured = std::vector<std::vector<QByteArray>>(16);
    std::vector<std::unique_ptr<Sink>> m_sinks;
    std::vector<std::unique_ptr<MidiOutput>> m_sources;
};
