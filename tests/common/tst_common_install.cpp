// The install: `cmake --install` into a prefix of the test's own, then a
// program of that prefix's bin/ folder finds the factory-settings files the
// install put in share/velmora, and writes no settings into bin/.
//
// The program that looks is this test itself, copied into the prefix and run
// with "--probe": it says where it finds the factory files.

#include "Ulbo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

namespace {

// Where a program in this one's place finds the factory files; tries to keep
// a setting when it runs installed.
int probe()
{
    const bool installed = Ulbo::IsInstalled();
    if (installed)
        Ulbo::writeConfig("/Config/ORVIK_EXPORT_DIR", "/tmp/");
    std::printf("%s\n%d\n", qPrintable(Ulbo::GetFactoryDir()), int(installed));
    return 0;
}

// What a copy of this program at `path` says; empty when it failed.
QStringList probeAt(const QString& path)
{
    QProcess process;
    process.start(path, {"--probe"});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

} // namespace

class TestInstall : public QObject
{
    Q_OBJECT

private slots:
    void buildFolderHasTheFilesBesideTheProgram();
    void installedProgramFindsItsFactoryFiles();
};

void TestInstall::buildFolderHasTheFilesBesideTheProgram()
{
    QCOMPARE(probeAt(QCoreApplication::applicationFilePath()),
             (QStringList{QCoreApplication::applicationDirPath() + "/bin/", "0"}));
}

void TestInstall::installedProgramFindsItsFactoryFiles()
{
    QTemporaryDir prefix;
    QVERIFY(prefix.isValid());
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(VELMORA_CMAKE, {"--install", VELMORA_BUILD_DIR, "--prefix", prefix.path()});
    QVERIFY(install.waitForFinished(120000));
    QVERIFY2(install.exitCode() == 0, install.readAll().constData());

    const QDir bin(prefix.filePath("bin"));
    const QDir data(prefix.filePath("share/velmora"));
    for (const char* program : {"velmora", "velmora-sim"})
        QVERIFY2(QFileInfo(bin.filePath(program)).isExecutable(), program);
    for (const char* name : {"VANT.bin", "PESK.bin", "RULO.bin", "VANT2.bin"})
        QVERIFY2(QFileInfo(data.filePath(name)).size() > 0, name);
    QVERIFY(!bin.exists("bin"));

    const QString copy = bin.filePath("velmora-probe");
    QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), copy));
    QCOMPARE(probeAt(copy), (QStringList{data.path() + '/', "1"}));
    QVERIFY(!bin.exists("AppConfig.ini"));
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 2 && QByteArray(argv[1]) == "--probe")
        return probe();
    TestInstall test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_common_install.moc"
