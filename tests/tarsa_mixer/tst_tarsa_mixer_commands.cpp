// The mixer editor's commands against a simulated device: save, export of
// one or all presets, import and factory restore. Runs from a folder of its
// own: the settings file and bin/RULO.bin lie there.

#include "BadFiles.h"
#include "CommandFiles.h"
#include "EditorFaults.h"
#include "MixerBench.h"
#include "PumpedAction.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

namespace
{
// The restore tests compare these two texts in order: the question comes as soon as the button is
// clicked, and the done text follows when the restore's writes went through.
const QString s_factoryQuestion = "Continue to Config to factory setting ?";
const QString s_factoryDone = "The configuration has been restored to factory Settings but has not been "
                              "persisted. Click Save Config to persist";

// The factory image the restore button loads. It lies in the program's own folder, so the tests
// can remove it, resize it or replace it with something that is not a file.
QString factoryPath()
{
    return appFile("bin/RULO.bin");
}

// Reads one value of the settings file the editor writes. A missing key or a missing file gives an
// empty string, which is how the tests check that a folder was not remembered.
QString stored(const char* key)
{
    QSettings ini(appFile("AppConfig.ini"), QSettings::IniFormat);
    return ini.value(key).toString();
}
}

// The mixer editor for the shared fault scenarios.
struct MixerTarget : EditorBenchTarget<MixerBench, TarsaMixer>
{
    // A restore covers the whole user region from address 0, thus every preset and not just the
    // current one.
    static QList<ImageSpan> restoreSpans() { return {{USER, 0, TARSA_USER_SIZE}}; }
    // The leading :: reaches the free function above; without it this member would call itself
    // without end.
    static QString factoryPath() { return ::factoryPath(); }
    static QPushButton* restoreButton(Editor* e) { return e->ui.btn_resetFactory; }
    static QPushButton* importButton(Editor* e) { return e->ui.m_btnImportConfig; }
    static QString importSuffix() { return ".tarsa"; }
    // Byte address of the current preset in the user region. The number comes from the editor, not
    // from the device: with m_glob at 3 it is 3 * 3141 = 9423.
    static unsigned presetBase(Bench& b) { return TARSA_PRESET_SIZE * b.editor->m_glob; }
    static ImageSpan importSpan(Bench& b) { return {USER, presetBase(b), TARSA_PRESET_SIZE}; }
    static QPushButton* exportButton(Editor* e) { return e->ui.m_btnExportConfig; }
    // What an export of the current preset should hold, cut from the simulated device's memory
    // rather than from the editor's image, so the two are checked against each other.
    static QByteArray exported(Bench& b) { return b.user().mid(int(presetBase(b)), TARSA_PRESET_SIZE); }
    static QSpinBox* spin(Editor* e) { return e->ui.sp_knob4; }
    // Device address of the byte that spin() edits: the cc of the selected knob in the current
    // preset. It depends on both m_glob and m_nKnobIndex, so it must be asked for again after
    // either of them changes.
    static unsigned spinAddress(Bench& b)
    {
        return presetBase(b) + offsetof(t_mixer_user_config, knob) + sizeof(t_knob) * b.editor->m_nKnobIndex
               + offsetof(t_knob, cc);
    }
    static bool pickPreset(Editor* e, int p) { return pick(e->ui.cb_preset, p); }
    // Changes the preset byte in the device's memory only. The editor is not told, so it can learn
    // of preset 5 only by reading the device.
    static void changeDeviceForPoll(Bench& b) { b.setPreset(5); }
    static QStringList successTexts() { return {"Import success!", "Export success!", s_factoryDone}; }
};
using Faults = EditorFaults<MixerTarget>;

// Qt Test runs the private slots in the order they are declared here and feeds each test from the
// slot of the same name ending in _data. Each test builds its own bench, so device state does not
// pass from one to the next; what they share are the files, which init() puts back.
class TestTarsaMixerCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void saveNamesCurrentPreset_data();
    void saveNamesCurrentPreset();
    void clearEmptiesCodeView();
    void exportWritesImages_data();
    void exportWritesImages();
    void exportFailureIsNoSuccess_data();
    void exportFailureIsNoSuccess();
    void exportRefusesBadTarget_data();
    void exportRefusesBadTarget();
    void exportRefusedUntilImageRead_data();
    void exportRefusedUntilImageRead();
    void cancelledDialogsDoNothing();
    void importWritesPresetAndReloads();
    void importRefusesWrongSize_data();
    void importRefusesWrongSize();
    void importFailedWriteIsNoSuccess();
    void factoryRestoreWritesAllPresets();
    void factoryRestoreAnsweredNo();
    void factoryRestoreFailedWriteIsNoSuccess();
    void factoryFileRefused_data();
    void factoryFileRefused();
    void factoryFileNotRegular_data();
    void factoryFileNotRegular();
    void importFileNotRegular_data();
    void importFileNotRegular();
    void commandDuringReloadSaysBusy_data();
    void commandDuringReloadSaysBusy();

    // The shared fault scenarios.
    EDITOR_FAULT_SLOTS

private:
    // One folder for the whole run, removed with the object. Files of earlier tests stay in it, so
    // a test that needs a name to be free removes that file first.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// The timers are stopped before the first bench exists. With polls running, the checks for zero
// requests in the tests below would depend on timing. If the folder can't be made, the QVERIFY
// fails and Qt Test skips the tests.
void TestTarsaMixerCommands::initTestCase()
{
    MixerBench::pollTimersStopped = true;  // the requests counted are the commands' own
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Runs before each data row, not just before each test. Without the removal a folder remembered by
// an earlier export would still be found by the checks that nothing was stored, and the factory
// file must be written again because some tests remove or replace it.
void TestTarsaMixerCommands::init()
{
    QFile::remove(appFile("AppConfig.ini"));
    QDir().mkpath(appFile("bin"));
    writeFile(factoryPath(), tarsaMixerFactoryImage());
}

void TestTarsaMixerCommands::cleanupTestCase()
{
    QFile::remove(appFile("AppConfig.ini"));
    QFile::remove(factoryPath());
    // rmdir removes only an empty folder, so the factory file has to go first.
    QDir().rmdir(appFile("bin"));
}

void TestTarsaMixerCommands::saveNamesCurrentPreset_data()
{
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("message");

    QTest::newRow("acknowledged") << false << "Save Config Succeed!";
    QTest::newRow("refused") << true << "Write data failed !";
}

void TestTarsaMixerCommands::saveNamesCurrentPreset()
{
    QFETCH(bool, refused);
    QFETCH(QString, message);

    // Preset 7 rather than 0, so that a save that always named the first preset would fail the
    // address check.
    MixerBench bench(7);
    TarsaMixer* e = bench.open();
    // The edit changes the device's working memory; the persisted copy follows only when a save is
    // acknowledged.
    e->ui.sp_knob6->setValue(100);
    if (refused)
        bench.sim.addFault(Fault::AckStatus1, Kind::Save);
    BoxCloser boxes;

    e->ui.btn_savePreset->click();

    QCOMPARE(boxes.texts, QStringList{message});
    const std::vector<Req> saves = bench.requests(Kind::Save);
    // Exactly one request in both rows: a refused save is reported and not tried again.
    QCOMPARE(saves.size(), std::size_t(1));
    QCOMPARE(saves[0].region, USER);
    // For a save the address is the preset's number, not a byte offset as it is for writes.
    QCOMPARE(saves[0].address, 7u);
    // Preset 7 starts at 7 * 3141 = 21987, and the byte edited by sp_knob6 lies 3053 + 5 further
    // on, at 25045.
    const int at = 7 * 3141 + 3053 + 5;
    // A refused save must leave the old 127 in the persisted copy. The casts make both sides
    // unsigned, since a QByteArray holds plain char.
    QCOMPARE(uint8_t(bench.sim.persistedMemory(USER)[at]), uint8_t(refused ? 127 : 100));
}

void TestTarsaMixerCommands::clearEmptiesCodeView()
{
    MixerBench bench;
    TarsaMixer* e = bench.open();
    e->ui.txtEdit_midiCodeView->appendPlainText("90 3C 7F");

    e->ui.btn_clearMidiCode->click();

    QVERIFY(e->ui.txtEdit_midiCodeView->toPlainText().isEmpty());
    // Clearing the view is local to the editor and sends nothing to the device.
    QCOMPARE(bench.sim.requestCount(), std::size_t(0));
}

void TestTarsaMixerCommands::exportWritesImages_data()
{
    QTest::addColumn<bool>("all");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("size");

    // Each button does what its label says.
    QTest::newRow("all presets") << true << "Export all config" << "Save config" << "Bin Files(*.bin)"
                                 << "all.bin" << 0 << 34551;
    // Preset 9 lies at 9 * 3141 = 28269. An offset other than 0 shows that the export cuts out the
    // selected preset and not simply the first bytes of the image.
    QTest::newRow("current preset 9") << false << "Export  config" << "Export the current configuration"
                                      << "TARSA Files(*.tarsa)" << "nine.tarsa" << 9 * 3141 << 3141;
}

void TestTarsaMixerCommands::exportWritesImages()
{
    QFETCH(bool, all);
    QFETCH(QString, label);
    QFETCH(QString, title);
    QFETCH(QString, filter);
    QFETCH(QString, file);
    QFETCH(int, offset);
    QFETCH(int, size);

    MixerBench bench(9);
    TarsaMixer* e = bench.open();
    e->ui.sp_knob5->setValue(33);  // in the image and on the device
    // The edit above sent its own write. It is forgotten here so that the zero at the end counts
    // the export alone.
    bench.sim.clearRequests();
    const QString path = m_dir->filePath(file);
    BoxCloser boxes;
    boxes.fileName = path;
    QPushButton* button = all ? e->ui.m_btnExportAllConfig : e->ui.m_btnExportConfig;
    QPushButton* other = all ? e->ui.m_btnExportConfig : e->ui.m_btnExportAllConfig;
    QCOMPARE(button->text(), label);

    button->click();

    QCOMPARE(boxes.texts, QStringList{"Export success!"});
    QCOMPARE(boxes.dialogTitles, QStringList{title});
    QCOMPARE(boxes.dialogFilters, QStringList{filter});
    const QByteArray bytes = readFile(path);
    QCOMPARE(bytes.size(), size);
    // The file is compared with the editor's image and with the device. As the export sends no
    // requests, both agree only if the edit to 33 had already reached the device.
    QCOMPARE(bytes, bench.imageUser().mid(offset, size));
    QCOMPARE(bytes, bench.user().mid(offset, size));
    // The folder is stored with a slash at its end, yet the next dialog is given the path without
    // one.
    QCOMPARE(stored("/Config/TARSA_MIXER_EXPORT_DIR"), m_dir->path() + "/");
    QCOMPARE(bench.sim.requestCount(), std::size_t(0));

    // The next export dialog of the other kind opens there.
    other->click();  // cancelled
    // The file name set above served the first dialog only, so the second is cancelled. It is
    // still recorded, which lets its folder and title be checked.
    QCOMPARE(boxes.dialogDirectories.size(), 2);
    QCOMPARE(boxes.dialogDirectories[1], m_dir->path());
    QVERIFY(boxes.dialogTitles[1] != title);
}

// Both exports: the current preset and all presets.
static void addExportRows()
{
    // The size is text because it is pasted into the expected message, not compared as a number.
    QTest::addColumn<bool>("all");
    QTest::addColumn<QString>("size");
    QTest::newRow("current") << false << "3141";
    QTest::newRow("all") << true << "34551";
}

void TestTarsaMixerCommands::exportFailureIsNoSuccess_data()
{
    addExportRows();
}

void TestTarsaMixerCommands::exportFailureIsNoSuccess()
{
    QFETCH(bool, all);
    QFETCH(QString, size);
    MixerBench bench;
    TarsaMixer* e = bench.open();
    BoxCloser boxes;
    // The name holds "%1": the numbers of the text must not go into it.
    boxes.fileName = m_dir->filePath("Preset%1.tarsa");
    // An existing file would bring up the question to replace it, and texts would then hold two
    // entries instead of one.
    QFile::remove(boxes.fileName);  // no question to replace it
    // Both exports, 3141 and 34551 bytes, are larger than this limit, so the write fails part of
    // the way. The limit is set only after the bench is open and the old file is gone.
    const FileSizeLimit full(256);

    (all ? e->ui.m_btnExportAllConfig : e->ui.m_btnExportConfig)->click();

    // One text only: the failure must not be followed by the success message. The end of the text
    // gives a reason that is not compared, hence startsWith.
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY2(boxes.texts[0].startsWith("Writing file 'Preset%1.tarsa' failed (" + size + " bytes expected): "),
             qPrintable(boxes.texts[0]));
}

void TestTarsaMixerCommands::exportRefusesBadTarget_data()
{
    QTest::addColumn<bool>("all");
    QTest::addColumn<BadFile>("bad");
    // Both exports go through the same bad targets, as each button must refuse them on its own.
    for (const bool all : {false, true})
    {
        QTest::addRow("%s, fifo", all ? "all" : "current") << all << BadFile::Fifo;
        QTest::addRow("%s, no permission", all ? "all" : "current") << all << BadFile::NoPermission;
        QTest::addRow("%s, /dev/zero", all ? "all" : "current") << all << BadFile::DevZero;
        QTest::addRow("%s, folder without search permission", all ? "all" : "current") << all << BadFile::NoSearch;
        QTest::addRow("%s, link loop", all ? "all" : "current") << all << BadFile::LinkLoop;
    }
}

void TestTarsaMixerCommands::exportRefusesBadTarget()
{
    QFETCH(bool, all);
    QFETCH(BadFile, bad);
    const QString path = m_dir->filePath("out/bad.tarsa");
    LAY_BAD_FILE(file, bad, path);
    MixerBench bench;
    TarsaMixer* e = bench.open();
    BoxCloser boxes;  // answers Yes to replacing the existing file
    boxes.fileName = path;

    (all ? e->ui.m_btnExportAllConfig : e->ui.m_btnExportConfig)->click();

    // Stops the test here when no box came up, because last() must not be called on an empty list.
    QVERIFY(!boxes.texts.isEmpty());
    // Only the last text is compared, since a question about replacing the file may come before
    // it.
    QCOMPARE(boxes.texts.last(), badFileText(bad, "bad.tarsa", true));
    // A folder is remembered only after a successful export. init() removed the settings file, so
    // any value here would come from this test.
    QVERIFY(stored("/Config/TARSA_MIXER_EXPORT_DIR").isEmpty());
}

void TestTarsaMixerCommands::exportRefusedUntilImageRead_data()
{
    QTest::addColumn<bool>("first");   // m_btnExportConfig, else m_btnExportAllConfig
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("skip");     // reads of the first load that pass before it
    QTest::addColumn<bool>("restore"); // the full read that follows: a restore's, else a reconnect's

    // Read 0 of a load fetches the preset byte and reads 1 to 35 the user blocks, so skip is also
    // the block's number. The rows thus break the load at its very first read, early, in the
    // middle and at the last block.
    QTest::newRow("preset byte, reconnect") << true << int(Fault::WrongAddress) << 0 << false;
    QTest::newRow("user block 1, restore") << false << int(Fault::BadChecksum) << 1 << true;
    QTest::newRow("user block 35, reconnect") << false << int(Fault::TooShort) << 35 << false;
    QTest::newRow("user block 20, restore") << true << int(Fault::WrongLength) << 20 << true;
}

// While the image has not come in whole from the device both exports are
// refused; the next full read that succeeds allows them again.
void TestTarsaMixerCommands::exportRefusedUntilImageRead()
{
    QFETCH(bool, first);
    QFETCH(int, fault);
    QFETCH(int, skip);
    QFETCH(bool, restore);

    MixerBench bench;
    // The fault has to be in place before open(), because it is the first load that must fail.
    bench.sim.addFault({Fault(fault), Kind::Read, unsigned(skip), 1});
    // Made before open() as the failed load may show a box of its own. Its texts are cleared
    // afterwards so that only those of the exports are compared.
    BoxCloser boxes;
    TarsaMixer* e = bench.open();
    boxes.texts.clear();
    const QString path = m_dir->filePath(first ? "unread.bin" : "unread.tarsa");
    QFile::remove(path);
    QPushButton* button = first ? e->ui.m_btnExportConfig : e->ui.m_btnExportAllConfig;

    for (QPushButton* b : {e->ui.m_btnExportConfig, e->ui.m_btnExportAllConfig})
    {
        // A name is ready for each click, so an export that wrongly went ahead would write the
        // file and be caught by the check below.
        boxes.fileName = path;
        b->click();
    }
    QCOMPARE(boxes.texts, (QStringList{"The device's settings could not be read. Nothing was exported.",
                                       "The device's settings could not be read. Nothing was exported."}));
    // The refusal comes before the file dialog: the user is not asked for a name that could not be
    // used.
    QVERIFY(boxes.dialogDirectories.isEmpty());
    QVERIFY(!QFile::exists(path));

    if (restore)
    {
        // The restore writes the factory image and then reads the device back in full, and that
        // read is what allows exports again.
        e->ui.btn_resetFactory->click();
    }
    else
    {
        bench.reconnect();
    }
    boxes.texts.clear();
    boxes.fileName = path;
    button->click();
    QCOMPARE(boxes.texts, QStringList{"Export success!"});
    const QByteArray bytes = readFile(path);
    QVERIFY(bytes.size() == 3141 || bytes.size() == 34551);
    // The bench is on preset 0, which starts at address 0, so the first bytes of the device's
    // memory fit both a single preset and all of them. After a restore that memory is the factory
    // image, so it is read here and not kept from earlier.
    QCOMPARE(bytes, bench.user().left(bytes.size()));
}

void TestTarsaMixerCommands::cancelledDialogsDoNothing()
{
    MixerBench bench;
    TarsaMixer* e = bench.open();
    const QByteArray image = bench.imageUser();
    BoxCloser boxes;  // no file name: every file dialog is cancelled

    e->ui.m_btnExportConfig->click();
    e->ui.m_btnExportAllConfig->click();
    e->ui.m_btnImportConfig->click();

    // Three entries prove that each button did open its dialog; otherwise the checks below would
    // pass without testing a cancel.
    QCOMPARE(boxes.dialogDirectories.size(), 3);
    QVERIFY(boxes.texts.isEmpty());
    QCOMPARE(bench.sim.requestCount(), std::size_t(0));
    QCOMPARE(bench.imageUser(), image);
    // A cancel must not even create the settings file, which init() removed.
    QVERIFY(!QFile::exists(appFile("AppConfig.ini")));
}

void TestTarsaMixerCommands::importWritesPresetAndReloads()
{
    MixerBench bench(3);
    TarsaMixer* e = bench.open();
    // The file holds preset 0 and is imported into preset 3. The two differ in channels and
    // numbers, so the result shows that the content came from the file and landed at the selected
    // place.
    QByteArray preset = deviceUser().mid(0, 3141);
    reinterpret_cast<t_mixer_user_config*>(preset.data())->knob[0].cc = 77;
    const QString path = m_dir->filePath("in.tarsa");
    writeFile(path, preset);
    const QByteArray user = bench.user();
    BoxCloser boxes;
    boxes.fileName = path;

    e->ui.m_btnImportConfig->click();

    QCOMPARE(boxes.texts, QStringList{"Import success!"});
    const std::vector<Req> writes = bench.writes();
    QVERIFY(!writes.empty());
    // The current preset decides the target: 3 * 3141 = 9423. The file itself carries no preset
    // number.
    QCOMPARE(writes[0].address, 9423u);
    QCOMPARE(bench.userWriteData(), preset);
    // The expected memory is the old one with just this preset replaced, so a write that ran over
    // into presets 2 or 4 would show.
    QByteArray expected = user;
    expected.replace(9423, 3141, preset);
    QCOMPARE(bench.user(), expected);
    QCOMPARE(bench.imageUser(), expected);
    // Before the import this box stood for knob 0 of preset 3 with cc 10 * 3 + 0 = 30. 77 shows
    // that the widgets were filled again and not just the image.
    QCOMPARE(e->ui.sp_knob4->value(), 77);
    QCOMPARE(stored("/Config/TARSA_MIXER_II_IMPORT_DIR"), m_dir->path() + "/");
    QVERIFY(stored("/Config/TARSA_MIXER_EXPORT_DIR").isEmpty());
    // Then both regions were read back.
    unsigned globalReads = 0, userBytes = 0;
    // Reads of the global region are counted as requests, those of the user region by their bytes,
    // so the check does not depend on how the presets are split into blocks.
    for (const Req& r : bench.reads())
        (r.region == GLOBAL ? globalReads : userBytes) += r.region == GLOBAL ? 1 : r.length;
    QCOMPARE(globalReads, 1u);
    QCOMPARE(userBytes, TARSA_USER_SIZE);
    QCOMPARE(bench.sim.persistedMemory(USER), user);  // not saved
}

void TestTarsaMixerCommands::importRefusesWrongSize_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("name");

    // The sizes include one byte too many and, in the last row, one too few. A file of all presets
    // is refused as well, although it begins with a complete preset.
    QTest::newRow("short") << 100 << "short.tarsa";
    QTest::newRow("long") << 3142 << "long.tarsa";
    QTest::newRow("all presets") << 34551 << "all.tarsa";
    QTest::newRow("empty") << 0 << "empty.tarsa";
    // The numbers of the text must not go into the name.
    QTest::newRow("name holding %1") << 3140 << "Preset%1.tarsa";
}

void TestTarsaMixerCommands::importRefusesWrongSize()
{
    QFETCH(int, size);
    QFETCH(QString, name);

    MixerBench bench(3);
    TarsaMixer* e = bench.open();
    const QString path = m_dir->filePath(name);
    writeFile(path, pattern(size, 1));
    const QByteArray image = bench.imageUser();
    const int cc = e->ui.sp_knob4->value();
    BoxCloser boxes;
    boxes.fileName = path;

    e->ui.m_btnImportConfig->click();

    QCOMPARE(boxes.texts, QStringList{"File '" + name + "' has " + QString::number(size)
                                      + " bytes, but exactly 3141 bytes are expected. Nothing was changed."});
    // The size is checked before anything is sent, so neither the device nor the image nor the
    // widgets change.
    QCOMPARE(bench.sim.requestCount(), std::size_t(0));
    QCOMPARE(bench.imageUser(), image);
    QCOMPARE(e->ui.sp_knob4->value(), cc);
}

void TestTarsaMixerCommands::importFailedWriteIsNoSuccess()
{
    MixerBench bench(2);
    TarsaMixer* e = bench.open();
    const QString path = m_dir->filePath("refused.tarsa");
    writeFile(path, pattern(3141, 5));
    bench.sim.addFault(Fault::AckStatus1, Kind::Write);
    BoxCloser boxes;
    boxes.fileName = path;

    e->ui.m_btnImportConfig->click();

    QCOMPARE(boxes.texts, QStringList{"Write data failed !"});
    // The reload brought the image back to what the device holds.
    QCOMPARE(bench.imageUser(), bench.user());
}

void TestTarsaMixerCommands::factoryRestoreWritesAllPresets()
{
    MixerBench bench(4);
    TarsaMixer* e = bench.open();
    // Selects the third global button so that its values are the ones on show after the reload.
    e->m_listGlobeBtn[2]->click();
    const QByteArray glob = bench.glob();
    BoxCloser boxes;

    e->ui.btn_resetFactory->click();

    QCOMPARE(boxes.titles.first(), QString("Revert Config Tip"));
    QCOMPARE(boxes.texts, (QStringList{s_factoryQuestion, s_factoryDone}));
    // Writing starts at address 0 although preset 4 is current.
    QCOMPARE(bench.writes().front().address, 0u);
    QCOMPARE(bench.userWriteData(), tarsaMixerFactoryImage());
    QCOMPARE(bench.user(), tarsaMixerFactoryImage());
    QCOMPARE(bench.imageUser(), tarsaMixerFactoryImage());
    // The restore leaves the global region alone, so the device stays on preset 4 and the editor
    // keeps showing it.
    QCOMPARE(bench.glob(), glob);
    QCOMPARE(int(e->m_glob), 4);
    // deviceUser() gave this button cc 100 + 2 + 4 = 106, so 92 must have come from the factory
    // image.
    QCOMPARE(e->ui.sp_globe3->value(), 92);  // the third global button, ">>"
    QCOMPARE(e->ui.cb_knob3->currentIndex(), 0);
    QCOMPARE(bench.sim.persistedMemory(USER), deviceUser());  // restored, not persisted
}

void TestTarsaMixerCommands::factoryRestoreAnsweredNo()
{
    MixerBench bench;
    TarsaMixer* e = bench.open();
    BoxCloser boxes(QMessageBox::No);

    e->ui.btn_resetFactory->click();

    QCOMPARE(boxes.texts, QStringList{s_factoryQuestion});
    QCOMPARE(bench.sim.requestCount(), std::size_t(0));
    QCOMPARE(bench.imageUser(), deviceUser());
}

void TestTarsaMixerCommands::factoryRestoreFailedWriteIsNoSuccess()
{
    MixerBench bench;
    TarsaMixer* e = bench.open();
    bench.sim.addFault(Fault::AckStatus1, Kind::Write);
    BoxCloser boxes;

    e->ui.btn_resetFactory->click();

    // The failure text takes the place of the done text. The image must then match whatever the
    // device holds, not the factory image that was to be written.
    QCOMPARE(boxes.texts, (QStringList{s_factoryQuestion, "Write data failed !"}));
    QCOMPARE(bench.imageUser(), bench.user());
}

void TestTarsaMixerCommands::factoryFileRefused_data()
{
    QTest::addColumn<int>("size");  // -1: no file
    QTest::addColumn<QString>("message");

    // The %1 stays open here and each row fills in its own size.
    const QString sizeMessage =
        "File 'RULO.bin' has %1 bytes, but exactly 34551 bytes are expected. Nothing was changed.";
    QTest::newRow("missing") << -1 << "Open file 'RULO.bin' failed, it may be occupied by other process";
    QTest::newRow("one preset") << 3141 << sizeMessage.arg(3141);
    QTest::newRow("long") << 34552 << sizeMessage.arg(34552);
}

void TestTarsaMixerCommands::factoryFileRefused()
{
    QFETCH(int, size);
    QFETCH(QString, message);

    // init() has just written a good factory file. It is removed so that the row with -1 finds
    // none and the others get one of a wrong size.
    QFile::remove(factoryPath());
    if (size >= 0)
        writeFile(factoryPath(), pattern(size, 9));
    MixerBench bench;
    TarsaMixer* e = bench.open();
    const QByteArray image = bench.imageUser();
    BoxCloser boxes;

    e->ui.btn_resetFactory->click();

    // The question comes before the file is opened, so the user has already answered Yes when the
    // refusal appears.
    QCOMPARE(boxes.texts, (QStringList{s_factoryQuestion, message}));
    QCOMPARE(bench.sim.requestCount(), std::size_t(0));
    QCOMPARE(bench.imageUser(), image);
}

void TestTarsaMixerCommands::factoryFileNotRegular_data()
{
    addBadFileRows(FileUse::Restore);
}

void TestTarsaMixerCommands::factoryFileNotRegular()
{
    QFETCH(BadFile, bad);
    LAY_BAD_FILE(file, bad, factoryPath());
    MixerBench bench;
    TarsaMixer* e = bench.open();
    const QByteArray image = bench.imageUser();
    BoxCloser boxes;

    e->ui.btn_resetFactory->click();

    QCOMPARE(boxes.texts, (QStringList{s_factoryQuestion, badFileText(bad, "RULO.bin")}));
    // The file is refused before the first write, so the presets on the device stay complete.
    QCOMPARE(bench.sim.requestCount(), std::size_t(0));
    QCOMPARE(bench.imageUser(), image);
}

void TestTarsaMixerCommands::importFileNotRegular_data()
{
    addBadFileRows(FileUse::Import);
}

void TestTarsaMixerCommands::importFileNotRegular()
{
    QFETCH(BadFile, bad);
    const QString path = m_dir->filePath("bad.tarsa");
    LAY_BAD_FILE(file, bad, path);
    MixerBench bench(3);
    TarsaMixer* e = bench.open();
    const QByteArray image = bench.imageUser();
    BoxCloser boxes;
    boxes.fileName = path;

    e->ui.m_btnImportConfig->click();

    QCOMPARE(boxes.texts, QStringList{badFileText(bad, "bad.tarsa")});
    QCOMPARE(bench.sim.requestCount(), std::size_t(0));
    QCOMPARE(bench.imageUser(), image);
    QVERIFY(stored("/Config/IMPORT_DIR").isEmpty());
}

// A click on import or restore while a reconnect's reload reads the device:
// the command would write nothing, so it says the device is busy instead.
void TestTarsaMixerCommands::commandDuringReloadSaysBusy_data()
{
    QTest::addColumn<bool>("import");
    QTest::addColumn<QString>("done");

    QTest::newRow("import") << true << "Import success!";
    QTest::newRow("factory restore") << false << s_factoryDone;
}

void TestTarsaMixerCommands::commandDuringReloadSaysBusy()
{
    QFETCH(bool, import);
    QFETCH(QString, done);

    MixerBench bench(3);
    TarsaMixer* e = bench.open();
    QPushButton* button = import ? e->ui.m_btnImportConfig : e->ui.btn_resetFactory;
    const QString path = m_dir->filePath("busy.tarsa");
    // The file is a valid preset, so the first click can be refused only because of the reload,
    // and the second can succeed.
    writeFile(path, tarsaMixerFactoryImage().left(3141));
    BoxCloser boxes;  // answers Yes to the restore's question
    boxes.fileName = path;
    // The reload reads the preset byte, then the presets in 35 blocks.
    PumpedAction click([&] { return bench.reads().size() >= 3; }, [&] { button->click(); });

    // The reload runs inside this call and the click falls into it after the preset byte and two
    // blocks have been read, with most of the image still to come.
    e->ConnectStateChange();

    QVERIFY(click.done());
    // A single text: for the restore this means that the busy answer comes before the question,
    // and for the import, as checked next, before the file dialog.
    QCOMPARE(boxes.texts,
             QStringList{"The device is busy reading its settings. Nothing was changed; try again in a moment."});
    QVERIFY(boxes.dialogDirectories.isEmpty());
    QVERIFY(bench.writes().empty());
    // The click did not disturb the reload, which still brought in the whole image.
    QCOMPARE(bench.imageUser(), bench.user());

    // Once the reload is over the command runs.
    boxes.texts.clear();
    boxes.fileName = path;
    button->click();
    // contains() because the restore shows its question as well as the done text.
    QVERIFY(boxes.texts.contains(done));
    QVERIFY(!bench.writes().empty());
}

QTEST_MAIN(TestTarsaMixerCommands)
#include "tst_tarsa_mixer_commands.moc"
