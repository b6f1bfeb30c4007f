// Heap allocations per fixed step in a running fight (goal: none once the scene runs).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include <execinfo.h>
#include <unistd.h>

#include "bench_support.hpp"
#include "main/autopilot.hpp"

using namespace ragbrawl;

namespace {
std::atomic<std::uint64_t> g_allocations{0};
}
// RAGBRAWL_ALLOC_TRACE=1 prints the call sites of allocations in steady frames.
bool g_trace = false;
bool g_in_trace = false;
void* g_sites[64][8];
int g_site_count = 0;

void* operator new(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (g_trace && !g_in_trace && g_site_count < 64) {
        g_in_trace = true;
        backtrace(g_sites[g_site_count++], 8);
        g_in_trace = false;
    }
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
// These replace the global operators, so free() is the right partner of the malloc() above;
// g++ cannot tell a replacement from a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

static void BM_AllocationsPerFixedStep(benchmark::State& state) {
    BenchGame game;
    game.load("0");
    game.add_bots(4);
    Autopilot pilot;
    InputState input;
    std::uint64_t frame = 0;
    auto step = [&] {
        pilot.drive(game.scene(), frame++, input);
        game.app->input().begin_frame(input);
        game.app->run_frame(App::kFixedStep);
    };
    for (int i = 0; i < 300; ++i) step();  // warm up: pools and buffers reach their size
    const bool trace = std::getenv("RAGBRAWL_ALLOC_TRACE") != nullptr;
    std::uint64_t all = 0, steady = 0, steps = 0, steady_steps = 0;
    std::uint64_t fixed_allocs = 0, fixed_mark = 0, fixed_steps = 0;
    // Steady: more than 5 s of game after the last scene load, when pools have filled up again.
    std::uint64_t steady_fixed_allocs = 0, steady_fixed_steps = 0, loads_seen = 0, since_load = 0;
    game.app->set_fixed_step_observer([&](bool begin) {
        if (begin) {
            fixed_mark = g_allocations.load();
            g_site_count = 0;
            g_trace = trace;
        } else {
            g_trace = false;
            const std::uint64_t n = g_allocations.load() - fixed_mark;
            fixed_allocs += n;
            ++fixed_steps;
            if (game.app->scene_loads() != loads_seen) {
                loads_seen = game.app->scene_loads();
                since_load = 0;
            }
            if (++since_load > 250) {
                steady_fixed_allocs += n;
                ++steady_fixed_steps;
            }
            for (int i = 0; i < g_site_count; ++i) {
                backtrace_symbols_fd(g_sites[i], 8, STDERR_FILENO);
                (void)!write(STDERR_FILENO, "--\n", 3);
            }
            g_site_count = 0;
        }
    });
    for (auto _ : state) {
        const std::uint64_t loads = game.app->scene_loads();
        const std::uint64_t copies = game.scene().copies_made();
        const std::uint64_t before = g_allocations.load();
        step();
        const std::uint64_t n = g_allocations.load() - before;
        all += n;
        ++steps;
        // Steady frames: no scene load and nothing spawned.
        if (game.app->scene_loads() == loads && game.scene().copies_made() == copies) {
            steady += n;
            ++steady_steps;
        }
    }
    game.app->set_fixed_step_observer({});
    auto per = [](std::uint64_t a, std::uint64_t b) { return static_cast<double>(a) / static_cast<double>(std::max<std::uint64_t>(b, 1)); };
    // Inside the fixed steps only (hooks, physics, contacts), over the whole run.
    state.counters["fixed_step_allocs_per_step"] = per(fixed_allocs, fixed_steps);
    state.counters["steady_fixed_step_allocs_per_step"] = per(steady_fixed_allocs, steady_fixed_steps);
    state.counters["steady_fixed_steps"] = static_cast<double>(steady_fixed_steps);
    // Whole frames (also HUD text, rendering-free) without spawns or reloads.
    state.counters["steady_frame_allocs_per_frame"] = per(steady, steady_steps);
    state.counters["all_frames_allocs_per_frame"] = per(all, steps);
}
BENCHMARK(BM_AllocationsPerFixedStep)->Iterations(3000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
