#!/usr/bin/env bash
# The browser build's figures beside the native build on this machine: the fight scene's fixed
# step (1 and 10 bots) natively and as WebAssembly in headless Chromium, the first frame after a
# load, the gzip bytes a load transfers, frames per second at 1280x720, and the game's own work per
# frame in the 10-bot fight with Chromium slowing the CPU 4x and 6x (a phone's; goal at 6x: 8 ms).
#   tools/web-bench.sh [ROUNDS]        ROUNDS (default 3) alternating native and browser runs
set -euo pipefail
cd "$(dirname "$0")/.."
rounds="${1:-3}"
case "$rounds" in '' | *[!0-9]* | 0) echo "web-bench: ROUNDS must be a whole number above 0, got '$rounds'" >&2; exit 2 ;; esac
tools/install-deps.sh --web-tests
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DRAGBRAWL_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench --target bench_fight_steps ${BENCH_JOBS:+-j "$BENCH_JOBS"}
tools/web.sh --build-only
NODE_PATH=/usr/share/nodejs cmake --build build-web --target bench_fight_steps
if [ ! -d tests/web/node_modules/playwright-core ]; then (cd tests/web && npm ci --no-audit --no-fund --loglevel=error); fi
node tests/web/measure.mjs "$PWD/build-bench/bench_fight_steps" "$rounds"
