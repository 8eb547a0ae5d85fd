#pragma once

#include "CMIDITranfer.h"

#include <string>

enum EUsbTransferMode : int
{
    TRANSFER_NONE = 0,        // ports open, no transfer takes place
    TRANSFER_SYSEX_8BIT = 1,  // System Exclusive, 8-to-7 packed (the mode the connection uses)
    TRANSFER_SYSEX_7BIT = 2,  // System Exclusive, bytes passed unchanged
    TRANSFER_CLOSED = 3       // port pair closed
};

// Transfer mode over the MIDI transport: opens the port pair from one packed
// port number (output index << 16 | input index), refuses every transfer while
// closed and turns byte counts into success or failure. GUI thread only.
class CUSBPort
{
public:
    CUSBPort();
    virtual ~CUSBPort();

    CUSBPort(const CUSBPort&) = delete;
    CUSBPort& operator=(const CUSBPort&) = delete;

    bool open(int port, EUsbTransferMode mode, bool flag);
    // As open, on the pair listed under portName now (CMIDITranfer::openNamed);
    // port gives the indices to take among ports of that name.
    bool openNamed(const std::string& portName, int port, EUsbTransferMode mode, bool flag);
    void close();

    // clearIn empties the input ring first, so only what the device sends
    // after the request can be taken for the reply.
    bool Write(const unsigned char* buf, unsigned len, unsigned& written, bool clearIn);
    bool write_sysex(const unsigned char* buf, unsigned len, bool clearIn);
    bool Read(unsigned char* buf, unsigned len, unsigned& got, unsigned timeout);
    bool readMidiData(unsigned char* buf, unsigned max, unsigned& len);
    bool set_transfer_mode(EUsbTransferMode mode);

    EUsbTransferMode transferMode() const { return m_eTransferMode; }
    // Milliseconds the last read of the transport took.
    unsigned lastReadElapsedMs() const { return m_transfer.lastReadElapsedMs(); }
    const std::string& lastError() const { return m_strLastError; }
    // False when a port of the open pair has vanished from the host.
    bool portsPresent() { return m_transfer.portsPresent(); }

private:
    CMIDITranfer m_transfer;
    EUsbTransferMode m_eTransferMode;
    std::string m_strLastError;
};
