// The main window with the 25-key editor open on a simulated controller that
// is unplugged: how long until the editor is masked, and the longest time the
// GUI thread ran no event in between (a poll's read waiting on the gone
// device). The runs unplug at points spread over the editor's poll period.

#include "BaseProductView.h"
#include "BenchSection.h"
#include "BenchStats.h"
#include "EditorTimers.h"
#include "ImageTextWidget.h"
#include "MainView.h"
#include "MaskWidget.h"
#include "SimController.h"
#include "VirtualMidiService.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <string>

namespace {

struct Wait
{
    bool done = false;
    qint64 elapsedMs = 0;
    qint64 longestStallMs = 0;  // longest gap between two 1 ms ticks
};

// Runs events until done() or timeoutMs have passed.
Wait waitFor(const std::function<bool()>& done, int timeoutMs)
{
    Wait wait;
    QEventLoop loop;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        wait.longestStallMs = std::max(wait.longestStallMs, now - last);
        last = now;
        wait.done = done();
        if (wait.done || now > timeoutMs)
            loop.quit();
    });
    tick.start();
    loop.exec();
    wait.elapsedMs = clock.elapsed();
    return wait;
}

ImageTextWidget* firstCard(MainView& window)
{
    const auto cards = window.findChildren<ImageTextWidget*>();
    for (ImageTextWidget* card : cards)
        if (card->isVisibleTo(&window))
            return card;
    return nullptr;
}

bool runMask(const BenchOptions& options)
{
    // The window's port watch runs on after it, with clients of this service.
    static auto* service = new VirtualMidiService;
    MidiService::setCurrent(service);
    SimController device(*service, SimModel::Orvik, "ORVIK_1", "Bench Keys");
    const int runs = std::max(4, options.runs * 2 / 3);
    BenchStats mask;
    BenchStats stall;
    bool ok = true;
    {
        MainView window;
        window.show();
        for (int i = 0; i < runs && ok; ++i) {
            ok = device.plug();
            ok = ok && waitFor([&] { return window.deviceList().size() == 1 && firstCard(window); }, 10000).done;
            if (!ok)
                break;
            bool ran = false;
            bool masked = false;
            QTimer script;
            script.setInterval(10);
            QObject::connect(&script, &QTimer::timeout, [&] {
                auto* editor = qobject_cast<BaseProductView*>(QApplication::activeModalWidget());
                if (!editor)
                    return;
                script.stop();
                ran = true;
                // Right after one of its polls (two reads), and then at a
                // point of the poll period that differs from run to run.
                const size_t seen = device.requestCount();
                waitFor([&] { return device.requestCount() >= seen + 2; }, 5000);
                waitFor([] { return false; }, EditorTimers::kPollMs * i / runs);
                device.unplug();
                const Wait wait = waitFor([&] { return editor->m_pMaskWidget->isVisible(); }, 20000);
                masked = wait.done;
                mask.add(double(wait.elapsedMs));
                stall.add(double(wait.longestStallMs));
                editor->reject();
            });
            script.start();
            ImageTextWidget* card = firstCard(window);
            QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
            QApplication::sendEvent(card, &enter);
            card->connectButton()->click();
            // The editor runs in here, until the script closes it.
            waitFor([&] { return ran && !qobject_cast<BaseProductView*>(QApplication::activeModalWidget()); },
                    60000);
            ok = masked;
        }
    }
    device.unplug();
    printRow("25-key editor open: unplug -> mask shown", mask, "ms",
             "unplugged over the " + std::to_string(EditorTimers::kPollMs) + " ms poll period");
    printRow("  longest the GUI ran no event meanwhile", stall, "ms");
    return ok;
}

const BenchSection maskSection(60, "mask", "the open editor's device is unplugged", runMask);

} // namespace
