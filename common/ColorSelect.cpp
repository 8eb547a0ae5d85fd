/*
 * Wraps QColorDialog so that each colour change goes straight to a callback as three 8-bit
 * components. The callback is stored first, then the starting colour is set, and the change signal
 * is connected last.
 */
#include "ColorSelect.h"

ColorSelect::ColorSelect(unsigned char r, unsigned char g, unsigned char b, ChangeCallback onChange,
                         QWidget* parent)
    : QColorDialog(parent)
    , m_fnColorChanged(std::move(onChange))
{
    setWindowTitle("Color selection");
    setCurrentColor(QColor(r, g, b));
    // With no OK or Cancel there is nothing to confirm: a change counts as soon as it is made.
    setOptions(QColorDialog::NoButtons);

    // Connected after the starting colour is set, so only the user's changes are reported.
    connect(this, &QColorDialog::currentColorChanged, this, [this](const QColor& colour) {
        if (m_fnColorChanged)
            m_fnColorChanged(static_cast<unsigned char>(colour.red()), static_cast<unsigned char>(colour.green()),
                             static_cast<unsigned char>(colour.blue()));
    });
}

ColorSelect::~ColorSelect() = default;

void ColorSelect::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
}
