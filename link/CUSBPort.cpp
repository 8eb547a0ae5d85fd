/*
 * Guards the MIDI transport with a single mode value: a successful open sets it, close puts it
 * back to TRANSFER_CLOSED, and the four transfer calls return false at once while it is closed.
 * Bytes move only in the two SysEx modes, and the count the transport returns then decides
 * success. When a transport call falls short, its error text is copied to m_strLastError; a
 * refusal because of the mode leaves the earlier text in place.
 */
#include "CUSBPort.h"

namespace {

bool isSysexMode(EUsbTransferMode mode)
{
    return mode == TRANSFER_SYSEX_8BIT || mode == TRANSFER_SYSEX_7BIT;
}

} // namespace

CUSBPort::CUSBPort() : m_eTransferMode(TRANSFER_CLOSED) {}

CUSBPort::~CUSBPort() = default;

bool CUSBPort::open(int port, EUsbTransferMode mode, bool flag)
{
    // Unsigned, so the shift brings in zeros rather than the sign; 0x00020001 opens output 2 with
    // input 1.
    const unsigned packed = static_cast<unsigned>(port);
    if (!m_transfer.open(packed >> 16, packed & 0xFFFF, flag)) {
        m_strLastError = m_transfer.lastError();
        return false;
    }
    m_eTransferMode = mode;
    m_transfer.set_sysex_8_bit_valid(mode == TRANSFER_SYSEX_8BIT ? 1 : 0);
    return true;
}

bool CUSBPort::openNamed(const std::string& portName, int port, EUsbTransferMode mode, bool flag)
{
    const unsigned packed = static_cast<unsigned>(port);
    if (!m_transfer.openNamed(portName, packed >> 16, packed & 0xFFFF, flag)) {
        m_strLastError = m_transfer.lastError();
        return false;
    }
    m_eTransferMode = mode;
    m_transfer.set_sysex_8_bit_valid(mode == TRANSFER_SYSEX_8BIT ? 1 : 0);
    return true;
}

void CUSBPort::close()
{
    m_transfer.close();
    m_eTransferMode = TRANSFER_CLOSED;
}

bool CUSBPort::Write(const unsigned char* buf, unsigned len, unsigned& written, bool clearIn)
{
    if (m_eTransferMode == TRANSFER_CLOSED)
        return false;
    if (clearIn)
        m_transfer.clear_midi_in_buffer();
    if (isSysexMode(m_eTransferMode))
        written = m_transfer.write(buf, len);
    // A partial write is a failure.
    const bool ok = written == len;
    if (!ok)
        m_strLastError = m_transfer.lastError();
    return ok;
}

bool CUSBPort::write_sysex(const unsigned char* buf, unsigned len, bool clearIn)
{
    if (m_eTransferMode == TRANSFER_CLOSED)
        return false;
    if (clearIn)
        m_transfer.clear_midi_in_buffer();
    unsigned count = 0;
    if (isSysexMode(m_eTransferMode))
        count = m_transfer.write_sysex(buf, len);
    const bool ok = count == len;
    if (!ok)
        m_strLastError = m_transfer.lastError();
    return ok;
}

bool CUSBPort::Read(unsigned char* buf, unsigned len, unsigned& got, unsigned timeout)
{
    if (m_eTransferMode == TRANSFER_CLOSED)
        return false;
    if (isSysexMode(m_eTransferMode))
        got = m_transfer.read(buf, len, timeout);
    // One byte is enough for success, so a caller that needs len bytes must check got itself.
    const bool ok = got != 0;
    if (!ok)
        m_strLastError = m_transfer.lastError();
    return ok;
}

bool CUSBPort::readMidiData(unsigned char* buf, unsigned max, unsigned& len)
{
    if (m_eTransferMode == TRANSFER_CLOSED)
        return false;
    if (isSysexMode(m_eTransferMode))
        len = m_transfer.readMidi(buf, max);
    const bool ok = len != 0;
    if (!ok)
        m_strLastError = m_transfer.lastError();
    return ok;
}

bool CUSBPort::set_transfer_mode(EUsbTransferMode mode)
{
    // Switches only between the two SysEx modes, so it can neither open nor close the port. The
    // transport's 8-bit flag has to change along with the mode.
    if (!isSysexMode(mode) || !isSysexMode(m_eTransferMode))
        return false;
    m_eTransferMode = mode;
    m_transfer.set_sysex_8_bit_valid(mode == TRANSFER_SYSEX_8BIT ? 1 : 0);
    return true;
}
