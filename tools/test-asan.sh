#!/usr/bin/env bash
# Builds the test suite and the game with AddressSanitizer + UndefinedBehaviorSanitizer
# (the "asan" preset, build-asan/) and runs every test under them. Any sanitizer report fails
# the test it happens in. Box2D, compiled by the build, is instrumented too; the other system
# libraries are not.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake --preset asan >/dev/null
cmake --build --preset asan
jobs=$(nproc 2>/dev/null || echo 2)
display=()
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then display=(xvfb-run -a -s "-screen 0 1280x720x24"); fi
# Tests that open a real window run without leak checking: SDL unloads the X11 extension
# libraries when the window closes, and what those left allocated can no longer be attributed
# (no suppression can name an unloaded library). Everything else runs with leak checking on.
window_tests='^WindowTest\.'
status=0
"${display[@]}" ctest --preset asan -j "$jobs" -E "$window_tests" || status=1
RAGBRAWL_ASAN_OPTIONS=detect_leaks=0 "${display[@]}" ctest --preset asan -j "$jobs" -R "$window_tests" || status=1
exit "$status"
