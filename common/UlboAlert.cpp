/*
 * Shows the alert, question and colour dialogs modally. Each dialog is a local object whose exec
 * runs a nested event loop, so these functions return only after it has closed. Callbacks
 * therefore run before the return and may refer to the caller's local variables.
 */
#include "Ulbo.h"

#include "AlertCorrect.h"
#include "AlertErr.h"
#include "AlertInfo.h"
#include "AlertSelect.h"
#include "ColorSelect.h"

namespace Ulbo
{
void AlertMsg(AlertType type, const QString& text, const QString& title)
{
    switch (type)
    {
    // The braces give each dialog its own scope; without them a later case label would jump past
    // its initialisation, which C++ rejects.
    case ALERT_INFO: {
        AlertInfo dlg(text, title, nullptr);
        dlg.exec();
        break;
    }
    case ALERT_CORRECT: {
        AlertCorrect dlg(text, title, nullptr);
        dlg.exec();
        break;
    }
    case ALERT_ERR: {
        AlertErr dlg(text, title, nullptr);
        dlg.exec();
        break;
    }
    default:
        break;
    }
}

void AlerSelectMsg(const QString& text, std::function<void()> onOk, const QString& title)
{
    AlertSelect dlg(text, std::move(onOk), title, nullptr);
    dlg.exec();
}

void AlertColorSelect(unsigned char r, unsigned char g, unsigned char b,
                      std::function<void(unsigned char, unsigned char, unsigned char)> onChange)
{
    ColorSelect dlg(r, g, b, std::move(onChange), nullptr);
    dlg.exec();
}
}
