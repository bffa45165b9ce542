#!/usr/bin/env bash
# Builds the web page (tools/build_web.sh) and runs its journeys in Debian's headless Chromium, driven by playwright-core from npm.
#
# Usage: tools/test_web.sh [node --test options]
# The menu's pixels are compared with the desktop game's, read from a
# window under Xvfb: build/snake3 (SNAKE3_GAME names another build); without
# it that journey is skipped.
set -euo pipefail

REPO="$(cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/.." && pwd)"
# shellcheck source=tools/packages.sh
source "$REPO/tools/packages.sh"
# Chromium from Debian: Playwright's own browser downloads are not used.
install_packages test_web.sh chromium nodejs python3 xvfb
command -v npm >/dev/null || install_packages test_web.sh npm

bash "$REPO/tools/build_web.sh"
# playwright-core at the version package-lock.json pins.
(cd "$REPO/tests/web" && npm ci --no-audit --no-fund)
started=$SECONDS
status=0
node --test --test-concurrency=1 "$@" "$REPO/tests/web/journeys.test.mjs" || status=$?
echo "test_web.sh: the journeys took $((SECONDS - started)) s"
exit "$status"
