/*
 * Runs polls one at a time and rejects a read whose image bytes changed meanwhile.
 */
#include "PollGuard.h"

#include "BaseProductView.h"

#include <QByteArray>

#include <cstring>

bool PollGuard::run(const std::function<void()>& poll)
{
    if (m_bRunning || m_nHolds > 0)
        return false;
    m_bRunning = true;
    poll();
    m_bRunning = false;
    return true;
}

bool PollGuard::read(BaseProductView& editor, EFlashType type, unsigned address, unsigned char* buf,
                     unsigned length, const unsigned char* image)
{
    // This must be a deep copy, because image points at live editor memory that events can alter
    // during the read.
    const QByteArray before(reinterpret_cast<const char*>(image), static_cast<int>(length));
    if (!editor.deviceRead(type, address, buf, length))
        return false;
    return std::memcmp(before.constData(), image, length) == 0;
}
