#include "FormStyle.h"

#include <QFile>
#include <QWidget>

void appendApplicationStyleSheet(QWidget* form)
{
    QFile qss(":/Resources/Qss/main.qss");
    if (!qss.open(QIODevice::ReadOnly))
        return;
    form->setStyleSheet(form->styleSheet() + "\n" + QString::fromUtf8(qss.readAll()));
}
