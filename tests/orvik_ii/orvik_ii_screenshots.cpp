// orvik-ii-screenshots FOLDER: the editor against a simulated controller with
// the factory presets, one picture per detail group, for comparing by eye. Not
// a test; run it under QT_QPA_PLATFORM=offscreen.

#include "FactoryImages.h"
#include "OrvikII.h"
#include "OrvikIIRecords.h"
#include "ScreenshotStart.h"
#include "SimController.h"
#include "VirtualMidiService.h"

#include <QApplication>
#include <QPixmap>

#include <cstring>

// Brings up an in-process MIDI service, fills a simulated device's memory, and opens the
// connection before the editor is built on it. Clicking picture buttons then selects what each
// grab shows. The nested scopes tear this down in reverse: editor, connection, simulator, then the
// service pointer.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QDir folder;
    if (!startScreenshots(app, argc, argv, "orvik-ii-screenshots", folder))
        return 2;

    VirtualMidiService service;
    MidiService::setCurrent(&service);
    {
        SimController sim(service, SimModel::OrvikII, "ORVIKII_1");
        t_glob g;
        // The struct is copied out below as raw bytes, so zeroing it gives the fields not set here
        // a defined value.
        std::memset(&g, 0, sizeof(g));
        g.pitchStep = 2;
        g.gate = 50;
        g.swing = 50;
        g.tempo = 120;
        g.scaleRoot = 0xFF;
        g.chord = 0xFF;
        sim.setMemory(SimController::RegionGlobal, QByteArray(reinterpret_cast<const char*>(&g), sizeof(g)));
        sim.setMemory(SimController::RegionUser, orvikIIFactoryImage());
        CUSBConnect conn;
        if (!sim.plug() || !conn.open(0, true))
            return 1;
        {
            OrvikII editor(&conn);
            editor.show();
            const struct
            {
                int button;
                const char* name;
            } shots[] = {{0, "knob"}, {16 + 4, "pad"}, {48 + 13, "mcp"}, {73, "pitch"}, {74, "mod"}, {75, "pedal"}};
            for (const auto& s : shots)
            {
                editor.m_listPicBtn[s.button]->click();
                // Runs the pending layout and paint events, so the grab shows the group just
                // selected.
                app.processEvents();
                editor.grab().save(folder.filePath(QString("orvik_ii_%1.png").arg(s.name)));
            }
            // Switches the bank first, because the button clicked next, index 11 and so the
            // twelfth knob, belongs to bank 2.
            editor.ui.btn_switch->click();
            app.processEvents();
            editor.grab().save(folder.filePath("orvik_ii_bank2.png"));
            editor.m_listPicBtn[8 + 3]->click();
            app.processEvents();
            editor.grab().save(folder.filePath("orvik_ii_knob12.png"));
            savePopup(editor.ui.cb_knob1, folder.filePath("orvik_ii_popup_knob_type.png"));
            savePopup(editor.ui.cb_preset, folder.filePath("orvik_ii_popup_preset.png"));
        }
        // The editor holds a pointer to conn and is already gone here.
        conn.close();
    }
    MidiService::setCurrent(nullptr);
    return 0;
}
