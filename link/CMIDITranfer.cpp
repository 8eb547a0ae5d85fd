/*
 * Exchanges system exclusive messages with a device through a pair of RtMidi ports, packing 8-bit
 * data into the 7-bit bytes MIDI allows. Opening takes the output first and then the input, and a
 * failure of either closes both. Received bytes go from the input callback into a ring buffer,
 * from which read takes one framed answer and readMidi the raw stream. Port changes are made under
 * the OwnPorts mutex, together with the count of the program's own listed ports. RtMidi errors are
 * caught, kept as text in m_strLastError and mostly reported as false or 0.
 */
#include "CMIDITranfer.h"

#include "MidiService.h"
#include "OwnPorts.h"

#include <algorithm>
#include <chrono>

namespace {

const char* const kOutClient = "RtMidi Output Client";
const char* const kInClient = "RtMidi Input Client";
const char* const kOutPortName = "RtMidi Output";
const char* const kInPortName = "RtMidi Input";
const unsigned kInQueueSize = 100;
using Clock = std::chrono::steady_clock;

// One step of 7-to-8 unpacking; true when a whole byte is ready in out.
inline bool unpackStep(unsigned& acc, unsigned& shift, unsigned char data, unsigned char& out)
{
    // On entry shift is the number of bits waiting in acc. The first byte of a group of eight just
    // leaves its 7 bits; each of the next seven completes a byte, so the state is back at zero
    // after eight. 7F 01 gives FF: 7F waits, then (01 << 7) | 7F is complete.
    acc = (unsigned(data) << shift) | acc;
    if (shift > 0) {
        out = static_cast<unsigned char>(acc & 0xFF);
        acc >>= 8;
        --shift;
        return true;
    }
    shift = 7;
    return false;
}

// The index of the port listed under name: hint when that one bears it, else
// the first that does; false when none does.
template <typename Client>
bool findNamed(Client& client, const std::string& name, unsigned hint, unsigned& index)
{
    // Several ports may bear the same name; the hint then decides which one is meant. A hint
    // beyond the list is skipped, and index stays untouched when nothing matches.
    const unsigned count = client.getPortCount();
    if (hint < count && client.getPortName(hint) == name) {
        index = hint;
        return true;
    }
    for (unsigned i = 0; i < count; ++i) {
        if (client.getPortName(i) == name) {
            index = i;
            return true;
        }
    }
    return false;
}

} // namespace

// userData is the object that OpenMidiIn registered, so it has to exist for as long as the
// callback can run.
void midi_in_callback(double /*timeStamp*/, std::vector<unsigned char>* message, void* userData)
{
    static_cast<CMIDITranfer*>(userData)->ReceiveEvent(message);
}

CMIDITranfer::CMIDITranfer()
    : m_sysexBuf{}, m_midiInBuf(BUFFER_SIZE), m_nSysex8BitValid(1), m_bInputEnable(true), m_nLastReadMs(0)
{
}

CMIDITranfer::~CMIDITranfer()
{
    // The ports close while the clients still exist, which ends the callbacks into this object and
    // takes its ports out of the OwnPorts counts.
    CloseMidiOut();
    CloseMidiIn();
    m_pMidiIn.reset();
    m_pMidiOut.reset();
}

bool CMIDITranfer::open(unsigned out, unsigned in, bool flag)
{
    bool ok = OpenMidiOut(out, flag);
    if (ok)
        ok = OpenMidiIn(in, flag);
    return finishOpen(ok);
}

// Common end of both ways to open. After a failure no half-open pair remains; after a success the
// ring starts empty, so the first read does not meet bytes from an earlier connection.
bool CMIDITranfer::finishOpen(bool opened)
{
    if (!opened) {
        CloseMidiOut();
        CloseMidiIn();
        return false;
    }
    m_midiInBuf.Clear();
    return true;
}

void CMIDITranfer::close()
{
    CloseMidiOut();
    CloseMidiIn();
}

bool CMIDITranfer::OpenMidiOut(unsigned index, bool /*flag*/)
{
    try {
        // The client is created once and kept; opening again just closes its port first.
        if (m_pMidiOut) {
            const std::lock_guard<std::mutex> own(OwnPorts::mutex());
            m_pMidiOut->closePort();
            followOwnPorts();
        } else {
            m_pMidiOut = MidiService::current()->createOutput(kOutClient);
        }
        // The lock of the branch above ended with its block. std::mutex is not recursive, so
        // holding that one until here would block the thread on itself.
        const std::lock_guard<std::mutex> own(OwnPorts::mutex());
        m_pMidiOut->openPort(index, kOutPortName);
        // Under the same lock as the opening, so that whoever takes the mutex sees port and count
        // agree. If openPort throws, this is skipped, and the CloseMidiOut in finishOpen brings
        // the count up to date.
        followOwnPorts();
    } catch (RtMidiError& error) {
        m_strLastError = error.getMessage();
        return false;
    }
    return true;
}

bool CMIDITranfer::OpenMidiIn(unsigned index, bool /*flag*/)
{
    try {
        if (m_pMidiIn) {
            const std::lock_guard<std::mutex> own(OwnPorts::mutex());
            m_pMidiIn->closePort();
            followOwnPorts();
        } else {
            m_pMidiIn = MidiService::current()->createInput(kInClient, kInQueueSize);
            // RtMidi drops system exclusive messages by default, and the device's answers would be
            // lost with them. The setting belongs to the client, so it is made once at creation.
            m_pMidiIn->ignoreTypes(false, false, false);
        }
        {
            const std::lock_guard<std::mutex> own(OwnPorts::mutex());
            m_pMidiIn->openPort(index, kInPortName);
            followOwnPorts();
        }
        m_pMidiIn->setCallback(&midi_in_callback, this);
    } catch (RtMidiError& error) {
        m_strLastError = error.getMessage();
        return false;
    }
    return true;
}

bool CMIDITranfer::openNamed(const std::string& portName, unsigned outHint, unsigned inHint, bool flag)
{
    // Each port is looked up right before it opens: on ALSA and JACK the
    // output opened first brings a port of the program's own into the list of
    // inputs, and the inputs listed after it move.
    bool ok = false;
    unsigned index = 0;
    try {
        // The lookup needs a client before OpenMidiOut would create one; OpenMidiOut then finds
        // and reuses it.
        if (!m_pMidiOut)
            m_pMidiOut = MidiService::current()->createOutput(kOutClient);
        ok = findNamed(*m_pMidiOut, portName, outHint, index);
    } catch (RtMidiError& error) {
        m_strLastError = error.getMessage();
    }
    ok = ok && OpenMidiOut(index, flag);
    if (ok) {
        // Reset so that an exception during the input lookup counts as a failure and not as the
        // success of the output.
        ok = false;
        try {
            if (!m_pMidiIn) {
                m_pMidiIn = MidiService::current()->createInput(kInClient, kInQueueSize);
                m_pMidiIn->ignoreTypes(false, false, false);
            }
            ok = findNamed(*m_pMidiIn, portName, inHint, index);
        } catch (RtMidiError& error) {
            m_strLastError = error.getMessage();
        }
        ok = ok && OpenMidiIn(index, flag);
    }
    return finishOpen(ok);
}

void CMIDITranfer::CloseMidiOut()
{
    try {
        const std::lock_guard<std::mutex> own(OwnPorts::mutex());
        if (m_pMidiOut && m_pMidiOut->isPortOpen())
            m_pMidiOut->closePort();
        // Also called when no port was open, which corrects a count left over from a failed
        // opening.
        followOwnPorts();
    } catch (RtMidiError& error) {
        m_strLastError = error.getMessage();
    }
}

void CMIDITranfer::CloseMidiIn()
{
    if (!m_pMidiIn)
        return;
    try {
        // The callback is installed exactly while the port is open; cancelling
        // one that is not set only makes RtMidi warn.
        if (m_pMidiIn->isPortOpen()) {
            {
                const std::lock_guard<std::mutex> own(OwnPorts::mutex());
                m_pMidiIn->closePort();
                followOwnPorts();
            }
            m_pMidiIn->cancelCallback();
        }
    } catch (RtMidiError& error) {
        m_strLastError = error.getMessage();
    }
}

// Reports just the change since the last call, so calling it repeatedly counts a port once.
// Callers hold the OwnPorts mutex. The program's output is listed to others as a source, its input
// as a destination.
void CMIDITranfer::followOwnPorts()
{
    const bool out = m_pMidiOut && m_pMidiOut->ownPortListed();
    if (out != m_bOwnOutListed) {
        OwnPorts::addSource(out ? 1 : -1);
        m_bOwnOutListed = out;
    }
    const bool in = m_pMidiIn && m_pMidiIn->ownPortListed();
    if (in != m_bOwnInListed) {
        OwnPorts::addDestination(in ? 1 : -1);
        m_bOwnInListed = in;
    }
}

void CMIDITranfer::ReceiveEvent(std::vector<unsigned char>* message)
{
    if (!message || message->empty())
        return;
    m_midiInBuf.Write(message->data(), static_cast<unsigned>(message->size()));
    // Taking the mutex orders the write before a waiting read's next look at
    // the ring, so the wake-up cannot slip in between its look and its wait.
    { std::lock_guard<std::mutex> lock(m_inputMutex); }
    m_inputArrived.notify_one();
}

void CMIDITranfer::waitForInput(Clock::time_point until)
{
    std::unique_lock<std::mutex> lock(m_inputMutex);
    // The condition is tested before the first wait, so bytes already in the ring return at once,
    // and a spurious wake-up goes back to waiting. Nothing is returned: the caller looks at the
    // ring again.
    m_inputArrived.wait_until(lock, until, [this] { return m_midiInBuf.length() > 0; });
}

void CMIDITranfer::clear_midi_in_buffer()
{
    m_midiInBuf.Clear();
}

bool CMIDITranfer::portsPresent()
{
    try {
        // A client that is missing or has no open port counts as present; what makes this false is
        // an open port that has disappeared.
        return (!m_pMidiIn || !m_pMidiIn->isPortOpen() || m_pMidiIn->isPortPresent())
            && (!m_pMidiOut || !m_pMidiOut->isPortOpen() || m_pMidiOut->isPortPresent());
    } catch (RtMidiError& error) {
        // Not known to be gone: the time-out decides.
        m_strLastError = error.getMessage();
        return true;
    }
}

// Returns the content of one message without F0 and F7, unpacked if packing is on. When the time
// runs out, the device disappears or buf is full, it returns the bytes gathered so far, so the
// caller has to check the count.
unsigned CMIDITranfer::read(unsigned char* buf, unsigned max, unsigned timeout)
{
    // Makes readMidi return 0 meanwhile, so it cannot take bytes of the awaited answer.
    m_bInputEnable = false;
    // A deadline rather than a count of quiet steps: other MIDI that keeps
    // arriving (a player's aftertouch) would wake every step before it counted.
    const Clock::time_point start = Clock::now();
    const Clock::time_point deadline = start + std::chrono::milliseconds(timeout);
    const std::chrono::milliseconds checkPeriod(PRESENCE_CHECK_MS);
    Clock::time_point nextCheck = start + checkPeriod;
    unsigned goneChecks = 0;
    unsigned count = 0;
    bool begun = false;
    unsigned acc = 0;
    unsigned shift = 0;

    while (timeout > 0 && count < max) {
        unsigned char b;
        // The clock is looked at when the ring is empty, so bytes already received are still used
        // after the deadline.
        if (!m_midiInBuf.Read(b)) {
            const Clock::time_point now = Clock::now();
            if (now >= deadline)
                break;
            if (now >= nextCheck) {
                // A vanished device never answers; don't wait out its time-out.
                // Gone only when two checks in a row miss it: a host's list
                // read while other ports come and go can still miss one.
                goneChecks = portsPresent() ? 0 : goneChecks + 1;
                if (goneChecks == PRESENCE_GONE_CHECKS)
                    break;
                // Taken from a fresh clock reading, since the presence check itself can take time.
                nextCheck = Clock::now() + checkPeriod;
            }
            // Wakes for the earlier of the two times, or the presence check would wait for the
            // deadline.
            waitForInput(std::min(deadline, nextCheck));
            continue;
        }
        // Skips everything before the first F0: of 90 3C 40 F0 01 F7 the three leading bytes are
        // dropped.
        if (!begun) {
            begun = b == 0xF0;
            continue;
        }
        // Tested before unpacking. Packed bytes stay below 80 hex, so F7 cannot be content;
        // padding bits still waiting in acc are dropped.
        if (b == 0xF7)
            break;
        if (m_nSysex8BitValid) {
            unsigned char full;
            if (unpackStep(acc, shift, b, full))
                buf[count++] = full;
        } else {
            buf[count++] = b;
        }
    }

    // Discards what followed the message or came too late, so the next read does not take it for
    // its own answer.
    m_midiInBuf.Clear();
    m_bInputEnable = true;
    m_nLastReadMs =
        static_cast<unsigned>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
    return count;
}

// Does not wait and does not unpack: the bytes come as received, F0 and F7 included.
unsigned CMIDITranfer::readMidi(unsigned char* buf, unsigned max)
{
    if (!m_bInputEnable)
        return 0;
    unsigned count = 0;
    unsigned char b;
    while (count < max && m_midiInBuf.Read(b))
        buf[count++] = b;
    return count;
}

unsigned CMIDITranfer::write(const unsigned char* data, unsigned len)
{
    // All or nothing: the result is len or 0. A length beyond the range of int turns negative in
    // the cast and is refused.
    return send_long_event(data, static_cast<int>(len)) ? len : 0;
}

bool CMIDITranfer::send_long_event(const unsigned char* data, int len)
{
    if (!m_pMidiOut || !m_pMidiOut->isPortOpen() || len < 0)
        return false;
    const unsigned n = static_cast<unsigned>(len);
    // Packing makes the data longer: ten bytes are 80 bits and become twelve, fourteen with F0 and
    // F7.
    const unsigned body = m_nSysex8BitValid ? packed_size(n) : n;
    // The framed message must fit the fixed send buffer.
    if (n > BUFFER_SIZE || body + 2 > BUFFER_SIZE)
        return false;

    const unsigned size = prepare_sysex_out_buffer(data, n, m_sysexBuf);
    try {
        m_pMidiOut->sendMessage(m_sysexBuf, size);
    } catch (RtMidiError& error) {
        m_strLastError = error.getMessage();
        return false;
    }
    return true;
}

// Sends the bytes as they are, without framing or packing, so the caller passes a complete
// message. It bypasses m_sysexBuf and its size limit.
unsigned CMIDITranfer::write_sysex(const unsigned char* data, unsigned len)
{
    if (!m_pMidiOut || !m_pMidiOut->isPortOpen())
        return 0;
    try {
        m_pMidiOut->sendMessage(data, len);
    } catch (RtMidiError& error) {
        m_strLastError = error.getMessage();
        return 0;
    }
    return len;
}

// Does not check the room in out; the caller must provide the body plus two bytes. Without packing
// each data byte must be below 80 hex, as a higher one would read as a MIDI status byte.
unsigned CMIDITranfer::prepare_sysex_out_buffer(const unsigned char* data, unsigned len, unsigned char* out)
{
    unsigned n = 0;
    out[n++] = 0xF0;
    if (m_nSysex8BitValid) {
        n += pack_8_to_7(data, len, out + n);
    } else {
        for (unsigned i = 0; i < len; ++i)
            out[n++] = data[i];
    }
    out[n++] = 0xF7;
    return n;
}

void CMIDITranfer::set_sysex_8_bit_valid(int valid)
{
    m_nSysex8BitValid = valid;
    // Bytes received under the former setting would be decoded wrongly under the new one.
    m_midiInBuf.Clear();
}

// Lowest bits go first. 81 02 becomes 01 05 00: 81 leaves 01 and one bit over, which joins 02 to
// make 05, and the last two bits fill the third byte.
unsigned CMIDITranfer::pack_8_to_7(const unsigned char* data, unsigned len, unsigned char* out)
{
    unsigned n = 0;
    unsigned acc = 0;
    unsigned bits = 0;
    for (unsigned i = 0; i < len; ++i) {
        acc |= unsigned(data[i]) << bits;
        bits += 8;
        // May run twice for one byte: before the seventh, six bits are waiting, and with its eight
        // they make two output bytes. Seven bytes thus become exactly eight, with no remainder.
        while (bits >= 7) {
            out[n++] = static_cast<unsigned char>(acc & 0x7F);
            acc >>= 7;
            bits -= 7;
        }
    }
    if (bits != 0)
        out[n++] = static_cast<unsigned char>(acc & 0x7F);
    return n;
}

// Uses the same step as read, so both decode alike. Bits that do not fill a byte at the end are
// dropped: 01 05 00 gives 81 02, and the five padding bits vanish.
unsigned CMIDITranfer::unpack_7_to_8(const unsigned char* data, unsigned len, unsigned char* out, unsigned max)
{
    unsigned n = 0;
    unsigned acc = 0;
    unsigned shift = 0;
    for (unsigned i = 0; i < len && n < max; ++i) {
        unsigned char full;
        if (unpackStep(acc, shift, data[i], full))
            out[n++] = full;
    }
    return n;
}
