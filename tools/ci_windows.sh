#!/usr/bin/env bash
# The Windows steps of .ci/run: builds the game, its zip and its installer, tests them under Wine (the unit tests and the window journeys), builds the zip and the installer twice, and prints how long each step took.
# Usage: tools/ci_windows.sh   (after ./run-tests.sh, whose Linux game the journeys compare pixels with)
# With XDG_CACHE_HOME pointing at an empty folder it runs cold: the
# libraries are built again and Wine's prefixes made again.
set -euo pipefail
REPO="$(cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/.." && pwd)"

[[ -x $REPO/build/snake3 ]] ||
    { echo "ci_windows.sh: no Linux game in build/ to compare pixels with: run ./run-tests.sh first" >&2; exit 1; }

timings=()
# timed NAME COMMAND...: runs the command and notes how long it took.
timed() {
    local name=$1 start=$SECONDS
    shift
    "$@"
    timings+=("$(printf '%-32s %5d s' "$name" $((SECONDS - start)))")
}

timed "build_windows.sh" bash "$REPO/tools/build_windows.sh"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$REPO/build-win64/CMakeCache.txt")
for made in "$REPO/dist/snake3-$version-win64.zip" "$REPO/dist/snake3-$version-win64-setup.exe"; do
    [[ -f $made ]] || { echo "ci_windows.sh: $made is missing: the journeys would skip" >&2; exit 1; }
done
timed "test_windows.sh" bash "$REPO/tools/test_windows.sh"
timed "check_reproducible.sh --windows" bash "$REPO/tools/check_reproducible.sh" --windows

echo "ci_windows.sh: times" >&2
printf '  %s\n' "${timings[@]}" >&2
printf '  %-32s %5d s\n' "all Windows steps" "$SECONDS" >&2
