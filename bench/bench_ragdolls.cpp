// N ragdolls of the fighter prefab standing on a long floor, kept up by their ground sensors:
// microseconds per fixed step through the whole runtime. Real time at 50 steps per second
// needs at most 20000 us per step. (Piles of charging bots are measured in bench_fight.)
#include <benchmark/benchmark.h>

#include "bench_support.hpp"
#include "opponents/bot_0_conn.hpp"

using namespace ragbrawl;

static void BM_Ragdolls(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    BenchGame game;
    game.load("0");
    // A floor long enough for everyone, named like the arena's so the sensors push on it.
    GameObject& floor = game.scene().create_object("ground");
    floor.set_position({0, -1, 0});
    floor.set_active(false);
    floor.add<Collider2D>().size = {4000, 2};
    floor.set_active(true);
    Bots_Spawn* spawner = nullptr;
    game.scene().for_each<Bots_Spawn>([&](Bots_Spawn& b) { spawner = &b; });
    if (!spawner || !spawner->bot_0_Pref.get()) {
        state.SkipWithError("the fight scene has no bot template");
        return;
    }
    for (int i = 0; i < n; ++i) {
        GameObject& fig = game.scene().instantiate(*spawner->bot_0_Pref, {60.0f + 2.5f * static_cast<float>(i), 3, 0});
        if (Bot_0_Conn* pilot = fig.get<Bot_0_Conn>()) game.scene().remove_component(*pilot);  // ragdoll only
        fig.set_active(true);
    }
    game.run_seconds(0.1f);
    game.make_immortal();
    game.run_seconds(2);
    for (auto _ : state) game.step();
    state.counters["bodies"] = static_cast<double>(physics_of(game.scene()).body_count());
    state.counters["steps_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Ragdolls)->Arg(1)->Arg(10)->Arg(50)->Arg(100)->Arg(200)->Arg(300)->Arg(400)
    ->Unit(benchmark::kMicrosecond)->Iterations(100);

BENCHMARK_MAIN();
