/*
 * Creates the widgets and the style text that give the alert dialogs a common look.
 * buildResultDialog assembles a complete dialog from the three smaller helpers, which a dialog
 * with other buttons can also call directly. Widgets get the dialog as parent, so Qt deletes them
 * with it and callers must not free them.
 */
#include "AlertParts.h"

#include <QDialog>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace AlertParts
{
QString styleSheet(const char* buttonColour, const char* hoverColour)
{
    // %1 is the button's normal background and %2 the one under the pointer; both are filled in by
    // a single arg call.
    return QString("QDialog { background-color: #f5f5f5; border: 2px solid #dcdcdc; font-size:16px; }\n"
                   "QDialog QLabel { color: #333333; font-size:16px; font-weight:bold; }\n"
                   "QDialog QPushButton { background-color: %1; color: #ffffff; padding: 8px; border-radius: 4px; }\n"
                   "QDialog QPushButton:hover { background-color: %2; }\n")
        .arg(buttonColour, hoverColour);
}

QLabel* makeLabel(QDialog* dialog, const QString& text)
{
    QLabel* label = new QLabel(text, dialog);
    label->setWordWrap(true);
    return label;
}

QPushButton* makeButton(QDialog* dialog, const QString& text)
{
    QPushButton* button = new QPushButton(text, dialog);
    button->setFixedWidth(100);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

void buildResultDialog(QDialog* dialog, const QString& text, const QString& title, const char* iconPath,
                       const char* buttonColour, const char* hoverColour)
{
    dialog->setWindowTitle(title);
    dialog->setWindowIcon(QIcon(iconPath));
    dialog->setFixedSize(240, 140);

    QLabel* label = makeLabel(dialog, text);
    QPushButton* ok = makeButton(dialog, "OK");

    QVBoxLayout* layout = new QVBoxLayout(dialog);
    layout->addWidget(label);
    // The stretch takes the spare height, which keeps the text at the top and the button at the
    // bottom.
    layout->addStretch();
    layout->addWidget(ok, 0, Qt::AlignHCenter);

    dialog->setStyleSheet(styleSheet(buttonColour, hoverColour));
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
}
}
