/*
 * Reads the whole application style sheet from the Qt resources in text mode, which turns CRLF
 * into LF.
 */
#include "StyleSheet.h"

#include <QFile>
#include <QTextStream>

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
