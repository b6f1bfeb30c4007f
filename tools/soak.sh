#!/usr/bin/env bash
# Soak: the fight scene, headless, steered by the autopilot through game over after game over and
# the reloads that follow, for GAME_SECONDS of game time (default 3600), once on the normal build
# and once on the sanitizer build (the "asan" preset), side by side. It fails when:
#   - a run does not end cleanly, or the sanitizers report anything;
#   - a position in the final state dump is not finite or lies beyond +-1e4;
#   - the number of live objects ever exceeds SOAK_MAX_OBJECTS (default 2000);
#   - memory grows: resident size at the end is more than 20 % + 8 MB above the size after the
#     first minute (normal build only; the sanitizer build holds freed memory in quarantine);
#   - a run of 5 minutes or more never reloaded the scene (the autopilot never lost a fight).
#   tools/soak.sh [GAME_SECONDS]        SOAK_SEED (default 1) and SOAK_SCENE (default: build
#                                       index 0) choose the run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-3600}"
case "$seconds" in '' | *[!0-9]* | 0) echo "soak: GAME_SECONDS must be a whole number above 0, got '$seconds'" >&2; exit 2 ;; esac
seed="${SOAK_SEED:-1}"
max_objects="${SOAK_MAX_OBJECTS:-2000}"
scene=()
if [ -n "${SOAK_SCENE:-}" ]; then scene=(--scene "$SOAK_SCENE"); fi

preset="${RAGBRAWL_PRESET:-default}"  # of build/, as in tools/test.sh

tools/install-deps.sh
cmake --preset "$preset" >/dev/null
cmake --preset asan >/dev/null
cmake --build --preset "$preset" --target ragbrawl
cmake --build --preset asan --target ragbrawl

work=$(mktemp -d "${TMPDIR:-/tmp}/ragbrawl-soak.XXXXXX")
trap 'rm -rf "$work"' EXIT
stats_every=10
[ "$seconds" -lt 120 ] && stats_every=1

start_run() {  # name binary
  mkdir -p "$work/$1"
  env -u DISPLAY -u WAYLAND_DISPLAY \
    ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1" \
    UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp:print_suppressions=0" \
    "$2" --headless --autopilot "${scene[@]}" --seconds "$seconds" --seed "$seed" --data-dir "$work/$1/data" \
    --stats-every "$stats_every" --dump-state "$work/$1/end.json" >"$work/$1/out" 2>"$work/$1/err"
}

# Checks one finished run; prints what it found and returns non-zero on a problem.
check_run() {  # name exit-code check-memory
  local name=$1 rc=$2 memory=$3 dir="$work/$1" ok=0
  echo "soak[$name]: $(grep -m1 '^ran ' "$dir/out" || echo 'no summary line')"
  if [ "$rc" -ne 0 ]; then echo "soak[$name]: FAILED: exit status $rc" >&2; ok=1; fi
  if grep -qE 'ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: (Address|Undefined)' "$dir/err"; then
    echo "soak[$name]: FAILED: sanitizer report:" >&2
    grep -m1 -A30 -E 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$dir/err" >&2
    ok=1
  fi
  if [ ! -s "$dir/end.json" ]; then
    echo "soak[$name]: FAILED: no state dump" >&2
    ok=1
  elif ! awk '
      /"path": / { path = $0; sub(/^ *"path": /, "", path); sub(/,$/, "", path) }
      /"position": \[/ { inpos = 1; next }
      inpos && /\]/ { inpos = 0; next }
      inpos {
        v = $0; gsub(/[ ,]/, "", v); n++
        if (v == "null") { print "  non-finite position of " path; bad++ }
        else if (v + 0 > 1e4 || v + 0 < -1e4) { print "  runaway position " v " of " path; bad++ }
      }
      END { if (n == 0) { print "  no positions in the dump"; bad++ }
            else printf "soak[%s]: %d coordinates finite and within +-1e4\n", name, n
            exit bad > 0 }' name="$name" "$dir/end.json"; then
    echo "soak[$name]: FAILED: bad positions in the final state" >&2
    ok=1
  fi
  if ! awk -v max="$max_objects" -v memory="$memory" -v name="$name" '
      /^stats / {
        for (i = 2; i <= NF; i++) { split($i, kv, "="); f[kv[1]] = kv[2] }
        lines++; if (f["objects"] + 0 > peak) peak = f["objects"] + 0
        if (first == "" && f["t"] + 0 >= 60) first = f["rss_kb"] + 0
        last = f["rss_kb"] + 0; t = f["t"] + 0
      }
      END {
        if (lines == 0) { print "  no stats lines"; exit 1 }
        bad = 0
        printf "soak[%s]: at most %d live objects; rss %s kB after the first minute, %d kB at %ss\n", name, peak, (first == "" ? "-" : first), last, t
        if (peak > max) { printf "  live objects reached %d (limit %d)\n", peak, max; bad = 1 }
        if (memory && first != "" && last > first * 1.2 + 8192) { printf "  resident memory grew from %d to %d kB\n", first, last; bad = 1 }
        exit bad }' "$dir/out"; then
    echo "soak[$name]: FAILED: objects or memory not bounded" >&2
    ok=1
  fi
  local loads
  loads=$(grep -m1 -o '[0-9]* scene loads' "$dir/out" | grep -o '^[0-9]*' || echo 0)
  if [ "$seconds" -ge 300 ] && [ "${loads:-0}" -lt 2 ]; then
    echo "soak[$name]: FAILED: the scene was never reloaded (no game over in ${seconds}s)" >&2
    ok=1
  fi
  local faults
  faults=$(grep -c 'fault: ' "$dir/err" || true)
  if [ "$faults" -gt 0 ]; then
    echo "soak[$name]: $faults contained fault lines, by kind:"
    grep -o 'fault: .* stopped' "$dir/err" | sort | uniq -c | sort -rn | head -10
  fi
  return $ok
}

echo "soak: ${seconds}s of game time, seed $seed, normal and sanitizer builds"
start_run normal build/ragbrawl & normal_pid=$!
start_run asan build-asan/ragbrawl & asan_pid=$!
normal_rc=0; wait "$normal_pid" || normal_rc=$?
asan_rc=0; wait "$asan_pid" || asan_rc=$?

status=0
check_run normal "$normal_rc" 1 || status=1
check_run asan "$asan_rc" 0 || status=1
[ "$status" -eq 0 ] && echo "soak: passed" || echo "soak: FAILED" >&2
exit "$status"
