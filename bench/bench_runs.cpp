// Whole runs measured from outside, one scenario per process (peak memory is the process's):
//   bench_runs hits BOTS SECONDS SEED     an autopiloted fight with BOTS bots (the scene's own
//                                         one included): hits taken (a figure's hit points
//                                         falling in a fixed step), game overs and reloads included
//   bench_runs memory-pile FIGURES        plain ragdolls heaped up, 250 steps after they came
//                                         down: peak resident memory
// Prints one line of "name value" pairs for tools/bench.sh. (A fight's memory is the game's own:
// tools/bench.sh measures the headless game binary.)
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "bench_support.hpp"
#include "main/autopilot.hpp"

using namespace ragbrawl;

namespace {

double peak_mb() {
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return static_cast<double>(use.ru_maxrss) * 1024.0 / 1e6;  // ru_maxrss is in KiB
}

// An autopiloted fight at 60 frames per game second, as a headless run plays it.
struct PilotedFight {
    BenchGame game;
    Autopilot pilot;
    InputState input;
    std::uint64_t frame = 0;
    PilotedFight(int bots, std::uint32_t seed) : game(seed) {
        game.load("0");
        game.add_bots(bots - 1);
    }
    void play_frame() {
        pilot.drive(game.scene(), frame++, input);
        game.app->input().begin_frame(input);
        game.app->run_frame(1.0f / 60.0f);
    }
};

int hits(int bots, float seconds, std::uint32_t seed) {
    PilotedFight fight(bots, seed);
    std::vector<std::pair<const Stats*, float>> last;
    std::uint64_t loads = fight.game.app->scene_loads(), hits = 0, steps = 0;
    fight.game.app->set_fixed_step_observer([&](bool begin) {
        if (begin) return;
        ++steps;
        if (fight.game.app->scene_loads() != loads) {
            loads = fight.game.app->scene_loads();
            last.clear();
        }
        fight.game.scene().for_each<Stats>([&](Stats& s) {
            for (auto& [who, hp] : last)
                if (who == &s) {
                    hits += s.hp < hp;
                    hp = s.hp;
                    return;
                }
            last.emplace_back(&s, s.hp);
        });
    });
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) fight.play_frame();
    fight.game.app->set_fixed_step_observer({});
    std::printf("hits %llu steps %llu loads %llu\n", static_cast<unsigned long long>(hits),
                static_cast<unsigned long long>(steps), static_cast<unsigned long long>(loads));
    return 0;
}

int memory_pile(int figures) {
    BenchGame game;
    game.load("0");
    if (!game.add_ragdolls(figures, BenchGame::Layout::Pile)) {
        std::fprintf(stderr, "the fight scene has no bot template\n");
        return 1;
    }
    game.run_seconds(0.1f);
    game.make_immortal();
    game.run_seconds(BenchGame::kPileSettle);
    for (int i = 0; i < 250; ++i) game.step();
    std::printf("peak_mb %.1f bodies %zu\n", peak_mb(), physics_of(game.scene()).simulated_body_count());
    return 0;
}

int usage(const char* self) {
    std::fprintf(stderr, "usage: %s hits BOTS SECONDS SEED | memory-pile FIGURES\n", self);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string kind = argc > 1 ? argv[1] : "";
    const int count = argc > 2 ? std::atoi(argv[2]) : 0;
    const float seconds = argc > 3 ? std::strtof(argv[3], nullptr) : 0;
    if (count < 1 || count > 2000) return usage(argv[0]);
    if (kind == "memory-pile" && argc == 3) return memory_pile(count);
    if (!(seconds > 0 && seconds <= 3600)) return usage(argv[0]);
    if (kind == "hits" && argc == 5)
        return hits(count, seconds, static_cast<std::uint32_t>(std::strtoul(argv[4], nullptr, 10)));
    return usage(argv[0]);
}
