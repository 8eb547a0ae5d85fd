// What the 25-key keyboard editor writes while it draws: after quick preset
// picks, after a first read that failed part way, after a transfer whose
// re-read failed, and for an edit made while a preset byte is written. Only
// the user's own edits may change the device's memory. Runs from a folder of
// its own: bin/VANT.bin lies there.

#include "CommandFiles.h"
#include "OrvikBench.h"
#include "RedrawChecks.h"

#include <QComboBox>
#include <QSpinBox>
#include <QTemporaryDir>

namespace
{
// Where preset p's field at offset lies in the user block.
int at(int p, int offset)
{
    return int(ORVIK_PRESET_SIZE) * p + offset;
}

// The preset whose values the rows show, told by knob 1's CC (8p there).
int shownPreset(OrvikDlg* e)
{
    return e->m_listKnob[0].sbCc->value() / 8;
}
}

class TestOrvikRedraws : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void quickPresetPicksWriteOnlyThePresetByte_data();
    void quickPresetPicksWriteOnlyThePresetByte();
    void presetPickedDuringPollReadIsShown();
    void presetPickedDuringImportIsShown();
    void unreadPresetIsNotOverwritten_data();
    void unreadPresetIsNotOverwritten();
    void failedTransferAndRereadWriteNoField_data();
    void failedTransferAndRereadWriteNoField();
    void editDuringPresetWriteLandsInShownPreset_data();
    void editDuringPresetWriteLandsInShownPreset();

private:
    AppBinFile m_factory{"VANT.bin"};
    QTemporaryDir m_dir;
};

void TestOrvikRedraws::initTestCase()
{
    OrvikBench::pollTimersStopped = true;  // the requests counted are the test's own
    QVERIFY(m_dir.isValid());
}

void TestOrvikRedraws::quickPresetPicksWriteOnlyThePresetByte_data()
{
    addQuickPresetPickRows();
}

// Each pick's byte is written while the next pick waits: the rows end on the
// preset the selector shows, and no preset takes another's values.
void TestOrvikRedraws::quickPresetPicksWriteOnlyThePresetByte()
{
    QFETCH(bool, held);

    OrvikBench bench(deviceGlob(), distinctPresets());  // preset 2 current
    OrvikDlg* e = bench.open();

    verifyQuickPresetPicks(bench, e->ui.m_cbPreset, held, 6, [e] { return int(e->m_glob.preset); },
                           [e] { return shownPreset(e); });
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(e->m_listPod[15].sbValue1->value(), 8 * 6 + 15);
    QCOMPARE(bench.imageUser(), distinctPresets());

    // An edit now goes to the preset shown.
    e->ui.m_sbKeybedMax->setValue(90);
    QCOMPARE(bench.writes().back().address, unsigned(at(6, 4)));
}

// The poll reads the head of the preset shown, which the device changed, and
// the user picks preset 6 meanwhile: the widgets end on preset 6.
void TestOrvikRedraws::presetPickedDuringPollReadIsShown()
{
    OrvikBench bench(deviceGlob(), distinctPresets());  // preset 2 current
    OrvikDlg* e = bench.open();

    verifyPickDuringPollRead(bench, e->ui.m_cbPreset, 5, unsigned(at(1, 1)), [&] { bench.poll(); }, [e] { return shownPreset(e); });
}

// The user picks preset 6 while the import's preset is written: the widgets
// end on preset 6.
void TestOrvikRedraws::presetPickedDuringImportIsShown()
{
    OrvikBench bench(deviceGlob(), distinctPresets());  // preset 2 current
    OrvikDlg* e = bench.open();
    const QByteArray file = flipped(bench.user().mid(at(1, 0), int(ORVIK_PRESET_SIZE)));
    const QString path = m_dir.filePath("picked.zeph");
    writeFile(path, file);
    BoxCloser boxes;
    boxes.fileName = path;

    verifyPickDuringTransfer(
        bench, e->ui.m_cbPreset, 5, [&] { e->ui.m_btnImportConfig->click(); }, unsigned(at(1, 0)), file, [e] { return shownPreset(e); });
}

void TestOrvikRedraws::unreadPresetIsNotOverwritten_data()
{
    addUnreadPresetRows({0, 1, 2, 3});
}

// The first read stopped at block k: the image holds zeros from there on.
// Choosing preset 8, which lies in the last block, writes at most its byte.
void TestOrvikRedraws::unreadPresetIsNotOverwritten()
{
    QFETCH(int, block);
    QFETCH(bool, byDevice);

    OrvikBench bench(deviceGlob(), distinctPresets());
    failFirstUserReadAt(bench.sim, block);
    OrvikDlg* e = bench.open();
    QVERIFY(!e->imageRead());

    verifyUnreadPresetKept(bench, e->ui.m_cbPreset, byDevice, 7, [&] { bench.poll(); });
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(bench.writes().size(), std::size_t(byDevice ? 0 : 1));  // following the device writes nothing
    QCOMPARE(e->ui.m_cbKeybedChan->currentIndex(), int(e->m_usr[7].keybed.channel));
}

void TestOrvikRedraws::failedTransferAndRereadWriteNoField_data()
{
    addTransferFailureRows(4);
}

// A restore or import fails at block k and the read of what the device then
// holds fails too: the editor writes none of the file's values afterwards.
void TestOrvikRedraws::failedTransferAndRereadWriteNoField()
{
    QFETCH(bool, restore);
    QFETCH(int, fault);
    QFETCH(bool, taken);
    QFETCH(int, block);

    OrvikBench bench(deviceGlob(), distinctPresets());  // preset 2 current
    OrvikDlg* e = bench.open();
    const int start = restore ? 0 : at(1, 0);
    // The file differs from the device in every byte, preset 2's rows too.
    const QByteArray file =
        flipped(bench.user().mid(start, restore ? int(ORVIK_USER_SIZE) : int(ORVIK_PRESET_SIZE)));
    const QString path = m_dir.filePath("failing.zeph");
    writeFile(restore ? m_factory.path : path, file);
    bench.sim.addFault({Fault(fault), Kind::Write, unsigned(block), 1});
    BoxCloser boxes;
    boxes.fileName = path;

    verifyFailedTransferWritesNoField(
        bench, [&] { (restore ? e->ui.m_btnResetFactory : e->ui.m_btnImportConfig)->click(); },
        [&] { bench.poll(); }, unsigned(start), file, block, taken);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!boxes.texts.contains("Import success!"));
    QCOMPARE(boxes.texts.filter("restored to factory").size(), 0);
}

void TestOrvikRedraws::editDuringPresetWriteLandsInShownPreset_data()
{
    QTest::addColumn<bool>("combo");
    QTest::newRow("a spin box: keybed max velocity") << false;
    QTest::newRow("a combo box: keybed channel") << true;
}

// Preset 4 is chosen and, while its byte is written, the user edits a row: the
// edit goes to the preset the rows show at that moment, preset 4.
void TestOrvikRedraws::editDuringPresetWriteLandsInShownPreset()
{
    QFETCH(bool, combo);

    OrvikBench bench(deviceGlob(), distinctPresets());  // preset 2 current
    OrvikDlg* e = bench.open();

    verifyEditDuringPresetWrite(
        bench, e->ui.m_cbPreset, 3, [e] { return shownPreset(e); },
        [&] {
            if (combo)
                e->ui.m_cbKeybedChan->setCurrentIndex(12);
            else
                e->ui.m_sbKeybedMax->setValue(90);
        },
        [&](int shown) {
            QByteArray user = distinctPresets();
            user[at(shown, combo ? 0 : 4)] = char(combo ? 12 : 90);
            return user;
        });
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(bench.imageUser(), bench.user());
}

QTEST_MAIN(TestOrvikRedraws)
#include "tst_orvik_redraws.moc"
