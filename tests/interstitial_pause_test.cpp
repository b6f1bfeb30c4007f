// An interstitial takes the screen the way it does on a phone: the game under it is paused (no
// game time, no input reaches it, the scheduled reload waits), and it closes by its close
// button, once that is up, or by Escape/Back.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "fighters/stats.hpp"
#include "main/autopilot.hpp"
#include "main/game_setup.hpp"
#include "platform/app/card_input.hpp"
#include "platform/services/ads_default.hpp"
#include "run/admob.hpp"
#include "run/manager.hpp"
#include "test_support.hpp"
#include "ui/game_over_ui.hpp"

using namespace ragbrawl;

namespace {

const std::string kAssets = RAGBRAWL_ASSET_DIR;

// The fight scene with the default service: ads load at once, the close button after 1.5 s, no
// pacing.
struct AdWorld {
    ComponentRegistry registry;
    std::unique_ptr<PrefStore> prefs = PrefStore::open(":memory:");
    RecordingAudio audio;
    DefaultInterstitialService ads{DefaultInterstitialService::Timing{0, 1.5}};
    std::unique_ptr<App> app;
    InputState input;

    explicit AdWorld(AdPacing pacing = {0, 0, 0}) {
        register_all_components(registry);
        app = std::make_unique<App>(registry, *prefs, audio, ads,
                                    AppSettings{"unit", "https://a.example", "https://b.example", pacing}, 1);
        app->set_scene_list(load_scene_list(kAssets));
        app->set_prefab_dir(kAssets + "/prefabs");
        app->load_scene_now(*app->scene_entry(0));
    }
    Scene& scene() { return *app->active_scene(); }
    GameObject& at(const std::string& path) { return *scene().find_path(path); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            app->input().begin_frame(input);
            input.taps.clear();
            input.space_down = input.escape_down = input.fire2_down = false;
            app->run_frame(1.0f / 60.0f);
        }
    }
    // Ends a run that scored and retries from the game-over card: the interstitial the run's
    // end asked for comes up with the next run, never over the killing blow or the card.
    void lose_a_scored_run() {
        end_run(3);
        EXPECT_TRUE(ads.showing());
    }
    // Ends a run with `score` and retries from the card; whether an interstitial came up.
    bool end_run(std::int32_t score) {
        frames(2);
        at("total").get<Manager>()->score = score;
        at("player").get<Stats>()->hp = 0;
        const Game_Over_UI& card = *at("game_over").get<Game_Over_UI>();
        for (int i = 0; i < 60 && !card.shown(); ++i) {
            frames(1);
            EXPECT_FALSE(ads.showing()) << "frame " << i << " of the K.O. beat";
        }
        EXPECT_TRUE(card.shown());
        EXPECT_FALSE(ads.showing()) << "the game-over card comes first";
        input.taps = {"game_over/retry"};
        frames(1);
        return ads.showing();
    }
    void close_card() {
        frames(100);
        input.escape_down = true;
        frames(1);
        EXPECT_FALSE(ads.showing());
    }
};

}  // namespace

TEST(InterstitialPause, TheNextRunStandsStillUnderTheCard) {
    AdWorld w;
    w.lose_a_scored_run();
    ASSERT_TRUE(w.ads.showing());
    EXPECT_EQ(w.at("total").get<Manager>()->score, 0) << "the card is over the next run";
    const std::uint64_t loads = w.app->scene_loads();
    const double game_time = w.scene().game_time();
    const Vec2 player = w.at("player/torso (0)").position().xy();
    const Vec2 bot = w.at("bot/torso (0)").position().xy();
    const float bot_hp = w.at("bot").get<Stats>()->hp;
    // Steering, Space and a tap on a menu button all go nowhere while the card is up.
    w.input.joystick[0] = {1, 1};
    w.input.fire1_held[0] = true;
    for (int i = 0; i < 60 * 1; ++i) {
        w.input.space_down = i == 10;
        w.input.taps = {"menu/shop"};
        w.frames(1);
    }
    EXPECT_TRUE(w.ads.showing());
    EXPECT_EQ(w.app->scene_loads(), loads);
    EXPECT_EQ(w.scene().game_time(), game_time);
    EXPECT_EQ(w.at("player/torso (0)").position().xy(), player);
    EXPECT_EQ(w.at("bot/torso (0)").position().xy(), bot);
    EXPECT_EQ(w.at("bot").get<Stats>()->hp, bot_hp);
    EXPECT_EQ(w.app->time_scale(), 1.0f) << "Space under the card did not pause the game";

    w.input = {};
    w.input.escape_down = true;  // Escape before the close button is up does nothing
    w.frames(1);
    EXPECT_TRUE(w.ads.showing());
    w.frames(60);  // past the close delay
    w.input.escape_down = true;
    w.frames(1);
    EXPECT_FALSE(w.ads.showing());
    EXPECT_FALSE(w.app->quit_requested()) << "the Escape that closed the card must not reach the game";
    EXPECT_EQ(w.app->scene_loads(), loads);
    w.frames(2);
    EXPECT_GT(w.scene().game_time(), game_time) << "the run goes on once the card is closed";
}

// The game's hook counts the device's runs in its settings; the service reports no ad loaded
// while the caps hold, so the hook's show puts nothing up.
TEST(InterstitialPause, NoAdInADevicesFirstRunsThenOnePerScoringRuns) {
    AdWorld w(AdPacing{3, 2, 0});
    std::vector<int> shown;
    const std::int32_t scores[] = {1, 2, 0, 4, 0, 1, 3, 5};
    for (int run = 1; run <= 8; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        if (w.end_run(scores[run - 1])) {
            shown.push_back(run);
            w.close_card();
        }
        EXPECT_EQ(w.app->device_settings().get(AdMob::kRunsKey, 0), run);
    }
    // Run 4 is the first past the device's first three; then two more scoring runs (6, 7).
    EXPECT_EQ(shown, (std::vector<int>{4, 7}));
}

TEST(InterstitialPause, WaysToCloseTheCard) {
    struct Case {
        const char* name;
        float wait;  // seconds of real time after the show
        bool closes;
        std::function<void(const InterstitialService&, InputState&)> act;
    };
    auto press_at_close = [](int w, int h) {
        return [w, h](const InterstitialService& ads, InputState& in) {
            const ScreenRect c = card_layout(w, h).close;
            EXPECT_TRUE(card_takes_press(ads, {c.x + c.w / 2, c.y + c.h / 2}, w, h, in));
        };
    };
    const Case cases[] = {
        {"Escape / Back", 2, true, [](const InterstitialService&, InputState& in) { in.escape_down = true; }},
        {"close button, desktop", 2, true, press_at_close(1280, 720)},
        {"close button, phone", 2, true, press_at_close(844, 390)},
        {"close button before it is up", 1, false, press_at_close(1280, 720)},
        {"press on the card body", 2, false,
         [](const InterstitialService& ads, InputState& in) {
             EXPECT_TRUE(card_takes_press(ads, {640, 360}, 1280, 720, in));  // taken, not passed on
         }},
        {"Enter / controller A", 2, true,
         [](const InterstitialService& ads, InputState& in) { card_takes_keys(ads, {"confirm"}, in); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdWorld w;
        w.lose_a_scored_run();
        ASSERT_TRUE(w.ads.showing());
        w.frames(static_cast<int>(c.wait * 60));
        c.act(w.ads, w.input);
        w.frames(1);
        EXPECT_EQ(w.ads.showing(), !c.closes);
    }
}

TEST(InterstitialPause, AutopilotClosesTheCardLikeAPlayer) {
    AdWorld w;
    w.lose_a_scored_run();
    Autopilot pilot;
    int frames = 0;
    for (; w.ads.showing() && frames < 600; ++frames) {
        pilot.drive(w.scene(), static_cast<std::uint64_t>(frames), w.input);
        w.frames(1);
    }
    EXPECT_FALSE(w.ads.showing());
    EXPECT_NEAR(frames / 60.0, 1.5, 0.05);
}

// The app's pause: asked for by the player or the window, the first reason standing, ended by a
// resume or a new scene; the card's is the card showing, and nothing else can be asked for.
TEST(AppPause, ReasonsAndWhatEndsThem) {
    TestWorld w;
    EXPECT_FALSE(w.app->paused());
    w.app->request_pause(PauseReason::Player);
    w.app->request_pause(PauseReason::Focus);
    EXPECT_EQ(w.app->pause_reason(), PauseReason::Player);
    w.app->request_resume();
    EXPECT_EQ(w.app->pause_reason(), PauseReason::None);
    w.app->request_pause(PauseReason::Focus);
    w.app->adopt_scene(w.app->make_empty_scene("next", 1));
    EXPECT_FALSE(w.app->paused()) << "a new scene starts running";
    // A hold (a screen waiting for the player's choice) is ended by a scene load, which also
    // starts the new scene at full speed whatever the old one's clock was doing.
    w.app->request_pause(PauseReason::Hold);
    EXPECT_EQ(w.app->pause_reason(), PauseReason::Hold);
    w.app->set_time_scale(0);
    w.app->adopt_scene(w.app->make_empty_scene("again", 1));
    EXPECT_FALSE(w.app->paused());
    EXPECT_EQ(w.app->time_scale(), 1.0f);
    EXPECT_THROW(w.app->request_pause(PauseReason::Card), std::invalid_argument);
    EXPECT_THROW(w.app->request_pause(PauseReason::None), std::invalid_argument);

    AdWorld a;
    a.lose_a_scored_run();
    ASSERT_TRUE(a.ads.showing());
    EXPECT_EQ(a.app->pause_reason(), PauseReason::Card);
    a.app->request_pause(PauseReason::Focus);
    EXPECT_EQ(a.app->pause_reason(), PauseReason::Card) << "the card already stops the game";
    a.frames(100);
    a.input.escape_down = true;
    a.frames(1);
    ASSERT_FALSE(a.ads.showing());
    EXPECT_FALSE(a.app->paused()) << "the game runs on once the card is closed";
}
