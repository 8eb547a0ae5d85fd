#!/usr/bin/env bash
# Installs the Debian packages Velmora needs that are missing, with apt-get as root
# or through sudo. Without either it names the missing packages and the command that
# installs them, and fails.
#   scripts/install-packages.sh            to build and run the program
#   scripts/install-packages.sh --tests    and to run its tests
set -euo pipefail

# libqt5svg5 draws the style sheet's SVG images; Qt's packages only recommend it.
packages=(build-essential cmake pkg-config qtbase5-dev qtbase5-dev-tools libqt5svg5 librtmidi-dev fonts-roboto)
if [ "${1:-}" = --tests ]; then
    packages+=(libjack-jackd2-dev jackd2)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

as_root=()
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
        echo "Missing Debian packages: ${missing[*]}" >&2
        echo "Install them as root, then run this again:" >&2
        echo "    apt-get update && apt-get install --no-install-recommends ${missing[*]}" >&2
        exit 1
    fi
    as_root=(sudo)
fi

echo "Installing: ${missing[*]}"
# jackd2 asks whether to allow real-time scheduling; the tests run it without.
for p in "${missing[@]}"; do
    if [ "$p" = jackd2 ]; then
        echo "jackd2 jackd/tweak_rt_limits boolean false" | "${as_root[@]}" debconf-set-selections
    fi
done
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
