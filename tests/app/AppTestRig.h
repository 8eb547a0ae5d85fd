#pragma once

// Fixtures of the application frame tests: a MIDI service that counts the
// scans, bare ports that never answer, a catcher for modal boxes, a small
// editor and a main window that builds it.

#include "BaseProductView.h"
#include "MainView.h"
#include "MidiService.h"
#include "SimController.h"
#include "VirtualMidiService.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class ImageTextWidget;

// Wraps the virtual service and counts the input clients made on the GUI
// thread: one per scan, plus one when the connection opens for the first time.
class CountingService : public MidiService
{
public:
    CountingService();

    std::unique_ptr<MidiInput> createInput(const std::string& clientName, unsigned int queueSizeLimit) override;
    std::unique_ptr<MidiOutput> createOutput(const std::string& clientName) override;

    int guiInputClients() const { return m_guiInputs.load(); }
    VirtualMidiService& virtualService() { return m_inner; }

private:
    VirtualMidiService m_inner;
    std::thread::id m_guiThread;
    std::atomic<int> m_guiInputs{0};
};

// The one service of a test program, installed on first use and never freed:
// port-watch threads of finished tests run on until the process ends.
CountingService& testService();

// A port that the host lists but that never answers: a destination counts
// what it receives, a source sends nothing.
class BarePort
{
public:
    enum Kind { Destination = 1, Source = 2, Both = 3 };
    BarePort(const std::string& name, Kind kind);
    ~BarePort();

    int received() const { return m_received.load(); }
    // Called on the service's thread for every message received.
    std::function<void()> onReceive;

private:
    static void callback(double, std::vector<unsigned char>*, void* self);

    std::unique_ptr<MidiInput> m_destination;
    std::unique_ptr<MidiOutput> m_source;
    std::atomic<int> m_received{0};
};

// Closes every modal dialog but an editor as it shows up, keeping its title
// and the texts of its labels.
class ModalCatcher : public QObject
{
public:
    ModalCatcher();

    struct Box
    {
        QString title;
        QStringList texts;
    };
    QList<Box> boxes;

private:
    QTimer m_timer;
};

// Editor of the tests: reads 16 bytes of the global block when built, when
// told that it is connected again and, while connected and polling, every 100 ms.
// Built with user blocks, it reads that many blocks of the user region after the
// global bytes when built and when connected again.
class TestEditor : public BaseProductView
{
    Q_OBJECT

public:
    TestEditor(CUSBConnect* conn, int userBlocks = 0);

    void ConnectStateChange() override;

    // One read of the global block the way the shipped editors read.
    bool readAsEditor();

    bool polling = true;
    int reads = 0;       // of the global bytes
    int failedReads = 0;
    std::vector<bool> stateChanges; // m_bConnected at each ConnectStateChange()
    QByteArray global;   // what the last global read that succeeded brought
    QByteArray user;     // what the last user read brought; empty when it failed

protected:
    void timerEvent(QTimerEvent* e) override;

private:
    void readDevice();
    void readAll();

    const int m_userBlocks;
};

// Main window whose editors are TestEditors, unless told to build the shipped ones.
class TestMainView : public MainView
{
public:
    TestMainView() = default;

    QStringList requested;        // names asked for, in order
    bool shippedEditors = false;
    QString builtClass;           // class name of the last editor built
    std::function<void()> onCreate; // runs before each editor is built
    int watchTimerId = 0;           // the window's own timer, once it ticked
    int userBlocks = 0;             // of the TestEditors it builds

    ImageTextWidget* card(int index) const;
    int cardCount() const;
    // Reports a port change and has the window's timer handle it as soon as
    // events are let through, without waiting for the port-watch thread.
    void postPortChange();
    // Reports a port change and handles it at once, as the timer would.
    void rescanNow();

protected:
    BaseProductView* createView(const QString& name, CUSBConnect* conn) override;
    void timerEvent(QTimerEvent* e) override;
};

// Closes every editor as soon as its modal run has begun.
class EditorCloser : public QObject
{
public:
    EditorCloser();

    int closed = 0;

private:
    QTimer m_timer;
};

// Records an editor's state as it is shown, before its modal run lets any
// event through.
class ShowWatch : public QObject
{
public:
    ShowWatch();

    bool seen = false;
    bool connected = false;
    bool masked = false;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
};

// Runs `script` on the editor once its modal run has begun, then closes the
// editor whatever the script did. `start` sets it going (e.g. clicks a card).
// True when the script ran and the editor's run ended within the time.
bool runInEditor(const std::function<void()>& start, const std::function<void(TestEditor*)>& script,
                 int timeoutMs = 20000);

// The requests of one kind a controller has logged.
int requestsOf(const SimController& controller, SimController::RequestKind kind);

// Moves the mouse onto a card and clicks its "Connect" button.
void clickConnect(ImageTextWidget* card);
