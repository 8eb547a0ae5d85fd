// Where the toolkit keeps what it remembers for the user while the tests run
// under ctest: in the tests' own home in the build folder, never in the user's.

#include "FileDialogAnswer.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

class TestUserFiles : public QObject
{
    Q_OBJECT

private slots:
    void locationsAreTheTestHome_data();
    void locationsAreTheTestHome();
    void fileDialogHistoryGoesToTheTestHome();
};

void TestUserFiles::locationsAreTheTestHome_data()
{
    QTest::addColumn<int>("location");
    QTest::addColumn<QString>("folder");

    QTest::newRow("config") << int(QStandardPaths::GenericConfigLocation) << "config";
    QTest::newRow("cache") << int(QStandardPaths::GenericCacheLocation) << "cache";
    QTest::newRow("data") << int(QStandardPaths::GenericDataLocation) << "data";
}

void TestUserFiles::locationsAreTheTestHome()
{
    QFETCH(int, location);
    QFETCH(QString, folder);

    QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::StandardLocation(location)),
             QString(VELMORA_TEST_HOME "/") + folder);
}

void TestUserFiles::fileDialogHistoryGoesToTheTestHome()
{
    // The file dialogs keep their history in these settings. Tests running
    // beside this one write the same keys to the same file, so what it holds
    // after this dialog is theirs as much as this test's: where it is decides.
    const QString settings = QString(VELMORA_TEST_HOME "/config/QtProject.conf");
    QCOMPARE(QSettings(QSettings::UserScope, "QtProject").fileName(), settings);
    QFile::remove(settings);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    {
        QFileDialog dialog(nullptr, "Open", dir.path());
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        answerFileDialog(&dialog, dir.filePath("chosen.bin"));
        dialog.exec();
    }  // the dialog keeps its history as it goes

    QVERIFY(QFile::exists(settings));
}

QTEST_MAIN(TestUserFiles)
#include "tst_common_userfiles.moc"
