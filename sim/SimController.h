#pragma once

// A simulated controller: the device side of the SysEx settings protocol.
//
// It is written only against the MIDI seam, so it runs on VirtualMidiService
// as well as on real ports (RtMidiService virtual ports). plug() opens a
// virtual input and a virtual output under the same port name, so discovery
// pairs them; unplug() destroys both clients, so the ports vanish on any API.
//
// The input callback only copies each message into a queue; the controller's
// own thread unpacks the request, applies it to the settings memory, logs it
// and sends the reply. Replies therefore never come from inside the
// requester's send, and a delayed reply holds up neither the MIDI service nor
// a real-time callback thread.
//
// Each region (global, user) has a working memory that reads and writes use
// and a persisted memory; a save (a write of length 0) to either region copies
// every region's working memory to its persisted one.
// Plugging in powers the device up: working memory starts as the persisted one.

#include "MidiService.h"

#include <QByteArray>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

enum class SimModel
{
    Orvik,       // 25-key keyboard: 20-byte global, 8 x 474-byte user block
    OrvikMini,   // mini keyboard: 16-byte global, 93-byte user block
    OrvikII,     // second generation: 20-byte global, 8 x 392-byte user block
    TarsaMixer,  // mixer: 1-byte global (current preset), 11 x 3,141-byte user block
};

class SimController
{
public:
    enum Region : int { RegionGlobal = 4, RegionUser = 5 };

    enum PacketType : int
    {
        PacketAck = 0x00,
        PacketQuery = 0x11,
        PacketErase = 0x21,
        PacketWrite = 0x22,
        PacketRead = 0x23,
        PacketChecksum = 0x24,
        PacketDeviceRequest = 0x30,
    };

    // What a request is, for the log and for choosing where a fault applies.
    enum class RequestKind { Any, Query, Read, Write, Save, Erase, Checksum, Other };

    // How the reply to a chosen request goes wrong. The request's effect on the
    // memory happens all the same, except with AckStatus1 (a refused request
    // changes nothing).
    enum class Fault
    {
        None,
        NoReply,
        BadChecksum,     // checksum byte flipped
        WrongType,       // packet type byte + 1 (a name reply comes back as 0x12)
        TooShort,        // reply cut to FaultRule::value bytes (0: all but the last)
        WrongRegion,     // echo of the region changed (read and checksum replies)
        WrongAddress,    // echo of the address + 1 (read and checksum replies)
        WrongLength,     // echo of the data length + 1, data unchanged (read and checksum replies)
        BadLengthField,  // packet length field one more than the payload
        AckStatus1,      // acknowledgement 00 59 00 01 00 00 01 FE in place of the reply
        Delay,           // the right reply, FaultRule::value ms late
    };

    struct FaultRule
    {
        Fault fault = Fault::None;
        RequestKind on = RequestKind::Any;
        unsigned skip = 0;   // matching requests that pass unharmed first
        unsigned times = 1;  // matching requests hit after that; 0 = every one from then on
        unsigned value = 0;  // Delay: milliseconds; TooShort: bytes to send
    };

    struct Request
    {
        RequestKind kind = RequestKind::Other;
        int type = -1;            // packet type byte; -1 when the message held no packet
        bool wellFormed = false;  // header, length field and checksum all right
        int region = -1;
        unsigned address = 0;
        unsigned length = 0;      // data length field (of a read, write or checksum)
        QByteArray data;          // the data of a write
        QByteArray packet;        // the whole request, unpacked
        Fault fault = Fault::None;  // the fault its reply got
    };

    SimController(MidiService& service, SimModel model, const std::string& deviceName,
                  const std::string& portName = std::string());
    ~SimController();

    SimController(const SimController&) = delete;
    SimController& operator=(const SimController&) = delete;

    SimModel model() const { return m_model; }
    std::string portName() const { return m_portName; }
    std::string deviceName() const;
    // The 16 name bytes are the name zero-padded (cut at 16); the 11 bytes after
    // them in the name reply hold the version text, zero-padded.
    void setDeviceName(const std::string& name);
    void setVersion(const std::string& version);

    // Opens the two virtual ports; false when the service refused (the error
    // text is kept in lastError()). unplug() is harmless when not plugged.
    bool plug();
    void unplug();
    bool isPlugged() const;
    std::string lastError() const;

    static unsigned regionSize(SimModel model, int region);
    unsigned regionSize(int region) const { return regionSize(m_model, region); }

    // Working memory of a region (what reads see) and its persisted copy.
    QByteArray memory(int region) const;
    QByteArray persistedMemory(int region) const;
    // Loads bytes at `offset` into both working and persisted memory, as the
    // device's content; bytes past the region's end are dropped.
    void setMemory(int region, const QByteArray& bytes, unsigned offset = 0);

    // Faults, each used up after its hits. Rules are looked at in order; the
    // first that hits a request decides its fault.
    void addFault(const FaultRule& rule);
    void addFault(Fault fault, RequestKind on = RequestKind::Any, unsigned skip = 0,
                  unsigned value = 0);
    void clearFaults();
    // Latency of every reply, 0 by default.
    void setReplyDelay(unsigned ms);
    // Wire time at a rate of bytesPerSecond (0, the default: none; USB-MIDI at
    // full speed moves about 1,000,000): a request is handled once its bytes
    // have had the time to arrive, and a reply is sent once its bytes have had
    // the time to leave, after the latency. Messages of the device's own
    // (sendRaw and the like) take none.
    void setWireRate(unsigned bytesPerSecond);
    // The wire time spent on requests and replies so far, in microseconds.
    double wireTimeUs() const;

    // Every SysEx message received, in order.
    std::vector<Request> requests() const;
    std::size_t requestCount() const;
    void clearRequests();
    // Waits until at least `count` requests were handled (replies sent); the
    // time-out is generous, for tests on a loaded machine.
    bool waitForRequests(std::size_t count, int timeoutMs = 30000) const;

    // Messages of the device's own, sent from the caller's thread.
    bool sendRaw(const QByteArray& message);
    bool sendNoteOn(int channel, int note, int velocity);
    bool sendNoteOff(int channel, int note, int velocity = 0);
    bool sendControlChange(int channel, int controller, int value);
    bool sendPacket(const QByteArray& packet);  // framed and packed 8-to-7
    bool sendDeviceRequest(int region, unsigned address, unsigned length);

    // The wire format, shared with tests that talk to the controller by hand.
    // makePacket frames a payload: 00 59, type, 24-bit length, payload, checksum.
    static QByteArray makePacket(int type, const QByteArray& payload);
    static QByteArray packSysex(const QByteArray& bytes);       // F0, 7-bit data, F7
    static QByteArray unpackSysex(const QByteArray& message);   // inverse; strips F0/F7

private:
    struct RegionMemory
    {
        QByteArray working;
        QByteArray persisted;
    };

    static void inputCallback(double timeStamp, std::vector<unsigned char>* message, void* userData);
    void workerLoop();
    void handle(const QByteArray& message);
    Request parse(const QByteArray& message) const;
    Fault takeFault(RequestKind kind, unsigned* value);
    QByteArray answer(Request& request, Fault fault, unsigned value);
    bool send(const QByteArray& message);

    MidiService& m_service;
    const SimModel m_model;
    const std::string m_portName;

    mutable std::mutex m_mutex;  // name, memory, faults, log, queue
    std::condition_variable m_wake;
    mutable std::condition_variable m_handled;
    std::string m_deviceName;
    std::string m_version;
    std::string m_lastError;
    std::map<int, RegionMemory> m_regions;
    std::vector<FaultRule> m_faults;
    unsigned m_replyDelayMs = 0;
    std::vector<Request> m_log;
    std::size_t m_handledCount = 0;
    struct Incoming
    {
        QByteArray message;
        std::chrono::steady_clock::time_point arrived;
    };
    std::chrono::nanoseconds wireTime(int bytes) const;  // with m_mutex held

    unsigned m_wireRate = 0;  // bytes a second, 0: no wire time
    std::chrono::nanoseconds m_wireSpent{0};
    std::deque<Incoming> m_queue;
    std::uint64_t m_generation = 0;  // bumped by unplug, so queued work is dropped
    bool m_stop = false;

    mutable std::mutex m_portMutex;  // the clients, and sending through them
    std::unique_ptr<MidiInput> m_input;
    std::unique_ptr<MidiOutput> m_output;

    std::thread m_worker;
};
