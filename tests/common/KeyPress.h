#pragma once

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <functional>

// Presses and releases key where the platform sends it: to the focus widget,
// or to the active window while none has the focus.
inline void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* target = QApplication::focusWidget();
    QTest::keyClick(target ? target : QApplication::activeWindow(), key, modifiers);
}

// Presses Tab, at most limit times, until found takes the focus widget;
// returns that widget, or null.
inline QWidget* tabUntil(const std::function<bool(QWidget*)>& found, int limit = 400)
{
    for (int i = 0; i < limit; ++i)
    {
        QWidget* focus = QApplication::focusWidget();
        if (focus && found(focus))
            return focus;
        pressKey(Qt::Key_Tab);
    }
    QWidget* focus = QApplication::focusWidget();
    return focus && found(focus) ? focus : nullptr;
}

inline bool tabTo(QWidget* control, int limit = 400)
{
    return tabUntil([control](QWidget* focus) { return focus == control; }, limit);
}
