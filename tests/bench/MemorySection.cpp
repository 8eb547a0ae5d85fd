// Memory over many opens: Connect -> close cycles in the main window, and
// each editor alone built and deleted, after a few rounds that fill what is
// made once per process. Heap in use (malloc's count, to the byte; it takes
// the blocks its per-thread cache keeps for reuse as held, so it errs high
// while that cache fills) and resident size (in pages) after each round;
// growth per round is the slope from round kSettle to the last.

#include "BaseProductView.h"
#include "BenchSection.h"
#include "BenchStats.h"
#include "CUSBConnect.h"
#include "EditorTargets.h"
#include "MainView.h"
#include "MainWindowBench.h"
#include "StyleSheet.h"
#include "VirtualMidiService.h"

#include <QApplication>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

const int kRounds = 50;
const int kSettle = 5;

double heapKb()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / 1024.0;
}

double rssKb()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / 1024.0;
}

struct Growth
{
    std::vector<double> heap;
    std::vector<double> rss;

    void sample()
    {
        heap.push_back(heapKb());
        rss.push_back(rssKb());
    }
};

BenchStats deltas(const std::vector<double>& values)
{
    BenchStats stats;
    for (size_t i = kSettle + 1; i < values.size(); ++i)
        stats.add(values[i] - values[i - 1]);
    return stats;
}

// Least-squares slope from round kSettle on: one late outlier moves it less
// than it moves the difference of the ends.
double slope(const std::vector<double>& values)
{
    const int n = int(values.size()) - kSettle;
    if (n < 2)
        return 0;
    double meanX = 0;
    double meanY = 0;
    for (int i = 0; i < n; ++i) {
        meanX += i;
        meanY += values[size_t(kSettle + i)];
    }
    meanX /= n;
    meanY /= n;
    double sxy = 0;
    double sxx = 0;
    for (int i = 0; i < n; ++i) {
        sxy += (i - meanX) * (values[size_t(kSettle + i)] - meanY);
        sxx += (i - meanX) * (i - meanX);
    }
    return sxy / sxx;
}

void printGrowth(const std::string& what, const Growth& growth)
{
    char note[160];
    std::snprintf(note, sizeof note, "%.2f kB a round; RSS %.1f -> %.1f MiB, %.2f kB a round", slope(growth.heap),
                  growth.rss[kSettle] / 1024.0, growth.rss.back() / 1024.0, slope(growth.rss));
    printRow(what + ": heap growth a round", deltas(growth.heap), "kB", note);
}

// Rounds of `round` after one that counts as the start; false when one failed.
// The device's log of requests is emptied after each: it is the bench's.
bool measure(Growth& growth, SimController& device, const std::function<bool()>& round)
{
    for (int i = 0; i <= kRounds; ++i) {
        if (!round())
            return false;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        device.clearRequests();
        growth.sample();
    }
    return true;
}

bool runMemory(const BenchOptions&)
{
    // As the program runs: the application style sheet set.
    const QString sheet = readAppStyleSheet();
    if (!sheet.isEmpty())
        qApp->setStyleSheet(sheet);
    bool ok = true;
    {
        MainWindowBench bench;
        SimController& device = bench.addController(SimModel::Orvik, "ORVIK_1");
        device.setMemory(SimController::RegionGlobal, keyboardGlob());
        device.setMemory(SimController::RegionUser, orvikTarget().usr);
        ok = device.plug() && bench.open(1);
        Growth growth;
        ok = ok && measure(growth, device, [&] {
            return bench.runEditor(0, [](BaseProductView*) { MainWindowBench::pause(60); });
        });
        if (ok)
            printGrowth("main window: Connect -> close, " + std::to_string(kRounds) + " cycles", growth);
    }

    for (const EditorTarget& target : {orvikTarget(), orvikMiniTarget(), orvikIITarget(), tarsaMixerTarget()}) {
        if (!ok)
            break;
        VirtualMidiService service;
        MidiService::setCurrent(&service);
        SimController sim(service, target.model, target.deviceName);
        sim.setMemory(SimController::RegionGlobal, target.glob);
        sim.setMemory(SimController::RegionUser, target.usr);
        CUSBConnect conn;
        ok = sim.plug() && conn.open(0, true);
        Growth growth;
        ok = ok && measure(growth, sim, [&] {
            std::unique_ptr<BaseProductView> editor = target.make(&conn);
            editor->m_bConnected = false;
            return true;
        });
        conn.close();
        MidiService::setCurrent(nullptr);
        if (ok)
            printGrowth(std::string(target.name) + " built and deleted", growth);
    }
    qApp->setStyleSheet(QString());
    return ok;
}

const BenchSection memory(70, "memory", "memory over many opens (50 rounds after 5 to settle)", runMemory);

} // namespace
