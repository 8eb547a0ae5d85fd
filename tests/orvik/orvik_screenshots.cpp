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

        OrvikDlg editor(&conn, nullptr, Qt::WindowFlags());
        editor.show();
        auto shoot = [&](const QString& name) {
            QApplication::processEvents();
            editor.grab().save(folder.filePath(name + ".png"));
        };
        for (int g = 0; g < editor.ui.m_tabGlob->count(); ++g)
        {
            editor.ui.m_tabGlob->setCurrentIndex(g);
            shoot(QString("glob%1").arg(g));
        }
        editor.ui.m_tabGlob->setCurrentIndex(0);
        for (int t = 0; t < editor.ui.m_tabAlone->count(); ++t)
        {
            editor.ui.m_tabAlone->setCurrentIndex(t);
            shoot(QString("tab%1").arg(t, 2, 10, QChar('0')));
        }
        savePopup(editor.ui.m_cbMode, folder.filePath("popup_mode.png"));
        savePopup(editor.ui.m_cbKeybedChan, folder.filePath("popup_keybed_channel.png"));
        savePopup(editor.ui.pads1->findChildren<QComboBox*>().first(), folder.filePath("popup_pad_type.png"));
        editor.m_bConnected = false;
        conn.close();
    }
    return 0;
}
