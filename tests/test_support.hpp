// Test harness: a real App (real Box2D, in-memory preferences, recording audio and ads) with an
// empty scene or one loaded from JSON text, driven frame by frame.
#pragma once

#include <memory>
#include <string>

#include "main/game_setup.hpp"
#include "main/register_all.hpp"
#include "platform/app/app.hpp"
#include "platform/app/scene_loader.hpp"
#include "platform/core/runtime.hpp"
#include "platform/services/ads_recording.hpp"
#include "platform/services/audio_recording.hpp"
#include "platform/services/physics.hpp"
#include "platform/services/prefs.hpp"

namespace ragbrawl {

struct TestWorld {
    ComponentRegistry registry;
    std::unique_ptr<PrefStore> prefs = PrefStore::open(":memory:");
    RecordingAudio audio;
    RecordingAds ads;
    std::unique_ptr<App> app;
    InputState input;

    explicit TestWorld(std::uint32_t seed = 1,
                       AppSettings settings = {
                           "test-ad-unit", "https://example.org/own", "https://example.org/other", {}}) {
        register_all_components(registry);
        app = std::make_unique<App>(registry, *prefs, audio, ads, settings, seed);
        app->adopt_scene(app->make_empty_scene("test", 0));
    }

    Scene& scene() { return *app->active_scene(); }
    GameObject& make(const std::string& name, GameObject* parent = nullptr) {
        return scene().create_object(name, parent);
    }

    // Replaces the scene by one built from JSON text (prefabs from assets/prefabs).
    Scene& load(const std::string& json, int build_index = 0) {
        SceneSource src;
        src.file = "<test>";
        src.prefab_dir = std::string(RAGBRAWL_ASSET_DIR) + "/prefabs";
        src.name = "test";
        src.build_index = build_index;
        return app->adopt_scene(load_scene_text(*app, json, src));
    }

    // Replaces the scene by one of the game's own (assets/scenes), by build index.
    Scene& load_game_scene(int build_index) {
        const std::string assets = RAGBRAWL_ASSET_DIR;
        app->set_scene_list(load_scene_list(assets));
        app->set_prefab_dir(assets + "/prefabs");
        return app->load_scene_now(*app->scene_entry(build_index));
    }

    // Runs frames of `dt` real seconds with the current `input`; taps are cleared after use.
    void frames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) {
            app->input().begin_frame(input);
            input.taps.clear();
            input.space_down = input.escape_down = input.fire2_down = false;
            app->run_frame(dt);
        }
    }
    // Runs frames until `seconds` of real time have passed.
    void seconds(float s, float dt = 1.0f / 60.0f) { frames(static_cast<int>(s / dt + 0.5f), dt); }
};

}  // namespace ragbrawl
