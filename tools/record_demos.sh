#!/usr/bin/env bash
# Records the demo games of tests/replays again (tools/record_demo.cpp's bot playing the whole program headless, and tools/record_window_demo.py's playing the real window under Xvfb) and writes their expected --verify lines to tests/replays/expected.txt.
#
# Usage: tools/record_demos.sh [BUILD_FOLDER]     (default build/, configured for Linux)
# Each game is new (the generator is seeded from the time): commit the
# .s3r files together with expected.txt, and describe them in
# tests/replays/README.md.
set -euo pipefail

REPO="$(cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/.." && pwd)"
BUILD="$(realpath -m "${1:-$REPO/build}")"
DEMOS="$REPO/tests/replays"
cmake --build "$BUILD" -j2 --target record_demo snake3

# name: the recorder's options.
demos=(
    "easy.s3r: --level 0 --seconds 100 --pause-at 30"
    "normal.s3r: --level 1 --seconds 90"
    "difficult.s3r: --level 2 --seconds 75 --pause-at 20"
    "insane.s3r: --level 3 --seconds 60"
    "master_wall_hacker.s3r: --level 1 --master --wall-hacker --seconds 90"
    "poison.s3r: --level 3 --goal poison --seconds 20"
    "every_effect.s3r: --level 1 --goal effects --seconds 45"
)
{
    echo "# The line snake3 --verify prints for each demo game here; tools/check_replays.sh checks them (tools/record_demos.sh writes this file)."
    for demo in "${demos[@]}"; do
        name=${demo%%:*}
        # shellcheck disable=SC2086
        "$BUILD/record_demo" ${demo#*:} --out "$DEMOS/$name" >/dev/null
        echo "$name $("$BUILD/snake3" --verify "$DEMOS/$name")"
    done
} >"$DEMOS/expected.txt.new"
# And one game played in the real window under Xvfb, keys and all.
if command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
    echo "window_easy.s3r $(python3 "$REPO/tools/record_window_demo.py" --game "$BUILD/snake3" --level 0 \
        --seconds 75 --min-seconds 40 "$DEMOS/window_easy.s3r")" >>"$DEMOS/expected.txt.new"
else
    echo "record_demos.sh: Xvfb or xdotool missing: window_easy.s3r is left as it was" >&2
    grep '^window_easy.s3r ' "$DEMOS/expected.txt" >>"$DEMOS/expected.txt.new"
fi
mv "$DEMOS/expected.txt.new" "$DEMOS/expected.txt"
cat "$DEMOS/expected.txt"
