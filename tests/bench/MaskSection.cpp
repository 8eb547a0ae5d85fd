// The main window with the 25-key editor open on a simulated controller that
// is unplugged and plugged back in: how long until the editor is masked and
// unmasked, and the longest time the GUI thread ran no event meanwhile (a
// poll's read waiting on the gone device, a rescan's probes). The runs unplug
// at points spread over the editor's poll period.

#include "BaseProductView.h"
#include "BenchSection.h"
#include "BenchStats.h"
#include "EditorTargets.h"
#include "EditorTimers.h"
#include "MainView.h"
#include "MainWindowBench.h"
#include "MaskWidget.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

bool runMask(const BenchOptions& options)
{
    const int runs = std::max(4, options.runs * 2 / 3);
    MainWindowBench bench;
    SimController& device = bench.addController(SimModel::Orvik, "ORVIK_1");
    device.setMemory(SimController::RegionGlobal, keyboardGlob());
    device.setMemory(SimController::RegionUser, orvikTarget().usr);
    BenchStats mask;
    BenchStats maskStall;
    BenchStats unmask;
    BenchStats unmaskStall;
    bool ok = device.plug() && bench.open(1);
    const bool ran = ok && bench.runEditor(0, [&](BaseProductView* editor) {
        const auto masked = [editor] { return editor->m_pMaskWidget->isVisible(); };
        for (int i = 0; i < runs && ok; ++i) {
            // Right after one of its polls (two reads), and then at a point
            // of the poll period that differs from run to run.
            const size_t seen = device.requestCount();
            ok = MainWindowBench::waitFor([&] { return device.requestCount() >= seen + 2; }, 10000).done;
            MainWindowBench::pause(EditorTimers::kPollMs * i / runs);
            device.unplug();
            MainWindowBench::Wait wait = MainWindowBench::waitFor(masked, 20000);
            mask.add(wait.elapsedMs);
            maskStall.add(wait.longestStallMs);
            // The port watch counts ports only: a replug before its round saw
            // them gone would be no change to it.
            ok = ok && wait.done
                && MainWindowBench::waitFor([&] { return bench.window().deviceList().isEmpty(); }, 20000).done
                && device.plug();
            wait = MainWindowBench::waitFor([&] { return !masked(); }, 20000);
            if (!wait.done)
                std::fprintf(stderr, "replug: still masked; the window lists %d device(s), the editor is %s\n",
                             int(bench.window().deviceList().size()),
                             editor->m_bConnected ? "connected" : "not connected");
            unmask.add(wait.elapsedMs);
            unmaskStall.add(wait.longestStallMs);
            ok = ok && wait.done;
        }
    });
    ok = ran && ok;
    printRow("25-key editor open: unplug -> mask shown", mask, "ms",
             "unplugged over the " + std::to_string(EditorTimers::kPollMs) + " ms poll period");
    printRow("  longest the GUI ran no event meanwhile", maskStall, "ms");
    printRow("replug -> mask gone", unmask, "ms");
    printRow("  longest the GUI ran no event meanwhile", unmaskStall, "ms");
    return ok;
}

const BenchSection maskSection(60, "mask", "the open editor's device is unplugged and plugged back in", runMask);

} // namespace
