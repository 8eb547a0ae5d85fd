/*
 * Shows one row per simulated controller and keeps the window usable while an application-modal
 * window is open. Button clicks act on the controller by row number, and updateRow then rewrites
 * the row from the controller's current state. Separately, event and eventFilter watch for modal
 * windows coming and going, and settleOnModal picks the host that moveTo attaches the panel to.
 * m_host and m_wanted carry the state between these steps.
 */
#include "SimulatorPanel.h"

#include "SimController.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {

const Qt::WindowFlags kPanelFlags = Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// C major, one note after the other.
const int s_arrNotes[] = {60, 64, 67, 72};
// Each note sounds for 120 ms of its 150 ms step, so 30 ms of silence separate two notes. The four
// start at 0, 150, 300 and 450 ms, and the last one ends at 570 ms.
const int kNoteStepMs = 150;
const int kNoteLengthMs = 120;

} // namespace

SimulatorPanel::SimulatorPanel(QWidget* parent) : QWidget(parent, kPanelFlags), m_layout(new QGridLayout(this))
{
    setWindowTitle("Simulated controllers");
    setAttribute(Qt::WA_QuitOnClose, false);  // closing the main window still ends the program
    m_layout->setColumnStretch(0, 1);
}

void SimulatorPanel::addController(SimController* controller, const QString& title, bool playsNotes)
{
    const int row = int(m_rows.size());
    Row entry{controller, new QLabel(this), new QPushButton(this), nullptr};
    m_layout->addWidget(new QLabel(title, this), row, 0);
    m_layout->addWidget(entry.state, row, 1);
    m_layout->addWidget(entry.plug, row, 2);
    // Captures the row number, not the address of the Row, because a later push_back may move the
    // vector's elements.
    connect(entry.plug, &QPushButton::clicked, this, [this, row] { togglePlug(row); });
    if (playsNotes) {
        entry.notes = new QPushButton("Play notes", this);
        m_layout->addWidget(entry.notes, row, 3);
        connect(entry.notes, &QPushButton::clicked, this, [this, row] { playNotes(row); });
    }
    m_rows.push_back(entry);
    updateRow(row);
}

void SimulatorPanel::refresh()
{
    for (int row = 0; row < rowCount(); ++row)
        updateRow(row);
}

void SimulatorPanel::togglePlug(int row)
{
    SimController* controller = m_rows.at(row).controller;
    if (controller->isPlugged()) {
        controller->unplug();
        updateRow(row);
    } else if (controller->plug()) {
        updateRow(row);
    } else {
        // The error text stays in the state label until the next updateRow of this row.
        updateRow(row, QString::fromStdString(controller->lastError()));
    }
}

void SimulatorPanel::playNotes(int row)
{
    SimController* controller = m_rows.at(row).controller;
    int step = 0;
    for (int note : s_arrNotes) {
        // The panel is the timer's context object, so notes still pending are dropped when it is
        // destroyed.
        QTimer::singleShot(step * kNoteStepMs, this, [controller, note] { controller->sendNoteOn(0, note, 100); });
        QTimer::singleShot(step * kNoteStepMs + kNoteLengthMs, this,
                           [controller, note] { controller->sendNoteOff(0, note); });
        ++step;
    }
}

void SimulatorPanel::updateRow(int row, const QString& error)
{
    const Row& entry = m_rows.at(row);
    const bool plugged = entry.controller->isPlugged();
    entry.state->setText(!error.isEmpty() ? error : plugged ? "Plugged in" : "Unplugged");
    entry.plug->setText(plugged ? "Unplug" : "Plug in");
    if (entry.notes)
        entry.notes->setEnabled(plugged);
}

bool SimulatorPanel::event(QEvent* e)
{
    // Queued: the panel must not change its parent inside the modal's show.
    if (e->type() == QEvent::WindowBlocked)
        QTimer::singleShot(0, this, [this] { settleOnModal(); });
    return QWidget::event(e);
}

bool SimulatorPanel::eventFilter(QObject* watched, QEvent* e)
{
    // Only watches: the event still goes on to the host.
    if (watched == m_host && e->type() == QEvent::Hide) {
        // Off the host at once: the dialog of a static file function is deleted
        // right after it hides, and would take its children with it.
        moveTo(nullptr);
        QTimer::singleShot(0, this, [this] { settleOnModal(); });
    }
    return QWidget::eventFilter(watched, e);
}

void SimulatorPanel::closeEvent(QCloseEvent* e)
{
    m_wanted = false;
    QWidget::closeEvent(e);
}

// Sits on the window that is modal now, or on none when no modal is shown.
void SimulatorPanel::settleOnModal()
{
    QWidget* modal = QApplication::activeModalWidget();
    // A window below the panel cannot become its parent, as that would close a loop in the parent
    // chain.
    if (modal && (modal == this || isAncestorOf(modal) || !modal->isVisible()))
        modal = nullptr;
    if (modal != m_host || (m_wanted && !isVisible()))
        moveTo(modal);
}

void SimulatorPanel::moveTo(QWidget* host)
{
    // setParent hides the widget and resets its position, so the position is saved here and
    // restored before show.
    const QPoint position = pos();
    if (m_host)
        m_host->removeEventFilter(this);
    m_host = host;
    if (host)
        host->installEventFilter(this);
    setParent(host, kPanelFlags);
    move(position);
    if (m_wanted)
        show();
}
