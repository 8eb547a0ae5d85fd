#pragma once

// A device that fails under an editor's commands and edits, tried alike in
// every editor. Each editor's test supplies a Target that names its buttons,
// files, fields and images; these run the scenarios against it. After each one
// the device holds what it held apart from what the user's own action wrote,
// no success text follows a failure, and one user action shows at most one box.
//
// A Target T provides:
//   using Bench, Editor;           the bench of the editor's tests
//   Editor* open(Bench&)
//   QByteArray image(Bench&, int region)
//   QList<ImageSpan> restoreSpans(), QString factoryPath(), QPushButton* restoreButton(Editor*)
//   QPushButton* importButton(Editor*) (null: none), QString importSuffix(), ImageSpan importSpan(Bench&)
//   QPushButton* exportButton(Editor*) (null: none), QByteArray exported(Bench&): the device's bytes
//       that an export now must hold
//   QSpinBox* spin(Editor*), unsigned spinAddress(Bench&): a field of FLASH_USER that the user edits
//   bool pickPreset(Editor*, int p): the user picks preset p; false when the editor has none
//   void changeDeviceForPoll(Bench&): the user changes on the device what the poll follows
//   void poll(Bench&), void reconnect(Bench&)
//   QStringList successTexts()

#include "AlertCloser.h"
#include "CommandFiles.h"
#include "DeviceBench.h"
#include "MaskWidget.h"
#include "PumpedAction.h"

#include <QByteArray>
#include <QComboBox>
#include <QMap>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

// Bytes of the device's memory a transfer covers, in the order it sends them.
struct ImageSpan
{
    int region;
    unsigned address;
    unsigned length;
};

// What a Target on an EditorBench has alike.
template <typename B, typename E>
struct EditorBenchTarget
{
    using Bench = B;
    using Editor = E;
    static Editor* open(Bench& b) { return b.open(); }
    static QByteArray image(Bench& b, int region) { return b.image(region); }
    static void poll(Bench& b) { b.poll(); }
    static void reconnect(Bench& b) { b.reconnect(); }
    // The user picks preset p in the editor's selector.
    static bool pick(QComboBox* selector, int p)
    {
        selector->setCurrentIndex(p);
        return true;
    }
};

template <typename T>
struct EditorFaults
{
    using Bench = typename T::Bench;
    using Editor = typename T::Editor;
    using Fault = SimController::Fault;
    using Kind = SimController::RequestKind;
    using Regions = QMap<int, QByteArray>;

    static constexpr int kRegions[2] = {SimController::RegionGlobal, SimController::RegionUser};

    static Regions device(Bench& b)
    {
        return {{kRegions[0], b.sim.memory(kRegions[0])}, {kRegions[1], b.sim.memory(kRegions[1])}};
    }
    static Regions images(Bench& b)
    {
        return {{kRegions[0], T::image(b, kRegions[0])}, {kRegions[1], T::image(b, kRegions[1])}};
    }

    // Boxes that report a result: all but the restore's question.
    static QStringList results(const AlertCloser& closer)
    {
        QStringList out;
        for (const AlertCloser::Shown& s : closer.shown)
            if (s.kind != "select" && s.text != "Continue to Config to factory setting ?")
                out << s.text;
        return out;
    }
    static bool anySuccess(const QStringList& texts)
    {
        for (const QString& t : texts)
            if (T::successTexts().contains(t))
                return true;
        return false;
    }

    // A file for the spans whose every byte differs from the device's, so that
    // every block of its transfer shows.
    static QByteArray fileFor(Bench& b, const QList<ImageSpan>& spans)
    {
        QByteArray file;
        for (const ImageSpan& s : spans)
            file += b.sim.memory(s.region).mid(int(s.address), int(s.length));
        for (char& c : file)
            c = char((c + 1) & 0x7F);
        return file;
    }

    // The first `blocks` blocks of a transfer of file over spans, laid over
    // regions; blocks are counted over all spans in order.
    static Regions afterBlocks(Regions regions, const QList<ImageSpan>& spans, const QByteArray& file, int blocks)
    {
        const int block = int(CUSBConnect::WRITE_BLOCK);
        int at = 0;
        for (const ImageSpan& s : spans)
        {
            for (int pos = 0; pos < int(s.length) && blocks > 0; pos += block, --blocks)
            {
                const int n = std::min(block, int(s.length) - pos);
                regions[s.region].replace(int(s.address) + pos, n, file.mid(at + pos, n));
            }
            at += int(s.length);
        }
        return regions;
    }

    static int blockCount(const QList<ImageSpan>& spans)
    {
        int n = 0;
        for (const ImageSpan& s : spans)
            n += (int(s.length) + int(CUSBConnect::WRITE_BLOCK) - 1) / int(CUSBConnect::WRITE_BLOCK);
        return n;
    }

    static bool masked(Editor* e) { return !e->m_bConnected && !e->m_pMaskWidget->isHidden(); }

    // The device goes missing as the main window reports it after a rescan.
    static void maskAsMainWindow(Editor* e)
    {
        e->m_bConnected = false;
        e->ConnectStateChange();
        e->m_pMaskWidget->showMask();
    }

    struct Command
    {
        QPushButton* button;
        QList<ImageSpan> spans;
        QString file;
    };
    // The restore or the import of the current preset, its file laid out.
    static Command command(Bench& b, Editor* e, bool restore, const QTemporaryDir& dir)
    {
        if (restore)
            return {T::restoreButton(e), T::restoreSpans(), T::factoryPath()};
        return {T::importButton(e), {T::importSpan(b)}, dir.filePath("in" + T::importSuffix())};
    }

    // The editor's export button; the test is skipped (and must return) in an
    // editor without one.
    static QPushButton* exportOf(Editor* e)
    {
        QPushButton* button = T::exportButton(e);
        if (!button)
            QTest::qSkip("no export in this editor", __FILE__, __LINE__);
        return button;
    }

    static void addCommandRows()
    {
        QTest::addColumn<bool>("restore");
        QTest::addColumn<int>("block");
        QTest::newRow("restore, block 1") << true << 0;
        QTest::newRow("restore, block 2") << true << 1;
        QTest::newRow("import") << false << 0;
    }

    static void stopsAnsweringRow()
    {
        QFETCH(bool, restore);
        QFETCH(int, block);
        stopsAnswering(restore, block);
    }
    static void secondRestoreRow()
    {
        QFETCH(int, refused);
        secondRestore(refused);
    }
    static void unplugDuringRow()
    {
        QFETCH(int, when);
        unplugDuring(when);
    }

    // The device stops answering at block k of a restore or import; the
    // re-read after it gets no answer either. The image keeps the blocks the
    // device acknowledged and, from block k on, what it held before; the one
    // box says that the settings could not be read, and exporting is refused.
    static void stopsAnswering(bool restore, int k)
    {
        QTemporaryDir dir;
        Bench b;
        Editor* e = T::open(b);
        const Command c = command(b, e, restore, dir);
        if (!c.button || k >= blockCount(c.spans))
            QSKIP("no such transfer in this editor");
        const QByteArray file = fileFor(b, c.spans);
        writeFile(c.file, file);
        const Regions deviceBefore = device(b);
        const Regions imageBefore = images(b);
        b.sim.addFault({Fault::NoReply, Kind::Write, unsigned(k), 0});
        b.sim.addFault({Fault::NoReply, Kind::Read, 0, 0});
        AlertCloser closer;
        closer.fileName = c.file;

        c.button->click();

        // The device took block k but never said so.
        QCOMPARE(device(b), afterBlocks(deviceBefore, c.spans, file, k + 1));
        QCOMPARE(images(b), afterBlocks(imageBefore, c.spans, file, k));
        QCOMPARE(T::spin(e)->value(), int(uint8_t(T::image(b, SimController::RegionUser)[int(T::spinAddress(b))])));
        const QStringList boxes = results(closer);
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes[0].contains("could not be read"), qPrintable(boxes[0]));
        QVERIFY(!anySuccess(boxes));

        if (QPushButton* exportButton = T::exportButton(e))
        {
            const QString path = dir.filePath("out");
            closer.shown.clear();
            closer.fileName = path;
            exportButton->click();
            QCOMPARE(closer.texts(), QStringList{"The device's settings could not be read. Nothing was exported."});
            QVERIFY(!QFile::exists(path));
        }
    }

    static void addRefusedRows()
    {
        QTest::addColumn<int>("refused");  // -1: every block is taken
        QTest::newRow("all blocks taken") << -1;
        QTest::newRow("block 1 refused") << 0;
        QTest::newRow("block 2 refused") << 1;
    }

    // "Restore" clicked again while the restore's blocks go out runs nothing.
    static void secondRestore(int refused)
    {
        QTemporaryDir dir;
        Bench b;
        Editor* e = T::open(b);
        const Command c = command(b, e, true, dir);
        if (refused >= blockCount(c.spans))
            QSKIP("the restore has fewer blocks");
        const QByteArray file = fileFor(b, c.spans);
        writeFile(c.file, file);
        const Regions before = device(b);
        if (refused >= 0)
            b.sim.addFault({Fault::AckStatus1, Kind::Write, unsigned(refused), 1});
        AlertCloser closer;
        PumpedAction again([&] { return !b.writes().empty(); }, [&] { c.button->click(); });

        c.button->click();

        QVERIFY(again.done());
        const QStringList boxes = results(closer);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(anySuccess(boxes), refused < 0);
        const int blocks = refused < 0 ? blockCount(c.spans) : refused + 1;
        QCOMPARE(int(b.writes().size()), blocks);
        QCOMPARE(device(b), afterBlocks(before, c.spans, file, refused < 0 ? blocks : refused));
        QCOMPARE(images(b), device(b));
    }

    // "Export" pressed while a reconnect reads the device whole, whose presets
    // changed meanwhile: refused with one box; afterwards it saves the device's.
    static void exportDuringReread()
    {
        QTemporaryDir dir;
        Bench b;
        QPushButton* button = exportOf(T::open(b));
        if (!button)
            return;
        QByteArray changed = b.sim.memory(SimController::RegionUser);
        for (char& c : changed)
            c = char((c + 1) & 0x7F);
        b.sim.setMemory(SimController::RegionUser, changed);
        const QString path = dir.filePath("during");
        AlertCloser closer;
        closer.fileName = path;
        PumpedAction press([&] { return b.reads().size() >= 1; }, [&] { button->click(); });

        T::reconnect(b);

        QVERIFY(press.done());
        QCOMPARE(closer.texts().size(), 1);
        QVERIFY(!anySuccess(closer.texts()));
        QVERIFY(!QFile::exists(path));

        closer.shown.clear();
        closer.fileName = path;
        button->click();
        QVERIFY2(anySuccess(closer.texts()), qPrintable(closer.texts().join(" | ")));
        QCOMPARE(readFile(path), T::exported(b));
    }

    // While the export's file dialog is open the device comes back and the
    // reconnect's read fails part way: nothing is exported.
    static void exportAcrossFailedReread()
    {
        QTemporaryDir dir;
        Bench b;
        QPushButton* button = exportOf(T::open(b));
        if (!button)
            return;
        const QString path = dir.filePath("across");
        AlertCloser closer;
        closer.fileName = path;
        closer.onFileDialog = [&] {
            b.sim.addFault({Fault::WrongAddress, Kind::Read, 2, 1});
            T::reconnect(b);
        };

        button->click();

        QCOMPARE(closer.texts(), QStringList{"The device's settings could not be read. Nothing was exported."});
        QVERIFY(!QFile::exists(path));
    }

    // The first read fails part way; a restore that fails at block 2 reads
    // the presets back whole, and from then on exporting works.
    static void exportAfterSuccessfulReread()
    {
        QTemporaryDir dir;
        Bench b;
        b.sim.addFault({Fault::WrongAddress, Kind::Read, 2, 1});
        AlertCloser closer;
        Editor* e = T::open(b);
        QPushButton* button = exportOf(e);
        if (!button)
            return;
        const Command c = command(b, e, true, dir);
        writeFile(c.file, fileFor(b, c.spans));
        b.sim.addFault({Fault::AckStatus1, Kind::Write, 1, 1});
        c.button->click();
        QVERIFY(!anySuccess(results(closer)));
        QCOMPARE(images(b), device(b));

        const QString path = dir.filePath("after");
        closer.shown.clear();
        closer.fileName = path;
        button->click();
        QVERIFY2(anySuccess(closer.texts()), qPrintable(closer.texts().join(" | ")));
        QCOMPARE(readFile(path), T::exported(b));
    }

    enum Unplug
    {
        DuringPresetPick,
        DuringRedraw,
        DuringImport,
        DuringRestore
    };
    static void addUnplugRows()
    {
        QTest::addColumn<int>("when");
        QTest::newRow("preset pick") << int(DuringPresetPick);
        QTest::newRow("poll's redraw") << int(DuringRedraw);
        QTest::newRow("import") << int(DuringImport);
        QTest::newRow("restore") << int(DuringRestore);
    }

    // The device is unplugged under a user's action or a poll: at most one box,
    // no success text, and the editor masks itself at once, before any rescan
    // of the main window.
    static void unplugDuring(int when)
    {
        QTemporaryDir dir;
        Bench b;
        Editor* e = T::open(b);
        Regions expected = device(b);
        AlertCloser closer;
        switch (when)
        {
        case DuringPresetPick:
        {
            b.sim.unplug();
            if (!T::pickPreset(e, 3))
                QSKIP("no presets in this editor");
            break;
        }
        case DuringRedraw:
        {
            // The user's action is on the device; the unplug comes once the
            // poll's first read is answered. A poll that has nothing more to
            // ask finds the ports gone at the next tick.
            T::changeDeviceForPoll(b);
            expected = device(b);
            const std::size_t reads = b.reads().size();
            PumpedAction unplug([&] { return b.reads().size() > reads; }, [&] { b.sim.unplug(); });
            T::poll(b);
            QVERIFY(unplug.done());
            T::poll(b);
            break;
        }
        case DuringImport:
        {
            const Command c = command(b, e, false, dir);
            if (!c.button)
                QSKIP("no import in this editor");
            writeFile(c.file, fileFor(b, c.spans));
            closer.fileName = c.file;
            closer.onFileDialog = [&] { b.sim.unplug(); };
            c.button->click();
            break;
        }
        case DuringRestore:
        {
            const Command c = command(b, e, true, dir);
            const QByteArray file = fileFor(b, c.spans);
            writeFile(c.file, file);
            expected = afterBlocks(expected, c.spans, file, 1);
            PumpedAction unplug([&] { return !b.writes().empty(); }, [&] { b.sim.unplug(); });
            c.button->click();
            QVERIFY(unplug.done());
            break;
        }
        }

        const QStringList boxes = results(closer);
        QVERIFY2(boxes.size() <= 1, qPrintable(boxes.join(" | ")));
        QVERIFY(!anySuccess(boxes));
        QVERIFY(masked(e));
        QCOMPARE(device(b), expected);
    }

    // A key typed into a control that kept the focus under the mask writes
    // nothing, shows nothing and leaves the control showing the image.
    static void keyUnderMask()
    {
        Bench b;
        Editor* e = T::open(b);
        QSpinBox* spin = T::spin(e);
        const int shown = spin->value();
        const Regions image = images(b);
        b.sim.unplug();
        maskAsMainWindow(e);
        b.sim.clearRequests();
        AlertCloser closer;

        for (int i = 0; i < 3; ++i)
            QTest::keyClick(spin, Qt::Key_Up);

        QCOMPARE(spin->value(), shown);
        QCOMPARE(images(b), image);
        QCOMPARE(closer.sightings(), 0);
        QCOMPARE(b.sim.requestCount(), std::size_t(0));
    }

    // A poll whose read finds the ports gone masks the editor, without a
    // rescan and without a box.
    static void failedReadMasks()
    {
        Bench b;
        Editor* e = T::open(b);
        AlertCloser closer;
        b.sim.unplug();

        T::poll(b);

        QVERIFY(masked(e));
        QCOMPARE(closer.sightings(), 0);
    }
};

// The scenarios as test functions, for the private slots of an editor's test
// class, with `Faults` naming its EditorFaults.
#define EDITOR_FAULT_SLOTS                                                    \
    void deviceStopsAnswering_data() { Faults::addCommandRows(); }            \
    void deviceStopsAnswering() { Faults::stopsAnsweringRow(); }              \
    void secondRestoreClickRunsNothing_data() { Faults::addRefusedRows(); }   \
    void secondRestoreClickRunsNothing() { Faults::secondRestoreRow(); }      \
    void exportDuringRereadRefused() { Faults::exportDuringReread(); }        \
    void exportAfterSuccessfulReread() { Faults::exportAfterSuccessfulReread(); } \
    void exportAcrossFailedRereadRefused() { Faults::exportAcrossFailedReread(); } \
    void unplugGivesOneBoxAndMask_data() { Faults::addUnplugRows(); }         \
    void unplugGivesOneBoxAndMask() { Faults::unplugDuringRow(); }            \
    void keyUnderMaskChangesNothing() { Faults::keyUnderMask(); }             \
    void failedReadOnVanishedPortsMasks() { Faults::failedReadMasks(); }
