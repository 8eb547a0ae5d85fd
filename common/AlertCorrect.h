#pragma once

#include <QDialog>

// Modal success message with one OK button.
class AlertCorrect : public QDialog
{
public:
    AlertCorrect(const QString& text, const QString& title, QWidget* parent = nullptr);
    ~AlertCorrect() override;
};
