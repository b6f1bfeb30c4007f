#!/usr/bin/env bash
# The long fuzzing run: the game-play target (the real fight, shop and duel scenes from fuzzed
# input timelines, checked after every frame) for SECONDS (default 3600), beside the other
# targets unless FUZZ_TARGETS says otherwise. What it finds stays in build-fuzz/corpus/<target>/
# for the next run and for tools/fuzz-coverage.sh; inputs that broke something are kept in
# build-fuzz/crashes/<target>/.
#   tools/fuzz-long.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-3600}"
case "$seconds" in '' | *[!0-9]* | 0) echo "fuzz-long: SECONDS must be a whole number above 0, got '$seconds'" >&2; exit 2 ;; esac
FUZZ_TARGETS="${FUZZ_TARGETS:-play scene input_script replay settings prefs}" exec tools/fuzz.sh "$seconds"
