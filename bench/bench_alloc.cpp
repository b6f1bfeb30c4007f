// Heap allocations per fixed step (goal: none once a scene runs), counted at malloc, so that
// Box2D's own allocations (it calls malloc directly) count as well as operator new's. Two scenes:
// a running fight with the autopilot, in steady steps (more than 5 s after the last (re)load and
// 1 s after the last spawn, since spawning allocates), and a big pile of plain ragdolls that has
// come down.
#include <benchmark/benchmark.h>
#include <execinfo.h>
#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include "bench_support.hpp"
#include "main/autopilot.hpp"

using namespace ragbrawl;

// glibc's own entry points, which every replacement below forwards to.
extern "C" void* __libc_malloc(std::size_t);
extern "C" void* __libc_calloc(std::size_t, std::size_t);
extern "C" void* __libc_realloc(void*, std::size_t);
extern "C" void* __libc_memalign(std::size_t, std::size_t);
extern "C" void __libc_free(void*);

namespace {
std::atomic<std::uint64_t> g_allocations{0};
// RAGBRAWL_ALLOC_TRACE=1 prints the call sites of allocations in steady steps.
bool g_trace = false;
bool g_in_trace = false;
void* g_sites[64][10];
int g_site_count = 0;

void note_allocation() {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (g_trace && !g_in_trace && g_site_count < 64) {
        g_in_trace = true;
        backtrace(g_sites[g_site_count++], 10);
        g_in_trace = false;
    }
}

void print_sites() {
    for (int i = 0; i < g_site_count; ++i) {
        backtrace_symbols_fd(g_sites[i], 10, STDERR_FILENO);
        (void)!write(STDERR_FILENO, "--\n", 3);
    }
    g_site_count = 0;
}

double per(std::uint64_t a, std::uint64_t b) {
    return static_cast<double>(a) / static_cast<double>(std::max<std::uint64_t>(b, 1));
}
}  // namespace

extern "C" {
void* malloc(std::size_t n) {
    note_allocation();
    return __libc_malloc(n);
}
void* calloc(std::size_t n, std::size_t size) {
    note_allocation();
    return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t n) {
    note_allocation();
    return __libc_realloc(p, n);
}
void* memalign(std::size_t align, std::size_t n) {
    note_allocation();
    return __libc_memalign(align, n);
}
void* aligned_alloc(std::size_t align, std::size_t n) { return memalign(align, n); }
int posix_memalign(void** out, std::size_t align, std::size_t n) {
    void* p = memalign(align, n);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
void free(void* p) { __libc_free(p); }
}

// Counts allocations inside fixed steps through the app's fixed-step observer.
struct StepAllocations {
    std::uint64_t mark = 0, allocations = 0, steps = 0;
    bool trace = std::getenv("RAGBRAWL_ALLOC_TRACE") != nullptr;
    void begin() {
        mark = g_allocations.load();
        g_site_count = 0;
        g_trace = trace;
    }
    std::uint64_t end() {
        g_trace = false;
        const std::uint64_t n = g_allocations.load() - mark;
        print_sites();
        return n;
    }
};

// `huge_hp`: everyone at 1e9 hit points (no deaths, no slow motion), so the hp readout is a
// number too long for a string's inline buffer.
static void AllocationsInAFight(benchmark::State& state, bool huge_hp) {
    BenchGame game;
    game.load("0");
    game.add_bots(4);
    if (huge_hp) {
        game.run_seconds(0.1f);
        game.make_immortal();
    }
    Autopilot pilot;
    InputState input;
    std::uint64_t frame = 0;
    auto step = [&] {
        pilot.drive(game.scene(), frame++, input);
        game.app->input().begin_frame(input);
        game.app->run_frame(App::kFixedStep);
    };
    for (int i = 0; i < 300; ++i) step();  // warm up: pools and buffers reach their size
    StepAllocations counter;
    std::uint64_t fixed_allocs = 0, fixed_steps = 0, steady_allocs = 0, steady_steps = 0;
    std::uint64_t loads_seen = 0, since_load = 0, copies_seen = 0, since_copy = 0;
    game.app->set_fixed_step_observer([&](bool begin) {
        if (begin) {
            counter.begin();
            return;
        }
        const std::uint64_t n = counter.end();
        fixed_allocs += n;
        ++fixed_steps;
        if (game.app->scene_loads() != loads_seen) {
            loads_seen = game.app->scene_loads();
            since_load = 0;
            copies_seen = game.scene().copies_made();
        }
        if (game.scene().copies_made() != copies_seen) {
            copies_seen = game.scene().copies_made();
            since_copy = 0;
        }
        ++since_copy;
        if (++since_load > 250 && since_copy > 50) {
            steady_allocs += n;
            ++steady_steps;
        }
    });
    std::uint64_t quiet = 0, quiet_frames = 0;
    for (auto _ : state) {
        const std::uint64_t loads = game.app->scene_loads(), copies = game.scene().copies_made();
        const std::uint64_t before = g_allocations.load();
        step();
        // Whole frames (hooks, physics, HUD text; nothing drawn) without a spawn or a reload.
        if (game.app->scene_loads() == loads && game.scene().copies_made() == copies) {
            quiet += g_allocations.load() - before;
            ++quiet_frames;
        }
    }
    game.app->set_fixed_step_observer({});
    state.counters["steady_allocs_per_step"] = per(steady_allocs, steady_steps);
    state.counters["steady_steps"] = static_cast<double>(steady_steps);
    state.counters["allocs_per_step"] = per(fixed_allocs, fixed_steps);
    state.counters["quiet_frame_allocs_per_frame"] = per(quiet, quiet_frames);
    state.counters["scene_loads"] = static_cast<double>(game.app->scene_loads());
}
static void BM_AllocationsInAFight(benchmark::State& state) { AllocationsInAFight(state, false); }
static void BM_AllocationsInAFightAtHugeHp(benchmark::State& state) { AllocationsInAFight(state, true); }
BENCHMARK(BM_AllocationsInAFight)->Iterations(3000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AllocationsInAFightAtHugeHp)->Iterations(3000)->Unit(benchmark::kMicrosecond);

static void BM_AllocationsInAPile(benchmark::State& state) {
    BenchGame game;
    game.load("0");
    if (!game.add_ragdolls(static_cast<int>(state.range(0)), BenchGame::Layout::Pile)) {
        state.SkipWithError("the fight scene has no bot template");
        return;
    }
    game.run_seconds(0.1f);
    game.make_immortal();
    game.run_seconds(BenchGame::kPileSettle);
    StepAllocations counter;
    std::uint64_t allocs = 0, steps = 0;
    game.app->set_fixed_step_observer([&](bool begin) {
        if (begin) {
            counter.begin();
        } else {
            allocs += counter.end();
            ++steps;
        }
    });
    for (auto _ : state) game.step();
    game.app->set_fixed_step_observer({});
    state.counters["allocs_per_step"] = per(allocs, steps);
    state.counters["bodies"] = static_cast<double>(physics_of(game.scene()).simulated_body_count());
}
BENCHMARK(BM_AllocationsInAPile)->Arg(400)->Iterations(50)->Unit(benchmark::kMillisecond);

// A rollback keeps a ring of saved states and saves into it after every frame: in steady frames
// (no spawn for 50 frames, no reload for 250) those saves reuse their buffers.
static void BM_AllocationsSavingEveryFrame(benchmark::State& state) {
    BenchGame game;
    game.load("0");
    game.add_bots(4);
    Autopilot pilot;
    InputState input;
    std::uint64_t frame = 0;
    std::vector<AppSnapshot> ring(9);
    std::uint64_t saves = 0, steady_saves = 0, steady_allocs = 0;
    std::uint64_t loads_seen = game.app->scene_loads(), since_load = 0, copies_seen = 0, since_copy = 0;
    auto step = [&] {
        pilot.drive(game.scene(), frame++, input);
        game.app->input().begin_frame(input);
        game.app->run_frame(App::kFixedStep);
        if (game.app->scene_loads() != loads_seen) {
            loads_seen = game.app->scene_loads();
            since_load = 0;
            copies_seen = game.scene().copies_made();
        }
        if (game.scene().copies_made() != copies_seen) {
            copies_seen = game.scene().copies_made();
            since_copy = 0;
        }
        const bool steady = ++since_load > 250 && ++since_copy > 50;
        StepAllocations counter;
        if (steady) counter.begin();
        game.app->save_state(ring[static_cast<std::size_t>(saves++ % ring.size())]);
        if (steady) {
            steady_allocs += counter.end();
            ++steady_saves;
        }
    };
    for (int i = 0; i < 300; ++i) step();
    for (auto _ : state) step();
    state.counters["steady_allocs_per_save"] = per(steady_allocs, steady_saves);
    state.counters["steady_saves"] = static_cast<double>(steady_saves);
}
BENCHMARK(BM_AllocationsSavingEveryFrame)->Iterations(3000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
