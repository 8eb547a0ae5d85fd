#pragma once

// A simulated second-generation keyboard on the in-process MIDI service, the
// connection to it and (on demand) its editor. Tests act on the editor's
// widgets and judge by the device's memory and the requests it received.

#include "AlertCorrect.h"
#include "AlertErr.h"
#include "AlertInfo.h"
#include "AlertSelect.h"
#include "ColorSelect.h"
#include "DeviceBench.h"
#include "FactoryImages.h"
#include "ModalCatcher.h"
#include "OrvikII.h"
#include "OrvikIIRecords.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTimerEvent>
#include <QtTest>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

using Req = SimController::Request;
using Kind = SimController::RequestKind;
using Fault = SimController::Fault;

constexpr int GLOBAL = SimController::RegionGlobal;
constexpr int USER = SimController::RegionUser;

// A global block as a device would hold it; the reserved bytes are set so that
// a write of them shows.
inline t_glob deviceGlob(uint8_t preset = 0)
{
    t_glob g;
    std::memset(&g, 0, sizeof(g));
    g.preset = preset;
    g.padCurve = 1;
    g.keyCurve = 2;
    g.pitchStep = 2;
    g.padAftertouch = 1;
    g.scaleType = 1;
    g.scaleRoot = 4;
    g.chord = 0xFF;
    g.arpMode = 3;
    g.arpOctave = 1;
    g.gate = 50;
    g.swing = 60;
    g.latch = 1;
    g.timeDiv = 2;
    g.sync = 0;
    g.reserved = 0xA5;
    g.tempo = 120;
    g.imputMode = 1;
    g.reserved2 = 0x5A;
    return g;
}

// The factory presets with preset p's keybed channel set to p, so the presets
// can be told apart by their first byte.
inline QByteArray deviceUser()
{
    QByteArray usr = orvikIIFactoryImage();
    for (int p = 0; p < ORVIK_II_PRESET_COUNT; ++p)
        usr[ORVIK_II_PRESET_SIZE * p] = static_cast<char>(p);
    return usr;
}

inline QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

struct OrvikIIBench : DeviceBench
{
    std::unique_ptr<OrvikII> editor;
    std::vector<Req> construction;  // what the editor's constructor asked of the device

    explicit OrvikIIBench(const t_glob& glob = deviceGlob(), const QByteArray& usr = deviceUser())
        : DeviceBench(SimModel::OrvikII, "ORVIKII_1", bytesOf(glob), usr)
    {
    }

    ~OrvikIIBench() { editor.reset(); }

    OrvikII* open()
    {
        editor = std::make_unique<OrvikII>(&conn, nullptr, Qt::WindowFlags());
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
    QByteArray imagePreset(int p) const { return imageUser().mid(ORVIK_II_PRESET_SIZE * p, ORVIK_II_PRESET_SIZE); }

    // Clicks picture button i of m_listPicBtn (bank 2 first when it is hidden).
    void clickPicture(int i)
    {
        QPushButton* btn = editor->m_listPicBtn[i];
        if (btn->isHidden())
            editor->ui.btn_switch->click();
        btn->click();
    }
};

// Answers every modal window as it comes and records what the result and
// question dialogs said: questions get `confirm`, file dialogs `fileName`
// (empty cancels), the colour dialog runs `onColor` and is closed.
class AlertCloser
{
public:
    AlertCloser()
        : m_catcher([this](QWidget* modal) { handle(modal); })
    {
    }

    struct Shown
    {
        QString kind;  // "info", "correct", "error", "select", "message"
        QString text;
        QString title;
    };
    QList<Shown> shown;
    bool confirm = true;
    QString fileName;
    std::function<void()> onBox;                 // runs before a box is answered
    std::function<void(ColorSelect*)> onColor;   // runs while the colour dialog is open

    QStringList texts() const
    {
        QStringList out;
        for (const Shown& s : shown)
            out << s.text;
        return out;
    }

private:
    static QString labelText(QWidget* w)
    {
        QLabel* label = w->findChild<QLabel*>();
        return label ? label->text() : QString();
    }
    static void clickButton(QWidget* w, const QString& text)
    {
        for (QPushButton* b : w->findChildren<QPushButton*>())
            if (b->text() == text)
            {
                b->click();
                return;
            }
        w->close();
    }

    void handle(QWidget* modal)
    {
        if (modal == m_pending)
            return;
        const char* kind = qobject_cast<QMessageBox*>(modal)    ? "message"
                           : dynamic_cast<AlertSelect*>(modal)  ? "select"
                           : dynamic_cast<AlertErr*>(modal)     ? "error"
                           : dynamic_cast<AlertCorrect*>(modal) ? "correct"
                           : dynamic_cast<AlertInfo*>(modal)    ? "info"
                                                                : nullptr;
        if (kind)
        {
            auto* box = qobject_cast<QMessageBox*>(modal);
            shown.append({kind, box ? box->text() : labelText(modal), modal->windowTitle()});
            if (onBox)
                onBox();
            // Answered from a fresh event: the answer may open another modal
            // window, which the catcher's own timer must be free to find.
            m_pending = modal;
            const QString button = QString(kind) == "select" && !confirm ? "Cancel" : "OK";
            QTimer::singleShot(0, modal, [modal, box, button] {
                if (box)
                    box->button(box->standardButtons() & QMessageBox::Yes ? QMessageBox::Yes : QMessageBox::Ok)->click();
                else
                    clickButton(modal, button);
            });
        }
        else if (auto* color = dynamic_cast<ColorSelect*>(modal))
        {
            m_pending = modal;
            QTimer::singleShot(0, color, [this, color] {
                if (onColor)
                    onColor(color);
                color->reject();
            });
        }
        else if (auto* dialog = qobject_cast<QFileDialog*>(modal))
        {
            m_pending = modal;
            const QString chosen = fileName;
            fileName.clear();
            // Answered from a fresh event: accepting may open a question box
            // (replace the file?) whose own loop this handler must not block.
            QTimer::singleShot(0, dialog, [dialog, chosen] {
                if (chosen.isEmpty())
                {
                    dialog->reject();
                    return;
                }
                dialog->selectFile(chosen);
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

    QPointer<QWidget> m_pending;
    ModalCatcher m_catcher;
};
