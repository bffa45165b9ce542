#!/usr/bin/env bash
# Builds the web page (tools/build_web.sh) and runs its journeys in Debian's headless Chromium, driven by playwright-core from npm.
#
# Usage: tools/test_web.sh [node --test options]
# First the demo games of tests/replays are verified in node with the web
# build's game code (tools/check_replays.sh).
# The menu's pixels are compared with the desktop game's, read from a
# window under Xvfb: build/snake3 (SNAKE3_GAME names another build); without
# it that journey is skipped.
set -euo pipefail

REPO="$(cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/.." && pwd)"
# shellcheck source=tools/packages.sh
source "$REPO/tools/packages.sh"
# shellcheck source=tools/port_deps.sh
source "$REPO/tools/port_deps.sh"
# Chromium from Debian: Playwright's own browser downloads are not used.
install_packages test_web.sh chromium nodejs python3 xvfb
command -v npm >/dev/null || install_packages test_web.sh npm

bash "$REPO/tools/build_web.sh"
# The demo games of tests/replays, played again in node by the page's own
# game code (snake3 --verify on the headless backend): the same lines as on
# Linux and Windows.
(
    port_deps_web_env
    cmake --build "$REPO/build-web/.cmake" -j2 --target snake3_verify
    bash "$REPO/tools/check_replays.sh" node "$REPO/build-web/.cmake/snake3_verify.js" --verify
)
# playwright-core at the version package-lock.json pins.
(cd "$REPO/tests/web" && npm ci --no-audit --no-fund)
started=$SECONDS
status=0
node --test --test-concurrency=1 "$@" "$REPO/tests/web/journeys.test.mjs" || status=$?
echo "test_web.sh: the journeys took $((SECONDS - started)) s"
exit "$status"
