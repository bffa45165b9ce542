#!/usr/bin/env bash
# Builds the Debian package from a fresh clone of this commit, checks it with lintian, installs it, plays it in the real window, checks that replays open with it, and removes it.
# Usage: tools/check_package.sh   (as root, or with sudo; on Debian 12)
# The package build runs the tests too (dh_auto_test). Any lintian error or
# warning fails the check; its infos and pedantic notes are shown.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
REPO="$(cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/.." && pwd)"

# shellcheck source=tools/packages.sh
source "$REPO/tools/packages.sh"
# The desktop's MIME and menu databases (their triggers index what the package
# installs) and xdg-mime, which reads them as a desktop does.
install_packages check_package.sh debhelper dpkg-dev lintian git python3 xvfb xdotool imagemagick \
    shared-mime-info desktop-file-utils xdg-utils libfile-mimeinfo-perl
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

# A replay opens with the game: by its name and by its magic number (S3RP),
# the type is the game's, and the game's menu entry opens it. xdg-mime asks
# the databases as a desktop with no settings of its own would.
type=application/x-snake3-replay
mkdir "$work/home" "$work/replays"
printf 'S3RP\001\000\003%s' 3.2 >"$work/replays/game.s3r"
cp "$work/replays/game.s3r" "$work/replays/game"
xdg=(env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CONFIG_DIRS
     HOME="$work/home" XDG_DATA_DIRS=/usr/local/share:/usr/share xdg-mime query)
for replay in game.s3r game; do
    found=$("${xdg[@]}" filetype "$work/replays/$replay")
    [[ $found == "$type" ]] || { echo "check_package.sh: $replay is a $found, not a $type" >&2; exit 1; }
done
found=$("${xdg[@]}" default "$type")
[[ $found == snake3.desktop ]] || { echo "check_package.sh: $type opens with '$found', not snake3.desktop" >&2; exit 1; }
"${sudo[@]}" apt-get remove -y snake3
installed=0
for path in /usr/games/snake3 /usr/share/games/snake3 /usr/share/applications/snake3.desktop \
    /usr/share/mime/packages/snake3-replay.xml "/usr/share/mime/$type.xml"; do
    [[ ! -e $path ]] || { echo "check_package.sh: $path is left after apt-get remove" >&2; exit 1; }
done
found=$("${xdg[@]}" default "$type")
[[ -z $found ]] || { echo "check_package.sh: $type still opens with '$found' after apt-get remove" >&2; exit 1; }
echo "check_package.sh: the package builds, is lintian-clean, installs, plays, opens replays and goes"
