#!/usr/bin/env bash
# Builds the Windows installer (platform/windows/snake3.nsi, with Debian's makensis) from the folder the portable zip is made of.
# Usage: tools/make_installer.sh --stage DIR --version VERSION --icon ICO --output SETUP.EXE
#   --stage   the game as the zip holds it: snake3.exe, RESOURCES\, the font, ...
#   --icon    the game's .ico (the build makes it), for the installer and the uninstaller
# Every file under DIR is installed, and the uninstaller removes exactly
# those, each by name. The files carry one fixed time, SOURCE_DATE_EPOCH or
# else the commit's time, so that two builds of one commit give the same
# bytes: makensis stores each file's time and otherwise only what the script
# says (its stubs carry the time Debian built nsis at).
set -euo pipefail
REPO="$(cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/.." && pwd)"

stage= version= icon= output=
while [[ $# -gt 0 ]]; do
    case $1 in
        --stage) stage=$2 ;;
        --version) version=$2 ;;
        --icon) icon=$2 ;;
        --output) output=$2 ;;
        *) echo "make_installer.sh: unknown argument $1" >&2; exit 2 ;;
    esac
    shift 2
done
[[ -n $stage && -n $version && -n $icon && -n $output ]] ||
    { echo "usage: tools/make_installer.sh --stage DIR --version VERSION --icon ICO --output SETUP.EXE" >&2; exit 2; }
[[ -f $stage/snake3.exe ]] || { echo "make_installer.sh: no snake3.exe in $stage" >&2; exit 1; }
[[ -f $icon ]] || { echo "make_installer.sh: no icon at $icon" >&2; exit 1; }
[[ $version =~ ^[0-9]+(\.[0-9]+){0,3}$ ]] || { echo "make_installer.sh: a version of up to four numbers, not $version" >&2; exit 1; }
command -v makensis >/dev/null || { echo "make_installer.sh: makensis is missing (Debian package nsis)" >&2; exit 1; }

epoch=${SOURCE_DATE_EPOCH:-$(git -C "$REPO" log -1 --format=%ct)}
# "3.2" as the four numbers of a Windows version: 3.2.0.0.
vi_version=$version
while [[ $(tr -cd . <<<"$vi_version" | wc -c) -lt 3 ]]; do vi_version+=.0; done
copyright=$(grep -m1 '^Copyright ' "$REPO/LICENSE")
publisher=$(sed -E 's/^Copyright \([cC]\) [0-9-]+ //' <<<"$copyright")

work=$(mktemp -d /tmp/snake3-installer.XXXXXX)
trap 'rm -rf "$work"' EXIT
cp -R "$stage" "$work/files"
cp "$icon" "$work/snake3.ico"
find "$work/files" "$work/snake3.ico" -exec touch -h -d "@$epoch" {} +

# The install and removal lists, in a fixed order, each file by name.
mapfile -t files < <(cd "$work/files" && find . -type f -printf '%P\n' | LC_ALL=C sort)
mapfile -t folders < <(cd "$work/files" && find . -mindepth 1 -type d -printf '%P\n' | LC_ALL=C sort)
[[ -z "$(cd "$work/files" && find . ! -type f ! -type d)" ]] || { echo "make_installer.sh: $stage holds more than files and folders" >&2; exit 1; }
for path in "${files[@]}" "${folders[@]}"; do
    # Names that need no quoting in NSIS, and no uninstaller of the same name.
    [[ $path =~ ^[A-Za-z0-9._-]+(/[A-Za-z0-9._-]+)*$ && $path != uninstall.exe ]] ||
        { echo "make_installer.sh: cannot install a file named \"$path\"" >&2; exit 1; }
done
windows() { local p=${1//\//\\}; echo "\$INSTDIR${p:+\\$p}"; }
{
    echo "; The game's files, in a fixed order (written by tools/make_installer.sh)."
    echo '!macro SNAKE3_INSTALL_FILES'
    current=none
    for path in "${files[@]}"; do
        folder=$(dirname "$path"); [[ $folder == . ]] && folder=
        if [[ $folder != "$current" ]]; then
            echo "    SetOutPath \"$(windows "$folder")\""
            current=$folder
        fi
        echo "    File \"$work/files/$path\""
    done
    echo '!macroend'
    echo '!macro SNAKE3_REMOVE_FILES'
    for path in "${files[@]}"; do echo "    Delete \"$(windows "$path")\""; done
    # The deepest folders first; each goes only when empty.
    for ((i = ${#folders[@]} - 1; i >= 0; i--)); do echo "    RMDir \"$(windows "${folders[i]}")\""; done
    echo '!macroend'
} >"$work/files.nsh"

mkdir -p "$(dirname "$output")"
output=$(cd "$(dirname "$output")" && pwd)/$(basename "$output")
# A "$" in a value would be one of NSIS's variables.
nsis_text() { echo "${1//\$/\$\$}"; }
makensis -V2 -WX -INPUTCHARSET UTF8 \
    -DVERSION="$version" -DVI_VERSION="$vi_version" \
    -DPUBLISHER="$(nsis_text "$publisher")" -DCOPYRIGHT="$(nsis_text "$copyright")" \
    -DICON="$work/snake3.ico" -DFILES="$work/files.nsh" -DOUTFILE="$output" \
    "$REPO/platform/windows/snake3.nsi"
echo "make_installer.sh: $output (${#files[@]} files)"
