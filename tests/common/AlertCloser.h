#pragma once

// Answers the modal windows of an editor that speaks through the alert dialogs
// (AlertInfo, AlertCorrect, AlertErr, AlertSelect) rather than message boxes.

#include "AlertCorrect.h"
#include "AlertErr.h"
#include "AlertInfo.h"
#include "AlertSelect.h"
#include "ColorSelect.h"
#include "FileDialogAnswer.h"
#include "ModalCatcher.h"

#include <QFileDialog>
#include <QLabel>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <functional>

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
    std::function<void()> onFileDialog;          // runs before a file dialog is answered

    QStringList texts() const
    {
        QStringList out;
        for (const Shown& s : shown)
            out << s.text;
        return out;
    }

    // How often a modal window was found open, answered or not.
    int sightings() const { return m_catcher.count(); }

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
        m_answered.erase(std::remove_if(m_answered.begin(), m_answered.end(),
                                        [](const QPointer<QWidget>& w) { return !w || !w->isVisible(); }),
                         m_answered.end());
        if (m_answered.contains(modal))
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
            m_answered.append(modal);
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
            m_answered.append(modal);
            QTimer::singleShot(0, color, [this, color] {
                if (onColor)
                    onColor(color);
                color->reject();
            });
        }
        else if (auto* dialog = qobject_cast<QFileDialog*>(modal))
        {
            m_answered.append(modal);
            const QString chosen = fileName;
            fileName.clear();
            if (onFileDialog)
                onFileDialog();
            answerFileDialog(dialog, chosen);
        }
        else
        {
            modal->close();
        }
    }

    // Answered and still open. A question can stay open while the work its
    // answer started shows windows of its own; found again, it is no new one.
    QList<QPointer<QWidget>> m_answered;
    ModalCatcher m_catcher;
};
