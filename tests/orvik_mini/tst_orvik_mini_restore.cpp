// "Restoring factory Settings" of the mini keyboard editor: bin/PESK.bin
// beside this test program, both blocks written whole.

#include "EditorFaults.h"
#include "MiniFixture.h"
#include "TransferFailures.h"

#include "BadFiles.h"

#include "FactoryImages.h"
#include "Ulbo.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSpinBox>

// The mini keyboard editor for the shared fault scenarios: no presets, no
// preset files; the restore writes the global block, then the user block.
struct MiniTarget
{
    using Bench = MiniBench;
    using Editor = OrvikMiniDlg;
    // Shared by open(), poll() and all benches: open() must run first, because poll() sends its
    // event with the id stored here.
    static inline int pollTimerId = 0;
    // Its poll runs only when a test delivers a tick.
    static Editor* open(Bench& b)
    {
        // The poll timer is known only by its interval, so open() looks through the timers
        // registered for the editor and notes the id of the one that runs at kPollMs.
        Editor* e = b.open();
        for (const QAbstractEventDispatcher::TimerInfo& t : QAbstractEventDispatcher::instance()->registeredTimers(e))
            if (t.interval == EditorTimers::kPollMs)
                pollTimerId = t.timerId;
        // With the timer stopped but its id kept, no poll can come between a scenario's steps,
        // while poll() can still send an event carrying that id.
        e->killTimer(pollTimerId);
        return e;
    }
    static void poll(Bench& b)
    {
        // sendEvent delivers the tick directly, so the editor's handler has finished by the time
        // poll() returns.
        QTimerEvent tick(pollTimerId);
        QCoreApplication::sendEvent(b.editor.get(), &tick);
    }
    static QByteArray image(Bench& b, int region)
    {
        // Any region other than the global one yields the user image.
        return region == SimController::RegionGlobal ? bytesOf(b.editor->globImage()) : bytesOf(b.editor->userImage());
    }
    static QList<ImageSpan> restoreSpans()
    {
        // Listed in the order the restore writes them, each block whole from address 0.
        return {{SimController::RegionGlobal, 0, sizeof(t_mini_glob)},
                {SimController::RegionUser, 0, sizeof(t_mini_user_config)}};
    }
    static QString factoryPath() { return Ulbo::GetAppDir() + "bin/PESK.bin"; }
    static QPushButton* restoreButton(Editor* e) { return e->findChild<QPushButton*>("m_btnResetFactory"); }
    static QPushButton* importButton(Editor*) { return nullptr; }
    static QString importSuffix() { return QString(); }
    static ImageSpan importSpan(Bench&) { return {}; }
    static QPushButton* exportButton(Editor*) { return nullptr; }
    static QByteArray exported(Bench&) { return QByteArray(); }
    static QSpinBox* spin(Editor* e) { return e->findChild<QSpinBox*>("m_sbKeybedMin"); }
    // The keybed settings are a struct nested in the user block, so the address is the struct's
    // offset plus the field's offset within it.
    static unsigned spinAddress(Bench&) { return offsetof(t_mini_user_config, keybed) + offsetof(t_keybed, minVelocity); }
    static bool pickPreset(Editor*, int) { return false; }
    static void changeDeviceForPoll(Bench& b)
    {
        // One byte changes in the simulated device's memory alone; the editor's image keeps its
        // old gate until it reads the block again.
        b.sim.setMemory(SimController::RegionGlobal, QByteArray(1, char(70)), offsetof(t_mini_glob, gate));
    }
    static void reconnect(Bench& b)
    {
        // ConnectStateChange takes no argument, so the flag is set before each call: first a
        // disconnect, then a connect.
        b.editor->m_bConnected = false;
        b.editor->ConnectStateChange();
        b.editor->m_bConnected = true;
        b.editor->ConnectStateChange();
    }
    static QStringList successTexts()
    {
        // The same text as kRestored below; if the editor's wording changes, both must follow.
        return {"The configuration has been restored to factory Settings but has not been persisted. Click Save "
                "Config to persist"};
    }
};
using Faults = EditorFaults<MiniTarget>;

// Each test builds its own MiniBench, so device and editor start afresh; what the tests share is
// the factory file on disk, which init() and cleanup() renew around every test and every data row.
class TestOrvikMiniRestore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void answerNoChangesNothing();
    void restoreWritesBothBlocksWhole();
    void fileOfWrongSizeIsRefused_data();
    void fileOfWrongSizeIsRefused();
    void missingFileIsReported();
    void factoryFileNotRegular_data();
    void factoryFileNotRegular();
    void pollCannotSlipOldKeybedIntoSecondWrite();
    void failedWriteIsNotReportedAsRestored();
    void failedBlockLeavesDeviceImage_data();
    void failedBlockLeavesDeviceImage();
    void shippedFactoryFileShowsCleanly();

    // The shared fault scenarios.
    EDITOR_FAULT_SLOTS
};

namespace
{
// Compared letter for letter with the text of the editor's box, so the wording has to stay exactly
// as the editor shows it.
const char* const kQuestion = "Continue to Config to factory setting ?";
const char* const kRestored = "The configuration has been restored to factory Settings but has not been "
                              "persisted. Click Save Config to persist";

QString factoryPath()
{
    return Ulbo::GetAppDir() + "bin/PESK.bin";
}

// A factory image unlike the device's settings in every block.
t_mini_glob factoryGlob()
{
    // Fields not set here keep the device's values. The tempo of 133 differs from the device's
    // 120, so a test can tell from the widget which image is shown.
    t_mini_glob g = deviceGlob();
    g.keyCurve = 0;
    g.tempo = 133;
    g.gate = 80;
    g.reserved = 0;
    g.reserved2 = 0;
    return g;
}

t_mini_user_config factoryUser()
{
    t_mini_user_config u = deviceUser();
    // The first value is the channel, 3 against the device's 0. The restore test expects it as
    // index 3 of the channel box.
    u.keybed = {3, 1, 2, 10, 120};
    u.pitch_para.speed = 3;
    u.mod_para.speed = 0;
    u.encoder_para.cc = 74;
    u.pedal_para = {0, 0, 64, 0, 127};
    return u;
}

QByteArray factoryImage()
{
    // The file has no header: the 16 bytes of the global block come first, then the 93 of the user
    // block, 109 in all. The tests split it again with left(16) and mid(16).
    return bytesOf(factoryGlob()) + bytesOf(factoryUser());
}

// A failed check in here returns from this helper only, not from the test that called it, though
// the test still counts as failed. The file is closed when f goes out of scope, so its bytes are
// on disk before the editor opens it.
void writeFactoryFile(const QByteArray& bytes)
{
    QDir().mkpath(Ulbo::GetAppDir() + "bin");
    QFile f(factoryPath());
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), qint64(bytes.size()));
}

// click() returns only when the whole restore is over, message boxes included. A BoxCloser must
// therefore exist before this call, or the first modal box would wait for a user.
void clickRestore(MiniBench& b)
{
    b.widget<QPushButton>("m_btnResetFactory")->click();
}
}

void TestOrvikMiniRestore::init()
{
    // Written anew each time because several tests replace or remove the file.
    writeFactoryFile(factoryImage());
}

void TestOrvikMiniRestore::cleanup()
{
    // The result is ignored, since missingFileIsReported has already removed the file itself.
    QFile::remove(factoryPath());
}

void TestOrvikMiniRestore::answerNoChangesNothing()
{
    MiniBench b;
    OrvikMiniDlg* e = b.open();
    // Answers the question with No; the other tests use the default answer, with which the restore
    // goes ahead.
    BoxCloser boxes(QMessageBox::No);

    clickRestore(b);

    QCOMPARE(boxes.texts, QStringList{kQuestion});
    QVERIFY(b.writes().empty());
    QCOMPARE(bytesOf(e->globImage()), bytesOf(deviceGlob()));
    QCOMPARE(bytesOf(e->userImage()), bytesOf(deviceUser()));
}

void TestOrvikMiniRestore::restoreWritesBothBlocksWhole()
{
    MiniBench b;
    OrvikMiniDlg* e = b.open();
    BoxCloser boxes;

    clickRestore(b);

    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    QCOMPARE(boxes.texts, (QStringList{kQuestion, kRestored}));
    const std::vector<Req> w = b.writes();
    // QCOMPARE leaves the test on a mismatch, so w[0] and w[1] are read only when both exist.
    QCOMPARE(int(w.size()), 2);
    QCOMPARE(w[0].region, int(FLASH_GLOBAL));
    QCOMPARE(w[0].address, 0u);
    QCOMPARE(w[0].data, factoryImage().left(16));
    QCOMPARE(w[1].region, int(FLASH_USER));
    QCOMPARE(w[1].address, 0u);
    QCOMPARE(w[1].data, factoryImage().mid(16));
    QCOMPARE(b.glob() + b.user(), factoryImage());
    QCOMPARE(bytesOf(e->globImage()) + bytesOf(e->userImage()), factoryImage());

    QCOMPARE(b.widget<QSpinBox>("m_sbTempo")->value(), 133);
    QCOMPARE(b.widget<QComboBox>("m_cbKeybedChan")->currentIndex(), 3);
    // The speeds in the file show up as texts: 3 for pitch is "Fastest", 0 for mod is "Slow".
    QCOMPARE(b.widget<QComboBox>("m_cbPitchdet")->currentText(), QString("Fastest"));
    QCOMPARE(b.widget<QComboBox>("m_cbModSpeed")->currentText(), QString("Slow"));
    QCOMPARE(b.widget<QSpinBox>("sp_knob4")->value(), 74);
}

void TestOrvikMiniRestore::fileOfWrongSizeIsRefused_data()
{
    QTest::addColumn<int>("size");
    // The right size is 109, so 108 and 110 test both sides of an exact match, not just a minimum
    // length.
    QTest::newRow("empty") << 0;
    QTest::newRow("one byte short") << 108;
    QTest::newRow("one byte long") << 110;
}

void TestOrvikMiniRestore::fileOfWrongSizeIsRefused()
{
    QFETCH(int, size);
    QByteArray bytes = factoryImage();
    // Cuts the image for 0 and 108. For 110 it adds a byte of no set value, which is enough
    // because only the length matters here.
    bytes.resize(size);
    writeFactoryFile(bytes);

    MiniBench b;
    OrvikMiniDlg* e = b.open();
    BoxCloser boxes;

    clickRestore(b);

    // The question still comes first, so the file is refused only after the user has agreed. The
    // second box must name the file and the expected size.
    QCOMPARE(boxes.texts.size(), 2);
    QCOMPARE(boxes.texts[0], QString(kQuestion));
    QVERIFY2(boxes.texts[1].contains("PESK.bin") && boxes.texts[1].contains("109"), qPrintable(boxes.texts[1]));
    QVERIFY(b.writes().empty());
    QCOMPARE(bytesOf(e->globImage()), bytesOf(deviceGlob()));
    QCOMPARE(bytesOf(e->userImage()), bytesOf(deviceUser()));
    // 120 and 0 are the device's values; the file would have shown 133 and 3.
    QCOMPARE(b.widget<QSpinBox>("m_sbTempo")->value(), 120);
    QCOMPARE(b.widget<QComboBox>("m_cbKeybedChan")->currentIndex(), 0);
}

void TestOrvikMiniRestore::missingFileIsReported()
{
    QFile::remove(factoryPath());
    MiniBench b;
    OrvikMiniDlg* e = b.open();
    BoxCloser boxes;

    clickRestore(b);

    QCOMPARE(boxes.texts.size(), 2);
    QVERIFY(boxes.texts[1].startsWith("Open file '"));
    QVERIFY(boxes.texts[1].contains("PESK.bin"));
    QVERIFY(b.writes().empty());
    QCOMPARE(bytesOf(e->userImage()), bytesOf(deviceUser()));
}

void TestOrvikMiniRestore::factoryFileNotRegular_data()
{
    addBadFileRows(FileUse::Restore);
}

void TestOrvikMiniRestore::factoryFileNotRegular()
{
    QFETCH(BadFile, bad);
    LAY_BAD_FILE(file, bad, factoryPath());
    MiniBench b;
    OrvikMiniDlg* e = b.open();
    BoxCloser boxes;

    clickRestore(b);

    QCOMPARE(boxes.texts, (QStringList{kQuestion, badFileText(bad, "PESK.bin")}));
    QVERIFY(b.writes().empty());
    QCOMPARE(bytesOf(e->globImage()), bytesOf(deviceGlob()));
    QCOMPARE(bytesOf(e->userImage()), bytesOf(deviceUser()));
}

// The first write's answer comes late, so the poll is due when the link lets
// events through after it; the device still holds its old keybed then.
void TestOrvikMiniRestore::pollCannotSlipOldKeybedIntoSecondWrite()
{
    MiniBench b;
    OrvikMiniDlg* e = b.open();
    // The 0 picks the first write, that of the global block.
    b.sim.addFault(SimController::Fault::Delay, Kind::Write, 0, 1300);
    BoxCloser boxes;

    clickRestore(b);

    // No read between the two writes.
    const std::vector<Req> log = b.sim.requests();
    // Collects where the writes stand in the full request log, then looks at everything strictly
    // between them. With writes at 0 and 2, a read at 1 fails the test; with writes at 0 and 1
    // there is nothing to look at.
    std::vector<std::size_t> writeAt;
    for (std::size_t i = 0; i < log.size(); ++i)
        if (log[i].kind == Kind::Write)
            writeAt.push_back(i);
    QCOMPARE(int(writeAt.size()), 2);
    for (std::size_t i = writeAt[0] + 1; i < writeAt[1]; ++i)
        QVERIFY(log[i].kind != Kind::Read);
    const std::vector<Req> w = b.writes();
    QCOMPARE(int(w.size()), 2);
    // Had a poll read the device between the writes, the old keybed would have replaced the file's
    // in the user image and shown up here.
    QCOMPARE(w[1].data, factoryImage().mid(16));
    QCOMPARE(b.user(), factoryImage().mid(16));
    QCOMPARE(bytesOf(e->userImage()), factoryImage().mid(16));
    QCOMPARE(boxes.texts.last(), QString(kRestored));
}

void TestOrvikMiniRestore::failedWriteIsNotReportedAsRestored()
{
    MiniBench b;
    b.open();
    b.sim.addFault(SimController::Fault::AckStatus1, Kind::Write);
    BoxCloser boxes;

    clickRestore(b);

    QCOMPARE(boxes.texts, (QStringList{kQuestion, "Write data failed !"}));
    // The restore stops at its first failed block.
    QCOMPARE(int(b.writes().size()), 1);
}

void TestOrvikMiniRestore::failedBlockLeavesDeviceImage_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<bool>("taken");  // the device took the failing block
    QTest::addColumn<int>("block");   // 0: the global block, 1: the user block

    for (const WriteFailure& f : writeFailures())
    {
        // Each kind of failure gives two rows, one for each write of the restore.
        QTest::addRow("global block %s", f.name) << int(f.fault) << f.taken << 0;
        QTest::addRow("user block %s", f.name) << int(f.fault) << f.taken << 1;
    }
}

// Whichever write of the restore fails, the images and the widgets are left
// with what the device holds; the restore goes no further than that write.
void TestOrvikMiniRestore::failedBlockLeavesDeviceImage()
{
    QFETCH(int, fault);
    QFETCH(bool, taken);
    QFETCH(int, block);

    MiniBench b;
    OrvikMiniDlg* e = b.open();
    // The block number is also the count of writes let through before the fault: 0 hits the global
    // block, 1 the user block. This holds only while the restore writes the global block first.
    b.sim.addFault({SimController::Fault(fault), Kind::Write, unsigned(block), 1});
    BoxCloser boxes;

    clickRestore(b);

    QVERIFY(boxes.texts.contains("Write data failed !"));
    QVERIFY(!boxes.texts.contains(kRestored));
    // Block 0 not taken: both blocks stay the device's. Block 0 taken: global from the file, user
    // the device's. Block 1 not taken: the same, as the global write had already succeeded. Block
    // 1 taken: both from the file.
    const QByteArray glob = block == 0 && !taken ? bytesOf(deviceGlob()) : bytesOf(factoryGlob());
    // After a failed global block the user block is not sent.
    const QByteArray user = block == 0 || !taken ? bytesOf(deviceUser()) : bytesOf(factoryUser());
    QCOMPARE(b.glob(), glob);
    QCOMPARE(b.user(), user);
    // Merely putting the earlier images back would fail the rows where the device took the block
    // despite the reported failure.
    QCOMPARE(bytesOf(e->globImage()), glob);
    QCOMPARE(bytesOf(e->userImage()), user);
    QCOMPARE(b.widget<QSpinBox>("m_sbTempo")->value(), int(e->globImage().tempo));
    QCOMPARE(b.widget<QComboBox>("m_cbKeybedChan")->currentIndex(), int(e->userImage().keybed.channel));
    QCOMPARE(b.widget<QSpinBox>("sp_knob4")->value(), int(e->userImage().encoder_para.cc));
}

// The image the build installs as bin/PESK.bin: every setting lies within
// what its control offers.
void TestOrvikMiniRestore::shippedFactoryFileShowsCleanly()
{
    const QByteArray shipped = orvikMiniFactoryImage();
    QCOMPARE(shipped.size(), 109);
    writeFactoryFile(shipped);
    MiniBench b;
    OrvikMiniDlg* e = b.open();
    BoxCloser boxes;

    clickRestore(b);

    QCOMPARE(boxes.texts.last(), QString(kRestored));
    QCOMPARE(b.glob() + b.user(), shipped);
    QCOMPARE(bytesOf(e->globImage()) + bytesOf(e->userImage()), shipped);
    // An index of -1 means no entry is selected, as when a setting has no matching entry in its
    // box.
    for (QComboBox* combo : e->findChildren<QComboBox*>())
        QVERIFY2(combo->currentIndex() >= 0, qPrintable(combo->objectName()));
    // A spin box clamps what it is given to its range, so a setting outside that range would show
    // a different number from the image.
    QCOMPARE(b.widget<QSpinBox>("m_sbTempo")->value(), int(e->globImage().tempo));
    QCOMPARE(b.widget<QSpinBox>("m_sbGate")->value(), int(e->globImage().gate));
    QCOMPARE(b.widget<QSpinBox>("m_sbSwing")->value(), int(e->globImage().swing));
    QCOMPARE(b.widget<QSpinBox>("m_sbKeybedMax")->value(), int(e->userImage().keybed.maxVelocity));
    QCOMPARE(b.widget<QSpinBox>("sp_knob4")->value(), int(e->userImage().encoder_para.cc));
}

// Supplies main() with the application object that the editor's widgets need.
QTEST_MAIN(TestOrvikMiniRestore)
#include "tst_orvik_mini_restore.moc"
