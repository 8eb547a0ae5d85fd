/*
 * Turns a key press on a watched button into a mouse press and release that are sent to it at
 * once, before the key event returns. The buttons share one event filter, owned by the application
 * object.
 */
#include "HotSpotKeys.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

namespace
{
bool isClickKey(int key)
{
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Press and release at the centre, through the event filters as a real click.
void click(QWidget* hotSpot)
{
    const QPointF centre = QRectF(hotSpot->rect()).center();
    const QPointF global = hotSpot->mapToGlobal(centre.toPoint());
    // The press is handled inside sendEvent, and a handler may delete the button; the release is
    // then dropped.
    QPointer<QWidget> alive(hotSpot);
    QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(hotSpot, &press);
    if (!alive)
        return;
    QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(hotSpot, &release);
}
}

void HotSpotKeys::watch(QAbstractButton* hotSpot)
{
    // One filter serves every editor, for as long as the application lives.
    static QPointer<HotSpotKeys> s_filter;
    if (!s_filter)
        s_filter = new HotSpotKeys(QCoreApplication::instance());
    hotSpot->installEventFilter(s_filter);
}

bool HotSpotKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !isClickKey(static_cast<QKeyEvent*>(event)->key()))
        return false;
    if (!static_cast<QKeyEvent*>(event)->isAutoRepeat())
        click(static_cast<QWidget*>(watched));
    // Repeats are consumed too: a button that saw Space go down would click by itself on release.
    return true;
}
