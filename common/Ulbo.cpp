#include "Ulbo.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QMessageBox>

#include <cstdarg>

namespace Ulbo
{
QString GetAppDir()
{
    static QString s_strAppDir;
    if (s_strAppDir.isEmpty())
        s_strAppDir = QCoreApplication::applicationDirPath() + '/';
    return s_strAppDir;
}

// The data folder, as the install lays it out relative to the programs' folder.
static QString installedDataDir()
{
    return QDir::cleanPath(GetAppDir() + VELMORA_INSTALLED_DATA_DIR) + '/';
}

bool IsInstalled()
{
    return !QFileInfo(GetAppDir() + "bin").isDir() && QFileInfo(installedDataDir()).isDir();
}

QString GetFactoryDir()
{
    return IsInstalled() ? installedDataDir() : GetAppDir() + "bin/";
}

bool PeekAndPump()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return true;
}

void Sleep(unsigned int ms)
{
    // Deliberately spins: callers poll the input ring between readings and rely on
    // nothing else running on the GUI thread meanwhile.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < static_cast<qint64>(ms))
    {
    }
}

void AfxMessageBox(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const QString text = QString::vasprintf(format, args);
    va_end(args);
    AfxMessageBox(text);
}

void AfxMessageBox(const QString& text)
{
    QMessageBox::information(nullptr, "Message", text, QMessageBox::Ok);
}

void AfxMessageBox(int n)
{
    AfxMessageBox(QString("%1").arg(n));
}
}
