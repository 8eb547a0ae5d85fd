// orvik-screenshots FOLDER: draws the 25-key keyboard editor against a
// simulated device and saves one picture per tab, for looking at the form.
// Not a test; run it under QT_QPA_PLATFORM=offscreen.

#include "DeviceBench.h"
#include "FactoryImages.h"
#include "OrvikDlg.h"
#include "ScreenshotStart.h"

#include <QApplication>
#include <QTabWidget>

#include <cstring>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QDir folder;
    if (!startScreenshots(app, argc, argv, "orvik-screenshots", folder))
        return 2;

    {
        t_glob glob;
        std::memset(&glob, 0, sizeof(glob));
        glob.pitchStep = 2;
        glob.scaleRoot = 0xFF;
        glob.chord = 0xFF;
        glob.gate = 50;
        glob.swing = 50;
        glob.tempo = 120;
        glob.latch = 1;
        DeviceBench bench(SimModel::Orvik, "ORVIK_1", bytesOf(glob), orvikFactoryImage());
        CUSBConnect& conn = bench.conn;

        // Each tab is drawn by an editor of its own, chosen after the editor's
        // first paint, as a user first sees it: widgets of a page not shown
        // yet take their style when it is shown.
        auto shoot = [&](QTabWidget* Ui::Orvik::*tabs, int index, const QString& name) {
            OrvikDlg editor(&conn, nullptr, Qt::WindowFlags());
            editor.show();
            QApplication::processEvents();
            (editor.ui.*tabs)->setCurrentIndex(index);
            QApplication::processEvents();
            editor.grab().save(folder.filePath(name + ".png"));
            editor.m_bConnected = false;
        };
        for (int g = 0; g < 4; ++g)
            shoot(&Ui::Orvik::m_tabGlob, g, QString("glob%1").arg(g));
        for (int t = 0; t < 11; ++t)
            shoot(&Ui::Orvik::m_tabAlone, t, QString("tab%1").arg(t, 2, 10, QChar('0')));

        OrvikDlg editor(&conn, nullptr, Qt::WindowFlags());
        editor.show();
        QApplication::processEvents();
        editor.ui.m_tabAlone->setCurrentIndex(editor.ui.m_tabAlone->count() - 1);
        savePopup(editor.ui.m_cbMode, folder.filePath("popup_mode.png"));
        savePopup(editor.ui.m_cbKeybedChan, folder.filePath("popup_keybed_channel.png"));
        savePopup(editor.ui.pads1->findChildren<QComboBox*>().first(), folder.filePath("popup_pad_type.png"));
        editor.m_bConnected = false;
        conn.close();
    }
    return 0;
}
