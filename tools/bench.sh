#!/usr/bin/env bash
# Builds the benchmarks (optimised) and runs them all, then prints the README's table from that
# one run: wall-clock figures (medians of repetitions), instruction counts under callgrind
# (repeatable on a busy machine), hits and peak memory of whole runs, and window frame times under
# a virtual display with Mesa's software OpenGL and with SDL's software renderer.
#   tools/bench.sh [BENCHMARK_ARGS...]   BENCH_JOBS limits build jobs; BENCH_WINDOW_RUNS (default 3)
#                                         sets how many 10 s window runs each renderer gets.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DRAGBRAWL_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench ${BENCH_JOBS:+-j "$BENCH_JOBS"}
out=build-bench/results
rm -rf "$out"
mkdir -p "$out"

{
  echo "date $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo "cpu $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
  echo "cores $(nproc)"
  echo "load $(cut -d' ' -f1-3 /proc/loadavg)"
} >"$out/machine.txt"

for b in bench_fight bench_ragdolls bench_alloc bench_render bench_scene_load bench_prefs bench_headless; do
  echo "== $b"
  "build-bench/$b" --benchmark_out="$out/$b.json" --benchmark_out_format=json "$@"
done

# Instruction counts of exactly the measured steps or frames (see bench/bench_instructions.cpp).
if command -v valgrind >/dev/null && command -v callgrind_annotate >/dev/null; then
  echo "== instruction counts (callgrind)"
  count() {  # NAME KIND COUNT STEPS FUNCTION
    local file="$out/callgrind.$1"
    valgrind --tool=callgrind --collect-atstart=no --toggle-collect="$5" --callgrind-out-file="$file" \
      build-bench/bench_instructions "$2" "$3" "$4" >"$file.log" 2>&1
    local summary
    summary=$(grep -E '^[a-z]+ [0-9]+: ' "$file.log")
    echo "$summary"
    local bodies steps
    bodies=$(echo "$summary" | sed -E 's/.*: ([0-9]+) bodies.*/\1/')
    steps=$(echo "$summary" | sed -E 's/.*, ([0-9]+) fixed steps in ([0-9]+) frames/\2/')
    callgrind_annotate --inclusive=yes "$file" >"$file.txt" 2>/dev/null
    inclusive() { grep -m1 -F "$1" "$file.txt" | awk '{gsub(",", "", $1); print $1}'; }
    {
      echo "$1.total $(grep -m1 'PROGRAM TOTALS' "$file.txt" | awk '{gsub(",", "", $1); print $1}')"
      echo "$1.frames $steps"
      echo "$1.bodies $bodies"
      echo "$1.find_new_contacts $(inclusive 'b2ContactManager::FindNewContacts()')"
      echo "$1.time_of_impact $(inclusive 'b2World::SolveTOI(')"
    } >>"$out/callgrind.txt"
  }
  count fight10 fight 10 200 measured_steps
  # One fight differs from the next: the 10-bot step over seeds 1-9, three at a time.
  for seed in 1 2 3 4 5 6 7 8 9; do
    valgrind --tool=callgrind --collect-atstart=no --toggle-collect=measured_steps \
      --callgrind-out-file="$out/callgrind.seed$seed" build-bench/bench_instructions fight 10 200 "$seed" \
      >"$out/callgrind.seed$seed.log" 2>&1 &
    if ((seed % 3 == 0)); then wait; fi
  done
  wait
  for seed in 1 2 3 4 5 6 7 8 9; do
    {
      echo "fight10_seeds.per_step $(awk '/Collected/ {print $4 / 200}' "$out/callgrind.seed$seed.log")"
      echo "fight10_seeds.pass_steps $(sed -nE 's/time-of-impact pass in ([0-9]+) of those steps/\1/p' "$out/callgrind.seed$seed.log")"
    } >>"$out/callgrind.txt"
  done
  echo "fight 10, seeds 1-9: $(grep -c per_step "$out/callgrind.txt") runs"
  count pile10 pile 10 200 measured_steps
  count pile200 pile 200 20 measured_steps
  count draw20 draw 20 20 measured_frames
else
  echo "== instruction counts skipped: valgrind is not installed"
fi

# Whole runs: hits taken in 60 s autopiloted fights (seeds 1-9, the scene's own bot and with 10
# bots), and peak memory (maximum resident set) of the headless game and of a pile of 400.
echo "== whole runs (hits, peak memory)"
for seed in 1 2 3 4 5 6 7 8 9; do
  build-bench/bench_runs hits 1 60 "$seed" | sed 's/^/hits1 /' >>"$out/runs.txt" &
  build-bench/bench_runs hits 10 60 "$seed" | sed 's/^/hits10 /' >>"$out/runs.txt" &
  wait
done
peak_kb() { /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -1; }
echo "memory.fight10_kb $(peak_kb build-bench/ragbrawl --headless --data-dir "$out/data" --autopilot --bots 9 --seconds 60)" >>"$out/runs.txt"
echo "memory.fight2_kb $(peak_kb build-bench/ragbrawl --headless --data-dir "$out/data" --autopilot --seconds 60)" >>"$out/runs.txt"
echo "memory.pile400_mb $(build-bench/bench_runs memory-pile 400 | sed -E 's/peak_mb ([0-9.]+).*/\1/')" >>"$out/runs.txt"
cat "$out/runs.txt"

# A 20-fighter fight in a window, 10 s, steered by the autopilot.
if command -v xvfb-run >/dev/null; then
  echo "== window frame times (virtual display, 1280x720, 20 fighters)"
  runs="${BENCH_WINDOW_RUNS:-3}"
  for driver in opengl software; do
    for run in $(seq 1 "$runs"); do
      SDL_RENDER_DRIVER=$driver SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x720x24" \
        build-bench/ragbrawl --data-dir "$out/data" --autopilot --bots 18 --seconds 10 --frame-stats \
        >"$out/window.$driver.$run.txt" 2>/dev/null || true
      line=$(grep -m1 'whole frame' "$out/window.$driver.$run.txt" || true)
      echo "$driver run $run:$line"
      echo "$driver $(echo "$line" | sed -E 's/.*median ([0-9.]+) ms, 95th percentile ([0-9.]+) ms.*/\1 \2/')" >>"$out/window.txt"
    done
  done
else
  echo "== window frame times skipped: xvfb-run is not installed"
fi

# What a new player meets in the first minutes (game figures, not timings; see the README's "The first runs").
echo "== first minutes"
build-bench/bench_first_minutes | tee "$out/first_minutes.txt"

echo
build-bench/bench_report "$out"
