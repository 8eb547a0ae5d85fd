#include "PollGuard.h"

bool PollGuard::run(const std::function<void()>& poll)
{
    if (m_bRunning || m_nHolds > 0)
        return false;
    m_bRunning = true;
    poll();
    m_bRunning = false;
    return true;
}
