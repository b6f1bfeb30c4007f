#!/usr/bin/env bash
# Runs clang-tidy (the checks in .clang-tidy) over every source under src/, with the compile
# commands of the clang build (the "ci-clang" preset, build-clang/). Any finding fails; the
# findings are printed, clang-tidy's own chatter stays in build-clang/tidy.log.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake --preset ci-clang >/dev/null
jobs=$(nproc 2>/dev/null || echo 2)
log=build-clang/tidy.log
status=0
run-clang-tidy -p build-clang -j "$jobs" -quiet "$PWD/src/.*\.cpp\$" >"$log" 2>&1 || status=$?
grep -v -E '^[0-9]+ warnings? generated\.$|^clang-tidy(-[0-9]+)? .* -quiet ' "$log" || true
if [ "$status" -eq 0 ]; then echo "clang-tidy: no findings"; else echo "clang-tidy: FAILED" >&2; fi
exit "$status"
