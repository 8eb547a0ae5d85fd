#include "Ulbo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <cerrno>

#include <sys/stat.h>

namespace Ulbo
{
static QString configPath()
{
    return QCoreApplication::applicationDirPath() + "/AppConfig.ini";
}

QString readConfig(const QString& key)
{
    // An absent key gives an invalid QVariant, which turns into an empty text, so the caller
    // cannot tell it from a key stored empty.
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

// The reason for a failed stat or open of a file that need not be missing: a
// file behind a folder without search permission or a link loop cannot be
// reached, but it is there. Empty for any other error.
static QString errorReason(int error)
{
    if (error == EACCES || error == EPERM)
        return "permission denied";
    if (error == ELOOP)
        return "too many levels of symbolic links";
    return QString();
}

// Why path must not be opened, or an empty text. Only a regular file is
// opened: opening a FIFO waits for the other end, a device may never end. The
// reasons come from stat before anything is opened, so a FIFO is never opened
// at all. A missing file is left to the open: it creates one to write, and
// reports one to read.
static QString refusalReason(const QString& path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return errorReason(errno);
    if (S_ISDIR(info.st_mode))
        return "it is a folder";
    if (!S_ISREG(info.st_mode))
        return "it is not a regular file";
    return QString();
}

bool OpenFile(QFile* file, const QString& path, QIODevice::OpenMode mode, int showError)
{
    file->setFileName(path);
    const bool writing = mode & QIODevice::WriteOnly;
    QString reason = refusalReason(path);
    if (reason.isEmpty())
    {
        if (file->open(mode))
            return true;
        // The failed open(2) is the last call that sets errno.
        reason = errorReason(errno);
    }
    if (!showError)
        return false;
    // The name goes in with the reason in one pass: it may hold "%1" itself.
    const QString name = QFileInfo(path).fileName();
    if (!reason.isEmpty())
        AfxMessageBox((writing ? QString("File '%1' cannot be written: %2.") : QString("File '%1' cannot be read: %2."))
                          .arg(name, reason));
    else
        AfxMessageBox(QString("Open file '%1' failed, it may be occupied by other process").arg(name));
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
    // The QFile destructor closes the file. An empty result can mean an empty file as well as a
    // failed open.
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
    // False therefore means either that nothing was there or that the deletion failed.
    return QFile::remove(path);
}

bool is_path_file_exist(const QString& path)
{
    return QFile::exists(path);
}

bool is_path_missing(const QString& path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

void get_folder_from_path(const QString& path, QString& folder)
{
    // A relative path is resolved against the current directory. The added slash lets callers
    // append a file name directly: /a/b.txt gives /a/.
    folder = QFileInfo(path).absoluteDir().path() + '/';
}

QString get_folder_from_path(const QString& path)
{
    QString folder;
    get_folder_from_path(path, folder);
    return folder;
}
}
