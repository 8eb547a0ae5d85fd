/*
 * Success dialog whose entire content comes from AlertParts::buildResultDialog, given the success
 * icon and green button colours.
 */
#include "AlertCorrect.h"

#include "AlertParts.h"

AlertCorrect::AlertCorrect(const QString& text, const QString& title, QWidget* parent)
    : QDialog(parent)
{
    AlertParts::buildResultDialog(this, text, title, ":/Resources/Icons/success.png", "#19e927", "#1afa29");
}

AlertCorrect::~AlertCorrect() = default;
