/*
 * Implements a circular byte queue on two indexes: the next byte to read and the next slot to
 * fill. Equal indexes mean empty, so one slot stays unused to tell a full ring from an empty one.
 * The producer stores bytes before publishing its index, and the consumer gives space back by
 * moving its own. Init and the destructor need both threads to be out of the ring.
 */
#include "SByteCycleArray.h"

#include <cstring>

// With size 0 there is no free space, so writes store nothing and reads find nothing until Init
// supplies storage.
SByteCycleArray::SByteCycleArray()
    : m_pBuf(nullptr), m_nSize(0), m_nRead(0), m_nWrite(0), m_bExternal(true)
{
}

SByteCycleArray::SByteCycleArray(unsigned size)
    : m_pBuf(new unsigned char[size]), m_nSize(size), m_nRead(0), m_nWrite(0), m_bExternal(false)
{
}

SByteCycleArray::~SByteCycleArray()
{
    if (!m_bExternal)
        delete[] m_pBuf;
}

void SByteCycleArray::Init(unsigned char* buf, unsigned size)
{
    // Only storage allocated by the sizing constructor is freed here; a buffer from an earlier
    // Init stays with its caller.
    if (!m_bExternal)
        delete[] m_pBuf;
    m_pBuf = buf;
    m_nSize = size;
    m_bExternal = true;
    m_nRead.store(0, std::memory_order_relaxed);
    m_nWrite.store(0, std::memory_order_release);
}

static unsigned heldBytes(std::uint32_t read, std::uint32_t write, std::uint32_t size)
{
    if (write >= read)
        return write - read;
    // The write index has wrapped: with size 8, read 6 and write 2, the ring holds 2 - 6 + 8 = 4
    // bytes.
    return write - read + size;
}

unsigned SByteCycleArray::length() const
{
    const std::uint32_t write = m_nWrite.load(std::memory_order_acquire);
    const std::uint32_t read = m_nRead.load(std::memory_order_acquire);
    return heldBytes(read, write, m_nSize);
}

unsigned SByteCycleArray::freeSpace() const
{
    // Without this check, size - 1 would wrap round to a huge unsigned value.
    if (m_nSize == 0)
        return 0;
    const std::uint32_t write = m_nWrite.load(std::memory_order_relaxed);
    // Acquire makes sure the consumer has finished with the slots that are counted as free.
    const std::uint32_t read = m_nRead.load(std::memory_order_acquire);
    return m_nSize - 1 - heldBytes(read, write, m_nSize);
}

unsigned SByteCycleArray::Write(unsigned char b)
{
    const std::uint32_t write = m_nWrite.load(std::memory_order_relaxed);
    if (freeSpace() < 1)
        return write;
    m_pBuf[write] = b;
    const std::uint32_t next = write + 1 == m_nSize ? 0 : write + 1;
    m_nWrite.store(next, std::memory_order_release);
    return next;
}

// An unchanged return value means nothing was stored: at most size - 1 bytes fit, so a stored
// block always moves the index.
unsigned SByteCycleArray::Write(const unsigned char* data, unsigned len)
{
    const std::uint32_t write = m_nWrite.load(std::memory_order_relaxed);
    // A block that does not fit is dropped whole: a cut message would be
    // taken for a complete one by the reader.
    if (len == 0 || len > freeSpace())
        return write;

    std::uint32_t next;
    // The block is split at the end of the storage: with size 8, write 6 and len 5, two bytes go
    // to the end, three to the start, and next is 3.
    if (write + len > m_nSize) {
        const unsigned first = m_nSize - write;
        std::memcpy(m_pBuf + write, data, first);
        std::memcpy(m_pBuf, data + first, len - first);
        next = len - first;
    } else {
        std::memcpy(m_pBuf + write, data, len);
        next = write + len;
        // An exact fit up to the end must wrap too, because an index equal to the size would point
        // outside the storage.
        if (next == m_nSize)
            next = 0;
    }
    m_nWrite.store(next, std::memory_order_release);
    return next;
}

unsigned SByteCycleArray::Write(SByteCycleArray& src)
{
    std::uint32_t write = m_nWrite.load(std::memory_order_relaxed);
    std::uint32_t srcRead = src.m_nRead.load(std::memory_order_relaxed);
    // Loaded once, so bytes that the source's producer adds during the copy wait for the next
    // call.
    const std::uint32_t srcWrite = src.m_nWrite.load(std::memory_order_acquire);
    unsigned room = freeSpace();

    while (srcRead != srcWrite && room > 0) {
        m_pBuf[write] = src.m_pBuf[srcRead];
        write = write + 1 == m_nSize ? 0 : write + 1;
        srcRead = srcRead + 1 == src.m_nSize ? 0 : srcRead + 1;
        --room;
    }
    m_nWrite.store(write, std::memory_order_release);
    // Released only after the copying, or the source's producer could overwrite bytes not yet
    // taken.
    src.m_nRead.store(srcRead, std::memory_order_release);
    return write;
}

unsigned char* SByteCycleArray::Read()
{
    const std::uint32_t read = m_nRead.load(std::memory_order_relaxed);
    if (read == m_nWrite.load(std::memory_order_acquire))
        return nullptr;
    unsigned char* p = m_pBuf + read;
    m_nRead.store(read + 1 == m_nSize ? 0 : read + 1, std::memory_order_release);
    return p;
}

bool SByteCycleArray::Read(unsigned char& b)
{
    const std::uint32_t read = m_nRead.load(std::memory_order_relaxed);
    if (read == m_nWrite.load(std::memory_order_acquire))
        return false;
    // Copied before the index moves, since the producer may reuse the slot straight afterwards.
    b = m_pBuf[read];
    m_nRead.store(read + 1 == m_nSize ? 0 : read + 1, std::memory_order_release);
    return true;
}

void SByteCycleArray::Clear()
{
    // Catches up with the write index instead of zeroing both, because that index belongs to the
    // producer. Bytes published after the load stay readable.
    m_nRead.store(m_nWrite.load(std::memory_order_acquire), std::memory_order_release);
}
