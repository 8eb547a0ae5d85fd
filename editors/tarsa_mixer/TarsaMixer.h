#pragma once

#include "BaseProductView.h"
#include "CUSBConnect.h"
#include "FieldTable.h"
#include "PollGuard.h"
#include "TarsaMixerRecords.h"
#include "ui_TarsaMixer.h"

#include <QColor>
#include <QList>
#include <QString>

#include <functional>

class QPushButton;

// Editor of the mixer controller: the current-preset byte and eleven presets
// of 8 x 4 track buttons, 11 global buttons, 8 knobs and 8 sliders, drawn over
// a picture of the device. One control of each kind is shown at a time; every
// edit is written through at once, one field at a time, and the device keeps
// it after the save. The poll follows only the preset the device selects.
class TarsaMixer : public BaseProductView
{
    Q_OBJECT

public:
    TarsaMixer(CUSBConnect* conn, QWidget* parent = nullptr, Qt::WindowFlags f = Qt::WindowFlags());
    ~TarsaMixer() override;

    // Re-reads both regions and redraws, while m_bConnected is set.
    void ConnectStateChange() override;

    // Re-reads both regions and redraws; not called by the program itself.
    void loadData();
    // Not called by the program itself.
    void InsertText(QString text, QColor color);
    void enablePreset(bool enable);

    // Hex text of a custom message and back (forward to SysText).
    QString midiCodeToQString(t_sys s);
    void qStringToMidiCode(QString text, t_sys* target);

protected:
    void timerEvent(QTimerEvent* event) override;

private slots:
    void comBoxChange(int index);
    void spinBoxChange(int value);
    void txtChange();
    void btnClick();

private:
    void initRange();
    void initEventSlot();
    void initFieldTables();
    void initView();

    // Overlay buttons on the device picture.
    QList<QPushButton*> addOverlays(QWidget* area, int count, const std::function<QRect(int)>& geometry,
                                    void (TarsaMixer::*handler)());
    void knobClicked();
    void sliderClicked();
    void trackClicked();
    void globeClicked();

    // Redraws from the images with writes switched off; never changes an image.
    void reload();
    void presetChange();
    void setKnobData(int knob);
    void setSliderData(int slider);
    void setTrackButtonData(int column, int row);
    void setGlobButtonData(int button);

    void knobTypeChange();
    void sliderTypeChange();
    void trackButtonTypeChange();
    void globeButtonTypeChange();

    // Where the shown record of each group starts in FLASH_USER.
    unsigned knobBase() const;
    unsigned sliderBase() const;
    unsigned trackBase() const;
    unsigned globeBase() const;

    // The one write path: nothing goes out while m_bSendEnable is false; a
    // failure shows "Write data failed !". True when the bytes were written.
    bool sendDataToDevice(EFlashType type, unsigned offset, const unsigned char* data, unsigned length);
    // Stores a widget's value at its field of the shown record and writes it;
    // false for a widget of no group.
    bool storeField(QObject* widget, int value);
    void storeCustomMessage(QTextEdit* text, t_mixer_btn& button, unsigned base);
    void selectPreset(int index);

    void poll();

    // Commands.
    void saveConfig();
    void exportAll();
    void exportCurrent();
    void importPreset();
    void restoreFactory();
    // Writes length bytes of presets at address into the image and the device
    // and redraws; after a failure, shows its one box. True when all was
    // written (the image is then read back whole).
    bool transferPresets(unsigned address, const unsigned char* bytes, unsigned length);

public:
    // Open so that tests can drive the form and look at the images, the way
    // the main window looks at m_bConnected.
    t_mixer_user_config m_usr[TARSA_PRESET_COUNT];  // image of FLASH_USER, preset p at 3141 * p
    unsigned char m_glob;                            // image of FLASH_GLOBAL: the preset, 0 .. 10
    int m_nKnobIndex;
    int m_nSliderIndex;
    int m_nTrackColumn;
    int m_nTrackRow;
    int m_nGlobeIndex;
    // False while widgets are set from the images: no write leaves the editor
    // and the slots store nothing, so a redraw never changes an image.
    bool m_bSendEnable;
    int m_nMidiTimerId;
    int m_nPollTimerId;
    Ui::TarsaMixer ui;
    QList<QPushButton*> m_listKnobBtn;
    QList<QPushButton*> m_listSliderBtn;
    QList<QPushButton*> m_listTrackBtn;   // column * 4 + row
    QList<QPushButton*> m_listGlobeBtn;

private:
    // Each group's widgets to their fields, offsets within the group's record.
    FieldTable m_knobFields;
    FieldTable m_sliderFields;
    FieldTable m_trackFields;
    FieldTable m_globeFields;
    // Held while a whole region is read or written (reload, import, factory
    // restore).
    PollGuard m_pollGuard;
};
