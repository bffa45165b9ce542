#!/usr/bin/env bash
# Checks the menu entry, the replay file type, the software centre's description, the manual page and NEWS, and what cmake --install puts where (the catalogues found from there).
# Usage: check_install.sh BUILD_FOLDER VERSION   that build, installed with --prefix
#        check_install.sh --games VERSION        the games layout of a distribution (games/snake3,
#                                                share/games/snake3), built in a scratch folder
# SNAKE3_INSTALL_BINDIR, SNAKE3_INSTALL_DATADIR and SNAKE3_INSTALL_LICENSE give the
# layout BUILD_FOLDER was configured with (CTest sets them; default bin, share, ON).
# A validator that is not installed is skipped.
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
# The replay file type: what the shared MIME database makes of it, and the
# menu entry and the metainfo name it.
MIME="$DATA/snake3-replay.xml"
type=application/x-snake3-replay
grep -q "^MimeType=$type;\$" "$DATA/snake3.desktop" || fail "the menu entry does not open $type"
grep -q "<mediatype>$type</mediatype>" "$METAINFO" || fail "the metainfo does not provide $type"
if command -v update-mime-database >/dev/null; then
    # A data folder of its own, on the search path, as share/ is.
    share=$(mktemp -d)
    mime="$share/mime"
    mkdir -p "$mime/packages"
    cp "$MIME" "$mime/packages/"
    out=$(XDG_DATA_HOME="$share" XDG_DATA_DIRS="$share" update-mime-database "$mime" 2>&1) ||
        fail "update-mime-database failed: $out"
    [[ -z "$out" ]] || fail "update-mime-database: $out"
    grep -qx "50:$type:\*\.s3r" "$mime/globs2" || fail "no *.s3r in the MIME database: $(cat "$mime/globs2")"
    # The magic number S3RP at the start of the file.
    grep -qa "S3RP" "$mime/magic" || fail "no magic S3RP in the MIME database"
    grep -qx "$type:snake3" "$mime/icons" || fail "the replay type does not show the game's icon"
    rm -rf "$share"
else
    echo "update-mime-database is not installed: the replay file type is not checked"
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

# The newest release in NEWS is the metainfo's, with the same date.
changelog=$(grep -m 1 -o '^## [^ ]* ([0-9-]*)' "$REPO/NEWS" || true)
newest_date=$(grep -o '<release version="[^"]*" date="[^"]*"' "$METAINFO" | head -n 1 | cut -d '"' -f 4)
[[ "$changelog" == "## $newest ($newest_date)" ]] ||
    fail "NEWS's newest release is '$changelog', the metainfo's is $newest ($newest_date)"

# The Debian package has the game's version.
package=$(sed -n '1s/^snake3 (\([^)]*\)).*/\1/p' "$REPO/debian/changelog")
[[ "$package" == "$VERSION" ]] || fail "debian/changelog's newest version is '$package', the game's is $VERSION"

# Exactly these files, nothing from the tests or the tools.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# The build's layout: CTest gives the one it was configured with.
bindir=${SNAKE3_INSTALL_BINDIR:-bin}
datadir=${SNAKE3_INSTALL_DATADIR:-share}
license=${SNAKE3_INSTALL_LICENSE:-ON}
if [[ "$BUILD" == --games ]]; then
    # A distribution's build: its prefix, its folders for games, no LICENSE
    # (its copyright file stands for it).
    BUILD="$scratch/build"
    bindir=games
    datadir=share/games
    license=OFF
    cmake -S "$REPO" -B "$BUILD" -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
        -DCMAKE_INSTALL_BINDIR=$bindir -DCMAKE_INSTALL_DATADIR=$datadir -DSNAKE3_INSTALL_LICENSE=$license >/dev/null
    cmake --build "$BUILD" -j2 >/dev/null
fi
bin=$bindir/snake3
data=$datadir/snake3
docs=(share/doc/snake3/NEWS)
case "$license" in 0 | OFF | off | NO | no | FALSE | false) ;; *) docs+=(share/doc/snake3/LICENSE) ;; esac
prefix="$scratch/prefix"
cmake --install "$BUILD" --prefix "$prefix" >/dev/null
expected=(
    "$bin"
    "${docs[@]}"
    share/applications/snake3.desktop
    share/mime/packages/snake3-replay.xml
    share/icons/hicolor/128x128/apps/snake3.png
    share/icons/hicolor/256x256/apps/snake3.png
    share/icons/hicolor/48x48/apps/snake3.png
    share/icons/hicolor/64x64/apps/snake3.png
    share/icons/hicolor/scalable/apps/snake3.svg
    share/man/man6/snake3.6
    share/metainfo/io.github.orlo.snake3.metainfo.xml
)
while read -r language; do
    expected+=("share/locale/$language/LC_MESSAGES/snake3.mo")
    case "$language" in ja | ko | zh_CN) expected+=("$data/NotoSansCJK-Bold-$language.otf") ;; esac
done < <(grep -v '^#' "$REPO/po/LINGUAS")
expected+=("$data/NotoSansCJK-OFL.txt")
for file in "$REPO"/RESOURCES/DATA/*.QZ3 "$REPO"/RESOURCES/SOUNDS/*.WAV; do
    expected+=("$data/RESOURCES/${file#"$REPO"/RESOURCES/}")
done
installed=$(cd "$prefix" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
wanted=$(printf '%s\n' "${expected[@]}" | LC_ALL=C sort)
[[ "$installed" == "$wanted" ]] || fail "cmake --install put these files: $(diff <(echo "$wanted") <(echo "$installed") || true)"
[[ -x "$prefix/$bin" ]] || fail "$bin is not executable"
[[ "$("$prefix/$bin" --version)" == *"$VERSION"* ]] || fail "$bin --version does not say $VERSION"
# The installed game finds its catalogues: its help in German.
LANGUAGE=de LANG=C.UTF-8 "$prefix/$bin" --help | grep -q '^Tasten (nach' || fail "$bin --help shows no German with LANGUAGE=de"
for size in 48 64 128 256; do
    header=$(od -An -tx1 -j16 -N8 "$prefix/share/icons/hicolor/${size}x${size}/apps/snake3.png" | tr -d ' \n')
    [[ "$header" == "$(printf '%08x%08x' "$size" "$size")" ]] || fail "the ${size}x${size} icon is $header"
done

exit "$failed"
