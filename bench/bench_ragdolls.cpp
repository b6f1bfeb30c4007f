// Plain ragdolls of the fighter prefab (no pilots, nobody else in the scene): N standing in one
// row on a long floor, and N dropped in a pile (64 columns, rows stacking; measured once it has
// come down). Milliseconds per fixed step through the whole runtime, on one core; real time at
// 50 steps per second needs at most 20 ms. Piles of charging bots are measured in bench_fight.
#include <benchmark/benchmark.h>

#include "bench_support.hpp"

using namespace ragbrawl;

static void Ragdolls(benchmark::State& state, BenchGame::Layout layout, bool always_time_of_impact = false) {
    const int n = static_cast<int>(state.range(0));
    BenchGame game;
    game.load("0");
    if (always_time_of_impact) physics_of(game.scene()).set_continuous_limit(SIZE_MAX);
    if (!game.add_ragdolls(n, layout)) {
        state.SkipWithError("the fight scene has no bot template");
        return;
    }
    game.run_seconds(0.1f);
    game.make_immortal();
    game.run_seconds(layout == BenchGame::Layout::Pile ? BenchGame::kPileSettle : 2);
    double wall_s = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        game.step();
        wall_s += seconds_since(t0);
    }
    const double steps = static_cast<double>(state.iterations());
    state.counters["ms_per_step"] = wall_s / steps * 1e3;
    state.counters["steps_per_wall_s"] = wall_s > 0 ? steps / wall_s : 0;
    state.counters["bodies"] = static_cast<double>(physics_of(game.scene()).simulated_body_count());
    state.counters["time_of_impact"] = physics_of(game.scene()).continuous_active() ? 1 : 0;
}

static void BM_RagdollsRow(benchmark::State& state) { Ragdolls(state, BenchGame::Layout::Row); }
static void BM_RagdollsPile(benchmark::State& state) { Ragdolls(state, BenchGame::Layout::Pile); }
// The option not taken: Box2D's time-of-impact pass kept on in crowds too.
static void BM_RagdollsPileWithTimeOfImpact(benchmark::State& state) { Ragdolls(state, BenchGame::Layout::Pile, true); }
BENCHMARK(BM_RagdollsRow)
    ->Arg(1)
    ->Arg(10)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->Arg(400)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(100)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();
BENCHMARK(BM_RagdollsPile)
    ->Arg(10)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->Arg(400)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(100)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

BENCHMARK(BM_RagdollsPileWithTimeOfImpact)
    ->Arg(200)
    ->Arg(400)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(100)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

BENCHMARK_MAIN();
