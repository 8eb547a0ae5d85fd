#pragma once

// The check that a poll keeps a user's edit made inside it, shared by the
// keyboard editors' tests.

#include "DeviceBench.h"

#include <QByteArray>
#include <QSpinBox>
#include <QtTest>

#include <functional>

// The columns of a test table for verifyEditDuringPollReadIsKept: the read,
// the spin box's object name, the value and where it lives on the device.
inline void addEditDuringPollColumns()
{
    QTest::addColumn<int>("read");
    QTest::addColumn<QString>("spin");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("region");
    QTest::addColumn<unsigned>("address");
}

// Runs `tick` (one poll) while the user sets `box` to `value` at the event
// pass after the device answered the tick's read number `read`: the bytes read
// are older than the edit. The edit must stay in the widget, in the editor's
// image (imageOf(region)) and on the device at `address`, and be the only
// write.
inline void verifyEditDuringPollReadIsKept(DeviceBench& bench, const std::function<void()>& tick, QSpinBox* box,
                                           int read, int value, int region, unsigned address,
                                           const std::function<QByteArray(int)>& imageOf)
{
    QVERIFY(box);
    QVERIFY(box->value() != value);

    QVERIFY(bench.runWithEditAfterRead(read, [&] { box->setValue(value); }, tick));

    QCOMPARE(box->value(), value);
    QCOMPARE(int(uint8_t(imageOf(region).at(address))), value);
    QCOMPARE(int(uint8_t(bench.sim.memory(region).at(address))), value);
    const std::vector<SimController::Request> writes = bench.writes();
    QCOMPARE(writes.size(), std::size_t(1));
    QCOMPARE(writes[0].address, address);
}
