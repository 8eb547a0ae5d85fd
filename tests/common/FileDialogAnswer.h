#pragma once

#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QString>
#include <QTimer>

// Accepts a file dialog with `chosen`, or cancels it when that is empty.
// Answered from a fresh event: accepting may open a question box (replace the
// file?) whose own loop the caller's handler must not block.
inline void answerFileDialog(QFileDialog* dialog, const QString& chosen)
{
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
