/*
 * Error dialog put together entirely by AlertParts::buildResultDialog from the error icon and red
 * button colours.
 */
#include "AlertErr.h"

#include "AlertParts.h"

AlertErr::AlertErr(const QString& text, const QString& title, QWidget* parent)
    : QDialog(parent)
{
    AlertParts::buildResultDialog(this, text, title, ":/Resources/Icons/error.png", "#ff3333", "#ff0000");
}

AlertErr::~AlertErr() = default;
