/*
 * Drives the real main window through Qt's event loop and times how it responds. Everything rests
 * on waitFor, a nested loop whose 1 ms tick tests a condition and records the longest gap;
 * pausing, opening the window and running an editor are built on it. The caller plugs its
 * controllers before open can count their cards, and open must come before anything that touches
 * the window, which is made there. An editor is handled from a timer, because it runs modally
 * inside the click.
 */
#include "MainWindowBench.h"

#include "BaseProductView.h"
#include "ImageTextWidget.h"
#include "MainView.h"
#include "VirtualMidiService.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

QList<ImageTextWidget*> shownCards(MainView& window)
{
    QList<ImageTextWidget*> cards;
    for (ImageTextWidget* card : window.findChildren<ImageTextWidget*>())
        if (card->isVisibleTo(&window))
            cards.append(card);
    return cards;
}

// Null while no modal window is active, and also when the active one is not an editor.
BaseProductView* runningEditor()
{
    return qobject_cast<BaseProductView*>(QApplication::activeModalWidget());
}

} // namespace

MainWindowBench::Wait MainWindowBench::waitFor(const std::function<bool()>& done, int timeoutMs)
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
        const qint64 now = clock.nsecsElapsed();
        // Ticks at 4 ms and 31 ms mean that the thread was held for 27 ms in between.
        wait.longestStallMs = std::max(wait.longestStallMs, (now - last) * 1e-6);
        last = now;
        wait.done = done();
        // The cast comes first because 20000 * 1000000 would overflow an int.
        if (wait.done || now > qint64(timeoutMs) * 1000000)
            loop.quit();
    });
    tick.start();
    loop.exec();
    wait.elapsedMs = clock.nsecsElapsed() * 1e-6;
    return wait;
}

void MainWindowBench::pause(int ms)
{
    waitFor([] { return false; }, ms);
}

VirtualMidiService& MainWindowBench::service()
{
    // Never deleted, so no destructor at exit takes it from threads that still use it.
    static auto* s_service = new VirtualMidiService;
    return *s_service;
}

MainWindowBench::MainWindowBench()
{
    MidiService::setCurrent(&service());
    m_silent = std::make_unique<SimController>(service(), SimModel::Orvik, std::string(), "Midi Through Port-0");
    SimController::FaultRule silent;
    silent.fault = SimController::Fault::NoReply;
    silent.times = 0;
    m_silent->addFault(silent);
    if (!m_silent->plug())
        qFatal("the silent port pair did not plug in");
}

MainWindowBench::~MainWindowBench()
{
    // The window goes first, so it is not there to react to the unplugs.
    m_window.reset();
    for (auto& controller : m_controllers)
        controller->unplug();
    m_silent->unplug();
    // The window's port watch sees the ports go before the next bench starts.
    pause(1200);
}

SimController& MainWindowBench::addController(SimModel model, const std::string& deviceName,
                                              const std::string& portName)
{
    // The vector holds pointers, so references returned earlier stay valid when it grows.
    m_controllers.push_back(std::make_unique<SimController>(service(), model, deviceName, portName));
    m_controllers.back()->setWireRate(kWireRate);
    return *m_controllers.back();
}

bool MainWindowBench::open(int devices)
{
    m_window = std::make_unique<MainView>();
    m_window->show();
    const auto shown = [&] { return m_window->deviceList().size() == devices && cardCount() == devices; };
    // The port watches of earlier windows may report the plugging too: the
    // rescans they bring are let pass before the figures start.
    waitFor(shown, 20000);
    pause(1500);
    // This second wait decides the result; the first only lets the window settle, and its outcome
    // is dropped.
    const bool listed = waitFor(shown, 20000).done;
    if (!listed)
        std::fprintf(stderr, "main window: %d devices listed, %d cards, not %d\n", int(m_window->deviceList().size()),
                     cardCount(), devices);
    return listed;
}

int MainWindowBench::cardCount() const
{
    return shownCards(*m_window).size();
}

bool MainWindowBench::runEditor(int card, const std::function<void(BaseProductView*)>& inEditor)
{
    // A rescan makes the cards anew, shown at the next pass of the loop.
    waitFor([&] { return shownCards(*m_window).size() > card; }, 20000);
    const QList<ImageTextWidget*> cards = shownCards(*m_window);
    if (card >= cards.size()) {
        std::fprintf(stderr, "main window: no card %d\n", card);
        return false;
    }
    bool ran = false;
    QTimer script;
    script.setInterval(10);
    QObject::connect(&script, &QTimer::timeout, [&] {
        BaseProductView* editor = runningEditor();
        if (!editor)
            return;
        // Stopped before the script runs: inEditor may spin the event loop, and another tick would
        // start it a second time.
        script.stop();
        ran = true;
        inEditor(editor);
        // Only the pointer is compared, so an editor that inEditor closed is not touched.
        if (runningEditor() == editor)
            editor->reject();
    });
    script.start();
    ImageTextWidget* target = cards.at(card);
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QApplication::sendEvent(target, &enter);
    target->connectButton()->click();
    // The editor runs in here, until the script closes it.
    const bool closed = waitFor([&] { return ran && !runningEditor(); }, 900000).done;
    if (!closed)
        std::fprintf(stderr, "main window: the editor %s\n", ran ? "did not close" : "did not open");
    return closed;
}
