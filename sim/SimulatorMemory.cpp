#include "SimulatorMemory.h"

#include "Defines.h"
#include "FactoryImages.h"
#include "SimController.h"

#include <QDebug>
#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstring>

namespace {

// The whole file when it holds exactly `size` bytes, else nothing.
QByteArray readImage(const QString& dir, const QString& name, int size)
{
    QFile file(QDir(dir).filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray bytes = file.read(size + 1);
    if (bytes.size() != size) {
        qWarning() << "Simulator: ignoring" << file.fileName() << "of" << bytes.size() << "bytes, not" << size;
        return QByteArray();
    }
    return bytes;
}

// The 25-key keyboard's global block as it leaves the factory. No file holds
// it; its bytes 5 to 19 are the mini keyboard's global bytes 1 to 15 and its key
// curve the mini's byte 0, so it takes those from the mini's factory image:
// preset 1, pad curve "1", pad aftertouch off, the smallest pitch step.
QByteArray orvikFactoryGlobal()
{
    const QByteArray mini = orvikMiniFactoryImage();
    t_glob glob;
    std::memset(&glob, 0, sizeof(glob));
    glob.keyCurve = static_cast<uint8_t>(mini.at(0));
    glob.pitchStep = 1;
    std::memcpy(&glob.scaleType, mini.constData() + 1, sizeof(glob) - offsetof(t_glob, scaleType));
    return QByteArray(reinterpret_cast<const char*>(&glob), int(sizeof(glob)));
}

} // namespace

bool loadOrvikMemory(SimController& controller, const QString& dir)
{
    const int userSize = int(controller.regionSize(SimController::RegionUser));
    const QByteArray file = readImage(dir, "VANT.bin", userSize);
    controller.setMemory(SimController::RegionGlobal, orvikFactoryGlobal());
    controller.setMemory(SimController::RegionUser, file.isEmpty() ? orvikFactoryImage() : file);
    return !file.isEmpty();
}

bool loadOrvikMiniMemory(SimController& controller, const QString& dir)
{
    const int globalSize = int(controller.regionSize(SimController::RegionGlobal));
    const int userSize = int(controller.regionSize(SimController::RegionUser));
    const QByteArray file = readImage(dir, "PESK.bin", globalSize + userSize);
    const QByteArray image = file.isEmpty() ? orvikMiniFactoryImage() : file;
    controller.setMemory(SimController::RegionGlobal, image.left(globalSize));
    controller.setMemory(SimController::RegionUser, image.mid(globalSize, userSize));
    return !file.isEmpty();
}
