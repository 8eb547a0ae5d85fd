#pragma once

// Paths that name something other than a readable regular file, for the file
// reads of the editors: each must be refused before it is read.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

enum class BadFile
{
    Fifo,        // opening it for reading waits for a writer
    Folder,
    Unreadable,  // a file without read permission
    DevZero,     // a device that never ends
};
Q_DECLARE_METATYPE(BadFile)

// Adds a column "bad" with a row per kind; an open dialog cannot choose a
// folder, so the imports leave that row out.
inline void addBadFileRows(bool withFolder = true)
{
    QTest::addColumn<BadFile>("bad");
    QTest::newRow("fifo") << BadFile::Fifo;
    if (withFolder)
        QTest::newRow("folder") << BadFile::Folder;
    QTest::newRow("unreadable") << BadFile::Unreadable;
    QTest::newRow("/dev/zero") << BadFile::DevZero;
}

// The refusal of the file named name.
inline QString badFileText(BadFile bad, const QString& name)
{
    const char* reason = bad == BadFile::Folder       ? "it is a folder"
                         : bad == BadFile::Unreadable ? "permission denied"
                                                      : "it is not a regular file";
    return QString("File '%1' cannot be read: %2.").arg(name, reason);
}

// Lays a bad file of its kind at path (a /dev/zero as a link to it) for as
// long as it lives, replacing what was there. skipReason() is set when this
// cannot be laid here: root reads a file without read permission all the same.
class BadFileAt
{
public:
    BadFileAt(BadFile bad, const QString& path)
        : m_path(path)
    {
        remove();
        switch (bad)
        {
        case BadFile::Fifo:
            m_laid = ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
            break;
        case BadFile::Folder:
            m_laid = QDir().mkpath(path);
            break;
        case BadFile::Unreadable:
            if (::geteuid() == 0)
            {
                m_skipReason = "running as root, which reads a file without read permission";
                return;
            }
            {
                QFile file(path);
                m_laid = file.open(QIODevice::WriteOnly) && file.write(QByteArray(16, '\x01')) == 16;
            }
            m_laid = m_laid && QFile::setPermissions(path, QFileDevice::Permissions());
            break;
        case BadFile::DevZero:
            m_laid = QFile::link("/dev/zero", path);
            break;
        }
    }
    ~BadFileAt() { remove(); }

    BadFileAt(const BadFileAt&) = delete;
    BadFileAt& operator=(const BadFileAt&) = delete;

    bool laid() const { return m_laid; }
    QString skipReason() const { return m_skipReason; }

private:
    void remove()
    {
        const QFileInfo info(m_path);
        if (info.isDir() && !info.isSymLink())
            QDir(m_path).removeRecursively();
        else
            QFile::remove(m_path);
    }

    QString m_path;
    bool m_laid = false;
    QString m_skipReason;
};

// Lays the bad file for a test, skipping the test where it cannot be laid.
#define LAY_BAD_FILE(var, bad, path)                                                                              \
    BadFileAt var(bad, path);                                                                                     \
    if (!var.skipReason().isEmpty())                                                                              \
        QSKIP(qPrintable(var.skipReason()));                                                                      \
    QVERIFY(var.laid())
