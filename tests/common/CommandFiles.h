#pragma once

// Files of an editor's command tests, which run from a folder of their own:
// the settings file and bin/ lie beside the test program.

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QtTest>

#include <csignal>

#include <sys/resource.h>

inline QString appFile(const QString& name)
{
    return QCoreApplication::applicationDirPath() + "/" + name;
}

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), qint64(bytes.size()));
}

inline QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// n bytes of 7-bit data that differ from file to file by seed.
inline QByteArray pattern(int n, int seed)
{
    QByteArray bytes(n, '\0');
    for (int i = 0; i < n; ++i)
        bytes[i] = char((i * 7 + seed) & 0x7F);
    return bytes;
}

// The factory-settings file `name` in bin/ beside the test program: bin/ is
// made with it, and both are removed when it goes.
struct AppBinFile
{
    explicit AppBinFile(const QString& name)
        : path(appFile("bin/" + name))
    {
        QDir().mkpath(appFile("bin"));
    }
    ~AppBinFile()
    {
        QFile::remove(path);
        QDir().rmdir(appFile("bin"));
    }
    AppBinFile(const AppBinFile&) = delete;
    AppBinFile& operator=(const AppBinFile&) = delete;

    const QString path;
};

// The bytes with bit 0 of each flipped: a file unlike the device in every byte.
inline QByteArray flipped(QByteArray bytes)
{
    for (char& c : bytes)
        c = char(c ^ 0x01);
    return bytes;
}

// While it lives no file of this process grows past `bytes`, as on a full
// disc: a write beyond fails with EFBIG instead of raising SIGXFSZ.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = SIG_DFL;
};
