#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine (packages installed only when missing), builds
# Velmora and runs it. With a controller attached to the host's MIDI service it runs
# the program itself; otherwise the simulator build, on simulated controllers.
set -euo pipefail
cd "$(dirname "$0")/.."

case "${1:-}" in
    "") ;;
    -h | --help)
        echo "Usage: scripts/run.sh    (no arguments)"
        exit 0
        ;;
    *)
        echo "Usage: scripts/run.sh    (no arguments)" >&2
        exit 2
        ;;
esac

# Whether one of the platforms Qt tries (QT_QPA_PLATFORM, a list split by ';',
# each name maybe with options after ':'; xcb when unset) has its display.
display_ready() {
    local IFS=';' name
    for name in ${QT_QPA_PLATFORM:-xcb}; do
        case "${name%%:*}" in
            xcb) [ -n "${DISPLAY:-}" ] && return 0 ;;
            wayland*) [ -n "${WAYLAND_DISPLAY:-}" ] && return 0 ;;
            *) return 0 ;;
        esac
    done
    return 1
}
if ! display_ready; then
    if [ -z "${QT_QPA_PLATFORM:-}" ]; then
        echo "Velmora needs a graphical desktop: DISPLAY is not set (over ssh, connect with ssh -X)." >&2
    else
        echo "Velmora needs a graphical desktop: QT_QPA_PLATFORM is \"$QT_QPA_PLATFORM\", and no display is set for it (DISPLAY for xcb, WAYLAND_DISPLAY for wayland)." >&2
    fi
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
