// What the online duel's worst case costs a frame: every frame goes back 8 frames, restores
// and plays them again before the new one, as when each late input differs from its prediction
// at the deepest rollback the session allows. Both duel players steered by the autopilot, after
// 2 s of fighting, nobody dying, for 10 s; against the same frames played once.
#include <benchmark/benchmark.h>

#include "bench_support.hpp"
#include "main/autopilot.hpp"
#include "main/rollback_check.hpp"
#include "online/rollback_session.hpp"

using namespace ragbrawl;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct PilotedDuel {
    PilotedDuel() {
        game.load("2");
        game.run_seconds(0.1f);
        game.make_immortal();
        for (int i = 0; i < 120; ++i) frame();
    }
    InputState input() {
        InputState in;
        blue.drive(game.scene(), frames, in);
        red.drive(game.scene(), frames, in);
        ++frames;
        return in;
    }
    void frame(RollbackCheck* check = nullptr) {
        const InputState in = input();
        if (check) check->before_frame(*game.app, kFrame, in, false);
        game.app->input().begin_frame(in);
        game.app->run_frame(kFrame);
        if (check) check->after_frame(*game.app);
    }
    BenchGame game;
    Autopilot blue{0, true}, red{1, true};
    std::uint64_t frames = 0;
};

// Arg 0: plain frames; arg N: each frame with a rollback of N frames.
void BM_DuelFrameWithRollback(benchmark::State& state) {
    PilotedDuel duel;
    const int back = static_cast<int>(state.range(0));
    std::unique_ptr<RollbackCheck> check = back > 0 ? std::make_unique<RollbackCheck>(back) : nullptr;
    for (int i = 0; i <= back; ++i) duel.frame(check.get());  // the ring filled
    const std::uint64_t steps_before = duel.game.app->profile().fixed_steps;
    const std::uint64_t frames_before = duel.game.app->profile().frames;
    for (auto _ : state) duel.frame(check.get());
    // Frames run in all, played again included, and the physics steps they took: the duel moved.
    state.counters["frames_run_per_frame"] =
        static_cast<double>(duel.game.app->profile().frames - frames_before) / static_cast<double>(state.iterations());
    state.counters["steps_per_frame_run"] =
        static_cast<double>(duel.game.app->profile().fixed_steps - steps_before) /
        static_cast<double>(std::max<std::uint64_t>(1, duel.game.app->profile().frames - frames_before));
    state.SetLabel(back == 0 ? "plain" : std::to_string(back) + " frames back every frame");
    if (check) state.counters["rollbacks"] = static_cast<double>(check->rollbacks());
}

}  // namespace

BENCHMARK(BM_DuelFrameWithRollback)
    ->Arg(0)
    ->Arg(RollbackSession::kMaxRollback)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(600)  // 10 s of a round: a match that ends holds the game still
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
