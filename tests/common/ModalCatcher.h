#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

// Polls for the application's active modal widget and hands each one found to a
// handler, which must close it; keeps a modal box from blocking the test.
class ModalCatcher
{
public:
    explicit ModalCatcher(std::function<void(QWidget*)> handler)
        : m_handler(std::move(handler))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this]() {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && modal->isVisible())
            {
                ++m_count;
                m_handler(modal);
            }
        });
        m_timer.start();
    }

    int count() const { return m_count; }

private:
    std::function<void(QWidget*)> m_handler;
    QTimer m_timer;
    int m_count = 0;
};
