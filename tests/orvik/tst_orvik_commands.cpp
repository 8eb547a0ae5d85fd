// The 25-key keyboard editor's commands against a simulated device: save,
// preset export and import, factory restore and the pad colour dialog.
// Runs from a folder of its own: the settings file and bin/VANT.bin lie there.

#include "BadFiles.h"
#include "CommandFiles.h"
#include "EditorFaults.h"
#include "OrvikBench.h"
#include "TransferFailures.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>

namespace
{
// Names the file that the factory restore reads. init writes a good image there before each test
// and each data row, so a test that wants a missing or wrong file removes or overwrites it after
// that.
QString factoryPath()
{
    return appFile("bin/VANT.bin");
}

// Reads the folder from the settings file itself, since the tests have to see what was stored and
// not what the editor remembers. Export and import share the one key. A missing key or file gives
// an empty string, which importFileNotRegular relies on.
QString storedPresetDir()
{
    QSettings ini(appFile("AppConfig.ini"), QSettings::IniFormat);
    return ini.value("/Config/ORVIK_EXPORT_DIR").toString();
}

// A device whose current preset is index 3 (shown "4"), its first bytes
// differing from the factory image.
t_glob globOnPreset3()
{
    t_glob g = deviceGlob();
    // Index 3 puts the current preset at 3 * 474 = 1422, so an address computed for the first or
    // second preset shows up as wrong.
    g.preset = 3;
    return g;
}

// Marks preset index 3 at three places: the keybed channel (byte 1422), the first key (1427) and
// the first knob's CC (1665). All three lie in the second 1,024-byte block of a restore, which
// pollLeavesImageAloneDuringRestore needs.
QByteArray userWithOwnPreset3()
{
    QByteArray u = deviceUser();
    // The cast lays the preset records straight over the byte array, so the assignments below
    // change u itself. The pointer holds only as long as u is not resized.
    auto* presets = reinterpret_cast<t_user_config*>(u.data());
    presets[3].keybed.channel = 6;
    // Note 60 with the top bit clear, which means the key is switched off. A factory key has that
    // bit set.
    presets[3].keys[0] = 0x3C;
    presets[3].knobs[0].cc = 21;
    return u;
}
}

// The 25-key editor for the shared fault scenarios.
struct OrvikTarget : EditorBenchTarget<OrvikBench, OrvikDlg>
{
    static QList<ImageSpan> restoreSpans() { return {{USER, 0, ORVIK_USER_SIZE}}; }
    static QString factoryPath() { return ::factoryPath(); }
    static QPushButton* restoreButton(Editor* e) { return e->ui.m_btnResetFactory; }
    static QPushButton* importButton(Editor* e) { return e->ui.m_btnImportConfig; }
    static QString importSuffix() { return ".zeph"; }
    static unsigned presetBase(Bench& b) { return ORVIK_PRESET_SIZE * b.editor->ui.m_cbPreset->currentIndex(); }
    static ImageSpan importSpan(Bench& b) { return {USER, presetBase(b), ORVIK_PRESET_SIZE}; }
    static QPushButton* exportButton(Editor* e) { return e->ui.m_btnExportConfig; }
    static QByteArray exported(Bench& b) { return b.user().mid(int(presetBase(b)), ORVIK_PRESET_SIZE); }
    static QSpinBox* spin(Editor* e) { return e->ui.m_sbKeybedMin; }
    static unsigned spinAddress(Bench& b) { return presetBase(b) + offsetof(t_keybed, minVelocity); }
    static bool pickPreset(Editor* e, int p) { return pick(e->ui.m_cbPreset, p); }
    static void changeDeviceForPoll(Bench& b) { b.setGlobBytes(offsetof(t_glob, preset), hex("05")); }
    static QStringList successTexts()
    {
        return {"Import success!", "Export success!",
                "The configuration has been restored to factory Settings but has not been persisted. Click Save "
                "Config to persist"};
    }
};
using Faults = EditorFaults<OrvikTarget>;

class TestOrvikCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void saveConfig_data();
    void saveConfig();
    void exportWritesCurrentPreset();
    void exportFailureIsNoSuccess();
    void exportRefusesBadTarget_data();
    void exportRefusesBadTarget();
    void exportRefusedUntilImageRead_data();
    void exportRefusedUntilImageRead();
    void cancelledDialogsDoNothing();
    void importWritesWholePreset();
    void importRefusesWrongSize_data();
    void importRefusesWrongSize();
    void importFailedWriteIsNoSuccess();
    void importFollowsPresetSwitchDuringDialog();
    void factoryRestoreWritesUserBlock();
    void factoryRestoreAnsweredNo();
    void factoryRestoreFailedWriteIsNoSuccess();
    void factoryFileRefused_data();
    void factoryFileRefused();
    void factoryFileNotRegular_data();
    void factoryFileNotRegular();
    void importFileNotRegular_data();
    void importFileNotRegular();
    void pollLeavesImageAloneDuringRestore();
    void failedTransferLeavesDeviceImage_data();
    void failedTransferLeavesDeviceImage();
    void failedRereadRefusesExport();
    void padColourDialogWritesThreeBytes();
    void padColourLastChoiceReachesDevice();
    void padColourDialogKeepsItsPadAndPreset_data();
    void padColourDialogKeepsItsPadAndPreset();

    // The shared fault scenarios.
    EDITOR_FAULT_SLOTS

private:
    // Holds the preset files for the whole run and is deleted with the test object. Files stay
    // from one test or data row to the next, so a test that checks for a file's absence removes it
    // first.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestOrvikCommands::initTestCase()
{
    // Must be set before the first bench is built. With the timers running, a poll's two reads
    // could land among the requests and break the checks for a count of zero.
    OrvikBench::pollTimersStopped = true;  // the requests counted are the commands' own
    m_dir = std::make_unique<QTemporaryDir>();
    // A failure here makes Qt Test skip the test functions, so none of them runs without a folder.
    QVERIFY(m_dir->isValid());
}

// Runs before every test function and every data row, which keeps a stored folder or a spoiled
// factory file from reaching the next one.
void TestOrvikCommands::init()
{
    QFile::remove(appFile("AppConfig.ini"));
    // The folder must exist before the image can be written into it. mkpath also succeeds when it
    // is already there.
    QDir().mkpath(appFile("bin"));
    writeFile(factoryPath(), orvikFactoryImage());
}

void TestOrvikCommands::cleanupTestCase()
{
    QFile::remove(appFile("AppConfig.ini"));
    QFile::remove(factoryPath());
    // rmdir removes an empty folder only, so the factory image has to be gone first. Anything else
    // lying in it keeps the folder.
    QDir().rmdir(appFile("bin"));
}

void TestOrvikCommands::saveConfig_data()
{
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("message");

    QTest::newRow("acknowledged") << false << "Save Config Succeed!";
    QTest::newRow("refused") << true << "Write data failed !";
}

void TestOrvikCommands::saveConfig()
{
    QFETCH(bool, refused);
    QFETCH(QString, message);

    OrvikBench bench;
    OrvikDlg* e = bench.open();
    e->ui.m_cbKeybedChan->setCurrentIndex(8);
    const uint8_t gate = uint8_t(bench.sim.persistedMemory(GLOBAL)[10]);
    e->ui.m_sbGate->setValue(55);  // in the global region, which the save does not name
    if (refused)
        bench.sim.addFault(Fault::AckStatus1, Kind::Save);
    BoxCloser boxes;

    e->ui.m_btnSaveConfig->click();

    QCOMPARE(boxes.texts, QStringList{message});
    const std::vector<Req> saves = bench.requests(Kind::Save);
    QCOMPARE(saves.size(), std::size_t(1));
    QCOMPARE(saves[0].region, USER);
    QCOMPARE(saves[0].address, 0u);
    QCOMPARE(uint8_t(bench.sim.persistedMemory(USER)[474]), uint8_t(refused ? 0 : 8));
    QCOMPARE(uint8_t(bench.sim.persistedMemory(GLOBAL)[10]), refused ? gate : uint8_t(55));
}

void TestOrvikCommands::exportWritesCurrentPreset()
{
    OrvikBench bench(globOnPreset3(), userWithOwnPreset3());
    OrvikDlg* e = bench.open();
    const QString path = m_dir->filePath("four.zeph");
    BoxCloser boxes;
    // The name answers one file dialog. The import dialog further down finds none left and is
    // cancelled.
    boxes.fileName = path;

    e->ui.m_btnExportConfig->click();

    QCOMPARE(boxes.texts, QStringList{"Export success!"});
    const QByteArray file = readFile(path);
    QCOMPARE(file.size(), 474);
    // Preset index 3 is bytes 1422 to 1895 of the user block, and the file is exactly those 474
    // bytes with no header.
    QCOMPARE(file, bench.user().mid(3 * 474, 474));
    // The folder is stored with a closing slash, while the dialog reports its starting folder
    // without one.
    QCOMPARE(storedPresetDir(), m_dir->path() + "/");
    QCOMPARE(bench.sim.requestCount(), std::size_t(0));  // the image is exported, the device not asked

    // The next dialog starts in that folder.
    e->ui.m_btnImportConfig->click();  // cancelled
    // The first entry is the export's dialog, the second the import's.
    QCOMPARE(boxes.dialogDirectories.size(), 2);
    QCOMPARE(boxes.dialogDirectories[1], m_dir->path());
}

void TestOrvikCommands::exportFailureIsNoSuccess()
{
    OrvikBench bench;
    OrvikDlg* e = bench.open();
    BoxCloser boxes;
    // The name holds "%1": the numbers of the text must not go into it.
    boxes.fileName = m_dir->filePath("Preset%1.zeph");
    const FileSizeLimit full(256);

    e->ui.m_btnExportConfig->click();

    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY2(boxes.texts[0].startsWith("Writing file 'Preset%1.zeph' failed (474 bytes expected): "),
             qPrintable(boxes.texts[0]));
}

void TestOrvikCommands::exportRefusesBadTarget_data()
{
    addBadFileRows(FileUse::Export);
}

void TestOrvikCommands::exportRefusesBadTarget()
{
    QFETCH(BadFile, bad);
    const QString path = m_dir->filePath("out/bad.zeph");
    LAY_BAD_FILE(file, bad, path);
    OrvikBench bench;
    OrvikDlg* e = bench.open();
    BoxCloser boxes;  // answers Yes to replacing the existing file
    boxes.fileName = path;

    e->ui.m_btnExportConfig->click();

    QVERIFY(!boxes.texts.isEmpty());
    QCOMPARE(boxes.texts.last(), badFileText(bad, "bad.zeph", true));
    QVERIFY(storedPresetDir().isEmpty());
}

void TestOrvikCommands::exportRefusedUntilImageRead_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("skip");  // reads of the first load that pass before it

    // The first load is five reads: the global block, then the user block in four parts. A skip of
    // 0 therefore hits the global block, 1 the first user part and 4 the last.
    QTest::newRow("global block, wrong address") << int(Fault::WrongAddress) << 0;
    QTest::newRow("global block, bad checksum") << int(Fault::BadChecksum) << 0;
    QTest::newRow("user block 1, wrong length") << int(Fault::WrongLength) << 1;
    QTest::newRow("user block 4, too short") << int(Fault::TooShort) << 4;
}

// While the image has not come in whole from the device an export is refused;
// a reconnect that reads it all allows it again, one that fails refuses again.
void TestOrvikCommands::exportRefusedUntilImageRead()
{
    QFETCH(int, fault);
    QFETCH(int, skip);
    const QString refused = "The device's settings could not be read. Nothing was exported.";

    OrvikBench bench;
    // The last number makes the fault strike one time, so the reconnect below can read everything.
    bench.sim.addFault({Fault(fault), Kind::Read, unsigned(skip), 1});
    // Created before the editor is opened, because a failed first load may show boxes of its own.
    // Those are cleared afterwards, leaving just what the export says.
    BoxCloser boxes;
    OrvikDlg* e = bench.open();
    boxes.texts.clear();
    const QString path = m_dir->filePath("unread.zeph");
    // The data rows use the same file name, and a row that succeeded leaves its file behind.
    QFile::remove(path);
    boxes.fileName = path;

    e->ui.m_btnExportConfig->click();
    QCOMPARE(boxes.texts, QStringList{refused});
    // The refusal comes before the file dialog, so the user is not asked for a name in vain.
    QVERIFY(boxes.dialogDirectories.isEmpty());
    QVERIFY(!QFile::exists(path));

    bench.reconnect();
    boxes.texts.clear();
    // The refused export opened no dialog, so the name set above is still there for this one.
    e->ui.m_btnExportConfig->click();
    QCOMPARE(boxes.texts, QStringList{"Export success!"});
    QCOMPARE(readFile(path), bench.user().mid(474 * e->ui.m_cbPreset->currentIndex(), 474));

    // The same fault again, this time on the reads of a reconnect. An image that was complete
    // before must not count as complete after it.
    bench.sim.addFault({Fault(fault), Kind::Read, unsigned(skip), 1});
    bench.reconnect();
    boxes.texts.clear();
    // The successful export used up the name. Without a new one, a missing refusal would look like
    // a cancelled dialog.
    boxes.fileName = path;
    e->ui.m_btnExportConfig->click();
    QCOMPARE(boxes.texts, QStringList{refused});
    // Still the one dialog of the successful export.
    QCOMPARE(boxes.dialogDirectories.size(), 1);
}

// The image is compared as well as the request count, since a change to the image alone would send
// nothing and stay unnoticed until the next redraw.
void TestOrvikCommands::cancelledDialogsDoNothing()
{
    OrvikBench bench;
    OrvikDlg* e = bench.open();
    const QByteArray image = bench.imageUser();
    BoxCloser boxes;  // no file name: every file dialog is cancelled

    e->ui.m_btnExportConfig->click();
    e->ui.m_btnImportConfig->click();

    QVERIFY(boxes.texts.isEmpty());
    QCOMPARE(bench.sim.requestCount(), std::size_t(0));
    QCOMPARE(bench.imageUser(), image);
    // A cancelled dialog must not store a folder either. init removed the settings file, so its
    // absence proves that nothing was written.
    QVERIFY(!QFile::exists(appFile("AppConfig.ini")));
}

// The file is a test pattern, not a sensible preset, so some of its bytes fall outside what the
// widgets can show. The first write carries the file unchanged and the clamped values follow as
// later writes, which is why the whole preset is not compared with the file at the end.
void TestOrvikCommands::importWritesWholePreset()
{
    OrvikBench bench(globOnPreset3(), userWithOwnPreset3());
    OrvikDlg* e = bench.open();
    QByteArray preset = pattern(474, 3);
    // The channel list has 16 items, so the byte is set to one that the combo can show and the
    // check on its index can follow.
    preset[0] = 10;  // keybed channel 11
    const QString path = m_dir->filePath("in.zeph");
    writeFile(path, preset);
    const QByteArray user = bench.user();
    BoxCloser boxes;
    boxes.fileName = path;

    e->ui.m_btnImportConfig->click();

    QCOMPARE(boxes.texts, QStringList{"Import success!"});
    const std::vector<Req> writes = bench.writes();
    QVERIFY(!writes.empty());
    // The preset goes out as a single write of 474 bytes at 1422.
    QCOMPARE(writes[0].address, 3u * 474);
    QCOMPARE(writes[0].data, preset);
    // The redraw writes back only what the widgets clamp; the rest is the file.
    QCOMPARE(bench.user().left(3 * 474), user.left(3 * 474));
    // Together with the line above, this covers the other seven presets.
    QCOMPARE(bench.user().mid(4 * 474), user.mid(4 * 474));
    QCOMPARE(e->ui.m_cbKeybedChan->currentIndex(), 10);
    QCOMPARE(storedPresetDir(), m_dir->path() + "/");

    // The next poll finds the device as the editor left it.
    bench.sim.clearRequests();
    // A poll compares the device with the image and redraws on a difference. No write and an
    // unchanged image mean that the two agreed after the import.
    const QByteArray now = bench.imageUser();
    bench.poll();
    QCOMPARE(bench.writes().size(), std::size_t(0));
    QCOMPARE(bench.imageUser(), now);
}

void TestOrvikCommands::importRefusesWrongSize_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("name");

    QTest::newRow("short") << 100 << "short.zeph";
    QTest::newRow("long") << 475 << "long.zeph";
    QTest::newRow("empty") << 0 << "empty.zeph";
    // The numbers of the text must not go into the name.
    QTest::newRow("name holding %1") << 473 << "Preset%1.zeph";
    QTest::newRow("name holding %0") << 473 << "Preset%0.zeph";
}

void TestOrvikCommands::importRefusesWrongSize()
{
    QFETCH(int, size);
    QFETCH(QString, name);

    OrvikBench bench;
    OrvikDlg* e = bench.open();
    const QString path = m_dir->filePath(name);
    writeFile(path, pattern(size, 1));
    const QByteArray image = bench.imageUser();
    const int channel = e->ui.m_cbKeybedChan->currentIndex();
    BoxCloser boxes;
    boxes.fileName = path;

    e->ui.m_btnImportConfig->click();

    QCOMPARE(boxes.texts, QStringList{"File '" + name + "' has " + QString::number(size)
                                      + " bytes, but exactly 474 bytes are expected. Nothing was changed."});
    QCOMPARE(bench.sim.requestCount(), std::size_t(0));
    QCOMPARE(bench.imageUser(), image);
    QCOMPARE(e->ui.m_cbKeybedChan->currentIndex(), channel);
}

// The single write of the import is refused. Exactly one box may follow: no success message and no
// second failure from a redraw.
void TestOrvikCommands::importFailedWriteIsNoSuccess()
{
    OrvikBench bench;
    OrvikDlg* e = bench.open();
    const QString path = m_dir->filePath("refused.zeph");
    writeFile(path, pattern(474, 5));
    bench.sim.addFault(Fault::AckStatus1, Kind::Write);
    BoxCloser boxes;
    boxes.fileName = path;

    e->ui.m_btnImportConfig->click();

    QCOMPARE(boxes.texts, QStringList{"Write data failed !"});
}

void TestOrvikCommands::importFollowsPresetSwitchDuringDialog()
{
    OrvikBench bench(globOnPreset3(), userWithOwnPreset3());
    OrvikDlg* e = bench.open();
    // A factory preset holds values that the widgets can show, so the redraw clamps nothing and
    // the device's bytes can be compared with the file exactly.
    QByteArray preset = deviceUser().mid(0, 474);
    preset[0] = 10;  // keybed channel 11
    const QString path = m_dir->filePath("switch.zeph");
    writeFile(path, preset);
    // Taken before the switch. The switch alters the global block alone, so this is still the
    // right reference for the other presets.
    const QByteArray user = bench.user();
    BoxCloser boxes;
    // The dialog runs its own event loop, so the current preset can change between the click and
    // the choice of a file. The target address has to be worked out after the dialog closes: 5 *
    // 474 = 2370, not the 1422 that was valid at the click.
    boxes.fileName = path;
    // While the dialog is open the device goes to preset index 5 and a poll follows it.
    boxes.onFileDialog = [&] {
        // Changes the preset byte in the device's memory directly, as if someone had switched it
        // on the keyboard itself. The poll is what makes the editor notice.
        bench.setGlobBytes(0, hex("05"));
        bench.poll();
    };

    e->ui.m_btnImportConfig->click();

    QCOMPARE(boxes.texts, QStringList{"Import success!"});
    QCOMPARE(e->ui.m_cbPreset->currentIndex(), 5);
    // The file went into the preset shown when it was chosen; no other preset changed.
    QCOMPARE(bench.user().mid(5 * 474, 474), preset);
    QCOMPARE(bench.user().left(5 * 474), user.left(5 * 474));
    QCOMPARE(bench.user().mid(6 * 474), user.mid(6 * 474));
    QCOMPARE(bench.imageUser(), bench.user());
    QCOMPARE(e->ui.m_cbKeybedChan->currentIndex(), 10);
}

void TestOrvikCommands::factoryRestoreWritesUserBlock()
{
    OrvikBench bench(globOnPreset3(), userWithOwnPreset3());
    OrvikDlg* e = bench.open();
    const QByteArray glob = bench.glob();
    BoxCloser boxes;

    e->ui.m_btnResetFactory->click();

    QCOMPARE(boxes.titles.first(), QString("Revert Config Tip"));
    QCOMPARE(boxes.texts, (QStringList{"Continue to Config to factory setting ?",
                                       "The configuration has been restored to factory Settings but has not been "
                                       "persisted. Click Save Config to persist"}));
    const std::vector<Req> writes = bench.writes();
    // The whole block in four writes, then the redraw writes back to preset 4
    // what changed on its widgets.
    QVERIFY(writes.size() >= 4);
    // The 3,792 bytes go out as three blocks of 1,024 and a rest of 720, which starts at 3072.
    QCOMPARE(writes[0].address, 0u);
    QCOMPARE(writes[0].data.size(), 1024);
    QCOMPARE(writes[3].address, 3072u);
    QCOMPARE(writes[3].data.size(), 720);
    // The blocks joined in the order they were sent must give the image, so a swapped or repeated
    // block fails even if the final memory is right.
    QCOMPARE(writes[0].data + writes[1].data + writes[2].data + writes[3].data, orvikFactoryImage());
    // Later writes may come from the redraw alone: single bytes between 1422 and 1895.
    for (std::size_t i = 4; i < writes.size(); ++i)
        QVERIFY(writes[i].address >= 3 * 474 && writes[i].address < 4 * 474 && writes[i].data.size() == 1);
    QCOMPARE(bench.user(), orvikFactoryImage());
    // The restore covers the user block and leaves the global block, with the current preset in
    // it, as it was.
    QCOMPARE(bench.glob(), glob);
    QCOMPARE(bench.imageUser(), orvikFactoryImage());
    QCOMPARE(e->ui.m_cbKeybedChan->currentIndex(), 0);
    QCOMPARE(e->ui.m_cbPreset->currentIndex(), 3);
    // Restored, not persisted.
    QCOMPARE(bench.sim.persistedMemory(USER), userWithOwnPreset3());
}

void TestOrvikCommands::factoryRestoreAnsweredNo()
{
    OrvikBench bench(globOnPreset3(), userWithOwnPreset3());
    OrvikDlg* e = bench.open();
    // With the file gone, an editor that read it before asking would show a second message.
    QFile::remove(factoryPath());  // not even looked at
    BoxCloser boxes(QMessageBox::No);

    e->ui.m_btnResetFactory->click();

    QCOMPARE(boxes.texts, QStringList{"Continue to Config to factory setting ?"});
    QCOMPARE(bench.sim.requestCount(), std::size_t(0));
    QCOMPARE(bench.imageUser(), userWithOwnPreset3());
}

// The first of the four blocks is refused, and the text that announces a restored configuration
// must not appear.
void TestOrvikCommands::factoryRestoreFailedWriteIsNoSuccess()
{
    OrvikBench bench(globOnPreset3(), userWithOwnPreset3());
    OrvikDlg* e = bench.open();
    bench.sim.addFault(Fault::AckStatus1, Kind::Write);
    BoxCloser boxes;

    e->ui.m_btnResetFactory->click();

    QCOMPARE(boxes.texts, (QStringList{"Continue to Config to factory setting ?", "Write data failed !"}));
}

void TestOrvikCommands::factoryFileRefused_data()
{
    QTest::addColumn<int>("size");  // -1: no file
    QTest::addColumn<QString>("message");

    // 3,792 is eight presets of 474 bytes. The short row misses that by a single byte.
    const QString sizeMessage = "File 'VANT.bin' has %1 bytes, but exactly 3792 bytes are expected. Nothing was changed.";
    QTest::newRow("missing") << -1 << "Open file 'VANT.bin' failed, it may be occupied by other process";
    QTest::newRow("short") << 3791 << sizeMessage.arg(3791);
    QTest::newRow("long") << 4000 << sizeMessage.arg(4000);
}

void TestOrvikCommands::factoryFileRefused()
{
    QFETCH(int, size);
    QFETCH(QString, message);

    // init has just written a good image, which would otherwise hide the missing-file case.
    QFile::remove(factoryPath());
    if (size >= 0)
        writeFile(factoryPath(), pattern(size, 9));
    OrvikBench bench;
    OrvikDlg* e = bench.open();
    const QByteArray image = bench.imageUser();
    // One visible value stands for the widgets, which must not be redrawn from a rejected file.
    const int note = e->m_listKeyPod[0].sbNote->value();
    BoxCloser boxes;

    e->ui.m_btnResetFactory->click();

    QCOMPARE(boxes.texts, (QStringList{"Continue to Config to factory setting ?", message}));
    QCOMPARE(bench.sim.requestCount(), std::size_t(0));
    QCOMPARE(bench.imageUser(), image);
    QCOMPARE(e->m_listKeyPod[0].sbNote->value(), note);
}

void TestOrvikCommands::factoryFileNotRegular_data()
{
    addBadFileRows(FileUse::Restore);
}

void TestOrvikCommands::factoryFileNotRegular()
{
    QFETCH(BadFile, bad);
    LAY_BAD_FILE(file, bad, factoryPath());
    OrvikBench bench;
    OrvikDlg* e = bench.open();
    const QByteArray image = bench.imageUser();
    BoxCloser boxes;

    e->ui.m_btnResetFactory->click();

    // The question comes first and the file is looked at after the Yes, so both texts are expected
    // in this order.
    QCOMPARE(boxes.texts, (QStringList{"Continue to Config to factory setting ?", badFileText(bad, "VANT.bin")}));
    QCOMPARE(bench.sim.requestCount(), std::size_t(0));
    QCOMPARE(bench.imageUser(), image);
}

void TestOrvikCommands::importFileNotRegular_data()
{
    addBadFileRows(FileUse::Import);
}

void TestOrvikCommands::importFileNotRegular()
{
    QFETCH(BadFile, bad);
    const QString path = m_dir->filePath("bad.zeph");
    LAY_BAD_FILE(file, bad, path);
    OrvikBench bench;
    OrvikDlg* e = bench.open();
    const QByteArray image = bench.imageUser();
    BoxCloser boxes;
    boxes.fileName = path;

    e->ui.m_btnImportConfig->click();

    QCOMPARE(boxes.texts, QStringList{badFileText(bad, "bad.zeph")});
    QCOMPARE(bench.sim.requestCount(), std::size_t(0));
    QCOMPARE(bench.imageUser(), image);
    // A file that could not be used must not change the folder in which the next dialog starts.
    QVERIFY(storedPresetDir().isEmpty());
}

void TestOrvikCommands::pollLeavesImageAloneDuringRestore()
{
    // Preset 3's first bytes lie in the second of the four blocks: a poll
    // after the first block would read the device's old ones.
    OrvikBench bench(globOnPreset3(), userWithOwnPreset3());
    OrvikDlg* e = bench.open();

    // Poll ticks whenever events run between two blocks of the restore.
    int ticksBetweenBlocks = 0;
    // With an interval of 0 the timer fires whenever the event loop has nothing else to do, which
    // includes the waits for an acknowledgement inside the restore.
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        // Counts the restore's own blocks. The smallest has 720 bytes, while the redraw writes
        // single bytes, so 720 separates the two.
        int blocks = 0;
        for (const Req& w : bench.writes())
            blocks += w.data.size() >= 720 ? 1 : 0;
        // From the first block on and before the fourth, the device holds a mix of new and old
        // bytes. A poll in that span would take old bytes for a change made on the device.
        if (blocks >= 1 && blocks < 4)
        {
            ++ticksBetweenBlocks;
            bench.poll();
        }
    });
    ticker.start();
    BoxCloser boxes;

    e->ui.m_btnResetFactory->click();
    ticker.stop();

    // Guards the test itself: if no tick fell between the blocks, the checks below would pass
    // without showing anything.
    QVERIFY(ticksBetweenBlocks >= 3);
    QCOMPARE(bench.user(), orvikFactoryImage());
    QCOMPARE(bench.imageUser(), orvikFactoryImage());
    // The polls were asked for and yet sent no read, so they were held back and not merely
    // harmless.
    QCOMPARE(bench.reads().size(), std::size_t(0));

    bench.poll();  // and afterwards the poll runs again
    // One poll is two reads, the global block and the current preset.
    QCOMPARE(bench.reads().size(), std::size_t(2));
}

void TestOrvikCommands::failedTransferLeavesDeviceImage_data()
{
    addTransferFailureRows(4);
}

// A restore or import whose block k fails leaves the image and the widgets
// with what the device holds, also when a poll tick comes while the failure
// is shown; later polls find nothing to change.
void TestOrvikCommands::failedTransferLeavesDeviceImage()
{
    QFETCH(bool, restore);
    QFETCH(int, fault);
    QFETCH(bool, taken);
    QFETCH(int, block);

    OrvikBench bench;  // preset 2 current
    OrvikDlg* e = bench.open();
    const QByteArray before = bench.user();
    // Where the transferred bytes start in the user block: 0 for a restore, 474 for an import into
    // preset index 1.
    const unsigned at = restore ? 0 : 474;
    // The file differs from the device in every block, and in what preset 2
    // shows: its keybed channel, which the poll follows, and a knob's CC,
    // which it does not.
    QByteArray file = before.mid(at, restore ? 3792 : 474);
    // For a restore the offsets are 474, 777, 1027, 2051 and 3075, at least one in each block. For
    // an import they start at 0 and 303, and the last three lie past its 474 bytes and are
    // skipped. Adding 1 and keeping the low four bits gives 0 to 15 and differs from the old byte
    // in every case.
    for (int offset : {474 - int(at), 474 - int(at) + 303, 1024 + 3, 2048 + 3, 3072 + 3})
        if (offset < file.size())
            file[offset] = char((file[offset] + 1) & 0x0F);
    const QString path = m_dir->filePath("failing.zeph");
    writeFile(restore ? factoryPath() : path, file);
    // Lets the blocks before this one pass and spoils a single write.
    bench.sim.addFault({Fault(fault), Kind::Write, unsigned(block), 1});
    BoxCloser boxes;
    boxes.fileName = path;
    // Polls while the failure box is still open. If the image were put right after the box closed,
    // this poll would meet a half-updated image.
    boxes.onBox = [&](QMessageBox* box) {
        if (box->text() == "Write data failed !")
            bench.poll();
    };

    (restore ? e->ui.m_btnResetFactory : e->ui.m_btnImportConfig)->click();

    QVERIFY2(boxes.texts.contains("Write data failed !"), qPrintable(boxes.texts.join(" | ")));
    QVERIFY(!boxes.texts.contains("Import success!"));
    QCOMPARE(boxes.texts.filter("restored to factory").size(), 0);
    // The expected memory is worked out from the old bytes, the file and the row, not from the
    // device, and put in at the transfer's own offset.
    QByteArray expected = before;
    expected.replace(at, file.size(), afterFailedBlock(before.mid(at, file.size()), file, block, taken));
    QCOMPARE(bench.user(), expected);
    QCOMPARE(bench.imageUser(), bench.user());
    QCOMPARE(bench.imageGlob(), bench.glob());
    // Byte 474 is the keybed channel of preset index 1, and 474 + 303 = 777 the CC of its eleventh
    // knob: 240 + 10 * 6 + 3 = 303.
    QCOMPARE(e->ui.m_cbKeybedChan->currentIndex(), int(bench.user()[474]));
    QCOMPARE(e->m_listKnob[10].sbCc->value(), int(bench.user()[474 + 303]));

    bench.sim.clearRequests();
    // A difference left between image and device would show here as a redraw that writes.
    bench.poll();
    QVERIFY(bench.writes().empty());
    QCOMPARE(bench.user(), expected);
}

// When the bytes of a failed restore cannot be read back either, the image is
// no longer the device's: exports are refused until a reconnect reads it all.
void TestOrvikCommands::failedRereadRefusesExport()
{
    OrvikBench bench;
    OrvikDlg* e = bench.open();
    writeFile(factoryPath(), pattern(3792, 3));
    bench.sim.addFault({Fault::AckStatus1, Kind::Write, 1, 1});
    bench.sim.addFault({Fault::WrongAddress, Kind::Read, 0, 1});
    BoxCloser boxes;

    e->ui.m_btnResetFactory->click();
    QCOMPARE(boxes.texts, (QStringList{"Continue to Config to factory setting ?",
                                       "Write data failed !\nThe device's settings could not be read."}));
    QCOMPARE(bench.reads().size(), std::size_t(1));

    const QString path = m_dir->filePath("reread.zeph");
    QFile::remove(path);
    boxes.texts.clear();
    boxes.fileName = path;
    e->ui.m_btnExportConfig->click();
    QCOMPARE(boxes.texts, QStringList{"The device's settings could not be read. Nothing was exported."});
    QVERIFY(!QFile::exists(path));

    bench.reconnect();
    QCOMPARE(bench.imageUser(), bench.user());
    boxes.texts.clear();
    e->ui.m_btnExportConfig->click();
    QCOMPARE(boxes.texts, QStringList{"Export success!"});
}

void TestOrvikCommands::padColourDialogWritesThreeBytes()
{
    OrvikBench bench;  // preset index 1 current
    OrvikDlg* e = bench.open();
    const QByteArray user = bench.user();

    e->m_listPod[4].btnColor->click();
    // The editor keeps a pointer to the dialog, and since the dialog is not modal the click
    // returns while it is open.
    QColorDialog* dialog = e->m_pColorDialog;
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QVERIFY(!dialog->isModal());
    QCOMPARE(dialog->currentColor(), QColor(0, 200, 60));  // pad 5 of factory preset 2
    // Opening the dialog and giving it the pad's colour must not count as a choice.
    QCOMPARE(bench.user(), user);

    // The colour is sent as soon as it is picked, without waiting for the dialog to be accepted.
    dialog->setCurrentColor(QColor(255, 0, 0));

    QByteArray expected = user;
    // 474 is preset index 1, 341 the red byte of the first pad and 32 four pads of 8 bytes,
    // together 847. Red, green and blue go out in one write.
    expected.replace(474 + 341 + 32, 3, hex("FF 00 00"));
    QCOMPARE(bench.user(), expected);
    QCOMPARE(bench.writes().back().address, 847u);
    QCOMPARE(bench.writes().back().data, hex("FF 00 00"));
    QCOMPARE(e->m_listPod[4].btnColor->styleSheet(), QString("QPushButton{background-color:rgb(255,0,0)}"));

    const unsigned char green[3] = {0, 255, 0};
    const unsigned char other[3] = {1, 2, 3};
    QCOMPARE(e->colorToEnum(green), 2);
    // A colour that matches no known one gives 3.
    QCOMPARE(e->colorToEnum(other), 3);

    // The dialog is a window of its own and stays open when the editor's modal
    // run ends (or its device goes missing); the editor then writes nothing.
    e->close();
    QVERIFY(dialog->isVisible());
    e->m_bConnected = false;
    bench.sim.clearRequests();
    dialog->setCurrentColor(QColor(0, 0, 255));
    QCOMPARE(bench.sim.requestCount(), std::size_t(0));
    // The image keeps red as well: a colour picked without a connection is dropped, not stored for
    // later.
    QCOMPARE(bench.imageUser(), expected);
    // Closing the editor did not close this window, so the test has to.
    dialog->close();
}

// A colour chosen while the one before is written is written after it: the
// device ends with the colour the dialog shows.
void TestOrvikCommands::padColourLastChoiceReachesDevice()
{
    OrvikBench bench;  // preset index 1 current
    OrvikDlg* e = bench.open();
    QByteArray expected = bench.user();
    e->m_listPod[4].btnColor->click();
    QColorDialog* dialog = e->m_pColorDialog;
    QCOMPARE(bench.writes().size(), std::size_t(0));  // opening it writes nothing

    // A colour pasted into the dialog's HTML field: one edit, as the user's.
    QLineEdit* html = nullptr;
    for (QLineEdit* field : dialog->findChildren<QLineEdit*>())
        if (field->text().startsWith('#'))
            html = field;
    QVERIFY(html);
    const auto paste = [html](const QString& name) {
        html->setText(name);
        emit html->textEdited(name);
    };

    QVERIFY(bench.runWithEditAfterWrite(1, [&] { paste("#0000ff"); }, [&] { paste("#ff0000"); }));

    expected.replace(474 + 341 + 32, 3, hex("00 00 FF"));
    QCOMPARE(bench.user(), expected);
    QCOMPARE(bench.imageUser(), expected);
    const std::vector<Req> writes = bench.writes();
    QCOMPARE(writes.size(), std::size_t(2));
    QCOMPARE(writes[0].data, hex("FF 00 00"));
    QCOMPARE(writes[1].data, hex("00 00 FF"));
    QCOMPARE(dialog->currentColor(), QColor(0, 0, 255));
    QCOMPARE(e->m_listPod[4].btnColor->styleSheet(), QString("QPushButton{background-color:rgb(0,0,255)}"));
    dialog->close();
}

void TestOrvikCommands::padColourDialogKeepsItsPadAndPreset_data()
{
    QTest::addColumn<bool>("otherPreset");  // else another pad's dialog was opened since
    QTest::newRow("after another pad's dialog was opened") << false;
    QTest::newRow("after another preset was chosen") << true;
}

// The dialog opened for pad 2 of preset 2 stays that pad's: a colour chosen in
// it after the user opened pad 5's dialog, or chose preset 4, goes to pad 2 of
// preset 2.
void TestOrvikCommands::padColourDialogKeepsItsPadAndPreset()
{
    QFETCH(bool, otherPreset);

    OrvikBench bench;  // preset index 1 current
    OrvikDlg* e = bench.open();
    QByteArray expected = bench.user();
    e->m_listPod[1].btnColor->click();
    QColorDialog* dialog = e->m_pColorDialog;
    if (otherPreset)
        e->ui.m_cbPreset->setCurrentIndex(3);
    else
        e->m_listPod[4].btnColor->click();
    const QString padTwo = e->m_listPod[1].btnColor->styleSheet();
    const QString padFive = e->m_listPod[4].btnColor->styleSheet();
    bench.sim.clearRequests();

    dialog->setCurrentColor(QColor(255, 0, 0));

    expected.replace(474 + 341 + 8, 3, hex("FF 00 00"));
    QCOMPARE(bench.user(), expected);
    QCOMPARE(bench.imageUser(), expected);
    QCOMPARE(bench.writes().size(), std::size_t(1));
    // The row's button is repainted only while it shows preset 2.
    QCOMPARE(e->m_listPod[1].btnColor->styleSheet(),
             otherPreset ? padTwo : QString("QPushButton{background-color:rgb(255,0,0)}"));
    QCOMPARE(e->m_listPod[4].btnColor->styleSheet(), padFive);
    for (QColorDialog* d : e->findChildren<QColorDialog*>())
        d->close();
}

QTEST_MAIN(TestOrvikCommands)
#include "tst_orvik_commands.moc"
