#!/usr/bin/env bash
# Installs what is missing, builds everything, and runs the test suite. Tests that open a real
# window get a virtual display (Xvfb) when there is none.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
jobs=$(nproc 2>/dev/null || echo 2)
run=(ctest --test-dir build --output-on-failure -j "$jobs")
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  xvfb-run -a -s "-screen 0 1280x720x24" "${run[@]}"
else
  "${run[@]}"
fi
