#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine (packages installed only when missing), builds
# Velmora and runs it. With a controller attached to the host's MIDI service it runs
# the program itself; otherwise the simulator build, on simulated controllers.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "Velmora needs a graphical desktop: DISPLAY is not set (over ssh, connect with ssh -X)." >&2
    exit 1
fi

scripts/install-packages.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target velmora velmora-sim velmora-factory

# A controller shows up as a client of the ALSA sequencer under its model name.
if [ -e /dev/snd/seq ] && grep -qiE 'ORVIK|Pellin' /proc/asound/seq/clients 2>/dev/null; then
    exec ./build/velmora
fi
echo "No controller found: starting Velmora on simulated controllers."
exec ./build/velmora-sim
