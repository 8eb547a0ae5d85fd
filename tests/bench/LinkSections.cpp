// Device link sections: per-block host overhead, whole-region transfers
// against their wire time, CPU time of a waiting read, how long a read lasts
// after its device vanished, and packing throughput. All on simulated
// controllers over the in-process MIDI service.

#include "BenchSection.h"
#include "BenchStats.h"
#include "CMIDITranfer.h"
#include "DeviceBench.h"

#include <QByteArray>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// In milliseconds. At 0 the simulator adds no delay, so what is left is the host's own work, and
// runOverhead prints no late-wake row for it.
const unsigned kLatencies[] = {0, 1, 5};

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// CPU time of the calling thread alone: time asleep adds nothing and neither does work on other
// threads. Figures are differences, so both calls must come from the same thread.
double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) * 1e-6;
}

QByteArray pattern(unsigned n, unsigned seed)
{
    QByteArray bytes(int(n), '\0');
    // The i >> 8 term shifts every 256-byte page, which would otherwise repeat, since 256 * 31 is
    // 0 modulo 256. With seed 1, byte 0 is 7 and byte 256 is 8.
    for (unsigned i = 0; i < n; ++i)
        bytes[int(i)] = char((i * 31 + seed * 7 + (i >> 8)) & 0xFF);
    return bytes;
}

// The non-const data() detaches a shared array first, so writes through the pointer reach this
// array only. Resizing the array invalidates the pointer.
unsigned char* data(QByteArray& bytes)
{
    return reinterpret_cast<unsigned char*>(bytes.data());
}

// fmt may use up to three conversions, all for doubles; arguments it does not consume are ignored.
// Text beyond 159 characters is cut.
std::string format(const char* fmt, double a, double b = 0, double c = 0)
{
    char buf[160];
    std::snprintf(buf, sizeof buf, fmt, a, b, c);
    return buf;
}

struct Device
{
    SimModel model;
    const char* name;
    const char* label;
};

// The first entry is also LinkRig's default device, so its place matters to the sections that
// build a rig without naming one.
const Device kDevices[] = {
    {SimModel::Orvik, "ORVIK_1", "ORVIK"},
    {SimModel::OrvikMini, "Pellin_1", "Pellin"},
    {SimModel::OrvikII, "ORVIKII_1", "OrvikII"},
    {SimModel::TarsaMixer, "TARSA_1", "TarsaMixer"},
};

// A controller holding a pattern in its user block, the connection open to it.
struct LinkRig : DeviceBench
{
    // Both regions are sized by the model: the global block is zeros, the user block pattern seed
    // 1.
    explicit LinkRig(const Device& device = kDevices[0])
        : DeviceBench(device.model, device.name,
                      QByteArray(int(SimController::regionSize(device.model, SimController::RegionGlobal)), '\0'),
                      pattern(SimController::regionSize(device.model, SimController::RegionUser), 1))
    {
    }

    unsigned userSize() const { return sim.regionSize(SimController::RegionUser); }
};

// How late a timed wait of ms wakes on this machine: the simulated latency
// is such a wait, so this much of a block's "overhead" is the simulator's.
BenchStats timedWaitOvershoot(unsigned ms, int samples)
{
    BenchStats stats;
    std::thread([&] {
        std::mutex mutex;
        std::condition_variable never;
        std::unique_lock<std::mutex> lock(mutex);
        for (int i = 0; i < samples; ++i) {
            const auto start = Clock::now();
            // The predicate is never true, so a spurious wake-up goes back to waiting for the same
            // deadline and cannot shorten a sample. A 1 ms wait that ends after 1.06 ms adds 0.06.
            never.wait_for(lock, std::chrono::milliseconds(ms), [] { return false; });
            stats.add(msSince(start) - ms);
        }
    }).join();
    return stats;
}

bool runOverhead(const BenchOptions& options)
{
    LinkRig rig;
    const int samples = options.runs * 4;
    // Sized by the larger write block, so the read of READ_BLOCK bytes fits as well.
    QByteArray buf(int(CUSBConnect::WRITE_BLOCK), '\0');
    QByteArray block = pattern(CUSBConnect::WRITE_BLOCK, 2);
    bool ok = true;
    for (unsigned latency : kLatencies) {
        rig.sim.setReplyDelay(latency);
        BenchStats read;
        BenchStats write;
        for (int i = 0; i < samples; ++i) {
            auto start = Clock::now();
            // The call stands left of && so that it still runs once ok is false; the other way
            // round, one failure would skip the later transfers and time nothing.
            ok = rig.conn.flash_read(FLASH_USER, 0, data(buf), CUSBConnect::READ_BLOCK, nullptr) && ok;
            // One block costs one reply delay, which is taken off: a wall time of 5.3 ms at 5 ms
            // latency counts as 0.3 ms of overhead.
            read.add(msSince(start) - latency);
            start = Clock::now();
            ok = rig.conn.flash_write(FLASH_USER, 0, data(block), CUSBConnect::WRITE_BLOCK, nullptr) && ok;
            write.add(msSince(start) - latency);
        }
        const std::string at = " at " + std::to_string(latency) + " ms latency";
        printRow("read block (1,009 B)" + at, read, "ms", "wall - latency");
        printRow("write block (1,024 B) + ack" + at, write, "ms", "wall - latency");
        if (latency > 0)
            printRow("  of which: timed wait of " + std::to_string(latency) + " ms wakes late",
                     timedWaitOvershoot(latency, samples), "ms", "the simulator's own share");
    }
    return ok;
}

// USB-MIDI at full speed; the simulated controller spends the wire time of
// every request and reply at this rate.
const unsigned kWireRate = 1000000;

bool runTransfer(const BenchOptions& options)
{
    bool ok = true;
    for (const Device& device : kDevices) {
        LinkRig rig(device);
        rig.sim.setWireRate(kWireRate);
        const unsigned size = rig.userSize();
        QByteArray buf(int(size), '\0');
        QByteArray content = pattern(size, 3);
        std::printf("  %s user block, %u bytes, wire time spent by the simulator at %u bytes/s\n", device.label, size,
                    kWireRate);
        for (unsigned latency : kLatencies) {
            rig.sim.setReplyDelay(latency);
            // Index 0 holds wall times in ms, index 1 their ratio to the expected time.
            BenchStats read[2];
            BenchStats write[2];
            double wire[2] = {};
            std::size_t blocks[2] = {};
            // Wall time, and its ratio to the wire time spent plus one latency a block.
            const auto measure = [&](BenchStats* stats, int op, const std::function<bool()>& transfer) {
                // The simulator's counters run on across transfers, so each transfer is charged
                // the difference between two readings.
                const double wire0 = rig.sim.wireTimeUs();
                const std::size_t requests0 = rig.sim.requestCount();
                const auto start = Clock::now();
                ok = transfer() && ok;
                const double wall = msSince(start);
                wire[op] = (rig.sim.wireTimeUs() - wire0) / 1000.0;
                blocks[op] = rig.sim.requestCount() - requests0;
                stats[0].add(wall);
                // 1.0 means the host added nothing. With 4 ms on the wire and 4 blocks at 5 ms
                // latency, 24 ms are expected, and a wall time of 30 ms gives 1.25. At latency 0
                // the divisor is the wire time alone, so the wire rate must be set before
                // measuring.
                stats[1].add(wall / (wire[op] + double(latency) * double(blocks[op])));
            };
            for (int i = 0; i < options.runs; ++i) {
                measure(read, 0, [&] { return rig.conn.flash_read(FLASH_USER, 0, data(buf), size, nullptr); });
                measure(write, 1, [&] { return rig.conn.flash_write(FLASH_USER, 0, data(content), size, nullptr); });
            }
            // Block count and wire time in the notes are those of the last run, as each run
            // overwrites them; the statistics cover all runs.
            const std::string at = " at " + std::to_string(latency) + " ms latency";
            printRow("  read" + at, read[0], "ms",
                     format("%.0f blocks, %.3f ms on the wire", double(blocks[0]), wire[0]));
            printRow("    x (wire spent + latency x blocks)", read[1], "x");
            printRow("  write" + at, write[0], "ms",
                     format("%.0f blocks, %.3f ms on the wire", double(blocks[1]), wire[1]));
            printRow("    x (wire spent + latency x blocks)", write[1], "x");
        }
    }
    return ok;
}

bool runCpu(const BenchOptions& options)
{
    LinkRig rig;
    QByteArray buf(int(CUSBConnect::READ_BLOCK), '\0');
    bool ok = true;
    for (unsigned latency : {1u, 5u, 20u}) {
        rig.sim.setReplyDelay(latency);
        BenchStats cpu;
        BenchStats share;
        for (int i = 0; i < options.runs; ++i) {
            // The CPU readings enclose the wall readings, so the small cost of reading the clock
            // falls on the CPU side. A read that uses 0.05 ms in 5 ms of waiting gives a share of
            // 1%.
            const double cpu0 = threadCpuMs();
            const auto start = Clock::now();
            ok = rig.conn.flash_read(FLASH_USER, 0, data(buf), CUSBConnect::READ_BLOCK, nullptr) && ok;
            const double wall = msSince(start);
            const double used = threadCpuMs() - cpu0;
            cpu.add(used);
            share.add(100.0 * used / wall);
        }
        printRow("read block waiting " + std::to_string(latency) + " ms: CPU of the reader", cpu, "ms",
                 format("%.1f%% of the wall time (median)", share.median()));
    }
    return ok;
}

bool runUnplug(const BenchOptions& options)
{
    // A gone device is noticed at a check every few milliseconds of waiting: the runs
    // unplug at points spread over that period.
    const int readRuns = std::max(5, options.runs / 2);
    const int editRuns = std::max(3, options.runs / 3);
    bool ok = true;
    BenchStats read;
    for (int i = 0; i < readRuns; ++i) {
        // A new rig for each run, because the run ends with its device unplugged.
        LinkRig rig;
        // Without a reply the read stays pending, so the unplug meets it in mid-wait.
        rig.sim.addFault(SimController::Fault::NoReply, SimController::RequestKind::Read);
        QByteArray buf(64, '\0');
        Clock::time_point unplugged;
        std::thread unplug([&] {
            // Integer steps across 50 ms: with 5 runs the unplug comes after 100, 110, 120, 130
            // and 140 ms.
            std::this_thread::sleep_for(std::chrono::milliseconds(100 + 50 * i / readRuns));
            unplugged = Clock::now();
            rig.sim.unplug();
        });
        // Here failure is the expected result, hence the negation: a read that succeeds makes the
        // section fail.
        ok = !rig.conn.flash_read(FLASH_USER, 0, data(buf), 64, nullptr) && ok;
        // Taken before the join, so that waiting for the helper thread is not counted.
        const auto returned = Clock::now();
        // The join must precede the use of unplugged, which the other thread writes without a
        // lock.
        unplug.join();
        read.add(std::chrono::duration<double, std::milli>(returned - unplugged).count());
    }
    printRow("read awaiting a reply: unplug -> failure", read, "ms",
             "time-out " + std::to_string(CUSBConnect::TIMEOUT_READ) + " ms");

    BenchStats edit;
    for (int i = 0; i < editRuns; ++i) {
        LinkRig rig;
        // Unlike the reads above, the device is already gone when the call starts, so the whole
        // call is timed.
        rig.sim.unplug();
        QByteArray bytes = pattern(16, 4);
        const auto start = Clock::now();
        ok = !rig.conn.flash_write(FLASH_USER, 0, data(bytes), 16, nullptr) && ok;
        edit.add(msSince(start));
    }
    printRow("edit right after unplug -> failure", edit, "ms",
             "ack time-out " + std::to_string(CUSBConnect::TIMEOUT_WRITE_ACK) + " ms");
    return ok;
}

bool runPack(const BenchOptions& options)
{
    const unsigned bytes = 1u << 20;
    QByteArray plain = pattern(bytes, 5);
    // Packing puts 8-bit data into 7-bit bytes and so needs more room than the plain data;
    // packed_size gives that length.
    QByteArray packed(int(CMIDITranfer::packed_size(bytes)), '\0');
    QByteArray unpacked(int(bytes), '\0');
    BenchStats pack;
    BenchStats unpack;
    bool ok = true;
    for (int i = 0; i < options.runs; ++i) {
        auto start = Clock::now();
        const unsigned n = CMIDITranfer::pack_8_to_7(data(plain), bytes, data(packed));
        // Milliseconds times 1e3 are microseconds, and bytes per microsecond are MB/s: 1,048,576
        // bytes in 2 ms give about 524. Unpacking divides the same 8-bit count, not the packed
        // length, so the two rows compare directly.
        pack.add(bytes / (msSince(start) * 1e3));
        start = Clock::now();
        const unsigned back = CMIDITranfer::unpack_7_to_8(data(packed), n, data(unpacked), bytes);
        unpack.add(bytes / (msSince(start) * 1e3));
        // The round trip is compared after both timings, so the comparison costs neither of them.
        // Length and content must both match.
        ok = ok && back == bytes && unpacked == plain;
    }
    printRow("pack 8-to-7 of 1 MiB", pack, "MB/s", "of 8-bit data");
    printRow("unpack 7-to-8 of 1 MiB", unpack, "MB/s", "of 8-bit data");
    return ok;
}

// Nothing in this file calls the run functions directly; they are handed over through these five
// objects, which are constructed in the order they stand here.
const BenchSection overhead(10, "overhead", "host overhead per block over the simulated latency", runOverhead);
const BenchSection transfer(20, "transfer", "whole user block against the wire time the device spent at 1 MB/s",
                            runTransfer);
const BenchSection cpu(30, "cpu", "CPU time used while a reply is awaited", runCpu);
const BenchSection unplug(50, "unplug", "a device that vanishes while it is awaited", runUnplug);
const BenchSection pack(90, "pack", "8-to-7 packing throughput", runPack);

} // namespace
