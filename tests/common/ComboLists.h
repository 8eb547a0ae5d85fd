#pragma once

#include <QComboBox>
#include <QWidget>

// Whether the combo box has built its drop-down list, its only child widget.
inline bool hasComboList(const QComboBox* combo)
{
    return !combo->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).isEmpty();
}
