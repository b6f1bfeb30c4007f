// The fight scene with 1, 5, 10 and 20 bots: microseconds per fixed step through the whole
// runtime, and inside the same steps the time Box2D's own world step took, side by side.
#include <benchmark/benchmark.h>

#include "bench_support.hpp"

using namespace ragbrawl;

static void BM_FightStep(benchmark::State& state) {
    const int bots = static_cast<int>(state.range(0));
    BenchGame game;
    game.load("0");
    game.add_bots(bots - 1);  // the scene already has one standing bot
    game.run_seconds(0.1f);   // first-enabled hooks have run
    game.make_immortal();
    game.run_seconds(2);      // everyone has landed and is fighting
    game.app->set_profiling(true);
    const FrameProfile before = game.app->profile();
    double runtime_s = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        game.step();
        runtime_s += seconds_since(t0);
    }
    const double n = static_cast<double>(state.iterations());
    const double box2d_s = game.app->profile().box2d - before.box2d;
    state.counters["runtime_us_per_step"] = runtime_s / n * 1e6;
    state.counters["box2d_us_per_step"] = box2d_s / n * 1e6;
    state.counters["ratio"] = box2d_s > 0 ? runtime_s / box2d_s : 0;
    state.counters["bodies"] = static_cast<double>(physics_of(game.scene()).body_count());
}
BENCHMARK(BM_FightStep)->Arg(1)->Arg(5)->Arg(10)->Arg(20)->Unit(benchmark::kMicrosecond)->Iterations(500)->Repetitions(3);

BENCHMARK_MAIN();
