/*
 * Shows a grid with one row per simulated controller, and turns button clicks into plugging,
 * unplugging and timed notes. Labels and buttons take their state from the controller whenever a
 * row is updated, so a change made elsewhere shows only after refresh(). Separately, the panel
 * attaches itself to whichever modal window is active: being blocked by one, or seeing its current
 * host hide, makes it choose again.
 */
#include "SimulatorPanel.h"

#include "SimController.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <initializer_list>

namespace {

const Qt::WindowFlags kPanelFlags =
    Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint;

// C major, one note after the other.
const int s_arrNotes[] = {60, 64, 67, 72};
const int kNoteStepMs = 150;
const int kNoteLengthMs = 120;

// At least as wide as the widget is with each of the texts: the window keeps
// its size as they change.
template <typename Widget>
void widenFor(Widget* widget, std::initializer_list<const char*> texts)
{
    int width = 0;
    for (const char* text : texts) {
        widget->setText(text);
        width = std::max(width, widget->sizeHint().width());
    }
    // The widget is left showing the last text tried, so the caller has to set the real one
    // afterwards.
    widget->setMinimumWidth(width);
}

} // namespace

SimulatorPanel::SimulatorPanel(QWidget* parent) : QWidget(parent, kPanelFlags), m_layout(new QGridLayout(this))
{
    setWindowTitle("Simulated controllers");
    setAttribute(Qt::WA_QuitOnClose, false);  // closing the main window still ends the program
    m_layout->setColumnStretch(0, 1);
}

void SimulatorPanel::addController(SimController* controller, const QString& title, bool playsNotes)
{
    // The click handlers keep this index rather than a reference to the row, because a later
    // push_back can move the vector's elements. Rows are only ever appended, so the index stays
    // right.
    const int row = int(m_rows.size());
    Row entry{controller, new QLabel(this), new QPushButton(this), nullptr};
    widenFor(entry.state, {"Plugged in", "Unplugged"});
    widenFor(entry.plug, {"Plug in", "Unplug"});
    m_layout->addWidget(new QLabel(title, this), row, 0);
    m_layout->addWidget(entry.state, row, 1);
    m_layout->addWidget(entry.plug, row, 2);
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
        // The error stands in for the state text only until the next update of this row, which
        // writes the plug state again.
        updateRow(row, QString::fromStdString(controller->lastError()));
    }
}

void SimulatorPanel::playNotes(int row)
{
    SimController* controller = m_rows.at(row).controller;
    int step = 0;
    // All eight timers are set at once: notes start at 0, 150, 300 and 450 ms and end at 120, 270,
    // 420 and 570 ms, leaving 30 ms of silence between them. With the panel as context object,
    // shots still pending when it is destroyed never fire.
    for (int note : s_arrNotes) {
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
    if (e->type() == QEvent::WindowBlocked)
        followModal();
    return QWidget::event(e);
}

bool SimulatorPanel::eventFilter(QObject* watched, QEvent* e)
{
    // Qt has let go of a hidden modal window by then: the active one is the next.
    if (watched == m_host && e->type() == QEvent::Hide)
        followModal();
    return QWidget::eventFilter(watched, e);
}

// Makes the panel a transient of the window that is modal now, or of none.
void SimulatorPanel::followModal()
{
    QWindow* window = windowHandle();
    // There is no native window until the panel is first created on screen, hence nothing to
    // attach.
    if (!window)
        return;
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && (modal == this || !modal->isVisible() || !modal->windowHandle()))
        modal = nullptr;
    // The transient parent is compared too, since the same host widget may have got a new native
    // window.
    if (modal == m_host && window->transientParent() == (modal ? modal->windowHandle() : nullptr))
        return;
    // The filter must leave the old host before m_host is overwritten, so that only the current
    // host is watched.
    if (m_host)
        m_host->removeEventFilter(this);
    m_host = modal;
    if (modal)
        modal->installEventFilter(this);
    window->setTransientParent(modal ? modal->windowHandle() : nullptr);
}
