#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine (packages installed only when missing), builds
# Velmora and runs it. With a controller attached to the host's MIDI service it runs
# the program itself; otherwise the simulator build, on simulated controllers.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(build-essential cmake pkg-config qtbase5-dev qtbase5-dev-tools librtmidi-dev fonts-roboto)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""; [ "$(id -u)" -ne 0 ] && sudo=sudo
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target velmora velmora-sim velmora-factory

# A controller shows up as a client of the ALSA sequencer under its model name.
if [ -e /dev/snd/seq ] && grep -qiE 'ORVIK|Pellin' /proc/asound/seq/clients 2>/dev/null; then
    exec ./build/velmora
fi
echo "No controller found: starting Velmora on simulated controllers."
exec ./build/velmora-sim
