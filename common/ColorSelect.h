#pragma once

#include <QColorDialog>

#include <functional>

// Colour picker without buttons that reports every change of the current colour.
class ColorSelect : public QColorDialog
{
    Q_OBJECT

public:
    using ChangeCallback = std::function<void(unsigned char, unsigned char, unsigned char)>;

    ColorSelect(unsigned char r, unsigned char g, unsigned char b, ChangeCallback onChange,
                QWidget* parent = nullptr);
    ~ColorSelect() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    ChangeCallback m_fnColorChanged;
};
