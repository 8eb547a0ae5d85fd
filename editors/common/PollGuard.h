#pragma once

#include "CUSBConnect.h"

#include <functional>

class BaseProductView;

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

    // One read of a poll: length bytes at address into buf, to be compared
    // with the same bytes of the editor's image. False when the read failed,
    // and also when those image bytes changed while it ran: the link lets
    // events through once the reply is in, so the user may have edited them
    // and written the device after it answered. The bytes read are then older
    // than the edit and must not replace it.
    // The read is the editor's (BaseProductView::deviceRead): none while its
    // device is missing, and one on vanished ports masks it.
    static bool read(BaseProductView& editor, EFlashType type, unsigned address, unsigned char* buf,
                     unsigned length, const unsigned char* image);

private:
    bool m_bRunning = false;
    int m_nHolds = 0;
};
