#!/usr/bin/env bash
# Builds snake3 (installing any missing Debian packages) and runs it on this checkout's level files and sounds; with --web, the web page on localhost.
#
# It plays like the installed game: from any folder, with the player's high
# score and options in ${XDG_DATA_HOME:-~/.local/share}/snake3/CUSTOM.QZ3,
# while the checkout's own RESOURCES stay untouched.
set -euo pipefail

REPO="$(cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")" && pwd)"

# ./play.sh --web [PORT]: builds the web page, serves it on localhost and
# prints its address (until Ctrl+C).
if [[ ${1:-} == --web ]]; then
    port=${2:-8080}
    bash "$REPO/tools/build_web.sh" "$REPO/build-web"
    echo "play.sh: ORLO'S SNAKE 3 in a browser at http://127.0.0.1:$port/ (Ctrl+C stops the server)"
    exec python3 -m http.server --bind 127.0.0.1 --directory "$REPO/build-web" "$port"
fi
BUILD="$REPO/build"
PACKAGES=(build-essential cmake pkg-config libsdl2-dev libsdl2-ttf-dev libfontconfig-dev libx11-dev libwayland-dev fonts-dejavu-extra
          librsvg2-bin)

# shellcheck source=tools/packages.sh
source "$REPO/tools/packages.sh"

install_packages play.sh "${PACKAGES[@]}"
cmake -S "$REPO" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF
cmake --build "$BUILD" --target snake3 -j "$(nproc 2>/dev/null || echo 2)"
SNAKE3_DATA_DIR="$REPO" exec "$BUILD/snake3" "$@"
