#!/usr/bin/env bash
# The browser build's figures beside the native build on this machine: the fight scene's fixed
# step (1 and 10 bots) natively and as WebAssembly in headless Chromium, the first frame after a
# load, the gzip bytes a load transfers, frames per second at 1280x720, and the game's own work per
# frame in the 10-bot fight with Chromium slowing the CPU 4x and 6x (a phone's; goal at 6x: 8 ms),
# and the online duel's frame with a rollback of 8 frames every frame, natively and in Chromium
# with the CPU at its own speed and slowed 4x (goal at 4x: under 4 ms).
#   tools/web-bench.sh [ROUNDS] [rollback]   ROUNDS (default 3) alternating native and browser
#                                            runs; rollback: the rollback figures alone
set -euo pipefail
cd "$(dirname "$0")/.."
rounds="${1:-3}"
only="${2:-}"
case "$only" in '' | rollback) ;; *) echo "web-bench: the second argument may only be 'rollback', got '$only'" >&2; exit 2 ;; esac
case "$rounds" in '' | *[!0-9]* | 0) echo "web-bench: ROUNDS must be a whole number above 0, got '$rounds'" >&2; exit 2 ;; esac
tools/install-deps.sh --web-tests
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DRAGBRAWL_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench --target bench_fight_steps bench_rollback_steps ${BENCH_JOBS:+-j "$BENCH_JOBS"}
tools/web.sh --build-only
NODE_PATH=/usr/share/nodejs cmake --build build-web --target bench_fight_steps bench_rollback_steps
if [ ! -d tests/web/node_modules/playwright-core ]; then (cd tests/web && npm ci --no-audit --no-fund --loglevel=error); fi
node tests/web/measure.mjs "$PWD/build-bench/bench_fight_steps" "$PWD/build-bench/bench_rollback_steps" "$rounds" $only
