#include "Application.h"

#include "FocusMark.h"
#include "MainView.h"
#include "StyleSheet.h"

#include <QApplication>
#include <QIcon>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QSettings>
#include <QSharedMemory>
#include <QString>

#include <exception>

int runApplication(int& argc, char** argv, const std::function<void()>& afterShow, const QString& instanceKey)
{
    // The debug lines are for a developer, who turns them on with
    // QT_LOGGING_RULES="default.debug=true"; a user's terminal shows only what
    // is meant for the user.
    QLoggingCategory::setFilterRules("default.debug=false");
    // Qt's file dialogs keep their history, last folder and view in the user's
    // "QtProject.conf". The program keeps nothing in the home folder: those
    // settings go where no file can be made, and are not kept.
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, "/dev/null");

    QApplication app(argc, argv);

    const QIcon icon(":/Resources/Icons/AppIcon.png");
    app.setWindowIcon(icon);

    const QString styleSheet = readAppStyleSheet();
    if (!styleSheet.isEmpty())
        app.setStyleSheet(styleSheet);
    // Owned by the application.
    new FocusMark(&app);

    {
        // A killed instance leaves its segment behind; attaching and detaching
        // removes it once nobody else holds it, while a running instance keeps it.
        QSharedMemory stale;
        stale.setKey(instanceKey);
        if (stale.attach(QSharedMemory::ReadOnly))
            stale.detach();
    }
    QSharedMemory sharedMemory;
    sharedMemory.setKey(instanceKey);
    if (sharedMemory.attach(QSharedMemory::ReadWrite)) {
        QMessageBox::critical(nullptr, "Error", "Another instance of the application is already running.",
                              QMessageBox::Ok);
        return 0;
    }
    if (!sharedMemory.create(1, QSharedMemory::ReadWrite)) {
        QMessageBox::critical(nullptr, "Error", "Failed to create shared memory.", QMessageBox::Ok);
        return 0;
    }

    // The locale codec stays the system's: Qt encodes file names with it, and
    // a file dialog hands back paths as the system spells them. The program's
    // own text never passes through local 8-bit.

    MainView mainView(nullptr, Qt::WindowFlags());
    // The program ends with its main window (its close button or Escape), and
    // with nothing else: while an editor runs the main window is hidden, and a
    // box closed then would count as the last window closed.
    app.setQuitOnLastWindowClosed(false);
    QObject::connect(&mainView, &QDialog::finished, &app, &QCoreApplication::quit);
    mainView.show();
    if (afterShow)
        afterShow();

    int result = 0;
    try {
        result = app.exec();
    } catch (const std::exception&) {
        result = 0;
    }
    // The segment goes before the window.
    sharedMemory.detach();
    return result;
}
