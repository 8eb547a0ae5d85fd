// tarsa-mixer-screenshots FOLDER: draws the mixer editor against a simulated
// device and saves pictures of it, for looking at the form. Not a test; run
// it under QT_QPA_PLATFORM=offscreen.

#include "CUSBConnect.h"
#include "FactoryImages.h"
#include "ScreenshotStart.h"
#include "SimController.h"
#include "TarsaMixer.h"
#include "VirtualMidiService.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QDir folder;
    if (!startScreenshots(app, argc, argv, "tarsa-mixer-screenshots", folder))
        return 2;

    VirtualMidiService service;
    MidiService::setCurrent(&service);
    {
        SimController sim(service, SimModel::TarsaMixer, "TARSA_1");
        sim.setMemory(SimController::RegionGlobal, QByteArray(1, '\0'));
        sim.setMemory(SimController::RegionUser, tarsaMixerFactoryImage());
        CUSBConnect conn;
        if (!sim.plug() || !conn.open(0, true))
            return 1;

        TarsaMixer editor(&conn, nullptr, Qt::WindowFlags());
        editor.show();
        auto shoot = [&](const QString& name) {
            QApplication::processEvents();
            editor.grab().save(folder.filePath(name + ".png"));
        };
        shoot("start");
        // Another control of each kind, the track button in Custom mode, the
        // global one in Program mode.
        editor.m_listKnobBtn[2]->click();
        editor.m_listSliderBtn[5]->click();
        editor.m_listTrackBtn[4 * 1 + 3]->click();
        editor.m_listGlobeBtn[6]->click();
        editor.ui.cb_track1->setCurrentIndex(4);
        editor.ui.txt_trackSys->setPlainText("F0 7E 7F 06 01 F7");
        editor.ui.cb_globe1->setCurrentIndex(3);
        editor.ui.cb_knob1->setCurrentIndex(3);
        shoot("selected");
        savePopup(editor.ui.cb_knob1, folder.filePath("popup_knob_type.png"));
        savePopup(editor.ui.cb_preset, folder.filePath("popup_preset.png"));
        editor.m_bConnected = false;
        conn.close();
    }
    MidiService::setCurrent(nullptr);
    return 0;
}
