/*
 * Checks how a simulated controller's memory is filled from a directory: a file of exactly the
 * expected size is used, while a missing or wrongly sized one yields the factory image. Each data
 * row gets a fresh temporary directory and controller, writes a patterned file or none, calls the
 * loader and compares regions. The Orvik file supplies the user region alone, whereas the mini's
 * file is cut into a global and a user region.
 */
#include "Defines.h"

#include <cstring>
#include "FactoryImages.h"
#include "SimController.h"
#include "SimulatorMemory.h"
#include "VirtualMidiService.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray pattern(int size)
{
    // The bytes run 1, 14, 27 and so on. As 13 is odd, no value repeats within 256 bytes, so a
    // region copied from a slightly wrong offset fails the comparison.
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 13 + 1) & 0xFF);
    return bytes;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A failed check returns from this helper only; the calling test is marked as failed but runs
    // on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

} // namespace

class TestSimMemory : public QObject
{
    Q_OBJECT

private slots:
    void orvikTakesOnlyAFileOfItsSize_data();
    void orvikTakesOnlyAFileOfItsSize();
    void miniSplitsItsFile_data();
    void miniSplitsItsFile();
};

void TestSimMemory::orvikTakesOnlyAFileOfItsSize_data()
{
    // One byte short and one byte long pin the size test to equality, not to a minimum.
    QTest::addColumn<int>("fileSize");  // -1: no file
    QTest::addColumn<bool>("taken");
    QTest::newRow("exact") << 3792 << true;
    QTest::newRow("missing") << -1 << false;
    QTest::newRow("short") << 3791 << false;
    QTest::newRow("long") << 3793 << false;
}

void TestSimMemory::orvikTakesOnlyAFileOfItsSize()
{
    QFETCH(int, fileSize);
    QFETCH(bool, taken);
    QTemporaryDir dir;
    if (fileSize >= 0)
        writeFile(dir.filePath("VANT.bin"), pattern(fileSize));

    VirtualMidiService service;
    SimController orvik(service, SimModel::Orvik, "ORVIK_1");
    QCOMPARE(loadOrvikMemory(orvik, dir.path()), taken);
    QCOMPARE(orvik.memory(SimController::RegionUser), taken ? pattern(3792) : orvikFactoryImage());
    QCOMPARE(orvik.persistedMemory(SimController::RegionUser), orvik.memory(SimController::RegionUser));

    const QByteArray global = orvik.memory(SimController::RegionGlobal);
    // This must hold before the memcpy below, which reads sizeof(glob) bytes from the array.
    QCOMPARE(global.size(), int(sizeof(t_glob)));
    t_glob glob;
    std::memcpy(&glob, global.constData(), sizeof(glob));
    // The arpeggiator, scale and pedal settings are the mini keyboard's.
    QCOMPARE(global.mid(5), orvikMiniFactoryImage().mid(1, 15));
    QCOMPARE(global.at(2), orvikMiniFactoryImage().at(0));
    QCOMPARE(int(glob.preset), 0);
    QCOMPARE(int(glob.tempo), 120);
    QVERIFY(glob.gate >= 20 && glob.gate <= 100);
    QVERIFY(glob.swing >= 50 && glob.swing <= 75);
    QVERIFY(glob.pitchStep >= 1 && glob.pitchStep <= 200);
}

void TestSimMemory::miniSplitsItsFile_data()
{
    QTest::addColumn<int>("fileSize");
    QTest::addColumn<bool>("taken");
    QTest::newRow("exact") << 109 << true;
    QTest::newRow("missing") << -1 << false;
    QTest::newRow("user block only") << 93 << false;
}

void TestSimMemory::miniSplitsItsFile()
{
    QFETCH(int, fileSize);
    QFETCH(bool, taken);
    QTemporaryDir dir;
    if (fileSize >= 0)
        writeFile(dir.filePath("PESK.bin"), pattern(fileSize));

    VirtualMidiService service;
    SimController mini(service, SimModel::OrvikMini, "Pellin_1");
    QCOMPARE(loadOrvikMiniMemory(mini, dir.path()), taken);
    const QByteArray image = taken ? pattern(109) : orvikMiniFactoryImage();
    QCOMPARE(image.size(), 109);
    // The first 16 of the 109 bytes are global and the other 93 are user data, so the 93-byte row
    // is a file without its global part.
    QCOMPARE(mini.memory(SimController::RegionGlobal), image.left(16));
    QCOMPARE(mini.memory(SimController::RegionUser), image.mid(16));
}

QTEST_GUILESS_MAIN(TestSimMemory)
#include "tst_sim_memory.moc"
