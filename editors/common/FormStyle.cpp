#include "FormStyle.h"

#include "StyleSheet.h"

#include <QWidget>

void appendApplicationStyleSheet(QWidget* form)
{
    const QString theme = readAppStyleSheet();
    if (theme.isEmpty())
        return;
    form->setStyleSheet(form->styleSheet() + "\n" + theme);
}
