#pragma once

// What an editor's value widget shows, read the same way for every kind.

#include "SwitchButton.h"

#include <QComboBox>
#include <QSpinBox>
#include <QtGlobal>

// A combo's index, a spin's value, a switch's state (1 on, 0 off).
inline int shownValue(const QWidget* w)
{
    if (auto* combo = qobject_cast<const QComboBox*>(w))
        return combo->currentIndex();
    if (auto* spin = qobject_cast<const QSpinBox*>(w))
        return spin->value();
    if (auto* sw = qobject_cast<const SwitchButton*>(w))
        return sw->isToggled() ? 1 : 0;
    qFatal("%s is not a value widget", qPrintable(w->objectName()));
    return -1;
}
