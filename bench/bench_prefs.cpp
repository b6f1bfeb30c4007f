// A preference write, committed before it returns (goal: under 100 us median), and what a frame
// pays when another process holds the store's write lock (goal: a few milliseconds at worst).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <unistd.h>

#include "platform/services/prefs.hpp"

using namespace ragbrawl;

namespace {

std::filesystem::path bench_dir(const char* what) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("ragbrawl-bench-" + std::string(what) + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace

static void BM_PrefWrite(benchmark::State& state) {
    const auto dir = bench_dir("write");
    {
        auto store = PrefStore::open(dir / "prefs.sqlite3");
        std::int32_t coins = 0;
        for (auto _ : state) store->set_int("coins", ++coins);
    }
    std::filesystem::remove_all(dir);
}
// The aggregates include the median of the five runs.
BENCHMARK(BM_PrefWrite)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

// What a frame pays while another connection holds the store's write lock. Each iteration is
// one frame of a coin-heavy fight: a coin write and the frame's retry, as App::run_frame makes
// them, with the store's own retry interval; frames are paced at 60 per second outside the
// timing. "worst_ms" is the slowest frame; "attempt_ms" the slowest single commit attempt.
static void BM_FrameWithLockedStore(benchmark::State& state) {
    const auto dir = bench_dir("locked");
    const auto file = dir / "prefs.sqlite3";
    {
        auto store = PrefStore::open(file);
        store->set_int("coins", 1);
        sqlite3* other = nullptr;
        sqlite3_open(file.c_str(), &other);
        sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
        std::int32_t coins = 1;
        double worst = 0, attempt = 0;
        for (int i = 0; i < 20; ++i) {  // single attempts, one right after the other
            store->set_int("coins", ++coins);
            const auto a0 = std::chrono::steady_clock::now();
            (void)store->flush();
            attempt = std::max(attempt, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a0).count());
        }
        for (auto _ : state) {
            const auto t0 = std::chrono::steady_clock::now();
            store->set_int("coins", ++coins);
            store->retry_if_due();
            worst = std::max(worst, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            state.PauseTiming();
            std::this_thread::sleep_for(std::chrono::microseconds(16667));
            state.ResumeTiming();
        }
        state.counters["worst_ms"] = worst;
        state.counters["attempt_ms"] = attempt;
        state.counters["pending"] = static_cast<double>(store->unsaved_count());
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(other);
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_FrameWithLockedStore)->Unit(benchmark::kMillisecond)->Iterations(120);

BENCHMARK_MAIN();
