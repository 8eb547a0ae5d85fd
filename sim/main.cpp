// velmora-sim: the Velmora program on a virtual MIDI service with simulated
// controllers, for a machine without hardware. Nothing here reaches `velmora`.

#include "Application.h"
#include "SimController.h"
#include "SimulatorMemory.h"
#include "SimulatorPanel.h"
#include "Ulbo.h"
#include "VirtualMidiService.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>

namespace {

// In the bottom right corner of the screen, clear of the main window and the
// editors, which open in the middle of it. The window frame is not known before
// the window manager has put it on, so the margin leaves room for it.
void placeInCorner(QWidget* panel)
{
    const int margin = 40;
    panel->adjustSize();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    panel->move(screen.right() - margin - panel->width(), screen.bottom() - margin - panel->height());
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
        const QString factoryDir = Ulbo::GetFactoryDir();
        loadOrvikMemory(orvik, factoryDir);
        loadOrvikMiniMemory(mini, factoryDir);
        orvik.plug();
        mini.plug();
        other.plug();

        panel = new SimulatorPanel;
        panel->addController(&orvik, "ORVIK_1 (25-key keyboard)");
        panel->addController(&mini, "Pellin_1 (mini keyboard)");
        panel->addController(&other, "Midi Through Port-0 (no controller)", false);
        placeInCorner(panel);
        panel->show();
        // The panel goes while the application object still exists.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [&panel] { delete panel; });
    });
}
