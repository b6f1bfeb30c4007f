#!/usr/bin/env bash
# Installs what is missing, builds everything, and runs the test suite. Tests that open a real
# window get a virtual display (Xvfb) when there is none. RAGBRAWL_PRESET picks the CMake preset
# of build/ (default "default"; CI uses "ci-gcc", where warnings are errors). The suite includes
# the browser tests: the web build (tools/web.sh) in headless Chromium; RAGBRAWL_WEB_TESTS=OFF
# leaves them out.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${RAGBRAWL_PRESET:-default}"
web=${RAGBRAWL_WEB_TESTS:-ON}
case "$web" in ON | OFF) ;; *) echo "test: RAGBRAWL_WEB_TESTS must be ON or OFF, got '$web'" >&2; exit 2 ;; esac
if [ "$web" = ON ]; then
  tools/install-deps.sh --web-tests
  tools/web.sh --build-only
  tools/web.sh --node  # the desktop-vs-Node.js test's runner
  # playwright-core, the driver, needs Node.js 20 (this machine image's); Debian 12's own is 18.
  if ! node -e 'process.exit(Number(process.versions.node.split(".")[0]) >= 20 ? 0 : 1)'; then
    echo "test: the browser tests need Node.js 20 or newer, found $(node --version);" \
      "RAGBRAWL_WEB_TESTS=OFF leaves them out" >&2
    exit 2
  fi
  # The browser driver, pinned by tests/web/package-lock.json.
  if [ ! -d tests/web/node_modules/playwright-core ] || [ tests/web/package-lock.json -nt tests/web/node_modules ]; then
    (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
  fi
else
  tools/install-deps.sh
fi
cmake --preset "$preset" -DRAGBRAWL_WEB_TESTS="$web" >/dev/null
cmake --build --preset "$preset"
jobs=$(nproc 2>/dev/null || echo 2)
run=(ctest --preset "$preset" -j "$jobs")
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  xvfb-run -a -s "-screen 0 1280x720x24" "${run[@]}"
else
  "${run[@]}"
fi
