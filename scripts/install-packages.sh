#!/usr/bin/env bash
# Installs the Debian packages Velmora needs that are missing, with apt-get as root
# or through sudo. Without either it names the missing packages and the command that
# installs them, and fails.
#   scripts/install-packages.sh            to build and run the program
#   scripts/install-packages.sh --tests    and to run its tests
set -euo pipefail

case "${1:-}" in
    "" | --tests) ;;
    *)
        echo "Usage: scripts/install-packages.sh [--tests]" >&2
        exit 2
        ;;
esac

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

# libqt5svg5 draws the style sheet's SVG images; Qt's packages only recommend it.
packages=(build-essential cmake pkg-config qtbase5-dev qtbase5-dev-tools libqt5svg5 librtmidi-dev fonts-roboto)
# RtMidi's development package takes either JACK's. Left to choose, apt takes
# JACK 1's, and the tests' JACK 2 would then replace it: so JACK 2's, the same
# for both scripts, unless JACK 1 is installed already, which then builds it.
if ! installed libjack0; then
    packages+=(libjack-jackd2-dev)
fi
if [ "${1:-}" = --tests ]; then
    if installed libjack0; then
        echo "The tests run a JACK 2 server (jackd2), which would replace the JACK 1 installed here (libjack0)." >&2
        echo "Run them where JACK 2 or no JACK is installed." >&2
        exit 1
    fi
    packages+=(jackd2)
fi

missing=()
for p in "${packages[@]}"; do
    installed "$p" || missing+=("$p")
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
# Nothing installed is ever taken away: apt stops instead.
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-remove --no-install-recommends "${missing[@]}"
