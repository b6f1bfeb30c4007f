// The fight scene's fixed step timed without Google Benchmark, so that the same program runs
// natively and as WebAssembly in a browser, where tools/web-bench.sh compares the two. Each
// line: "fight_steps bots=N us_per_step=T", the mean over fights of several seeds (the pile
// of figures differs from seed to seed, and between builds whose maths libraries round
// differently), each timed as a whole run of many steps because browsers coarsen their clocks.
//   bench_fight_steps [BOTS...]        default 1 10
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.hpp"

using namespace ragbrawl;

namespace {

constexpr int kSteps = 500;
constexpr std::uint32_t kSeeds = 8;

double us_per_step(int bots) {
    double total = 0;
    for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
        BenchGame game(seed);
        game.load("0");
        game.add_bots(bots - 1);  // the scene already has one standing bot
        game.run_seconds(0.1f);   // first-enabled hooks have run
        game.make_immortal();
        game.run_seconds(2);  // everyone has landed and is fighting
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kSteps; ++i) game.step();
        total += seconds_since(t0);
    }
    return total / (kSteps * kSeeds) * 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> bots;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        int n = 0;
        const auto [end, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), n);
        if (ec != std::errc{} || end != arg.data() + arg.size() || n < 1 || n > 200) {
            std::fprintf(stderr, "bench_fight_steps: a bot count must be 1..200, got \"%s\"\n", arg.c_str());
            return 2;
        }
        bots.push_back(n);
    }
    if (bots.empty()) bots = {1, 10};
    try {
        for (const int n : bots) std::printf("fight_steps bots=%d us_per_step=%.1f\n", n, us_per_step(n));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_fight_steps: %s\n", e.what());
        return 1;
    }
    return 0;
}
