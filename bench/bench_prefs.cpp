// A preference write, committed before it returns (goal: under 100 us median when saves come a
// frame apart; back to back they also pay for folding the log back), and what a frame pays when
// another process holds the store's write lock (goal: a few milliseconds at worst).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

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

// A save every frame, as in a coin rain at 60 frames per second: what the frame pays for it,
// with the log folded back on the store's own thread in between. "median_us", "p99_ms" and
// "worst_ms" are of single saves, "log_kib" the longest the log grew.
static void BM_PrefWriteEachFrame(benchmark::State& state) {
    const auto dir = bench_dir("paced");
    const auto file = dir / "prefs.sqlite3";
    {
        auto store = PrefStore::open(file);
        std::int32_t coins = 0;
        std::vector<double> took;
        took.reserve(state.max_iterations);
        std::uintmax_t log = 0;
        for (auto _ : state) {
            const auto t0 = std::chrono::steady_clock::now();
            store->set_int("coins", ++coins);
            took.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            state.PauseTiming();
            std::error_code ec;
            log = std::max(log, std::filesystem::file_size(file.string() + "-wal", ec));
            std::this_thread::sleep_for(std::chrono::microseconds(16667));
            state.ResumeTiming();
        }
        std::sort(took.begin(), took.end());
        state.counters["median_us"] = took[took.size() / 2] * 1000;
        state.counters["p99_ms"] = took[took.size() * 99 / 100];
        state.counters["worst_ms"] = took.back();
        state.counters["log_kib"] = static_cast<double>(log) / 1024;
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PrefWriteEachFrame)->Unit(benchmark::kMicrosecond)->Iterations(300)->UseRealTime();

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
            attempt = std::max(
                attempt, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a0).count());
        }
        for (auto _ : state) {
            const auto t0 = std::chrono::steady_clock::now();
            store->set_int("coins", ++coins);
            store->retry_if_due();
            worst = std::max(worst,
                             std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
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
