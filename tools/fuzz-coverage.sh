#!/usr/bin/env bash
# Function coverage of the game folders reached by the game-play fuzz target: builds it with
# clang's source-based coverage (preset "coverage", build-cov/), runs every input of its seed
# corpus and of what fuzzing collected (build-fuzz/corpus/play/) once, and prints, per folder
# under src/, how many of its functions ran. Needs llvm-profdata and llvm-cov (llvm-14).
#   tools/fuzz-coverage.sh
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake --preset coverage >/dev/null
cmake --build --preset coverage

profdata=$(command -v llvm-profdata-14 || command -v llvm-profdata)
cov=$(command -v llvm-cov-14 || command -v llvm-cov)
out=build-cov/run
rm -rf "$out"
mkdir -p "$out/profiles" build-fuzz/corpus/play
LLVM_PROFILE_FILE="$PWD/$out/profiles/%p-%m.profraw" build-cov/fuzz_play -runs=0 -timeout=60 \
  build-fuzz/corpus/play fuzz/corpus/play >"$out/run.log" 2>&1 || { tail -20 "$out/run.log" >&2; exit 1; }
"$profdata" merge -sparse "$out"/profiles/*.profraw -o "$out/play.profdata"
"$cov" report build-cov/fuzz_play -instr-profile="$out/play.profdata" >"$out/report.txt"
echo "fuzz-coverage: $(ls build-fuzz/corpus/play fuzz/corpus/play | grep -vc ':$\|^$') corpus inputs"
# Per file: "Filename Regions Missed Cover Functions Missed Executed ..."; sum by folder.
awk -v root="$PWD/src/" '
  # Headers are compiled through the layers' folders of links (build-cov/layers/<target>/).
  { path = $1; if (index(path, root) == 1) path = substr(path, length(root) + 1); else sub(/^src\//, "", path)
    sub(/^.*\/layers\/[^\/]+\//, "", path) }
  path ~ /^(fighters|combat|opponents|pickups|run|camera|ui|platform|main)\// {
    split(path, part, "/"); dir = part[1]
    if (part[1] == "platform" && part[2] == "sdl") next
    fn[dir] += $5; missed[dir] += $6
  }
  END {
    split("fighters combat opponents pickups run camera ui platform main", order, " ")
    printf "%-10s %9s %9s %8s\n", "folder", "functions", "reached", "share"
    for (i = 1; i <= 9; i++) { d = order[i]; if (!(d in fn)) continue
      printf "src/%-6s %9d %9d %7.1f%%\n", d, fn[d], fn[d] - missed[d], 100 * (fn[d] - missed[d]) / fn[d] }
  }' "$out/report.txt"
