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
#include <cstdio>
#include <cstdlib>
#include <cstring>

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
// RAGBRAWL_ALLOC_TRACE=1 prints the call sites of the allocations in steady steps and frames.
const bool g_trace_wanted = std::getenv("RAGBRAWL_ALLOC_TRACE") != nullptr;
bool g_trace = false;
bool g_in_trace = false;
void* g_sites[64][12];
int g_site_count = 0;

void note_allocation() {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (g_trace && !g_in_trace && g_site_count < 64) {
        g_in_trace = true;
        backtrace(g_sites[g_site_count++], 12);
        g_in_trace = false;
    }
}

// Allocations from `begin` to `end`, with their call sites kept while tracing; `report` prints
// those of a stretch that counts (a steady one) and `end` drops the others.
struct Allocations {
    std::uint64_t mark = 0;
    void begin() {
        mark = g_allocations.load();
        g_site_count = 0;
        g_trace = g_trace_wanted;
    }
    std::uint64_t end() {
        g_trace = false;
        return g_allocations.load() - mark;
    }
    static void report(const char* what) {
        for (int i = 0; i < g_site_count; ++i) {
            (void)!write(STDERR_FILENO, what, std::strlen(what));
            (void)!write(STDERR_FILENO, ":\n", 2);
            backtrace_symbols_fd(g_sites[i], 12, STDERR_FILENO);
            (void)!write(STDERR_FILENO, "--\n", 3);
        }
        g_site_count = 0;
    }
};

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

// Prints a figure beside its goal (the benchmark's own line follows the figures).
static void print_goal(const char* scene, const char* what, double figure, double goal) {
    std::printf("%s: %s %.3f (goal %g)\n", scene, what, figure, goal);
}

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
    std::uint64_t fixed_allocs = 0, fixed_steps = 0, steady_allocs = 0, steady_steps = 0;
    std::uint64_t loads_seen = 0, since_load = 0, copies_seen = 0, since_copy = 0, step_mark = 0;
    auto steady = [&] { return since_load > 250 && since_copy > 50; };
    game.app->set_fixed_step_observer([&](bool begin) {
        if (begin) {
            step_mark = g_allocations.load();
            return;
        }
        const std::uint64_t n = g_allocations.load() - step_mark;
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
        ++since_load;
        if (steady()) {
            steady_allocs += n;
            ++steady_steps;
        }
    });
    Allocations counter;
    std::uint64_t quiet = 0, quiet_frames = 0, steady_frame_allocs = 0, steady_frames = 0;
    for (auto _ : state) {
        const std::uint64_t loads = game.app->scene_loads(), copies = game.scene().copies_made();
        counter.begin();
        step();
        const std::uint64_t n = counter.end();
        // Whole frames (hooks, physics, HUD text; nothing drawn) without a spawn or a reload, and
        // of those the steady ones, whose steps are all steady.
        if (game.app->scene_loads() == loads && game.scene().copies_made() == copies) {
            quiet += n;
            ++quiet_frames;
            if (steady()) {
                steady_frame_allocs += n;
                ++steady_frames;
                Allocations::report("steady frame");
            }
        }
    }
    game.app->set_fixed_step_observer({});
    state.counters["steady_allocs_per_step"] = per(steady_allocs, steady_steps);
    state.counters["steady_steps"] = static_cast<double>(steady_steps);
    state.counters["allocs_per_step"] = per(fixed_allocs, fixed_steps);
    state.counters["quiet_frame_allocs_per_frame"] = per(quiet, quiet_frames);
    state.counters["steady_frame_allocs_per_frame"] = per(steady_frame_allocs, steady_frames);
    state.counters["scene_loads"] = static_cast<double>(game.app->scene_loads());
    print_goal(huge_hp ? "fight at 1e9 hp" : "fight", "allocations per steady fixed step",
               per(steady_allocs, steady_steps), 0);
    print_goal(huge_hp ? "fight at 1e9 hp" : "fight", "allocations per steady whole frame",
               per(steady_frame_allocs, steady_frames), 0);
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
    Allocations counter;
    std::uint64_t allocs = 0, steps = 0;
    game.app->set_fixed_step_observer([&](bool begin) {
        if (begin) {
            counter.begin();
        } else {
            allocs += counter.end();
            ++steps;
            Allocations::report("pile step");
        }
    });
    for (auto _ : state) game.step();
    game.app->set_fixed_step_observer({});
    state.counters["allocs_per_step"] = per(allocs, steps);
    print_goal("pile of 400", "allocations per fixed step", per(allocs, steps), 0);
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
        Allocations counter;
        if (steady) counter.begin();
        game.app->save_state(ring[static_cast<std::size_t>(saves++ % ring.size())]);
        if (steady) {
            steady_allocs += counter.end();
            ++steady_saves;
            Allocations::report("steady save");
        }
    };
    for (int i = 0; i < 300; ++i) step();
    for (auto _ : state) step();
    state.counters["steady_allocs_per_save"] = per(steady_allocs, steady_saves);
    state.counters["steady_saves"] = static_cast<double>(steady_saves);
    print_goal("fight, saving every frame", "allocations per steady save", per(steady_allocs, steady_saves), 0);
}
BENCHMARK(BM_AllocationsSavingEveryFrame)->Iterations(3000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
