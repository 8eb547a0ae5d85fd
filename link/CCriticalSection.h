#pragma once

// Placeholder lock kept in the connection's layout; the link takes no lock,
// since every device transaction runs on the GUI thread.
class CCriticalSection
{
public:
    virtual ~CCriticalSection() = default;
};
