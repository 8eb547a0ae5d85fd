// "Save ", preset export and import, the factory restore and the pad colour of
// the second-generation keyboard editor. Runs from a folder of its own: the
// settings file and bin/VANT2.bin lie there.

#include "BadFiles.h"
#include "CommandFiles.h"
#include "EditorFaults.h"
#include "OrvikIIBench.h"
#include "TransferFailures.h"

#include <QSettings>
#include <QTemporaryDir>

namespace
{
// A missing file or key gives an empty string, which the tests take as "no folder was stored".
QString configValue(const QString& key)
{
    QSettings ini(appFile("AppConfig.ini"), QSettings::IniFormat);
    return ini.value(key).toString();
}

// Another factory image than the device's, so a restore shows.
QByteArray factoryFile()
{
    QByteArray image = orvikIIFactoryImage();
    // Byte 4 of preset p becomes 100 + p, so preset index 1 holds 101; factoryRestore() looks for
    // that value in the widget.
    for (int p = 0; p < ORVIK_II_PRESET_COUNT; ++p)
        image[ORVIK_II_PRESET_SIZE * p + 4] = static_cast<char>(100 + p);  // max velocity
    return image;
}
}

// The second-generation keyboard editor for the shared fault scenarios.
struct OrvikIITarget : EditorBenchTarget<OrvikIIBench, OrvikII>
{
    static QList<ImageSpan> restoreSpans() { return {{USER, 0, ORVIK_II_USER_SIZE}}; }
    static QString factoryPath() { return appFile("bin/VANT2.bin"); }
    static QPushButton* restoreButton(Editor* e) { return e->ui.btn_resetFactory; }
    static QPushButton* importButton(Editor* e) { return e->ui.m_btnImportConfig; }
    static QString importSuffix() { return ".zephII"; }
    static unsigned presetBase(Bench& b) { return ORVIK_II_PRESET_SIZE * b.editor->currentPreset(); }
    static ImageSpan importSpan(Bench& b) { return {USER, presetBase(b), ORVIK_II_PRESET_SIZE}; }
    static QPushButton* exportButton(Editor* e) { return e->ui.m_btnExportConfig; }
    static QByteArray exported(Bench& b) { return b.user().mid(int(presetBase(b)), ORVIK_II_PRESET_SIZE); }
    static QSpinBox* spin(Editor* e) { return e->ui.m_sbKeybedMin; }
    static unsigned spinAddress(Bench& b) { return presetBase(b) + offsetof(t_keybed, minVelocity); }
    static bool pickPreset(Editor* e, int p) { return pick(e->ui.cb_preset, p); }
    static void changeDeviceForPoll(Bench& b) { b.setGlobBytes(offsetof(t_glob, preset), hex("05")); }
    static QStringList successTexts()
    {
        return {"Import successfully!", "Export successfully!",
                "Successful recovery. Click [Save All Config] to make it persistent"};
    }
};
using Faults = EditorFaults<OrvikIITarget>;

class TestOrvikIICommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void save_data();
    void save();
    void cancelledDialogsChangeNothing();
    void exportWritesThePreset();
    void exportFailureIsNoSuccess();
    void exportRefusesBadTarget_data();
    void exportRefusesBadTarget();
    void exportRefusedUntilImageRead_data();
    void exportRefusedUntilImageRead();
    void importFillsTheCurrentPreset();
    void importRefusesOtherSizes_data();
    void importRefusesOtherSizes();
    void importWriteFailure();
    void failedTransferLeavesDeviceImage_data();
    void failedTransferLeavesDeviceImage();
    void factoryRestore_data();
    void factoryRestore();
    void restoreKeepsThePollOut();
    void factoryFileNotRegular_data();
    void factoryFileNotRegular();
    void importFileNotRegular_data();
    void importFileNotRegular();
    void restoreRunsOnce_data();
    void restoreRunsOnce();
    void padColourWritesEveryChange();
    void padColourKeepsItsPreset();

    // The shared fault scenarios.
    EDITOR_FAULT_SLOTS

private:
    QTemporaryDir m_dir;
};

void TestOrvikIICommands::initTestCase()
{
    // From here on a poll happens where a test calls bench.poll() itself.
    OrvikIIBench::pollTimersStopped = true;  // the requests counted are the commands' own
}

void TestOrvikIICommands::init()
{
    // Tests check that this file, or a key in it, is absent, so one left by an earlier run would
    // spoil them.
    QFile::remove(appFile("AppConfig.ini"));
    QDir().mkpath(appFile("bin"));
    // The "no file" row of factoryRestore() relies on this; tests that need the file write it
    // themselves.
    QFile::remove(appFile("bin/VANT2.bin"));
}

// Qt Test calls this after a failed test too, so a failure leaves neither file to the next one.
void TestOrvikIICommands::cleanup()
{
    QFile::remove(appFile("AppConfig.ini"));
    QFile::remove(appFile("bin/VANT2.bin"));
}

void TestOrvikIICommands::save_data()
{
    QTest::addColumn<bool>("refused");
    QTest::newRow("saved") << false;
    QTest::newRow("refused") << true;
}

// Pressing the button must send exactly one save request, for the global region at address 0,
// whether or not the device accepts it. The fault changes only the acknowledgement, and with it
// the kind, text and title of the single box.
void TestOrvikIICommands::save()
{
    QFETCH(bool, refused);
    OrvikIIBench bench;
    OrvikII* e = bench.open();
    AlertCloser closer;
    if (refused)
        bench.sim.addFault(Fault::AckStatus1, Kind::Save);
    e->ui.btn_savePreset->click();

    const std::vector<Req> saves = bench.requests(Kind::Save);
    QCOMPARE(saves.size(), std::size_t(1));
    QCOMPARE(saves[0].region, GLOBAL);
    QCOMPARE(saves[0].address, 0u);
    QCOMPARE(closer.shown.size(), 1);
    QCOMPARE(closer.shown[0].kind, QString(refused ? "error" : "correct"));
    QCOMPARE(closer.shown[0].text, QString(refused ? "Fail to save!" : "save successfully!"));
    QCOMPARE(closer.shown[0].title, QString(refused ? "Error!" : "Hint"));
}

// With no file name set in the closer, both file dialogs end without a choice. The restore
// question is declined through confirm, so it is the only box recorded.
void TestOrvikIICommands::cancelledDialogsChangeNothing()
{
    OrvikIIBench bench;
    OrvikII* e = bench.open();
    AlertCloser closer;
    e->ui.m_btnExportConfig->click();
    e->ui.m_btnImportConfig->click();
    closer.confirm = false;
    // A valid file is in place, so the restore can stop only because the question was declined,
    // not because the file is missing.
    writeFile(appFile("bin/VANT2.bin"), factoryFile());
    e->ui.btn_resetFactory->click();

    QCOMPARE(closer.shown.size(), 1);
    QCOMPARE(closer.shown[0].text, QString("Revert to factory Settings?"));
    // Not even the settings file may appear: a cancelled dialog must not store a folder.
    QVERIFY(!QFile::exists(appFile("AppConfig.ini")));
    QVERIFY(bench.writes().empty());
    QCOMPARE(bench.imageUser(), deviceUser());
}

void TestOrvikIICommands::exportWritesThePreset()
{
    // 9 lies beyond the last preset index, 7, and is held to it.
    OrvikIIBench bench(deviceGlob(9));  // counts as preset 8
    OrvikII* e = bench.open();
    AlertCloser closer;
    const QString path = m_dir.filePath("p8.zephII");
    closer.fileName = path;
    e->ui.m_btnExportConfig->click();

    // Index 7 starts at 7 * 392 = 2744 and runs to the end of the 3136 byte image.
    QCOMPARE(readFile(path), deviceUser().mid(7 * ORVIK_II_PRESET_SIZE, ORVIK_II_PRESET_SIZE));
    QCOMPARE(closer.texts(), QStringList{"Export successfully!"});
    // The folder is stored with its trailing slash and without the file name.
    QCOMPARE(configValue("Config/EXPORT_DIR"), m_dir.path() + "/");
}

void TestOrvikIICommands::exportFailureIsNoSuccess()
{
    OrvikIIBench bench;
    OrvikII* e = bench.open();
    AlertCloser closer;
    closer.fileName = m_dir.filePath("Preset%1.zephII");
    const FileSizeLimit full(256);
    e->ui.m_btnExportConfig->click();

    QCOMPARE(closer.texts(), QStringList{"Export failure! 'Preset%1.zephII' could not be written."});
    QCOMPARE(closer.shown.last().kind, QString("error"));
}

void TestOrvikIICommands::exportRefusesBadTarget_data()
{
    addBadFileRows(FileUse::Export);
}

void TestOrvikIICommands::exportRefusesBadTarget()
{
    QFETCH(BadFile, bad);
    const QString path = m_dir.filePath("out/bad.zephII");
    LAY_BAD_FILE(file, bad, path);
    OrvikIIBench bench;
    OrvikII* e = bench.open();
    AlertCloser closer;  // answers Yes to replacing the existing file
    closer.fileName = path;
    e->ui.m_btnExportConfig->click();

    QVERIFY(!closer.shown.isEmpty());
    QCOMPARE(closer.shown.last().text, badFileText(bad, "bad.zephII", true));
    QCOMPARE(closer.shown.last().kind, QString("message"));
    QVERIFY(configValue("Config/EXPORT_DIR").isEmpty());
}

// The load reads the global block first and then the four user blocks, so skip 2 hits user block 2
// and skip 4 hits the last one.
void TestOrvikIICommands::exportRefusedUntilImageRead_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("skip");  // reads of the first load that pass before it

    QTest::newRow("global block, wrong address") << int(Fault::WrongAddress) << 0;
    QTest::newRow("user block 2, bad checksum") << int(Fault::BadChecksum) << 2;
    QTest::newRow("user block 4, too short") << int(Fault::TooShort) << 4;
}

// While the image has not come in whole from the device an export is refused;
// a reconnect that reads it all allows it again, one that fails refuses again.
void TestOrvikIICommands::exportRefusedUntilImageRead()
{
    QFETCH(int, fault);
    QFETCH(int, skip);
    const AlertCloser::Shown refused{"error", "The device's settings could not be read. Nothing was exported.", "Hint"};

    OrvikIIBench bench;
    // The final 1 limits the fault to one read, so the reconnect further down loads without error.
    bench.sim.addFault({Fault(fault), Kind::Read, unsigned(skip), 1});
    AlertCloser closer;
    OrvikII* e = bench.open();
    // The failed load shows boxes of its own; dropping them leaves just those of the export.
    closer.shown.clear();
    const QString path = m_dir.filePath("unread.zephII");
    closer.fileName = path;

    e->ui.m_btnExportConfig->click();
    QCOMPARE(closer.shown.size(), 1);
    QCOMPARE(closer.shown[0].kind, refused.kind);
    QCOMPARE(closer.shown[0].text, refused.text);
    QCOMPARE(closer.shown[0].title, refused.title);
    QVERIFY(!QFile::exists(path));

    bench.reconnect();
    closer.shown.clear();
    e->ui.m_btnExportConfig->click();
    QCOMPARE(closer.texts(), QStringList{"Export successfully!"});
    // The default global block selects preset index 0, hence the first 392 bytes.
    QCOMPARE(readFile(path), bench.user().left(ORVIK_II_PRESET_SIZE));

    // The same read fails again after a good load. The earlier success must not carry over, even
    // though the editor still has a full image from it.
    bench.sim.addFault({Fault(fault), Kind::Read, unsigned(skip), 1});
    bench.reconnect();
    closer.shown.clear();
    // Removes the successful export's file, or the check at the end would find that one.
    QFile::remove(path);
    closer.fileName = path;
    e->ui.m_btnExportConfig->click();
    QCOMPARE(closer.texts(), QStringList{refused.text});
    QVERIFY(!QFile::exists(path));
}

// The imported file replaces one preset, the current one, in the device and in the editor's image
// alike, and the widgets follow. The other presets must stay byte for byte the same.
void TestOrvikIICommands::importFillsTheCurrentPreset()
{
    OrvikIIBench bench(deviceGlob(2));
    OrvikII* e = bench.open();
    AlertCloser closer;
    QByteArray file = orvikIIFactoryImage().left(ORVIK_II_PRESET_SIZE);
    file[0] = 11;
    file[30 + 3] = 9;  // knob 1 cc
    const QString path = m_dir.filePath("in.zephII");
    writeFile(path, file);
    closer.fileName = path;
    e->ui.m_btnImportConfig->click();

    const std::vector<Req> writes = bench.writes();
    QVERIFY(!writes.empty());
    // Index 2 * 392 = 784; the whole preset goes out as one write. Only this first write is
    // checked by address, since redrawing the widgets may write fields back.
    QCOMPARE(writes[0].address, 784u);
    QCOMPARE(writes[0].length, 392u);
    QByteArray expected = deviceUser();
    expected.replace(784, 392, file);
    QCOMPARE(bench.imageUser(), expected);
    QCOMPARE(bench.user(), expected);
    QCOMPARE(e->ui.m_cbKeybedChan->currentIndex(), 11);
    // Byte 33 of the file, set to 9 above, must show in this widget.
    QCOMPARE(e->ui.sp_knob4->value(), 9);
    QCOMPARE(closer.texts(), QStringList{"Import successfully!"});
    QCOMPARE(configValue("Config/IMPORT_DIR"), m_dir.path() + "/");
}

void TestOrvikIICommands::importRefusesOtherSizes_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("name");
    QTest::newRow("391") << 391 << "odd.zephII";
    QTest::newRow("393") << 393 << "odd.zephII";
    QTest::newRow("empty") << 0 << "odd.zephII";
    // The number of the text must not go into the name.
    QTest::newRow("name holding %1") << 391 << "Preset%1.zephII";
}

void TestOrvikIICommands::importRefusesOtherSizes()
{
    QFETCH(int, size);
    QFETCH(QString, name);
    OrvikIIBench bench;
    OrvikII* e = bench.open();
    AlertCloser closer;
    const QString path = m_dir.filePath(name);
    writeFile(path, QByteArray(size, '\x11'));
    closer.fileName = path;
    e->ui.m_btnImportConfig->click();

    QCOMPARE(closer.texts(), QStringList{"File format error! '" + name + "' must hold exactly 392 bytes."});
    QCOMPARE(closer.shown[0].title, QString("Hint"));
    QVERIFY(bench.writes().empty());
    QCOMPARE(bench.imageUser(), deviceUser());
    QVERIFY(configValue("Config/IMPORT_DIR").isEmpty());
}

void TestOrvikIICommands::importWriteFailure()
{
    OrvikIIBench bench;
    OrvikII* e = bench.open();
    AlertCloser closer;
    const QString path = m_dir.filePath("in.zephII");
    writeFile(path, QByteArray(ORVIK_II_PRESET_SIZE, '\x01'));
    closer.fileName = path;
    bench.sim.addFault(Fault::AckStatus1, Kind::Write);
    e->ui.m_btnImportConfig->click();

    // One box for the one click: the write's own failure is not shown too.
    QCOMPARE(closer.texts(), QStringList{"Import failure!"});
    QCOMPARE(bench.user(), deviceUser());
}

void TestOrvikIICommands::failedTransferLeavesDeviceImage_data()
{
    // A restore's 3136 bytes go out in 4 blocks: three of 1024 and a last one of 64.
    addTransferFailureRows(4);
}

// A restore or import whose block k fails leaves the image and the widgets
// with what the device holds, also when a poll tick comes while the failure
// is shown; later polls write none of the file's bytes.
void TestOrvikIICommands::failedTransferLeavesDeviceImage()
{
    QFETCH(bool, restore);
    QFETCH(int, fault);
    QFETCH(bool, taken);
    QFETCH(int, block);

    OrvikIIBench bench;  // preset 1 current
    OrvikII* e = bench.open();
    const QByteArray before = bench.user();
    // The file differs from the device in every block, and in what preset 1
    // shows: its keybed channel, which the poll follows, and knob 1's CC, the
    // modulation CC and the pedal CC, which it does not.
    QByteArray file = before.left(restore ? ORVIK_II_USER_SIZE : ORVIK_II_PRESET_SIZE);
    for (int offset : {0, 33, 384, 389, 1024 + 3, 2048 + 3, 3072 + 3})
        if (offset < file.size())
            file[offset] = char((file[offset] + 1) & 0x0F);
    const QString path = m_dir.filePath("failing.zephII");
    writeFile(restore ? appFile("bin/VANT2.bin") : path, file);
    bench.sim.addFault({Fault(fault), Kind::Write, unsigned(block), 1});
    AlertCloser closer;
    closer.fileName = path;
    const QString failure = restore ? "Recovery failure!" : "Import failure!";
    closer.onBox = [&] {
        if (closer.shown.last().text == failure)
            bench.poll();
    };

    (restore ? e->ui.btn_resetFactory : e->ui.m_btnImportConfig)->click();

    // A reply the link finds malformed adds its own box before this one.
    const QStringList texts = closer.texts();
    QCOMPARE(texts.filter("Failed to send data!").size(), 0);
    QCOMPARE(texts.last(), failure);
    QByteArray expected = before;
    expected.replace(0, file.size(), afterFailedBlock(before.left(file.size()), file, block, taken));
    QCOMPARE(bench.user(), expected);
    QCOMPARE(bench.imageUser(), bench.user());
    QCOMPARE(bench.imageGlob(), bench.glob());
    QCOMPARE(e->ui.m_cbKeybedChan->currentIndex(), int(bench.user()[0]));
    QCOMPARE(e->ui.sp_knob4->value(), int(bench.user()[33]));
    QCOMPARE(e->ui.sp_mod2->value(), int(bench.user()[384]));
    QCOMPARE(e->ui.m_sbSustainCc->value(), int(bench.user()[389]));

    bench.sim.clearRequests();
    bench.poll();
    QVERIFY(bench.writes().empty());
    QCOMPARE(bench.user(), expected);
}

void TestOrvikIICommands::factoryRestore_data()
{
    QTest::addColumn<int>("fileSize");  // -1: no file
    QTest::addColumn<QString>("message");
    QTest::newRow("restored") << 3136 << "Successful recovery. Click [Save All Config] to make it persistent";
    QTest::newRow("no file") << -1 << "Recovery failure! Configuration file loss";
    QTest::newRow("short file") << 3135 << "Recovery failure! 'VANT2.bin' must hold exactly 3136 bytes.";
    QTest::newRow("long file") << 3137 << "Recovery failure! 'VANT2.bin' must hold exactly 3136 bytes.";
}

// A file of the right size replaces all eight presets and leaves the global block alone; a missing
// file or a wrong size must send nothing.
void TestOrvikIICommands::factoryRestore()
{
    QFETCH(int, fileSize);
    QFETCH(QString, message);
    OrvikIIBench bench(deviceGlob(1));
    OrvikII* e = bench.open();
    AlertCloser closer;
    QByteArray file = factoryFile();
    if (fileSize >= 0)
        writeFile(appFile("bin/VANT2.bin"), file.leftJustified(fileSize, '\0', true));
    e->ui.btn_resetFactory->click();

    // The question box comes first, so the result is the last text.
    QCOMPARE(closer.texts().last(), message);
    if (fileSize != 3136)
    {
        QVERIFY(bench.writes().empty());
        QCOMPARE(bench.imageUser(), deviceUser());
        return;
    }
    // next is the address where the following block must start. Blocks must join without gap or
    // overlap from 0 until 3136 bytes are covered.
    unsigned next = 0;
    for (const Req& w : bench.writes())
    {
        if (next >= 3136)
            break;  // the redraw's write-backs
        QCOMPARE(w.address, next);
        QVERIFY(w.length <= 1024);
        next += w.length;
    }
    QCOMPARE(next, 3136u);
    QCOMPARE(bench.user(), file);
    QCOMPARE(bench.imageUser(), file);
    QCOMPARE(bench.glob(), bytesOf(deviceGlob(1)));
    // Preset index 1 is current, and factoryFile() gave it 100 + 1.
    QCOMPARE(e->ui.m_sbKeybedMax->value(), 101);
}

// A poll that comes in the middle of the restore must not read from the device, or old and new
// bytes could mix in the image.
void TestOrvikIICommands::restoreKeepsThePollOut()
{
    OrvikIIBench bench;
    OrvikII* e = bench.open();
    writeFile(appFile("bin/VANT2.bin"), factoryFile());
    AlertCloser closer;
    // 0 means the inner timer never ran. The 1 added below tells that apart from a poll that ran
    // and read nothing.
    std::size_t readsDuringWrite = 0;
    closer.onBox = [&] {
        if (closer.shown.size() != 1)
            return;
        // Posted after the question is answered, so it runs between two
        // blocks of the restore's write.
        QTimer::singleShot(0, [&] {
            QTimer::singleShot(0, [&] {
                const std::size_t before = bench.reads().size();
                bench.poll();
                readsDuringWrite = bench.reads().size() - before + 1;
            });
        });
    };
    e->ui.btn_resetFactory->click();

    QCOMPARE(readsDuringWrite, std::size_t(1));  // the tick came and read nothing
    QCOMPARE(bench.user(), factoryFile());
    QCOMPARE(bench.imageUser(), factoryFile());
}

void TestOrvikIICommands::factoryFileNotRegular_data()
{
    addBadFileRows(FileUse::Restore);
}

// The path exists but is no ordinary readable file. The file is looked at only after the question
// is confirmed, so three boxes follow one another: question, reason, result.
void TestOrvikIICommands::factoryFileNotRegular()
{
    QFETCH(BadFile, bad);
    LAY_BAD_FILE(file, bad, appFile("bin/VANT2.bin"));
    OrvikIIBench bench;
    OrvikII* e = bench.open();
    AlertCloser closer;

    e->ui.btn_resetFactory->click();

    // The file is there: it is not reported lost.
    QCOMPARE(closer.texts(),
             (QStringList{"Revert to factory Settings?", badFileText(bad, "VANT2.bin"), "Recovery failure!"}));
    QCOMPARE(closer.shown[1].kind, QString("message"));
    QVERIFY(bench.writes().empty());
    QCOMPARE(bench.imageUser(), deviceUser());
}

void TestOrvikIICommands::importFileNotRegular_data()
{
    addBadFileRows(FileUse::Import);
}

void TestOrvikIICommands::importFileNotRegular()
{
    QFETCH(BadFile, bad);
    const QString path = m_dir.filePath("bad.zephII");
    LAY_BAD_FILE(file, bad, path);
    OrvikIIBench bench;
    OrvikII* e = bench.open();
    AlertCloser closer;
    closer.fileName = path;

    e->ui.m_btnImportConfig->click();

    // Its reason alone: a file that cannot be read is no format error.
    QCOMPARE(closer.texts(), QStringList{badFileText(bad, "bad.zephII")});
    QVERIFY(bench.writes().empty());
    QCOMPARE(bench.imageUser(), deviceUser());
    QVERIFY(configValue("Config/IMPORT_DIR").isEmpty());
}

void TestOrvikIICommands::restoreRunsOnce_data()
{
    QTest::addColumn<int>("failingBlock");  // -1: every block is taken
    QTest::newRow("all blocks taken") << -1;
    for (int k = 0; k < 4; ++k)
        QTest::newRow(qPrintable(QString("block %1 refused").arg(k))) << k;
}

// Between two blocks of the restore's write the user presses what is there to
// press: OK of a question still open, or else "Reset" once more.
void TestOrvikIICommands::restoreRunsOnce()
{
    QFETCH(int, failingBlock);
    OrvikIIBench bench;
    OrvikII* e = bench.open();
    writeFile(appFile("bin/VANT2.bin"), factoryFile());
    if (failingBlock >= 0)
        bench.sim.addFault(Fault::AckStatus1, Kind::Write, failingBlock);
    AlertCloser closer;
    bool pressed = false;
    QTimer between;
    between.setInterval(0);
    QObject::connect(&between, &QTimer::timeout, [&] {
        // Only the question has been shown: no result box has come yet.
        if (pressed || bench.writes().empty() || closer.shown.size() != 1)
            return;
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* question = dynamic_cast<AlertSelect*>(modal))
        {
            for (QPushButton* b : question->findChildren<QPushButton*>())
                if (b->text() == "OK")
                    b->click();
        }
        else if (modal)
        {
            return;  // a result box, not yet recorded: nothing else can be pressed
        }
        else
        {
            e->ui.btn_resetFactory->click();
        }
        pressed = true;
    });
    between.start();
    e->ui.btn_resetFactory->click();
    between.stop();

    // Block 0 refused leaves no moment between two blocks, only the re-read's.
    QVERIFY(pressed || failingBlock == 0);
    const auto restores = [&] {
        int n = 0;  // each restore's write starts with a whole block at address 0
        for (const Req& w : bench.writes())
            if (w.address == 0 && w.length == 1024)
                ++n;
        return n;
    };
    if (failingBlock < 0)
    {
        QCOMPARE(closer.texts(), (QStringList{"Revert to factory Settings?",
                                              "Successful recovery. Click [Save All Config] to make it persistent"}));
        QCOMPARE(restores(), 1);
        QCOMPARE(bench.user(), factoryFile());
        return;
    }
    QCOMPARE(closer.texts(), (QStringList{"Revert to factory Settings?", "Recovery failure!"}));
    QCOMPARE(restores(), 1);
    // The blocks after the refused one are not sent; the redraw afterwards
    // writes back single fields only.
    int blocks = 0;
    for (const Req& w : bench.writes())
        blocks += w.length >= 64 ? 1 : 0;
    QCOMPARE(blocks, failingBlock + 1);
}

// A colour goes to the device each time it changes in the open dialog, not once when the dialog
// closes. Two changes therefore give two writes of three bytes to the same address, and the last
// one stays.
void TestOrvikIICommands::padColourWritesEveryChange()
{
    OrvikIIBench bench(deviceGlob(1));
    OrvikII* e = bench.open();
    bench.clickPicture(16 + 4);
    // Drops the requests made by opening and by selecting the pad, leaving only the colour writes
    // to count.
    bench.sim.clearRequests();
    AlertCloser closer;
    closer.onColor = [](ColorSelect* dialog) {
        dialog->setCurrentColor(QColor(1, 2, 3));
        dialog->setCurrentColor(QColor(10, 20, 30));
    };
    e->ui.btn_pad6->click();

    // Preset index 1 and pad index 4 with 8 bytes per pad: 392 + 131 + 32 = 555.
    const unsigned address = ORVIK_II_PRESET_SIZE + 131 + 8 * 4;
    const std::vector<Req> writes = bench.writes();
    QCOMPARE(writes.size(), std::size_t(2));
    QCOMPARE(writes[0].address, address);
    QCOMPARE(writes[0].data, hex("01 02 03"));
    // Red, green and blue in that order: 10, 20, 30 are 0A 14 1E in hex.
    QCOMPARE(writes[1].data, hex("0A 14 1E"));
    QCOMPARE(bench.user().mid(address, 3), hex("0A 14 1E"));
    QCOMPARE(e->ui.btn_pad6->styleSheet(), QString("background-color:rgb(10,20,30)"));
}

// While the dialog is open the poll follows the device to preset 4: a colour
// chosen then still goes to pad 5 of preset 2, for which it was opened.
void TestOrvikIICommands::padColourKeepsItsPreset()
{
    OrvikIIBench bench(deviceGlob(1));
    OrvikII* e = bench.open();
    bench.clickPicture(16 + 4);
    QByteArray expected = bench.user();
    bench.sim.clearRequests();
    QString shownThen;
    AlertCloser closer;
    closer.onColor = [&](ColorSelect* dialog) {
        bench.setGlobBytes(0, hex("03"));
        bench.poll();
        shownThen = e->ui.btn_pad6->styleSheet();
        dialog->setCurrentColor(QColor(10, 20, 30));
    };
    e->ui.btn_pad6->click();

    QCOMPARE(e->ui.cb_preset->currentIndex(), 3);
    const unsigned address = ORVIK_II_PRESET_SIZE + 126 + 8 * 4 + 5;
    expected.replace(int(address), 3, hex("0A 14 1E"));
    QCOMPARE(bench.user(), expected);
    QCOMPARE(bench.writes().size(), std::size_t(1));
    // The button shows preset 4's pad, as drawn by the poll.
    QCOMPARE(e->ui.btn_pad6->styleSheet(), shownThen);
}

// Supplies main() with the application object the widgets need. The .moc is included below because
// a class with Q_OBJECT in a .cpp file needs its generated code in the same file.
QTEST_MAIN(TestOrvikIICommands)
#include "tst_orvik_ii_commands.moc"
