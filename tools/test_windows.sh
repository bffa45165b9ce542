#!/usr/bin/env bash
# Cross-builds the headless unit and flow tests for Windows and runs them under Wine through CTest.
#
# Usage: tools/test_windows.sh [CTEST ARGUMENT...]    (for instance -R Settings)
# Builds in build-win64-tests/ (snake3_tests, snake3_sdl_tests and snake3, whose --verify plays the
# demo games of tests/replays, with GoogleTest from
# Debian's googletest sources) and runs every test CTest lists there, two at a time, each
# through tools/wine_run.sh. Which tests are left out on Windows, and why: CMakeLists.txt,
# above snake3_tests.
set -euo pipefail

REPO="$(cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/.." && pwd)"
BUILD="$REPO/build-win64-tests"
PACKAGES=(g++-mingw-w64-x86-64-posix mingw-w64-tools cmake make pkg-config icoutils librsvg2-bin
          fonts-dejavu-extra googletest wine64)

# shellcheck source=tools/packages.sh
source "$REPO/tools/packages.sh"
install_packages test_windows.sh "${PACKAGES[@]}"
# shellcheck source=tools/port_deps.sh
source "$REPO/tools/port_deps.sh"
port_deps_win64 prefix

mkdir -p "$BUILD"
cmake -S "$REPO" -B "$BUILD" -DCMAKE_TOOLCHAIN_FILE="$REPO/tools/port_toolchains/mingw-w64-x86_64.cmake" \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DSNAKE3_DEPS_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_TESTING=ON >"$BUILD/configure.log" 2>&1 ||
    { tail -n 40 "$BUILD/configure.log" >&2; echo "test_windows.sh: configuring $BUILD failed" >&2; exit 1; }
cmake --build "$BUILD" -j2 --target snake3_tests snake3_sdl_tests snake3

# One Wine server for the whole run, so that Wine's own services start once.
export WINEPREFIX=${SNAKE3_WINE_UNIT_PREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/snake3/wine-unit}
server=/usr/lib/wine/wineserver64
"$REPO/tools/wine_run.sh" cmd.exe /c exit 0  # makes the prefix the first time
"$server" -w
"$server" -p
trap '"$server" -k 2>/dev/null || true' EXIT
ctest --test-dir "$BUILD" -j2 --output-on-failure "$@"
