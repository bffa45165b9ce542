#!/usr/bin/env bash
# Builds snake3 (installing any missing Debian packages) and runs it on this checkout's level files and sounds.
#
# It plays like the installed game: from any folder, with the player's high
# score and options in ${XDG_DATA_HOME:-~/.local/share}/snake3/CUSTOM.QZ3,
# while the checkout's own RESOURCES stay untouched.
set -euo pipefail

REPO="$(cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")" && pwd)"
BUILD="$REPO/build"
PACKAGES=(build-essential cmake pkg-config libsdl2-dev libsdl2-ttf-dev libfontconfig-dev libx11-dev libwayland-dev fonts-dejavu-extra
          librsvg2-bin)

# shellcheck source=tools/packages.sh
source "$REPO/tools/packages.sh"

install_packages play.sh "${PACKAGES[@]}"
cmake -S "$REPO" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF
cmake --build "$BUILD" --target snake3 -j "$(nproc 2>/dev/null || echo 2)"
SNAKE3_DATA_DIR="$REPO" exec "$BUILD/snake3" "$@"
