#pragma once

// The checks that an editor writes only what the user edits, shared by the
// editors' tests: quick preset picks made while the editor writes the preset
// byte of the pick before (the link lets events through once the device has
// acknowledged it), an edit made then, and the redraws after a first read that
// failed part way or a transfer whose re-read failed. They judge by the
// device's memory and the writes it received.

#include "DeviceBench.h"
#include "TransferFailures.h"

#include <QByteArray>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QtTest>

#include <functional>

// The device's reply latency in the quick picks: each answer comes in with the
// user's next input already waiting.
constexpr unsigned kPresetPickReplyMs = 5;

// Picks `first`, then `second` at the event pass after the device acknowledged
// the first write of the pick. True when the second pick came inside the first.
inline bool pickTwiceQuickly(DeviceBench& bench, QComboBox* selector, int first, int second)
{
    return bench.runWithEditAfterWrite(
        1, [selector, second] { selector->setCurrentIndex(second); },
        [selector, first] { selector->setCurrentIndex(first); });
}

// An arrow key held over the selector: a press and `repeats` auto-repeated
// presses that wait in the queue and come in while the earlier presses' picks
// are written.
inline void holdArrowKey(QComboBox* selector, Qt::Key key, int repeats)
{
    for (int i = 0; i < repeats; ++i)
        QCoreApplication::postEvent(selector, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, QString(), true));
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(selector, &press);
}

// A write of the preset byte: the mixer's one-byte global block, the first
// byte of a keyboard's.
inline bool isPresetByteWrite(const SimController::Request& w)
{
    return w.region == SimController::RegionGlobal && w.address == 0 && w.length == 1;
}

// The column (held) of verifyQuickPresetPicks.
inline void addQuickPresetPickRows()
{
    QTest::addColumn<bool>("held");
    QTest::newRow("a second pick while the first is written") << false;
    QTest::newRow("Down held") << true;
}

// From the selector's preset, either picks last - 3 and then last while the
// first is written, or holds Down until last; the device answers 5 ms late.
// The selector, the editor's preset (presetOf) and the preset its widgets show
// (shownPreset) end on last, nothing but preset bytes is written, and the
// device's presets stay as they were.
inline void verifyQuickPresetPicks(DeviceBench& bench, QComboBox* selector, bool held, int last,
                                   const std::function<int()>& presetOf, const std::function<int()>& shownPreset)
{
    const QByteArray user = bench.user();
    const int from = selector->currentIndex();
    QVERIFY(last - 3 > from);
    bench.sim.setReplyDelay(kPresetPickReplyMs);

    if (held)
        holdArrowKey(selector, Qt::Key_Down, last - from - 1);
    else
        QVERIFY2(pickTwiceQuickly(bench, selector, last - 3, last), "the second pick came after the first");
    QTRY_COMPARE_WITH_TIMEOUT(selector->currentIndex(), last, 30000);
    bench.sim.setReplyDelay(0);

    QCOMPARE(presetOf(), last);
    QCOMPARE(shownPreset(), last);
    const std::vector<SimController::Request> writes = bench.writes();
    QCOMPARE(writes.size(), std::size_t(held ? last - from : 2));
    for (const SimController::Request& w : writes)
        QVERIFY2(isPresetByteWrite(w), "a preset's field was written");
    QCOMPARE(int(uint8_t(bench.glob().at(0))), last);
    QCOMPARE(bench.user(), user);
}

// Picks `preset` and, once its byte is acknowledged, runs the user's `edit`.
// The widgets show that preset by then (shownPreset), and the device's user
// block ends as expectedUser(the preset shown at the edit) says.
inline void verifyEditDuringPresetWrite(DeviceBench& bench, QComboBox* selector, int preset,
                                        const std::function<int()>& shownPreset, const std::function<void()>& edit,
                                        const std::function<QByteArray(int)>& expectedUser)
{
    int shown = -1;
    QVERIFY(bench.runWithEditAfterWrite(
        1,
        [&] {
            shown = shownPreset();
            edit();
        },
        [&] { selector->setCurrentIndex(preset); }));

    QCOMPARE(bench.user(), expectedUser(shown));
    QCOMPARE(shown, preset);
    QCOMPARE(shownPreset(), preset);
    const std::vector<SimController::Request> writes = bench.writes();
    QCOMPARE(writes.size(), std::size_t(2));
    QVERIFY(isPresetByteWrite(writes[0]));
}

// The device's own keybed change at `headAddress` (in the shown preset's head,
// which the poll follows) is read by a poll, and the user picks `preset` once
// that read is answered. The widgets end on the picked preset, and nothing but
// its byte is written.
inline void verifyPickDuringPollRead(DeviceBench& bench, QComboBox* selector, int preset, unsigned headAddress,
                                     const std::function<void()>& poll, const std::function<int()>& shownPreset)
{
    QByteArray user = bench.user();
    user[int(headAddress)] = char(user.at(int(headAddress)) ^ 0x01);
    bench.sim.setMemory(SimController::RegionUser, user);

    QVERIFY(bench.runWithEditAfterRead(2, [&] { selector->setCurrentIndex(preset); }, poll));

    QCOMPARE(selector->currentIndex(), preset);
    QCOMPARE(shownPreset(), preset);
    const std::vector<SimController::Request> writes = bench.writes();
    QCOMPARE(writes.size(), std::size_t(1));
    QVERIFY(isPresetByteWrite(writes[0]));
    QCOMPARE(bench.user(), user);
}

// The user picks `preset` once the first block of `transfer` (an import
// writing `file` at `start`) is acknowledged. The widgets end on the picked
// preset, and the device holds the file and the new preset byte.
inline void verifyPickDuringTransfer(DeviceBench& bench, QComboBox* selector, int preset,
                                     const std::function<void()>& transfer, unsigned start, const QByteArray& file,
                                     const std::function<int()>& shownPreset)
{
    QByteArray user = bench.user();
    user.replace(int(start), file.size(), file);

    QVERIFY(bench.runWithEditAfterWrite(1, [&] { selector->setCurrentIndex(preset); }, transfer));

    QCOMPARE(selector->currentIndex(), preset);
    QCOMPARE(shownPreset(), preset);
    QCOMPARE(bench.user(), user);
    QCOMPARE(int(uint8_t(bench.glob().at(0))), preset);
}

// The columns (block, byDevice) of verifyUnreadPresetKept, a row for each block.
inline void addUnreadPresetRows(const QList<int>& blocks)
{
    QTest::addColumn<int>("block");
    QTest::addColumn<bool>("byDevice");
    for (int k : blocks)
    {
        QTest::addRow("user block %d unread, preset chosen", k + 1) << k << false;
        QTest::addRow("user block %d unread, preset chosen on the device", k + 1) << k << true;
    }
}

// The editor's first read stopped at a user block (failFirstUserReadAt before
// the editor was made). Choosing `preset`, on the selector or on the device
// with the poll following (`poll`), writes at most the preset byte; the device
// keeps its presets.
inline void verifyUnreadPresetKept(DeviceBench& bench, QComboBox* selector, bool byDevice, int preset,
                                   const std::function<void()>& poll)
{
    const QByteArray user = bench.user();
    if (byDevice)
    {
        bench.sim.setMemory(SimController::RegionGlobal, QByteArray(1, char(preset)));
        poll();
    }
    else
    {
        selector->setCurrentIndex(preset);
    }

    QCOMPARE(selector->currentIndex(), preset);
    const std::vector<SimController::Request> writes = bench.writes();
    QVERIFY(writes.size() <= 1);
    for (const SimController::Request& w : writes)
        QVERIFY2(isPresetByteWrite(w) && w.data == QByteArray(1, char(preset)), "a preset's field was written");
    QCOMPARE(bench.user(), user);
    QCOMPARE(int(uint8_t(bench.glob().at(0))), preset);
}

// `transfer` (a restore or import) writes `file` at `start` in the user block
// and fails at its block `block` (a fault set by the caller), and every read
// after it fails (failRereads). Only the transfer's blocks up to the failed one
// are written, also by a later poll (`poll`, once the reads work again), and
// the device holds what the blocks it took wrote.
inline void verifyFailedTransferWritesNoField(DeviceBench& bench, const std::function<void()>& transfer,
                                              const std::function<void()>& poll, unsigned start,
                                              const QByteArray& file, int block, bool taken)
{
    const QByteArray before = bench.user();
    failRereads(bench.sim);
    transfer();
    bench.sim.clearFaults();

    const std::vector<SimController::Request> writes = bench.writes();
    QCOMPARE(writes.size(), std::size_t(block + 1));
    for (std::size_t i = 0; i < writes.size(); ++i)
        QVERIFY2(writes[i].region == SimController::RegionUser
                     && writes[i].address == start + CUSBConnect::WRITE_BLOCK * i,
                 "a field was written");
    QByteArray expected = before;
    expected.replace(int(start), file.size(),
                     afterFailedBlock(before.mid(int(start), file.size()), file, block, taken));
    QCOMPARE(bench.user(), expected);

    poll();
    QCOMPARE(bench.writes().size(), writes.size());
    QCOMPARE(bench.user(), expected);
}
