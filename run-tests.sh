#!/usr/bin/env bash
# Builds snake3 and its tests in build/ (installing any missing Debian packages) and runs every test.
set -euo pipefail

REPO="$(cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")" && pwd)"
BUILD="$REPO/build"
PACKAGES=(build-essential cmake pkg-config libsdl2-dev libsdl2-ttf-dev libfontconfig-dev libx11-dev libwayland-dev fonts-dejavu-extra
          librsvg2-bin desktop-file-utils appstream shared-mime-info groff-base googletest libgtest-dev python3 xvfb xdotool
          imagemagick openbox weston gettext python3-fonttools fonts-noto-cjk)

# shellcheck source=tools/packages.sh
source "$REPO/tools/packages.sh"

install_packages run-tests.sh "${PACKAGES[@]}"
cmake -S "$REPO" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON
cmake --build "$BUILD" -j2
ctest --test-dir "$BUILD" --output-on-failure
