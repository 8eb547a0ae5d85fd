#pragma once

#include <QString>

class QDialog;
class QLabel;
class QPushButton;

// Building blocks shared by the alert dialogs (result and question).
namespace AlertParts
{
// The dialogs' common style sheet with the given button colours.
QString styleSheet(const char* buttonColour, const char* hoverColour);
// Word-wrapped text label owned by dialog.
QLabel* makeLabel(QDialog* dialog, const QString& text);
// Fixed-width push button with a pointing-hand cursor, owned by dialog.
QPushButton* makeButton(QDialog* dialog, const QString& text);
// Complete result dialog: title, icon, 240 x 140, text, a centred OK that accepts.
void buildResultDialog(QDialog* dialog, const QString& text, const QString& title, const char* iconPath,
                       const char* buttonColour, const char* hoverColour);
}
