// N ragdolls of the fighter prefab in the fight scene: microseconds per fixed step through the
// whole runtime. Real time at 50 steps per second needs at most 20000 us per step.
#include <benchmark/benchmark.h>

#include "bench_support.hpp"

static void BM_Ragdolls(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    BenchGame game;
    game.load("0");
    game.add_bots(n - 1);
    game.run_seconds(0.1f);
    game.make_immortal();
    game.run_seconds(1);
    for (auto _ : state) game.step();
    state.counters["bodies"] = static_cast<double>(game.scene().physics().body_count());
    state.counters["steps_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Ragdolls)->Arg(1)->Arg(10)->Arg(50)->Arg(100)->Arg(200)->Arg(300)->Arg(400)
    ->Unit(benchmark::kMicrosecond)->Iterations(250);

BENCHMARK_MAIN();
