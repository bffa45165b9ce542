#!/usr/bin/env bash
# Plays the demo games of tests/replays again with a program's --verify, and checks that each prints its line of tests/replays/expected.txt and exits 0.
#
# Usage: tools/check_replays.sh COMMAND [ARGUMENT...]
# The replay's path is added after the arguments, one run per game:
#   tools/check_replays.sh build/snake3 --verify                        (Linux)
#   tools/check_replays.sh tools/wine_run.sh build-win64-tests/snake3.exe --verify   (Windows, under Wine)
#   tools/check_replays.sh node build-web/.cmake/snake3_verify.js --verify          (the web build, in node)
# CTest runs the first two (replays.verify); tools/test_web.sh the third.
set -uo pipefail

REPO="$(cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/.." && pwd)"
DEMOS="$REPO/tests/replays"
(($# > 0)) || { echo "usage: tools/check_replays.sh COMMAND [ARGUMENT...]" >&2; exit 2; }

failed=0
games=0
while read -r name expected; do
    [[ -z $name || $name == \#* ]] && continue
    games=$((games + 1))
    line=$("$@" "$DEMOS/$name" 2>"${TMPDIR:-/tmp}/check_replays.$$")
    code=$?
    if [[ $code -ne 0 || $line != "$expected" ]]; then
        failed=$((failed + 1))
        echo "check_replays.sh: $name: exit code $code" >&2
        echo "  expected: $expected" >&2
        echo "  printed:  $line" >&2
        cut -c1-200 "${TMPDIR:-/tmp}/check_replays.$$" | tail -n 20 | sed 's/^/  stderr:   /' >&2
    else
        echo "$name: $line"
    fi
done <"$DEMOS/expected.txt"
rm -f "${TMPDIR:-/tmp}/check_replays.$$"
((games > 0)) || { echo "check_replays.sh: no games listed in $DEMOS/expected.txt" >&2; exit 1; }
if ((failed > 0)); then
    echo "check_replays.sh: $failed of $games games played otherwise" >&2
    exit 1
fi
echo "check_replays.sh: all $games games verified"
