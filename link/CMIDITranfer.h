#pragma once

#include "SByteCycleArray.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class MidiInput;
class MidiOutput;

// RtMidi input callback: appends the message to the transport's input ring.
// Runs on the MIDI service's receive thread; userData is the CMIDITranfer.
void midi_in_callback(double timeStamp, std::vector<unsigned char>* message, void* userData);

// Lowest layer of the device link: one MIDI output and one MIDI input on a
// pair of port indices. Sends one System Exclusive message per call and reads
// one back; in packed mode 8-bit bytes travel as a 7-bit bit stream, least
// significant bit first. Everything but the input callback runs on the GUI
// thread; the callback only appends to the ring and wakes a waiting read.
class CMIDITranfer
{
public:
    static constexpr unsigned BUFFER_SIZE = 51200;
    static constexpr unsigned PRESENCE_CHECK_MS = 50;
    static constexpr unsigned PRESENCE_GONE_CHECKS = 2;

    CMIDITranfer();
    ~CMIDITranfer();

    CMIDITranfer(const CMIDITranfer&) = delete;
    CMIDITranfer& operator=(const CMIDITranfer&) = delete;

    bool open(unsigned out, unsigned in, bool flag);
    void close();

    // Opens the output and the input that are listed under portName when
    // each opens; false, with nothing sent, when either is not. Of several
    // ports of one name the one at the hinted index is taken when it bears
    // the name, else the first.
    bool openNamed(const std::string& portName, unsigned outHint, unsigned inHint, bool flag);

    bool OpenMidiOut(unsigned index, bool flag);
    bool OpenMidiIn(unsigned index, bool flag);
    void CloseMidiOut();
    void CloseMidiIn();

    // Appends one received message to the input ring (what the callback does).
    void ReceiveEvent(std::vector<unsigned char>* message);
    void clear_midi_in_buffer();

    // Waits for one System Exclusive message; returns the bytes placed in buf
    // (unpacked in packed mode), at most max. timeout is in milliseconds of
    // real time from the start of the read, whatever other MIDI arrives
    // meanwhile; bytes already received are taken first. Every
    // PRESENCE_CHECK_MS of waiting it looks for its ports; the read ends, as
    // at its time-out, once PRESENCE_GONE_CHECKS checks in a row found an
    // open port gone from the host.
    unsigned read(unsigned char* buf, unsigned max, unsigned timeout);
    // Whole milliseconds the last read took, as it measured them.
    unsigned lastReadElapsedMs() const { return m_nLastReadMs; }
    // Raw bytes received, at most max; the rest stays for the next call.
    unsigned readMidi(unsigned char* buf, unsigned max);

    // False when a port open on this transport has vanished from the host.
    bool portsPresent();

    unsigned write(const unsigned char* data, unsigned len);
    bool send_long_event(const unsigned char* data, int len);
    unsigned write_sysex(const unsigned char* data, unsigned len);
    unsigned prepare_sysex_out_buffer(const unsigned char* data, unsigned len, unsigned char* out);
    void set_sysex_8_bit_valid(int valid);

    const std::string& lastError() const { return m_strLastError; }

    // 8-to-7 packing: n bytes become ceil(8n/7) data bytes written to out.
    static unsigned pack_8_to_7(const unsigned char* data, unsigned len, unsigned char* out);
    // 7-to-8 unpacking of m data bytes into at most max bytes; spare bits are dropped.
    static unsigned unpack_7_to_8(const unsigned char* data, unsigned len, unsigned char* out, unsigned max);
    static constexpr unsigned packed_size(unsigned len) { return (len * 8 + 6) / 7; }

private:
    friend void midi_in_callback(double, std::vector<unsigned char>*, void*);

    // Waits until the ring holds bytes or until the time given, without events.
    void waitForInput(std::chrono::steady_clock::time_point until);

    // The end of an open: both ports closed when one failed, else the ring emptied.
    bool finishOpen(bool opened);
    // Under OwnPorts::mutex(): brings the count of the program's own listed
    // ports in step with this transport's after a port opened or closed.
    void followOwnPorts();

    unsigned char m_sysexBuf[BUFFER_SIZE];
    SByteCycleArray m_midiInBuf;
    int m_nSysex8BitValid;
    std::unique_ptr<MidiOutput> m_pMidiOut;
    std::unique_ptr<MidiInput> m_pMidiIn;
    std::string m_strLastError;
    bool m_bInputEnable;
    unsigned m_nLastReadMs;
    bool m_bOwnOutListed = false;
    bool m_bOwnInListed = false;
    // Wakes a read waiting on the empty ring; the callback notifies it.
    std::mutex m_inputMutex;
    std::condition_variable m_inputArrived;
};
