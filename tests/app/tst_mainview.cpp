// Main window against the virtual MIDI service: discovery, cards, "Connect",
// the editor's modal run and the reconnect supervision.

#include "AppTestRig.h"

#include "ImageTextWidget.h"
#include "KeyPress.h"
#include "MaskWidget.h"
#include "MidiDetectThread.h"
#include "PumpedAction.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// How long a case waits for what must come, on a loaded machine too.
constexpr int kPatience = 30000;

using Controller = std::unique_ptr<SimController>;

Controller plugged(SimModel model, const std::string& deviceName, const std::string& portName)
{
    auto controller = std::make_unique<SimController>(testService().virtualService(), model, deviceName, portName);
    controller->plug();
    return controller;
}

QLabel* waitingLabel(const MainView& w)
{
    return w.findChild<QLabel*>("lbl_waitDeviceConnect");
}

// Waits for a scan that starts from now on; the GUI thread is busy while it
// runs, so once the count moved the scan and the new cards are complete.
bool waitForScan(int timeoutMs = kPatience)
{
    const int before = testService().guiInputClients();
    QElapsedTimer clock;
    clock.start();
    while (testService().guiInputClients() == before && clock.elapsed() < timeoutMs)
        QTest::qWait(10);
    return testService().guiInputClients() != before;
}

// Whether the shared connection listens to a controller: its messages are
// delivered only to an open input port.
bool connectionListensTo(SimController& controller)
{
    VirtualMidiService& service = testService().virtualService();
    service.waitIdle();
    const auto before = service.deliveredCount();
    controller.sendNoteOn(0, 60, 100);
    service.waitIdle();
    return service.deliveredCount() != before;
}

QStringList namesOf(const QList<DeviceInfo>& list)
{
    QStringList names;
    for (const DeviceInfo& info : list)
        names << info.strName;
    return names;
}

QList<QPair<int, int>> portsOf(const QList<DeviceInfo>& list)
{
    QList<QPair<int, int>> ports;
    for (const DeviceInfo& info : list)
        ports << qMakePair(info.nInPort, info.nOutPort);
    return ports;
}

int readsSince(const SimController& controller, std::size_t from)
{
    const std::vector<SimController::Request> log = controller.requests();
    int reads = 0;
    for (std::size_t i = from; i < log.size(); ++i)
        reads += log[i].kind == SimController::RequestKind::Read;
    return reads;
}

std::vector<SimController::Request> writesTo(const SimController& controller)
{
    std::vector<SimController::Request> writes;
    for (const SimController::Request& r : controller.requests())
        if (r.kind == SimController::RequestKind::Write)
            writes.push_back(r);
    return writes;
}

// The scans made by the moment a widget is first shown.
class ScansAtShow : public QObject
{
public:
    explicit ScansAtShow(QWidget* widget) { widget->installEventFilter(this); }

    int scans = -1;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Show && scans < 0)
            scans = testService().guiInputClients();
        return false;
    }
};

int timerInterval(QObject* object, int timerId)
{
    for (const QAbstractEventDispatcher::TimerInfo& t : QAbstractEventDispatcher::instance()->registeredTimers(object))
        if (t.timerId == timerId)
            return t.interval;
    return 0;
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void noPortNoScan();
    void unpairedAndSilentPortsListNothing();
    void controllersListedInPortOrder();
    void secondOutputOfOneNameProbedAfterFirst();
    void identicalControllersEachListedOnce();
    void foreignModelEndsItsInputAndCloses();
    void nameWithoutUnderscore_data();
    void nameWithoutUnderscore();
    void rtMidiErrorMidScanShowsTextAndKeepsFound();
    void listedPairsAreAskedOnce();

    void connectFailureShowsHint();
    void supervisionFollowsTheEditedDevice();
    void failedReopenCountsAsMissing();
    void portChangeKeepsTheEditorOnItsUnit();
    void editorBuiltWhileItsDeviceGoesStartsMasked();
    void editorMasksItselfWhenItsPortsAreGone();
    void selfMaskedEditorUnmaskedAfterAQuickReplug();
    void noScanInsideAScanWhileTheEditorWaits();
    void closingAnEditorSetsTheLabelByTheList_data();
    void closingAnEditorSetsTheLabelByTheList();
    void cardsRebuiltDuringEditorRun();
    void keyboardConnectsTheFocusedCard();
    void pointerConnectLeavesNothingForSpace();
    void shippedEditorsByName_data();
    void shippedEditorsByName();
};

void TestMainWindow::initTestCase()
{
    testService();
}

void TestMainWindow::cleanup()
{
    testService().virtualService().clearFailures();
    QVERIFY(testService().virtualService().sourceNames().empty());
    QVERIFY(testService().virtualService().destinationNames().empty());
}

void TestMainWindow::noPortNoScan()
{
    const int before = testService().guiInputClients();
    TestMainView w;
    w.show();

    QCOMPARE(w.windowTitle(), QString("Velmora"));
    QCOMPARE(w.size(), QSize(900, 600));
    QCOMPARE(w.minimumSize(), QSize(900, 600));
    QCOMPARE(w.maximumSize(), QSize(900, 600));
    QVERIFY(w.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(w.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!w.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    auto* list = w.findChild<QWidget*>("w_deviceList");
    QCOMPARE(list->geometry(), QRect(0, 90, 900, 400));
    auto* layout = qobject_cast<QHBoxLayout*>(list->layout());
    QVERIFY(layout);
    QCOMPARE(layout->spacing(), 30);
    QCOMPARE(layout->contentsMargins(), QMargins(30, 40, 30, 40));
    QLabel* label = waitingLabel(w);
    QCOMPARE(label->text(), QString("Waiting for a device to connect"));
    QCOMPARE(label->geometry(), QRect(0, 260, 900, 70));

    // The port-watch thread sees no port, so the window never scans.
    QTest::qWait(1300);
    QCOMPARE(testService().guiInputClients(), before);
    QCOMPARE(w.cardCount(), 0);
    QVERIFY(label->isVisible());
}

void TestMainWindow::unpairedAndSilentPortsListNothing()
{
    BarePort silent("Synth", BarePort::Both);
    BarePort source("Keys", BarePort::Source);
    BarePort destination("keys", BarePort::Destination); // differs in case only: no pair

    TestMainView w;
    w.show();
    QVERIFY(waitForScan());
    QVERIFY(w.deviceList().isEmpty());
    QCOMPARE(w.cardCount(), 0);
    QVERIFY(waitingLabel(w)->isVisible());
    QCOMPARE(silent.received(), 1);
    QCOMPARE(destination.received(), 0);
}

void TestMainWindow::controllersListedInPortOrder()
{
    Controller v2 = plugged(SimModel::Orvik, "ORVIKV2_1", "Keys A");
    Controller mini = plugged(SimModel::OrvikMini, "Pellin_3", "Mini B");
    Controller orvik = plugged(SimModel::Orvik, "orvik_2", "Keys C"); // the table ignores case

    TestMainView w;
    w.show();
    QTRY_COMPARE_WITH_TIMEOUT(w.deviceList().size(), 3, kPatience);
    QCOMPARE(namesOf(w.deviceList()), QStringList({"ORVIKV2", "Pellin", "ORVIK"}));
    QCOMPARE(w.deviceList().at(0).strPic, QString(":/Resources/Pic/Orvik.png"));
    QCOMPARE(w.deviceList().at(1).strPic, QString(":/Resources/Pic/OrvikMini.png"));
    QCOMPARE(w.deviceList().at(2).strPic, QString(":/Resources/Pic/Orvik.png"));
    QCOMPARE(w.deviceList().at(1).nReserved, 1024);
    QCOMPARE(portsOf(w.deviceList()), (QList<QPair<int, int>>{{0, 0}, {1, 1}, {2, 2}}));

    QCOMPARE(w.cardCount(), 3);
    QCOMPARE(w.card(0)->textLabel()->text(), QString("ORVIKV2"));
    QCOMPARE(w.card(1)->textLabel()->text(), QString("Pellin"));
    QCOMPARE(w.card(2)->textLabel()->text(), QString("ORVIK"));
    QTRY_VERIFY_WITH_TIMEOUT(w.card(0)->x() < w.card(1)->x() && w.card(1)->x() < w.card(2)->x(), kPatience);
    QVERIFY(!waitingLabel(w)->isVisible());

    // Every probe closes the connection again.
    QVERIFY(!connectionListensTo(*orvik));

    // A controller going away: its card goes with the next scan.
    mini->unplug();
    QTRY_COMPARE_WITH_TIMEOUT(w.deviceList().size(), 2, kPatience);
    QCOMPARE(namesOf(w.deviceList()), QStringList({"ORVIKV2", "ORVIK"}));
    QCOMPARE(w.cardCount(), 2);
}

void TestMainWindow::secondOutputOfOneNameProbedAfterFirst()
{
    Controller orvik = plugged(SimModel::Orvik, "ORVIK_1", "Twin");
    BarePort later("Twin", BarePort::Destination); // output 1, same name as the input
    std::atomic<int> requestsAtLater{-1};
    later.onReceive = [&] { requestsAtLater = int(orvik->requestCount()); };

    TestMainView w;
    w.show();
    QVERIFY(waitForScan());
    QCOMPARE(portsOf(w.deviceList()), (QList<QPair<int, int>>{{0, 0}}));
    QCOMPARE(later.received(), 1);
    QVERIFY(requestsAtLater >= 1); // output 0 had been asked already
}

void TestMainWindow::identicalControllersEachListedOnce()
{
    Controller first = plugged(SimModel::Orvik, "ORVIK_1", "Same");
    Controller second = plugged(SimModel::Orvik, "ORVIK_1", "Same");

    TestMainView w;
    w.show();
    QElapsedTimer clock;
    clock.start();
    QVERIFY(waitForScan());
    // The crossed pairs are asked too and time out, about a second each.
    QVERIFY(clock.elapsed() >= 1900);
    QCOMPARE(namesOf(w.deviceList()), QStringList({"ORVIK", "ORVIK"}));
    QCOMPARE(portsOf(w.deviceList()), (QList<QPair<int, int>>{{0, 0}, {1, 1}}));
}

void TestMainWindow::foreignModelEndsItsInputAndCloses()
{
    Controller foreign = plugged(SimModel::TarsaMixer, "TARSA_1", "Mix");
    BarePort later("Mix", BarePort::Destination);
    Controller mini = plugged(SimModel::OrvikMini, "Pellin_1", "Mini");

    TestMainView w;
    w.show();
    QVERIFY(waitForScan());
    QCOMPARE(namesOf(w.deviceList()), QStringList({"Pellin"}));
    // Sources: Mix 0, Mini 1; destinations: Mix 0, the later Mix 1, Mini 2.
    QCOMPARE(portsOf(w.deviceList()), (QList<QPair<int, int>>{{1, 2}}));
    QCOMPARE(later.received(), 0);
    QVERIFY(!connectionListensTo(*foreign));
    QVERIFY(!connectionListensTo(*mini));
}

void TestMainWindow::nameWithoutUnderscore_data()
{
    QTest::addColumn<bool>("pellinFirst");
    QTest::addColumn<QStringList>("names");

    // The connection takes a bare name as the model, whatever it opened before.
    QTest::newRow("first answer") << false << QStringList({"ORVIK"});
    QTest::newRow("after a Pellin") << true << QStringList({"Pellin", "ORVIK"});
}

void TestMainWindow::nameWithoutUnderscore()
{
    QFETCH(bool, pellinFirst);
    QFETCH(QStringList, names);

    Controller mini = pellinFirst ? plugged(SimModel::OrvikMini, "Pellin_1", "P0") : nullptr;
    Controller bare = plugged(SimModel::Orvik, "ORVIK", "P1");

    TestMainView w;
    w.show();
    QVERIFY(waitForScan());
    QCOMPARE(namesOf(w.deviceList()), names);
}

void TestMainWindow::rtMidiErrorMidScanShowsTextAndKeepsFound()
{
    Controller orvik = plugged(SimModel::Orvik, "ORVIK_1", "P0");
    Controller mini = plugged(SimModel::OrvikMini, "Pellin_1", "P1");
    // Names asked: input 0, output 0, the probe's look-ups of output 0 and
    // input 0, output 1, then input 1 fails.
    const std::string text = "ALSA: port %s gone %d%n (50%)";
    testService().virtualService().failOn(VirtualMidiService::Call::PortName, 5, 1, text);

    ModalCatcher catcher;
    TestMainView w;
    w.show();
    QVERIFY(waitForScan());
    QTRY_COMPARE_WITH_TIMEOUT(catcher.boxes.size(), 1, kPatience);
    QCOMPARE(catcher.boxes.at(0).title, QString("Message"));
    QVERIFY(catcher.boxes.at(0).texts.contains(QString::fromStdString(text)));

    QCOMPARE(namesOf(w.deviceList()), QStringList({"ORVIK"}));
    QCOMPARE(w.cardCount(), 1);
    QCOMPARE(w.card(0)->textLabel()->text(), QString("ORVIK"));
}

int queriesTo(const SimController& controller)
{
    return requestsOf(controller, SimController::RequestKind::Query);
}

void TestMainWindow::listedPairsAreAskedOnce()
{
    Controller orvik = plugged(SimModel::Orvik, "ORVIK_1", "Keys");
    auto silent = std::make_unique<BarePort>("Synth", BarePort::Both);
    Controller foreign = plugged(SimModel::TarsaMixer, "TARSA_1", "Mix");
    BarePort laterMix("Mix", BarePort::Destination);

    TestMainView w;
    w.show();
    QTRY_COMPARE_WITH_TIMEOUT(w.deviceList().size(), 1, kPatience);
    QTRY_VERIFY_WITH_TIMEOUT(w.watchTimerId != 0, kPatience);
    QCOMPARE(queriesTo(*orvik), 1);
    QCOMPARE(silent->received(), 1);
    QCOMPARE(queriesTo(*foreign), 1);
    QCOMPARE(laterMix.received(), 0);

    // Another device comes: only its pair is asked; the others keep their
    // answers (a name, none, a foreign model that ends its input).
    Controller mini = plugged(SimModel::OrvikMini, "Pellin_1", "Mini");
    w.rescanNow();
    QCOMPARE(namesOf(w.deviceList()), QStringList({"ORVIK", "Pellin"}));
    QCOMPARE(w.cardCount(), 2);
    QCOMPARE(queriesTo(*mini), 1);
    QCOMPARE(queriesTo(*orvik), 1);
    QCOMPARE(silent->received(), 1);
    QCOMPARE(queriesTo(*foreign), 1);
    QCOMPARE(laterMix.received(), 0);
    QVERIFY(!connectionListensTo(*mini));

    // Pairs that left and came back are new: asked again, in port order.
    orvik->unplug();
    silent.reset();
    w.rescanNow();
    QCOMPARE(namesOf(w.deviceList()), QStringList({"Pellin"}));
    silent = std::make_unique<BarePort>("Synth", BarePort::Both);
    std::atomic<int> orvikQueriesAtSilent{-1};
    silent->onReceive = [&] { orvikQueriesAtSilent = queriesTo(*orvik); };
    orvik->plug();
    w.rescanNow();
    QCOMPARE(namesOf(w.deviceList()), QStringList({"Pellin", "ORVIK"}));
    QCOMPARE(queriesTo(*orvik), 2);
    QCOMPARE(silent->received(), 1);
    QCOMPARE(orvikQueriesAtSilent.load(), 1); // Synth is listed before the new Keys
    QCOMPARE(queriesTo(*mini), 1);
    QCOMPARE(queriesTo(*foreign), 1);
}

void TestMainWindow::connectFailureShowsHint()
{
    Controller orvik = plugged(SimModel::Orvik, "ORVIK_1", "Keys");
    TestMainView w;
    w.show();
    QTRY_COMPARE_WITH_TIMEOUT(w.cardCount(), 1, kPatience);

    orvik->addFault(SimController::Fault::NoReply, SimController::RequestKind::Query);
    ModalCatcher catcher;
    clickConnect(w.card(0));
    QTRY_COMPARE_WITH_TIMEOUT(catcher.boxes.size(), 1, kPatience);
    QCOMPARE(catcher.boxes.at(0).title, QString("Hint"));
    QVERIFY(catcher.boxes.at(0).texts.contains("Failed to connect to the device correctly"));
    QVERIFY(w.requested.isEmpty());
    QVERIFY(w.isVisible());
    QVERIFY(!connectionListensTo(*orvik));

    // The device answers again: "Connect" now opens its editor.
    bool ran = runInEditor([&] { clickConnect(w.card(0)); }, [&](TestEditor*) {});
    QVERIFY(ran);
    QCOMPARE(w.requested, QStringList({"ORVIK"}));
}

void TestMainWindow::supervisionFollowsTheEditedDevice()
{
    Controller orvik = plugged(SimModel::Orvik, "ORVIK_1", "Keys");
    Controller mini = plugged(SimModel::OrvikMini, "Pellin_1", "Mini");
    TestMainView w;
    w.show();
    QTRY_COMPARE_WITH_TIMEOUT(w.cardCount(), 2, kPatience);

    TestEditor* editor = nullptr;
    const bool ran = runInEditor([&] { clickConnect(w.card(0)); }, [&](TestEditor* e) {
        editor = e;
        QCOMPARE(w.requested, QStringList({"ORVIK"}));
        QVERIFY(!w.isVisible());
        QVERIFY(e->m_bConnected);
        QTRY_VERIFY_WITH_TIMEOUT(e->reads >= 3, kPatience);
        QCOMPARE(e->failedReads, 0);

        // Another device goes: the connection is reopened, the editor stays connected.
        mini->unplug();
        QVERIFY(waitForScan());
        QCOMPARE(w.deviceList().size(), 1);
        QVERIFY(e->m_bConnected);
        QVERIFY(e->m_pMaskWidget->isHidden());
        QVERIFY(e->stateChanges.empty());
        const int reads = e->reads;
        QTRY_VERIFY_WITH_TIMEOUT(e->reads >= reads + 2, kPatience);
        QCOMPARE(e->failedReads, 0);

        // The edited device goes: masked within about a second, that is by
        // the first scan after the change, which the window's 500 ms timer
        // starts. The editor stops polling first, as a read of a gone device
        // blocks for its time-out.
        QCOMPARE(timerInterval(&w, w.watchTimerId), 500);
        e->polling = false;
        ScansAtShow mask(e->m_pMaskWidget);
        const int scansBefore = testService().guiInputClients();
        orvik->unplug();
        QTRY_VERIFY_WITH_TIMEOUT(e->m_pMaskWidget->isVisible(), kPatience);
        QCOMPARE(mask.scans, scansBefore + 1);
        QVERIFY(!e->m_bConnected);
        QCOMPARE(e->stateChanges, std::vector<bool>({false}));
        QVERIFY(waitingLabel(w)->isVisibleTo(&w));
        QCOMPARE(e->m_pMaskWidget->geometry(), e->rect());
        const int readsWhileMissing = e->reads;
        e->polling = true;
        QTest::qWait(400);
        QCOMPARE(e->reads, readsWhileMissing);

        // Back again: unmasked, told once, reading again. The port watch
        // compares counts only, and may have had no round while it was gone.
        orvik->plug();
        w.postPortChange();
        QTRY_VERIFY_WITH_TIMEOUT(e->m_pMaskWidget->isHidden(), kPatience);
        QVERIFY(e->m_bConnected);
        QCOMPARE(e->stateChanges, std::vector<bool>({false, true}));
        QVERIFY(!waitingLabel(w)->isVisibleTo(&w));
        const int readsBack = e->reads;
        QTRY_VERIFY_WITH_TIMEOUT(e->reads >= readsBack + 2, kPatience);
    });
    QVERIFY(ran);
    QVERIFY(editor);
    QVERIFY(w.currentView() == editor);
    QVERIFY(w.isVisible());
    QVERIFY(!editor->m_bConnected);
    QVERIFY(!connectionListensTo(*orvik));

    // A closed editor is never touched again: no reads, no mask, no calls.
    // The port watch may not have seen the replug yet, and the same count
    // again would be no change to it: the test reports both changes itself.
    const std::size_t requests = orvik->requestCount();
    orvik->unplug();
    w.postPortChange();
    QVERIFY(waitForScan());
    QVERIFY(editor->m_pMaskWidget->isHidden());
    orvik->plug();
    w.postPortChange();
    QTRY_COMPARE_WITH_TIMEOUT(w.deviceList().size(), 1, kPatience);
    QTest::qWait(300);
    QCOMPARE(readsSince(*orvik, requests), 0);
    QCOMPARE(editor->stateChanges.size(), std::size_t(2));
    QVERIFY(!editor->m_bConnected);
    QVERIFY(editor->m_pMaskWidget->isHidden());
}

void TestMainWindow::failedReopenCountsAsMissing()
{
    Controller orvik = plugged(SimModel::Orvik, "ORVIK_1", "Keys");
    TestMainView w;
    w.show();
    QTRY_COMPARE_WITH_TIMEOUT(w.cardCount(), 1, kPatience);

    const bool ran = runInEditor([&] { clickConnect(w.card(0)); }, [&](TestEditor* e) {
        // The rescan asks the pair it listed before nothing; the reopen after
        // it is not answered.
        orvik->addFault(SimController::Fault::NoReply, SimController::RequestKind::Query);
        auto other = std::make_unique<BarePort>("Other", BarePort::Source);
        QTRY_VERIFY_WITH_TIMEOUT(e->m_pMaskWidget->isVisible(), kPatience);
        QCOMPARE(w.deviceList().size(), 1);
        QVERIFY(!e->m_bConnected);
        QCOMPARE(e->stateChanges, std::vector<bool>({false}));
        QVERIFY(waitingLabel(w)->isVisibleTo(&w));

        // The next port change finds it answering again.
        other.reset();
        QTRY_VERIFY_WITH_TIMEOUT(e->m_pMaskWidget->isHidden(), kPatience);
        QVERIFY(e->m_bConnected);
        QCOMPARE(e->stateChanges, std::vector<bool>({false, true}));
        QVERIFY(!waitingLabel(w)->isVisibleTo(&w));
    });
    QVERIFY(ran);
}

void TestMainWindow::portChangeKeepsTheEditorOnItsUnit()
{
    Controller first = plugged(SimModel::Orvik, "ORVIK_1", "Keys A");
    Controller second = plugged(SimModel::Orvik, "ORVIK_2", "Keys B");
    TestMainView w;
    w.show();
    QTRY_COMPARE_WITH_TIMEOUT(w.cardCount(), 2, kPatience);
    QTRY_VERIFY_WITH_TIMEOUT(w.watchTimerId != 0, kPatience);

    const bool ran = runInEditor([&] { clickConnect(w.card(1)); }, [&](TestEditor* e) {
        e->polling = false;
        QVERIFY(connectionListensTo(*second));
        first->clearRequests();
        second->clearRequests();

        // Another device comes, and the rescan runs after the first of three
        // blocks, when the link lets events through.
        BarePort other("Other", BarePort::Source);
        const int scans = testService().guiInputClients();
        w.postPortChange();
        QByteArray data(3 * int(CUSBConnect::WRITE_BLOCK), '\0');
        for (int i = 0; i < data.size(); ++i)
            data[i] = char(i * 13 + 5);
        QVERIFY(e->m_pUsbConnect->flash_write(FLASH_USER, 0, reinterpret_cast<const unsigned char*>(data.constData()),
                                              unsigned(data.size()), nullptr));
        QVERIFY(testService().guiInputClients() > scans);
        QCOMPARE(w.deviceList().size(), 2);
        QCOMPARE(writesTo(*first).size(), std::size_t(0));
        QCOMPARE(writesTo(*second).size(), std::size_t(3));
        QCOMPARE(second->memory(SimController::RegionUser).left(data.size()), data);
        QVERIFY(e->m_bConnected);
        QVERIFY(e->stateChanges.empty());

        // Its own unit gone, the editor waits for it rather than go on with
        // another unit of the model.
        second->unplug();
        QTRY_COMPARE_WITH_TIMEOUT(w.deviceList().size(), 1, kPatience);
        QTRY_VERIFY_WITH_TIMEOUT(e->m_pMaskWidget->isVisible(), kPatience);
        QVERIFY(!e->m_bConnected);
        QVERIFY(!connectionListensTo(*first));

        // The same unit back on ports of another name (a replug): the editor
        // goes on with it and reads it again.
        Controller back = plugged(SimModel::Orvik, "ORVIK_2", "Keys B again");
        QTRY_COMPARE_WITH_TIMEOUT(w.deviceList().size(), 2, kPatience);
        QTRY_VERIFY_WITH_TIMEOUT(e->m_bConnected, kPatience);
        QVERIFY(e->m_pMaskWidget->isHidden());
        QVERIFY(connectionListensTo(*back));
        QCOMPARE(e->stateChanges.back(), true);

        // Out and in again faster than the editor noticed: the rescan finds
        // it on other ports once more, and the editor reads it again too.
        const std::size_t changes = e->stateChanges.size();
        back->unplug();
        Controller again = plugged(SimModel::Orvik, "ORVIK_2", "Keys B once more");
        const int scansBefore = testService().guiInputClients();
        w.postPortChange();
        QTRY_VERIFY_WITH_TIMEOUT(testService().guiInputClients() > scansBefore, kPatience);
        QTRY_VERIFY_WITH_TIMEOUT(connectionListensTo(*again), kPatience);
        QVERIFY(e->m_bConnected);
        QCOMPARE(e->stateChanges.size(), changes + 1);
        QCOMPARE(e->stateChanges.back(), true);
        QCOMPARE(writesTo(*first).size(), std::size_t(0));
    });
    QVERIFY(ran);
}

// An editor's read that finds its ports gone masks the editor there and then,
// before the window has scanned; the window's supervision unmasks it once the
// device is back, as after a mask of its own.
void TestMainWindow::editorMasksItselfWhenItsPortsAreGone()
{
    Controller orvik = plugged(SimModel::Orvik, "ORVIK_1", "Keys");
    TestMainView w;
    w.show();
    QTRY_COMPARE_WITH_TIMEOUT(w.cardCount(), 1, kPatience);

    const bool ran = runInEditor([&] { clickConnect(w.card(0)); }, [&](TestEditor* e) {
        e->polling = false;
        QVERIFY(e->readAsEditor());
        // The failed read lets no event through, so no scan can come between.
        const int scans = testService().guiInputClients();
        orvik->unplug();
        QVERIFY(!e->readAsEditor());
        QVERIFY(e->m_pMaskWidget->isVisible());
        QCOMPARE(e->m_pMaskWidget->geometry(), e->rect());
        QVERIFY(!e->m_bConnected);
        QCOMPARE(e->stateChanges, std::vector<bool>({false}));
        QCOMPARE(testService().guiInputClients(), scans);
        // Nothing more is sent while it is masked.
        const std::size_t requests = orvik->requestCount();
        QVERIFY(!e->readAsEditor());
        QCOMPARE(orvik->requestCount(), requests);

        orvik->plug();
        w.postPortChange();
        QTRY_VERIFY_WITH_TIMEOUT(e->m_pMaskWidget->isHidden(), kPatience);
        QVERIFY(e->m_bConnected);
        QCOMPARE(e->stateChanges, std::vector<bool>({false, true}));
        QVERIFY(e->readAsEditor());
    });
    QVERIFY(ran);
}

// The editor masked itself as its device went, and the device was back before
// the port watch counted again: the counts are as they were, and no change is
// reported. The window still finds the device and unmasks the editor.
void TestMainWindow::selfMaskedEditorUnmaskedAfterAQuickReplug()
{
    Controller orvik = plugged(SimModel::Orvik, "ORVIK_1", "Keys");
    TestMainView w;
    w.show();
    QTRY_COMPARE_WITH_TIMEOUT(w.cardCount(), 1, kPatience);
    QTRY_VERIFY_WITH_TIMEOUT(w.watchTimerId != 0, kPatience);

    const bool ran = runInEditor([&] { clickConnect(w.card(0)); }, [&](TestEditor* e) {
        e->polling = false;
        orvik->unplug();
        e->deviceMissing();
        orvik->plug();
        QVERIFY(e->m_pMaskWidget->isVisible());

        QTRY_VERIFY_WITH_TIMEOUT(e->m_pMaskWidget->isHidden(), kPatience);
        QVERIFY(e->m_bConnected);
        QCOMPARE(e->stateChanges, std::vector<bool>({false, true}));
        QVERIFY(e->readAsEditor());
    });
    QVERIFY(ran);
}

// While the editor waits for its device every tick may scan. A tick that comes
// while a scan's error box runs its own event loop starts no scan inside it:
// a lasting error would stack one box on another.
void TestMainWindow::noScanInsideAScanWhileTheEditorWaits()
{
    Controller orvik = plugged(SimModel::Orvik, "ORVIK_1", "Keys");
    TestMainView w;
    w.show();
    QTRY_COMPARE_WITH_TIMEOUT(w.cardCount(), 1, kPatience);
    QTRY_VERIFY_WITH_TIMEOUT(w.watchTimerId != 0, kPatience);

    const bool ran = runInEditor([&] { clickConnect(w.card(0)); }, [&](TestEditor* e) {
        e->polling = false;
        orvik->unplug();
        e->deviceMissing();
        BarePort other("Other", BarePort::Both);  // a port whose name the scan reads
        testService().virtualService().failOn(VirtualMidiService::Call::PortName);

        int nestedScans = -1;
        PumpedAction tick([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; },
                          [&] {
                              const int scans = testService().guiInputClients();
                              QTimerEvent nested(w.watchTimerId);
                              QCoreApplication::sendEvent(&w, &nested);
                              nestedScans = testService().guiInputClients() - scans;
                              QApplication::activeModalWidget()->close();
                          });
        w.rescanNow();

        QVERIFY(tick.done());
        QCOMPARE(nestedScans, 0);
    });
    testService().virtualService().clearFailures();
    QVERIFY(ran);
}

void TestMainWindow::editorBuiltWhileItsDeviceGoesStartsMasked()
{
    Controller orvik = plugged(SimModel::Orvik, "ORVIK_1", "Keys");
    TestMainView w;
    w.show();
    QTRY_COMPARE_WITH_TIMEOUT(w.cardCount(), 1, kPatience);
    QTRY_VERIFY_WITH_TIMEOUT(w.watchTimerId != 0, kPatience);

    // The device goes after "Connect" opened it, and a rescan runs while the
    // editor is being built.
    w.onCreate = [&] {
        orvik->unplug();
        w.rescanNow();
    };
    ShowWatch shown;
    const bool ran = runInEditor([&] { clickConnect(w.card(0)); }, [&](TestEditor* e) {
        QVERIFY(e->failedReads >= 1);
        QVERIFY(!e->m_bConnected);
        QVERIFY(e->m_pMaskWidget->isVisible());
        QCOMPARE(e->m_pMaskWidget->geometry(), e->rect());
        QVERIFY(waitingLabel(w)->isVisibleTo(&w));

        // Back again: unmasked and read. The port watch compares counts only,
        // and may have had no round between the unplug and this plug.
        const int reads = e->reads;
        orvik->plug();
        w.postPortChange();
        QTRY_VERIFY_WITH_TIMEOUT(e->m_pMaskWidget->isHidden(), kPatience);
        QVERIFY(e->m_bConnected);
        QCOMPARE(e->stateChanges, std::vector<bool>({false, true}));
        QTRY_VERIFY_WITH_TIMEOUT(e->reads > reads, kPatience);
    });
    QVERIFY(ran);
    QVERIFY(shown.seen);
    QVERIFY(!shown.connected);
    QVERIFY(shown.masked);
}

void TestMainWindow::closingAnEditorSetsTheLabelByTheList_data()
{
    QTest::addColumn<bool>("otherDevice");
    QTest::addColumn<bool>("labelShown");
    QTest::newRow("another device listed") << true << false;
    QTest::newRow("none listed") << false << true;
}

void TestMainWindow::closingAnEditorSetsTheLabelByTheList()
{
    QFETCH(bool, otherDevice);
    QFETCH(bool, labelShown);

    Controller orvik = plugged(SimModel::Orvik, "ORVIK_1", "Keys");
    Controller mini = otherDevice ? plugged(SimModel::OrvikMini, "Pellin_1", "Mini") : nullptr;
    TestMainView w;
    w.show();
    QTRY_COMPARE_WITH_TIMEOUT(w.cardCount(), otherDevice ? 2 : 1, kPatience);

    // The editor is closed while its device is gone.
    const bool ran = runInEditor([&] { clickConnect(w.card(0)); }, [&](TestEditor* e) {
        e->polling = false;
        orvik->unplug();
        QTRY_VERIFY_WITH_TIMEOUT(e->m_pMaskWidget->isVisible(), kPatience);
        QVERIFY(waitingLabel(w)->isVisibleTo(&w));
    });
    QVERIFY(ran);
    QVERIFY(w.isVisible());
    QCOMPARE(w.cardCount(), otherDevice ? 1 : 0);
    QCOMPARE(waitingLabel(w)->isVisible(), labelShown);
}

void TestMainWindow::cardsRebuiltDuringEditorRun()
{
    Controller orvik = plugged(SimModel::Orvik, "ORVIK_1", "Keys");
    TestMainView w;
    w.show();
    QTRY_COMPARE_WITH_TIMEOUT(w.cardCount(), 1, kPatience);

    // The card whose click started the editor is replaced during the run.
    QPointer<ImageTextWidget> clicked = w.card(0);
    Controller mini;
    bool clickReturnedFirst = false;
    const bool ran = runInEditor([&] {
        clickConnect(clicked);
        // The editor runs from the event loop, not inside the card's click.
        clickReturnedFirst = w.requested.isEmpty();
    }, [&](TestEditor* e) {
        mini = plugged(SimModel::OrvikMini, "Pellin_1", "Mini");
        QTRY_COMPARE_WITH_TIMEOUT(w.cardCount(), 2, kPatience);
        QVERIFY(clicked.isNull());
        QVERIFY(e->m_bConnected);
    });
    QVERIFY(ran);
    QVERIFY(clickReturnedFirst);
    QVERIFY(w.isVisible());
    QCOMPARE(w.cardCount(), 2);

    // "Connect" on a rebuilt card: the new editor is built before the old one goes.
    QPointer<BaseProductView> first = w.currentView();
    bool firstAliveWhileBuilding = false;
    w.onCreate = [&] { firstAliveWhileBuilding = !first.isNull() && first->isHidden(); };
    const bool ranSecond = runInEditor([&] { clickConnect(w.card(1)); }, [&](TestEditor* e) {
        QVERIFY(first.isNull());
        QVERIFY(w.currentView() == e);
    });
    QVERIFY(ranSecond);
    QVERIFY(firstAliveWhileBuilding);
    QCOMPARE(w.requested, QStringList({"ORVIK", "Pellin"}));
}

void TestMainWindow::keyboardConnectsTheFocusedCard()
{
    Controller orvik = plugged(SimModel::Orvik, "ORVIK_1", "Keys");
    Controller mini = plugged(SimModel::OrvikMini, "Pellin_1", "Mini");
    TestMainView w;
    w.show();
    QTRY_COMPARE_WITH_TIMEOUT(w.cardCount(), 2, kPatience);
    QVERIFY(QTest::qWaitForWindowActive(&w));

    // Just opened, the window has the focus itself: Space reaches no card.
    QCOMPARE(QApplication::focusWidget(), &w);
    QSignalSpy first(w.card(0), &ImageTextWidget::connectClick);
    QSignalSpy second(w.card(1), &ImageTextWidget::connectClick);
    pressKey(Qt::Key_Space);
    QCOMPARE(first.count() + second.count(), 0);

    // Tab shows one card's "Connect" after the other.
    pressKey(Qt::Key_Tab);
    QVERIFY(w.card(0)->hasFocus());
    QVERIFY(w.card(0)->connectButton()->isVisible());
    pressKey(Qt::Key_Tab);
    QVERIFY(w.card(1)->hasFocus());
    QVERIFY(!w.card(0)->connectButton()->isVisible());
    QVERIFY(w.card(1)->connectButton()->isVisible());

    const bool ran = runInEditor([&] { pressKey(Qt::Key_Space); }, [](TestEditor*) {});
    QVERIFY(ran);
    QCOMPARE(w.requested, QStringList({"Pellin"}));
}

void TestMainWindow::pointerConnectLeavesNothingForSpace()
{
    Controller orvik = plugged(SimModel::Orvik, "ORVIK_1", "Keys");
    TestMainView w;
    w.show();
    QTRY_COMPARE_WITH_TIMEOUT(w.cardCount(), 1, kPatience);
    QVERIFY(QTest::qWaitForWindowActive(&w));

    const bool ran = runInEditor([&] { clickConnect(w.card(0)); }, [](TestEditor*) {});
    QVERIFY(ran);
    QTRY_VERIFY_WITH_TIMEOUT(w.isActiveWindow(), kPatience);
    // Nothing shows a focus, and Space connects nothing.
    QSignalSpy spy(w.card(0), &ImageTextWidget::connectClick);
    pressKey(Qt::Key_Space);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(w.requested, QStringList({"ORVIK"}));
}

void TestMainWindow::shippedEditorsByName_data()
{
    QTest::addColumn<QString>("deviceName");
    QTest::addColumn<int>("model");
    QTest::addColumn<QString>("editorClass");

    QTest::newRow("ORVIK") << "ORVIK_1" << int(SimModel::Orvik) << "OrvikDlg";
    QTest::newRow("ORVIKV2") << "ORVIKV2_1" << int(SimModel::Orvik) << "OrvikDlg";
    QTest::newRow("Pellin") << "Pellin_1" << int(SimModel::OrvikMini) << "OrvikMiniDlg";
}

void TestMainWindow::shippedEditorsByName()
{
    QFETCH(QString, deviceName);
    QFETCH(int, model);
    QFETCH(QString, editorClass);
#if !defined(VELMORA_HAVE_ORVIK) || !defined(VELMORA_HAVE_ORVIK_MINI)
    QSKIP("the editors are not part of this build");
#endif

    Controller device = plugged(SimModel(model), deviceName.toStdString(), "Dev");
    TestMainView w;
    w.shippedEditors = true;
    w.show();
    QTRY_COMPARE_WITH_TIMEOUT(w.cardCount(), 1, kPatience);

    ModalCatcher catcher;
    EditorCloser closer;
    clickConnect(w.card(0));
    QTRY_VERIFY_WITH_TIMEOUT(closer.closed == 1 && w.isVisible(), 10000);
    QCOMPARE(w.builtClass, editorClass);
    QVERIFY(!w.currentView()->m_bConnected);
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainview.moc"
