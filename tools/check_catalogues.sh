#!/usr/bin/env bash
# Checks that po/snake3.pot holds every text the sources mark (xgettext) and that each catalogue of po/LINGUAS translates all of them.
# Usage: check_catalogues.sh   (from anywhere; needs gettext's xgettext, msgcmp and msgfmt)
set -euo pipefail

REPO="$(cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/.." && pwd)"
cd "$REPO"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0

mapfile -t sources < <(ls app/*.cpp app/*.h game/*.cpp game/*.h screens/*.cpp screens/*.h platform/*.cpp platform/*.h \
                          platform/sdl/*.cpp platform/linux/*.cpp platform/posix/*.cpp platform/web/*.cpp platform/windows/*.cpp | LC_ALL=C sort)
xgettext --language=C++ --from-code=UTF-8 --keyword=tr --keyword=N_ --output="$scratch/now.pot" "${sources[@]}"
xgettext --language=JavaScript --from-code=UTF-8 --keyword=tr --keyword=trWith --join-existing \
    --output="$scratch/now.pot" platform/web/page/shell.js
# The messages alone: what changed in the sources but not in the .pot.
messages() { msgcat --no-location --no-wrap --sort-output "$1" | grep '^msgid ' | grep -v '^msgid ""$'; }
if ! diff <(messages "$scratch/now.pot") <(messages po/snake3.pot) >"$scratch/diff"; then
    echo "FAIL: po/snake3.pot is out of date (cmake --build build --target pot, then msgmerge each .po):" >&2
    cat "$scratch/diff" >&2
    failed=1
fi
while read -r language; do
    if ! msgcmp "po/$language.po" "$scratch/now.pot" 2>"$scratch/msgcmp"; then
        echo "FAIL: po/$language.po does not translate every text:" >&2
        cat "$scratch/msgcmp" >&2
        failed=1
    fi
    if grep -q '^#, fuzzy' <(sed '1,/^$/d' "po/$language.po"); then
        echo "FAIL: po/$language.po has fuzzy translations" >&2
        failed=1
    fi
done < <(grep -v '^#' po/LINGUAS)
exit "$failed"
