#pragma once

// Paths that name something other than a regular file the program may read or
// write, for the file commands of the editors: each must be refused, with the
// reason, before anything is read or written, and nothing may wait on it.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QtTest>

#include <memory>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

enum class BadFile
{
    Fifo,        // opening it waits for the other end
    Folder,
    NoPermission,  // a file without read or write permission
    DevZero,     // a device that never ends
    NoSearch,    // a file in a folder without search permission
    LinkLoop,    // a symbolic link to itself
};
Q_DECLARE_METATYPE(BadFile)

// How a command comes to the path: a restore reads a file of its own, an
// import reads and an export writes what a file dialog chose. An open dialog
// refuses what it cannot find (a folder, a file it cannot reach), a save
// dialog goes into a folder; a file the user may not read can still be chosen.
enum class FileUse
{
    Restore,
    Import,
    Export,
};

// Adds a column "bad" with a row per kind the command can come to.
inline void addBadFileRows(FileUse use)
{
    QTest::addColumn<BadFile>("bad");
    QTest::newRow("fifo") << BadFile::Fifo;
    if (use == FileUse::Restore)
        QTest::newRow("folder") << BadFile::Folder;
    QTest::newRow("no permission") << BadFile::NoPermission;
    QTest::newRow("/dev/zero") << BadFile::DevZero;
    if (use != FileUse::Import)
    {
        QTest::newRow("folder without search permission") << BadFile::NoSearch;
        QTest::newRow("link loop") << BadFile::LinkLoop;
    }
}

// The refusal of the file named name, to read it or to write it.
inline QString badFileText(BadFile bad, const QString& name, bool writing = false)
{
    const char* reason = bad == BadFile::Folder                                      ? "it is a folder"
                         : bad == BadFile::NoPermission || bad == BadFile::NoSearch ? "permission denied"
                         : bad == BadFile::LinkLoop ? "too many levels of symbolic links"
                                                    : "it is not a regular file";
    return QString(writing ? "File '%1' cannot be written: %2." : "File '%1' cannot be read: %2.").arg(name, reason);
}

// Root passes over file permissions by two capabilities. While it lives the
// calling thread, which runs the commands, gives them up, so that a file
// without permission is refused to it as to any user.
class PermissionsHeld
{
public:
    PermissionsHeld()
    {
        m_valid = ::syscall(SYS_capget, &m_header, m_saved) == 0;
        if (!m_valid)
            return;
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        ::syscall(SYS_capset, &m_header, reduced);
    }
    ~PermissionsHeld()
    {
        if (m_valid)
            ::syscall(SYS_capset, &m_header, m_saved);
    }

    PermissionsHeld(const PermissionsHeld&) = delete;
    PermissionsHeld& operator=(const PermissionsHeld&) = delete;

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_valid = false;
};

// Lays a bad file of its kind at path (a /dev/zero as a link to it) for as
// long as it lives, replacing what was there; path's folder is made if need
// be. NoSearch takes the search permission of that folder, and gives it back
// at the end. For these two the thread keeps to permissions (PermissionsHeld);
// skipReason() is set when they do not hold all the same.
class BadFileAt
{
public:
    BadFileAt(BadFile bad, const QString& path)
        : m_path(path)
    {
        remove();
        QDir().mkpath(QFileInfo(path).absolutePath());
        const QByteArray native = QFile::encodeName(path);
        switch (bad)
        {
        case BadFile::Fifo:
            // With a reader at the other end a writer that opens the FIFO
            // goes on at once: a test of a command that would write into it
            // fails rather than hangs.
            m_laid = ::mkfifo(native.constData(), 0600) == 0
                     && (m_fifoReader = ::open(native.constData(), O_RDONLY | O_NONBLOCK)) >= 0;
            break;
        case BadFile::Folder:
            m_laid = QDir().mkpath(path);
            break;
        case BadFile::NoPermission:
            m_permissions = std::make_unique<PermissionsHeld>();
            m_laid = writeBytes() && QFile::setPermissions(path, QFileDevice::Permissions());
            if (m_laid && opensAnyway(native))
                m_skipReason = "a file without permissions opens all the same here";
            break;
        case BadFile::DevZero:
            m_laid = QFile::link("/dev/zero", path);
            break;
        case BadFile::NoSearch:
        {
            m_permissions = std::make_unique<PermissionsHeld>();
            m_folder = QFileInfo(path).absolutePath();
            const QByteArray folder = QFile::encodeName(m_folder);
            struct stat info;
            m_laid = writeBytes() && ::stat(folder.constData(), &info) == 0;
            m_folderMode = info.st_mode & 07777;
            m_laid = m_laid && ::chmod(folder.constData(), m_folderMode & ~(S_IXUSR | S_IXGRP | S_IXOTH)) == 0;
            if (m_laid && opensAnyway(native))
                m_skipReason = "a folder without search permission is searched all the same here";
            break;
        }
        case BadFile::LinkLoop:
            m_laid = ::symlink(native.constData(), native.constData()) == 0;
            break;
        }
    }
    ~BadFileAt()
    {
        if (m_fifoReader >= 0)
            ::close(m_fifoReader);
        if (!m_folder.isEmpty())
            ::chmod(QFile::encodeName(m_folder).constData(), m_folderMode);
        remove();
    }

    BadFileAt(const BadFileAt&) = delete;
    BadFileAt& operator=(const BadFileAt&) = delete;

    bool laid() const { return m_laid; }
    QString skipReason() const { return m_skipReason; }

private:
    bool writeBytes()
    {
        QFile file(m_path);
        return file.open(QIODevice::WriteOnly) && file.write(QByteArray(16, '\x01')) == 16;
    }

    static bool opensAnyway(const QByteArray& native)
    {
        const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
        return fd >= 0;
    }

    void remove()
    {
        const QFileInfo info(m_path);
        if (info.isDir() && !info.isSymLink())
            QDir(m_path).removeRecursively();
        else
            ::unlink(QFile::encodeName(m_path).constData());  // a link loop too
    }

    QString m_path;
    QString m_folder;  // whose search permission was taken
    mode_t m_folderMode = 0;
    int m_fifoReader = -1;
    std::unique_ptr<PermissionsHeld> m_permissions;
    bool m_laid = false;
    QString m_skipReason;
};

// Lays the bad file for a test, skipping the test where it cannot be laid.
#define LAY_BAD_FILE(var, bad, path)                                                                              \
    BadFileAt var(bad, path);                                                                                     \
    if (!var.skipReason().isEmpty())                                                                              \
        QSKIP(qPrintable(var.skipReason()));                                                                      \
    QVERIFY(var.laid())
