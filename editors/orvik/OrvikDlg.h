#pragma once

#include "BaseProductView.h"
#include "CUSBConnect.h"
#include "Defines.h"
#include "FieldTable.h"
#include "OrvikRecords.h"
#include "OrvikWidgetRows.h"
#include "PollGuard.h"
#include "ui_OrvikDlg.h"

#include <QColor>
#include <QList>
#include <QString>

class QColorDialog;
class QPushButton;

// Editor of the 25-key keyboard controller: the global block and eight presets,
// drawn over a picture of the device. Every edit is stored in the byte images
// and written through to the device at once, changed bytes only; the device
// keeps them after "Save Config". A poll follows the device every second.
class OrvikDlg : public BaseProductView
{
    Q_OBJECT

public:
    OrvikDlg(CUSBConnect* conn, QWidget* parent = nullptr, Qt::WindowFlags f = Qt::WindowFlags());
    ~OrvikDlg() override;

    // Re-reads the device after the main window set m_bConnected again.
    void ConnectStateChange() override;

    // Text form of a custom message (see SysText.h).
    QString midiCodeToQString(t_sys s);
    void qStringToMidiCode(QString text, t_sys* target);

    // Palette position of a pad colour (3 when none matches), and back.
    int colorToEnum(const unsigned char* rgb);
    void enumToColor(int index, unsigned char* rgb);

    // Handles the hot spots of the device picture.
    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    void timerEvent(QTimerEvent* event) override;

private slots:
    void toggle(bool isOpen);
    void tabAloneToggle(int index);
    void podData1Changed(int index);
    void podData2Changed(int index);
    void podData3Changed(int index);
    void podData4Changed(int index);
    void podData5Changed(int index);
    void podData6Click();
    void knobData1Changed(int index);
    void knobData2Changed(int value);
    void knobData3Changed(int index);
    void knobData4Changed(int value);
    void knobData5Changed(int value);
    void knobData6Changed(int value);
    void pprTypeChanged(int index);
    void pprChanChanged(int index);
    void pprCcChanged(int value);
    void pprData1Changed(int value);
    void pprData2Changed(int value);
    void pprCustomMidiChanged();
    void keypadSpinBoxChange(int value);
    void keypadBtnClick();
    void comBoxChange(int index);
    void spinBoxChange(int value);
    void btnClick();

private:
    void initRange();
    void initView();
    void initEventSlot();
    void initFieldTable();
    // Both regions into the images, as the first read and a reconnect do.
    void readDevice();
    void initGlobData();
    void changeUserConfig(int p);
    bool sendDataToDevice(EFlashType type, unsigned int address, const unsigned char* data, unsigned int length);
    void poll();
    void InsertText(QString text, QColor color);

    // Preset rows (OrvikDlgRows.cpp).
    void buildRows();
    void updatePodView(int k);
    void updateKnobView(int k);
    void updatePprView(int i);
    void updateKeyPodText(int j);
    void showPadColor(int k, const t_pod& pad);
    void updateMpsText();
    void updateModView();

    // Commands (OrvikDlgCommands.cpp).
    void saveConfig();
    void exportConfig();
    void importConfig();
    void restoreFactory();
    // Stores the colour of dialog as pad k of preset p and writes it.
    void colorChanged(QColorDialog* dialog, int p, int k);

    // The preset that m_glob.preset names, bounded to the eight presets.
    int currentPreset() const;
    // The preset selected in m_cbPreset, and its start in FLASH_USER.
    int selectedPreset() const;
    unsigned selectedPresetBase() const;
    // Stores value at the sender's field of the table and writes it.
    bool storeField(const QObject* widget, int value);

public:
    // The members are open so that tests can drive the form and look at the
    // images the way the main window looks at m_bConnected.
    t_glob m_glob;                               // image of FLASH_GLOBAL
    t_user_config m_usr[ORVIK_PRESET_COUNT];     // image of FLASH_USER, preset p at 474 * p
    unsigned char m_pollGlob[ORVIK_GLOBAL_SIZE]; // the poll's copy of FLASH_GLOBAL
    unsigned char m_pollUsr[30];                 // the poll's copy of the preset's keybed and keys
    bool m_bPollEnable;                          // false while changeUserConfig redraws
    int m_nColorPod;                             // pad of the colour dialog opened last
    int m_nPollTimerId;
    int m_nMidiTimerId;
    Ui::Orvik ui;
    QColorDialog* m_pColorDialog;                // the one last opened, a child of the editor; each
                                                 // one edits the pad and preset it was opened for
    QList<QPushButton*> m_listPicBtn;            // the 22 hot spots of the device picture
    QList<PodWidgets> m_listPod;
    QList<KnobWidgets> m_listKnob;
    QList<PprWidgets> m_listPpr;
    QList<KeyPodWidgets> m_listKeyPod;
    QString m_strBorderWhite;
    QString m_strBorderCyan;
    QString m_strBorderBlue;
    QString m_strSpinOn;
    QString m_strSpinOff;
    QString m_strLabelOn;
    QString m_strLabelOff;
    QString m_strBtnOff;
    QString m_strBtnOn;
    unsigned char m_palette[30];                 // ten RGB triples

private:
    // Every value widget to its field in m_glob or the selected preset of m_usr.
    FieldTable m_fields;
    PollGuard m_pollGuard;
};
