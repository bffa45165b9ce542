#!/usr/bin/env bash
# Builds the Debian package (or the Windows zip and installer) twice, from two clones of this commit in different folders and at different times, and checks that they are byte-identical.
# Usage: tools/check_reproducible.sh [--check | --windows]
#   --check    run the tests in both builds too (they do not change the package; skipped by default)
#   --windows  the Windows zip and installer instead (tools/build_windows.sh in each clone)
# Needs the package's build dependencies (apt-get build-dep ./); the Windows
# build installs its own. With diffoscope installed, a difference is shown in detail.
set -euo pipefail
REPO="$(cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/.." && pwd)"
options=nocheck
windows=no
case "${1:-}" in
    --check) options= ;;
    --windows) windows=yes ;;
esac

commit=$(git -C "$REPO" rev-parse HEAD)
work=$(mktemp -d /tmp/snake3-reproducible.XXXXXX)
trap 'rm -rf "$work"' EXIT

# build FOLDER: the packages of the commit, from a clone in FOLDER (the
# .deb files land in FOLDER's parent). The second build differs in its
# folder's name and depth, its time, time zone, locale and umask.
build() {
    local folder=$1
    mkdir -p "$(dirname "$folder")"
    git clone --quiet --no-hardlinks "$REPO" "$folder"
    git -C "$folder" checkout --quiet --detach "$commit"
    if [[ $windows == yes ]]; then
        # The zip and the installer land in FOLDER's parent, as a .deb does.
        (cd "$folder" && tools/build_windows.sh >"$folder.log" 2>&1 &&
            mv dist/*-win64.zip dist/*-win64-setup.exe ..) ||
            { tail -n 40 "$folder.log" >&2; echo "check_reproducible.sh: the build in $folder failed" >&2; exit 1; }
        return
    fi
    (cd "$folder" && DEB_BUILD_OPTIONS=$options dpkg-buildpackage -us -uc -b >"$folder.log" 2>&1) ||
        { tail -n 40 "$folder.log" >&2; echo "check_reproducible.sh: the build in $folder failed" >&2; exit 1; }
}
built=(deb)
[[ $windows == yes ]] && built=(zip exe)

build "$work/a/snake3"
sleep 2
(umask 0002 && TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 build "$work/second-build/deeper/snake3")

status=0
firsts=()
for kind in "${built[@]}"; do firsts+=("$work"/a/*."$kind"); done
for first in "${firsts[@]}"; do
    name=$(basename "$first")
    second="$work/second-build/deeper/$name"
    if [[ ! -f "$second" ]]; then
        echo "check_reproducible.sh: $name was built only once" >&2
        status=1
    elif cmp -s "$first" "$second"; then
        echo "identical: $name $(sha256sum <"$first" | cut -c1-16)"
    else
        echo "check_reproducible.sh: $name differs between the two builds" >&2
        if command -v diffoscope >/dev/null; then diffoscope "$first" "$second" >&2 || true; fi
        status=1
    fi
done
[[ -n "$(ls "${firsts[@]}" 2>/dev/null)" ]] || { echo "check_reproducible.sh: no package was built" >&2; status=1; }
exit "$status"
