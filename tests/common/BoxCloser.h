#pragma once

// Answers the modal boxes and file dialogs of an editor's commands from the test.

#include "ModalCatcher.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>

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
