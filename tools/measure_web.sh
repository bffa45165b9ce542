#!/usr/bin/env bash
# Measures and prints the web page's budgets: its size gzip-compressed, the time to its first picture and to the menu from localhost, and the CPU of an idle menu and a hidden tab beside a bare canvas's floor and the desktop game's.
#
# Usage: tools/measure_web.sh [seconds] [loads] [rounds]
#   seconds  how long each CPU share is measured (default 10)
#   loads    how many loads are timed to the menu (default 5)
#   rounds   how many times the floor and the idle menu take turns (default 3)
# The page comes from build-web/ (tools/build_web.sh; SNAKE3_WEB_DIR names
# another folder), the desktop game from build/snake3 (SNAKE3_GAME).
set -euo pipefail

REPO="$(cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/.." && pwd)"
# shellcheck source=tools/packages.sh
source "$REPO/tools/packages.sh"
install_packages measure_web.sh chromium nodejs python3 xvfb
command -v npm >/dev/null || install_packages measure_web.sh npm
(cd "$REPO/tests/web" && npm ci --no-audit --no-fund --silent)
exec node "$REPO/tests/web/measure.mjs" "$@"
