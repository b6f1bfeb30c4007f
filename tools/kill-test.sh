#!/usr/bin/env bash
# Crash safety of saved progress, long form: runs the coin-rain scene (tests/data/coin_rain.json)
# headless and SIGKILLs it at random moments KILLS times (default 500). After every kill the
# store must pass SQLite's integrity check, open without being moved aside, and hold every coin
# the game had reported as committed. The CI test suite runs the same test with 20 kills.
#   tools/kill-test.sh [KILLS]
set -euo pipefail
cd "$(dirname "$0")/.."
kills="${1:-500}"
case "$kills" in '' | *[!0-9]* | 0) echo "kill-test: KILLS must be a whole number above 0, got '$kills'" >&2; exit 2 ;; esac

tools/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target ragbrawl ragbrawl_tests
RAGBRAWL_KILL_COUNT="$kills" build/ragbrawl_tests --gtest_filter='CrashSafety.*' --gtest_brief=1
