// Screenshots of the shipped scenes, painted offscreen at desktop and phone sizes, for tests
// that check what a player sees. Set RAGBRAWL_SHOT_DIR to keep the PNGs for a look.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "main/game_setup.hpp"
#include "platform/app/scene_draw.hpp"
#include "platform/sdl/sdl_offscreen.hpp"
#include "platform/services/ads_default.hpp"
#include "platform/services/prefs_keyvalue.hpp"
#include "test_support.hpp"

namespace ragbrawl {

struct Rgb {
    int r = 0, g = 0, b = 0;
};

// A painted frame; pixels read as 0..255 channels.
struct Shot {
    std::unique_ptr<OffscreenVideo> video;
    int w = 0, h = 0;
    Rgb at(float fx, float fy) const {  // at a fraction of the width and height
        return px(static_cast<int>(fx * static_cast<float>(w)), static_cast<int>(fy * static_cast<float>(h)));
    }
    Rgb px(int x, int y) const {
        const SDL_Surface* s = video->surface();
        const auto v = *reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4);
        return {static_cast<int>(v >> 16 & 255), static_cast<int>(v >> 8 & 255), static_cast<int>(v & 255)};
    }
    // Pixels in a fractional rectangle that pass `pred`.
    template <class P>
    int count(float x0, float y0, float x1, float y1, P pred) const {
        int n = 0;
        for (int y = static_cast<int>(y0 * static_cast<float>(h)); y < static_cast<int>(y1 * static_cast<float>(h));
             ++y)
            for (int x = static_cast<int>(x0 * static_cast<float>(w)); x < static_cast<int>(x1 * static_cast<float>(w));
                 ++x)
                n += pred(px(x, y));
        return n;
    }
};

// Ads paced not at all: every run that scores earns one.
inline constexpr AdPacing kUncappedAds{0, 0, 0};

// One of the shipped scenes with the default advertising service (loads at once, the close
// button after 1.5 s, no pacing) and in-memory preferences, or preferences kept in `area` (whose
// writes a test can refuse).
struct ShippedScene {
    ComponentRegistry registry;
    std::unique_ptr<PrefStore> prefs;
    RecordingAudio audio;
    DefaultInterstitialService ads{DefaultInterstitialService::Timing{0, 1.5}};
    std::unique_ptr<App> app;
    InputState input;

    explicit ShippedScene(int build_index = 0, std::uint32_t seed = 1, KeyValueArea* area = nullptr)
        : prefs(area ? open_keyvalue_store(*area, "prefs") : PrefStore::open(":memory:")) {
        register_all_components(registry);
        app = std::make_unique<App>(registry, *prefs, audio, ads,
                                    AppSettings{"unit", "https://a.example", "https://b.example", kUncappedAds}, seed);
        app->set_scene_list(load_scene_list(RAGBRAWL_ASSET_DIR));
        app->set_prefab_dir(std::filesystem::path(RAGBRAWL_ASSET_DIR) / "prefabs");
        load(build_index);
    }
    void load(int build_index) { app->load_scene_now(*app->scene_entry(build_index)); }
    Scene& scene() { return *app->active_scene(); }
    GameObject& at(const std::string& path) {
        GameObject* o = scene().find_path(path);
        if (!o) throw std::runtime_error("scene has no object " + path);
        return *o;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            app->input().begin_frame(input);
            input.taps.clear();
            input.space_down = input.escape_down = input.fire2_down = false;
            app->run_frame(1.0f / 60.0f);
        }
    }
    void seconds(float s) { frames(static_cast<int>(s * 60 + 0.5f)); }
    // Runs frames until `done` holds, for at most `max_seconds` of frames; whether it came.
    template <class P>
    bool until(P done, float max_seconds) {
        for (int i = 0; i < static_cast<int>(max_seconds * 60 + 0.5f); ++i) {
            if (done()) return true;
            frames(1);
        }
        return done();
    }

    Shot shoot(int w, int h, const std::string& name) {
        Shot s;
        s.w = w;
        s.h = h;
        DrawList list;
        collect_draw_list(scene(), app->interpolation_alpha(), w, h, list);
        if (ads.showing()) ads.fill_card(list.card);
        s.video = std::make_unique<OffscreenVideo>(w, h);
        s.video->present(list);
        if (const char* dir = std::getenv("RAGBRAWL_SHOT_DIR")) {
            std::string error;
            const std::string file =
                std::string(dir) + "/" + name + "_" + std::to_string(w) + "x" + std::to_string(h) + ".png";
            EXPECT_TRUE(s.video->save_png(file, error)) << error;
        }
        return s;
    }
};

inline bool is_white(Rgb c) { return c.r > 225 && c.g > 225 && c.b > 225; }

// The two screen sizes every screenshot is taken at: a desktop window and a phone held sideways.
struct ScreenSize {
    int w, h;
};
inline constexpr ScreenSize kScreens[] = {{1280, 720}, {844, 390}};

}  // namespace ragbrawl
