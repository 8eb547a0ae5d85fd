#pragma once

#include "BaseProductView.h"
#include "CUSBConnect.h"
#include "FieldTable.h"
#include "OrvikMiniRecords.h"
#include "PollGuard.h"
#include "ui_OrvikMiniDlg.h"

#include <QColor>
#include <QList>
#include <QString>

class QPushButton;

// Editor of the mini keyboard controller ("Pellin"): one global block and one
// user block, no presets. Every edit is written through at once, changed bytes
// only; "Save Config" makes the device keep them.
class OrvikMiniDlg : public BaseProductView
{
    Q_OBJECT

public:
    OrvikMiniDlg(CUSBConnect* conn, QWidget* parent = nullptr, Qt::WindowFlags f = Qt::WindowFlags());
    ~OrvikMiniDlg() override;

    // Re-reads both blocks and redraws once the device is back.
    void ConnectStateChange() override;

    // Hex text of a custom message and back (forward to SysText).
    QString midiCodeToQString(t_sys s);
    void qStringToMidiCode(QString text, t_sys* target);

    // Unused by the program itself.
    void changeGlobConfig();
    void InsertText(QString text, QColor color);
    void updateMpsText();
    void updateModView();

    const t_mini_glob& globImage() const { return m_glob; }
    const t_mini_user_config& userImage() const { return m_usr; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private slots:
    void toggle(bool isOpen);
    void tabAloneToggle(int index);
    void comBoxChange(int index);
    void spinBoxChange(int value);
    void txtChange();
    void btnClick();

private:
    void initRange();
    void initFieldTable();
    void initView();
    void initEventSlot();
    // Both blocks into the images, as the first read and a reconnect do.
    void readDevice();

    // Redraws with writing switched off (m_bSendEnable): they never write and
    // never change the images.
    void initGlobData();
    void changeUserConfig();

    // The one write path: nothing goes out while m_bSendEnable is false; a
    // failure shows "Write data failed !". True when the bytes were written.
    bool sendDataToDevice(EFlashType type, unsigned int address, const unsigned char* data,
                          unsigned int length);
    // Stores a widget's new value through the field table and writes its bytes.
    void storeField(QObject* widget, int value);

    void poll();
    void restoreFactory();
    void resetSustainPedal();

    void updatePortView();
    void updateKnobView();
    void updateSusView();

    t_mini_glob m_glob;
    t_mini_user_config m_usr;
    unsigned char m_pollGlob[sizeof(t_mini_glob)];
    unsigned char m_pollUsr[sizeof(t_keybed)];
    // False while a redraw or the pedal reset sets widgets: their slots then
    // neither store nor write.
    bool m_bSendEnable;
    int m_nMidiTimerId;
    int m_nPollTimerId;
    Ui::OrvikMini ui;
    QList<QPushButton*> m_listPicBtn;

    FieldTable m_fields;
    PollGuard m_pollGuard;
};
