#include "MainView.h"

#include "BaseProductView.h"
#include "CUSBConnect.h"
#include "ImageTextWidget.h"
#include "MaskWidget.h"
#include "MidiDetectThread.h"
#include "MidiService.h"
#include "StyleSheet.h"
#include "Ulbo.h"

#ifdef VELMORA_HAVE_ORVIK
#include "OrvikDlg.h"
#endif
#ifdef VELMORA_HAVE_ORVIK_MINI
#include "OrvikMiniDlg.h"
#endif

#include <QHBoxLayout>
#include <QLayoutItem>
#include <QScopeGuard>
#include <QTimer>
#include <QTimerEvent>

#include <map>
#include <string>

namespace {

unsigned int portPair(int outPort, int inPort)
{
    return (static_cast<unsigned int>(outPort) << 16) | (static_cast<unsigned int>(inPort) & 0xFFFF);
}

DeviceInfo emptyDevice()
{
    return DeviceInfo{QString(), QString(), 1024, 0, 0};
}

// The one device connection of the process, made with the first main window
// and never deleted: it lives until the process ends.
CUSBConnect* processConnection()
{
    static CUSBConnect* s_pConnection = new CUSBConnect;
    return s_pConnection;
}

} // namespace

MainView::MainView(QWidget* parent, Qt::WindowFlags f)
    : QDialog(parent, f)
    , m_pUsbConnect(nullptr)
    , m_pDeviceLayout(nullptr)
    , m_curDevice(emptyDevice())
    , m_bResetDetect(std::make_shared<std::atomic<bool>>(false))
    , m_nTimerId(0)
    , m_pRunningView(nullptr)
{
    ui.setupUi(this);
    setStyleSheet(readAppStyleSheet());

    setWindowFlags(Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(size());
    // The window holds the focus itself until Tab or a click puts it on a
    // control; shown, it would give it to its first card, which would then
    // open with its "Connect" up.
    setFocus();

    init_thread();
    initView();
    init_event_slot();

    m_pUsbConnect = processConnection();
    m_pUsbConnect->close();
}

MainView::~MainView()
{
    if (m_pDetectThread) {
        m_pDetectThread->detach();
        m_pDetectThread.reset();
    }
    m_pCurView.reset();
}

void MainView::init_event_slot()
{
}

void MainView::initView()
{
    m_pDeviceLayout = new QHBoxLayout(ui.w_deviceList);
    m_pDeviceLayout->setSpacing(30);
    m_pDeviceLayout->setContentsMargins(30, 40, 30, 40);
}

void MainView::init_thread()
{
    m_bResetDetect->store(false);
    // The thread keeps its own reference to the reset flag: it runs on after
    // the window is gone.
    std::shared_ptr<std::atomic<bool>> reset = m_bResetDetect;
    m_pDetectThread = std::make_unique<std::thread>(
        [reset] { MAIN_MIDI_DEVICE_DETECT_THREAD(&g_boMidiDevChanged, reset.get()); });
    m_nTimerId = startTimer(500);
}

void MainView::getPortInfo()
{
    m_listDevice.clear();
    // The answers of the pairs listed by this scan; a pair that is not listed
    // any more is forgotten, so that one coming back is asked again.
    std::map<PairKey, ProbeAnswer> answers;
    try {
        std::unique_ptr<MidiInput> in = MidiService::current()->createInput("RtMidi Input Client", 100);
        std::unique_ptr<MidiOutput> out = MidiService::current()->createOutput("RtMidi Output Client");
        const unsigned int inCount = in->getPortCount();
        const unsigned int outCount = out->getPortCount();

        std::map<std::string, int> inputsOfName;
        for (unsigned int i = 0; i < inCount; ++i) {
            const std::string inName = in->getPortName(i);
            const int inOccurrence = inputsOfName[inName]++;
            int outOccurrence = 0;
            for (unsigned int j = 0; j < outCount; ++j) {
                if (out->getPortName(j) != inName)
                    continue;

                const PairKey key{inName, inOccurrence, outOccurrence++};
                const auto known = m_probeAnswers.find(key);
                const ProbeAnswer answer =
                    known != m_probeAnswers.end() ? known->second : probePair(inName, j, i);
                answers[key] = answer;
                if (answer.row == kNoAnswer)
                    continue;
                if (answer.row == kForeignModel)
                    break; // another maker's model on this input: its other outputs are not tried
                DeviceInfo info = s_arrDevice[answer.row];
                info.nInPort = static_cast<int>(i);
                info.nOutPort = static_cast<int>(j);
                info.strPortName = inName;
                info.nNumber = answer.number;
                m_listDevice.append(info);
            }
        }
    } catch (const RtMidiError& e) {
        // The scan stops here; the entries found so far stay listed.
        m_probeAnswers = std::move(answers);
        Ulbo::AfxMessageBox(QString::fromStdString(e.getMessage()));
        return;
    }
    m_probeAnswers = std::move(answers);
    ui.lbl_waitDeviceConnect->setVisible(m_listDevice.isEmpty());
}

MainView::ProbeAnswer MainView::probePair(const std::string& portName, unsigned int outPort, unsigned int inPort)
{
    m_pUsbConnect->close();
    // By name: on ALSA and JACK the connection's own output moves the inputs
    // listed after it once it opens.
    if (!m_pUsbConnect->openNamed(portName, portPair(static_cast<int>(outPort), static_cast<int>(inPort)))) {
        m_pUsbConnect->close();
        return {kNoAnswer, 0};
    }
    const int row = Ulbo::CompDeviceName(m_pUsbConnect->m_strDeviceName);
    const int number = m_pUsbConnect->m_nDeviceNumber;
    m_pUsbConnect->close();
    return {row < 0 ? kForeignModel : row, number};
}

void MainView::updateView()
{
    while (QLayoutItem* item = m_pDeviceLayout->takeAt(0)) {
        if (QWidget* card = item->widget()) {
            card->setParent(nullptr);
            delete card;
        }
        delete item;
    }

    for (int k = 0; k < m_listDevice.size(); ++k) {
        const DeviceInfo& entry = m_listDevice.at(k);
        auto* card = new ImageTextWidget(entry.strPic, entry.strName, ui.w_deviceList);
        connect(card, &ImageTextWidget::connectClick, this, [this, k] {
            // Connecting runs the editor modally, and a rescan during that run
            // deletes and rebuilds the cards: start it from the event loop,
            // not inside this card's own click. A click queued while an editor
            // is being built or runs is dropped.
            const DeviceInfo info = m_listDevice.value(k);
            QTimer::singleShot(0, this, [this, info] {
                if (m_curDevice.strName.isEmpty())
                    connectDevice(info);
            });
        });
        m_pDeviceLayout->addWidget(card, 0);
    }
}

void MainView::connectDevice(DeviceInfo info)
{
    try {
        m_pUsbConnect->close();
        // The card's own ports as listed now, and its own model answering on
        // them: right after an unplug that no rescan has seen, the card's
        // indices can belong to another device.
        if (!m_pUsbConnect->openNamed(info.strPortName, portPair(info.nOutPort, info.nInPort))
            || !answersAs(info)) {
            m_pUsbConnect->close();
            Ulbo::AlertMsg(ALERT_ERR, "Failed to connect to the device correctly", "Hint");
            return;
        }
    } catch (const RtMidiError&) {
        return;
    }
    m_curDevice = info;
    loadDeviceView(m_curDevice.strName);
}

BaseProductView* MainView::createView(const QString& name, CUSBConnect* conn)
{
#ifdef VELMORA_HAVE_ORVIK
    if (name == "ORVIK" || name == "ORVIKV2")
        return new OrvikDlg(conn, nullptr, Qt::WindowFlags());
#endif
#ifdef VELMORA_HAVE_ORVIK_MINI
    if (name == "Pellin")
        return new OrvikMiniDlg(conn, nullptr, Qt::WindowFlags());
#endif
    Q_UNUSED(name);
    Q_UNUSED(conn);
    return nullptr;
}

void MainView::loadDeviceView(QString name)
{
    if (m_pCurView)
        m_pCurView->accept();

    BaseProductView* view = createView(name, m_pUsbConnect);
    if (!view) {
        // No editor for this model: back to idle.
        m_curDevice.strName.clear();
        m_pUsbConnect->close();
        return;
    }

    // The new editor is built before the previous one goes.
    std::unique_ptr<BaseProductView> previous = std::move(m_pCurView);
    m_pCurView.reset(view);
    previous.reset();

    hide();
    m_pRunningView = view;
    // A rescan during the build touched no editor: one that lost its device
    // meanwhile starts masked, as after an unplug. The device can also have
    // gone with no rescan since (its reads fail at once), so the ports are
    // looked up as listed now.
    if (!listedCurrentDevice() || !m_pUsbConnect->portsPresent())
        showDeviceMissing();
    view->exec();
    m_pRunningView = nullptr;

    // A closed editor never polls or writes again.
    view->m_bConnected = false;
    // Supervision left the label as the editor's device was; the list may
    // hold other devices.
    ui.lbl_waitDeviceConnect->setVisible(m_listDevice.isEmpty());
    show();
    m_curDevice.strName.clear();
    m_pUsbConnect->close();
}

void MainView::timerEvent(QTimerEvent* e)
{
    if (e->timerId() != m_nTimerId)
        return;
    // While the editor waits for its device the window looks at every tick:
    // the editor may have masked itself, and a replug within one round of the
    // port watch leaves the counts as they were.
    const bool editorWaits = m_pRunningView && !m_pRunningView->m_bConnected;
    if (m_bInTick || (!g_boMidiDevChanged.exchange(false) && !editorWaits))
        return;
    m_bInTick = true;
    const auto tickDone = qScopeGuard([this] { m_bInTick = false; });

    getPortInfo();
    updateView();

    if (m_curDevice.strName.isEmpty())
        return;

    const DeviceInfo* reopen = listedCurrentDevice();
    if (!reopen) {
        showDeviceMissing();
        return;
    }
    // The unit back on other ports was plugged out and in: what it holds now
    // is what it kept, so the editor reads it again.
    const bool otherPorts = reopen->strPortName != m_curDevice.strPortName;
    m_curDevice = *reopen;
    m_pUsbConnect->close();
    // A device that is listed but does not answer the reopen counts as missing.
    if (!m_pUsbConnect->openNamed(m_curDevice.strPortName, portPair(m_curDevice.nOutPort, m_curDevice.nInPort))) {
        showDeviceMissing();
        return;
    }
    if (otherPorts && m_pRunningView)
        m_pRunningView->m_bConnected = false;
    showDevicePresent();
}

const DeviceInfo* MainView::listedCurrentDevice() const
{
    // The pair the editor was connected on while it is listed, so that of two
    // units of one model the editor stays on its own; once that pair is gone,
    // the same unit on other ports (a replug), never another unit: nothing
    // is written to a device other than the one connected. A pair is known
    // by its ports' name: its indices move when a port listed before it goes.
    const DeviceInfo* found = nullptr;
    for (const DeviceInfo& entry : m_listDevice) {
        if (entry.strName != m_curDevice.strName)
            continue;
        if (entry.strPortName == m_curDevice.strPortName)
            return &entry;
        if (!found && entry.nNumber == m_curDevice.nNumber)
            found = &entry;
    }
    return found;
}

bool MainView::answersAs(const DeviceInfo& card) const
{
    const int row = Ulbo::CompDeviceName(m_pUsbConnect->m_strDeviceName);
    return row >= 0 && s_arrDevice[row].strName == card.strName && m_pUsbConnect->m_nDeviceNumber == card.nNumber;
}

void MainView::showDevicePresent()
{
    BaseProductView* view = m_pRunningView;
    if (!view)
        return;
    view->m_pMaskWidget->setVisible(false);
    if (!view->m_bConnected) {
        view->m_bConnected = true;
        view->ConnectStateChange();
    }
    ui.lbl_waitDeviceConnect->hide();
}

void MainView::showDeviceMissing()
{
    BaseProductView* view = m_pRunningView;
    if (!view)
        return;
    view->m_pMaskWidget->m_pParent = view;
    view->m_pMaskWidget->showMask();
    if (view->m_bConnected) {
        view->m_bConnected = false;
        view->ConnectStateChange();
    }
    ui.lbl_waitDeviceConnect->show();
}
