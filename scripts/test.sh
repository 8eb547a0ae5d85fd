#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine (packages installed only when missing), builds
# Velmora with its tests and runs the whole suite, then the same suite under
# AddressSanitizer and UndefinedBehaviorSanitizer.
#   scripts/test.sh            both passes
#   scripts/test.sh --quick    the plain pass only
set -euo pipefail
cd "$(dirname "$0")/.."

usage="Usage: scripts/test.sh [--quick]"
case "$*" in
    "" | --quick) ;;
    -h | --help)
        echo "$usage"
        exit 0
        ;;
    *)
        echo "$usage" >&2
        exit 2
        ;;
esac

scripts/install-packages.sh --tests

# What this script started: the JACK server, and the process group of the tests
# running now. Both end with the script, however it ends.
jack_pid=""
test_group=""
stop_group() {
    local group=$1
    kill -TERM -- "-$group" 2>/dev/null || return 0
    for _ in $(seq 1 50); do
        kill -0 -- "-$group" 2>/dev/null || return 0
        sleep 0.1
    done
    kill -KILL -- "-$group" 2>/dev/null || true
}
clean_up() {
    if [ -n "$test_group" ]; then
        stop_group "$test_group"
        test_group=""
    fi
    if [ -n "$jack_pid" ]; then
        stop_group "$jack_pid"
        jack_pid=""
    fi
}
trap clean_up EXIT
trap 'echo "Interrupted." >&2; exit 130' INT
trap 'echo "Terminated." >&2; exit 143' TERM

# Runs a command in a session of its own, so that a signal to this script's
# group reaches only the script, whose traps end the whole group.
run_group() {
    setsid "$@" &
    test_group=$!
    local result=0
    wait "$test_group" || result=$?
    test_group=""
    return "$result"
}

# A JACK server of the tests' own on the dummy driver, for the test over real
# MIDI ports; a server the user runs is left alone. A period of 256 frames: at
# 64 the dummy driver misses cycles under load. Synchronous, so a late client
# delays the cycle rather than losing the MIDI of it.
export JACK_DEFAULT_SERVER=velmora-tests
jack_running() { JACK_NO_START_SERVER=1 jack_lsp >/dev/null 2>&1; }
mkdir -p build
if ! jack_running; then
    setsid jackd --name "$JACK_DEFAULT_SERVER" --no-realtime --sync -d dummy -p 256 >build/jackd.log 2>&1 &
    jack_pid=$!
    for _ in $(seq 1 100); do
        jack_running && break
        kill -0 "$jack_pid" 2>/dev/null || break
        sleep 0.1
    done
fi
if ! jack_running; then
    echo "The JACK server for the MIDI port tests did not start; its output is in build/jackd.log:" >&2
    tail -n 20 build/jackd.log >&2 || true
    exit 1
fi

# Tests run on every hardware thread: one that waits for the device sleeps
# until the reply comes rather than spinning.
jobs=$(nproc)
run_pass() {
    local dir=$1; shift
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
    cmake --build "$dir" -j"$jobs"
    if ! jack_running; then
        echo "The JACK server for the MIDI port tests is gone." >&2
        exit 1
    fi
    run_group env -C "$dir" QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs" --timeout 300
}

run_pass build
if [ "${1:-}" != "--quick" ]; then
    ASAN_OPTIONS=detect_leaks=0 run_pass build-sanitize -DVELMORA_SANITIZE=ON
fi
echo "All tests passed."
