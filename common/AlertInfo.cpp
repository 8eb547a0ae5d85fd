/*
 * Information dialog that AlertParts::buildResultDialog fills in, using the hint icon and blue
 * button colours.
 */
#include "AlertInfo.h"

#include "AlertParts.h"

AlertInfo::AlertInfo(const QString& text, const QString& title, QWidget* parent)
    : QDialog(parent)
{
    AlertParts::buildResultDialog(this, text, title, ":/Resources/Icons/hint.png", "#126498", "#1296db");
}

AlertInfo::~AlertInfo() = default;
