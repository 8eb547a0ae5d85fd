#pragma once

#include <functional>

// Keeps an editor's device poll from starting while another poll of the same
// editor still runs. Device transactions let pending events through, and a
// link error box runs its own event loop, so a poll tick can arrive inside a
// running poll; without the guard each tick would nest one more poll.
class PollGuard
{
public:
    // Keeps polls out for its lifetime; holds nest. While an editor moves a
    // whole region the transfer lets events through between its blocks, and
    // until the last block is sent the device still holds old bytes that a
    // poll would copy into the image.
    class Hold
    {
    public:
        explicit Hold(PollGuard& guard) : m_guard(guard) { ++m_guard.m_nHolds; }
        ~Hold() { --m_guard.m_nHolds; }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        PollGuard& m_guard;
    };

    bool running() const { return m_bRunning; }

    // Runs poll unless one is running already or a Hold is alive; returns
    // whether it ran.
    bool run(const std::function<void()>& poll);

private:
    bool m_bRunning = false;
    int m_nHolds = 0;
};
