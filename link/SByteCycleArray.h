#pragma once

#include <atomic>
#include <cstdint>

// Fixed-size circular byte queue for one producer thread and one consumer
// thread, without a lock. The producer only moves m_nWrite, the consumer only
// m_nRead; both are published with release and loaded with acquire ordering.
// It holds at most size - 1 bytes. A write that does not fit in the free
// space is dropped whole: nothing is stored and no unread byte is touched.
class SByteCycleArray
{
public:
    SByteCycleArray();
    explicit SByteCycleArray(unsigned size);
    ~SByteCycleArray();

    SByteCycleArray(const SByteCycleArray&) = delete;
    SByteCycleArray& operator=(const SByteCycleArray&) = delete;

    // Takes the caller's storage (never freed by the ring) and empties the ring.
    void Init(unsigned char* buf, unsigned size);

    // Producer side. Each returns the write position after the call.
    unsigned Write(unsigned char b);
    unsigned Write(const unsigned char* data, unsigned len);
    // Moves the source's bytes here, oldest first, as many as fit; what does
    // not fit stays in the source. Consumer of src, producer of this ring.
    unsigned Write(SByteCycleArray& src);

    // Consumer side.
    // Pointer to the oldest byte in the storage (valid while no producer runs), or null.
    unsigned char* Read();
    bool Read(unsigned char& b);
    void Clear();

    // Snapshot of the number of bytes held; safe from either side.
    unsigned length() const;
    // Free space as the producer sees it.
    unsigned freeSpace() const;
    unsigned size() const { return m_nSize; }

private:
    unsigned char* m_pBuf;
    std::uint32_t m_nSize;
    std::atomic<std::uint32_t> m_nRead;
    std::atomic<std::uint32_t> m_nWrite;
    bool m_bExternal;
};
