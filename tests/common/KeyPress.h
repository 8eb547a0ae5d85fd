#pragma once

#include <QApplication>
#include <QTest>
#include <QWidget>

// Presses and releases key where the platform sends it: to the focus widget,
// or to the active window while none has the focus.
inline void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* target = QApplication::focusWidget();
    QTest::keyClick(target ? target : QApplication::activeWindow(), key, modifiers);
}
