/*
 * Tests a byte ring buffer, first on small rings whose positions can be followed by hand, then
 * over long runs and between two threads. A ring of N bytes holds N - 1, a block write returns the
 * new write position, and a block that does not fit is dropped whole and leaves that position
 * alone. The threaded tests have one writer and one reader; they count errors while running and
 * judge them after the join, because a failed Qt check returns from the test at once and a
 * joinable std::thread must not be destroyed.
 */
#include "SByteCycleArray.h"

#include <QtTest>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

// Byte i of the test stream.
static unsigned char streamByte(quint64 i)
{
    // The multiplication makes neighbours differ widely (00, BB, 77 hex for i = 0, 1, 2), so a
    // lost, repeated or swapped byte is likely to show as a mismatch.
    return static_cast<unsigned char>((i * 2654435761u) >> 13);
}

class TestRing : public QObject
{
    Q_OBJECT

private slots:
    void blockWriteSplitsAtTheEnd();
    void blockThatDoesNotFitIsDroppedWhole();
    void blockEndingAtTheEndWrapsToZero();
    void emptyWriteAndClear();
    void singleBytesAndPointerRead();
    void ringToRingMovesWhatFits();
    void orderKeptAcrossManyWraps();
    void producerAndConsumerThreads();
    void floodingProducerNeverOverwritesUnreadBytes();
};

// Ring of 8 with read position 3 and write position 6.
static void prepareEight(SByteCycleArray& ring, unsigned char* storage)
{
    ring.Init(storage, 8);
    const unsigned char first[6] = {'a', 'b', 'c', 'd', 'e', 'f'};
    QCOMPARE(ring.Write(first, 6), 6u);
    unsigned char b = 0;
    for (int i = 0; i < 3; ++i)
        QVERIFY(ring.Read(b));
    QCOMPARE(ring.length(), 3u);
}

void TestRing::blockWriteSplitsAtTheEnd()
{
    unsigned char storage[8] = {};
    SByteCycleArray ring;
    prepareEight(ring, storage);

    const unsigned char block[4] = {1, 2, 3, 4};
    // From position 6 the block fills slots 6 and 7, then 0 and 1, so the next write position is
    // 2. The ring is now full with 3 + 4 = 7 bytes, one less than its size.
    QCOMPARE(ring.Write(block, 4), 2u);
    QCOMPARE(ring.length(), 7u);
    QCOMPARE(storage[6], 1);
    QCOMPARE(storage[7], 2);
    QCOMPARE(storage[0], 3);
    QCOMPARE(storage[1], 4);

    const QByteArray expected("def\x01\x02\x03\x04");
    QByteArray got;
    unsigned char b;
    while (ring.Read(b))
        got += char(b);
    QCOMPARE(got, expected);
}

void TestRing::blockThatDoesNotFitIsDroppedWhole()
{
    unsigned char storage[8] = {};
    SByteCycleArray ring;
    prepareEight(ring, storage);
    QCOMPARE(ring.freeSpace(), 4u);

    unsigned char before[8];
    std::memcpy(before, storage, 8);
    const unsigned char block[5] = {9, 9, 9, 9, 9};
    QCOMPARE(ring.Write(block, 5), 6u); // unchanged write position
    QCOMPARE(ring.length(), 3u);
    QVERIFY(std::memcmp(before, storage, 8) == 0);

    // A full ring takes no single byte either; the unread bytes stay.
    const unsigned char four[4] = {1, 2, 3, 4};
    ring.Write(four, 4);
    QCOMPARE(ring.length(), 7u);
    QCOMPARE(ring.Write(static_cast<unsigned char>(0x55)), 2u);
    QCOMPARE(ring.length(), 7u);
    unsigned char b = 0;
    QVERIFY(ring.Read(b));
    QCOMPARE(b, static_cast<unsigned char>('d'));
}

void TestRing::blockEndingAtTheEndWrapsToZero()
{
    SByteCycleArray ring(8);
    const unsigned char block[5] = {1, 2, 3, 4, 5};
    QCOMPARE(ring.Write(block, 5), 5u);
    unsigned char b;
    for (int i = 0; i < 5; ++i)
        ring.Read(b);
    // Slots 5, 6 and 7 are filled, and position 8 is folded back to 0. The length must then come
    // out as 0 - 5 + 8 = 3, not as a negative difference.
    QCOMPARE(ring.Write(block, 3), 0u);
    QCOMPARE(ring.length(), 3u);
}

void TestRing::emptyWriteAndClear()
{
    SByteCycleArray ring(8);
    const unsigned char block[3] = {1, 2, 3};
    ring.Write(block, 3);
    QCOMPARE(ring.Write(block, 0), 3u);
    QCOMPARE(ring.length(), 3u);

    ring.Clear();
    QCOMPARE(ring.length(), 0u);
    ring.Clear();
    QCOMPARE(ring.length(), 0u);
    unsigned char b = 0x42;
    // An empty ring reports false and leaves the caller's byte as it was; the pointer form returns
    // null instead.
    QVERIFY(!ring.Read(b));
    QCOMPARE(b, static_cast<unsigned char>(0x42));
    QVERIFY(ring.Read() == nullptr);
    QCOMPARE(ring.freeSpace(), 7u);
}

void TestRing::singleBytesAndPointerRead()
{
    unsigned char storage[4] = {};
    SByteCycleArray ring;
    ring.Init(storage, 4);
    // Three bytes fill a ring of 4, so each round starts one slot earlier than the last (0, 3, 2,
    // 1, 0) and the wrap falls at a different place.
    for (int round = 0; round < 5; ++round) {
        ring.Write(static_cast<unsigned char>(round * 3));
        ring.Write(static_cast<unsigned char>(round * 3 + 1));
        ring.Write(static_cast<unsigned char>(round * 3 + 2));
        QCOMPARE(ring.length(), 3u);
        for (int k = 0; k < 3; ++k) {
            unsigned char* p = ring.Read();
            QVERIFY(p >= storage && p < storage + 4);
            QCOMPARE(int(*p), round * 3 + k);
        }
    }
}

void TestRing::ringToRingMovesWhatFits()
{
    SByteCycleArray src(16);
    SByteCycleArray dst(8);
    unsigned char b;
    // Put the source's positions across its wrap.
    for (int i = 0; i < 12; ++i)
        src.Write(static_cast<unsigned char>(0));
    for (int i = 0; i < 12; ++i)
        src.Read(b);
    for (int i = 0; i < 10; ++i)
        src.Write(static_cast<unsigned char>(i));
    dst.Write(static_cast<unsigned char>(100));

    // The target has 7 - 1 = 6 free bytes, so 0 to 5 move over and 6 to 9 remain. The source data
    // lies in slots 12 to 15 and 0 to 5, so the move also crosses the source's wrap.
    dst.Write(src);
    QCOMPARE(dst.length(), 7u);
    QCOMPARE(src.length(), 4u); // what did not fit stays in the source
    QVector<int> got;
    while (dst.Read(b))
        got << b;
    QCOMPARE(got, (QVector<int>{100, 0, 1, 2, 3, 4, 5}));

    dst.Write(src);
    got.clear();
    while (dst.Read(b))
        got << b;
    QCOMPARE(got, (QVector<int>{6, 7, 8, 9}));
    QCOMPARE(src.length(), 0u);
}

void TestRing::orderKeptAcrossManyWraps()
{
    SByteCycleArray ring(13);
    quint64 in = 0;
    quint64 out = 0;
    unsigned char block[12];
    for (int round = 0; round < 2000; ++round) {
        // Lengths run from 1 to 12, the last being the full capacity of a ring of 13, while reads
        // take at most 6 bytes, so the ring keeps hitting its limit. The in counter advances only
        // for blocks that were written.
        const unsigned n = 1 + round % 12;
        if (ring.freeSpace() >= n) {
            for (unsigned k = 0; k < n; ++k)
                block[k] = streamByte(in + k);
            ring.Write(block, n);
            in += n;
        }
        const unsigned take = round % 7;
        unsigned char b;
        for (unsigned k = 0; k < take && ring.Read(b); ++k)
            QCOMPARE(b, streamByte(out++));
    }
    unsigned char b;
    while (ring.Read(b))
        QCOMPARE(b, streamByte(out++));
    QCOMPARE(out, in);
}

// A producer that waits for room and a consumer that takes byte by byte move
// 48 MB; every byte must arrive once and in order.
void TestRing::producerAndConsumerThreads()
{
    const quint64 total = 48ull << 20;
    SByteCycleArray ring(51200);
    std::atomic<bool> producerDone{false};

    std::thread producer([&]() {
        unsigned char block[1200];
        quint64 sent = 0;
        unsigned n = 1;
        while (sent < total) {
            // The generator yields 1 to 1190, which stays within the 1200-byte block; the last
            // length is cut to what is left of the total.
            n = (n * 1103515245u + 12345u) % 1190 + 1;
            const unsigned len = unsigned(std::min<quint64>(n, total - sent));
            // Only this thread adds bytes, so room seen here can only grow until the Write, and
            // the block cannot be dropped.
            while (ring.freeSpace() < len)
                std::this_thread::yield();
            for (unsigned k = 0; k < len; ++k)
                block[k] = streamByte(sent + k);
            ring.Write(block, len);
            sent += len;
        }
        producerDone = true;
    });

    quint64 received = 0;
    quint64 mismatches = 0;
    unsigned char b;
    while (received < total) {
        // producerDone is set after the last Write. Once it is seen, a length of zero really means
        // the end, so a lost byte ends the loop with a short count rather than a hang.
        if (ring.Read(b)) {
            if (b != streamByte(received))
                ++mismatches;
            ++received;
        } else if (producerDone && ring.length() == 0) {
            break;
        }
    }
    producer.join();
    QCOMPARE(mismatches, 0ull);
    QCOMPARE(received, total);
    QCOMPARE(ring.length(), 0u);
}

// A producer that never waits overflows a slow consumer: blocks are dropped
// whole, the storage's neighbours are never written, and what the consumer
// reads is a run of intact blocks in their order.
void TestRing::floodingProducerNeverOverwritesUnreadBytes()
{
    const unsigned size = 4096;
    const unsigned guard = 64;
    std::vector<unsigned char> memory(size + 2 * guard, 0xA5);
    SByteCycleArray ring;
    ring.Init(memory.data() + guard, size);

    const quint32 blocks = 200000;
    std::atomic<bool> producerDone{false};
    std::atomic<quint32> dropped{0};
    std::thread producer([&]() {
        unsigned position = 0;
        // Block: sequence number (4 bytes), payload length (1), payload.
        unsigned char block[5 + 255];
        for (quint32 seq = 1; seq <= blocks; ++seq) {
            // Payloads are 0 to 250 bytes, so a block is 5 to 255 bytes. That is far less than
            // 4096, so an accepted block cannot end on its old position, which is what makes the
            // drop test below work.
            const unsigned payload = seq % 251;
            std::memcpy(block, &seq, 4);
            block[4] = static_cast<unsigned char>(payload);
            for (unsigned k = 0; k < payload; ++k)
                block[5 + k] = static_cast<unsigned char>(seq + k);
            const unsigned next = ring.Write(block, 5 + payload);
            if (next == position)
                ++dropped; // a dropped block leaves the write position where it was
            position = next;
        }
        producerDone = true;
    });
    // Read nothing until the ring has overflowed once.
    while (dropped == 0 && !producerDone)
        std::this_thread::yield();

    auto take = [&](unsigned char& b) {
        while (!ring.Read(b)) {
            if (producerDone && ring.length() == 0)
                return false;
        }
        return true;
    };

    quint32 lastSeq = 0;
    quint64 intact = 0;
    bool ok = true;
    unsigned char header[5];
    for (;;) {
        unsigned got = 0;
        while (got < 5 && take(header[got]))
            ++got;
        // Running out before the first header byte is a proper end; stopping after one to four
        // means a block was cut.
        if (got == 0)
            break;
        if (got < 5) {
            ok = false;
            break;
        }
        quint32 seq;
        std::memcpy(&seq, header, 4);
        // Gaps in the numbering are dropped blocks and are allowed; going back or repeating is
        // not. The length byte follows from the number, so a mixed-up header is caught here.
        if (seq <= lastSeq || seq > blocks || header[4] != seq % 251) {
            ok = false;
            break;
        }
        for (unsigned k = 0; k < header[4]; ++k) {
            unsigned char b;
            if (!take(b) || b != static_cast<unsigned char>(seq + k)) {
                ok = false;
                break;
            }
        }
        if (!ok)
            break;
        lastSeq = seq;
        ++intact;
        if (intact % 64 == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(50)); // fall behind now and then
    }
    producer.join();

    QVERIFY2(ok, qPrintable(QString("stream broken after block %1").arg(lastSeq)));
    QVERIFY(intact > 0);
    QVERIFY(dropped > 0);
    // Blocks are either read intact or counted as dropped, so the two must add up to the 200000
    // produced.
    QCOMPARE(intact + dropped, quint64(blocks));
    for (unsigned k = 0; k < guard; ++k) {
        QCOMPARE(memory[k], static_cast<unsigned char>(0xA5));
        QCOMPARE(memory[guard + size + k], static_cast<unsigned char>(0xA5));
    }
}

QTEST_APPLESS_MAIN(TestRing)
#include "tst_link_ring.moc"
