// Editor open time, as a user meets it after pressing "Connect": the
// connection opens, the editor is built (reading the device), polished and
// shown, until its first paint has ended. Phases:
//   device reads  opening the connection, and within the editor's constructor
//                 the exchanges with the device (DeviceWaitClock)
//   form set-up   the rest of the constructor
//   style polish  the widgets' polish, style, font and palette events, where
//                 ever they come (most come within the constructor)
//   first paint   the rest of showing the window until its first paint has
//                 ended
// The simulated devices answer at once, on the offscreen platform; the
// application style sheet is set as the program sets it.

#include "EditorOpenBench.h"

#include "BaseProductView.h"
#include "BenchStats.h"
#include "CUSBConnect.h"
#include "EditorTargets.h"
#include "ForwardingMidi.h"
#include "StyleSheet.h"
#include "VirtualMidiService.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Sums the device's part of each exchange: from a request sent until the
// next request, when that follows the reply within 2 ms (the reader took the
// reply and went on), else until the reply arrived; less the time the reader
// spent on events it handles while it waits for the reply (discount).
class DeviceWaitClock
{
public:
    void sent()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const qint64 now = nowNs();
        if (m_answered) {
            m_totalNs += (now - m_answeredAt <= kTakeUpNs ? now : m_answeredAt) - m_sentAt - m_discountNs;
            m_answered = false;
            m_pending = false;
        }
        if (!m_pending) {
            m_pending = true;
            m_sentAt = now;
            m_discountNs = 0;
        }
    }
    void discount(qint64 ns)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_pending && !m_answered)
            m_discountNs += ns;
    }
    void received()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_pending && !m_answered) {
            m_answered = true;
            m_answeredAt = nowNs();
        }
    }
    qint64 takeNs()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_answered)
            m_totalNs += m_answeredAt - m_sentAt - m_discountNs;
        const qint64 total = m_totalNs;
        m_totalNs = 0;
        m_pending = false;
        m_answered = false;
        return total;
    }

private:
    static constexpr qint64 kTakeUpNs = 2000000;

    std::mutex m_mutex;
    bool m_pending = false;
    bool m_answered = false;
    qint64 m_sentAt = 0;
    qint64 m_answeredAt = 0;
    qint64 m_discountNs = 0;
    qint64 m_totalNs = 0;
};

class TimedInput : public ForwardingMidiInput
{
public:
    TimedInput(std::unique_ptr<MidiInput> inner, DeviceWaitClock& clock)
        : ForwardingMidiInput(std::move(inner)), m_clock(clock)
    {
    }
    void setCallback(Callback callback, void* userData) override
    {
        m_callback = callback;
        m_userData = userData;
        m_inner->setCallback(&TimedInput::relay, this);
    }

private:
    static void relay(double timeStamp, std::vector<unsigned char>* message, void* userData)
    {
        auto* self = static_cast<TimedInput*>(userData);
        self->m_clock.received();
        self->m_callback(timeStamp, message, self->m_userData);
    }

    DeviceWaitClock& m_clock;
    Callback m_callback = nullptr;
    void* m_userData = nullptr;
};

class TimedOutput : public ForwardingMidiOutput
{
public:
    TimedOutput(std::unique_ptr<MidiOutput> inner, DeviceWaitClock& clock)
        : ForwardingMidiOutput(std::move(inner)), m_clock(clock)
    {
    }
    void sendMessage(const unsigned char* message, size_t size) override
    {
        m_clock.sent();
        m_inner->sendMessage(message, size);
    }

private:
    DeviceWaitClock& m_clock;
};

// The connection's clients, timed; the simulated devices use the service itself.
class TimedService : public MidiService
{
public:
    explicit TimedService(VirtualMidiService& inner) : m_inner(inner) {}
    std::unique_ptr<MidiInput> createInput(const std::string& name, unsigned int queueSizeLimit) override
    {
        return std::make_unique<TimedInput>(m_inner.createInput(name, queueSizeLimit), clock);
    }
    std::unique_ptr<MidiOutput> createOutput(const std::string& name) override
    {
        return std::make_unique<TimedOutput>(m_inner.createOutput(name), clock);
    }

    DeviceWaitClock clock;

private:
    VirtualMidiService& m_inner;
};

// Counts the time spent in the style's events, outermost ones only.
class BenchApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (m_inStyleEvent || !isStyleEvent(event->type()))
            return QApplication::notify(receiver, event);
        m_inStyleEvent = true;
        const qint64 start = nowNs();
        const bool result = QApplication::notify(receiver, event);
        const qint64 spent = nowNs() - start;
        m_styleNs += spent;
        if (deviceClock)
            deviceClock->discount(spent);
        m_inStyleEvent = false;
        return result;
    }

    // Told of style events handled while the device is awaited.
    DeviceWaitClock* deviceClock = nullptr;

    qint64 takeStyleNs()
    {
        const qint64 total = m_styleNs;
        m_styleNs = 0;
        return total;
    }

private:
    static bool isStyleEvent(QEvent::Type type)
    {
        return type == QEvent::Polish || type == QEvent::PolishRequest || type == QEvent::StyleChange ||
               type == QEvent::FontChange || type == QEvent::PaletteChange;
    }

    bool m_inStyleEvent = false;
    qint64 m_styleNs = 0;
};

// Ends a loop once the watched widget's first paint has ended.
class FirstPaint : public QObject
{
public:
    FirstPaint(QWidget* widget, QEventLoop& loop) : m_widget(widget), m_loop(loop) { widget->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_widget && event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            // Runs after the paint of the whole window this event belongs to.
            QTimer::singleShot(0, &m_loop, &QEventLoop::quit);
        }
        return false;
    }

private:
    QWidget* m_widget;
    QEventLoop& m_loop;
    bool m_seen = false;
};

enum Phase { Device, Setup, Polish, Paint, Total, PhaseCount };
const char* const s_phaseNames[PhaseCount] = {"device reads", "form set-up", "style polish", "first paint", "total"};

struct Samples
{
    BenchStats ms[PhaseCount];
    int combos = 0;
    int lists = 0;  // combo boxes whose drop-down list exists at the first paint
};

double msOf(qint64 ns)
{
    return double(ns) * 1e-6;
}

// One open of the editor; false when the connection could not be opened.
bool openOnce(const EditorTarget& target, BenchApplication& app, TimedService& service, CUSBConnect& conn,
              Samples* samples)
{
    conn.close();
    service.clock.takeNs();
    app.takeStyleNs();
    QElapsedTimer clock;
    clock.start();
    if (!conn.open(0, true))
        return false;
    const qint64 opened = clock.nsecsElapsed();
    service.clock.takeNs();
    std::unique_ptr<BaseProductView> editor = target.make(&conn);
    const qint64 built = clock.nsecsElapsed();
    const qint64 waits = service.clock.takeNs();
    const qint64 styleInBuild = app.takeStyleNs();
    QEventLoop loop;
    FirstPaint paint(editor.get(), loop);
    editor->show();
    loop.exec();
    const qint64 painted = clock.nsecsElapsed();
    const qint64 styleInShow = app.takeStyleNs();

    if (samples) {
        samples->ms[Device].add(msOf(opened + waits));
        samples->ms[Setup].add(msOf(built - opened - waits - styleInBuild));
        samples->ms[Polish].add(msOf(styleInBuild + styleInShow));
        samples->ms[Paint].add(msOf(painted - built - styleInShow));
        samples->ms[Total].add(msOf(painted));
        const QList<QComboBox*> combos = editor->findChildren<QComboBox*>();
        samples->combos = combos.size();
        samples->lists = 0;
        for (const QComboBox* combo : combos)
            if (!combo->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).isEmpty())
                ++samples->lists;
    }
    editor->m_bConnected = false;
    editor.reset();
    conn.close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    return true;
}

int allowedCpus()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) != 0)
        return -1;
    return CPU_COUNT(&set);
}

// Every editor `runs` times, in turn, after one open of each that is not counted.
bool runPass(BenchApplication& app, const std::vector<EditorTarget>& targets, int runs, std::vector<Samples>& samples)
{
    samples.assign(targets.size(), Samples());
    VirtualMidiService virtualService;
    TimedService service(virtualService);
    MidiService::setCurrent(&service);
    app.deviceClock = &service.clock;
    bool ok = true;
    for (int round = -1; round < runs && ok; ++round) {
        for (size_t t = 0; t < targets.size() && ok; ++t) {
            const EditorTarget& target = targets[t];
            SimController sim(virtualService, target.model, target.deviceName);
            sim.setMemory(SimController::RegionGlobal, target.glob);
            sim.setMemory(SimController::RegionUser, target.usr);
            CUSBConnect conn;
            ok = sim.plug() && openOnce(target, app, service, conn, round < 0 ? nullptr : &samples[t]);
            if (!ok)
                std::fprintf(stderr, "%s: the connection did not open\n", target.name);
        }
    }
    app.deviceClock = nullptr;
    MidiService::setCurrent(nullptr);
    return ok;
}

void printPass(const char* how, const std::vector<EditorTarget>& targets, const std::vector<Samples>& samples, int runs)
{
    std::printf("\nEditor open, %s, %d runs each after one uncounted open (ms: min / median / max)\n", how, runs);
    std::printf("%-16s", "editor");
    for (const char* phase : s_phaseNames)
        std::printf(" %24s", phase);
    std::printf("  combo lists built\n");
    for (size_t t = 0; t < targets.size(); ++t) {
        std::printf("%-16s", targets[t].name);
        for (int p = 0; p < PhaseCount; ++p) {
            std::printf(" %24s", samples[t].ms[p].text(1).c_str());
        }
        std::printf("  %d of %d\n", samples[t].lists, samples[t].combos);
    }
}

} // namespace

int runEditorOpenBench(int argc, char** argv)
{
    int runs = 15;
    const char* only = nullptr;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc)
            only = argv[++i];
        else {
            std::fprintf(stderr, "usage: %s --editors [--runs N] [--only NAME]\n", argv[0]);
            return 2;
        }
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The editors' diagnostic lines would bury the table.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtDebugMsg && type != QtInfoMsg)
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    BenchApplication app(argc, argv);
    const QString sheet = readAppStyleSheet();
    if (!sheet.isEmpty())
        app.setStyleSheet(sheet);

    std::vector<EditorTarget> targets;
    for (const EditorTarget& target : {orvikTarget(), orvikMiniTarget(), orvikIITarget(), tarsaMixerTarget()})
        if (!only || std::strstr(target.name, only))
            targets.push_back(target);
    if (targets.empty()) {
        std::fprintf(stderr, "no editor named like %s\n", only);
        return 2;
    }
    std::vector<Samples> samples;

    char how[64];
    std::snprintf(how, sizeof(how), "unpinned (%d CPUs allowed)", allowedCpus());
    if (!runPass(app, targets, runs, samples))
        return 1;
    printPass(how, targets, samples, runs);

    // Pinned: the GUI thread and the simulated devices' threads share one CPU.
    cpu_set_t all;
    CPU_ZERO(&all);
    sched_getaffinity(0, sizeof(all), &all);
    int cpu = 0;
    while (cpu < CPU_SETSIZE && !CPU_ISSET(cpu, &all))
        ++cpu;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    if (sched_setaffinity(0, sizeof(one), &one) != 0) {
        std::fprintf(stderr, "cannot pin to CPU %d\n", cpu);
        return 1;
    }
    const bool pinnedOk = runPass(app, targets, runs, samples);
    sched_setaffinity(0, sizeof(all), &all);
    if (!pinnedOk)
        return 1;
    std::snprintf(how, sizeof(how), "pinned to CPU %d", cpu);
    printPass(how, targets, samples, runs);
    return 0;
}
