#!/usr/bin/env bash
# Checks the menu entry, the software centre's description and the manual page, and what cmake --install puts where.
# Usage: check_install.sh BUILD_FOLDER VERSION. A validator that is not installed is skipped.
set -euo pipefail

BUILD=$1
VERSION=$2
REPO="$(cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/.." && pwd)"
DATA="$REPO/data"
METAINFO="$DATA/io.github.orlo.snake3.metainfo.xml"
failed=0

fail() {
    echo "FAIL: $*" >&2
    failed=1
}

# Each validator must find nothing to say.
if command -v desktop-file-validate >/dev/null; then
    out=$(desktop-file-validate "$DATA/snake3.desktop" 2>&1) || fail "desktop-file-validate failed"
    [[ -z "$out" ]] || fail "desktop-file-validate: $out"
else
    echo "desktop-file-validate is not installed: skipped"
fi
if command -v appstreamcli >/dev/null; then
    out=$(appstreamcli validate --no-net --pedantic "$METAINFO" 2>&1) || fail "appstreamcli validate failed"
    out=$(grep -v "Validation was successful" <<<"$out" || true)
    [[ -z "$out" ]] || fail "appstreamcli validate: $out"
else
    echo "appstreamcli is not installed: skipped"
fi
if command -v groff >/dev/null; then
    out=$(LC_ALL=C.UTF-8 groff -t -man -ww -z "$DATA/snake3.6" 2>&1) || fail "groff failed on the manual page"
    [[ -z "$out" ]] || fail "groff: $out"
else
    echo "groff is not installed: the manual page is not checked"
fi

# The newest release the software centre lists is the version the game has.
newest=$(grep -o '<release version="[^"]*"' "$METAINFO" | head -n 1 | cut -d '"' -f 2)
[[ "$newest" == "$VERSION" ]] || fail "the metainfo's newest release is '$newest', the game's version is $VERSION"

# Exactly these files, nothing from the tests or the tools.
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$BUILD" --prefix "$prefix" >/dev/null
expected=(
    bin/snake3
    share/applications/snake3.desktop
    share/icons/hicolor/128x128/apps/snake3.png
    share/icons/hicolor/256x256/apps/snake3.png
    share/icons/hicolor/48x48/apps/snake3.png
    share/icons/hicolor/64x64/apps/snake3.png
    share/icons/hicolor/scalable/apps/snake3.svg
    share/man/man6/snake3.6
    share/metainfo/io.github.orlo.snake3.metainfo.xml
)
for file in "$REPO"/RESOURCES/DATA/*.QZ3 "$REPO"/RESOURCES/SOUNDS/*.WAV; do
    expected+=("share/snake3/RESOURCES/${file#"$REPO"/RESOURCES/}")
done
installed=$(cd "$prefix" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
wanted=$(printf '%s\n' "${expected[@]}" | LC_ALL=C sort)
[[ "$installed" == "$wanted" ]] || fail "cmake --install put these files: $(diff <(echo "$wanted") <(echo "$installed") || true)"
[[ -x "$prefix/bin/snake3" ]] || fail "bin/snake3 is not executable"
for size in 48 64 128 256; do
    header=$(od -An -tx1 -j16 -N8 "$prefix/share/icons/hicolor/${size}x${size}/apps/snake3.png" | tr -d ' \n')
    [[ "$header" == "$(printf '%08x%08x' "$size" "$size")" ]] || fail "the ${size}x${size} icon is $header"
done

exit "$failed"
