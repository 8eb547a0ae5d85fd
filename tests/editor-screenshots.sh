#!/bin/sh
# Pictures of every tab of the four editors, to tell whether a change altered
# the look.
#   tests/editor-screenshots.sh BUILD OUT   the screenshot tools of build folder BUILD draw into OUT/<editor>/
#   tests/editor-screenshots.sh --compare A B   pixels that differ, picture by picture (compare -metric AE)
set -eu

if [ "${1:-}" = "--compare" ]; then
    [ $# -eq 3 ] || { echo "usage: $0 --compare A B" >&2; exit 2; }
    status=0
    count=0
    for a in $(cd "$2" && find . -name '*.png' | sort); do
        count=$((count + 1))
        if [ ! -f "$3/$a" ]; then
            echo "$a: missing in $3"
            status=1
            continue
        fi
        ae=$(compare -metric AE "$2/$a" "$3/$a" null: 2>&1) || true
        echo "$a: $ae"
        [ "$ae" = "0" ] || status=1
    done
    echo "$count pictures compared"
    exit $status
fi

[ $# -eq 2 ] || { echo "usage: $0 BUILD OUT | --compare A B" >&2; exit 2; }
build=$1
out=$2
for tool in orvik orvik-mini orvik-ii tarsa-mixer; do
    QT_QPA_PLATFORM=offscreen "$build/$tool-screenshots" "$out/$tool" 2>/dev/null
done
