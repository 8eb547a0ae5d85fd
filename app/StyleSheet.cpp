#include "StyleSheet.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTextStream>
#include <QWidget>

namespace
{
// Styled through its container rather than on its own.
bool styledByContainer(const QWidget* widget)
{
    const QWidget* parent = widget->parentWidget();
    if (!parent)
        return false;
    if (qobject_cast<const QLineEdit*>(widget)
        && (qobject_cast<const QAbstractSpinBox*>(parent) || qobject_cast<const QComboBox*>(parent)))
        return true;
    // A combo box's drop-down frame.
    if (qobject_cast<const QFrame*>(widget) && qobject_cast<const QComboBox*>(parent))
        return true;
    const auto* area = qobject_cast<const QAbstractScrollArea*>(parent);
    return area && area->viewport() == widget;
}
}

QString readAppStyleSheet()
{
    QFile file(":/Resources/Qss/main.qss");
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QTextStream stream(&file);
    const QString text = stream.readAll();
    file.close();
    return text;
}

void releaseStyleCache(QWidget* root)
{
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* widget : widgets)
    {
        if (widget->testAttribute(Qt::WA_StyleSheet))
            continue;  // the style listens for its end already
        const bool contained = styledByContainer(widget);
        if (!contained && widget->styleSheet().isEmpty())
            continue;  // nothing was kept for it
        // Restyling sends the widget events; nothing of the window may hear
        // them while it goes.
        const QSignalBlocker quiet(widget);
        if (contained)
            widget->setStyleSheet("/* */");
        widget->ensurePolished();
    }
}
