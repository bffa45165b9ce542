#!/usr/bin/env bash
# Builds snake3 and its tests in build/ (installing any missing Debian packages) and runs every test.
set -euo pipefail

REPO="$(cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")" && pwd)"
BUILD="$REPO/build"
PACKAGES=(build-essential cmake pkg-config libsdl2-dev libsdl2-ttf-dev libfontconfig-dev fonts-dejavu-extra
          googletest libgtest-dev)

install_packages() {
    if ! command -v dpkg-query >/dev/null; then
        echo "run-tests.sh: not a Debian-like system; make sure these are installed: ${PACKAGES[*]}" >&2
        return 0
    fi
    local package missing=()
    for package in "${PACKAGES[@]}"; do
        if [[ "$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null)" != "install ok installed" ]]; then
            missing+=("$package")
        fi
    done
    [[ ${#missing[@]} -eq 0 ]] && return 0
    echo "run-tests.sh: installing ${missing[*]}" >&2
    local sudo=()
    if [[ "$(id -u)" -ne 0 ]]; then
        command -v sudo >/dev/null || { echo "run-tests.sh: run as root or install sudo" >&2; return 1; }
        sudo=(sudo)
    fi
    "${sudo[@]}" apt-get update
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
}

install_packages
cmake -S "$REPO" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON
cmake --build "$BUILD" -j2
ctest --test-dir "$BUILD" --output-on-failure
