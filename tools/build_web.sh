#!/usr/bin/env bash
# Builds the web page in build-web/ (index.html, shell.js, snake3.js/.wasm/.data, the sounds' package, the manifest, its icons and the service worker) with Debian's emscripten, installing what it needs.
#
#   tools/build_web.sh [BUILD_FOLDER]
#
# SDL2, FreeType and SDL2_ttf come from Debian's source packages, built once
# and cached by tools/port_deps.sh; nothing is downloaded from anywhere else,
# and none of emscripten's own ports (which download) is used.
set -euo pipefail

REPO="$(cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/.." && pwd)"
BUILD="$(realpath -m "${1:-$REPO/build-web}")"

# shellcheck source=tools/packages.sh
source "$REPO/tools/packages.sh"
install_packages build_web.sh emscripten cmake pkg-config fonts-dejavu-extra gettext python3-fonttools fonts-noto-cjk \
    librsvg2-bin

# shellcheck source=tools/port_deps.sh
source "$REPO/tools/port_deps.sh"
port_deps_web_env
port_deps_web prefix

# pkg-config finds our libraries alone, never the machine's own.
export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig"
unset PKG_CONFIG_PATH
# The build's own files go in a hidden folder inside: BUILD holds the page alone.
emcmake cmake -S "$REPO" -B "$BUILD/.cmake" -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DCMAKE_INSTALL_PREFIX=/usr "-DCMAKE_FIND_ROOT_PATH=$prefix" "-DSNAKE3_WEB_PAGE_DIR=$BUILD"
cmake --build "$BUILD/.cmake" -j2
echo "build_web.sh: the page is in $BUILD"
