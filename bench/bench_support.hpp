// Shared set-up for the benchmarks: the real game scenes loaded into a real app with in-memory
// preferences and recording audio and ads.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "main/game_setup.hpp"
#include "main/register_all.hpp"
#include "fighters/stats.hpp"
#include "opponents/bots_spawn.hpp"
#include "platform/services/ads_recording.hpp"
#include "platform/app/app.hpp"
#include "platform/services/audio_recording.hpp"
#include "platform/services/physics.hpp"
#include "platform/services/prefs.hpp"
#include "platform/core/runtime.hpp"

namespace ragbrawl {

struct BenchGame {
    ComponentRegistry registry;
    std::unique_ptr<PrefStore> prefs = PrefStore::open(":memory:");
    RecordingAudio audio;
    RecordingAds ads;
    std::unique_ptr<App> app;
    std::vector<SceneEntry> scenes;

    explicit BenchGame(std::uint32_t seed = 1) {
        register_all_components(registry);
        const auto assets = resolve_asset_dir("");
        app = std::make_unique<App>(registry, *prefs, audio, ads,
                                    load_settings(assets / "settings.json"), seed);
        scenes = load_scene_list(assets);
        app->set_scene_list(scenes);
        app->set_prefab_dir(assets / "prefabs");
    }
    Scene& load(const std::string& name) { return app->load_scene_now(pick_scene(scenes, name)); }
    Scene& scene() { return *app->active_scene(); }

    // Adds kind-0 bots from the scene's own template, spread over the arena, until `total` bots.
    void add_bots(int count) {
        Bots_Spawn* spawner = nullptr;
        scene().for_each<Bots_Spawn>([&](Bots_Spawn& b) { spawner = &b; });
        if (!spawner || !spawner->bot_0_Pref.get()) return;
        for (int i = 0; i < count; ++i) {
            const float x = -24.0f + 48.0f * static_cast<float>(i) / static_cast<float>(std::max(count, 1));
            GameObject& bot = scene().instantiate(*spawner->bot_0_Pref, {x, 4.0f + static_cast<float>(i % 3) * 4, 0});
            bot.set_active(true);
        }
    }
    // Nobody dies: the figures keep fighting for as long as a benchmark measures.
    void make_immortal() {
        scene().for_each<Stats>([](Stats& s) { s.hp = s.hpFull = 1e9f; });
    }
    // One frame that holds exactly one fixed step.
    void step() {
        app->input().begin_frame({});
        app->run_frame(App::kFixedStep);
    }
    void run_seconds(float s) {
        for (int i = 0; i < static_cast<int>(s / App::kFixedStep); ++i) step();
    }
};

inline double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace ragbrawl
