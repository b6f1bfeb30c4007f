// Drawing one frame of the fight with 20 fighters at 1280x720 with SDL's software renderer,
// offscreen (no display needed): advancing trails and particles and collecting the draw list
// from the scene (collect_ms), then painting it.
// Window runs under a virtual display are measured with `ragbrawl --bots 18 --frame-stats`.
#include <benchmark/benchmark.h>

#include "bench_support.hpp"
#include "platform/app/scene_draw.hpp"
#include "platform/sdl/sdl_offscreen.hpp"

using namespace ragbrawl;

static void BM_DrawFight(benchmark::State& state) {
    const int fighters = static_cast<int>(state.range(0));
    BenchGame game;
    game.load("0");
    game.add_bots(fighters - 2);  // the scene has the player and one bot
    game.run_seconds(3);          // everyone has landed and the camera has settled
    OffscreenVideo video(1280, 720);
    DrawList list;
    double collect_s = 0;
    for (auto _ : state) {
        game.step();  // the camera and the figures move between frames, as in play
        const auto t0 = std::chrono::steady_clock::now();
        advance_effects(game.scene(), game.app->interpolation_alpha(), App::kFixedStep);
        collect_draw_list(game.scene(), game.app->interpolation_alpha(), 1280, 720, list);
        collect_s += seconds_since(t0);
        video.present(list);
    }
    state.counters["collect_ms"] = collect_s / static_cast<double>(state.iterations()) * 1e3;
    state.counters["sprites"] = static_cast<double>(list.sprites.size());
}
BENCHMARK(BM_DrawFight)
    ->Arg(2)
    ->Arg(20)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(100)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

BENCHMARK_MAIN();
