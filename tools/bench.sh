#!/usr/bin/env bash
# Builds the benchmarks (optimised) and runs them all; extra arguments go to each benchmark.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DRAGBRAWL_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench
for b in bench_fight bench_ragdolls bench_alloc bench_scene_load bench_prefs bench_headless; do
  echo "== $b"
  "build-bench/$b" "$@"
done
