#pragma once

#include <QDialog>

// Modal error message with one OK button.
class AlertErr : public QDialog
{
public:
    AlertErr(const QString& text, const QString& title, QWidget* parent = nullptr);
    ~AlertErr() override;
};
