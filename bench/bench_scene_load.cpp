// Scene load and reload time of the real scenes (goal: a reload well under one 16 ms frame).
#include <benchmark/benchmark.h>

#include "bench_support.hpp"

using namespace ragbrawl;

static void BM_SceneLoad(benchmark::State& state, const char* name) {
    BenchGame game;
    game.load(name);
    for (auto _ : state) game.load(name);  // each load replaces the previous scene: a reload
    state.counters["objects"] = static_cast<double>(game.scene().object_count());
}
BENCHMARK_CAPTURE(BM_SceneLoad, fight, "0")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SceneLoad, shop, "1")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
