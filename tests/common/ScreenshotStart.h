#pragma once

// The start of a program that saves pictures of an editor for looking at the form.

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QString>

// Sets the application style sheet, as the program sets it at start-up, and
// makes the folder named by the only argument; false, after a usage line,
// when the command line is not `program FOLDER`.
inline bool startScreenshots(QApplication& app, int argc, char** argv, const char* program, QDir& folder)
{
    QFile qss(":/Resources/Qss/main.qss");
    if (qss.open(QIODevice::ReadOnly))
        app.setStyleSheet(QString::fromUtf8(qss.readAll()));
    if (argc != 2)
    {
        qWarning("usage: %s FOLDER", program);
        return false;
    }
    folder = QDir(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(folder.path());
    return true;
}

// Opens the combo box's list, saves a picture of it and closes it again.
inline void savePopup(QComboBox* combo, const QString& path)
{
    combo->showPopup();
    QApplication::processEvents();
    combo->view()->window()->grab().save(path);
    combo->hidePopup();
    QApplication::processEvents();
}
