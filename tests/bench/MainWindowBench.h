#pragma once

// The main window on simulated controllers over the in-process MIDI service,
// beside a port pair that answers nothing, as "Midi Through" on every Linux
// machine: what the main-window sections of the benchmark share.

#include "SimController.h"

#include <functional>
#include <memory>
#include <vector>

class BaseProductView;
class MainView;
class VirtualMidiService;

class MainWindowBench
{
public:
    struct Wait
    {
        bool done = false;
        double elapsedMs = 0;
        double longestStallMs = 0;  // longest gap between two 1 ms ticks
    };

    // Runs events until done() holds or timeoutMs have passed, watching how
    // long the GUI thread ran no event.
    static Wait waitFor(const std::function<bool()>& done, int timeoutMs);
    // Runs events for ms.
    static void pause(int ms);

    // The silent pair is plugged; the window is made by open().
    MainWindowBench();
    ~MainWindowBench();

    MainWindowBench(const MainWindowBench&) = delete;
    MainWindowBench& operator=(const MainWindowBench&) = delete;

    // The one service of the process: the port-watch threads of the windows
    // made so far run on with clients of it.
    static VirtualMidiService& service();

    // USB-MIDI at full speed, the wire rate of the controllers.
    static constexpr unsigned kWireRate = 1000000;

    // A controller on the service, not plugged yet, spending the wire time of
    // what it receives and sends; the bench owns it.
    SimController& addController(SimModel model, const std::string& deviceName,
                                 const std::string& portName = std::string());

    // Makes and shows the main window; waits until it lists `devices` cards.
    bool open(int devices);
    MainView& window() { return *m_window; }
    int cardCount() const;

    // Presses "Connect" on card `card` and runs `inEditor` from the event loop
    // once the editor runs modally; closes the editor after it unless
    // inEditor did. False when no editor came or it did not close.
    bool runEditor(int card, const std::function<void(BaseProductView*)>& inEditor);

private:
    std::unique_ptr<SimController> m_silent;
    std::vector<std::unique_ptr<SimController>> m_controllers;
    std::unique_ptr<MainView> m_window;
};
