#include "Ulbo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace Ulbo
{
static QString configPath()
{
    return QCoreApplication::applicationDirPath() + "/AppConfig.ini";
}

QString readConfig(const QString& key)
{
    return read_config(key, QVariant()).toString();
}

void writeConfig(const QString& key, const QString& value)
{
    write_config(key, value);
}

QVariant read_config(const QString& key, const QVariant& fallback)
{
    QSettings settings(configPath(), QSettings::IniFormat);
    return settings.value(key, fallback);
}

void write_config(const QString& key, const QVariant& value)
{
    // Installed, the program's folder is a system one, shared by other programs.
    if (IsInstalled())
        return;
    QSettings settings(configPath(), QSettings::IniFormat);
    settings.setValue(key, value);
    settings.sync();
}

// Why path must not be opened for reading, or an empty text. Only a regular
// file is read: opening a FIFO waits for a writer and a device may never end.
// A missing file is left to the open, which reports it.
static QString unreadableReason(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QString();
    if (info.isDir())
        return "it is a folder";
    if (!info.isFile())
        return "it is not a regular file";
    if (!info.isReadable())
        return "permission denied";
    return QString();
}

bool OpenFile(QFile* file, const QString& path, QIODevice::OpenMode mode, int showError)
{
    file->setFileName(path);
    if (mode & QIODevice::ReadOnly)
    {
        const QString reason = unreadableReason(path);
        if (!reason.isEmpty())
        {
            if (showError)
                AfxMessageBox(QString("File '%1' cannot be read: %2.").arg(QFileInfo(path).fileName(), reason));
            return false;
        }
    }
    if (file->open(mode))
        return true;
    if (showError)
        AfxMessageBox(QString("Open file '%1' failed, it may be occupied by other process")
                          .arg(QFileInfo(path).fileName()));
    return false;
}

bool ReadFile(const QString& path, unsigned offset, unsigned length, char* buffer)
{
    QFile file;
    if (!OpenFile(&file, path, QIODevice::ReadOnly, 1))
        return false;
    if (file.seek(offset))
        file.read(buffer, length);
    file.close();
    return true;
}

QByteArray ReadFile(const QString& path)
{
    QFile file;
    if (!OpenFile(&file, path, QIODevice::ReadOnly, 1))
        return QByteArray();
    return file.read(file.size());
}

bool WriteFile(const QString& path, const char* data, unsigned length)
{
    QFile file;
    if (!OpenFile(&file, path, QIODevice::WriteOnly | QIODevice::Truncate, 1))
        return false;
    file.write(data, length);
    file.close();
    return true;
}

bool remove_if_exist(const QString& path)
{
    if (!QFile::exists(path))
        return false;
    return QFile::remove(path);
}

bool is_path_file_exist(const QString& path)
{
    return QFile::exists(path);
}

void get_folder_from_path(const QString& path, QString& folder)
{
    folder = QFileInfo(path).absoluteDir().path() + '/';
}

QString get_folder_from_path(const QString& path)
{
    QString folder;
    get_folder_from_path(path, folder);
    return folder;
}
}
