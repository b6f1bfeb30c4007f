// The fight scene's camera and slow-motion tuning, measured the way a player meets them: the
// player's torso must stay in the middle 70 % of the view during a full-speed steer in any
// direction and in autopiloted fights, and a big hit must read as a beat, not a freeze.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "combat/slow_mo.hpp"
#include "main/autopilot.hpp"
#include "main/game_setup.hpp"
#include "platform/app/scene_draw.hpp"
#include "test_support.hpp"

using namespace ragbrawl;

namespace {

const std::string kAssets = RAGBRAWL_ASSET_DIR;

struct SceneWorld : TestWorld {
    explicit SceneWorld(int build_index, std::uint32_t seed = 1) : TestWorld(seed) {
        app->set_scene_list(load_scene_list(kAssets));
        app->set_prefab_dir(kAssets + "/prefabs");
        app->load_scene_now(*app->scene_entry(build_index));
    }
    GameObject& at(const std::string& path) {
        GameObject* o = scene().find_path(path);
        if (!o) throw std::runtime_error("scene has no object " + path);
        return *o;
    }
};

// Where `world` sits in the view, as a fraction of the half extents (0 = centre, 1 = edge),
// for a screen of the given aspect ratio.
Vec2 view_fraction(Scene& scene, Vec2 world, float aspect) {
    DrawList list;
    collect_draw_list(scene, 1.0f, 1280, 720, list);
    const float half_h = list.view_half_height;
    return {std::fabs(world.x - list.view_center.x) / (half_h * aspect),
            std::fabs(world.y - list.view_center.y) / half_h};
}

constexpr float kMiddle = 0.7f;  // the middle 70 % of the view: within 0.7 of the half extents
constexpr float kAspects[] = {4.0f / 3.0f, 16.0f / 9.0f, 844.0f / 390.0f};

}  // namespace

TEST(FeelTuning, FullSpeedSteerKeepsTheTorsoInTheMiddleOfTheView) {
    const Vec2 dirs[] = {{1, 0},
                         {-1, 0},
                         {0, 1},
                         {0, -1},
                         {0.7071f, 0.7071f},
                         {-0.7071f, 0.7071f},
                         {0.7071f, -0.7071f},
                         {-0.7071f, -0.7071f}};
    for (const Vec2 d : dirs) {
        SCOPED_TRACE("steer " + std::to_string(d.x) + "," + std::to_string(d.y));
        SceneWorld w(0);
        w.at("bot").set_active(false);
        w.seconds(1.0f);  // settle on the ground
        w.input.joystick[0] = d;
        w.input.fire1_held[0] = true;
        Vec2 worst;
        for (int f = 0; f < 180; ++f) {
            w.frames(1);
            const Vec2 torso = w.at("player/torso (0)").position().xy();
            for (float aspect : kAspects) {
                const Vec2 v = view_fraction(w.scene(), torso, aspect);
                worst = {std::max(worst.x, aspect == kAspects[0] ? v.x : worst.x), std::max(worst.y, v.y)};
            }
        }
        std::printf("steer (%+.2f,%+.2f): worst |x| %.2f (4:3), |y| %.2f of the half view\n", d.x, d.y, worst.x,
                    worst.y);
        EXPECT_LE(worst.x, kMiddle);
        EXPECT_LE(worst.y, kMiddle);
    }
}

TEST(FeelTuning, AutopilotedFightsKeepTheTorsoInTheMiddleOfTheView) {
    for (std::uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        SceneWorld w(0, seed);
        Autopilot pilot;
        Vec2 worst;
        double over = 0, frames = 0;
        for (std::uint64_t f = 0; f < 60 * 60; ++f) {
            pilot.drive(w.scene(), f, w.input);
            w.frames(1);
            GameObject* torso = w.scene().find_path("player/torso (0)");  // runs end and restart
            if (!torso) continue;
            const Vec2 v = view_fraction(w.scene(), torso->position().xy(), kAspects[0]);
            worst = {std::max(worst.x, v.x), std::max(worst.y, v.y)};
            ++frames;
            if (v.x > kMiddle || v.y > kMiddle) ++over;
        }
        std::printf("autopilot seed %u: %.0f frames, worst |x| %.2f (4:3) |y| %.2f, %.2f %% of frames outside\n", seed,
                    frames, worst.x, worst.y, 100.0 * over / std::max(frames, 1.0));
        EXPECT_LE(worst.x, kMiddle);
        EXPECT_LE(worst.y, kMiddle);
    }
}

TEST(FeelTuning, ABigHitIsABeatNotAFreeze) {
    // Impact speeds from a just-noticed hit to the hardest seen in autopiloted fights.
    for (float speed : {46.0f, 60.0f, 87.0f, 120.0f, 160.0f}) {
        SCOPED_TRACE("impact speed " + std::to_string(speed));
        SceneWorld w(0);
        w.at("bot").set_active(false);
        w.frames(2);
        Slow_Mo* slow = w.at("total").get<Slow_Mo>();
        ASSERT_NE(slow, nullptr);
        slow->Slow_Mo_Go(speed);
        double below_half = 0, last_below_095 = 0, t = 0;
        float lowest = 1;
        for (int f = 0; f < 60 * 12; ++f) {
            w.frames(1);
            t += 1.0 / 60.0;
            const float s = w.app->time_scale();
            lowest = std::min(lowest, s);
            if (s < 0.5f) below_half += 1.0 / 60.0;
            if (s < 0.95f) last_below_095 = t;
        }
        std::printf("impact %.0f: lowest scale %.2f, %.2f s below 0.5, back above 0.95 after %.2f s\n", speed, lowest,
                    below_half, last_below_095);
        EXPECT_LE(below_half, 1.5);
        EXPECT_LE(last_below_095, 3.0);
        if (speed >= 87) {
            EXPECT_LE(lowest, 0.2f) << "a hard hit should still be felt";
        }
    }
}
