// Saving and restoring the whole game state of a running scene: the duel and the fight with 10
// bots, after 2 s of fighting. Microseconds to save into a kept snapshot, to restore it, and the
// size of one two ways: the snapshot's own count (`AppSnapshot::bytes`, what `--rollback-check`
// prints) and every byte the first save into an empty snapshot takes from the heap (that count
// plus the components' own strings and lists and the allocator's bookkeeping), and of them
// Box2D's copy.
#include <benchmark/benchmark.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "bench_support.hpp"

using namespace ragbrawl;

namespace {

#ifdef __GLIBC__
// glibc's count of heap bytes in use: its arenas and the large blocks it maps on their own.
std::size_t heap_in_use() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}
#endif

// Heap bytes a snapshot of the game's state holds: all it takes when saved into afresh (elsewhere
// than glibc, the snapshot's own count).
std::size_t snapshot_heap_bytes(App& app) {
    auto snap = std::make_unique<AppSnapshot>();
#ifdef __GLIBC__
    const std::size_t before = heap_in_use();
    app.save_state(*snap);
    return heap_in_use() - before + sizeof(AppSnapshot);
#else
    app.save_state(*snap);
    return snap->bytes();
#endif
}

void set_up(BenchGame& game, int which) {
    if (which == 0) {
        game.load("2");  // the duel
    } else {
        game.load("0");
        game.add_bots(9);  // and the scene's own standing bot
    }
    game.run_seconds(0.1f);
    game.make_immortal();
    game.run_seconds(2);
}

const char* name_of(int which) { return which == 0 ? "duel" : "fight_10_bots"; }

void BM_SnapshotSave(benchmark::State& state) {
    BenchGame game;
    set_up(game, static_cast<int>(state.range(0)));
    AppSnapshot snap;
    game.app->save_state(snap);  // buffers grown once, as a rollback keeps them
    for (auto _ : state) {
        game.app->save_state(snap);
        benchmark::ClobberMemory();
    }
    state.SetLabel(name_of(static_cast<int>(state.range(0))));
    state.counters["kb"] = static_cast<double>(snap.bytes()) / 1024.0;
    state.counters["kb_heap"] = static_cast<double>(snapshot_heap_bytes(*game.app)) / 1024.0;
    state.counters["kb_physics"] = static_cast<double>(snap.scene.service_bytes()) / 1024.0;
    state.counters["objects"] = static_cast<double>(game.scene().object_count());
    state.counters["components"] = static_cast<double>(game.scene().component_count());
    state.counters["bodies"] = static_cast<double>(physics_of(game.scene()).body_count());
}

void BM_SnapshotRestore(benchmark::State& state) {
    BenchGame game;
    set_up(game, static_cast<int>(state.range(0)));
    AppSnapshot snap;
    game.app->save_state(snap);
    game.step();  // the state moved on since
    for (auto _ : state) {
        game.app->restore_state(snap);
        benchmark::ClobberMemory();
    }
    state.SetLabel(name_of(static_cast<int>(state.range(0))));
}

// A rollback's round trip: restore, then save again.
void BM_SnapshotRoundTrip(benchmark::State& state) {
    BenchGame game;
    set_up(game, static_cast<int>(state.range(0)));
    AppSnapshot snap;
    game.app->save_state(snap);
    for (auto _ : state) {
        game.app->restore_state(snap);
        game.app->save_state(snap);
        benchmark::ClobberMemory();
    }
    state.SetLabel(name_of(static_cast<int>(state.range(0))));
}

}  // namespace

BENCHMARK(BM_SnapshotSave)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_SnapshotRestore)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_SnapshotRoundTrip)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
