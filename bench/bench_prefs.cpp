// A preference write, committed before it returns (goal: under 100 us median).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

#include "platform/services/prefs.hpp"

using namespace ragbrawl;

static void BM_PrefWrite(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / ("ragbrawl-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        auto store = PrefStore::open(dir / "prefs.sqlite3");
        std::int32_t coins = 0;
        for (auto _ : state) store->set_int("coins", ++coins);
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PrefWrite)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true)
    ->ComputeStatistics("median", [](const std::vector<double>& v) {
        std::vector<double> s(v);
        std::sort(s.begin(), s.end());
        return s[s.size() / 2];
    });

BENCHMARK_MAIN();
