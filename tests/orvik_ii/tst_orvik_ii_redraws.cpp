// What the second-generation keyboard editor writes while it draws: after
// quick preset picks, after a first read that failed part way, after a
// transfer whose re-read failed, and for an edit made while a preset byte is
// written. Only the user's own edits may change the device's memory. Runs
// from a folder of its own: bin/VANT2.bin lies there.

#include "CommandFiles.h"
#include "OrvikIIBench.h"
#include "RedrawChecks.h"

#include <QComboBox>
#include <QSpinBox>
#include <QTemporaryDir>

namespace
{
int at(int p, int offset)
{
    return int(ORVIK_II_PRESET_SIZE) * p + offset;
}

// The preset whose values the widgets show, told by the keybed channel (p).
int shownPreset(OrvikII* e)
{
    return e->ui.m_cbKeybedChan->currentIndex();
}
}

class TestOrvikIIRedraws : public QObject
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
    AppBinFile m_factory{"VANT2.bin"};
    QTemporaryDir m_dir;
};

void TestOrvikIIRedraws::initTestCase()
{
    OrvikIIBench::pollTimersStopped = true;  // the requests counted are the test's own
    QVERIFY(m_dir.isValid());
}

void TestOrvikIIRedraws::quickPresetPicksWriteOnlyThePresetByte_data()
{
    addQuickPresetPickRows();
}

void TestOrvikIIRedraws::quickPresetPicksWriteOnlyThePresetByte()
{
    QFETCH(bool, held);

    OrvikIIBench bench;  // preset 1 current
    OrvikII* e = bench.open();

    verifyQuickPresetPicks(bench, e->ui.cb_preset, held, 5, [e] { return e->currentPreset(); },
                           [e] { return shownPreset(e); });
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(bench.imageUser(), deviceUser());
    e->ui.m_sbKeybedMax->setValue(90);
    QCOMPARE(bench.writes().back().address, unsigned(at(5, 4)));
}

// The poll reads the head of the preset shown, which the device changed, and
// the user picks preset 6 meanwhile: the widgets end on preset 6.
void TestOrvikIIRedraws::presetPickedDuringPollReadIsShown()
{
    OrvikIIBench bench;  // preset 1 current
    OrvikII* e = bench.open();

    verifyPickDuringPollRead(bench, e->ui.cb_preset, 5, unsigned(at(0, 1)), [&] { bench.poll(); }, [e] { return shownPreset(e); });
}

// The user picks preset 6 while the import's preset is written: the widgets
// end on preset 6.
void TestOrvikIIRedraws::presetPickedDuringImportIsShown()
{
    OrvikIIBench bench;  // preset 1 current
    OrvikII* e = bench.open();
    const QByteArray file = flipped(bench.user().mid(0, int(ORVIK_II_PRESET_SIZE)));
    const QString path = m_dir.filePath("picked.zephII");
    writeFile(path, file);
    AlertCloser closer;
    closer.fileName = path;

    verifyPickDuringTransfer(
        bench, e->ui.cb_preset, 5, [&] { e->ui.m_btnImportConfig->click(); }, unsigned(0), file, [e] { return shownPreset(e); });
}

void TestOrvikIIRedraws::unreadPresetIsNotOverwritten_data()
{
    addUnreadPresetRows({0, 1, 2, 3});
}

// Preset 8 lies in the last two blocks: its bytes from block k on are zeros in
// the image after the first read stopped at k.
void TestOrvikIIRedraws::unreadPresetIsNotOverwritten()
{
    QFETCH(int, block);
    QFETCH(bool, byDevice);

    OrvikIIBench bench;
    failFirstUserReadAt(bench.sim, block);
    OrvikII* e = bench.open();
    QVERIFY(!e->imageRead());

    verifyUnreadPresetKept(bench, e->ui.cb_preset, byDevice, 7, [&] { bench.poll(); });
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(bench.writes().size(), std::size_t(byDevice ? 0 : 1));  // following the device writes nothing
    QCOMPARE(e->ui.m_sbKeybedMax->value(), int(e->m_usr[7].keybed.maxVelocity));
}

void TestOrvikIIRedraws::failedTransferAndRereadWriteNoField_data()
{
    addTransferFailureRows(4);
}

void TestOrvikIIRedraws::failedTransferAndRereadWriteNoField()
{
    QFETCH(bool, restore);
    QFETCH(int, fault);
    QFETCH(bool, taken);
    QFETCH(int, block);

    OrvikIIBench bench;  // preset 1 current
    OrvikII* e = bench.open();
    // The file differs from the device in every byte, preset 1's too.
    const QByteArray file =
        flipped(bench.user().left(restore ? int(ORVIK_II_USER_SIZE) : int(ORVIK_II_PRESET_SIZE)));
    const QString path = m_dir.filePath("failing.zephII");
    writeFile(restore ? m_factory.path : path, file);
    bench.sim.addFault({Fault(fault), Kind::Write, unsigned(block), 1});
    AlertCloser closer;
    closer.fileName = path;

    verifyFailedTransferWritesNoField(
        bench, [&] { (restore ? e->ui.btn_resetFactory : e->ui.m_btnImportConfig)->click(); },
        [&] { bench.poll(); }, 0, file, block, taken);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!closer.texts().contains("Import successfully!"));
    QCOMPARE(closer.texts().filter("Successful recovery").size(), 0);
}

void TestOrvikIIRedraws::editDuringPresetWriteLandsInShownPreset_data()
{
    QTest::addColumn<bool>("combo");
    QTest::newRow("a spin box: keybed max velocity") << false;
    QTest::newRow("a combo box: knob 1 channel") << true;
}

void TestOrvikIIRedraws::editDuringPresetWriteLandsInShownPreset()
{
    QFETCH(bool, combo);

    OrvikIIBench bench;  // preset 1 current
    OrvikII* e = bench.open();
    const int offset = combo ? int(offsetof(t_user_config_ii, knob) + offsetof(t_knob, channel)) : 4;

    verifyEditDuringPresetWrite(
        bench, e->ui.cb_preset, 3, [e] { return shownPreset(e); },
        [&] {
            if (combo)
                e->ui.cb_knob3->setCurrentIndex(12);
            else
                e->ui.m_sbKeybedMax->setValue(90);
        },
        [&](int shown) {
            QByteArray user = deviceUser();
            user[at(shown, offset)] = char(combo ? 12 : 90);
            return user;
        });
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(bench.imageUser(), bench.user());
}

QTEST_MAIN(TestOrvikIIRedraws)
#include "tst_orvik_ii_redraws.moc"
