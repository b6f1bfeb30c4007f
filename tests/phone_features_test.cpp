// Phone features seen from the game: vibration on hits and K.O.s with its switch, the on-screen
// pause button, and the pause overlay's way back into full screen, over a recording device.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "combat/hit_haptics.hpp"
#include "fighters/stats.hpp"
#include "run/manager.hpp"
#include "test_support.hpp"

using namespace ragbrawl;

namespace {

using Pattern = std::vector<std::int32_t>;

struct RecordingDevice : DeviceFeatures {
    bool vibrator = true;
    bool fullscreen = true;  // offered
    std::vector<Pattern> vibrations;
    int fullscreen_requests = 0;

    bool can_vibrate() const override { return vibrator; }
    void vibrate(std::span<const std::int32_t> pattern_ms) override {
        vibrations.emplace_back(pattern_ms.begin(), pattern_ms.end());
    }
    bool fullscreen_offered() const override { return fullscreen; }
    void enter_fullscreen() override { ++fullscreen_requests; }
};

// ---------------------------------------------------------------------------------------------
// Vibration on hits taken and on K.O.s

// One frame's change: the watched figure's hit points and the run's score it ends at.
struct Change {
    float hp;
    std::int32_t score;
};

struct HapticsCase {
    std::string name;
    std::vector<Change> frames;  // from hp 100, score 0
    bool vibrator = true;
    bool switched_on = true;
    std::vector<Pattern> felt;
};

const Pattern kHit{40};
const Pattern kKo{120, 60, 120};

const HapticsCase kHapticsCases[] = {
    {"a hit pulses once", {{90, 0}}, true, true, {kHit}},
    {"every hit pulses", {{90, 0}, {90, 0}, {75, 0}}, true, true, {kHit, kHit}},
    {"healing is no hit", {{120, 0}}, true, true, {}},
    {"the K.O. of the figure is the long pattern, once", {{0, 0}, {-10, 0}}, true, true, {kKo}},
    {"a bot's K.O. pays the score", {{100, 5}}, true, true, {kKo}},
    {"hits wait while the K.O. pattern runs", {{100, 5}, {90, 5}}, true, true, {kKo}},
    {"switched off in the pause overlay", {{90, 0}, {0, 5}}, true, false, {}},
    {"a device without a vibrator", {{90, 0}, {0, 5}}, false, true, {}},
};

void PrintTo(const HapticsCase& c, std::ostream* os) { *os << c.name; }

// The device is a base, so that it outlives the app it is lent to.
struct WithDevice {
    RecordingDevice device;
};

// A figure at 100 hit points, the run's ledger and the haptics watching both.
struct HapticsWorld : WithDevice, TestWorld {
    Stats* stats = nullptr;
    Manager* ledger = nullptr;

    explicit HapticsWorld(bool vibrator = true) {
        device.vibrator = vibrator;
        app->set_device_features(device);
        GameObject& fighter = make("fighter");
        stats = &fighter.add<Stats>();
        stats->hp = 100;
        stats->headObj = &fighter;
        ledger = &make("total").add<Manager>();
        Hit_Haptics& haptics = make("haptics").add<Hit_Haptics>();
        haptics.Stats_ = stats;
        haptics.Manager_ = ledger;
    }
};

class HapticsCases : public ::testing::TestWithParam<HapticsCase> {};

TEST_P(HapticsCases, FeltPatterns) {
    const HapticsCase& c = GetParam();
    HapticsWorld w(c.vibrator);
    ASSERT_TRUE(set_vibration_on(*w.app, c.switched_on));
    w.frames(1);
    for (const Change& f : c.frames) {
        w.stats->hp = f.hp;
        w.ledger->score = f.score;
        w.frames(1);
    }
    EXPECT_EQ(w.device.vibrations, c.felt);
}

INSTANTIATE_TEST_SUITE_P(Table, HapticsCases, ::testing::ValuesIn(kHapticsCases), [](const auto& info) {
    std::string n;
    for (char ch : info.param.name) n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return n;
});

TEST(Haptics, AHitAfterTheKnockOutPatternEndsIsFeltAgain) {
    HapticsWorld w;
    w.frames(1);
    w.ledger->score = 3;
    w.frames(1);
    w.seconds(0.5f);  // the pattern lasts 0.3 s of real time
    w.stats->hp = 80;
    w.frames(1);
    EXPECT_EQ(w.device.vibrations, (std::vector<Pattern>{kKo, kHit}));
}

// ---------------------------------------------------------------------------------------------
// The on-screen pause button and the pause overlay's switches, in the game's own scenes

struct SceneCase {
    std::string name;
    int build_index;
};

const SceneCase kFightScenes[] = {{"fight", 0}, {"duel", 2}};

void PrintTo(const SceneCase& c, std::ostream* os) { *os << c.name; }

class PauseButtonIn : public ::testing::TestWithParam<SceneCase> {};

// A tap on hud/pause does what Space does: game time stands and the overlay shows; a second
// tap (the button is under the overlay then, so the test taps it by path) resumes.
TEST_P(PauseButtonIn, PausesAndResumesLikeTheKey) {
    TestWorld w;
    w.load_game_scene(GetParam().build_index);
    w.frames(30);
    w.input.taps = {"hud/pause"};
    w.frames(1);
    EXPECT_EQ(w.app->pause_reason(), PauseReason::Player);
    EXPECT_EQ(w.app->time_scale(), 0.0f);
    const double paused_at = w.scene().game_time();
    w.frames(10);
    EXPECT_EQ(w.scene().game_time(), paused_at);
    const GameObject* panel = w.scene().find_path("pause/panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->active());

    w.input.taps = {"hud/pause"};
    w.frames(2);
    EXPECT_FALSE(w.app->paused());
    EXPECT_GT(w.scene().game_time(), paused_at);
    EXPECT_FALSE(panel->active());
}

INSTANTIATE_TEST_SUITE_P(Scenes, PauseButtonIn, ::testing::ValuesIn(kFightScenes),
                         [](const auto& info) { return info.param.name; });

TEST(PauseButton, LeavesTheCardsAndHoldsToTheirOwnScreens) {
    for (const PauseReason why : {PauseReason::Hold, PauseReason::Focus}) {
        TestWorld w;
        w.load_game_scene(0);
        w.frames(2);
        w.app->request_pause(why);
        w.frames(1);
        w.input.taps = {"hud/pause"};
        w.frames(1);
        // The window's pause is the player's to end; a hold only its screen's choice ends.
        EXPECT_EQ(w.app->pause_reason(), why == PauseReason::Hold ? PauseReason::Hold : PauseReason::None)
            << static_cast<int>(why);
    }
}

struct OverlayWorld : WithDevice, TestWorld {
    explicit OverlayWorld(bool vibrator, bool fullscreen) {
        device.vibrator = vibrator;
        device.fullscreen = fullscreen;
        app->set_device_features(device);
        load_game_scene(0);
        frames(2);
        input.space_down = true;
        frames(2);
    }
    bool shown(const std::string& path) {
        const GameObject* o = scene().find_path(path);
        return o && o->active();
    }
    std::string label() { return scene().find_path("pause/panel/card/vibration/label")->get<Text>()->text; }
};

TEST(PauseOverlay, OffersOnlyWhatTheDeviceHas) {
    const struct { bool vibrator, fullscreen; } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const auto& c : cases) {
        OverlayWorld w(c.vibrator, c.fullscreen);
        ASSERT_TRUE(w.shown("pause/panel")) << "the overlay is up";
        EXPECT_EQ(w.shown("pause/panel/card/vibration"), c.vibrator) << c.vibrator << c.fullscreen;
        EXPECT_EQ(w.shown("pause/panel/card/fullscreen"), c.fullscreen) << c.vibrator << c.fullscreen;
    }
    // Full screen entered from elsewhere (a key): the button goes.
    OverlayWorld w(true, true);
    w.device.fullscreen = false;
    w.frames(1);
    EXPECT_FALSE(w.shown("pause/panel/card/fullscreen"));
}

TEST(PauseOverlay, VibrationSwitchIsKeptInTheDeviceSettings) {
    OverlayWorld w(true, true);
    EXPECT_EQ(w.label(), "Vibration on");
    w.input.taps = {"pause/panel/card/vibration"};
    w.frames(1);
    EXPECT_EQ(w.label(), "Vibration off");
    EXPECT_EQ(w.app->device_settings().get(kVibrationSetting, -1), 0);
    EXPECT_TRUE(w.device.vibrations.empty()) << "switching off is not felt";
    EXPECT_TRUE(w.app->paused()) << "the switch leaves the game paused";

    w.input.taps = {"pause/panel/card/vibration"};
    w.frames(1);
    EXPECT_EQ(w.label(), "Vibration on");
    EXPECT_EQ(w.app->device_settings().get(kVibrationSetting, -1), 1);
    EXPECT_EQ(w.device.vibrations.size(), 1u) << "switching on is felt at once";
}

TEST(PauseOverlay, FullScreenButtonAsksTheDevice) {
    OverlayWorld w(false, true);
    w.input.taps = {"pause/panel/card/fullscreen"};
    w.frames(1);
    EXPECT_EQ(w.device.fullscreen_requests, 1);
    EXPECT_TRUE(w.app->paused()) << "the player resumes when ready";
}

}  // namespace
