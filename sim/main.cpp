// velmora-sim: the Velmora program on a virtual MIDI service with simulated
// controllers, for a machine without hardware. Nothing here reaches `velmora`.

#include "Application.h"
#include "SimController.h"
#include "SimulatorMemory.h"
#include "SimulatorPanel.h"
#include "VirtualMidiService.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QScreen>

namespace {

// Beside the main window: on its right where the screen has room, else on its
// left, else at the screen's right edge.
void placeBesideMainWindow(QWidget* panel)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!widget->inherits("MainView") || !widget->isVisible())
            continue;
        panel->adjustSize();
        const QRect main = widget->frameGeometry();
        const QRect screen = widget->screen()->availableGeometry();
        const int gap = 16;
        int x = main.right() + gap;
        if (x + panel->width() > screen.right()) {
            x = main.left() - gap - panel->width();
            if (x < screen.left())
                x = screen.right() - panel->width();
        }
        panel->move(x, main.top());
        return;
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Before anything makes a MIDI client. Never freed: the main window's
    // port-watch thread keeps clients of it until the process ends.
    auto* service = new VirtualMidiService;
    MidiService::setCurrent(service);

    SimController orvik(*service, SimModel::Orvik, "ORVIK_1");
    SimController mini(*service, SimModel::OrvikMini, "Pellin_1");
    // Some other MIDI device: its ports pair by name, but it answers nothing.
    SimController other(*service, SimModel::Orvik, std::string(), "Midi Through Port-0");
    SimController::FaultRule silent;
    silent.fault = SimController::Fault::NoReply;
    silent.times = 0;
    other.addFault(silent);

    QPointer<SimulatorPanel> panel;
    return runApplication(argc, argv, [&] {
        const QString factoryDir = QDir(QCoreApplication::applicationDirPath()).filePath("bin");
        loadOrvikMemory(orvik, factoryDir);
        loadOrvikMiniMemory(mini, factoryDir);
        orvik.plug();
        mini.plug();
        other.plug();

        panel = new SimulatorPanel;
        panel->addController(&orvik, "ORVIK_1 (25-key keyboard)");
        panel->addController(&mini, "Pellin_1 (mini keyboard)");
        panel->addController(&other, "Midi Through Port-0 (no controller)", false);
        placeBesideMainWindow(panel);
        panel->show();
        // The panel goes while the application object still exists.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [&panel] { delete panel; });
    });
}
