#!/usr/bin/env bash
# Builds the autoplay soak with AddressSanitizer and UBSan and plays many games with it.
#
#   tools/soak.sh [--games N] [--seed S] [--max-steps N]    (default: 10000 games, seed 1, 5000 steps)
set -euo pipefail

REPO="$(cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/.." && pwd)"
BUILD="${SNAKE3_SOAK_BUILD:-$REPO/build-asan}"

cmake -S "$REPO" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DSNAKE3_SANITIZE=ON >/dev/null
cmake --build "$BUILD" -j2 --target snake3_soak
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$REPO/tools/lsan.supp"
exec "$BUILD/snake3_soak" "$@"
