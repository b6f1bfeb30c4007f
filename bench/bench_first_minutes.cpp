// What a new player meets in the fight's first minutes, measured through the whole game as the
// headless run plays it (its saves, device settings, shipped settings and ad service), each seed
// on a fresh data folder:
//   idle: nobody touches the screen; the player's hp at 5 s and when the player dies (45 s at most)
//   autopilot: 300 s of the autopilot from a fresh device; runs ended, interstitials shown (and
//     when the first came up), slow-motion hits (impacts fast enough to slow the game down)
// The idle runs are taken on a new device (its calm first runs) and on ones that have ended two and
// three runs (their settings say so), where the fight scene's own bot is there from the start; the
// arenas take turns by that count, so those two fight on the rooftops and on the scene's own field.
//   bench_first_minutes [IDLE_SEEDS [AUTOPILOT_SEEDS]]     default 8 5, seeds from 1; 0 idle
//                                                          seeds leaves the idle runs out
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "combat/slow_mo.hpp"
#include "combat/weapon.hpp"
#include "fighters/player_0_stats.hpp"
#include "fighters/player_conn.hpp"
#include "fighters/stats.hpp"
#include "main/autopilot.hpp"
#include "main/frame_driver.hpp"
#include "main/frame_io.hpp"
#include "main/game_session.hpp"
#include "main/game_setup.hpp"
#include "platform/services/ads_default.hpp"
#include "platform/services/audio_recording.hpp"
#include "run/admob.hpp"

using namespace ragbrawl;
namespace fs = std::filesystem;

namespace {

// A data folder of its own for one run, removed afterwards.
struct FreshDataDir {
    fs::path path;
    FreshDataDir() {
        std::string tmpl = (fs::temp_directory_path() / "ragbrawl-first-minutes-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a temporary data folder");
        path = tmpl;
    }
    ~FreshDataDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    FreshDataDir(const FreshDataDir&) = delete;
    FreshDataDir& operator=(const FreshDataDir&) = delete;
};

const Stats* player_stats(Scene& scene) {
    const Stats* found = nullptr;
    scene.for_each<Player_Conn>([&](Player_Conn& p) {
        if (!found && p.object().active()) found = p.Stats_.get();
    });
    return found;
}

// Whether a weapon belongs to the player's figure: a part of it holds the weapon.
bool players_weapon(const Weapon& w) {
    for (const GameObject* o = w.object().parent(); o; o = o->parent())
        if (o->get<Player_0_Stats>()) return true;
    return false;
}

// Watches every frame: the player's hp and death, interstitials coming up, slow-motion hits and
// the speed of every strike.
class Watch : public FrameSink {
public:
    bool frame_done(FrameDriver& driver, double) override {
        App& app = driver.app();
        Scene& scene = *app.active_scene();
        const double t = static_cast<double>(driver.frames()) / 60.0;
        if (const Stats* s = player_stats(scene)) {
            if (driver.frames() == 300) hp_at_5 = s->hp;
            if (s->dead() && first_death < 0) first_death = t;
        }
        const bool ad = app.ads().showing();
        if (ad && !ad_before_ && ++ads == 1) first_ad = t;
        ad_before_ = ad;
        // A hit above the threshold drops the slow-motion target, which otherwise only climbs
        // back to 1; a reloaded scene brings a new one.
        scene.for_each<Slow_Mo>([&](Slow_Mo& m) {
            if (&m == slow_ && m.y < slow_y_ - 1e-4f) ++slow_hits;
            slow_ = &m;
            slow_y_ = m.y;
        });
        // A resolved impact locks its weapon for a second: each lock that begins is one strike.
        scene.for_each<Weapon>([&](Weapon& w) {
            bool& locked = locked_[&w];
            if (w.close_b && !locked) (players_weapon(w) ? player_strikes : bot_strikes).push_back(w.hit_Speed);
            locked = w.close_b;
        });
        return true;
    }

    float hp_at_5 = -1;
    double first_death = -1;
    int ads = 0;
    double first_ad = -1;
    int slow_hits = 0;
    std::vector<float> player_strikes, bot_strikes;  // speeds

private:
    std::unordered_map<const Weapon*, bool> locked_;
    bool ad_before_ = false;
    const Slow_Mo* slow_ = nullptr;
    float slow_y_ = 1;
};

struct Result {
    Watch watch;
    double device_runs = 0;  // runs the device has ended, from its settings
};

Result play(std::uint32_t seed, double seconds, bool autopilot, int runs_before) {
    FreshDataDir dir;
    if (runs_before > 0) std::ofstream(dir.path / "device.json") << "{\"runs\": " << runs_before << "}\n";
    Options o;
    o.headless = true;
    o.seed = seed;
    o.seed_given = true;
    o.data_dir = dir.path.string();
    o.settings_file = (resolve_asset_dir("") / "settings.json").string();
    RecordingAudio audio;
    DefaultInterstitialService ads;
    std::ostringstream log;  // the game's own log lines are not the figures
    auto session = GameSession::start(o, audio, ads, log);
    App& app = *session->app;
    FrameDriver driver(app, *session->prefs, ads);
    Autopilot pilot;
    if (autopilot)
        driver.add_input(
            [&](std::uint64_t frame, InputState& state) { pilot.drive(*app.active_scene(), frame, state); });
    Result r;
    driver.add_sink(r.watch);
    TimelineSource source(frames_in(seconds), nullptr);
    if (!driver.run(source)) throw std::runtime_error("the run failed: " + log.str());
    if (!app.stop_reason().empty()) throw std::runtime_error("the run stopped: " + app.stop_reason());
    r.device_runs = app.device_settings().get(AdMob::kRunsKey, 0) - runs_before;
    session->save_before_exit(log);
    return r;
}

void idle_figures(std::uint32_t seeds, int runs_before) {
    std::printf("idle, device with %d runs ended:", runs_before);
    int dead = 0;
    for (std::uint32_t seed = 1; seed <= seeds; ++seed) {
        const Result r = play(seed, 45, false, runs_before);
        std::printf(
            " seed %u hp@5s %.0f died %s;", seed, r.watch.hp_at_5,
            r.watch.first_death < 0 ? "no" : (std::to_string(static_cast<int>(r.watch.first_death)) + "s").c_str());
        if (r.watch.first_death >= 0) ++dead;
        std::fflush(stdout);
    }
    std::printf("\nidle summary: %d of %u dead within 45 s\n", dead, seeds);
}

// "N strikes, median M, 90th percentile P, S above the slow-motion speed" of `speeds`.
std::string strike_summary(std::vector<float> speeds) {
    if (speeds.empty()) return "no strikes";
    std::sort(speeds.begin(), speeds.end());
    const auto at = [&](double q) {
        return speeds[static_cast<std::size_t>(q * static_cast<double>(speeds.size() - 1))];
    };
    const auto fast = std::count_if(speeds.begin(), speeds.end(), [](float v) { return v > 45; });
    char line[160];
    std::snprintf(line, sizeof line, "%zu strikes, median speed %.1f, 90th percentile %.1f, %ld above 45",
                  speeds.size(), at(0.5), at(0.9), static_cast<long>(fast));
    return line;
}

void autopilot_figures(std::uint32_t seeds) {
    int all_runs = 0, all_slow = 0;
    std::vector<float> player_strikes, bot_strikes;
    for (std::uint32_t seed = 1; seed <= seeds; ++seed) {
        const Result r = play(seed, 300, true, 0);
        const int runs = static_cast<int>(r.device_runs);
        std::printf(
            "autopilot seed %u, 300 s from a new device: %d runs ended, %d interstitials, %d slow-motion hits "
            "(%.2f per run), first death at %.1f s, first interstitial at %.1f s\n",
            seed, runs, r.watch.ads, r.watch.slow_hits, runs > 0 ? static_cast<double>(r.watch.slow_hits) / runs : 0.0,
            r.watch.first_death, r.watch.first_ad);
        std::fflush(stdout);
        all_runs += runs;
        all_slow += r.watch.slow_hits;
        player_strikes.insert(player_strikes.end(), r.watch.player_strikes.begin(), r.watch.player_strikes.end());
        bot_strikes.insert(bot_strikes.end(), r.watch.bot_strikes.begin(), r.watch.bot_strikes.end());
    }
    std::printf("autopilot summary: %d runs (%.1f s each), %d slow-motion hits, %.2f per run\n", all_runs,
                all_runs > 0 ? 300.0 * seeds / all_runs : 0.0, all_slow,
                all_runs > 0 ? static_cast<double>(all_slow) / all_runs : 0.0);
    std::printf("autopilot strikes, the player's: %s\n", strike_summary(player_strikes).c_str());
    std::printf("autopilot strikes, the bots': %s\n", strike_summary(bot_strikes).c_str());
}

bool parse_count(const char* arg, std::uint32_t& out, std::uint32_t least) {
    const std::string s = arg;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc{} && end == s.data() + s.size() && out >= least && out <= 100;
}

}  // namespace

int main(int argc, char** argv) {
    std::uint32_t idle_seeds = 8, pilot_seeds = 5;
    if ((argc > 1 && !parse_count(argv[1], idle_seeds, 0)) || (argc > 2 && !parse_count(argv[2], pilot_seeds, 1)) ||
        argc > 3) {
        std::fprintf(stderr, "usage: bench_first_minutes [IDLE_SEEDS [AUTOPILOT_SEEDS]] (0..100, 1..100)\n");
        return 2;
    }
    try {
        // A new device; past its calm runs on the arena its third run gets; and on the scene's own.
        if (idle_seeds > 0)
            for (const int runs : {0, 2, 3}) idle_figures(idle_seeds, runs);
        autopilot_figures(pilot_seeds);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_first_minutes: %s\n", e.what());
        return 1;
    }
    return 0;
}
