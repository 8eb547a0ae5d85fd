#pragma once

#include <QDialog>

// Modal information message with one OK button.
class AlertInfo : public QDialog
{
public:
    AlertInfo(const QString& text, const QString& title, QWidget* parent = nullptr);
    ~AlertInfo() override;
};
