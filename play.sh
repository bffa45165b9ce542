#!/usr/bin/env bash
# Builds snake3 (installing any missing Debian packages) and runs it from the player's own data folder.
#
# The game reads and writes RESOURCES/ below its working folder, so it runs in
# ${XDG_DATA_HOME:-$HOME/.local/share}/snake3: the level files and sounds there
# are refreshed from this checkout on every start, while the player's settings
# file (high score, level, switches) is copied only when it is missing.
set -euo pipefail

REPO="$(cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")" && pwd)"
BUILD="$REPO/build"
PACKAGES=(build-essential cmake pkg-config libsdl2-dev libsdl2-ttf-dev libfontconfig-dev fonts-dejavu-extra)

# shellcheck source=tools/packages.sh
source "$REPO/tools/packages.sh"

build_game() {
    cmake -S "$REPO" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF
    cmake --build "$BUILD" --target snake3 -j "$(nproc 2>/dev/null || echo 2)"
}

# The folder the game runs in, one per user.
data_folder() {
    local base="${XDG_DATA_HOME:-}"
    [[ "$base" == /* ]] || base="${HOME:?HOME is not set}/.local/share"
    echo "$base/snake3"
}

# Copies the shipped game data into folder: level files and sounds every
# time, the settings file only when the player has none yet.
seed_data_folder() {
    local folder="$1"
    local shipped="$REPO/RESOURCES"
    mkdir -p "$folder/RESOURCES/DATA" "$folder/RESOURCES/SOUNDS"
    cp -f "$shipped"/DATA/DIF_*.QZ3 "$folder/RESOURCES/DATA/"
    cp -f "$shipped"/SOUNDS/*.WAV "$folder/RESOURCES/SOUNDS/"
    if [[ ! -e "$folder/RESOURCES/DATA/CUSTOM.QZ3" ]]; then
        cp "$shipped/DATA/CUSTOM.QZ3" "$folder/RESOURCES/DATA/CUSTOM.QZ3"
    fi
}

main() {
    install_packages play.sh "${PACKAGES[@]}"
    build_game
    local folder
    folder="$(data_folder)"
    seed_data_folder "$folder"
    cd "$folder"
    exec "$BUILD/snake3" "$@"
}

# Sourcing the script only defines the functions above.
if [[ "${BASH_SOURCE[0]}" == "$0" ]]; then
    main "$@"
fi
