#pragma once

#include "Defines.h"
#include "ui_MainView.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <tuple>

class BaseProductView;
class CUSBConnect;
class QHBoxLayout;

// The program's main window: one card per recognised controller, the one
// device connection, the editor launch and the reconnect supervision.
class MainView : public QDialog
{
    Q_OBJECT

public:
    explicit MainView(QWidget* parent = nullptr, Qt::WindowFlags f = Qt::WindowFlags());
    ~MainView() override;

    const QList<DeviceInfo>& deviceList() const { return m_listDevice; }
    BaseProductView* currentView() const { return m_pCurView.get(); }

protected:
    void timerEvent(QTimerEvent* e) override;

    // The editor for a device table name, or null when the name has none.
    virtual BaseProductView* createView(const QString& name, CUSBConnect* conn);

private:
    void init_event_slot();
    void initView();
    void init_thread();
    void getPortInfo();
    // What a pair answered its name query: the device table row, or one of
    // the two below, and the unit's number.
    struct ProbeAnswer
    {
        int row;
        int number;
    };
    ProbeAnswer probePair(const std::string& portName, unsigned int outPort, unsigned int inPort);
    static constexpr int kForeignModel = -1; // a model the table lacks
    static constexpr int kNoAnswer = -2;
    void updateView();
    void connectDevice(DeviceInfo info);
    void loadDeviceView(QString name);

    // Whether the device the connection opened last named the card's model
    // and unit number.
    bool answersAs(const DeviceInfo& card) const;
    // The entry of m_curDevice in the list, null when it is not listed: its
    // own pair, or the same unit (model and number) on other ports.
    const DeviceInfo* listedCurrentDevice() const;
    // Reconnect supervision of the editor in its modal run.
    void showDevicePresent();
    void showDeviceMissing();

    // A pair by its ports' name and which of the inputs and of the outputs of
    // that name it is (0 for the first).
    using PairKey = std::tuple<std::string, int, int>;

    Ui::MainView ui;
    CUSBConnect* m_pUsbConnect;
    QList<DeviceInfo> m_listDevice;
    // What each pair listed at the last scan answered when it was first
    // probed: a name is asked once while the pair stays listed, since a pair
    // that never answers holds the GUI thread for the whole time-out.
    std::map<PairKey, ProbeAnswer> m_probeAnswers;
    QHBoxLayout* m_pDeviceLayout;
    DeviceInfo m_curDevice;
    std::unique_ptr<std::thread> m_pDetectThread;
    // Shared with the detached port-watch thread, which outlives the window.
    std::shared_ptr<std::atomic<bool>> m_bResetDetect;
    int m_nTimerId;
    // A tick's scan lets events through while a pair answers; a tick then
    // must not start a scan inside it.
    bool m_bInTick = false;
    std::unique_ptr<BaseProductView> m_pCurView;
    BaseProductView* m_pRunningView; // m_pCurView while its exec() runs, else null
};
