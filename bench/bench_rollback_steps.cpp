// The online duel's worst case timed without Google Benchmark, so that the same program runs
// natively and as WebAssembly in a browser (tools/web-bench.sh, with Chromium slowing the CPU as
// a phone's would be): every frame goes back K frames, restores and plays them again before the
// new one, as bench_rollback does. Both duel players steered by the autopilot, after 2 s of
// fighting, nobody dying, for 10 s of frames timed as a whole (browsers coarsen their clocks).
// Each line: "duel_frame back=K ms_per_frame=T".
//   bench_rollback_steps [K...]        default 0 8 (0: the frames played once)
#include <charconv>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "main/autopilot.hpp"
#include "main/rollback_check.hpp"

using namespace ragbrawl;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFrames = 600;

double ms_per_frame(int back) {
    BenchGame game;
    game.load("2");
    game.run_seconds(0.1f);
    game.make_immortal();
    Autopilot blue{0, true}, red{1, true};
    std::uint64_t frames = 0;
    std::unique_ptr<RollbackCheck> check = back > 0 ? std::make_unique<RollbackCheck>(back) : nullptr;
    const auto frame = [&](RollbackCheck* with) {
        InputState in;
        blue.drive(game.scene(), frames, in);
        red.drive(game.scene(), frames, in);
        ++frames;
        if (with) with->before_frame(*game.app, kFrame, in, false);
        game.app->input().begin_frame(in);
        game.app->run_frame(kFrame);
        if (with) with->after_frame(*game.app);
    };
    for (int i = 0; i < 120; ++i) frame(nullptr);
    for (int i = 0; i <= back; ++i) frame(check.get());  // the ring filled
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kFrames; ++i) frame(check.get());
    return seconds_since(t0) / kFrames * 1e3;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> backs;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        int n = 0;
        const auto [end, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), n);
        if (ec != std::errc{} || end != arg.data() + arg.size() || n < 0 || n > 60) {
            std::fprintf(stderr, "bench_rollback_steps: frames back must be 0..60, got \"%s\"\n", arg.c_str());
            return 2;
        }
        backs.push_back(n);
    }
    if (backs.empty()) backs = {0, 8};
    try {
        for (const int k : backs) std::printf("duel_frame back=%d ms_per_frame=%.3f\n", k, ms_per_frame(k));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_rollback_steps: %s\n", e.what());
        return 1;
    }
    return 0;
}
