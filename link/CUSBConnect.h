#pragma once

#include "CCriticalSection.h"
#include "CUSBPort.h"

#include <QString>

#include <string>

class QObject;

// Region of the device's settings memory that a flash operation addresses.
enum EFlashType : int
{
    FLASH_GLOBAL = 4,
    FLASH_USER = 5
};

enum EQueryCmd : int
{
    QUERY_DEVICE_INFO = 0x11
};

// Packet types of the device protocol.
constexpr unsigned char PACKET_RESPONDS = 0x00;
constexpr unsigned char PACKET_FLASH_ERASE = 0x21;
constexpr unsigned char PACKET_FLASH_WRITE = 0x22;
constexpr unsigned char PACKET_FLASH_READ = 0x23;
constexpr unsigned char PACKET_FLASH_CHECKSUM = 0x24;
constexpr unsigned char PACKET_L_REQUEST = 0x30;

// Header that starts every packet.
extern const unsigned char s_arrSysexHead[2];

// F0, the bytes packed 8-to-7, F7 into out; returns ceil(8 * len / 7) + 2.
unsigned u8ToMidi(const unsigned char* data, unsigned len, unsigned char* out);

// The one connection to a controller: opens a port pair, asks the device for
// its name, and reads, writes and persists regions of its settings memory in
// blocks of one request packet and one reply each. GUI thread only; every
// operation blocks while it waits for the device.
class CUSBConnect
{
public:
    static constexpr unsigned READ_BLOCK = 1009;   // a full block's reply is 1,024 bytes
    static constexpr unsigned WRITE_BLOCK = 1024;  // a full block's packet is 1,039 bytes
    static constexpr unsigned MIDI_DATA_MAX = 520; // raw MIDI handed over per getMidiData call

    // Time-outs in milliseconds.
    static constexpr unsigned TIMEOUT_OPEN_QUERY = 1000;
    static constexpr unsigned TIMEOUT_CHECK_QUERY = 50;
    static constexpr unsigned TIMEOUT_READ = 2000;
    static constexpr unsigned TIMEOUT_WRITE_ACK = 10000;
    static constexpr unsigned TIMEOUT_SAVE_ACK = 10000;
    static constexpr unsigned TIMEOUT_ERASE_ACK = 30000;
    static constexpr unsigned TIMEOUT_CHECKSUM = 30000;
    static constexpr unsigned TIMEOUT_L_REQUEST = 2000;

    static constexpr unsigned NAME_REPLY_SIZE = 34;
    static constexpr unsigned CHECKSUM_REPLY_SIZE = 18;
    static constexpr unsigned ACK_SIZE = 8;

    CUSBConnect();
    ~CUSBConnect();

    CUSBConnect(const CUSBConnect&) = delete;
    CUSBConnect& operator=(const CUSBConnect&) = delete;

    // port: output index << 16 | input index. The flag has no effect.
    bool open(unsigned port, bool flag);
    // As open, on the output and the input listed under portName now; of
    // several ports of that name, those at the indices in port when they bear
    // it. Fails, with nothing sent, while either is not listed.
    bool openNamed(const std::string& portName, unsigned port);
    void close();

    // obj is not used; callers pass null.
    bool flash_read(EFlashType type, unsigned addr, unsigned char* buf, unsigned len, QObject* obj);
    bool flash_write(EFlashType type, unsigned addr, const unsigned char* data, unsigned len, QObject* obj);
    bool flash_save_0(EFlashType type, unsigned addr);
    // Raw MIDI received since the last call, at most 520 bytes; buf holds 520.
    bool getMidiData(unsigned char* buf, unsigned& len);

    bool check_connect();
    bool flash_erase(EFlashType type, unsigned addr);
    // 1: verified, 0: write failed, 3: device sum differs, 4: no checksum reply.
    int flash_write_and_verify(EFlashType type, unsigned addr, const unsigned char* data, unsigned len, QObject* obj);
    bool flash_checksum(EFlashType type, unsigned addr, unsigned len, unsigned& sum);
    bool readNotWait(EFlashType type, unsigned addr, unsigned char* buf, unsigned len);
    bool getLRequest(EFlashType& type, unsigned& addr, unsigned& len);
    bool sendDataToLDevice(EFlashType type, const unsigned char* data, unsigned addr, unsigned len);
    // Framed, packed write packet into out; len at most 985, else 0 and nothing written.
    unsigned save_midi_data(EFlashType type, unsigned addr, const unsigned char* data, unsigned len, unsigned char* out);

    // Checksums.
    static void add_checksum(unsigned char*& out, const unsigned char* data, unsigned n);
    static bool verify_checksum(const unsigned char* data, unsigned n, unsigned char got);

    // Request makers: each writes into buf and returns the packet length.
    static unsigned make_responds_packet(unsigned char* buf, bool ok);
    static unsigned make_query_packet(unsigned char* buf, EQueryCmd cmd);
    static unsigned make_falsh_save_0(unsigned char* buf, unsigned addr, EFlashType type);
    static unsigned make_flash_write_packet(unsigned char* buf, EFlashType type, unsigned addr,
                                            const unsigned char* data, unsigned n);
    static unsigned make_flash_read_packet(unsigned char* buf, EFlashType type, unsigned addr, unsigned n);
    static unsigned make_flash_erase_packet(unsigned char* buf, EFlashType type, unsigned addr);
    static unsigned make_flash_checksum_packet(unsigned char* buf, EFlashType type, unsigned addr, unsigned n);

    // Request senders: build the packet, empty the input ring and send it.
    bool send_responds_request(bool ok);
    bool send_query_request(EQueryCmd cmd);
    bool send_save_0(EFlashType type, unsigned addr);
    bool send_download_data(EFlashType type, unsigned addr, const unsigned char* data, unsigned n);
    bool send_upload_request(EFlashType type, unsigned addr, unsigned n);
    bool send_flash_erase_request(EFlashType type, unsigned addr);
    bool send_flash_checksum_request(EFlashType type, unsigned addr, unsigned n);

    // Reply parsers: a parser that fails leaves its outputs unchanged.
    bool get_responds_responds(int& status, unsigned timeout);
    bool get_query_responds(EQueryCmd cmd, unsigned char* buf, unsigned size, unsigned& got,
                            unsigned timeout, bool flag);
    bool get_device_name_and_version(std::string& name, std::string& version, unsigned timeout);
    bool get_upload_responds(unsigned char* out, unsigned n, EFlashType& type, unsigned& addr,
                             unsigned& len, unsigned timeout);
    bool get_flash_checksum_responds(EFlashType& type, unsigned& addr, unsigned& len, unsigned& sum,
                                     unsigned timeout);

    EUsbTransferMode transferMode() const { return m_usbPort.transferMode(); }
    // Milliseconds the last wait for a reply took.
    unsigned lastReadElapsedMs() const { return m_usbPort.lastReadElapsedMs(); }
    // False when a port of the open pair has vanished from the host: its
    // device was unplugged, and nothing sent on this pair will be answered.
    bool portsPresent() { return m_usbPort.portsPresent(); }
    // Bytes from the start of the last flash_read or flash_write that went
    // through whole blocks: read into the buffer, or written and acknowledged.
    // All of them after a success; after a failure the blocks before the one
    // that failed.
    unsigned lastTransferDone() const { return m_nTransferDone; }

private:
    // Asks the device of the pair just opened its name; closes on failure.
    bool askName();
    bool sendPacket(unsigned len);
    // Reads a reply of exactly expected bytes into m_recvBuf and checks type,
    // length, length field and checksum.
    bool readDataReply(unsigned expected, unsigned char type, const char* wrongTypeLine, unsigned timeout);
    bool readBlocks(EFlashType type, unsigned addr, unsigned char* buf, unsigned len, unsigned timeout,
                    bool pumpEvents);
    bool writeBlocks(EFlashType type, unsigned addr, const unsigned char* data, unsigned len);

    CUSBPort m_usbPort;
    CCriticalSection m_criticalSection;
    unsigned char m_recvBuf[65536];
    unsigned char m_packetBuf[65536];
    unsigned char m_midiBuf[MIDI_DATA_MAX];
    unsigned m_nTransferDone = 0;

public:
    // Model part of the name reported at the last successful open (up to its first '_').
    QString m_strDeviceName;
    // The number after that '_'.
    int m_nDeviceNumber;
};
