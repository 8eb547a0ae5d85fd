#pragma once

// Runs a test's action inside a device transaction, the way a user's input
// gets there: the link lets pending events through after every answered
// block, and nowhere else. The action is posted and re-posted, one delivery
// per pass of event processing, until `ready` holds (say, the device has
// answered the second read); it then runs once. Nothing real-time is involved.

#include <QObject>

#include <functional>

class PumpedAction : public QObject
{
public:
    PumpedAction(std::function<bool()> ready, std::function<void()> action)
        : m_ready(std::move(ready))
        , m_action(std::move(action))
    {
        post();
    }

    bool done() const { return m_done; }

private:
    void post()
    {
        // Qt delivers an event posted while posted events are being sent only
        // in a later pass, so the re-posting never spins inside one pass.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!m_ready())
                {
                    post();
                    return;
                }
                m_done = true;
                m_action();
            },
            Qt::QueuedConnection);
    }

    std::function<bool()> m_ready;
    std::function<void()> m_action;
    bool m_done = false;
};
