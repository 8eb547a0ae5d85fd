// Settings file, file access and paths. This program is built into a folder of its
// own, so the AppConfig.ini it writes beside itself touches no other program's.
#include "BadFiles.h"
#include "MessageBoxRecord.h"
#include "Ulbo.h"

#include <QtTest>

#include <cstring>

// Checks Ulbo's settings, file and path helpers against real files: settings go to one file beside
// the program, everything else to a temporary folder. The _data slots supply the rows of the slots
// they are named after. Where a call may report an error, a ModalCatcher closes the message box
// and a MessageBoxRecord keeps what it showed, so a test can compare both the result and the
// report. The temporary folder lasts for the whole run, so a test that needs a file absent must
// remove it or use a name nobody left behind.
class TestFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void readMissingKeyCreatesNoFile();
    void writeThenRead();
    void variantConfigFallsBack();
    void openFile_data();
    void openFile();
    void openRefuses_data();
    void openRefuses();
    void missingOnlyWhenNothingIsThere();
    void readWriteWholeAndPart();
    void readMissingFileShowsOnce();
    void removeIfExist();
    void folderFromPath_data();
    void folderFromPath();

private:
    // Must be the path Ulbo writes to. Otherwise init() clears the wrong file and keys from an
    // earlier test stay readable.
    QString configPath() const { return QCoreApplication::applicationDirPath() + "/AppConfig.ini"; }
    QTemporaryDir m_dir;
};

void TestFiles::init()
{
    // Qt Test calls this before each test function and each data row. The result is ignored
    // because the file is usually not there.
    QFile::remove(configPath());
}

void TestFiles::cleanup()
{
    QFile::remove(configPath());
}

void TestFiles::readMissingKeyCreatesNoFile()
{
    // QCOMPARE treats a null and an empty QString as equal, so this holds for either.
    QCOMPARE(Ulbo::readConfig("/Config/EXPORT_DIR"), QString());
    QVERIFY(!QFile::exists(configPath()));
}

void TestFiles::writeThenRead()
{
    Ulbo::writeConfig("/Config/ORVIK_EXPORT_DIR", "/tmp/presets/");

    QFile file(configPath());
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    // Skipping empty parts drops the piece after the final newline. The exact comparison below
    // also needs the file to start out absent, as any leftover key would add a line.
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines, QStringList({ "[Config]", "ORVIK_EXPORT_DIR=/tmp/presets/" }));

    QCOMPARE(Ulbo::readConfig("/Config/ORVIK_EXPORT_DIR"), QString("/tmp/presets/"));
    QCOMPARE(Ulbo::readConfig("/Config/IMPORT_DIR"), QString());

    // A second write to the same key replaces the value.
    Ulbo::writeConfig("/Config/ORVIK_EXPORT_DIR", "/home/u/b/");
    QCOMPARE(Ulbo::readConfig("/Config/ORVIK_EXPORT_DIR"), QString("/home/u/b/"));
}

void TestFiles::variantConfigFallsBack()
{
    QCOMPARE(Ulbo::read_config("/Config/COUNT", 7).toInt(), 7);
    Ulbo::write_config("/Config/COUNT", 42);
    // The fallback is still 7, so getting 42 shows that the stored value wins over it.
    QCOMPARE(Ulbo::read_config("/Config/COUNT", 7).toInt(), 42);
}

void TestFiles::openFile_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("showError");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<QString>("message");
    // The message names the file without its folder, though openFile() passes the full path.
    const QString failed = "Open file 'a.zeph' failed, it may be occupied by other process";
    QTest::newRow("missing, read, report") << false << int(QIODevice::ReadOnly) << 1 << false << failed;
    QTest::newRow("missing, read, silent") << false << int(QIODevice::ReadOnly) << 0 << false << QString();
    QTest::newRow("existing, read") << true << int(QIODevice::ReadOnly) << 1 << true << QString();
    QTest::newRow("missing, write creates") << false << int(QIODevice::WriteOnly) << 1 << true << QString();
}

void TestFiles::openFile()
{
    QFETCH(bool, exists);
    QFETCH(int, mode);
    QFETCH(int, showError);
    QFETCH(bool, opened);
    QFETCH(QString, message);

    const QString path = m_dir.filePath("a.zeph");
    // The row before may have left a.zeph in the shared folder: without this, "missing, write
    // creates" would find the file seeded for "existing, read".
    QFile::remove(path);
    if (exists)
    {
        QFile seed(path);
        QVERIFY(seed.open(QIODevice::WriteOnly));
    }

    MessageBoxRecord record;
    // Has to exist before the call: the box blocks inside OpenFile, and only the catcher's timer,
    // firing in the box's event loop, closes it.
    ModalCatcher catcher(recordAndAccept(record));
    QFile file;
    QCOMPARE(Ulbo::OpenFile(&file, path, QIODevice::OpenMode(mode), showError), opened);
    QCOMPARE(file.isOpen(), opened);
    // The name is expected on the QFile even when opening failed.
    QCOMPARE(file.fileName(), path);
    QCOMPARE(record.count, message.isEmpty() ? 0 : 1);
    QCOMPARE(record.text, message);
}

void TestFiles::openRefuses_data()
{
    // Every kind, to read and to write; none is opened, so nothing waits on
    // a FIFO and nothing is truncated.
    QTest::addColumn<BadFile>("bad");
    QTest::addColumn<int>("mode");
    const QList<QPair<const char*, BadFile>> kinds = {
        {"fifo", BadFile::Fifo},
        {"folder", BadFile::Folder},
        {"no permission", BadFile::NoPermission},
        {"/dev/zero", BadFile::DevZero},
        {"folder without search permission", BadFile::NoSearch},
        {"link loop", BadFile::LinkLoop},
    };
    for (const auto& kind : kinds)
    {
        QTest::addRow("%s, read", kind.first) << kind.second << int(QIODevice::ReadOnly);
        QTest::addRow("%s, write", kind.first) << kind.second << int(QIODevice::WriteOnly);
        QTest::addRow("%s, write truncating", kind.first)
            << kind.second << int(QIODevice::WriteOnly | QIODevice::Truncate);
    }
}

void TestFiles::openRefuses()
{
    QFETCH(BadFile, bad);
    QFETCH(int, mode);
    const QString path = m_dir.filePath("locked/bad.bin");
    LAY_BAD_FILE(laid, bad, path);
    const bool writing = mode & QIODevice::WriteOnly;
    // The flag doubles as the expected number of boxes: 1 reports once, 0 stays silent. The record
    // is made anew in each round, so the silent one starts with empty text.
    for (const int showError : {1, 0})
    {
        MessageBoxRecord record;
        ModalCatcher catcher(recordAndAccept(record));
        QFile file;
        QVERIFY(!Ulbo::OpenFile(&file, path, QIODevice::OpenMode(mode), showError));
        QVERIFY(!file.isOpen());
        QCOMPARE(record.count, showError);
        QCOMPARE(record.text, showError ? badFileText(bad, "bad.bin", writing) : QString());
    }
    // A path that exists but can't be opened is not missing, and that goes for the link loop too.
    QVERIFY(!Ulbo::is_path_missing(path));
}

void TestFiles::missingOnlyWhenNothingIsThere()
{
    QVERIFY(Ulbo::is_path_missing(m_dir.filePath("none.bin")));
    QVERIFY(Ulbo::is_path_missing(m_dir.filePath("none/inner.bin")));
    QVERIFY(Ulbo::WriteFile(m_dir.filePath("file.bin"), "x", 1));
    QVERIFY(!Ulbo::is_path_missing(m_dir.filePath("file.bin")));
    // A path through a file is no file either.
    QVERIFY(Ulbo::is_path_missing(m_dir.filePath("file.bin/inner.bin")));
    // The link itself exists but its target doesn't, which counts as missing. No earlier test may
    // leave a gone.bin here; removeIfExist(), which uses that name, runs later and deletes it.
    QVERIFY(QFile::link(m_dir.filePath("gone.bin"), m_dir.filePath("dangling.bin")));
    QVERIFY(Ulbo::is_path_missing(m_dir.filePath("dangling.bin")));
}

void TestFiles::readWriteWholeAndPart()
{
    const QString path = m_dir.filePath("data.bin");
    const QByteArray data("0123456789");
    QVERIFY(Ulbo::WriteFile(path, data.constData(), data.size()));
    QCOMPARE(Ulbo::ReadFile(path), data);

    // A shorter write truncates.
    QVERIFY(Ulbo::WriteFile(path, "abc", 3));
    QCOMPARE(Ulbo::ReadFile(path), QByteArray("abc"));

    QVERIFY(Ulbo::WriteFile(path, data.constData(), data.size()));
    char part[8];
    std::memset(part, '#', sizeof(part));
    // Offset 3, length 4: bytes 3 to 6 land at the start of the buffer, and the four '#' after
    // them show that nothing is written past the length.
    QVERIFY(Ulbo::ReadFile(path, 3, 4, part));
    QCOMPARE(QByteArray(part, 8), QByteArray("3456####"));

    // Fewer bytes than asked for still counts as success.
    std::memset(part, '#', sizeof(part));
    // Only two of the six bytes asked for lie beyond offset 8, so the other six places keep their
    // '#'.
    QVERIFY(Ulbo::ReadFile(path, 8, 6, part));
    QCOMPARE(QByteArray(part, 8), QByteArray("89######"));
}

void TestFiles::readMissingFileShowsOnce()
{
    const QString path = m_dir.filePath("missing.bin");
    MessageBoxRecord record;
    ModalCatcher catcher(recordAndAccept(record));

    QCOMPARE(Ulbo::ReadFile(path), QByteArray());
    char buffer[4] = { 'x', 'x', 'x', 'x' };
    QVERIFY(!Ulbo::ReadFile(path, 0, 4, buffer));
    // A failed read leaves the caller's buffer as it was.
    QCOMPARE(QByteArray(buffer, 4), QByteArray("xxxx"));
    QVERIFY(!Ulbo::WriteFile(m_dir.filePath("no/such/folder.bin"), "ab", 2));

    // One box for each of the three failed calls. The record keeps only the last text, hence the
    // name from the write into a folder that doesn't exist.
    QCOMPARE(record.count, 3);
    QCOMPARE(record.text, QString("Open file 'folder.bin' failed, it may be occupied by other process"));
}

void TestFiles::removeIfExist()
{
    const QString path = m_dir.filePath("gone.bin");
    QVERIFY(!Ulbo::is_path_file_exist(path));
    // False means there was nothing to remove; true, below, that a file was removed.
    QVERIFY(!Ulbo::remove_if_exist(path));
    QVERIFY(Ulbo::WriteFile(path, "x", 1));
    QVERIFY(Ulbo::is_path_file_exist(path));
    QVERIFY(Ulbo::remove_if_exist(path));
    QVERIFY(!Ulbo::is_path_file_exist(path));
}

void TestFiles::folderFromPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::newRow("absolute") << "/tmp/presets/a.zeph" << "/tmp/presets/";
    QTest::newRow("relative") << "sub/a.zeph" << QDir::currentPath() + "/sub/";
    QTest::newRow("bare name") << "a.zeph" << QDir::currentPath() + "/";
    // The ".." is resolved: "/tmp/x/../presets/" becomes "/tmp/presets/".
    QTest::newRow("dot dot") << "/tmp/x/../presets/a.zeph" << "/tmp/presets/";
}

void TestFiles::folderFromPath()
{
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QCOMPARE(Ulbo::get_folder_from_path(path), folder);
    // Starts non-empty to show that the overload replaces the old text instead of appending to it.
    QString out = "stale";
    Ulbo::get_folder_from_path(path, out);
    QCOMPARE(out, folder);
}

QTEST_MAIN(TestFiles)
#include "tst_common_files.moc"
