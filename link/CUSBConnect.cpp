#include "CUSBConnect.h"

#include "Ulbo.h"

#include <QtDebug>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

const unsigned char s_arrSysexHead[2] = {0x00, 0x59};

namespace {

const unsigned kHeaderSize = 6;   // head (2), type (1), payload length (3)
const unsigned kFrameSize = 7;    // header plus the checksum byte
const unsigned kNameOffset = 6;
const unsigned kNameSize = 16;
const unsigned kVersionOffset = 22;
const unsigned kVersionSize = 11;
const unsigned kSaveWorkSize = 1000;

unsigned char checksumOf(const unsigned char* data, unsigned n)
{
    // The checksum is the complement of the 8-bit sum: 01 02 adds up to 03 and gives FC. Empty
    // data gives FF.
    unsigned char sum = 0;
    for (unsigned i = 0; i < n; ++i)
        sum = static_cast<unsigned char>(sum + data[i]);
    return static_cast<unsigned char>(~sum);
}

void put24(unsigned char* p, unsigned v)
{
    // Low byte first: 0x012345 is stored as 45 23 01. Bits above the 24th are dropped.
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
}

void put32(unsigned char* p, unsigned v)
{
    put24(p, v);
    p[3] = static_cast<unsigned char>(v >> 24);
}

unsigned get24(const unsigned char* p)
{
    return unsigned(p[0]) | unsigned(p[1]) << 8 | unsigned(p[2]) << 16;
}

unsigned get32(const unsigned char* p)
{
    // The byte is made unsigned before the shift; as an int, a value of 0x80 or more would be
    // shifted into the sign bit.
    return get24(p) | unsigned(p[3]) << 24;
}

// Header, type and length in front of a payload already at buf + 6, checksum
// after it; returns the packet length.
unsigned finishPacket(unsigned char* buf, unsigned char type, unsigned payloadLen)
{
    buf[0] = s_arrSysexHead[0];
    buf[1] = s_arrSysexHead[1];
    buf[2] = type;
    put24(buf + 3, payloadLen);
    // The checksum covers the payload only, not the header, so the payload must be complete before
    // this call.
    buf[kHeaderSize + payloadLen] = checksumOf(buf + kHeaderSize, payloadLen);
    return payloadLen + kFrameSize;
}

// Region and address at the start of a flash payload; returns the bytes written.
unsigned putRegionAddress(unsigned char* payload, EFlashType type, unsigned addr)
{
    payload[0] = static_cast<unsigned char>(type);
    put32(payload + 1, addr);
    return 5;
}

// The reply's own length field must match what arrived.
bool lengthFieldMatches(const unsigned char* reply, unsigned got)
{
    // The size is tested first so that the subtraction cannot wrap. A reply of 15 bytes must state
    // a payload of 8.
    return got >= kFrameSize && get24(reply + 3) == got - kFrameSize;
}

// Checksum of a reply whose length field was checked.
bool replyChecksumOk(const unsigned char* reply, unsigned got)
{
    // The last byte received is the checksum. At least kFrameSize bytes must have arrived, which
    // lengthFieldMatches establishes.
    return CUSBConnect::verify_checksum(reply + kHeaderSize, got - kFrameSize, reply[got - 1]);
}

} // namespace

unsigned u8ToMidi(const unsigned char* data, unsigned len, unsigned char* out)
{
    // out needs CMIDITranfer::packed_size(len) + 2 bytes: 15 bytes of data become 18 packed ones
    // and 20 with the frame.
    unsigned n = 0;
    out[n++] = 0xF0;
    n += CMIDITranfer::pack_8_to_7(data, len, out + n);
    out[n++] = 0xF7;
    return n;
}

CUSBConnect::CUSBConnect() : m_recvBuf{}, m_packetBuf{}, m_midiBuf{}, m_nDeviceNumber(0) {}

CUSBConnect::~CUSBConnect() = default;

// --- connection ---

bool CUSBConnect::open(unsigned port, bool flag)
{
    if (!m_usbPort.open(static_cast<int>(port), TRANSFER_SYSEX_8BIT, flag)) {
        close();
        return false;
    }
    return askName();
}

bool CUSBConnect::openNamed(const std::string& portName, unsigned port)
{
    if (!m_usbPort.openNamed(portName, static_cast<int>(port), TRANSFER_SYSEX_8BIT, true)) {
        close();
        return false;
    }
    return askName();
}

bool CUSBConnect::askName()
{
    std::string name;
    std::string version;
    if (!get_device_name_and_version(name, version, TIMEOUT_OPEN_QUERY)) {
        close();
        return false;
    }

    // The device answers "<model>_<number>", zero-padded to 16 bytes.
    const std::string::size_type sep = name.find('_');
    if (sep == std::string::npos) {
        // Without a number the whole name is the model; keeping the previous
        // device's model would report this device as that one.
        m_strDeviceName = QString::fromUtf8(name.c_str());
        return true;
    }
    m_strDeviceName = QString::fromUtf8(name.data(), static_cast<int>(sep));
    const std::string rest = name.substr(sep + 1);
    const char* text = rest.c_str();
    char* end = nullptr;
    errno = 0;
    const long number = std::strtol(text, &end, 10);
    if (end != text && errno != ERANGE && number >= INT_MIN && number <= INT_MAX)
        m_nDeviceNumber = static_cast<int>(number);
    return true;
}

void CUSBConnect::close()
{
    m_usbPort.close();
}

bool CUSBConnect::check_connect()
{
    // A closed port fails at once. Otherwise this is a full exchange that overwrites m_packetBuf
    // and m_recvBuf, so it must not run between another request and its reply.
    if (m_usbPort.transferMode() == TRANSFER_CLOSED)
        return false;
    std::string name;
    std::string version;
    return get_device_name_and_version(name, version, TIMEOUT_CHECK_QUERY);
}

bool CUSBConnect::getMidiData(unsigned char* buf, unsigned& len)
{
    // The data goes through m_midiBuf, so buf is touched only on success; it should have room for
    // MIDI_DATA_MAX bytes.
    if (!m_usbPort.readMidiData(m_midiBuf, MIDI_DATA_MAX, len))
        return false;
    std::memcpy(buf, m_midiBuf, len);
    return true;
}

// --- flash operations ---

bool CUSBConnect::readBlocks(EFlashType type, unsigned addr, unsigned char* buf, unsigned len,
                             unsigned timeout, bool pumpEvents)
{
    // Events run between blocks and may run transfers of their own: the
    // count is this transfer's, set as it ends.
    unsigned pos = 0;
    const auto finish = [this, &pos](bool ok) {
        m_nTransferDone = pos;
        return ok;
    };
    while (pos < len) {
        const unsigned block = std::min(len - pos, READ_BLOCK);
        if (!send_upload_request(type, addr + pos, block))
            return finish(false);

        // The request has left, so the packet buffer stages the reply's data:
        // a block whose echo does not match never reaches the caller's buffer.
        EFlashType gotType;
        unsigned gotAddr = 0;
        unsigned gotLen = 0;
        if (!get_upload_responds(m_packetBuf, block, gotType, gotAddr, gotLen, timeout))
            return finish(false);
        if (gotType != type || gotAddr != addr + pos || gotLen != block)
            return finish(false);
        std::memcpy(buf + pos, m_packetBuf, block);

        if (pumpEvents)
            Ulbo::PeekAndPump();
        pos += block;
    }
    return finish(true);
}

bool CUSBConnect::writeBlocks(EFlashType type, unsigned addr, const unsigned char* data, unsigned len)
{
    unsigned pos = 0;
    const auto finish = [this, &pos](bool ok) {
        m_nTransferDone = pos;
        return ok;
    };
    while (pos < len) {
        const unsigned block = std::min(len - pos, WRITE_BLOCK);
        if (!send_download_data(type, addr + pos, data + pos, block))
            return finish(false);
        int status = -1;
        if (!get_responds_responds(status, TIMEOUT_WRITE_ACK) || status != 0)
            return finish(false);
        pos += block;
        Ulbo::PeekAndPump();
    }
    return finish(true);
}

bool CUSBConnect::flash_read(EFlashType type, unsigned addr, unsigned char* buf, unsigned len, QObject*)
{
    return readBlocks(type, addr, buf, len, TIMEOUT_READ, true);
}

// Uses the same block loop as flash_read, but with a time-out of 0 and no event pumping between
// blocks.
bool CUSBConnect::readNotWait(EFlashType type, unsigned addr, unsigned char* buf, unsigned len)
{
    return readBlocks(type, addr, buf, len, 0, false);
}

bool CUSBConnect::flash_write(EFlashType type, unsigned addr, const unsigned char* data, unsigned len, QObject*)
{
    return writeBlocks(type, addr, data, len);
}

// The result is a code, not a truth value: 1 means written and verified, 0 that the write failed,
// 3 that the sums differ and 4 that no device sum was obtained. Callers must compare with 1, as 3
// and 4 are also nonzero.
int CUSBConnect::flash_write_and_verify(EFlashType type, unsigned addr, const unsigned char* data,
                                        unsigned len, QObject*)
{
    if (!writeBlocks(type, addr, data, len))
        return 0;

    // This is a plain 16-bit sum, unlike the complemented 8-bit packet checksum: 300 bytes of FF
    // add up to 76500, which is kept as 10964.
    unsigned sum = 0;
    for (unsigned i = 0; i < len; ++i)
        sum = (sum + data[i]) & 0xFFFF;

    if (!send_flash_checksum_request(type, addr, len))
        return 4;
    EFlashType gotType;
    unsigned gotAddr = 0;
    unsigned gotLen = 0;
    unsigned deviceSum = 0;
    if (!get_flash_checksum_responds(gotType, gotAddr, gotLen, deviceSum, TIMEOUT_CHECKSUM))
        return 4;
    return deviceSum == sum ? 1 : 3;
}

// Succeeds only if the device acknowledges with status 0. A missing acknowledgement and a refusal
// look the same to the caller.
bool CUSBConnect::flash_save_0(EFlashType type, unsigned addr)
{
    if (!send_save_0(type, addr))
        return false;
    int status = -1;
    return get_responds_responds(status, TIMEOUT_SAVE_ACK) && status == 0;
}

bool CUSBConnect::flash_erase(EFlashType type, unsigned addr)
{
    if (!send_flash_erase_request(type, addr))
        return false;
    int status = -1;
    return get_responds_responds(status, TIMEOUT_ERASE_ACK) && status == 0;
}

// sum is set only when a valid reply arrived, so it must not be used after a false result.
bool CUSBConnect::flash_checksum(EFlashType type, unsigned addr, unsigned len, unsigned& sum)
{
    if (!send_flash_checksum_request(type, addr, len))
        return false;
    EFlashType gotType;
    unsigned gotAddr = 0;
    unsigned gotLen = 0;
    return get_flash_checksum_responds(gotType, gotAddr, gotLen, sum, TIMEOUT_CHECKSUM);
}

// Nothing is sent first: this waits for a request that the other side starts. Its 15 bytes are the
// header, region, 4-byte address, 3-byte length and checksum, the same shape as a flash read
// request.
bool CUSBConnect::getLRequest(EFlashType& type, unsigned& addr, unsigned& len)
{
    if (!readDataReply(15, PACKET_L_REQUEST, "get_upload_responds::Data type not 0x30!\n", TIMEOUT_L_REQUEST))
        return false;
    type = static_cast<EFlashType>(m_recvBuf[6]);
    addr = get32(m_recvBuf + 7);
    len = get24(m_recvBuf + 11);
    return true;
}

// Sends a single write packet without waiting for an acknowledgement or splitting the data, so
// data too long for m_packetBuf is refused.
bool CUSBConnect::sendDataToLDevice(EFlashType type, const unsigned char* data, unsigned addr, unsigned len)
{
    return send_download_data(type, addr, data, len);
}

unsigned CUSBConnect::save_midi_data(EFlashType type, unsigned addr, const unsigned char* data, unsigned len,
                                     unsigned char* out)
{
    // The 15 bytes are header 6, region 1, address 4, length 3 and checksum 1, so at most 985 data
    // bytes fit. Such a packet packs to 1143 bytes, and out must then hold 1145 with the frame.
    // Nothing is sent here.
    if (len > kSaveWorkSize - 15)
        return 0;
    unsigned char work[kSaveWorkSize];
    const unsigned n = make_flash_write_packet(work, type, addr, data, len);
    return u8ToMidi(work, n, out);
}

// --- checksums ---

void CUSBConnect::add_checksum(unsigned char*& out, const unsigned char* data, unsigned n)
{
    // Without data no byte is written and out does not move, whereas finishPacket stores FF even
    // for an empty payload.
    if (n == 0)
        return;
    *out++ = checksumOf(data, n);
}

bool CUSBConnect::verify_checksum(const unsigned char* data, unsigned n, unsigned char got)
{
    // Empty data passes without looking at got, in step with add_checksum, which writes no
    // checksum for it.
    if (n == 0)
        return true;
    const unsigned char calc = checksumOf(data, n);
    if (calc == got)
        return true;
    Ulbo::AfxMessageBox("Checksum error,calc=%.2X, got=%.2X", int(calc), int(got));
    return false;
}

// --- request makers ---

unsigned CUSBConnect::make_responds_packet(unsigned char* buf, bool ok)
{
    // Uses the same convention that get_responds_responds reads back: 0 is success.
    buf[kHeaderSize] = ok ? 0 : 1;
    return finishPacket(buf, PACKET_RESPONDS, 1);
}

unsigned CUSBConnect::make_query_packet(unsigned char* buf, EQueryCmd cmd)
{
    // The command itself is the packet type and there is no payload, so the packet is 7 bytes long
    // and ends in FF.
    return finishPacket(buf, static_cast<unsigned char>(cmd), 0);
}

unsigned CUSBConnect::make_falsh_save_0(unsigned char* buf, unsigned addr, EFlashType type)
{
    // A save is a write of no data.
    return make_flash_write_packet(buf, type, addr, nullptr, 0);
}

unsigned CUSBConnect::make_flash_write_packet(unsigned char* buf, EFlashType type, unsigned addr,
                                              const unsigned char* data, unsigned n)
{
    unsigned char* payload = buf + kHeaderSize;
    // The payload is region, address, data length and data, 8 + n bytes in all. buf therefore
    // needs n + 15 bytes, which callers check beforehand.
    unsigned pos = putRegionAddress(payload, type, addr);
    put24(payload + pos, n);
    pos += 3;
    // A save passes a null pointer, which memcpy does not permit even for a count of 0.
    if (n != 0)
        std::memcpy(payload + pos, data, n);
    return finishPacket(buf, PACKET_FLASH_WRITE, pos + n);
}

unsigned CUSBConnect::make_flash_read_packet(unsigned char* buf, EFlashType type, unsigned addr, unsigned n)
{
    // Has the fields of a write packet but no data: n is the number of bytes wanted, and the
    // packet stays at 15 bytes.
    unsigned char* payload = buf + kHeaderSize;
    const unsigned pos = putRegionAddress(payload, type, addr);
    put24(payload + pos, n);
    return finishPacket(buf, PACKET_FLASH_READ, pos + 3);
}

unsigned CUSBConnect::make_flash_erase_packet(unsigned char* buf, EFlashType type, unsigned addr)
{
    return finishPacket(buf, PACKET_FLASH_ERASE, putRegionAddress(buf + kHeaderSize, type, addr));
}

unsigned CUSBConnect::make_flash_checksum_packet(unsigned char* buf, EFlashType type, unsigned addr, unsigned n)
{
    unsigned char* payload = buf + kHeaderSize;
    const unsigned pos = putRegionAddress(payload, type, addr);
    // The length takes four bytes here, not three as in read and write packets, which makes the
    // packet 16 bytes long.
    put32(payload + pos, n);
    return finishPacket(buf, PACKET_FLASH_CHECKSUM, pos + 4);
}

// --- request senders ---

bool CUSBConnect::sendPacket(unsigned len)
{
    // Sends the first len bytes of m_packetBuf, so a maker must have filled the buffer just
    // before; the senders below pass the maker's result straight in.
    unsigned sent = len;
    return m_usbPort.Write(m_packetBuf, len, sent, true);
}

bool CUSBConnect::send_responds_request(bool ok)
{
    return sendPacket(make_responds_packet(m_packetBuf, ok));
}

bool CUSBConnect::send_query_request(EQueryCmd cmd)
{
    return sendPacket(make_query_packet(m_packetBuf, cmd));
}

bool CUSBConnect::send_save_0(EFlashType type, unsigned addr)
{
    return sendPacket(make_falsh_save_0(m_packetBuf, addr, type));
}

bool CUSBConnect::send_download_data(EFlashType type, unsigned addr, const unsigned char* data, unsigned n)
{
    // Leaves room for the 15 bytes around the data. Subtracting from the buffer size, rather than
    // adding to n, keeps a huge n from wrapping past the test.
    if (n > sizeof(m_packetBuf) - 15)
        return false;
    return sendPacket(make_flash_write_packet(m_packetBuf, type, addr, data, n));
}

bool CUSBConnect::send_upload_request(EFlashType type, unsigned addr, unsigned n)
{
    return sendPacket(make_flash_read_packet(m_packetBuf, type, addr, n));
}

bool CUSBConnect::send_flash_erase_request(EFlashType type, unsigned addr)
{
    return sendPacket(make_flash_erase_packet(m_packetBuf, type, addr));
}

bool CUSBConnect::send_flash_checksum_request(EFlashType type, unsigned addr, unsigned n)
{
    return sendPacket(make_flash_checksum_packet(m_packetBuf, type, addr, n));
}

// --- reply parsers ---

bool CUSBConnect::get_responds_responds(int& status, unsigned timeout)
{
    unsigned got = 0;
    m_usbPort.Read(m_recvBuf, ACK_SIZE, got, timeout);
    // Silence is left to the caller to handle, while a reply that was cut short is also shown to
    // the user.
    if (got == 0)
        return false;
    if (got < ACK_SIZE) {
        Ulbo::AfxMessageBox("读取回复码长度错误,需要%d字节,收到%d字节", int(ACK_SIZE), int(got));
        return false;
    }
    // Only type and status count; the device's acknowledgement checksum is not relied on.
    if (m_recvBuf[2] != PACKET_RESPONDS)
        return false;
    // A true result only means that an acknowledgement arrived; the caller still has to compare
    // status with 0.
    status = m_recvBuf[6];
    return true;
}

bool CUSBConnect::get_query_responds(EQueryCmd cmd, unsigned char* buf, unsigned size, unsigned& got,
                                     unsigned timeout, bool)
{
    unsigned n = 0;
    // The read is limited by both the caller's buffer and m_recvBuf. As fewer than NAME_REPLY_SIZE
    // bytes are refused below, size must be at least that.
    m_usbPort.Read(m_recvBuf, std::min<unsigned>(size, sizeof(m_recvBuf)), n, timeout);
    if (n < NAME_REPLY_SIZE)
        return false;
    if (m_recvBuf[2] != static_cast<unsigned char>(cmd)) {
        Ulbo::AfxMessageBox("Cmd type error");
        return false;
    }
    // The order matters: the checksum test subtracts the frame size from n and relies on the
    // length test having passed.
    if (!lengthFieldMatches(m_recvBuf, n) || !replyChecksumOk(m_recvBuf, n))
        return false;
    std::memcpy(buf, m_recvBuf, n);
    got = n;
    return true;
}

bool CUSBConnect::get_device_name_and_version(std::string& name, std::string& version, unsigned timeout)
{
    if (!send_query_request(QUERY_DEVICE_INFO))
        return false;
    unsigned char reply[NAME_REPLY_SIZE];
    unsigned got = 0;
    if (!get_query_responds(QUERY_DEVICE_INFO, reply, NAME_REPLY_SIZE, got, timeout, true))
        return false;
    // Takes all 16 bytes, padding included, so name can hold zero bytes at its end; open cuts them
    // off through c_str.
    name.assign(reinterpret_cast<const char*>(reply + kNameOffset), kNameSize);
    // The bytes after the name, up to the first zero byte.
    const char* tail = reinterpret_cast<const char*>(reply + kVersionOffset);
    // The field may be filled completely without a terminator, so the search for the zero byte is
    // bounded.
    version.assign(tail, strnlen(tail, kVersionSize));
    return true;
}

bool CUSBConnect::readDataReply(unsigned expected, unsigned char type, const char* wrongTypeLine,
                                unsigned timeout)
{
    // expected is the size of the whole packet, header and checksum included.
    if (expected > sizeof(m_recvBuf))
        return false;
    unsigned got = 0;
    m_usbPort.Read(m_recvBuf, expected, got, timeout);
    if (got == 0)
        return false;
    // The type is tested before the full length, so a short packet of another kind, such as an
    // acknowledgement, is only logged and does not raise the message box for missing data.
    if (got < 3 || m_recvBuf[2] != type) {
        qDebug("%s", wrongTypeLine);
        return false;
    }
    if (got < expected) {
        Ulbo::AfxMessageBox("Data length error,need %d bytes,got %d bytes", int(expected), int(got));
        return false;
    }
    // The stated payload length must also agree; for 15 bytes received it has to be 8.
    if (!lengthFieldMatches(m_recvBuf, got))
        return false;
    if (!replyChecksumOk(m_recvBuf, got)) {
        qDebug("get_upload_responds::Checksum error!\n");
        return false;
    }
    return true;
}

bool CUSBConnect::get_upload_responds(unsigned char* out, unsigned n, EFlashType& type, unsigned& addr,
                                      unsigned& len, unsigned timeout)
{
    // A reply carries the same 15 bytes around its data as a write packet, hence the limit here
    // and the n + 15 below.
    if (n > sizeof(m_recvBuf) - 15)
        return false;
    if (!readDataReply(n + 15, PACKET_FLASH_READ, "get_upload_responds::Data type not 0x23!\n", timeout))
        return false;
    type = static_cast<EFlashType>(m_recvBuf[6]);
    addr = get32(m_recvBuf + 7);
    len = get24(m_recvBuf + 11);
    // len is the device's own statement, so the copy is capped at n, the room in out. The caller
    // compares len with what it asked for.
    std::memcpy(out, m_recvBuf + 14, std::min(len, n));
    return true;
}

bool CUSBConnect::get_flash_checksum_responds(EFlashType& type, unsigned& addr, unsigned& len, unsigned& sum,
                                              unsigned timeout)
{
    // This reply is read into a local buffer, so m_recvBuf keeps its contents. The outputs are
    // assigned only after type, length and checksum have passed.
    unsigned char reply[CHECKSUM_REPLY_SIZE];
    unsigned got = 0;
    m_usbPort.Read(reply, CHECKSUM_REPLY_SIZE, got, timeout);
    if (got < CHECKSUM_REPLY_SIZE || reply[2] != PACKET_FLASH_CHECKSUM)
        return false;
    if (!lengthFieldMatches(reply, got) || !replyChecksumOk(reply, got))
        return false;
    type = static_cast<EFlashType>(reply[6]);
    addr = get32(reply + 7);
    len = get24(reply + 11);
    // The sum is 16 bits, low byte first: 34 12 reads as 0x1234. That matches the width to which
    // flash_write_and_verify reduces its own sum.
    sum = unsigned(reply[15]) | unsigned(reply[16]) << 8;
    return true;
}
