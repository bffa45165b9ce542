#!/usr/bin/env bash
# Builds the Debian package from a fresh clone of this commit, checks it with lintian, installs it, plays it in the real window and removes it.
# Usage: tools/check_package.sh   (as root, or with sudo; on Debian 12)
# The package build runs the tests too (dh_auto_test). Any lintian error or
# warning fails the check; its infos and pedantic notes are shown.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
REPO="$(cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/.." && pwd)"

# shellcheck source=tools/packages.sh
source "$REPO/tools/packages.sh"
install_packages check_package.sh debhelper dpkg-dev lintian git python3 xvfb xdotool imagemagick
sudo=()
[[ "$(id -u)" -eq 0 ]] || sudo=(sudo)

work=$(mktemp -d /tmp/snake3-package.XXXXXX)
installed=0
cleanup() {
    if [[ $installed -eq 1 ]]; then
        "${sudo[@]}" apt-get remove -y snake3 >/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

git clone --quiet --no-hardlinks "$REPO" "$work/snake3"
git -C "$work/snake3" checkout --quiet --detach "$(git -C "$REPO" rev-parse HEAD)"
"${sudo[@]}" apt-get build-dep -y "$work/snake3" >/dev/null
(cd "$work/snake3" && dpkg-buildpackage -us -uc -b)
version=$(dpkg-parsechangelog -l "$work/snake3/debian/changelog" -S Version)
arch=$(dpkg --print-architecture)
deb="$work/snake3_${version}_${arch}.deb"
changes="$work/snake3_${version}_${arch}.changes"
[[ -f "$deb" && -f "$work/snake3-dbgsym_${version}_${arch}.deb" ]] || { echo "no snake3 and snake3-dbgsym packages" >&2; exit 1; }

# lintian: nothing at the levels of error or warning.
lintian --pedantic --display-info --tag-display-limit 0 "$changes" | tee "$work/lintian.txt"
if grep -E '^[EW]: ' "$work/lintian.txt"; then
    echo "check_package.sh: lintian found the errors or warnings above" >&2
    exit 1
fi

# Installed, started as the menu entry starts it, a game played, removed.
"${sudo[@]}" apt-get install -y "$deb"
installed=1
[[ "$(/usr/games/snake3 --version)" == *"${version%%-*}"* ]] || { echo "snake3 --version does not say $version" >&2; exit 1; }
SNAKE3_INSTALLED_ENTRY=/usr/share/applications/snake3.desktop SNAKE3_INSTALLED_DATA=/usr/share/games/snake3 \
    python3 "$REPO/tests/window/test_window.py" -v Journeys.test_packaged_game
"${sudo[@]}" apt-get remove -y snake3
installed=0
for path in /usr/games/snake3 /usr/share/games/snake3 /usr/share/applications/snake3.desktop; do
    [[ ! -e $path ]] || { echo "check_package.sh: $path is left after apt-get remove" >&2; exit 1; }
done
echo "check_package.sh: the package builds, is lintian-clean, installs, plays and goes"
