#pragma once

#include <mutex>

// The ports of the program's own that the host lists beside the devices' (on
// ALSA and JACK the connection reaches a device's port through one of its
// own). The port watch leaves them out: opening the connection changes no
// device. The connection holds mutex() while it opens or closes a port and
// brings the numbers in step; the watch reads them under it before and after
// it counts, and drops a count during which they changed.
class OwnPorts
{
public:
    static std::mutex& mutex();

    // All under mutex(). Own ports that input clients list (the program's
    // open outputs) and that output clients list (its open inputs).
    static unsigned sources();
    static unsigned destinations();
    // Goes up with every change of either.
    static unsigned long long changes();
    static void addSource(int delta);
    static void addDestination(int delta);

private:
    static unsigned s_sources;
    static unsigned s_destinations;
    static unsigned long long s_changes;
};
