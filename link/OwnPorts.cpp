/*
 * Keeps two totals and a change counter as plain statics without locking of its own, so callers
 * must hold mutex().
 */
#include "OwnPorts.h"

unsigned OwnPorts::s_sources = 0;
unsigned OwnPorts::s_destinations = 0;
unsigned long long OwnPorts::s_changes = 0;

std::mutex& OwnPorts::mutex()
{
    // Never freed: the detached port watch locks it until the process ends.
    static std::mutex* s_mutex = new std::mutex;
    return *s_mutex;
}

unsigned OwnPorts::sources()
{
    return s_sources;
}

unsigned OwnPorts::destinations()
{
    return s_destinations;
}

unsigned long long OwnPorts::changes()
{
    return s_changes;
}

void OwnPorts::addSource(int delta)
{
    s_sources = static_cast<unsigned>(static_cast<int>(s_sources) + delta);
    // Shows a port opened and closed again between two reads, which leaves the total as it was.
    ++s_changes;
}

void OwnPorts::addDestination(int delta)
{
    s_destinations = static_cast<unsigned>(static_cast<int>(s_destinations) + delta);
    ++s_changes;
}
