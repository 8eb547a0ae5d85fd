#!/bin/sh
# Editor open time of two builds, side by side: their velmora-bench --editors
# in turns, ROUNDS times each (default 3), so both meet the same load.
#   tests/bench/editor-open-compare.sh BEFORE/velmora-bench AFTER/velmora-bench [ROUNDS] [RUNS]
set -eu
[ $# -ge 2 ] || { echo "usage: $0 BEFORE_BENCH AFTER_BENCH [ROUNDS] [RUNS]" >&2; exit 2; }
before=$1
after=$2
rounds=${3:-3}
runs=${4:-15}
i=1
while [ "$i" -le "$rounds" ]; do
    echo "=== before, round $i: $before"
    "$before" --editors --runs "$runs"
    echo "=== after, round $i: $after"
    "$after" --editors --runs "$runs"
    i=$((i + 1))
done
