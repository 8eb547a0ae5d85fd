#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine (packages installed only when missing), builds
# Velmora with its tests and runs the whole suite, then the same suite under
# AddressSanitizer and UndefinedBehaviorSanitizer.
#   scripts/test.sh            both passes
#   scripts/test.sh --quick    the plain pass only
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

packages=(build-essential cmake pkg-config qtbase5-dev qtbase5-dev-tools librtmidi-dev libjack-jackd2-dev
          jackd2 fonts-roboto)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""; [ "$(id -u)" -ne 0 ] && sudo=sudo
    echo "jackd2 jackd/tweak_rt_limits boolean false" | $sudo debconf-set-selections
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

# A JACK server on the dummy driver for the test over real MIDI ports. A period
# of 256 frames: at 64 the dummy driver misses cycles under load and JACK drops
# the MIDI events of a missed cycle.
jack_pid=""
if ! JACK_NO_START_SERVER=1 jack_lsp >/dev/null 2>&1; then
    jackd --no-realtime -d dummy -p 256 >"$root/jackd.log" 2>&1 &
    jack_pid=$!
    for _ in $(seq 1 50); do JACK_NO_START_SERVER=1 jack_lsp >/dev/null 2>&1 && break; sleep 0.1; done
fi
trap '[ -n "$jack_pid" ] && kill "$jack_pid" 2>/dev/null || true' EXIT

jobs=$(nproc)
# The device link waits by spinning, so tests get a core each: half the
# hardware threads run at once.
test_jobs=$(( jobs / 2 > 1 ? jobs / 2 : 1 ))
run_pass() {
    local dir=$1; shift
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
    cmake --build "$dir" -j"$jobs"
    (cd "$dir" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$test_jobs" --timeout 300)
}

run_pass build
if [ "${1:-}" != "--quick" ]; then
    ASAN_OPTIONS=detect_leaks=0 run_pass build-sanitize -DVELMORA_SANITIZE=ON
fi
echo "All tests passed."
