#pragma once

// A simulated 25-key keyboard on the in-process MIDI service, the connection
// to it and (on demand) its editor. Tests act on the editor's widgets and
// judge by the simulated device's memory and the requests it received.

#include "DeviceBench.h"
#include "FactoryImages.h"
#include "ModalCatcher.h"
#include "OrvikDlg.h"
#include "OrvikRecords.h"

#include <QAbstractButton>
#include <QApplication>
#include <QByteArray>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QTimerEvent>
#include <QtTest>

#include <cstring>
#include <memory>
#include <vector>

using Req = SimController::Request;
using Kind = SimController::RequestKind;
using Fault = SimController::Fault;

constexpr int GLOBAL = SimController::RegionGlobal;
constexpr int USER = SimController::RegionUser;

// A global block as a device would hold it, preset index 1 (shown "2") current and
// the reserved bytes set so that a write of them shows.
inline t_glob deviceGlob()
{
    t_glob g;
    std::memset(&g, 0, sizeof(g));
    g.preset = 1;
    g.padCurve = 0;
    g.keyCurve = 1;
    g.pitchStep = 2;
    g.padAftertouch = 0;
    g.scaleType = 0;
    g.scaleRoot = 4;
    g.chord = 1;
    g.arpMode = 0;
    g.arpOctave = 0;
    g.gate = 50;
    g.swing = 50;
    g.latch = 0;
    g.timeDiv = 2;
    g.sync = 0;
    g.reserved = 0xA5;
    g.tempo = 120;
    g.imputMode = 0;
    g.reserved2 = 0x5A;
    return g;
}

// The user block: the factory presets.
inline QByteArray deviceUser()
{
    return orvikFactoryImage();
}

inline QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

struct OrvikBench : DeviceBench
{
    std::unique_ptr<OrvikDlg> editor;
    std::vector<Req> construction;  // what the editor's constructor asked of the device

    explicit OrvikBench(const t_glob& glob = deviceGlob(), const QByteArray& usr = deviceUser())
        : DeviceBench(SimModel::Orvik, "ORVIK_1", bytesOf(glob), usr)
    {
    }

    ~OrvikBench() { editor.reset(); }

    OrvikDlg* open()
    {
        editor = std::make_unique<OrvikDlg>(&conn, nullptr, Qt::WindowFlags());
        construction = sim.requests();
        sim.clearRequests();
        return editor.get();
    }

    // One tick of the editor's poll timer, delivered at once.
    void poll()
    {
        QTimerEvent tick(editor->m_nPollTimerId);
        QCoreApplication::sendEvent(editor.get(), &tick);
    }

    void setUserBytes(unsigned address, const QByteArray& bytes) { sim.setMemory(USER, bytes, address); }
    void setGlobBytes(unsigned address, const QByteArray& bytes) { sim.setMemory(GLOBAL, bytes, address); }

    QByteArray imageGlob() const { return bytesOf(editor->m_glob); }
    QByteArray imageUser() const
    {
        return QByteArray(reinterpret_cast<const char*>(editor->m_usr), sizeof(editor->m_usr));
    }

    // Waits until the editor's timer has run a whole poll (its two reads) of
    // its own, or the time is up.
    bool waitForPoll(int timeoutMs = 2500)
    {
        const std::size_t before = reads().size();
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeoutMs)
        {
            QTest::qWait(10);
            if (reads().size() >= before + 2)
            {
                QTest::qWait(20);  // the redraw after the second read
                return true;
            }
        }
        return false;
    }
};

// Bytes where two images of the same size differ, as (offset, length) runs.
inline QList<QPair<int, int>> differences(const QByteArray& a, const QByteArray& b)
{
    QList<QPair<int, int>> runs;
    for (int i = 0; i < a.size() && i < b.size(); ++i)
    {
        if (a[i] == b[i])
            continue;
        if (!runs.isEmpty() && runs.last().first + runs.last().second == i)
            ++runs.last().second;
        else
            runs.append({i, 1});
    }
    return runs;
}

// Answers every modal box as it comes and records what the message boxes said:
// message boxes get `answer` (or OK), file dialogs get `fileName` (or are cancelled).
class BoxCloser
{
public:
    explicit BoxCloser(QMessageBox::StandardButton answer = QMessageBox::Yes)
        : m_answer(answer)
        , m_catcher([this](QWidget* modal) { handle(modal); })
    {
    }

    QStringList texts;
    QStringList titles;
    QString fileName;  // chosen in the next file dialog; empty cancels it
    QStringList dialogDirectories;  // where each file dialog started
    std::function<void(QMessageBox*)> onBox;  // runs before a box is answered
    std::function<void()> onFileDialog;       // runs while a file dialog is open

private:
    void handle(QWidget* modal)
    {
        if (auto* box = qobject_cast<QMessageBox*>(modal))
        {
            texts << box->text();
            titles << box->windowTitle();
            if (onBox)
                onBox(box);
            if (QAbstractButton* b = box->button(m_answer))
                b->click();
            else if (QAbstractButton* ok = box->button(QMessageBox::Ok))
                ok->click();
            else
                box->close();
        }
        else if (auto* dialog = qobject_cast<QFileDialog*>(modal))
        {
            if (dialog == m_pendingDialog)
                return;
            dialogDirectories << dialog->directory().absolutePath();
            const QString chosen = fileName;
            fileName.clear();
            // Answered from a fresh event: accepting may open a question box
            // (replace the file?) whose own loop this handler must not block.
            m_pendingDialog = dialog;
            if (onFileDialog)
                onFileDialog();
            QTimer::singleShot(0, dialog, [dialog, chosen] {
                if (chosen.isEmpty())
                {
                    dialog->reject();
                    return;
                }
                dialog->selectFile(chosen);
                // selectFile leaves the name field alone while it has the focus.
                if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit"))
                    name->setText(QFileInfo(chosen).fileName());
                QMetaObject::invokeMethod(dialog, "accept");
            });
        }
        else
        {
            modal->close();
        }
    }

    QMessageBox::StandardButton m_answer;
    QPointer<QWidget> m_pendingDialog;
    ModalCatcher m_catcher;
};
