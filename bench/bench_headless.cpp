// Game seconds simulated per wall second: the headless fight with the autopilot, game overs and
// reloads included, at 60 frames per game second.
#include <benchmark/benchmark.h>

#include "bench_support.hpp"
#include "main/autopilot.hpp"

using namespace ragbrawl;

static void BM_HeadlessFightSpeed(benchmark::State& state) {
    BenchGame game(7);
    game.load("0");
    Autopilot pilot;
    InputState input;
    std::uint64_t frame = 0;
    const int frames_per_iteration = 600;  // 10 game seconds
    for (auto _ : state) {
        for (int i = 0; i < frames_per_iteration; ++i) {
            pilot.drive(game.scene(), frame++, input);
            game.app->input().begin_frame(input);
            game.app->run_frame(1.0f / 60.0f);
        }
    }
    state.counters["game_s_per_wall_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 10.0, benchmark::Counter::kIsRate);
    state.counters["scene_loads"] = static_cast<double>(game.app->scene_loads());
}
// Rates are per wall-clock second (UseRealTime), not per second of CPU time.
BENCHMARK(BM_HeadlessFightSpeed)->Unit(benchmark::kMillisecond)->MinTime(5.0)->UseRealTime();

BENCHMARK_MAIN();
