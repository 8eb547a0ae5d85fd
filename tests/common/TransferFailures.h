#pragma once

// Writes of a restore or import that fail at one block, and what the device
// holds afterwards.

#include "CUSBConnect.h"
#include "SimController.h"

#include <QByteArray>
#include <QtTest>

#include <algorithm>
#include <vector>

// The ways a block's write fails: the device refuses it, or it takes the
// block and its reply goes wrong.
struct WriteFailure
{
    SimController::Fault fault;
    bool taken;  // the device took the block
    const char* name;
};

inline std::vector<WriteFailure> writeFailures()
{
    return {{SimController::Fault::AckStatus1, false, "refused"},
            {SimController::Fault::WrongType, true, "taken, wrong reply"},
            {SimController::Fault::TooShort, true, "taken, short reply"}};
}

// Rows (restore, fault, taken, block) for a restore of restoreBlocks blocks
// failing at each block and for a one-block import, with each kind of failure.
inline void addTransferFailureRows(int restoreBlocks)
{
    QTest::addColumn<bool>("restore");  // else an import
    QTest::addColumn<int>("fault");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<int>("block");
    for (const WriteFailure& f : writeFailures())
    {
        for (int k = 0; k < restoreBlocks; ++k)
            QTest::addRow("restore, block %d %s", k + 1, f.name) << true << int(f.fault) << f.taken << k;
        QTest::addRow("import, %s", f.name) << false << int(f.fault) << f.taken << 0;
    }
}

// What a device holds after a write of `sent` over `old` failed at its block
// k: the blocks before k were written, and block k too when the device took it.
inline QByteArray afterFailedBlock(const QByteArray& old, const QByteArray& sent, int k, bool blockTaken)
{
    const int end = std::min(sent.size(), int(CUSBConnect::WRITE_BLOCK) * (k + (blockTaken ? 1 : 0)));
    return sent.left(end) + old.mid(end);
}

// After a write that failed, every read fails as well (the device answers with
// a wrong address: no box) until the test clears the faults: the editor's
// re-read of what the device holds gets nothing.
inline void failRereads(SimController& sim)
{
    sim.addFault({SimController::Fault::WrongAddress, SimController::RequestKind::Read, 0, 0});
}

// An editor's first read (the global block, then the user block) fails at
// block k of its user block; the blocks before it come in.
inline void failFirstUserReadAt(SimController& sim, int k)
{
    sim.addFault({SimController::Fault::WrongAddress, SimController::RequestKind::Read, unsigned(1 + k), 1});
}
