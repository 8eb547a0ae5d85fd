#pragma once

#include "ModalCatcher.h"

#include <QAbstractButton>
#include <QMessageBox>

// What a closed "Message" box showed.
struct MessageBoxRecord
{
    int count = 0;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
};

// Closes every QMessageBox with OK, recording it; counts other modal widgets too.
inline std::function<void(QWidget*)> recordAndAccept(MessageBoxRecord& record)
{
    return [&record](QWidget* modal) {
        ++record.count;
        QMessageBox* box = qobject_cast<QMessageBox*>(modal);
        if (!box)
        {
            modal->close();
            return;
        }
        record.title = box->windowTitle();
        record.text = box->text();
        record.icon = box->icon();
        record.buttons = box->standardButtons();
        if (QAbstractButton* ok = box->button(QMessageBox::Ok))
            ok->click();
        else
            box->close();
    };
}
