// A port change of another device while the 25-key editor is open: another
// controller is plugged in and unplugged. How long until the main window
// lists the change, and the longest time the GUI thread ran no event from the
// change until a second after that (a port watch may report the change once
// more). With one unit of the editor's model, and with two: their ports share
// the model's name, so discovery also meets the crossed pairs, which never
// answer.

#include "BenchSection.h"
#include "BenchStats.h"
#include "EditorTargets.h"
#include "MainView.h"
#include "MainWindowBench.h"

#include <algorithm>
#include <string>

namespace {

struct Change
{
    BenchStats listed;
    BenchStats stall;

    // Waits for the list to hold `devices` entries, then a second more.
    bool follow(MainWindowBench& bench, int devices)
    {
        const MainWindowBench::Wait wait =
            MainWindowBench::waitFor([&] { return bench.window().deviceList().size() == devices; }, 20000);
        const MainWindowBench::Wait after = MainWindowBench::waitFor([] { return false; }, 1000);
        listed.add(wait.elapsedMs);
        stall.add(std::max(wait.longestStallMs, after.longestStallMs));
        return wait.done;
    }
};

bool runPortChange(const BenchOptions& options)
{
    const int runs = std::max(3, options.runs / 2);
    bool ok = true;
    for (int units : {1, 2}) {
        MainWindowBench bench;
        for (int u = 1; u <= units; ++u) {
            SimController& unit = bench.addController(SimModel::Orvik, "ORVIK_" + std::to_string(u));
            unit.setMemory(SimController::RegionGlobal, keyboardGlob());
            unit.setMemory(SimController::RegionUser, orvikTarget().usr);
            ok = ok && unit.plug();
        }
        SimController& other = bench.addController(SimModel::OrvikMini, "Pellin_1");
        other.setMemory(SimController::RegionGlobal, orvikMiniTarget().glob);
        other.setMemory(SimController::RegionUser, orvikMiniTarget().usr);
        ok = ok && bench.open(units);
        Change plugged;
        Change unplugged;
        const bool ran = ok && bench.runEditor(0, [&](BaseProductView*) {
            for (int i = 0; i < runs && ok; ++i) {
                ok = other.plug() && plugged.follow(bench, units + 1);
                other.unplug();
                ok = ok && unplugged.follow(bench, units);
            }
        });
        ok = ran && ok;
        const std::string open = units == 1 ? "1 unit" : std::to_string(units) + " units";
        printRow(open + ": another device plugged -> listed", plugged.listed, "ms");
        printRow("  longest the GUI ran no event", plugged.stall, "ms", "until 1 s after");
        printRow(open + ": another device unplugged -> gone", unplugged.listed, "ms");
        printRow("  longest the GUI ran no event", unplugged.stall, "ms", "until 1 s after");
    }
    return ok;
}

const BenchSection portChange(55, "stall", "a port change of another device while the 25-key editor is open",
                              runPortChange);

} // namespace
