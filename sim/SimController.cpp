/*
 * Plays a MIDI device in software: it opens a virtual port pair, takes in SysEx requests, applies
 * them to memory regions and sends back replies, with faults and delays on demand. The service's
 * callback only queues a request; one worker thread then parses it, picks a fault, builds the
 * answer, logs it and sends it. m_mutex guards the queue, memory, faults, log and settings, while
 * m_portMutex guards the two port clients. Where both are needed m_portMutex is taken first, so
 * send must not be called with m_mutex held.
 */
#include "SimController.h"

#include "CountedRules.h"

#include <algorithm>
#include <chrono>

namespace {

constexpr unsigned char kHeader0 = 0x00;
constexpr unsigned char kHeader1 = 0x59;
constexpr unsigned kNameSize = 16;
constexpr unsigned kVersionSize = 11;

// Complement of the byte sum, cut to 8 bits. A payload of the single byte 1 gives 0xFE, an empty
// one 0xFF.
unsigned char checksumOf(const char* data, int n)
{
    unsigned sum = 0;
    for (int i = 0; i < n; ++i)
        sum += static_cast<unsigned char>(data[i]);
    return static_cast<unsigned char>(~sum);
}

// Lowest byte first: the bytes 01 02 00 read as 0x0201, or 513. The caller makes sure that offset
// + size lies within bytes.
unsigned readLe(const QByteArray& bytes, int offset, int size)
{
    unsigned value = 0;
    for (int i = 0; i < size; ++i)
        value |= unsigned(static_cast<unsigned char>(bytes.at(offset + i))) << (8 * i);
    return value;
}

void putLe(QByteArray& bytes, int offset, unsigned value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// One payload byte carries the result, 0 for accepted and 1 for refused, so the whole packet is 8
// bytes long.
QByteArray ackPacket(bool ok)
{
    return SimController::makePacket(SimController::PacketAck, QByteArray(1, ok ? 0 : 1));
}

// Rewrites the checksum after a payload field was changed on purpose.
void resealPacket(QByteArray& packet)
{
    // Six header bytes and the checksum itself surround the payload. The header is not summed, so
    // changes there need no resealing.
    const int n = packet.size() - 7;
    packet[packet.size() - 1] = static_cast<char>(checksumOf(packet.constData() + 6, n));
}

// Read and checksum replies carry region, address and length at bytes 6, 7 and 11 of the packet.
// An acknowledgement has one payload byte, so writing an echo field into it would run past its
// end.
bool hasEcho(int replyType)
{
    return replyType == SimController::PacketRead || replyType == SimController::PacketChecksum;
}

} // namespace

// Without a port name, the part of the device name before the first underscore is used, or all of
// it when there is none. The worker starts last, once both regions have their size, because it
// uses them without further setup.
SimController::SimController(MidiService& service, SimModel model, const std::string& deviceName,
                             const std::string& portName)
    : m_service(service)
    , m_model(model)
    , m_portName(portName.empty() ? deviceName.substr(0, deviceName.find('_')) : portName)
    , m_deviceName(deviceName)
    , m_version("V1.0.0")
{
    for (int region : {RegionGlobal, RegionUser}) {
        RegionMemory& memory = m_regions[region];
        memory.working = QByteArray(int(regionSize(region)), '\0');
        memory.persisted = memory.working;
    }
    m_worker = std::thread([this] { workerLoop(); });
}

SimController::~SimController()
{
    // Closing the ports first ends the callbacks, which use this object through a raw pointer.
    unplug();
    {
        // Set under the mutex, or the worker could test m_stop just before the change, miss the
        // notification and sleep on, leaving join waiting for ever.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_worker.join();
}

std::string SimController::deviceName() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_deviceName;
}

void SimController::setDeviceName(const std::string& name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_deviceName = name;
}

void SimController::setVersion(const std::string& version)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_version = version;
}

// Returns true without touching the memory when already plugged. Otherwise writes that were never
// saved are lost here, as on a real power cycle.
bool SimController::plug()
{
    std::lock_guard<std::mutex> ports(m_portMutex);
    if (m_input)
        return true;
    {
        // Power-up: the device starts from what it last persisted.
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto& entry : m_regions)
            entry.second.working = entry.second.persisted;
    }
    try {
        std::unique_ptr<MidiInput> input = m_service.createInput(m_portName, 100);
        // RtMidi drops SysEx by default, which would discard every request.
        input->ignoreTypes(false, false, false);
        // Set before the port opens, so that a request sent straight after opening is not missed.
        input->setCallback(&SimController::inputCallback, this);
        input->openVirtualPort(m_portName);
        std::unique_ptr<MidiOutput> output = m_service.createOutput(m_portName);
        output->openVirtualPort(m_portName);
        // The members are filled only when both ports are open. If the output fails, the local
        // input is destroyed on the way out and the device stays unplugged.
        m_input = std::move(input);
        m_output = std::move(output);
    } catch (const RtMidiError& error) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lastError = error.getMessage();
        return false;
    }
    return true;
}

void SimController::unplug()
{
    std::unique_ptr<MidiInput> input;
    std::unique_ptr<MidiOutput> output;
    {
        // The clients are moved out so that they are destroyed with neither mutex held. A callback
        // in progress needs m_mutex to finish, and destroying the input waits for it.
        std::lock_guard<std::mutex> ports(m_portMutex);
        input = std::move(m_input);
        output = std::move(m_output);
    }
    // Destroying the input waits for a callback in progress; after it no
    // request can arrive, so what is queued is dropped.
    input.reset();
    output.reset();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.clear();
        // Clearing the queue does not reach a request the worker has already taken; the new
        // generation tells it to drop that one too.
        ++m_generation;
    }
    m_wake.notify_all();
}

bool SimController::isPlugged() const
{
    std::lock_guard<std::mutex> ports(m_portMutex);
    return m_input != nullptr;
}

std::string SimController::lastError() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastError;
}

// Size in bytes, fixed by model and region; 8 * 474 gives 3792. An unknown region has size 0.
unsigned SimController::regionSize(SimModel model, int region)
{
    const bool global = region == RegionGlobal;
    if (!global && region != RegionUser)
        return 0;
    switch (model) {
    case SimModel::Orvik:
        return global ? 20 : 8 * 474;
    case SimModel::OrvikMini:
        return global ? 16 : 93;
    case SimModel::OrvikII:
        return global ? 20 : 8 * 392;
    case SimModel::TarsaMixer:
        return global ? 1 : 11 * 3141;
    }
    return 0;
}

// Gives a snapshot of the working copy, which later requests do not alter; an unknown region gives
// an empty array.
QByteArray SimController::memory(int region) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_regions.find(region);
    return it == m_regions.end() ? QByteArray() : it->second.working;
}

QByteArray SimController::persistedMemory(int region) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_regions.find(region);
    return it == m_regions.end() ? QByteArray() : it->second.persisted;
}

// Fills both copies, so the bytes survive a replug without a save. What runs past the end is cut
// off: 5 bytes at offset 18 of a 20-byte region store only 2. The regions never change size.
void SimController::setMemory(int region, const QByteArray& bytes, unsigned offset)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_regions.find(region);
    if (it == m_regions.end() || offset >= unsigned(it->second.working.size()))
        return;
    const int count = std::min<int>(bytes.size(), it->second.working.size() - int(offset));
    it->second.working.replace(int(offset), count, bytes.constData(), count);
    it->second.persisted.replace(int(offset), count, bytes.constData(), count);
}

void SimController::addFault(const FaultRule& rule)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_faults.push_back(rule);
}

void SimController::addFault(Fault fault, RequestKind on, unsigned skip, unsigned value)
{
    FaultRule rule;
    rule.fault = fault;
    rule.on = on;
    rule.skip = skip;
    rule.value = value;
    // The other overload takes the lock; taking it here as well would deadlock, since std::mutex
    // is not recursive.
    addFault(rule);
}

void SimController::clearFaults()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_faults.clear();
}

void SimController::setReplyDelay(unsigned ms)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_replyDelayMs = ms;
}

void SimController::setWireRate(unsigned bytesPerSecond)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_wireRate = bytesPerSecond;
}

double SimController::wireTimeUs() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::chrono::duration<double, std::micro>(m_wireSpent).count();
}

// Call with m_mutex held. A rate of 0 means no wire time at all.
std::chrono::nanoseconds SimController::wireTime(int bytes) const
{
    if (m_wireRate == 0)
        return std::chrono::nanoseconds(0);
    // Multiplied before dividing to keep fractions of a second, and in 64 bits because the product
    // outgrows 32 bits from 5 bytes on. At 3125 bytes per second, 10 bytes take 3200000 ns, or 3.2
    // ms.
    return std::chrono::nanoseconds(std::uint64_t(bytes) * 1000000000u / m_wireRate);
}

std::vector<SimController::Request> SimController::requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_log;
}

std::size_t SimController::requestCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_log.size();
}

void SimController::clearRequests()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_log.clear();
}

// Counts requests logged since the last clearRequests and returns false on timeout. A request is
// logged after its effect on the memory but before its reply goes out, so true does not mean that
// the reply has been sent.
bool SimController::waitForRequests(std::size_t count, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_handled.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_log.size() >= count; });
}

bool SimController::sendRaw(const QByteArray& message)
{
    return send(message);
}

// The masks keep the message valid MIDI whatever is passed in. Channels count from 0, so channel
// 0, note 60, velocity 100 sends 90 3C 64, and channel 16 wraps round to 0.
bool SimController::sendNoteOn(int channel, int note, int velocity)
{
    const char message[3] = {char(0x90 | (channel & 0x0F)), char(note & 0x7F), char(velocity & 0x7F)};
    return send(QByteArray(message, 3));
}

bool SimController::sendNoteOff(int channel, int note, int velocity)
{
    const char message[3] = {char(0x80 | (channel & 0x0F)), char(note & 0x7F), char(velocity & 0x7F)};
    return send(QByteArray(message, 3));
}

bool SimController::sendControlChange(int channel, int controller, int value)
{
    const char message[3] = {char(0xB0 | (channel & 0x0F)), char(controller & 0x7F), char(value & 0x7F)};
    return send(QByteArray(message, 3));
}

bool SimController::sendPacket(const QByteArray& packet)
{
    return send(packSysex(packet));
}

// Payload: region in byte 0, address in bytes 1 to 4, length in bytes 5 to 7, numbers lowest byte
// first. A length above 0xFFFFFF loses its upper bits.
bool SimController::sendDeviceRequest(int region, unsigned address, unsigned length)
{
    QByteArray payload(8, '\0');
    payload[0] = static_cast<char>(region);
    putLe(payload, 1, address, 4);
    putLe(payload, 5, length & 0xFFFFFF, 3);
    return sendPacket(makePacket(PacketDeviceRequest, payload));
}

// Layout: two header bytes, the type, the payload size in three bytes, the payload and its
// checksum. A packet is thus 7 bytes longer than its payload, which parse relies on.
QByteArray SimController::makePacket(int type, const QByteArray& payload)
{
    QByteArray packet(6, '\0');
    packet[0] = static_cast<char>(kHeader0);
    packet[1] = static_cast<char>(kHeader1);
    packet[2] = static_cast<char>(type);
    putLe(packet, 3, unsigned(payload.size()) & 0xFFFFFF, 3);
    packet += payload;
    packet += static_cast<char>(checksumOf(payload.constData(), payload.size()));
    return packet;
}

// SysEx data bytes must stay below 0x80, so the bytes are treated as one bit stream, lowest bit
// first, and cut into groups of 7. The bytes 00 59 become F0 00 32 01 F7: 16 bits fill two groups,
// and the last 2 bits get a byte of their own.
QByteArray SimController::packSysex(const QByteArray& bytes)
{
    QByteArray message;
    message.reserve(2 + (bytes.size() * 8 + 6) / 7);
    message += char(0xF0);
    unsigned accumulator = 0;
    int bits = 0;
    for (char byte : bytes) {
        accumulator |= unsigned(static_cast<unsigned char>(byte)) << bits;
        bits += 8;
        while (bits >= 7) {
            message += char(accumulator & 0x7F);
            accumulator >>= 7;
            bits -= 7;
        }
    }
    if (bits > 0)
        message += char(accumulator & 0x7F);
    message += char(0xF7);
    return message;
}

// Reverses packSysex. The F0 and F7 frame bytes are optional here. Packing pads with at most 6
// bits, so the padding never grows into an extra byte.
QByteArray SimController::unpackSysex(const QByteArray& message)
{
    int begin = 0;
    int end = message.size();
    if (begin < end && static_cast<unsigned char>(message.at(begin)) == 0xF0)
        ++begin;
    if (begin < end && static_cast<unsigned char>(message.at(end - 1)) == 0xF7)
        --end;
    QByteArray bytes;
    bytes.reserve((end - begin) * 7 / 8);
    unsigned accumulator = 0;
    int bits = 0;
    for (int i = begin; i < end; ++i) {
        accumulator |= unsigned(static_cast<unsigned char>(message.at(i)) & 0x7F) << bits;
        bits += 7;
        if (bits >= 8) {
            bytes += char(accumulator & 0xFF);
            accumulator >>= 8;
            bits -= 8;
        }
    }
    return bytes;  // fewer than 8 spare bits at the end are dropped
}

// Runs on the MIDI service's thread, so it only queues. The arrival time is taken here so that
// time spent waiting in the queue counts towards the wire time.
void SimController::inputCallback(double, std::vector<unsigned char>* message, void* userData)
{
    if (!message || message->empty() || message->front() != 0xF0)
        return;  // the device listens to its SysEx requests only
    auto* self = static_cast<SimController*>(userData);
    {
        std::lock_guard<std::mutex> lock(self->m_mutex);
        if (self->m_stop)
            return;
        self->m_queue.push_back({QByteArray(reinterpret_cast<const char*>(message->data()), int(message->size())),
                                 std::chrono::steady_clock::now()});
    }
    self->m_wake.notify_all();
}

void SimController::workerLoop()
{
    // The lock is held throughout except during the waits and the send, so requests are handled
    // one at a time, in order of arrival, and never see the memory half changed.
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        if (m_stop)
            return;
        const Incoming incoming = m_queue.front();
        m_queue.pop_front();
        const std::uint64_t generation = m_generation;
        const auto gone = [&] { return m_stop || m_generation != generation; };

        // The request has come in whole once its bytes had the time to.
        const std::chrono::nanoseconds requestWire = wireTime(incoming.message.size());
        if (requestWire.count() > 0) {
            // Measured from arrival: a request that queued behind a slow one may have used up its
            // wire time already and then goes on at once.
            m_wake.wait_until(lock, incoming.arrived + requestWire, gone);
            if (m_stop)
                return;
            if (m_generation != generation)
                continue;  // unplugged meanwhile
            m_wireSpent += requestWire;
        }

        Request request = parse(incoming.message);
        unsigned value = 0;
        request.fault = takeFault(request.kind, &value);
        const QByteArray reply = answer(request, request.fault, value);
        m_log.push_back(request);
        m_handled.notify_all();

        // Packing an empty reply would still yield F0 F7, so no reply has to stay an empty
        // message.
        const QByteArray message = reply.isEmpty() ? QByteArray() : packSysex(reply);
        const std::chrono::nanoseconds replyWire = wireTime(message.size());
        // A Delay fault adds its value in milliseconds to the general delay. The wait applies even
        // when no reply follows, and it holds up the requests behind it.
        const unsigned delay = m_replyDelayMs + (request.fault == Fault::Delay ? value : 0);
        if (delay > 0 || replyWire.count() > 0) {
            m_wake.wait_for(lock, std::chrono::milliseconds(delay) + replyWire, gone);
            if (m_stop)
                return;
            if (m_generation != generation)
                continue;  // unplugged meanwhile
            m_wireSpent += replyWire;
        }
        if (message.isEmpty())
            continue;
        // plug takes m_portMutex and then m_mutex. Sending with m_mutex held would take them the
        // other way round and could deadlock.
        lock.unlock();
        send(message);
        lock.lock();
    }
}

// Fills in as many fields as the packet is long enough for, even when it is malformed, so the log
// still shows what came in. Only wellFormed tells whether size, header and checksum agree.
SimController::Request SimController::parse(const QByteArray& message) const
{
    Request request;
    request.packet = unpackSysex(message);
    const QByteArray& p = request.packet;
    if (p.size() >= 3)
        request.type = static_cast<unsigned char>(p.at(2));
    if (p.size() >= 7 && static_cast<unsigned char>(p.at(0)) == kHeader0
        && static_cast<unsigned char>(p.at(1)) == kHeader1) {
        const unsigned n = readLe(p, 3, 3);
        // The size is compared first, which keeps the checksum's index n + 6 inside the packet. A
        // read request has a payload of 8, so 15 bytes in all with the checksum at index 14.
        request.wellFormed = unsigned(p.size()) == n + 7
            && checksumOf(p.constData() + 6, int(n)) == static_cast<unsigned char>(p.at(int(n) + 6));
    }
    if (p.size() >= 11) {
        request.region = static_cast<unsigned char>(p.at(6));
        request.address = readLe(p, 7, 4);
    }
    // A checksum request has a four-byte length, the others three. An erase request's length is
    // left unread.
    if (request.type == PacketChecksum && p.size() >= 15)
        request.length = readLe(p, 11, 4);
    else if (request.type != PacketErase && p.size() >= 14)
        request.length = readLe(p, 11, 3);
    if (request.type == PacketWrite && request.wellFormed)
        request.data = p.mid(14, p.size() - 15);

    switch (request.type) {
    case PacketQuery: request.kind = RequestKind::Query; break;
    case PacketRead: request.kind = RequestKind::Read; break;
    // A write of no bytes is the request to save.
    case PacketWrite: request.kind = request.length == 0 ? RequestKind::Save : RequestKind::Write; break;
    case PacketErase: request.kind = RequestKind::Erase; break;
    case PacketChecksum: request.kind = RequestKind::Checksum; break;
    default: request.kind = RequestKind::Other; break;
    }
    return request;
}

// Picks at most one fault for a request. A rule on Read with skip 2 lets two reads pass and
// strikes the third. Malformed and unknown requests count as well, so a rule on Any can be used up
// by one that gets no reply.
SimController::Fault SimController::takeFault(RequestKind kind, unsigned* value)
{
    Fault fault = Fault::None;
    takeDueRules(
        m_faults, [kind](const FaultRule& rule) { return rule.on == RequestKind::Any || rule.on == kind; },
        [&](const FaultRule& rule) {
            fault = rule.fault;
            *value = rule.value;
            return fault != Fault::None;  // a None rule is used up but settles nothing
        });
    return fault;
}

// Applies the request to the memory and builds the reply packet (unpacked);
// empty when the request gets none. Called with m_mutex held.
QByteArray SimController::answer(Request& request, Fault fault, unsigned value)
{
    if (!request.wellFormed || request.kind == RequestKind::Other)
        return QByteArray();  // malformed, a host acknowledgement, or unknown: no reply
    // Returns before the memory is touched, so a write refused this way is not stored.
    if (fault == Fault::AckStatus1)
        return ackPacket(false);

    const int payloadSize = request.packet.size() - 7;
    const auto regionIt = m_regions.find(request.region);
    RegionMemory* memory = regionIt == m_regions.end() ? nullptr : &regionIt->second;
    const auto inRange = [&](unsigned address, unsigned length) {
        // Added in 64 bits, since a 32-bit sum could wrap to a small number for a huge address. In
        // a region of 20 bytes, address 16 takes a length of 4 but not of 5. An unknown region
        // fails every check.
        return memory && std::uint64_t(address) + length <= std::uint64_t(memory->working.size());
    };

    QByteArray reply;
    switch (request.kind) {
    case RequestKind::Query: {
        // Always 27 bytes: the name in the first 16, the version in the other 11, both cut to fit
        // and filled up with zeros. A name of 16 characters therefore has no zero after it.
        QByteArray payload(int(kNameSize + kVersionSize), '\0');
        const std::string name = m_deviceName.substr(0, kNameSize);
        const std::string version = m_version.substr(0, kVersionSize);
        payload.replace(0, int(name.size()), name.data(), int(name.size()));
        payload.replace(int(kNameSize), int(version.size()), version.data(), int(version.size()));
        reply = makePacket(PacketQuery, payload);
        break;
    }
    case RequestKind::Read:
        if (payloadSize != 8 || !inRange(request.address, request.length)) {
            reply = ackPacket(false);
            break;
        }
        // The request's region, address and length are sent back ahead of the data, so the host
        // can match the reply to its request.
        reply = makePacket(PacketRead, request.packet.mid(6, 8)
                                           + memory->working.mid(int(request.address), int(request.length)));
        break;
    case RequestKind::Write:
        // The length field must agree with the bytes actually sent. With that checked, replace
        // swaps equal lengths and the region keeps its size.
        if (unsigned(payloadSize) != request.length + 8 || !inRange(request.address, request.length)) {
            reply = ackPacket(false);
            break;
        }
        // Only the working copy changes; without a save the bytes are gone at the next plug.
        memory->working.replace(int(request.address), request.data.size(), request.data);
        reply = ackPacket(true);
        break;
    case RequestKind::Save:
        // The device keeps everything written to it, whichever region the
        // request names: the keyboards' editors save the user region only.
        if (memory) {
            for (auto& entry : m_regions)
                entry.second.persisted = entry.second.working;
        }
        reply = ackPacket(memory != nullptr);
        break;
    case RequestKind::Erase:
        // Erasing changes the persisted copy too, so it needs no save. Address 16 in a region of
        // 20 bytes clears the last 4; an address at the very end is refused.
        if (!memory || request.address >= unsigned(memory->working.size())) {
            reply = ackPacket(false);
            break;
        }
        // Flash erases to 0xFF, from the address to the region's end.
        for (QByteArray* bytes : {&memory->working, &memory->persisted})
            bytes->replace(int(request.address), bytes->size() - int(request.address),
                           QByteArray(bytes->size() - int(request.address), char(0xFF)));
        reply = ackPacket(true);
        break;
    case RequestKind::Checksum: {
        if (payloadSize != 9 || !inRange(request.address, request.length)) {
            reply = ackPacket(false);
            break;
        }
        // A plain sum of the working bytes, of which the reply carries the low 16 bits: 300 bytes
        // of 0xFF add up to 76500 and are sent as 10964.
        unsigned sum = 0;
        const QByteArray bytes = memory->working.mid(int(request.address), int(request.length));
        for (char byte : bytes)
            sum += static_cast<unsigned char>(byte);
        QByteArray payload(11, '\0');
        payload[0] = static_cast<char>(request.region);
        putLe(payload, 1, request.address, 4);
        // Three bytes hold any length that passed the range check, as the regions are far smaller.
        // Byte 8 stays zero and the sum follows at 9.
        putLe(payload, 5, request.length & 0xFFFFFF, 3);
        putLe(payload, 9, sum & 0xFFFF, 2);
        reply = makePacket(PacketChecksum, payload);
        break;
    }
    // parse never yields Any, and Other has returned above, so a reply exists once the switch is
    // done.
    case RequestKind::Any:
    case RequestKind::Other:
        break;
    }

    const int replyType = static_cast<unsigned char>(reply.at(2));
    // Faults from here on spoil only the reply. The request has already taken effect: with
    // NoReply, a write is stored though the host hears nothing.
    switch (fault) {
    case Fault::NoReply:
        return QByteArray();
    case Fault::BadChecksum:
        reply[reply.size() - 1] = static_cast<char>(reply.at(reply.size() - 1) ^ 0xFF);
        break;
    case Fault::WrongType:
        // The checksum does not cover the type, so the packet still passes that test and only the
        // type is wrong.
        reply[2] = static_cast<char>(replyType + 1);
        break;
    case Fault::TooShort:
        // The value is the number of bytes to keep; 0, or one not below the reply's size, drops
        // just the last byte. An 8-byte acknowledgement becomes 3 bytes with value 3 and 7 with
        // value 0.
        reply.truncate(value > 0 && int(value) < reply.size() ? int(value) : reply.size() - 1);
        break;
    case Fault::WrongRegion:
        if (hasEcho(replyType)) {
            reply[6] = static_cast<char>(reply.at(6) ^ 0x01);
            // With the checksum made good again, only a host that compares the echoed region
            // notices the fault. The address and length faults work alike.
            resealPacket(reply);
        }
        break;
    case Fault::WrongAddress:
        if (hasEcho(replyType)) {
            putLe(reply, 7, readLe(reply, 7, 4) + 1, 4);
            resealPacket(reply);
        }
        break;
    case Fault::WrongLength:
        if (hasEcho(replyType)) {
            putLe(reply, 11, (readLe(reply, 11, 3) + 1) & 0xFFFFFF, 3);
            resealPacket(reply);
        }
        break;
    case Fault::BadLengthField:
        // This is the header's payload size, not the echoed length. It lies outside the checksum,
        // which stays correct.
        putLe(reply, 3, (readLe(reply, 3, 3) + 1) & 0xFFFFFF, 3);
        break;
    case Fault::None:
    case Fault::AckStatus1:
    case Fault::Delay:
        break;
    }
    return reply;
}

// Used by the worker and by the public send calls. Holding m_portMutex keeps their messages apart
// and stops unplug from taking the output away during a send. False means unplugged, an empty
// message or an RtMidi error, whose text is not kept.
bool SimController::send(const QByteArray& message)
{
    std::lock_guard<std::mutex> ports(m_portMutex);
    if (!m_output || message.isEmpty())
        return false;
    try {
        m_output->sendMessage(reinterpret_cast<const unsigned char*>(message.constData()),
                              size_t(message.size()));
    } catch (const RtMidiError&) {
        return false;
    }
    return true;
}
