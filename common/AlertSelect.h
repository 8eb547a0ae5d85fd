#pragma once

#include <QDialog>

#include <functional>

// Modal question with OK and Cancel; the callback runs only on OK.
class AlertSelect : public QDialog
{
public:
    AlertSelect(const QString& text, std::function<void()> onOk, const QString& title, QWidget* parent = nullptr);
    ~AlertSelect() override;

private:
    std::function<void()> m_fnOk;
};
