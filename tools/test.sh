#!/usr/bin/env bash
# Installs what is missing, builds everything, and runs the test suite. Tests that open a real
# window get a virtual display (Xvfb) when there is none. RAGBRAWL_PRESET picks the CMake preset
# of build/ (default "default"; CI uses "ci-gcc", where warnings are errors).
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${RAGBRAWL_PRESET:-default}"
tools/install-deps.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
jobs=$(nproc 2>/dev/null || echo 2)
run=(ctest --preset "$preset" -j "$jobs")
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  xvfb-run -a -s "-screen 0 1280x720x24" "${run[@]}"
else
  "${run[@]}"
fi
