// Prints the host-side cost of the device link: wall time and CPU time of a
// full 3,792-byte read and write against a simulated controller that answers
// at once, and the throughput of 8-to-7 packing and 7-to-8 unpacking.
// With --editors, the editors' open time instead (EditorOpenBench.cpp).

#include "CMIDITranfer.h"
#include "CUSBConnect.h"
#include "EditorOpenBench.h"
#include "SimController.h"
#include "VirtualMidiService.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

double cpuSeconds(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

struct Figures
{
    double wallMs = 0;
    double threadCpuMs = 0;
    double processCpuMs = 0;
};

// Runs op `rounds` times; figures are per round.
Figures measure(int rounds, const std::function<bool()>& op, bool& ok)
{
    QElapsedTimer wall;
    const double thread0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    const double process0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    wall.start();
    for (int i = 0; i < rounds; ++i)
        ok = op() && ok;
    Figures f;
    f.wallMs = double(wall.nsecsElapsed()) * 1e-6 / rounds;
    f.threadCpuMs = (cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - thread0) * 1e3 / rounds;
    f.processCpuMs = (cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process0) * 1e3 / rounds;
    return f;
}

void printFigures(const char* what, const Figures& f, bool ok)
{
    std::printf("%-28s %9.3f ms wall  %9.3f ms CPU (calling thread)  %9.3f ms CPU (process)%s\n", what, f.wallMs,
                f.threadCpuMs, f.processCpuMs, ok ? "" : "  FAILED");
}

int indexOf(const std::vector<std::string>& names, const std::string& name)
{
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return int(i);
    return -1;
}

double megabytesPerSecond(double bytes, qint64 nsecs)
{
    return bytes / (double(nsecs) * 1e-9) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--editors") == 0)
        return runEditorOpenBench(argc, argv);
    QCoreApplication app(argc, argv);
    const int rounds = 50;
    const unsigned size = 3792;

    VirtualMidiService service;
    MidiService::setCurrent(&service);
    bool ok = true;
    {
        SimController device(service, SimModel::Orvik, "ORVIK_1", "Bench Controller");
        if (!device.plug()) {
            std::fprintf(stderr, "cannot plug the simulated controller: %s\n", device.lastError().c_str());
            return 1;
        }
        const int out = indexOf(service.destinationNames(), device.portName());
        const int in = indexOf(service.sourceNames(), device.portName());
        auto conn = std::make_unique<CUSBConnect>();
        if (!conn->open(unsigned(out) << 16 | unsigned(in), true)) {
            std::fprintf(stderr, "cannot open the connection\n");
            return 1;
        }

        std::vector<unsigned char> buf(size);
        for (unsigned i = 0; i < size; ++i)
            buf[i] = static_cast<unsigned char>(i * 31 + 7);

        std::printf("Device link, simulated controller with no reply delay, %d rounds each\n", rounds);
        bool writeOk = true;
        const Figures write = measure(rounds, [&]() {
            return conn->flash_write(FLASH_USER, 0, buf.data(), size, nullptr);
        }, writeOk);
        printFigures("write 3,792 bytes (4 blocks)", write, writeOk);

        bool readOk = true;
        std::vector<unsigned char> back(size);
        const Figures read = measure(rounds, [&]() {
            return conn->flash_read(FLASH_USER, 0, back.data(), size, nullptr);
        }, readOk);
        printFigures("read 3,792 bytes (4 blocks)", read, readOk);
        readOk = readOk && back == buf;
        ok = writeOk && readOk;

        conn->close();
        conn.reset();
        device.unplug();
    }
    MidiService::setCurrent(nullptr);

    // Packing and unpacking of 1 MiB, repeated.
    const unsigned packBytes = 1u << 20;
    const int packRounds = 64;
    std::vector<unsigned char> plain(packBytes);
    for (unsigned i = 0; i < packBytes; ++i)
        plain[i] = static_cast<unsigned char>(i * 2654435761u >> 11);
    std::vector<unsigned char> packed(CMIDITranfer::packed_size(packBytes));
    std::vector<unsigned char> unpacked(packBytes);

    QElapsedTimer clock;
    clock.start();
    unsigned packedCount = 0;
    for (int r = 0; r < packRounds; ++r)
        packedCount = CMIDITranfer::pack_8_to_7(plain.data(), packBytes, packed.data());
    const qint64 packNs = clock.nsecsElapsed();

    clock.restart();
    unsigned unpackedCount = 0;
    for (int r = 0; r < packRounds; ++r)
        unpackedCount = CMIDITranfer::unpack_7_to_8(packed.data(), packedCount, unpacked.data(), packBytes);
    const qint64 unpackNs = clock.nsecsElapsed();
    const bool packOk = unpackedCount == packBytes && unpacked == plain;

    std::printf("pack 8-to-7                  %9.1f MB/s of 8-bit data%s\n",
                megabytesPerSecond(double(packBytes) * packRounds, packNs), packOk ? "" : "  FAILED");
    std::printf("unpack 7-to-8                %9.1f MB/s of 8-bit data%s\n",
                megabytesPerSecond(double(packBytes) * packRounds, unpackNs), packOk ? "" : "  FAILED");
    return ok && packOk ? 0 : 1;
}
