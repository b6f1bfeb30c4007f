#!/usr/bin/env bash
# Builds the test suite and the game with AddressSanitizer + UndefinedBehaviorSanitizer
# (the "asan" preset, build-asan/) and runs every test under them. Any sanitizer report fails
# the test it happens in. Box2D and the other system libraries are not instrumented.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake --preset asan >/dev/null
cmake --build --preset asan
jobs=$(nproc 2>/dev/null || echo 2)
run=(ctest --preset asan -j "$jobs")
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  xvfb-run -a -s "-screen 0 1280x720x24" "${run[@]}"
else
  "${run[@]}"
fi
