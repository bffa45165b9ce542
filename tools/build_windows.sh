#!/usr/bin/env bash
# Cross-builds the Windows game on Debian 12 (installing what it needs): snake3.exe, its portable zip and, where its script exists, the installer.
#
# Usage: tools/build_windows.sh [--no-installer]
#   --no-installer  make the program and the zip only
#
# What it makes, relative to the checkout:
#   build-win64/snake3.exe                   the program: 64-bit, static, GUI; its icon,
#                                            version and manifest inside
#   build-win64/stage/                       what a player gets, as the zip holds it:
#                                            snake3.exe, RESOURCES\DATA\*.QZ3,
#                                            RESOURCES\SOUNDS\*.WAV,
#                                            DejaVuSansCondensed-Bold.ttf, DejaVu-LICENSE.txt,
#                                            locale\<code>\LC_MESSAGES\snake3.mo,
#                                            NotoSansCJK-Bold-{ja,ko,zh_CN}.otf, NotoSansCJK-OFL.txt,
#                                            LICENSE.txt and README.txt (both CRLF)
#   dist/snake3-<version>-win64.zip          the portable zip of stage/, the same bytes
#                                            from every build of one commit
#   dist/snake3-<version>-win64-setup.exe    the installer, made by the installer step
#
# The installer step (make_installer below): when tools/make_installer.sh exists, it is run as
#   tools/make_installer.sh --stage build-win64/stage --version VERSION
#       --icon build-win64/icons/snake3.ico --output dist/snake3-VERSION-win64-setup.exe
# (absolute paths); --no-installer skips it.
#
# SDL2, FreeType and SDL2_ttf come from tools/port_deps.sh (Debian's source packages, built
# once and cached under ${XDG_CACHE_HOME:-~/.cache}/snake3). File times in the zip are those
# of the last commit (or SOURCE_DATE_EPOCH when set).
set -euo pipefail

REPO="$(cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/.." && pwd)"
BUILD="$REPO/build-win64"
STAGE="$BUILD/stage"
DIST="$REPO/dist"
FONT=/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf
PACKAGES=(g++-mingw-w64-x86-64-posix mingw-w64-tools cmake make pkg-config icoutils librsvg2-bin python3
          fonts-dejavu-extra gettext python3-fonttools fonts-noto-cjk)

installer=yes
for arg in "$@"; do
    case $arg in
        --no-installer) installer=no ;;
        *) echo "usage: tools/build_windows.sh [--no-installer]" >&2; exit 2 ;;
    esac
done

say() { echo "build_windows.sh: $*" >&2; }

# shellcheck source=tools/packages.sh
source "$REPO/tools/packages.sh"
[[ $installer == yes ]] && PACKAGES+=(nsis)
install_packages build_windows.sh "${PACKAGES[@]}"

# build_program: configures build-win64 for the deps' prefix and builds snake3.exe.
build_program() {
    local prefix
    # shellcheck source=tools/port_deps.sh
    source "$REPO/tools/port_deps.sh"
    port_deps_win64 prefix
    mkdir -p "$BUILD"
    cmake -S "$REPO" -B "$BUILD" -DCMAKE_TOOLCHAIN_FILE="$REPO/tools/port_toolchains/mingw-w64-x86_64.cmake" \
        -DCMAKE_FIND_ROOT_PATH="$prefix" -DSNAKE3_DEPS_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release \
        -DBUILD_TESTING=OFF >"$BUILD/configure.log" 2>&1 ||
        { tail -n 40 "$BUILD/configure.log" >&2; say "configuring $BUILD failed"; return 1; }
    cmake --build "$BUILD" -j2
}

# version: the project's version, as CMake has it.
version() {
    sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$BUILD/CMakeCache.txt"
}

# stage_files: build-win64/stage holds what a player gets, and nothing else.
stage_files() {
    rm -rf "$STAGE"
    mkdir -p "$STAGE/RESOURCES/DATA" "$STAGE/RESOURCES/SOUNDS"
    cp "$BUILD/snake3.exe" "$FONT" "$STAGE/"
    cp "$REPO"/RESOURCES/DATA/*.QZ3 "$STAGE/RESOURCES/DATA/"
    cp "$REPO"/RESOURCES/SOUNDS/*.WAV "$STAGE/RESOURCES/SOUNDS/"
    # The catalogues, and the fonts of Chinese, Japanese and Korean with their licence.
    cp -r "$BUILD/locale" "$STAGE/locale"
    rm -f "$STAGE/locale/glyphs-checked"
    cp "$BUILD"/NotoSansCJK-Bold-*.otf "$STAGE/"
    crlf <"$REPO/data/NotoSansCJK-OFL.txt" >"$STAGE/NotoSansCJK-OFL.txt"
    local licence
    for licence in /usr/share/doc/fonts-dejavu-extra/copyright /usr/share/doc/fonts-dejavu-core/copyright; do
        [[ -f $licence ]] && break
    done
    [[ -f $licence ]] || { say "the DejaVu fonts' licence is missing (fonts-dejavu-extra)"; return 1; }
    crlf <"$licence" >"$STAGE/DejaVu-LICENSE.txt"
    crlf <"$REPO/LICENSE" >"$STAGE/LICENSE.txt"
    sed "s/@VERSION@/$(version)/" "$REPO/platform/windows/README.txt.in" | crlf >"$STAGE/README.txt"
}

# crlf: text with Windows' line ends.
crlf() { sed 's/\r$//; s/$/\r/'; }

# make_zip ZIP: the zip of stage/, in a fixed order, with fixed times and no owner or mode.
make_zip() {
    local zip=$1 epoch
    epoch=${SOURCE_DATE_EPOCH:-$(git -C "$REPO" log -1 --format=%ct 2>/dev/null || echo 315532800)}
    mkdir -p "$(dirname "$zip")"
    python3 - "$STAGE" "$zip" "$epoch" <<'EOF'
import os, sys, time, zipfile
stage, out, epoch = sys.argv[1], sys.argv[2], int(sys.argv[3])
stamp = time.gmtime(max(epoch, 315532800))[:6]  # a zip cannot tell times before 1980
entries = []
for folder, dirs, files in os.walk(stage):
    dirs.sort()
    for name in dirs + sorted(files):
        path = os.path.join(folder, name)
        entries.append((os.path.relpath(path, stage).replace(os.sep, "/"), path))
entries.sort(key=lambda e: e[0].lower())
temp = out + ".part"
with zipfile.ZipFile(temp, "w") as z:
    for name, path in entries:
        folder = os.path.isdir(path)
        info = zipfile.ZipInfo(name + "/" if folder else name, date_time=stamp)
        info.create_system = 0  # MS-DOS attributes, as Windows' own zips have
        info.external_attr = 0x10 if folder else 0x20  # directory, or archive
        if folder:
            z.writestr(info, b"")
        else:
            info.compress_type = zipfile.ZIP_DEFLATED
            with open(path, "rb") as f:
                z.writestr(info, f.read(), compresslevel=9)
os.replace(temp, out)
EOF
}

# make_installer VERSION: the installer step (see the top of this file).
make_installer() {
    local maker="$REPO/tools/make_installer.sh"
    if [[ ! -f $maker ]]; then
        say "no installer yet ($maker is missing): skipped"
        return 0
    fi
    mkdir -p "$DIST"
    bash "$maker" --stage "$STAGE" --version "$1" --icon "$BUILD/icons/snake3.ico" \
        --output "$DIST/snake3-$1-win64-setup.exe"
}

build_program
stage_files
ver=$(version)
zip="$DIST/snake3-$ver-win64.zip"
make_zip "$zip"
say "made $zip ($(sha256sum <"$zip" | cut -c1-16))"
[[ $installer == yes ]] && make_installer "$ver"
exit 0
