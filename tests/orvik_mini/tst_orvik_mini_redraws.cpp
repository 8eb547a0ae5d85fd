// What the mini keyboard editor writes while it draws: after a first read
// that failed part way and after a restore whose re-read failed. Only the
// user's own edits may change the device's memory. Runs from a folder of its
// own: bin/PESK.bin lies there.

#include "CommandFiles.h"
#include "MiniFixture.h"
#include "TransferFailures.h"

#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>

using Fault = SimController::Fault;

class TestOrvikMiniRedraws : public QObject
{
    Q_OBJECT

private slots:
    void unreadBlockIsNotOverwritten_data();
    void unreadBlockIsNotOverwritten();
    void failedRestoreAndRereadWriteNoField_data();
    void failedRestoreAndRereadWriteNoField();

private:
    AppBinFile m_factory{"PESK.bin"};
};

void TestOrvikMiniRedraws::unreadBlockIsNotOverwritten_data()
{
    QTest::addColumn<bool>("global");
    QTest::newRow("global block unread") << true;
    QTest::newRow("user block unread") << false;
}

// The first read failed for one block, whose image stays zeros. The device's
// own octave and tempo changes, drawn by the poll, write nothing.
void TestOrvikMiniRedraws::unreadBlockIsNotOverwritten()
{
    QFETCH(bool, global);

    MiniBench b;
    if (global)
        b.sim.addFault({Fault::WrongAddress, Kind::Read, 0, 1});
    else
        failFirstUserReadAt(b.sim, 0);
    OrvikMiniDlg* e = b.open();
    QVERIFY(!e->imageRead());
    b.sim.setMemory(SimController::RegionUser, QByteArray(1, '\x02'), offsetof(t_keybed, octave));
    b.sim.setMemory(SimController::RegionGlobal, bytesOf(uint16_t(200)), offsetof(t_mini_glob, tempo));
    const QByteArray glob = b.glob();
    const QByteArray user = b.user();
    b.sim.clearRequests();

    b.poll();

    QCOMPARE(b.widget<QSpinBox>("m_sbKeybedOctave")->value(), 2);
    QCOMPARE(b.widget<QSpinBox>("m_sbTempo")->value(), 200);
    QCOMPARE(b.writes().size(), std::size_t(0));
    QCOMPARE(b.glob(), glob);
    QCOMPARE(b.user(), user);
}

void TestOrvikMiniRedraws::failedRestoreAndRereadWriteNoField_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("block");  // 0: the global block, 1: the user block
    for (const WriteFailure& f : writeFailures())
    {
        QTest::addRow("global block %s", f.name) << int(f.fault) << 0;
        QTest::addRow("user block %s", f.name) << int(f.fault) << 1;
    }
}

// One of the restore's two writes fails and every read after it too: nothing
// is written but the restore's own blocks, also by a later poll; each block on
// the device is either as it was or the file's.
void TestOrvikMiniRedraws::failedRestoreAndRereadWriteNoField()
{
    QFETCH(int, fault);
    QFETCH(int, block);

    MiniBench b;
    b.open();
    const QByteArray glob = b.glob();
    const QByteArray user = b.user();
    const QByteArray file = flipped(glob + user);
    writeFile(m_factory.path, file);
    b.sim.clearRequests();
    b.sim.addFault({Fault(fault), Kind::Write, unsigned(block), 1});
    failRereads(b.sim);
    BoxCloser boxes;

    b.widget<QPushButton>("m_btnResetFactory")->click();
    b.sim.clearFaults();
    b.poll();

    QCOMPARE(boxes.texts.filter("restored to factory").size(), 0);
    for (const Req& w : b.writes())
        QVERIFY2(w.address == 0 && w.data.size() == (w.region == SimController::RegionGlobal ? glob : user).size(),
                 "a field was written");
    QVERIFY(b.glob() == glob || b.glob() == file.left(glob.size()));
    QVERIFY(b.user() == user || b.user() == file.mid(glob.size()));
}

QTEST_MAIN(TestOrvikMiniRedraws)
#include "tst_orvik_mini_redraws.moc"
