# Installs the Debian packages a script needs when any is missing; sourced by play.sh and run-tests.sh.

# install_packages WHO PACKAGE...: WHO names the calling script in messages.
install_packages() {
    local who=$1
    shift
    if ! command -v dpkg-query >/dev/null; then
        echo "$who: not a Debian-like system; make sure these are installed: $*" >&2
        return 0
    fi
    local package missing=()
    for package in "$@"; do
        if [[ "$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null)" != "install ok installed" ]]; then
            missing+=("$package")
        fi
    done
    [[ ${#missing[@]} -eq 0 ]] && return 0
    echo "$who: installing ${missing[*]}" >&2
    local sudo=()
    if [[ "$(id -u)" -ne 0 ]]; then
        command -v sudo >/dev/null || { echo "$who: run as root or install sudo" >&2; return 1; }
        sudo=(sudo)
    fi
    "${sudo[@]}" apt-get update
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
}
