// velmora-factory FOLDER: writes every factory-settings file into FOLDER.

#include "FactoryImages.h"

#include <QDir>
#include <QFile>

#include <cstdio>

// Builds each factory image in memory and writes it under its own name, stopping at the first
// failure and leaving files already written in place.
int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: velmora-factory FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // mkpath also succeeds if the folder already exists, so a rerun overwrites the files.
    if (!QDir().mkpath(folder))
    {
        std::fprintf(stderr, "velmora-factory: cannot create %s\n", argv[1]);
        return 1;
    }
    for (const FactoryFile& f : factoryFiles())
    {
        const QByteArray bytes = f.image();
        QFile file(QDir(folder).filePath(f.name));
        // QFile buffers writes, so a full disk may only show at flush.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
        {
            std::fprintf(stderr, "velmora-factory: cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
        file.close();
    }
    return 0;
}
