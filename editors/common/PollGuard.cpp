#include "PollGuard.h"

bool PollGuard::run(const std::function<void()>& poll)
{
    if (m_bRunning)
        return false;
    m_bRunning = true;
    poll();
    m_bRunning = false;
    return true;
}
