// One scenario for a number of fixed steps or frames, run inside `measured_steps` or
// `measured_frames` so that callgrind can count the instructions of exactly those
// (tools/bench.sh runs it with --toggle-collect). Instruction counts are repeatable where
// wall-clock times on a shared machine are not.
//   bench_instructions fight BOTS STEPS       the fight scene with BOTS bots (its own one included)
//   bench_instructions pile FIGURES STEPS     plain ragdolls heaped in the pile layout
//   bench_instructions row FIGURES STEPS      plain ragdolls standing in one row
//   bench_instructions draw FIGHTERS FRAMES   drawing the fight at 1280x720 (software, offscreen)
// An optional fourth argument seeds the game (default 1): one fight differs from the next.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_support.hpp"
#include "platform/app/scene_draw.hpp"
#include "platform/sdl/sdl_offscreen.hpp"

using namespace ragbrawl;

// The measured functions stay calls of their own, so that callgrind's --toggle-collect finds
// them: g++'s noipa also keeps it from cloning them; clang has noinline only.
#if defined(__clang__)
#define MEASURED __attribute__((noinline))
#else
#define MEASURED __attribute__((noipa))
#endif

extern "C" MEASURED void measured_steps(BenchGame& game, int steps) {
    for (int i = 0; i < steps; ++i) game.step();
}

extern "C" MEASURED void measured_frames(BenchGame& game, OffscreenVideo& video, DrawList& list) {
    advance_effects(game.scene(), game.app->interpolation_alpha(), App::kFixedStep);
    collect_draw_list(game.scene(), game.app->interpolation_alpha(), video.width(), video.height(), list);
    video.present(list);
}

int main(int argc, char** argv) {
    const std::string kind = argc > 1 ? argv[1] : "";
    const int count = argc > 2 ? std::atoi(argv[2]) : 0;
    const int steps = argc > 3 ? std::atoi(argv[3]) : 0;
    const bool known = kind == "fight" || kind == "pile" || kind == "row" || kind == "draw";
    if (!known || count < 1 || count > 2000 || steps < 1 || steps > 100000) {
        std::fprintf(stderr, "usage: %s fight|pile|row|draw COUNT STEPS [SEED]\n", argv[0]);
        return 2;
    }
    const auto seed = static_cast<std::uint32_t>(argc > 4 ? std::strtoul(argv[4], nullptr, 10) : 1);
    BenchGame game(seed);
    game.load("0");
    if (kind == "fight") {
        game.add_bots(count - 1);  // the scene already has one bot
    } else if (kind == "draw") {
        game.add_bots(count - 2);  // fighters: the player, the scene's bot and the added ones
    } else if (!game.add_ragdolls(count, kind == "pile" ? BenchGame::Layout::Pile : BenchGame::Layout::Row)) {
        std::fprintf(stderr, "the fight scene has no bot template\n");
        return 1;
    }
    game.run_seconds(0.1f);
    game.make_immortal();
    game.run_seconds(kind == "pile" ? BenchGame::kPileSettle : 2);
    const std::uint64_t fixed_before = game.app->profile().fixed_steps;
    const std::uint64_t pass_before = physics_of(game.scene()).continuous_steps();
    if (kind == "draw") {
        OffscreenVideo video(1280, 720);
        DrawList list;
        for (int i = 0; i < 3; ++i) {  // the backdrop texture gets painted
            game.step();
            advance_effects(game.scene(), game.app->interpolation_alpha(), App::kFixedStep);
            collect_draw_list(game.scene(), game.app->interpolation_alpha(), 1280, 720, list);
            video.present(list);
        }
        for (int i = 0; i < steps; ++i) {
            game.step();
            measured_frames(game, video, list);
        }
    } else {
        measured_steps(game, steps);
    }
    std::printf("%s %d: %zu bodies, %llu fixed steps in %d frames\n", kind.c_str(), count,
                physics_of(game.scene()).simulated_body_count(),
                static_cast<unsigned long long>(game.app->profile().fixed_steps - fixed_before), steps);
    std::printf("time-of-impact pass in %llu of those steps\n",
                static_cast<unsigned long long>(physics_of(game.scene()).continuous_steps() - pass_before));
    return 0;
}
