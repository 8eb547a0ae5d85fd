// orvik-mini-screenshots FOLDER: draws the mini keyboard editor against a
// simulated device and saves one picture per tab, for looking at the form.
// Not a test; run it under QT_QPA_PLATFORM=offscreen.

#include "DeviceBench.h"
#include "FactoryImages.h"
#include "OrvikMiniDlg.h"
#include "OrvikMiniRecords.h"
#include "ScreenshotStart.h"

#include <QApplication>
#include <QTabWidget>

#include <cstring>

// Gives a simulated device a hand-set global block and the factory user data, opens the editor on
// it, and saves a PNG of each tab followed by one picture each of the keybed channel and sustain
// type lists.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QDir folder;
    if (!startScreenshots(app, argc, argv, "orvik-mini-screenshots", folder))
        return 2;

    {
        t_mini_glob glob;
        std::memset(&glob, 0, sizeof(glob));
        glob.keyCurve = 1;
        glob.scaleRoot = 3;
        glob.chord = 1;
        glob.arpMode = 2;
        glob.arpOctave = 1;
        glob.gate = 60;
        glob.swing = 55;
        glob.timeDiv = 2;
        glob.tempo = 120;
        // The factory image begins with the global block, so mid skips sizeof(glob) bytes and
        // passes the rest on as the user block.
        DeviceBench bench(SimModel::OrvikMini, "Pellin_1", bytesOf(glob),
                         orvikMiniFactoryImage().mid(int(sizeof(glob))));

        OrvikMiniDlg editor(&bench.conn, nullptr, Qt::WindowFlags());
        editor.show();
        QTabWidget* tabs = editor.findChild<QTabWidget*>("m_tabAlone");
        for (int t = 0; t < tabs->count(); ++t)
        {
            tabs->setCurrentIndex(t);
            QApplication::processEvents();
            editor.grab().save(folder.filePath(QString("tab%1.png").arg(t, 2, 10, QChar('0'))));
        }
        tabs->setCurrentIndex(0);
        savePopup(editor.findChild<QComboBox*>("m_cbKeybedChan"), folder.filePath("popup_keybed_channel.png"));
        savePopup(editor.findChild<QComboBox*>("cb_sus1"), folder.filePath("popup_sustain_type.png"));
        // A connected editor polls on a timer, so the flag goes down before the connection closes
        // and a late tick starts no read.
        editor.m_bConnected = false;
        bench.conn.close();
    }
    return 0;
}
