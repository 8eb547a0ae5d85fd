#include "FocusMark.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTabBar>
#include <QWidget>

namespace {

// The widget that shows the mark while focus has the focus, or null.
QWidget* markedFor(QWidget* focus)
{
    if (!focus || focus->isWindow() || focus->window()->windowType() == Qt::Popup)
        return nullptr;
    // A tab bar marks its current tab by the style sheet; a line edit shows
    // the focus by its border already.
    if (qobject_cast<QTabBar*>(focus) || qobject_cast<QLineEdit*>(focus))
        return nullptr;
    return focus;
}

} // namespace

FocusMark::FocusMark(QApplication* app)
    : QObject(app)
{
    connect(app, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { follow(now); });
    follow(QApplication::focusWidget());
}

void FocusMark::follow(QWidget* focus)
{
    QWidget* marked = markedFor(focus);
    if (marked == m_marked)
        return;
    if (m_marked) {
        m_marked->removeEventFilter(this);
        m_marked->update();
    }
    m_marked = marked;
    if (marked) {
        marked->installEventFilter(this);
        marked->update();
    }
}

bool FocusMark::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Paint || watched != m_marked)
        return false;
    // The control paints itself first, inside this paint event, and the mark
    // goes over it; the control's children then paint over both.
    watched->event(event);
    QWidget* widget = m_marked;
    QPainter painter(widget);
    painter.setPen(color());
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(widget->rect().adjusted(0, 0, -1, -1));
    return true;
}
