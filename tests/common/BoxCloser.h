#pragma once

// Answers the modal boxes and file dialogs of an editor's commands from the test.

#include "FileDialogAnswer.h"
#include "ModalCatcher.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>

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
    QStringList dialogTitles;       // the title of each file dialog
    QStringList dialogFilters;      // the name filters of each, joined by ";;"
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
            dialogTitles << dialog->windowTitle();
            dialogFilters << dialog->nameFilters().join(";;");
            const QString chosen = fileName;
            fileName.clear();
            m_pendingDialog = dialog;
            if (onFileDialog)
                onFileDialog();
            answerFileDialog(dialog, chosen);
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
