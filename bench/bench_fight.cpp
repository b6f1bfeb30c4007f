// The fight scene with 1, 5, 10 and 20 bots (its own standing bot included; everyone unkillable
// so the count holds, and 250 steps, 5 game seconds, so that nobody has fallen off the arena
// yet): microseconds per fixed step through the whole runtime and, inside the
// same steps, the time Box2D's own world step took. Then, in steps that are not timed, Box2D's
// broadphase traffic: proxies re-inserted and pairs reported per step, and the pairs our contact
// filter was asked about and refused.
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
    game.run_seconds(2);  // everyone has landed and is fighting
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
    state.counters["steps_per_wall_s"] = runtime_s > 0 ? n / runtime_s : 0;
    state.counters["bodies"] = static_cast<double>(physics_of(game.scene()).simulated_body_count());
    if (game.app->scene_loads() != 1) state.SkipWithError("the scene was reloaded while measuring");

    BroadphaseProbe probe(physics_of(game.scene()));
    for (int i = 0; i < 100; ++i) {
        probe.before_step();
        game.step();
        probe.after_step();
    }
    state.counters["proxies_moved"] = probe.moved();
    state.counters["pairs_reported"] = probe.reported();
    state.counters["pairs_filtered"] = probe.offered();
    state.counters["pairs_refused"] = probe.refused();
    state.counters["contacts"] = static_cast<double>(physics_of(game.scene()).contact_count());
}
BENCHMARK(BM_FightStep)
    ->Arg(1)
    ->Arg(5)
    ->Arg(10)
    ->Arg(20)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(250)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

BENCHMARK_MAIN();
