# Fetches, verifies, builds and caches the static SDL2, FreeType and SDL2_ttf that the Windows and web builds link.
# shellcheck shell=bash
#
# Sourced by tools/build_windows.sh and tools/build_web.sh:
#
#   source tools/port_deps.sh
#   port_deps_win64 prefix    # 64-bit Windows, MinGW-w64 (posix threads); sets $prefix
#   port_deps_web prefix      # the web, Emscripten; sets $prefix
#   port_deps_web_env         # exports the PATH and NODE_PATH that Debian's emcc needs here
#
# Without a variable name the prefix is printed on stdout; progress always goes to stderr.
# A prefix holds include/SDL2, include/freetype2, lib/lib{SDL2,SDL2main,freetype,SDL2_ttf}.a,
# lib/cmake/ and lib/pkgconfig/{sdl2,freetype2,SDL2_ttf}.pc, so that
#
#   PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig pkg-config --static --cflags --libs SDL2_ttf
#
# gives every flag a program needs. (emcmake overrides PKG_CONFIG_LIBDIR: under it, name the
# prefix's pkgconfig folder in EM_PKG_CONFIG_PATH instead.)
#
# The sources come only from Debian's source packages, fetched by apt-get through an apt folder
# of our own (the system's apt setup is left alone) and checked against the SHA-256 sums below.
# Each is unpacked as dpkg-source does (upstream tarball, its -component tarballs in folders of
# their own, debian/), and its debian/patches/series is applied in order, as Debian builds it.
#
# Prefixes live in ${XDG_CACHE_HOME:-$HOME/.cache}/snake3/<win64|web>-<key>, where <key> hashes
# the package versions, the toolchain's versions and the build recipe (the functions below and
# the toolchain file). A prefix is reused when its stamp, written last, matches; otherwise it
# is rebuilt from scratch. The verified source packages are kept in .../snake3/sources.

port_deps_tools=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# Debian source package, its version and the SHA-256 of its .dsc, in build order. The .dsc in
# turn lists the SHA-256 of every other file of the package, each checked before use.
port_deps_packages=(
    "libsdl2 2.26.5+dfsg-1 95b9a18130d98164e7856eca8ac1a2eb65d822ac4872ef8862ceed2cb1662136"
    "freetype 2.12.1+dfsg-5+deb12u4 eead829b4bc79107e8e79c4da006110dffe264f9d48b3ba02f76cf7e84b64389"
    "libsdl2-ttf 2.20.1+dfsg-2 46a54b380c3a81ddda5a62d31204621411276cafdebd97011b4ad2c0f085e64b"
)
port_deps_suite=bookworm

# Debian packages each port needs on the build machine (read through a nameref).
# shellcheck disable=SC2034
port_deps_win64_packages=(g++-mingw-w64-x86-64-posix mingw-w64-tools cmake dpkg-dev patch)
# shellcheck disable=SC2034
port_deps_web_packages=(emscripten cmake dpkg-dev patch)

port_deps_win64() { _port_deps_prefix win64 "$@"; }
port_deps_web() { _port_deps_prefix web "$@"; }

# Debian's emcc wants Debian's python3 first in PATH, and the machine's own node needs NODE_PATH
# to find Debian's acorn. EM_CACHE must stay unset: Debian ships a frozen, prebuilt cache.
port_deps_web_env() {
    [[ $PATH == /usr/bin:* ]] || PATH=/usr/bin:$PATH
    [[ :${NODE_PATH:-}: == *:/usr/share/nodejs:* ]] || NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
    export PATH NODE_PATH
    unset EM_CACHE
}

_port_deps_say() { echo "port_deps: $*" >&2; }

_port_deps_cache() { echo "${XDG_CACHE_HOME:-$HOME/.cache}/snake3"; }

# _port_deps_prefix PORT [VAR]: the whole job for one port. The locals carry a _pd_ prefix so
# that they cannot hide the caller's VAR.
_port_deps_prefix() {
    local _pd_port=$1 _pd_var=${2:-}
    local -n _pd_packages=port_deps_${_pd_port}_packages
    _port_deps_install "${_pd_packages[@]}" || return

    local _pd_cache _pd_key _pd_hash _pd_prefix _pd_lock
    _pd_cache=$(_port_deps_cache)
    _pd_key=$(_port_deps_key "$_pd_port") || return
    _pd_hash=$(printf '%s\n' "$_pd_key" | sha256sum | cut -c1-12)
    _pd_prefix=$_pd_cache/$_pd_port-$_pd_hash
    mkdir -p "$_pd_cache" || return

    # One build per port at a time; a second caller waits, then finds the stamp.
    exec {_pd_lock}>"$_pd_cache/$_pd_port.lock" || return
    flock "$_pd_lock"
    local _pd_status=0
    if [[ -f $_pd_prefix/port-deps.stamp && "$(cat "$_pd_prefix/port-deps.stamp")" == "$_pd_key" ]]; then
        _port_deps_say "reusing $_pd_prefix"
    else
        _port_deps_fetch_sources "$_pd_cache/sources" &&
            (_port_deps_build "$_pd_port" "$_pd_prefix" "$_pd_cache/sources" "$_pd_prefix.log") &&
            printf '%s\n' "$_pd_key" >"$_pd_prefix/port-deps.stamp.new" &&
            mv "$_pd_prefix/port-deps.stamp.new" "$_pd_prefix/port-deps.stamp" ||
            _pd_status=1
    fi
    exec {_pd_lock}>&-
    [[ $_pd_status -eq 0 ]] || return 1

    if [[ -n $_pd_var ]]; then
        printf -v "$_pd_var" '%s' "$_pd_prefix"
    else
        printf '%s\n' "$_pd_prefix"
    fi
}

# _port_deps_install PACKAGE...: installs what is missing, retrying while another apt holds the lock.
_port_deps_install() {
    # shellcheck source=SCRIPTDIR/packages.sh
    source "$port_deps_tools/packages.sh" || return
    local attempt
    for attempt in 1 2 3 4; do
        install_packages port_deps "$@" >&2 && return 0
        [[ $attempt -eq 4 ]] || { _port_deps_say "installing failed; trying again in 30 s"; sleep 30; }
    done
    return 1
}

# _port_deps_key PORT: the text whose hash names the prefix, and which the stamp repeats.
_port_deps_key() {
    local port=$1
    echo "port $port"
    printf 'source %s\n' "${port_deps_packages[@]}"
    case $port in
        win64)
            dpkg-query -W -f='tool ${Package} ${Version}\n' gcc-mingw-w64-x86-64-posix \
                g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev cmake || return
            cat "$port_deps_tools/port_toolchains/mingw-w64-x86_64.cmake" || return
            ;;
        web)
            dpkg-query -W -f='tool ${Package} ${Version}\n' emscripten clang-14 lld-14 binaryen cmake || return
            ;;
    esac
    declare -f _port_deps_build _port_deps_cmake _port_deps_unpack _port_deps_patch \
        _port_deps_web_ftmodules _port_deps_write_ttf_pc
}

# _port_deps_dsc_sums DSC: prints "SHA-256 FILE" for each file the .dsc lists.
_port_deps_dsc_sums() {
    awk '/^Checksums-Sha256:/ { inside = 1; next }
         inside && /^ / { print $1, $3; next }
         { inside = 0 }' "$1"
}

# _port_deps_orig DSC: the upstream tarball the .dsc lists (not the extra -component ones).
_port_deps_orig() {
    _port_deps_dsc_sums "$1" | awk '$2 ~ /\.orig\.tar\.(gz|xz|bz2)$/ { print $2 }'
}

# _port_deps_check DIR NAME VERSION DSC_SHA256: 0 when DIR holds the package's .dsc and every
# file it lists with the right sums, 1 when a file is missing, 2 (and a loud message) on a wrong
# sum.
_port_deps_check() {
    local dir=$1 name=$2 version=$3 pin=$4
    local dsc=$dir/${name}_${version#*:}.dsc orig want file got
    [[ -f $dsc ]] || return 1
    got=$(sha256sum <"$dsc" | cut -d' ' -f1)
    if [[ $got != "$pin" ]]; then
        _port_deps_say "SHA-256 MISMATCH: $dsc is $got, expected $pin"
        return 2
    fi
    orig=$(_port_deps_orig "$dsc")
    if [[ -z $orig || $orig == *$'\n'* ]]; then
        _port_deps_say "cannot tell the upstream tarball of $dsc"
        return 2
    fi
    while read -r want file; do
        [[ -f $dir/$file ]] || return 1
        got=$(sha256sum <"$dir/$file" | cut -d' ' -f1)
        if [[ $got != "$want" ]]; then
            _port_deps_say "SHA-256 MISMATCH: $dir/$file is $got, but $dsc says $want"
            return 2
        fi
    done < <(_port_deps_dsc_sums "$dsc")
}

# _port_deps_fetch_sources DIR: makes sure DIR holds every verified .dsc and upstream tarball,
# downloading the missing ones with apt-get source. A file already there that fails its check is
# an error, not something to download again: the cache holds only files that passed once.
_port_deps_fetch_sources() {
    local dir=$1 entry name version pin status missing=()
    for entry in "${port_deps_packages[@]}"; do
        read -r name version pin <<<"$entry"
        status=0
        _port_deps_check "$dir" "$name" "$version" "$pin" || status=$?
        case $status in
            0) ;;
            1) missing+=("$name=$version") ;;
            *)
                _port_deps_say "remove the file above from the cache if you trust the mirror, then retry"
                return 1
                ;;
        esac
    done
    [[ ${#missing[@]} -eq 0 ]] && return 0

    _port_deps_say "downloading ${missing[*]}"
    local apt download
    apt=$(_port_deps_cache)/apt
    _port_deps_apt_setup "$apt" || return
    local opts=(-q -o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt/parts"
        -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o "APT::Sandbox::User=$(id -un)")
    apt-get "${opts[@]}" update >&2 || return
    download=$(mktemp -d "${TMPDIR:-/tmp}/snake3-sources.XXXXXX") || return
    if ! (cd "$download" && apt-get "${opts[@]}" source --download-only "${missing[@]}" >&2); then
        _port_deps_say "apt-get source failed; the mirror offers:"
        for entry in "${missing[@]}"; do
            apt-cache "${opts[@]}" showsrc "${entry%%=*}" | grep -E '^(Package|Version):' >&2
        done
        _port_deps_say "update port_deps_packages in $port_deps_tools/port_deps.sh (version and .dsc SHA-256)"
        rm -rf "$download"
        return 1
    fi
    mkdir -p "$dir" || return
    for entry in "${port_deps_packages[@]}"; do
        read -r name version pin <<<"$entry"
        [[ " ${missing[*]} " == *" $name=$version "* ]] || continue
        if ! _port_deps_check "$download" "$name" "$version" "$pin"; then
            _port_deps_say "the downloaded $name $version does not check out; nothing was cached"
            rm -rf "$download"
            return 1
        fi
        local dsc=${name}_${version#*:}.dsc sum file
        while read -r sum file; do
            cp "$download/$file" "$dir/" || return
        done < <(_port_deps_dsc_sums "$download/$dsc")
        cp "$download/$dsc" "$dir/" || return
    done
    rm -rf "$download"
}

# _port_deps_apt_setup DIR: an apt folder that knows Debian's source packages, from the
# machine's own mirror.
_port_deps_apt_setup() {
    local dir=$1 uri
    uri=$(awk '/^URIs:/ { print $2; exit }' /etc/apt/sources.list.d/debian.sources 2>/dev/null)
    mkdir -p "$dir/parts" "$dir/lists/partial" "$dir/cache/archives/partial" || return
    cat >"$dir/parts/src.sources" <<EOF
Types: deb-src
URIs: ${uri:-http://deb.debian.org/debian}
Suites: $port_deps_suite
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
}

# _port_deps_build PORT PREFIX SOURCES LOG: builds the three libraries into PREFIX, in a
# temporary folder, with every tool's output in LOG. Run it in a subshell: it changes the
# environment and sets an EXIT trap.
_port_deps_build() {
    local port=$1 prefix=$2 sources=$3 log=$4
    local start=$SECONDS work launcher flags common sdl
    rm -rf "$prefix" "$log"
    work=$(mktemp -d "${TMPDIR:-/tmp}/snake3-port-deps.XXXXXX") || return
    # shellcheck disable=SC2064  # $work is expanded now, on purpose
    trap "rm -rf '$work'" EXIT
    unset CFLAGS CXXFLAGS CPPFLAGS LDFLAGS PKG_CONFIG_PATH PKG_CONFIG_LIBDIR PKG_CONFIG_SYSROOT_DIR

    _port_deps_say "building $port into $prefix (log: $log)"
    _port_deps_unpack "$sources" "$work/src" || return

    # -O2 (-Oz on the web, where every byte is downloaded), and no trace of the temporary
    # folder in the objects (for reproducible programs).
    local opt=-O2
    [[ $port == web ]] && opt=-Oz
    flags="-ffile-prefix-map=$work=."
    common=(-DCMAKE_BUILD_TYPE=Release "-DCMAKE_INSTALL_PREFIX=$prefix" -DCMAKE_INSTALL_LIBDIR=lib
        "-DCMAKE_FIND_ROOT_PATH=$prefix" -DBUILD_SHARED_LIBS=OFF
        "-DCMAKE_C_FLAGS=$flags" "-DCMAKE_CXX_FLAGS=$flags"
        "-DCMAKE_C_FLAGS_RELEASE=$opt -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELEASE=$opt -DNDEBUG")
    sdl=(-DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_CCACHE=OFF)
    case $port in
        win64)
            launcher=
            common+=("-DCMAKE_TOOLCHAIN_FILE=$port_deps_tools/port_toolchains/mingw-w64-x86_64.cmake")
            ;;
        web)
            # No threads: they would need -pthread and SharedArrayBuffer in the page. No
            # renderer and no OpenGL: the game draws into the window's surface, which SDL
            # puts on the page's 2D canvas, and WebGL's glue would only weigh on the page.
            launcher=emcmake
            port_deps_web_env
            sdl+=(-DSDL_THREADS=OFF -DSDL_PTHREADS=OFF -DSDL_RENDER=OFF -DSDL_OPENGL=OFF -DSDL_OPENGLES=OFF)
            _port_deps_web_ftmodules "$work/src/freetype" || return
            ;;
        *)
            _port_deps_say "unknown port $port"
            return 1
            ;;
    esac

    _port_deps_cmake SDL2 libsdl2 "${common[@]}" "${sdl[@]}" || return
    _port_deps_cmake FreeType freetype "${common[@]}" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
        -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON || return
    # SDL2_DIR: Emscripten's sysroot has an sdl2-config.cmake of its own, which would pull in
    # its downloading SDL2 port.
    _port_deps_cmake SDL2_ttf libsdl2-ttf "${common[@]}" "-DSDL2_DIR=$prefix/lib/cmake/SDL2" \
        -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_INSTALL=ON || return
    _port_deps_write_ttf_pc "$prefix" || return
    _port_deps_say "built $port in $((SECONDS - start)) s"
}

# _port_deps_unpack SOURCES DIR: unpacks each package into DIR/<source package> as dpkg-source
# does for a "3.0 (quilt)" package: the upstream tarball, each <name>.orig-<part>.tar.* in the
# folder <part>, the .debian.tar.* as debian/; then applies debian/patches/series in order.
_port_deps_unpack() {
    local sources=$1 dir=$2 entry name version pin dsc sum file part
    for entry in "${port_deps_packages[@]}"; do
        read -r name version pin <<<"$entry"
        dsc=$sources/${name}_${version#*:}.dsc
        mkdir -p "$dir/$name" || return
        tar -xf "$sources/$(_port_deps_orig "$dsc")" -C "$dir/$name" --strip-components=1 || return
        # shellcheck disable=SC2034  # the sums were checked when the files were cached
        while read -r sum file; do
            case $file in
                *.orig-*.tar.*.asc) ;;
                *.orig-*.tar.*)
                    part=${file#*.orig-}
                    part=${part%%.tar.*}
                    mkdir -p "$dir/$name/$part" || return
                    tar -xf "$sources/$file" -C "$dir/$name/$part" --strip-components=1 || return
                    ;;
                *.debian.tar.*)
                    tar -xf "$sources/$file" -C "$dir/$name" || return
                    ;;
            esac
        done < <(_port_deps_dsc_sums "$dsc")
        _port_deps_patch "$dir/$name" "$name" || return
    done
}

# _port_deps_patch DIR NAME: applies DIR/debian/patches/series (quilt's format: one patch a
# line, an optional -pN, # comments) to DIR. A package without a series has nothing to apply.
# Uses the local log of _port_deps_build, its caller's caller.
_port_deps_patch() {
    local dir=$1 name=$2 series=$1/debian/patches/series patch level rest count=0
    if [[ ! -f $series ]]; then
        _port_deps_say "  $name: no debian/patches/series, nothing to apply"
        return 0
    fi
    while read -r patch level rest; do
        [[ -z $patch || $patch == \#* ]] && continue
        [[ $level == -p* ]] || level=-p1
        if ! patch -d "$dir" "$level" -N -s --no-backup-if-mismatch \
            -i "$dir/debian/patches/$patch" >>"$log" 2>&1; then
            _port_deps_say "  $name: Debian's patch $patch does not apply; see $log"
            return 1
        fi
        count=$((count + 1))
    done <"$series"
    _port_deps_say "  $name: applied Debian's $count patches"
}

# _port_deps_web_ftmodules DIR: the web's FreeType registers only what the game's text needs:
# the TrueType driver with sfnt, and the monochrome rasteriser that draws its hinted one-bit
# glyphs (FT_RENDER_MODE_MONO, which the smooth rasteriser does not draw). The linker then
# leaves every other module out.
_port_deps_web_ftmodules() {
    cat >"$1/include/freetype/config/ftmodule.h" <<'EOF'
/* The modules of the web page's FreeType (written by tools/port_deps.sh). */
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_raster1_renderer_class )
EOF
}

# _port_deps_cmake LABEL PACKAGE CMAKE_ARG...: configures, builds and installs one library. Uses
# the locals work, launcher and log of _port_deps_build, its caller.
_port_deps_cmake() {
    local label=$1 name=$2 step
    shift 2
    local build=$work/build/$name started=$SECONDS
    _port_deps_say "  $label: configuring"
    step=configure
    if ${launcher:+"$launcher"} cmake -S "$work/src/$name" -B "$build" "$@" >>"$log" 2>&1; then
        _port_deps_say "  $label: building ($((SECONDS - started)) s so far)"
        step=build
        if cmake --build "$build" -j2 >>"$log" 2>&1; then
            step=install
            cmake --install "$build" >>"$log" 2>&1 && return 0
        fi
    fi
    _port_deps_say "$label: $step failed; the end of $log:"
    tail -n 40 "$log" >&2
    return 1
}

# _port_deps_write_ttf_pc PREFIX: SDL2_ttf's CMake writes a .pc file only for a shared library.
# FreeType is a public requirement here, not a private one, so that plain `pkg-config --libs`
# (what CMake's pkg_check_modules uses) lists it too: there is no shared library to hide it in.
_port_deps_write_ttf_pc() {
    local prefix=$1 entry name version pin
    for entry in "${port_deps_packages[@]}"; do
        read -r name version pin <<<"$entry"
        [[ $name == libsdl2-ttf ]] && break
    done
    version=${version#*:}
    cat >"$prefix/lib/pkgconfig/SDL2_ttf.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: SDL2_ttf
Description: ttf library for Simple DirectMedia Layer with FreeType 2 support
Version: ${version%%+*}
Requires: sdl2 >= 2.0.10 freetype2
Libs: -L\${libdir} -lSDL2_ttf
Cflags: -I\${includedir}/SDL2
EOF
}
