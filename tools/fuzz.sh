#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, the "fuzz" preset, build-fuzz/) and runs each one for
# SECONDS (default 20) from its seed corpus in fuzz/corpus/<target>/, all targets side by side
# (FUZZ_TARGETS="play scene" picks some).
# Fails when any target crashes, leaks, trips a sanitizer or breaks an invariant; the input that
# did it is kept in build-fuzz/crashes/<target>/. Once understood, keep it as a regression case
# in tests/data/regressions/<target>/ (tests/regression_inputs_test.cpp replays them).
#   tools/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"
case "$seconds" in '' | *[!0-9]*) echo "fuzz: SECONDS must be a whole number, got '$seconds'" >&2; exit 2 ;; esac

tools/install-deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

out=build-fuzz/run
rm -rf "$out/tmp" "$out/logs"
mkdir -p "$out/tmp" "$out/logs"
# The prefs and settings targets write scratch files; keep them inside the build folder.
export TMPDIR="$PWD/$out/tmp"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

read -r -a targets <<<"${FUZZ_TARGETS:-scene input_script replay settings prefs play peer_messages}"
for t in "${targets[@]}"; do
  [ -f "fuzz/fuzz_$t.cpp" ] || { echo "fuzz: no target '$t'" >&2; exit 2; }
done
declare -A pids
for t in "${targets[@]}"; do
  mkdir -p "build-fuzz/corpus/$t" "build-fuzz/crashes/$t"
  dict=()
  case "$t" in
    scene) dict=(-dict=fuzz/scene.dict) ;;
    input_script | replay | settings) dict=(-dict=fuzz/json.dict) ;;
  esac
  # The first folder collects what the fuzzer finds; the seeds stay untouched.
  "build-fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="build-fuzz/crashes/$t/" "${dict[@]}" \
    "build-fuzz/corpus/$t" "fuzz/corpus/$t" >"$out/logs/$t.log" 2>&1 &
  pids[$t]=$!
done

failed=0
for t in "${targets[@]}"; do
  if wait "${pids[$t]}"; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$out/logs/$t.log" | grep -o '[0-9]*$' || echo "?")
    echo "fuzz: $t ok ($runs runs in ${seconds}s)"
  else
    failed=1
    echo "fuzz: $t FAILED; input kept in build-fuzz/crashes/$t/:" >&2
    ls -1 "build-fuzz/crashes/$t" >&2 || true
    grep -m1 -A40 -E '^==[0-9]+==ERROR|runtime error|terminate called|deadly signal|ERROR: libFuzzer' "$out/logs/$t.log" >&2 ||
      tail -40 "$out/logs/$t.log" >&2
  fi
done
rm -rf "$out/tmp"
exit "$failed"
