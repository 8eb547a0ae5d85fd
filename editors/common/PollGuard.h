#pragma once

#include <functional>

// Keeps an editor's device poll from starting while another poll of the same
// editor still runs. Device transactions let pending events through, and a
// link error box runs its own event loop, so a poll tick can arrive inside a
// running poll; without the guard each tick would nest one more poll.
class PollGuard
{
public:
    bool running() const { return m_bRunning; }

    // Runs poll unless one is running already; returns whether it ran.
    bool run(const std::function<void()>& poll);

private:
    bool m_bRunning = false;
};
