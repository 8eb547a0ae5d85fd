#pragma once

#include "BaseProductView.h"
#include "CUSBConnect.h"
#include "Defines.h"
#include "FieldTable.h"
#include "OrvikIIRecords.h"
#include "PollGuard.h"
#include "ui_OrvikII.h"

#include <QList>

class QComboBox;
class QPushButton;
class QSpinBox;
class SwitchButton;

// Which detail group a picture button opens.
enum ViweType
{
    VIEW_KNOB = 0,
    VIEW_PAD = 1,
    VIEW_MOD = 2,
    VIEW_PITCH = 3,
    VIEW_PEDAL = 4,
    VIEW_MCP = 5
};

// Editor of the second-generation 25-key keyboard controller: the global block
// and eight presets, shown over a picture of the device whose buttons switch
// between the detail groups of a knob, a pad, a key, the wheels and the pedal.
// Every edit is written through at once; the base's operations save, export,
// import and restore. A poll follows the device every second.
class OrvikII : public BaseProductView
{
    Q_OBJECT

public:
    OrvikII(CUSBConnect* conn, QWidget* parent = nullptr, Qt::WindowFlags f = Qt::WindowFlags());
    ~OrvikII() override;

    // Re-reads both regions after the main window set m_bConnected again.
    void ConnectStateChange() override;
    // The reload of ConnectStateChange without its test of m_bConnected.
    void loadData();

    void setGlobData();
    void presetChange();

    void initView();
    void viewShowHide(QPushButton* sender, ViweType type);
    void switchPadAndKnob();
    void setKnobData();
    void setPadData();
    void setModData();
    void setPitchBendData();
    void setPedalData();
    void setMcpData();
    void knobTypeChange();
    void padTypeChange();

    // The write that honours m_bSendEnable; nothing in the editor uses it.
    void sendDataToDevice(EFlashType type, unsigned addr, const unsigned char* data, unsigned len);

    // The preset that m_glob.preset names, bounded to the eight presets.
    int currentPreset() const;

protected:
    void timerEvent(QTimerEvent* e) override;

private:
    void buildPictureButtons();
    void initFieldTable();
    // Both regions into the images, as the first read and a reconnect do.
    void readDevice();
    void connectFields();
    void poll();

    // Where the widget's table offsets start in FLASH_USER: the current preset,
    // plus the current knob, pad or key for the widgets of a detail group.
    unsigned fieldBase(const QObject* widget) const;
    void showField(QWidget* widget);
    // Stores value at the widget's field, runs what follows the edit of that
    // widget and writes it.
    void fieldChanged(QWidget* widget, int value);

    // Loads of the detail groups that viewShowHide and the set...Data share.
    void loadModFields();
    void loadPedalFields();
    void loadMcpFields();

    void padColorClick();
    void savePresets();
    void exportPreset();
    void importPreset();
    void restoreFactory();
    // Writes the bytes of presets at address into the image and the device
    // (transferImage) and redraws.
    Transfer transferPresets(unsigned address, const QByteArray& bytes);

public:
    // Open so that tests can look at the images and deliver timer ticks, the
    // way the main window reaches m_bConnected.
    t_user_config_ii m_usr[ORVIK_II_PRESET_COUNT];  // image of FLASH_USER, preset p at 392 * p
    t_glob m_glob;                                  // image of FLASH_GLOBAL
    int m_nKnobIndex;                               // knob of the knob group, 0..15
    int m_nPadIndex;                                // pad of the pad group, 0..31
    int m_nMcpIndex;                                // key of the MCP group, 0..24
    bool m_bSendEnable;                             // false while a loader sets controls
    unsigned char m_pollGlob[ORVIK_II_GLOBAL_SIZE];
    unsigned char m_pollUsr[ORVIK_II_POLL_HEAD];
    int m_nMidiTimerId;
    int m_nPollTimerId;
    Ui_OrvikII ui;
    QList<QPushButton*> m_listPicBtn;  // knobs 0..15, pads 16..47, keys 48..72, pitch, mod, pedal

private:
    friend class OrvikIILoad;  // holds m_pollGuard while it loads

    FieldTable m_fields;
    PollGuard m_pollGuard;
    // Loaders in progress; writes are enabled again when the last one ends.
    // Each loader also holds the poll guard: its write-backs let events
    // through, and a poll that redrew in between would leave the outer loader
    // storing the values of one preset into another.
    int m_nLoadDepth;
};
