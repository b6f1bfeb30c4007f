// Shared set-up for the benchmarks: the real game scenes loaded into a real app with in-memory
// preferences and recording audio and ads.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "game/crowd.hpp"
#include "game/game_setup.hpp"
#include "game/register_all.hpp"
#include "combat/slow_mo.hpp"
#include "fighters/stats.hpp"
#include "opponents/bot_0_conn.hpp"
#include "opponents/bots_spawn.hpp"
#include "platform/ads_recording.hpp"
#include "platform/app.hpp"
#include "platform/audio_recording.hpp"
#include "platform/physics.hpp"
#include "platform/prefs.hpp"
#include "platform/runtime.hpp"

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

    // The fight scene's kind-0 bot template, or null when the scene has none.
    GameObject* bot_template() {
        Bots_Spawn* spawner = nullptr;
        scene().for_each<Bots_Spawn>([&](Bots_Spawn& b) { spawner = &b; });
        return spawner ? spawner->bot_0_Pref.get() : nullptr;
    }
    // Adds `count` kind-0 bots from the scene's own template, spread over the arena.
    void add_bots(int count) { add_crowd(scene(), count); }
    // Plain ragdolls: the bot prefab without its pilot, right of the arena on a floor of their
    // own named like the arena's, so their ground sensors keep them up. The scene's own player
    // and bot are switched off, so `count` figures are all there is. In a row they stand 2.5 m
    // apart; in a pile they drop in 64 columns 2.5 m apart, one row every 5 m above the last,
    // and heap up. False when the scene has no bot template.
    enum class Layout { Row, Pile };
    // Game seconds after which a pile has come down and heaped up (the top row falls 15 m).
    static constexpr float kPileSettle = 4;
    bool add_ragdolls(int count, Layout layout) {
        GameObject* tmpl = bot_template();
        if (!tmpl) return false;
        for (const char* name : {"player", "bot"})
            if (GameObject* o = scene().find(name)) o->set_active(false);
        GameObject& floor = scene().create_object("ground");
        floor.set_position({0, -1, 0});
        floor.set_active(false);
        floor.add<Collider2D>().size = {4000, 2};
        floor.set_active(true);
        for (int i = 0; i < count; ++i) {
            const int column = layout == Layout::Row ? i : i % 64;
            const int row = layout == Layout::Row ? 0 : i / 64;
            const Vec3 at{60.0f + 2.5f * static_cast<float>(column), 3.0f + 5.0f * static_cast<float>(row), 0};
            GameObject& fig = scene().instantiate(*tmpl, at);
            if (Bot_0_Conn* pilot = fig.get<Bot_0_Conn>()) scene().remove_component(*pilot);
            fig.set_active(true);
        }
        return true;
    }
    // Nobody dies and time keeps full speed (no slow motion after fast hits): the figures keep
    // fighting for as long as a benchmark measures, one fixed step per step().
    void make_immortal() {
        scene().for_each<Stats>([](Stats& s) { s.hp = s.hpFull = 1e9f; });
        scene().for_each<Slow_Mo>([](Slow_Mo& s) {
            s.slow_mo_b = false;
            s.t = s.y = 1;
        });
        app->set_time_scale(1);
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
