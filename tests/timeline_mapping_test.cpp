// Headless timelines that speak as a device (fingers, keys) reach the game through the same input
// mapping and frame driver as the window's events: the real scenes, played for a second or two.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fighters/stats.hpp"
#include "main/frame_driver.hpp"
#include "main/frame_io.hpp"
#include "platform/services/input_script.hpp"
#include "test_support.hpp"

using namespace ragbrawl;

namespace {

constexpr float kRight = TimelineSource::kWidth * 0.75f, kLeft = TimelineSource::kWidth * 0.25f, kRow = 400;

// One of the game's scenes under a timeline, frame by frame as a headless run plays it.
struct Played {
    TestWorld world;
    App* app = world.app.get();
    InputScript script;
    std::unique_ptr<FrameDriver> driver;
    std::unique_ptr<TimelineSource> source;

    Played(int scene, const std::string& timeline) {
        world.load_game_scene(scene);
        script = InputScript::parse(timeline, "timeline");
        driver = std::make_unique<FrameDriver>(*app, *world.prefs, world.ads);
        driver->add_input([this](std::uint64_t frame, InputState& state) { script.add_to(frame, state); });
        source = std::make_unique<TimelineSource>(UINT64_MAX, &script);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(driver->step(*source));
    }
    Scene& scene() { return *app->active_scene(); }
    Vec3 position(const std::string& path) { return scene().find_path(path)->position(); }
    const Input& input() { return app->input(); }
};

std::string timeline(const std::string& entries) { return R"({"version": 1, "frames": [)" + entries + "]}"; }

std::string finger(int frame, const char* kind, float x, float y) {
    return R"({"frame": )" + std::to_string(frame) + R"(, "pointer": [{"id": 1, ")" + kind + R"(": [)" +
           std::to_string(x) + ", " + std::to_string(y) + "]}]}";
}

// In the duel each half of the screen steers its own player's figure: a finger on the right half
// drags player 2 (on the right) to the right, and player 1 stays where the game puts it.
TEST(TimelineMapping, EachHalfOfTheDuelScreenSteersItsOwnFigure) {
    struct Case {
        const char* name;
        float x;
        int player;
    };
    for (const Case& c : {Case{"right half", kRight, 1}, Case{"left half", kLeft, 0}}) {
        SCOPED_TRACE(c.name);
        const float dir = c.player == 1 ? 1.0f : -1.0f;  // outwards, away from the other figure
        Played run(2, timeline(finger(1, "down", c.x, kRow) + "," + finger(2, "move", c.x + dir * 200, kRow)));
        const std::string mine = "player_" + std::to_string(c.player) + "/torso (0)";
        const std::string other = "player_" + std::to_string(1 - c.player) + "/torso (0)";
        const Vec3 mine_at = run.position(mine), other_at = run.position(other);
        run.frames(60);
        EXPECT_EQ(run.input().joystick(c.player), (Vec2{dir, 0}));
        EXPECT_TRUE(run.input().button_held(VirtualButton::Fire1, c.player));
        EXPECT_EQ(run.input().joystick(1 - c.player), Vec2{});
        EXPECT_FALSE(run.input().button_held(VirtualButton::Fire1, 1 - c.player));
        EXPECT_GT((run.position(mine).x - mine_at.x) * dir, 2.0f) << "the figure of the half's player is steered";
        EXPECT_LT(std::fabs(run.position(other).x - other_at.x), 1.0f) << "the other figure is not";
    }
}

// Two steering keys at once steer as fast as one: a diagonal is normalised, or the figure would
// fly sqrt 2 faster and burn stamina at 50 a second instead of 35.
TEST(TimelineMapping, DiagonalKeysSteerAtFullLengthNoMore) {
    const char* figure = "player";
    Played straight(0, timeline(R"({"frame": 1, "key_down": ["D"]})"));
    Played diagonal(0, timeline(R"({"frame": 1, "key_down": ["W", "D"]})"));
    straight.frames(2);
    diagonal.frames(2);
    const float straight_from = straight.scene().find_path(figure)->template get<Stats>()->stamina;
    const float diagonal_from = diagonal.scene().find_path(figure)->template get<Stats>()->stamina;
    straight.frames(60);
    diagonal.frames(60);
    const Vec2 j = diagonal.input().joystick(0);
    EXPECT_NEAR(j.x, 0.70710678f, 1e-5f);
    EXPECT_NEAR(j.y, 0.70710678f, 1e-5f);
    const float straight_burn = straight_from - straight.scene().find_path(figure)->template get<Stats>()->stamina;
    const float diagonal_burn = diagonal_from - diagonal.scene().find_path(figure)->template get<Stats>()->stamina;
    ASSERT_GT(straight_burn, 5.0f) << "steering costs stamina";
    // |x| + |y| of a unit diagonal is sqrt 2; unnormalised it would be 2.
    EXPECT_LT(diagonal_burn, straight_burn * 1.6f) << straight_burn << " against " << diagonal_burn;
}

// A stick, or a finger that a button claimed, held while the game reloads the scene steers
// nothing in the new one until it is lifted and put down again.
TEST(TimelineMapping, AFingerHeldThroughAReloadSteersNothingInTheNewScene) {
    Played run(0, timeline(finger(1, "down", kLeft, kRow) + "," + finger(2, "move", kLeft + 200, kRow) + "," +
                           finger(40, "move", kLeft + 250, kRow) + "," + finger(41, "move", kLeft + 300, kRow)));
    run.frames(30);
    ASSERT_TRUE(run.input().button_held(VirtualButton::Fire1, 0));
    run.app->load_scene_async(0);  // as the game-over card's reload does
    const std::uint64_t loads = run.app->scene_loads();
    run.frames(1);
    ASSERT_EQ(run.app->scene_loads(), loads + 1);
    run.frames(20);  // the finger keeps moving in the new scene
    EXPECT_FALSE(run.input().button_held(VirtualButton::Fire1, 0));
    EXPECT_EQ(run.input().joystick(0), Vec2{});
}

// Raw key events and held states of a timeline meet in one frame: the script's held states win
// where it sets them, its presses add to the device's.
TEST(TimelineMapping, ScriptStatesAndDeviceEventsCombine) {
    Played run(0, timeline(R"({"frame": 1, "key_down": ["Left Shift"]}, {"frame": 1, "player": 1, "joystick": [0, 1]},
                          {"frame": 3, "key_down": ["Space"], "press": ["Fire2"]})"));
    run.frames(2);
    EXPECT_TRUE(run.input().button_held(VirtualButton::Fire1, 0)) << "Left Shift held through the mapping";
    EXPECT_EQ(run.input().joystick(1), (Vec2{0, 1}));
    run.frames(2);
    EXPECT_TRUE(run.input().state().space_down);
    EXPECT_TRUE(run.input().state().fire2_down);
}

}  // namespace
