// What a player sees between the hits, as screenshots of the shipped scenes at desktop and
// phone sizes: the interstitial card, banners and cards of the run, the HUD gauges, the pause
// overlay, the first-run hint, the shop and the duel.
#include "camera/hit_shake.hpp"
#include "combat/slow_mo.hpp"
#include "feel_screens_support.hpp"
#include "fighters/stats.hpp"
#include "platform/device/card_layout.hpp"
#include "platform/services/rendering.hpp"
#include "run/admob.hpp"
#include "run/manager.hpp"
#include "ui/shop_offer_ui.hpp"

using namespace ragbrawl;

// Plays the shipped scenes frame by frame and checks what reaches the player, both as state in the
// scene (active objects, label texts, sprites) and as coloured pixels in frames painted offscreen.
// A test mostly sets a cause by hand, such as a fighter's hp at 0 or a tapped path, runs frames
// until the game reacts, then asserts. Taps and key presses last one frame because frames() clears
// them, while sticks and held flags stay until a test resets them. Areas for pixel counts are
// fractions of the screen, so one check serves both sizes.
TEST(FeelScreens, InterstitialShowsAHousePromotionAndItsCloseButtonAfterTheDelay) {
    for (const ScreenSize size : kScreens) {
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
        ShippedScene s;
        s.frames(2);
        // With ad pacing uncapped, a run that scored earns an interstitial. Hp 0 ends that run,
        // and the tap on Retry is the break in which the ad comes up.
        s.at("total").get<Manager>()->score = 2;
        s.at("player").get<Stats>()->hp = 0;
        ASSERT_TRUE(s.until([&] { return s.scene().find_path("game_over/retry")->active(); }, 1));
        s.input.taps = {"game_over/retry"};
        s.frames(1);
        ASSERT_TRUE(s.ads.showing());
        const CardLayout l = card_layout(size.w, size.h);
        // Reads one pixel a fifth of the way in from the close button's left edge, at half its
        // height: for a button 100 wide at x 1000 that is x 1020.
        auto close_px = [&](const Shot& shot) {
            return shot.px(static_cast<int>(l.close.x + l.close.w * 0.2f),
                           static_cast<int>(l.close.y + l.close.h * 0.5f));
        };
        const Shot early = s.shoot(size.w, size.h, "card_early");
        EXPECT_FALSE(is_white(close_px(early))) << "no close button before the delay";
        // The close button is due after 1.5 s, which is 90 frames; 1.6 s runs 96, so it must be up
        // by then.
        s.seconds(1.6f);
        const Shot shot = s.shoot(size.w, size.h, "card");
        EXPECT_TRUE(is_white(close_px(shot))) << "the close button is up";
        // The shop promotion's gold bag and coins fill its picture.
        auto gold = [](Rgb c) { return c.r > 200 && c.g > 150 && c.b < 110; };
        // The layout is in pixels and count() takes fractions, hence the division by the screen
        // size. The gold must cover more than half a percent of the screen: 1280 x 720 / 200 =
        // 4608 pixels.
        const float ax0 = l.art.x / size.w, ay0 = l.art.y / size.h;
        EXPECT_GT(shot.count(ax0, ay0, ax0 + l.art.w / size.w, ay0 + l.art.h / size.h, gold), size.w * size.h / 200);
    }
}

namespace {
// Width of a UI object's rectangle on a screen, in pixels.
float width_of(ShippedScene& s, const std::string& path, int w = 1280, int h = 720) {
    // Taken from the layout, so no painted frame is needed. An unknown path throws in at().
    return s.at(path).get<UIRect>()->screen_rect(w, h).w;
}
// A path that finds nothing counts as not active, where at() would throw.
bool active(ShippedScene& s, const std::string& path) {
    GameObject* o = s.scene().find_path(path);
    return o && o->active();
}
}  // namespace

TEST(FeelScreens, HudBarsMeasureHpAndStaminaAndWarnWhenStaminaRunsLow) {
    ShippedScene s;
    // With the bot off, no opponent wears down the hp that is set by hand below.
    s.at("bot").set_active(false);
    s.frames(2);
    const Color32 stamina_colour = s.at("hud/stamina/bar").get<Image>()->color;
    // Both bars start full, so this one width is the yardstick for the fractions checked further
    // down.
    const float full = width_of(s, "hud/hp/bar");
    EXPECT_NEAR(width_of(s, "hud/stamina/bar"), full, 0.5f);
    Stats& p = *s.at("player").get<Stats>();
    p.hp = p.hpFull * 0.25f;
    s.frames(1);
    EXPECT_NEAR(width_of(s, "hud/hp/bar"), full * 0.25f, 0.5f);
    EXPECT_FALSE(active(s, "hud/stamina_warning"));
    // Full-speed steering empties stamina in about three seconds; the warning comes up on the way.
    s.input.joystick[0] = {0.7071f, 0.7071f};
    s.input.fire1_held[0] = true;
    float warned_at = -1;
    // Runs at most 240 frames, four seconds, and stops at the one that brings the warning. Its
    // index over 60 is the time in seconds, so frame 90 gives 1.5. The start value -1 means it
    // never came; a warning already up in frame 0 fails the check too.
    for (int f = 0; f < 240 && warned_at < 0; ++f) {
        s.frames(1);
        if (active(s, "hud/stamina_warning")) warned_at = static_cast<float>(f) / 60.0f;
    }
    ASSERT_GT(warned_at, 0) << "no low-stamina warning while steering";
    EXPECT_LT(p.stamina / p.stamina_Full, 0.35f);
    // The expected width has a floor of zero, so stamina driven below zero still asks for an empty
    // bar and not a negative one.
    EXPECT_NEAR(width_of(s, "hud/stamina/bar"), full * std::max(0.0f, p.stamina / p.stamina_Full), 1.0f);
    for (const ScreenSize size : kScreens) {
        const Shot shot = s.shoot(size.w, size.h, "hud_low");
        // The warning label is a red capsule under the stamina readout.
        auto red = [](Rgb c) { return c.r > 120 && c.g < 60 && c.b < 50; };
        EXPECT_GT(shot.count(0.02f, 0.2f, 0.24f, 0.28f, red), 50);
    }
    // frames() keeps stick and held flags, so the steering goes on until the input is reset here.
    s.input = {};
    const std::uint64_t loads = s.app->scene_loads();
    s.seconds(1);  // resting refills it
    // p points into the scene loaded at the start, so the checks after this make sense only while
    // no reload has happened. A reload would also refill stamina without any resting.
    ASSERT_EQ(s.app->scene_loads(), loads) << "the run ended while resting";
    EXPECT_GT(p.stamina / p.stamina_Full, 0.35f);
    EXPECT_FALSE(active(s, "hud/stamina_warning"));

    // A dead player's gauges warn no more: nothing pulses behind the game-over card.
    p.stamina = p.stamina_Full * 0.1f;
    s.frames(1);
    ASSERT_TRUE(active(s, "hud/stamina_warning"));
    p.hp = 0;
    ASSERT_TRUE(s.until([&] { return active(s, "game_over/panel"); }, 1));
    // Ten frames in a row are checked, since a pulse could show in some frames and not in others.
    // The bar must also be back at the colour read at the start, not stuck at a tint from the
    // middle of a pulse.
    for (int f = 0; f < 10; ++f) {
        s.frames(1);
        EXPECT_FALSE(active(s, "hud/stamina_warning"));
        EXPECT_EQ(s.at("hud/stamina/bar").get<Image>()->color, stamina_colour) << "frame " << f;
    }
}

TEST(FeelScreens, KillShowsAKoBannerThatFades) {
    ShippedScene s;
    s.app->device_settings().set("runs", 2);  // past the calm first runs: the scene's bot fights
    // The constructor loaded scene 0 before the run count was set, so the scene is loaded again to
    // start with the new count.
    s.load(0);
    s.frames(2);
    s.at("bot").get<Stats>()->hp = 0;
    s.frames(2);
    // This reference is used to the end of the test, which therefore relies on no reload in
    // between.
    const Text& title = *s.at("ko/title").get<Text>();
    EXPECT_EQ(title.text, "K.O.!");
    EXPECT_EQ(s.at("ko/points").get<Text>()->text, "+1");
    s.seconds(0.3f);
    EXPECT_EQ(title.color.a, 255);
    for (const ScreenSize size : kScreens) {
        const Shot shot = s.shoot(size.w, size.h, "ko");
        auto gold = [](Rgb c) { return c.r > 220 && c.g > 170 && c.b < 110; };
        EXPECT_GT(shot.count(0.3f, 0.15f, 0.7f, 0.4f, gold), 300) << "the banner is readable";
    }
    // A pause holds the banner as it is.
    s.input.space_down = true;
    s.frames(1);
    ASSERT_EQ(s.app->time_scale(), 0.0f);
    // Two seconds would be enough to finish the fade in play, as the 1.5 s after the resume show.
    // An alpha still at 255 means the banner follows the game's clock and not the count of frames.
    s.seconds(2);
    EXPECT_EQ(title.color.a, 255) << "the banner faded during the pause";
    s.input.taps = {"pause/panel/card/resume"};
    s.frames(1);
    ASSERT_GT(s.app->time_scale(), 0.0f);
    s.seconds(1.5f);
    EXPECT_EQ(title.color.a, 0);

    // A streak ends with its banner: the next kill is a first again; one while it is up counts on.
    Manager& m = *s.at("total").get<Manager>();
    // Score_Plus alone raises the banner, with no fighter dying. The earlier banner has faded to
    // alpha 0, so this point opens a new streak; the next one comes 0.5 s later, meets a banner
    // still up and turns it into x2.
    m.Score_Plus(1);
    s.frames(1);
    EXPECT_EQ(title.text, "K.O.!");
    s.seconds(0.5f);
    m.Score_Plus(1);
    s.frames(1);
    EXPECT_EQ(title.text, "K.O. x2");
}

TEST(FeelScreens, GameOverCardShowsTheRunBeforeTheReload) {
    struct Case {
        const char* name;
        std::int32_t best_before, score, coins_earned;
        bool new_best;
    };
    // A record must be strictly higher than the old best: 5 beats 3, falls short of 9, and against
    // 5 is no record. The card's best line shows the larger figure, so 5, 9 and 5.
    for (const Case c : {Case{"record run", 3, 5, 7, true}, Case{"short of the best", 9, 5, 0, false},
                         Case{"equal is no record", 5, 5, 2, false}}) {
        SCOPED_TRACE(c.name);
        ShippedScene s;
        s.prefs->set_int("score_Best", c.best_before);
        s.prefs->set_int("coins", 40);
        // The stored best and coins go in before this reload, so that the run under test starts
        // from them.
        s.load(0);
        s.at("bot").set_active(false);
        s.frames(2);
        Manager& m = *s.at("total").get<Manager>();
        EXPECT_FALSE(active(s, "game_over/panel"));
        m.Score_Plus(c.score);
        m.Coins_Plus(c.coins_earned);
        s.at("player").get<Stats>()->hp = 0;
        ASSERT_TRUE(s.until([&] { return active(s, "game_over/panel"); }, 1));
        EXPECT_EQ(s.at("game_over/panel/card/score").get<Text>()->text, "Score " + std::to_string(c.score));
        EXPECT_EQ(s.at("game_over/panel/card/best").get<Text>()->text,
                  "Best " + std::to_string(std::max(c.score, c.best_before)));
        EXPECT_EQ(s.at("game_over/panel/card/coins").get<Text>()->text, "Coins +" + std::to_string(c.coins_earned));
        EXPECT_EQ(active(s, "game_over/panel/card/record"), c.new_best);
        // The interstitial the run earned waits for the break after the card.
        EXPECT_FALSE(s.ads.showing());
        // Only the record case has a badge to look for, so the other two stop before the
        // screenshots.
        if (!c.new_best) continue;
        for (const ScreenSize size : kScreens) {
            const Shot shot = s.shoot(size.w, size.h, "game_over");
            auto gold = [](Rgb c) { return c.r > 230 && c.g > 170 && c.b < 90; };  // the NEW BEST badge
            EXPECT_GT(shot.count(0.35f, 0.55f, 0.65f, 0.8f, gold), 300);
        }
    }
}

TEST(FeelScreens, GameOverCardComesAfterTheKillingBlowAndHoldsTheGame) {
    ShippedScene s;
    s.prefs->set_int("player_0_Stats_HP", 2);       // next +1 hp: 6 coins
    s.prefs->set_int("player_0_Stats_Stamina", 1);  // next +1 stamina: 5 coins
    s.load(0);
    s.at("bot").set_active(false);
    s.frames(2);
    s.at("player").get<Stats>()->hp = 0;
    // The card is due between 0.5 s and about 1.1 s after the death: it must still be hidden here,
    // and the wait below grants 0.6 s more.
    s.seconds(0.5f);
    EXPECT_FALSE(active(s, "game_over/panel")) << "the K.O. beat plays first";
    EXPECT_FALSE(active(s, "game_over/retry"));
    EXPECT_FALSE(s.app->paused());
    ASSERT_TRUE(s.until([&] { return active(s, "game_over/panel"); }, 0.6f));
    EXPECT_TRUE(active(s, "game_over/retry"));
    EXPECT_TRUE(active(s, "game_over/shop"));
    // Of the two prices set up above, the card names the lower one: 5 coins for stamina against 6
    // for hp.
    EXPECT_EQ(s.at("game_over/panel/card/next").get<Text>()->text, "Next upgrade +1 stamina: 5 coins");
    EXPECT_EQ(s.app->pause_reason(), PauseReason::Hold);
    s.frames(1);  // the scene's clock takes the hold up
    const std::uint64_t loads = s.app->scene_loads();
    // Read after the extra frame, when the clock already stands still. That is why it can be
    // compared for exact equality three seconds later.
    const double game_time = s.scene().game_time();
    // Neither time, the pause key nor Escape's other use moves the game on under the card.
    s.input.space_down = true;
    s.seconds(3);
    EXPECT_EQ(s.app->scene_loads(), loads) << "the card holds the reload";
    EXPECT_EQ(s.scene().game_time(), game_time);
    EXPECT_EQ(s.app->pause_reason(), PauseReason::Hold);
    EXPECT_FALSE(active(s, "pause/panel")) << "the pause overlay stays off the card";
    for (const ScreenSize size : kScreens) {
        const Shot shot = s.shoot(size.w, size.h, "game_over_buttons");
        auto green = [](Rgb c) { return c.g > 170 && c.r < 120 && c.b < 140; };  // Retry
        auto gold = [](Rgb c) { return c.r > 230 && c.g > 150 && c.b < 80; };    // Shop
        // Each button has to cover more than 1/400 of the screen in its colour: 2304 pixels at
        // 1280 x 720 and 822 at 844 x 390.
        EXPECT_GT(shot.count(0.3f, 0.72f, 0.5f, 0.9f, green), size.w * size.h / 400);
        EXPECT_GT(shot.count(0.5f, 0.72f, 0.7f, 0.9f, gold), size.w * size.h / 400);
    }
}

TEST(FeelScreens, GameOverCardLeadsToTheNextRunOrTheShop) {
    struct Case {
        const char* name;
        bool held_from_the_fight;  // a finger still down, steering, when the player dies
        std::function<void(InputState&)> act;
        int scene;  // build index afterwards; -1: the card stays
    };
    const Case cases[] = {
        {"Retry", false, [](InputState& in) { in.taps = {"game_over/retry"}; }, 0},
        {"Shop", false, [](InputState& in) { in.taps = {"game_over/shop"}; }, 1},
        {"a drag", false,
         [](InputState& in) {
             // A pull of 0.8 made once the card is up starts the next run just as Retry does. The
             // pull of 0.2 in the case after it is too weak to count as a choice.
             in.fire1_held[0] = true;
             in.joystick[0] = {0.8f, 0};
         },
         0},
        {"a press without a pull", false,
         [](InputState& in) {
             in.fire1_held[0] = true;
             in.joystick[0] = {0.2f, 0};
         },
         -1},
        {"a finger held from the fight", true,
         [](InputState& in) {
             // As strong a pull as a drag, but this finger was already down when the player died.
             // It is no new choice, so steering through the killing blow must not skip the card.
             in.fire1_held[0] = true;
             in.joystick[0] = {1, 0};
         },
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShippedScene s;
        s.at("bot").set_active(false);
        s.frames(2);
        // A score other than 0 makes the fresh run visible: after Retry the Manager has to read 0
        // again.
        s.at("total").get<Manager>()->score = 4;
        // Pressed before the death and never let go, so the card comes up under an unbroken pull.
        if (c.held_from_the_fight) {
            s.input.fire1_held[0] = true;
            s.input.joystick[0] = {1, 0};
        }
        s.at("player").get<Stats>()->hp = 0;
        ASSERT_TRUE(s.until([&] { return active(s, "game_over/panel"); }, 1));
        const std::uint64_t loads = s.app->scene_loads();
        c.act(s.input);
        // Three frames are more than one reload needs, which gives a second, unwanted one the
        // chance to show in the count. A tap is gone after the first frame, while a drag stays
        // held through all three.
        s.frames(3);
        if (c.scene < 0) {
            EXPECT_EQ(s.app->scene_loads(), loads);
            EXPECT_TRUE(active(s, "game_over/panel"));
            continue;
        }
        EXPECT_EQ(s.app->scene_loads(), loads + 1) << "at once, and only once";
        EXPECT_EQ(s.app->active_build_index(), c.scene);
        if (c.scene == 0) {
            EXPECT_EQ(s.at("total").get<Manager>()->score, 0) << "a fresh run";
            EXPECT_FALSE(active(s, "game_over/panel"));
        }
        // The card's hold must not pass into the next scene, where it would keep the game standing
        // still.
        EXPECT_NE(s.app->pause_reason(), PauseReason::Hold);
    }
}

// A full disk at game over: the card claims no more than the score line, which shows what the
// store holds, and both catch up once the saves land before the reload.
TEST(FeelScreens, GameOverCardShowsTheSavedFiguresWhileASaveIsPending) {
    MemoryArea area;
    // The area is declared before the scene and so outlives it, which matters because the scene's
    // preferences are kept in it.
    ShippedScene s(0, 1, &area);
    s.prefs->set_int("score_Best", 3);
    s.prefs->set_int("coins", 40);
    // With a retry interval of zero a refused save can be tried again without a wait, so the
    // recovery further down fits into half a second.
    s.prefs->set_retry_interval(std::chrono::milliseconds(0));
    s.load(0);
    s.at("bot").set_active(false);
    s.frames(2);
    Manager& m = *s.at("total").get<Manager>();
    const auto card = [&](const char* part) {
        return s.at(std::string("game_over/panel/card/") + part).get<Text>()->text;
    };

    // Refusal begins after best 3 and coins 40 were stored, so these remain the saved figures. The
    // run then makes 5 points and 1 coin, yet the card may say no more than Best 3 and Coins +0.
    area.refuse_writes = "the disk is full";
    m.Score_Plus(5);
    m.Coins_Plus(1);
    s.at("player").get<Stats>()->hp = 0;
    ASSERT_TRUE(s.until([&] { return active(s, "game_over/panel"); }, 1));
    ASSERT_TRUE(s.prefs->unsaved("coins"));
    EXPECT_EQ(m.score_UI_Text->text, "5/3/40");
    EXPECT_EQ(card("score"), "Score 5");
    EXPECT_EQ(card("best"), "Best 3");
    EXPECT_EQ(card("coins"), "Coins +0");
    EXPECT_FALSE(active(s, "game_over/panel/card/record")) << "a record that is not saved yet";

    // The saves land while the card holds the game; it catches up without waiting for a choice.
    area.refuse_writes.clear();
    s.seconds(0.5f);
    EXPECT_FALSE(s.ads.showing()) << "the interstitial the run earned waits for the next run";
    ASSERT_FALSE(s.prefs->unsaved());
    ASSERT_TRUE(active(s, "game_over/panel"));
    EXPECT_EQ(m.score_UI_Text->text, "5/3/41");
    EXPECT_EQ(card("best"), "Best 5");
    EXPECT_EQ(card("coins"), "Coins +1");
    EXPECT_TRUE(active(s, "game_over/panel/card/record"));
}

TEST(FeelScreens, FirstRunHintShowsUntilThePlayerFirstSteersAndNeverAgain) {
    ShippedScene s;
    s.at("bot").set_active(false);
    s.seconds(2);
    ASSERT_TRUE(active(s, "first_hint/panel"));
    for (const ScreenSize size : kScreens) {
        const Shot shot = s.shoot(size.w, size.h, "first_hint");
        EXPECT_GT(shot.count(0.25f, 0.75f, 0.75f, 0.97f, is_white), 500) << "the hint text is up";
    }
    s.input.fire1_held[0] = true;  // holding without a deflection is not steering yet
    s.frames(10);
    EXPECT_TRUE(active(s, "first_hint/panel"));
    s.input.joystick[0] = {1, 0};
    s.frames(3);
    EXPECT_FALSE(active(s, "first_hint/panel"));
    // The flag is a device setting and outlasts the reload below, unlike the scene's own objects.
    EXPECT_EQ(s.app->device_settings().get("hint_steer_seen", 0), 1);
    s.input = {};  // the next run starts with nobody steering: only the saved flag keeps it away
    s.load(0);
    s.frames(2);
    EXPECT_FALSE(active(s, "first_hint/panel")) << "a one-time hint";
}

namespace {
// Taps a UI button the way the input mapper does: by its object path, in the next frame.
void tap(ShippedScene& s, const std::string& path) {
    // Assigning replaces any taps still waiting, and the one frame that follows hands this tap on
    // and clears it, so one call is one press.
    s.input.taps = {path};
    s.frames(1);
}
Vec2 centre_of(ShippedScene& s, const std::string& path, int w, int h) {
    // The result is in pixels of the given screen size, the form button_at takes for a mouse or
    // touch position.
    const ScreenRect r = s.at(path).get<UIRect>()->screen_rect(w, h);
    return {r.x + r.w / 2, r.y + r.h / 2};
}
}  // namespace

TEST(FeelScreens, PauseShowsAnOverlayWithResumeSoundVolumeAndWhatEscapeDoes) {
    ShippedScene s;
    s.at("bot").set_active(false);
    s.frames(2);
    EXPECT_FALSE(active(s, "pause/panel"));
    s.input.space_down = true;
    s.frames(1);
    ASSERT_EQ(s.app->time_scale(), 0.0f);
    ASSERT_TRUE(active(s, "pause/panel"));
    EXPECT_EQ(s.at("pause/panel/card/escape").get<Text>()->text, "Esc / Back: quit the game");
    for (const ScreenSize size : kScreens) {
        const Shot shot = s.shoot(size.w, size.h, "pause");
        // Everything under the overlay is dimmed, the HUD's white text too.
        EXPECT_EQ(shot.count(0.0f, 0.0f, 0.2f, 0.1f, is_white), 0) << "the hp readout shows through";
        auto green = [](Rgb c) { return c.g > 180 && c.r < 120 && c.b < 150; };  // the resume button
        EXPECT_GT(shot.count(0.35f, 0.2f, 0.65f, 0.45f, green), 400);
        // Mouse and touch land on the overlay's buttons, above the menu under it.
        for (const char* b : {"pause/panel/card/resume", "pause/panel/card/sound", "pause/panel/card/volume/up",
                              "pause/panel/card/volume/slider/step_4"}) {
            // The panel behind the card is a button as well, as the tap at (5, 5) shows. The
            // smaller button on top has to win, or each press would resume the game.
            Button* hit = button_at(s.scene(), centre_of(s, b, size.w, size.h), size.w, size.h);
            ASSERT_NE(hit, nullptr) << b;
            EXPECT_EQ(hit->object().path(), b);
        }
        EXPECT_EQ(button_at(s.scene(), {5, 5}, size.w, size.h)->object().path(), "pause/panel")
            << "a tap beside the card lands on the backdrop, which resumes";
    }
    // Keyboards and controllers reach them by their keys.
    for (const auto& [key, path] : {std::pair{"confirm", "pause/panel/card/resume"},
                                    {"sound", "pause/panel/card/sound"},
                                    {"volume_down", "pause/panel/card/volume/down"},
                                    {"volume_up", "pause/panel/card/volume/up"}}) {
        // The lookup goes by key name and needs no position. It finds these buttons only while the
        // overlay is up; after the resume below, the same call for sound returns null.
        Button* b = button_for_key(s.scene(), key);
        ASSERT_NE(b, nullptr) << key;
        EXPECT_EQ(b->object().path(), path);
    }

    // Sound: the menu's rule, saved under the game's key.
    tap(s, "pause/panel/card/sound");
    // The stored number is 1 when the sound is off and 0 when it is on, so a key that was never
    // written means sound on.
    EXPECT_EQ(s.prefs->get_int("soundOnOff"), 1);
    EXPECT_EQ(s.app->listener_volume(), 0.0f);
    EXPECT_EQ(s.at("pause/panel/card/sound/label").get<Text>()->text, "Sound off");
    EXPECT_EQ(s.at("menu/sound/icon").get<Image>()->sprite, "icon_sound_off") << "the menu button agrees";
    tap(s, "pause/panel/card/sound");
    EXPECT_EQ(s.prefs->get_int("soundOnOff"), 0);
    EXPECT_EQ(s.app->listener_volume(), 1.0f);

    // Volume: a notch of the slider, then - and +; a device setting, not a game key.
    tap(s, "pause/panel/card/volume/slider/step_4");
    // The notch step_4 sets 0.4, and one tap on the minus button takes off a tenth, which leaves
    // 0.3.
    EXPECT_FLOAT_EQ(s.app->master_volume(), 0.4f);
    EXPECT_FLOAT_EQ(s.audio.listener_volume, 0.4f) << "the master volume scales what the game sets";
    tap(s, "pause/panel/card/volume/down");
    EXPECT_FLOAT_EQ(s.app->master_volume(), 0.3f);
    EXPECT_EQ(s.at("pause/panel/card/volume/label").get<Text>()->text, "Volume 30 %");
    EXPECT_NEAR(width_of(s, "pause/panel/card/volume/slider/fill"),
                0.3f * width_of(s, "pause/panel/card/volume/slider/track"), 0.5f);
    // Seven taps lead from 0.3 to 1.0. The other five must change nothing, which shows that the
    // volume stops at full.
    for (int i = 0; i < 12; ++i) tap(s, "pause/panel/card/volume/up");
    EXPECT_FLOAT_EQ(s.app->master_volume(), 1.0f);
    EXPECT_DOUBLE_EQ(s.app->device_settings().get("volume", -1), 1.0);
    // At volume 1.0 a copy in the game's preferences would read 1, so the 0 shows that there is
    // none.
    EXPECT_EQ(s.prefs->get_int("volume"), 0) << "kept apart from the game's keys";

    // A tap on the card between its buttons stays; resume brings the game back.
    tap(s, "pause/panel/card");
    EXPECT_EQ(s.app->time_scale(), 0.0f);
    tap(s, "pause/panel/card/resume");
    // The game's clock runs again within the frame of the tap; the panel gets one more frame to go
    // away.
    EXPECT_EQ(s.app->time_scale(), 1.0f);
    s.frames(1);
    EXPECT_FALSE(active(s, "pause/panel"));
    EXPECT_EQ(button_for_key(s.scene(), "sound"), nullptr) << "keys do nothing while the overlay is down";
    // The backdrop resumes too.
    s.input.space_down = true;
    s.frames(1);
    tap(s, "pause/panel");
    EXPECT_EQ(s.app->time_scale(), 1.0f);
}

TEST(FeelScreens, ProfileOverlaySitsClearOfTheHud) {
    ShippedScene s;
    s.frames(2);
    for (const ScreenSize size : kScreens) {
        DrawList list;
        // The list is collected here and not through shoot(), because the overlay text has to be
        // added to it before the frame is presented.
        collect_draw_list(s.scene(), 1, size.w, size.h, list);
        list.overlay = "fps 60.0  steps/frame 1.0\ninput 1.0 us   fixed hooks 2.0 us\ncontacts 1.0 us   render 3.0 us";
        Shot shot;
        shot.w = size.w;
        shot.h = size.h;
        shot.video = std::make_unique<OffscreenVideo>(size.w, size.h);
        shot.video->present(list);
        // The hp readout (top-left) and the score line (top-centre) stay readable.
        EXPECT_GT(shot.count(0.0f, 0.0f, 0.25f, 0.12f, is_white), 100);
        EXPECT_GT(shot.count(0.4f, 0.0f, 0.6f, 0.12f, is_white), 100);
        // The overlay's light mono text is at the bottom-left.
        auto mono = [](Rgb c) { return c.r > 200 && c.g > 215 && c.b > 200; };
        EXPECT_GT(shot.count(0.0f, 0.75f, 0.5f, 1.0f, mono), 100);
    }
}

TEST(FeelScreens, ShopShowsEachBonusAndAButtonTheCoinsDoNotCoverAsDisabledAndSilent) {
    ShippedScene s;
    // Four coins fall short of the 6 that the next hp level costs, while the first stamina level
    // is free. One screen thus shows a refused offer beside an open one.
    s.prefs->set_int("coins", 4);
    s.prefs->set_int("player_0_Stats_HP", 2);  // the next hp level costs 6
    s.load(1);
    s.frames(2);
    EXPECT_EQ(s.at("board/hp_bonus").get<Text>()->text, "Bonus now +2 hp");
    EXPECT_EQ(s.at("board/stamina_bonus").get<Text>()->text, "Bonus now +0 stamina");
    EXPECT_EQ(s.at("board/hp_text").get<Text>()->text, "hp +1  Price 6") << "the board's own label stays";
    for (const ScreenSize size : kScreens) {
        const Shot shot = s.shoot(size.w, size.h, "shop");
        const Vec2 hp = centre_of(s, "board/hp_buy", size.w, size.h),
                   st = centre_of(s, "board/stamina_buy", size.w, size.h);
        // Going 0.38 of the width left from the centre ends 12 % inside the left edge: on a button
        // 100 pixels wide, the pixel 12 from the edge, at half height.
        const float edge = s.at("board/hp_buy").get<UIRect>()->screen_rect(size.w, size.h).w * 0.38f;
        const Rgb off = shot.px(static_cast<int>(hp.x - edge), static_cast<int>(hp.y));
        const Rgb on = shot.px(static_cast<int>(st.x - edge), static_cast<int>(st.y));
        // In a grey the three channels lie close together, so the two differences must add up to
        // less than 40. The green of the open button has g more than 60 above r.
        EXPECT_LT(std::abs(off.r - off.g) + std::abs(off.g - off.b), 40) << "the hp button is grey";
        EXPECT_GT(on.g, on.r + 60) << "the stamina button keeps its green";
    }
    // The recorder lists the sounds played, so its length tells whether a tap was accepted:
    // unchanged after the refused one, one more after stamina, two more once hp is bought as well.
    const std::size_t clicks = s.audio.plays.size();
    tap(s, "board/hp_buy");
    EXPECT_EQ(s.audio.plays.size(), clicks) << "a tap the coins do not cover plays no sound";
    EXPECT_EQ(s.prefs->get_int("player_0_Stats_HP"), 2);
    tap(s, "board/stamina_buy");  // level 0 is free
    ASSERT_EQ(s.audio.plays.size(), clicks + 1);
    EXPECT_EQ(s.prefs->get_int("player_0_Stats_Stamina"), 1);
    s.frames(1);
    EXPECT_EQ(s.at("board/stamina_bonus").get<Text>()->text, "Bonus now +1 stamina");
    // Exactly the price, as if earned elsewhere; the shop's Manager has its own copy.
    s.prefs->set_int("coins", 6);
    s.at("total").get<Manager>()->coins = 6;
    s.frames(1);
    // Coins equal to the price are enough: 6 against 6 is affordable, and the purchase leaves 0.
    EXPECT_TRUE(s.at("board/hp_bonus").get<Shop_Offer_UI>()->affordable());
    tap(s, "board/hp_buy");
    EXPECT_EQ(s.audio.plays.size(), clicks + 2);
    EXPECT_EQ(s.prefs->get_int("player_0_Stats_HP"), 3);
    EXPECT_EQ(s.prefs->get_int("coins"), 0);
}

TEST(FeelScreens, DuelShowsWhoWonEachRoundAndARunningScore) {
    ShippedScene s;
    s.load(2);
    s.frames(2);
    auto banner = [&] { return s.at("hud/round_banner").get<Text>()->text; };
    auto score = [&] { return s.at("hud/rounds").get<Text>()->text; };
    EXPECT_EQ(banner(), "ROUND 1");
    EXPECT_EQ(score(), "Blue 0 : 0 Red");
    // player_0 is Blue and player_1 is Red, so hp 0 for player_1 gives the round to Blue.
    s.at("player_1").get<Stats>()->hp = 0;
    s.frames(2);
    EXPECT_EQ(banner(), "BLUE WINS ROUND 1");
    EXPECT_EQ(score(), "Blue 1 : 0 Red");
    for (const ScreenSize size : kScreens) s.shoot(size.w, size.h, "duel_round");
    const std::uint64_t loads = s.app->scene_loads();
    // The duel reloads itself for the next round within this time, and exactly once. The round
    // number and the score must come through that reload, so they cannot rest on the scene's
    // objects alone.
    s.seconds(1.2f);
    ASSERT_EQ(s.app->scene_loads(), loads + 1) << "the next round";
    s.frames(1);
    EXPECT_EQ(banner(), "ROUND 2");
    EXPECT_EQ(score(), "Blue 1 : 0 Red");
    s.at("player_0").get<Stats>()->hp = 0;
    s.frames(2);
    EXPECT_EQ(banner(), "RED WINS ROUND 2");
    EXPECT_EQ(score(), "Blue 1 : 1 Red");
    s.seconds(1.2f);
    // Both fall before a frame runs, so the game meets the two deaths together. That is a draw:
    // the round counts, but the score stays at 1 : 1.
    s.at("player_0").get<Stats>()->hp = 0;
    s.at("player_1").get<Stats>()->hp = 0;
    s.frames(2);
    EXPECT_EQ(banner(), "DRAW IN ROUND 3");
    EXPECT_EQ(score(), "Blue 1 : 1 Red");
    EXPECT_EQ(s.app->device_settings().get(AdMob::kRunsKey, 0), 3) << "a round is one run, a draw too";
    // Leaving the duel ends the match: the next duel starts from nothing.
    s.load(0);
    // Reloading the duel from within the duel kept the score above. The way through scene 0 is
    // what drops it.
    s.load(2);
    s.frames(1);
    EXPECT_EQ(score(), "Blue 0 : 0 Red");
    EXPECT_EQ(banner(), "ROUND 1");
}

TEST(FeelScreens, DuelIsAMatchToThreeRoundsWithRematchAndBack) {
    // Rematch tapped; Back tapped; online, the players' yes in the inputs, one then both.
    enum class Choice { Rematch, Back, BothAgree };
    for (const Choice choice : {Choice::Rematch, Choice::Back, Choice::BothAgree}) {
        const bool rematch = choice != Choice::Back;
        SCOPED_TRACE(choice == Choice::Rematch ? "Rematch" : choice == Choice::Back ? "Back" : "both agree");
        ShippedScene s;
        s.load(2);
        s.frames(2);
        EXPECT_FALSE(active(s, "hud/score")) << "the fight's score line has no place in the duel";
        // Blue, Red, Blue, Blue: each round's end reloads the duel for the next one until Blue has 3.
        for (const int loser : {1, 0, 1}) {
            // Counted anew in each round, so the wait ends at the first frame that follows exactly
            // one more reload.
            const std::uint64_t loads = s.app->scene_loads();
            s.at(loser == 0 ? "player_0" : "player_1").get<Stats>()->hp = 0;
            ASSERT_TRUE(s.until([&] { return s.app->scene_loads() == loads + 1; }, 1.5f));
            EXPECT_FALSE(active(s, "duel/panel"));
            s.frames(1);
        }
        // Blue leads 2 : 1 at this point, so the fourth round brings the third win and ends the
        // match at 3 : 1, with the match card in place of another reload.
        s.at("player_1").get<Stats>()->hp = 0;
        s.frames(2);
        EXPECT_EQ(s.at("hud/round_banner").get<Text>()->text, "BLUE WINS ROUND 4");
        EXPECT_FALSE(active(s, "duel/panel")) << "the deciding blow plays out first";
        ASSERT_TRUE(s.until([&] { return active(s, "duel/panel"); }, 1));
        EXPECT_TRUE(active(s, "duel/rematch"));
        EXPECT_TRUE(active(s, "duel/back"));
        EXPECT_EQ(s.at("duel/panel/card/winner").get<Text>()->text, "BLUE WINS THE MATCH");
        EXPECT_EQ(s.at("duel/panel/card/score").get<Text>()->text, "3 : 1");
        const std::uint64_t loads = s.app->scene_loads();
        // Twice the 1.5 s that an ordinary round was given for its reload, so one that was merely
        // late would show here.
        s.seconds(3);
        EXPECT_EQ(s.app->scene_loads(), loads) << "no fifth round: the screen holds the reload";
        EXPECT_EQ(s.app->pause_reason(), PauseReason::Hold);
        if (choice == Choice::BothAgree) {
            // frames() does not clear agree as it does taps, so this yes stands for the whole
            // second and still does not suffice alone.
            s.input.agree = {false, true};
            s.seconds(1);
            EXPECT_EQ(s.app->scene_loads(), loads) << "one player's yes waits for the other's";
            s.input.agree = {true, true};
            s.frames(2);
            // Reset by hand for the same reason, or both answers would still stand in the new
            // match.
            s.input.agree = {false, false};
        }
        if (rematch) {
            if (choice == Choice::Rematch) {
                for (const ScreenSize size : kScreens) s.shoot(size.w, size.h, "duel_match");
                s.input.taps = {"duel/rematch"};
                s.frames(2);
            }
            // The tapped rematch and the agreed one meet here and must look the same: one reload,
            // of the duel itself.
            EXPECT_EQ(s.app->scene_loads(), loads + 1);
            EXPECT_EQ(s.app->active_build_index(), 2);
            EXPECT_EQ(s.at("hud/rounds").get<Text>()->text, "Blue 0 : 0 Red") << "a new match";
            EXPECT_EQ(s.at("hud/round_banner").get<Text>()->text, "ROUND 1");
            EXPECT_FALSE(active(s, "duel/panel"));
            EXPECT_FALSE(s.app->paused());
        } else {
            s.input.taps = {"duel/back"};
            s.frames(2);
            EXPECT_EQ(s.app->scene_loads(), loads + 1);
            EXPECT_EQ(s.app->active_build_index(), 0);
            s.load(2);
            s.frames(1);
            EXPECT_EQ(s.at("hud/rounds").get<Text>()->text, "Blue 0 : 0 Red") << "leaving ends the match";
        }
    }
}

TEST(FeelScreens, DuelCameraKeepsBothFightersInView) {
    // Each case steers the two fighters for a while; both torsos must stay inside the view.
    struct Case {
        const char* name;
        Vec2 stick_0, stick_1;
        float seconds;
    };
    for (const Case c : {Case{"standing", {}, {}, 2}, Case{"blue charges red", {1, 0.2f}, {}, 3},
                         Case{"both charge", {1, 0.3f}, {-1, 0.3f}, 1.2f}, Case{"both rise", {0, 1}, {0, 1}, 2.5f}}) {
        SCOPED_TRACE(c.name);
        ShippedScene s;
        s.load(2);
        s.seconds(0.5f);
        s.input.joystick = {c.stick_0, c.stick_1};
        // The held flag follows from the stick: a fighter with a zero stick is not pressing at
        // all. Both stay in force for the whole case.
        s.input.fire1_held = {c.stick_0 != Vec2{}, c.stick_1 != Vec2{}};
        float worst = 0;
        for (int f = 0; f < static_cast<int>(c.seconds * 60); ++f) {
            s.frames(1);
            DrawList list;
            collect_draw_list(s.scene(), 1, 1280, 720, list);
            for (const char* who : {"player_0/torso (0)", "player_1/torso (0)"}) {
                GameObject* t = s.scene().find_path(who);
                if (!t) continue;
                const Vec2 d = t->position().xy() - list.view_center;
                // Distance from the view's centre as a share of the half view, the larger of both
                // axes, kept at its worst over the whole case. The half width is the half height
                // times 16 / 9: with a half height of 9 it is 16, so a torso 8 to the side and 3
                // up gives max(0.5, 0.33) = 0.5.
                worst = std::max(
                    {worst, std::fabs(d.x) / (list.view_half_height * 16 / 9), std::fabs(d.y) / list.view_half_height});
            }
        }
        std::printf("duel %s: worst torso at %.2f of the half view (16:9)\n", c.name, worst);
        // A value of 1 would be the very edge of the picture, so the limit keeps 5 % of the half
        // view as a margin.
        EXPECT_LT(worst, 0.95f);
    }
}

TEST(FeelScreens, BloodAndSparksAreReadableAtPhoneSize) {
    ShippedScene s;
    s.at("bot").set_active(false);
    s.frames(2);
    const Vec2 at = s.at("player/torso (0)").position().xy() + Vec2{0, 1};
    struct Case {
        const char* emitter;
        // A plain function pointer will do, as the colour tests below capture nothing.
        bool (*looks)(Rgb);
        int at_least;  // pixels the burst adds; drops of two or three pixels gave about a quarter
    };
    const Case cases[] = {{"blood_0_ps", [](Rgb c) { return c.r > 130 && c.g < 50 && c.b < 50; }, 250},
                          {"block_0_ps", [](Rgb c) { return c.r > 200 && c.g > 180 && c.b > 90 && c.b < 215; }, 90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.emitter);
        GameObject& e = s.at(c.emitter);
        ParticleSystem& ps = *e.get<ParticleSystem>();
        // Moves the effects on by 0.12 s without running a game frame, paints the scene at phone
        // size and counts matching pixels over the whole picture. It runs before and after the
        // burst in the same way, so the difference leaves out whatever already had that colour.
        auto coloured = [&] {
            DrawList list;
            advance_effects(s.scene(), 1, 0.12f);  // a few frames into the burst
            collect_draw_list(s.scene(), 1, 844, 390, list);
            Shot shot;
            shot.w = 844;
            shot.h = 390;
            shot.video = std::make_unique<OffscreenVideo>(844, 390);
            shot.video->present(list);
            return shot.count(0, 0, 1, 1, c.looks);
        };
        const int before = coloured();
        // What a weapon does at a soft hit or a block of speed 30: 30 drops at the contact point.
        e.set_position({at.x, at.y, e.position().z});
        ps.start_speed_multiplier = 30;
        ps.set_single_burst(30);
        ps.play();
        EXPECT_GT(coloured() - before, c.at_least) << "drops of a few pixels vanish on a phone";
    }
}

TEST(FeelScreens, ScreenShakeMovesOnlyTheDrawnView) {
    // Twin runs of the same seed and input, one with the shake switched off: the simulation,
    // the camera object included, is identical; only the drawn view differs for a moment.
    ShippedScene shaken, still;
    // Both scenes use the same default seed and this amplitude is their one difference, so a gap
    // between the two drawn views comes from the shake.
    still.at("camera").get<Hit_Shake>()->amplitude = 0;
    // Each step goes to both scenes alike. A frame given to just one of them would break the exact
    // comparisons of positions below.
    for (ShippedScene* w : {&shaken, &still}) {
        w->frames(30);
        // Stands for a heavy hit: this call sets off the shake in the scene that still has an
        // amplitude.
        w->at("total").get<Slow_Mo>()->Slow_Mo_Go(90);
        w->frames(6);
    }
    EXPECT_EQ(shaken.at("camera").position(), still.at("camera").position());
    EXPECT_EQ(shaken.at("player/torso (0)").position(), still.at("player/torso (0)").position());
    DrawList a, b;
    collect_draw_list(shaken.scene(), 1, 1280, 720, a);
    collect_draw_list(still.scene(), 1, 1280, 720, b);
    EXPECT_GT((a.view_center - b.view_center).length(), 0.05f);
    EXPECT_EQ(b.view_center, still.at("camera").position().xy()) << "no shake without a heavy hit's strength";
    // A pause freezes the view, shake and all; resumed, the shake plays out what was left of it.
    for (ShippedScene* w : {&shaken, &still}) {
        w->input.space_down = true;
        w->frames(1);
        ASSERT_EQ(w->app->time_scale(), 0.0f);
    }
    DrawList frozen;
    collect_draw_list(shaken.scene(), 1, 1280, 720, frozen);
    // Half a second is longer than the 0.35 s a shake lasts, so one that ran on through the pause
    // would have moved the view away from the frozen one.
    shaken.seconds(0.5f);
    still.seconds(0.5f);
    collect_draw_list(shaken.scene(), 1, 1280, 720, a);
    EXPECT_EQ(a.view_center, frozen.view_center) << "the view shook on during the pause";
    for (ShippedScene* w : {&shaken, &still}) {
        w->input.taps = {"pause/panel/card/resume"};
        // Only a few frames of the shake were played before the pause, so two more leave it
        // unfinished and the views must still differ.
        w->frames(2);
    }
    collect_draw_list(shaken.scene(), 1, 1280, 720, a);
    collect_draw_list(still.scene(), 1, 1280, 720, b);
    EXPECT_GT((a.view_center - b.view_center).length(), 0.01f) << "the pause used up the shake";
    shaken.seconds(0.5f);
    still.seconds(0.5f);
    collect_draw_list(shaken.scene(), 1, 1280, 720, a);
    collect_draw_list(still.scene(), 1, 1280, 720, b);
    // Another half second outlasts what was left of the shake. The views must then match exactly,
    // with no small offset remaining.
    EXPECT_EQ(a.view_center, b.view_center) << "the shake is over after its 0.35 s";
}
