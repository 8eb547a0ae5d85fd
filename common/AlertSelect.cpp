/*
 * Asks a question and keeps the caller's callback until a button is pressed. Cancel only rejects
 * the dialog, while OK runs the callback and then accepts. The label, buttons and style come from
 * AlertParts, but the layout is made here because there are two buttons.
 */
#include "AlertSelect.h"

#include "AlertParts.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

AlertSelect::AlertSelect(const QString& text, std::function<void()> onOk, const QString& title, QWidget* parent)
    : QDialog(parent)
    , m_fnOk(std::move(onOk))
{
    setWindowTitle(title);
    setWindowIcon(QIcon(":/Resources/Icons/hint.png"));
    setFixedSize(240, 140);

    QLabel* label = AlertParts::makeLabel(this, text);
    QPushButton* ok = AlertParts::makeButton(this, "OK");
    QPushButton* cancel = AlertParts::makeButton(this, "Cancel");

    QHBoxLayout* buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    QVBoxLayout* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addStretch();
    layout->addLayout(buttons);
    // Keeps the two fixed-width buttons together in the middle instead of spreading the row over
    // the dialog's width.
    layout->setAlignment(buttons, Qt::AlignHCenter);

    setStyleSheet(AlertParts::styleSheet("#126498", "#1296db"));

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, [this]() {
        // Calling an empty std::function throws, so without a callback OK just closes the dialog.
        if (m_fnOk)
            m_fnOk();
        // Comes after the callback, so the question stays open until that returns.
        accept();
    });
}

AlertSelect::~AlertSelect() = default;
