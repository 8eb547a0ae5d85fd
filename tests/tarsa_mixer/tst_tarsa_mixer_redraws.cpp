// What the mixer editor writes while it draws: after quick preset picks,
// after a first read that failed part way, after a transfer whose re-read
// failed, and for an edit made while a preset byte is written. Only the user's
// own edits may change the device's memory. Runs from a folder of its own:
// bin/RULO.bin lies there.

#include "CommandFiles.h"
#include "MixerBench.h"
#include "RedrawChecks.h"

#include <QComboBox>
#include <QSpinBox>
#include <QTemporaryDir>

namespace
{
int at(int p, int offset)
{
    return int(TARSA_PRESET_SIZE) * p + offset;
}

// The preset whose values the widgets show, told by the knob's channel (p).
int shownPreset(TarsaMixer* e)
{
    return e->ui.cb_knob3->currentIndex();
}
}

class TestTarsaMixerRedraws : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void quickPresetPicksWriteOnlyThePresetByte_data();
    void quickPresetPicksWriteOnlyThePresetByte();
    void unreadPresetIsNotOverwritten_data();
    void unreadPresetIsNotOverwritten();
    void failedTransferAndRereadWriteNoField_data();
    void failedTransferAndRereadWriteNoField();
    void editDuringPresetWriteLandsInShownPreset_data();
    void editDuringPresetWriteLandsInShownPreset();

private:
    AppBinFile m_factory{"RULO.bin"};
    QTemporaryDir m_dir;
};

void TestTarsaMixerRedraws::initTestCase()
{
    MixerBench::pollTimersStopped = true;  // the requests counted are the test's own
    QVERIFY(m_dir.isValid());
}

void TestTarsaMixerRedraws::quickPresetPicksWriteOnlyThePresetByte_data()
{
    addQuickPresetPickRows();
}

void TestTarsaMixerRedraws::quickPresetPicksWriteOnlyThePresetByte()
{
    QFETCH(bool, held);

    MixerBench bench(1);
    TarsaMixer* e = bench.open();

    verifyQuickPresetPicks(bench, e->ui.cb_preset, held, 7, [e] { return int(e->m_glob); },
                           [e] { return shownPreset(e); });
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(bench.imageUser(), deviceUser());
    e->ui.sp_knob6->setValue(90);
    QCOMPARE(bench.writes().back().address, unsigned(at(7, offsetof(t_mixer_user_config, knob) + 5)));
}

void TestTarsaMixerRedraws::unreadPresetIsNotOverwritten_data()
{
    // Preset 11 lies in blocks 32 to 35.
    addUnreadPresetRows({0, 17, 31, 34});
}

void TestTarsaMixerRedraws::unreadPresetIsNotOverwritten()
{
    QFETCH(int, block);
    QFETCH(bool, byDevice);

    MixerBench bench(1);
    failFirstUserReadAt(bench.sim, block);
    TarsaMixer* e = bench.open();
    QVERIFY(!e->imageRead());

    verifyUnreadPresetKept(bench, e->ui.cb_preset, byDevice, 10, [&] { bench.poll(); });
}

void TestTarsaMixerRedraws::failedTransferAndRereadWriteNoField_data()
{
    addTransferFailureRows(2);
}

void TestTarsaMixerRedraws::failedTransferAndRereadWriteNoField()
{
    QFETCH(bool, restore);
    QFETCH(int, fault);
    QFETCH(bool, taken);
    QFETCH(int, block);

    MixerBench bench(1);
    TarsaMixer* e = bench.open();
    const int start = restore ? 0 : at(1, 0);
    // The file differs from the device in every byte, preset 2's too.
    const QByteArray file =
        flipped(bench.user().mid(start, restore ? int(TARSA_USER_SIZE) : int(TARSA_PRESET_SIZE)));
    const QString path = m_dir.filePath("failing.tarsa");
    writeFile(restore ? m_factory.path : path, file);
    bench.sim.addFault({Fault(fault), Kind::Write, unsigned(block), 1});
    BoxCloser boxes;
    boxes.fileName = path;

    verifyFailedTransferWritesNoField(
        bench, [&] { (restore ? e->ui.btn_resetFactory : e->ui.m_btnImportConfig)->click(); },
        [&] { bench.poll(); }, unsigned(start), file, block, taken);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!boxes.texts.contains("Import success!"));
    QCOMPARE(boxes.texts.filter("restored to factory").size(), 0);
}

void TestTarsaMixerRedraws::editDuringPresetWriteLandsInShownPreset_data()
{
    QTest::addColumn<bool>("combo");
    QTest::newRow("a spin box: knob max") << false;
    QTest::newRow("a combo box: knob speed") << true;
}

void TestTarsaMixerRedraws::editDuringPresetWriteLandsInShownPreset()
{
    QFETCH(bool, combo);

    MixerBench bench(1);
    TarsaMixer* e = bench.open();
    const int offset = int(offsetof(t_mixer_user_config, knob)) + (combo ? 1 : 5);

    verifyEditDuringPresetWrite(
        bench, e->ui.cb_preset, 4, [e] { return shownPreset(e); },
        [&] {
            if (combo)
                e->ui.cb_knob2->setCurrentIndex(4);
            else
                e->ui.sp_knob6->setValue(90);
        },
        [&](int shown) {
            QByteArray user = deviceUser();
            user[at(shown, offset)] = char(combo ? 4 : 90);
            return user;
        });
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(bench.imageUser(), bench.user());
}

QTEST_MAIN(TestTarsaMixerRedraws)
#include "tst_tarsa_mixer_redraws.moc"
