// The HUD readouts, the upgrade shop and the menu panels, driven through real frames, taps by
// object path and the preference store.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "fighters/stats.hpp"
#include "platform/services/number_format.hpp"
#include "platform/services/ui.hpp"
#include "run/manager.hpp"
#include "test_support.hpp"
#include "ui/hp_ui.hpp"
#include "ui/link_ui.hpp"
#include "ui/multiplayer_ui.hpp"
#include "ui/pause_ui.hpp"
#include "ui/rate_ui.hpp"
#include "ui/sb_ui.hpp"
#include "ui/shop_ui.hpp"
#include "ui/sound_ui.hpp"
#include "ui/stamina_ui.hpp"
#include "ui/stats_tablo.hpp"

using namespace ragbrawl;

namespace {

// The two addresses repeat the second and third fields of TestWorld's default AppSettings.
// Comparing opened_urls() with them shows which configured page a panel opened, so a change to
// those defaults has to be made here as well.
constexpr const char* kOwnUrl = "https://example.org/own";
constexpr const char* kOtherUrl = "https://example.org/other";

// Both pointers stay null until add_manager() runs and point at components owned by the active
// scene. After next_scene() they still refer to the replaced scene, so a test that needs the
// ledger again calls add_manager() again before reading them.
struct MenuWorld : TestWorld {
    Manager* manager = nullptr;
    Text* score_line = nullptr;

    // The scene's ledger on "total", as every scene that spends coins carries one.
    Manager& add_manager() {
        // The manager takes its purse from the saved "coins", so a test that wants a starting
        // purse writes that preference before calling this.
        GameObject& total = make("total");
        score_line = &make("score", &total).add<Text>();
        manager = &total.add<Manager>();
        manager->score_UI_Text = score_line;
        return *manager;
    }
    // The button becomes a child of its target, so a test taps it as the target's path plus the
    // name, for example "sound/button". Component and handler are given as text, so the compiler
    // does not notice when a handler in the class is renamed. Two buttons under one target need
    // different names to be told apart by path.
    Button& add_button(GameObject& target, const std::string& component, const std::string& handler,
                       const std::string& name = "button") {
        Button& b = make(name, &target).add<Button>();
        b.target = &target;
        b.component = component;
        b.handler = handler;
        return b;
    }
    // Paths passed in one call land in the same frame, and separate calls land in consecutive
    // frames. frames() empties the taps once they are handed over, so a tap is not repeated in the
    // next frame.
    void tap(std::vector<std::string> paths) {
        input.taps = std::move(paths);
        frames(1);
    }
    // An object can be marked for destruction while the path lookup still finds it, so a pending
    // one counts as gone here. Tests that need the object really removed compare find_path() with
    // nullptr instead.
    bool present(const std::string& path) {
        GameObject* o = scene().find_path(path);
        return o && !o->destroy_pending();
    }
    // A fresh scene over the same preferences and services, as a scene load gives.
    void next_scene() { app->adopt_scene(app->make_empty_scene("again", 0)); }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// HUD readouts

TEST(HudReadouts, ShowRoundedVitalsEveryFrame) {
    MenuWorld w;
    GameObject& fighter = w.make("fighter");
    Stats& stats = fighter.add<Stats>();
    stats.hp = 1e6f;  // capacities taken when first enabled; keep every case inside them
    stats.stamina = 1e6f;
    stats.headObj = &fighter;
    GameObject& hud = w.make("hud");
    GameObject& hp_obj = w.make("hp", &hud);
    Text& hp_text = hp_obj.add<Text>();
    HP_UI& hp_ui = hp_obj.add<HP_UI>();
    hp_ui.text = &hp_text;
    hp_ui.Stats_ = &stats;
    GameObject& st_obj = w.make("stamina", &hud);
    Text& st_text = st_obj.add<Text>();
    Stamina_UI& st_ui = st_obj.add<Stamina_UI>();
    st_ui.text = &st_text;
    st_ui.Stats_ = &stats;
    w.frames(1);

    struct Case {
        float hp, stamina;
        std::string hp_line, stamina_line;
    };
    // The halves fix the rounding as away from zero: 2.5 gives 3, where rounding to even would
    // give 2, and -2.5 gives -3, where adding a half and flooring would give -2. 123456.5 is exact
    // in a float, so it is a true half as well and becomes 123457.
    const std::vector<Case> cases = {
        {100, 0.4f, "hp 100", "Stamina 0"},
        {99.5f, -12.2f, "hp 100", "Stamina -12"},
        {99.49f, 2.5f, "hp 99", "Stamina 3"},
        {2.5f, -2.5f, "hp 3", "Stamina -3"},
        {-7.3f, 0, "hp -7", "Stamina 0"},  // still shown after death
        // Grouping follows the process culture; the digits and their order do not.
        {12345, 123456.5f, "hp " + format_n0(12345.0), "Stamina " + format_n0(123457.0)},
    };
    for (const Case& c : cases) {
        stats.hp = c.hp;
        stats.stamina = c.stamina;
        hp_text.set_text("stale");
        st_text.set_text("stale");
        w.frames(1);  // rewritten each frame whether or not the value changed
        EXPECT_EQ(hp_text.text, c.hp_line);
        EXPECT_EQ(st_text.text, c.stamina_line);
    }
}

TEST(HudReadouts, MissingReferencesLeaveTheLabelAlone) {
    MenuWorld w;
    GameObject& hp_obj = w.make("hp");
    Text& hp_text = hp_obj.add<Text>();
    hp_text.set_text("hp 50");
    HP_UI& hp_ui = hp_obj.add<HP_UI>();
    hp_ui.text = &hp_text;                                    // no Stats
    Stamina_UI& st_ui = w.make("stamina").add<Stamina_UI>();  // nothing at all
    (void)st_ui;
    w.frames(3);
    EXPECT_EQ(hp_text.text, "hp 50");
    // The unset references must leave a trace in the log instead of passing silently. One line is
    // enough for this check; it does not tell which of the two components wrote it.
    EXPECT_FALSE(w.app->log_lines().empty());
}

// ---------------------------------------------------------------------------------------------
// Upgrade shop

namespace {

// A shop with its ledger, board, labels and two buttons, started from saved levels and a saved
// purse. Tests tap "shop/hp_button" and "shop/stamina_button" and read the outcome from the board,
// the labels and the preferences.
struct ShopWorld : MenuWorld {
    Stats_Tablo* board = nullptr;
    Text* hp_label = nullptr;
    Text* stamina_label = nullptr;

    // The preferences are written first because the manager and the board start from them. Written
    // after the frame below, they would leave the board working with the earlier levels.
    ShopWorld(std::int32_t hp_level, std::int32_t stamina_level, std::int32_t coins) {
        prefs->set_int("player_0_Stats_HP", hp_level);
        prefs->set_int("player_0_Stats_Stamina", stamina_level);
        prefs->set_int("coins", coins);
        add_manager();
        GameObject& shop = make("shop");
        hp_label = &make("hp_label", &shop).add<Text>();
        stamina_label = &make("stamina_label", &shop).add<Text>();
        board = &shop.add<Stats_Tablo>();
        board->Manager_ = manager;
        board->hp_Text = hp_label;
        board->stamina_Text = stamina_label;
        // Scene data may carry anything here; the first refresh overwrites it.
        board->hp_Buy_Price = board->stamina_Buy_Price = board->hp_Bonus_Curr = board->stamina_Bonus_Curr = 77;
        add_button(shop, "Stats_Tablo", "HP_Buy", "hp_button");
        add_button(shop, "Stats_Tablo", "Stamina_Buy", "stamina_button");
        // The board's first refresh happens in this frame, after its references are set. Tests can
        // therefore read the labels straight after construction, and the first tap already meets a
        // real price instead of the placeholder 77.
        frames(1);
    }
};

}  // namespace

TEST(UpgradeShop, BoardShowsPricesOfTheSavedLevels) {
    struct Case {
        std::int32_t hp_level, stamina_level;
        const char* hp_line;
        const char* stamina_line;
        std::int32_t hp_read, stamina_read;  // the levels the board works with
    };
    // A level costs 3 coins times the current hp level, or 5 times the current stamina level: 4 *
    // 3 = 12 and 7 * 5 = 35. The limits follow from the largest 32-bit integer, 2147483647:
    // 715827882 * 3 = 2147483646 still fits while one level more would need 2147483649, and
    // 429496729 * 5 = 2147483645 fits while the next would need 2147483650.
    const std::vector<Case> cases = {
        {0, 0, "hp +1  Price 0", "stamina +1  Price 0", 0, 0},
        {1, 0, "hp +1  Price 3", "stamina +1  Price 0", 1, 0},
        {4, 7, "hp +1  Price 12", "stamina +1  Price 35", 4, 7},
        // The highest levels whose price still fits a saved integer.
        {715827882, 429496729, "hp +1  Price 2147483646", "stamina +1  Price 2147483645", 715827882, 429496729},
        // A level out of range (a store the game's table does not guard) reads as the nearest one:
        // a price is never negative or wrapped.
        {715827883, 429496730, "hp +1  Price 2147483646", "stamina +1  Price 2147483645", 715827882, 429496729},
        {1000000000, -3, "hp +1  Price 2147483646", "stamina +1  Price 0", 715827882, 0},
        {-1, INT32_MIN, "hp +1  Price 0", "stamina +1  Price 0", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hp_level) + " " + std::to_string(c.stamina_level));
        ShopWorld w(c.hp_level, c.stamina_level, 0);
        EXPECT_EQ(w.hp_label->text, c.hp_line);
        EXPECT_EQ(w.stamina_label->text, c.stamina_line);
        // After a refresh these fields hold the level in use, already brought into range. Checking
        // them besides the labels shows that the limit applies to the value a purchase works from,
        // not just to the printed price.
        EXPECT_EQ(w.board->hp_Bonus_Curr, c.hp_read);
        EXPECT_EQ(w.board->stamina_Bonus_Curr, c.stamina_read);
    }
}

TEST(UpgradeShop, PurchasesSpendTheShownPriceWhenCovered) {
    struct Case {
        const char* what;
        std::int32_t hp_level, stamina_level, coins;
        // The outer list is one entry per frame, the inner one the taps inside that frame.
        std::vector<std::vector<std::string>> frames_of_taps;
        std::int32_t coins_after, hp_after, stamina_after;
        const char* hp_line;
        const char* stamina_line;
    };
    // The price is worked out again after a purchase, even between two taps of one frame: from
    // level 1 with 9 coins the taps cost 3 and then 6, leaving 0. With 4 coins the first leaves 1,
    // which does not cover 6. At the highest hp level the purse of 2147483647 would cover the
    // price of 2147483646, so there it is the level limit that refuses. One level lower the price
    // is 715827881 * 3 = 2147483643, which leaves 4 coins.
    const std::vector<Case> cases = {
        {"first level is free with an empty purse",
         0,
         0,
         0,
         {{"shop/hp_button"}},
         0,
         1,
         0,
         "hp +1  Price 3",
         "stamina +1  Price 0"},
        {"exact price is enough", 2, 0, 6, {{"shop/hp_button"}}, 0, 3, 0, "hp +1  Price 9", "stamina +1  Price 0"},
        {"one coin short does nothing",
         2,
         0,
         5,
         {{"shop/hp_button"}},
         5,
         2,
         0,
         "hp +1  Price 6",
         "stamina +1  Price 0"},
        {"stamina at level 3", 0, 3, 20, {{"shop/stamina_button"}}, 5, 0, 4, "hp +1  Price 0", "stamina +1  Price 20"},
        {"two taps in a row, one per frame",
         1,
         0,
         9,
         {{"shop/hp_button"}, {"shop/hp_button"}},
         0,
         3,
         0,
         "hp +1  Price 9",
         "stamina +1  Price 0"},
        {"two taps in one frame",
         1,
         0,
         9,
         {{"shop/hp_button", "shop/hp_button"}},
         0,
         3,
         0,
         "hp +1  Price 9",
         "stamina +1  Price 0"},
        {"second tap no longer covered",
         1,
         0,
         4,
         {{"shop/hp_button"}, {"shop/hp_button"}},
         1,
         2,
         0,
         "hp +1  Price 6",
         "stamina +1  Price 0"},
        {"empty purse at a paid level",
         0,
         1,
         0,
         {{"shop/stamina_button"}},
         0,
         0,
         1,
         "hp +1  Price 0",
         "stamina +1  Price 5"},
        {"the highest level sells no more",
         715827882,
         429496729,
         INT32_MAX,
         {{"shop/hp_button"}, {"shop/stamina_button"}},
         INT32_MAX,
         715827882,
         429496729,
         "hp +1  Price 2147483646",
         "stamina +1  Price 2147483645"},
        {"one below the highest still sells",
         715827881,
         0,
         INT32_MAX,
         {{"shop/hp_button"}},
         INT32_MAX - 2147483643,
         715827882,
         0,
         "hp +1  Price 2147483646",
         "stamina +1  Price 0"},
        {"a level below zero is level 0: buying it pays nothing back",
         -1,
         0,
         10,
         {{"shop/hp_button"}},
         10,
         1,
         0,
         "hp +1  Price 3",
         "stamina +1  Price 0"},
    };
    for (const Case& c : cases) {
        ShopWorld w(c.hp_level, c.stamina_level, c.coins);
        for (const auto& taps : c.frames_of_taps) w.tap(taps);
        // The running ledger and the saved purse are compared separately, because a purchase has
        // to reach both in the frame of the tap. The next scene's manager starts from the saved
        // one.
        EXPECT_EQ(w.manager->coins, c.coins_after) << c.what;
        EXPECT_EQ(w.prefs->get_int("coins"), c.coins_after) << c.what;
        EXPECT_EQ(w.prefs->get_int("player_0_Stats_HP"), c.hp_after) << c.what;
        EXPECT_EQ(w.prefs->get_int("player_0_Stats_Stamina"), c.stamina_after) << c.what;
        EXPECT_EQ(w.hp_label->text, c.hp_line) << c.what;
        EXPECT_EQ(w.stamina_label->text, c.stamina_line) << c.what;
        // The score line drops with the purse at once.
        const std::string line = w.score_line->text;
        // The purse is the part of the score line after its last slash. If there were no slash,
        // rfind() would return npos, adding 1 would wrap to 0, and the whole line would be
        // compared.
        EXPECT_EQ(line.substr(line.rfind('/') + 1), std::to_string(c.coins_after)) << c.what;
    }
}

// The board keeps level 1 from its first refresh, so the tap charges 1 * 3 = 3 and saves 1 + 1 = 2
// over the 5 written meanwhile. A fresh read would have charged 15 and saved 6. The player pays
// the price that was on screen.
TEST(UpgradeShop, PurchaseUsesTheShownLevelNotAFreshRead) {
    ShopWorld w(1, 0, 100);
    w.prefs->set_int("player_0_Stats_HP", 5);  // changed behind the board's back
    w.tap({"shop/hp_button"});
    EXPECT_EQ(w.manager->coins, 97);  // the shown price, 3
    EXPECT_EQ(w.prefs->get_int("player_0_Stats_HP"), 2);
    EXPECT_EQ(w.hp_label->text, "hp +1  Price 6");
}

TEST(UpgradeShop, MissingLedgerBuysNothing) {
    ShopWorld w(0, 0, 50);
    w.board->Manager_ = Ref<Manager>{};
    w.tap({"shop/hp_button"});
    // At level 0 the upgrade is free, so the purse would stay at 50 even if the sale went through.
    // The unchanged level is what proves that nothing was bought.
    EXPECT_EQ(w.prefs->get_int("player_0_Stats_HP"), 0);
    EXPECT_EQ(w.prefs->get_int("coins"), 50);
}

// ---------------------------------------------------------------------------------------------
// Sound toggle

namespace {

// A sound button with its icon, started from a given saved state. In "soundOnOff" 0 means sound on
// and 1 means sound off.
struct SoundWorld : MenuWorld {
    Image* icon = nullptr;
    Sound_UI* sound = nullptr;

    explicit SoundWorld(std::int32_t saved) {
        prefs->set_int("soundOnOff", saved);
        app->set_listener_volume(0.5f);  // a value neither state sets
        GameObject& obj = make("sound");
        obj.set_active(false);  // fields in place before the creation hook, as scene data gives
        icon = &make("icon", &obj).add<Image>();
        // This is neither of the two sprites assigned below, so a test can tell an icon that was
        // left alone from one that was set.
        icon->sprite = "initial";
        sound = &obj.add<Sound_UI>();
        sound->soundOnSpite = "icon_sound_on";
        sound->soundOffSprite = "icon_sound_off";
        sound->iconImage = icon;
        add_button(obj, "Sound_UI", "SoundUIButtonTap");
        obj.set_active(true);
        frames(1);
    }
    // The volume is checked twice, once as the App reports it and once as it arrived in the
    // recording audio backend, so a change that stops at the App is caught.
    void expect(const char* sprite, float volume, std::int32_t saved, const std::string& what) {
        EXPECT_EQ(icon->sprite, sprite) << what;
        EXPECT_FLOAT_EQ(app->listener_volume(), volume) << what;
        EXPECT_FLOAT_EQ(audio.listener_volume, volume) << what << " (backend)";
        EXPECT_EQ(prefs->get_int("soundOnOff"), saved) << what;
    }
};

}  // namespace

TEST(SoundToggle, AppliesTheSavedStateAndTogglesIt) {
    struct Case {
        std::int32_t saved;
        const char* sprite0;
        float volume0;
        const char* sprite1;
        float volume1;
        std::int32_t saved1;
    };
    // Columns ending in 0 describe the state at start, those ending in 1 the state after one tap.
    // A second tap has to lead back to the first group, which is why the loop checks the start
    // values again.
    const std::vector<Case> cases = {
        {0, "icon_sound_on", 1, "icon_sound_off", 0, 1},
        {1, "icon_sound_off", 0, "icon_sound_on", 1, 0},
        // Any other saved value leaves the sound as it was and the toggle does nothing.
        {2, "initial", 0.5f, "initial", 0.5f, 2},
        {-1, "initial", 0.5f, "initial", 0.5f, -1},
    };
    for (const Case& c : cases) {
        const std::string what = "saved " + std::to_string(c.saved);
        SoundWorld w(c.saved);
        w.expect(c.sprite0, c.volume0, c.saved, what + " at start");
        w.tap({"sound/button"});
        w.expect(c.sprite1, c.volume1, c.saved1, what + " after one tap");
        w.tap({"sound/button"});
        w.expect(c.sprite0, c.volume0, c.saved, what + " after two taps");
    }
}

// The toggle the pause overlay shares keeps the button's own rule: a tapped button whose icon
// is gone stops there, before the sound or the save changes; another button's missing icon
// does not stop the overlay's toggle.
TEST(SoundToggle, ATappedButtonWithoutItsIconChangesNothing) {
    SoundWorld w(0);
    // The icon is dropped after the constructor's frame has applied the saved state, so the volume
    // is already 1 and the test looks at the tap alone.
    w.sound->iconImage = Ref<Image>{};
    w.tap({"sound/button"});
    EXPECT_FLOAT_EQ(w.app->listener_volume(), 1);
    EXPECT_EQ(w.prefs->get_int("soundOnOff"), 0);

    Component& overlay = w.make("overlay").add<Pause_UI>();
    // The result is the new state, false for sound now off, and the comparison also requires that
    // the optional holds a value. The call comes from a component on another object, while the
    // sound button's icon is still missing.
    EXPECT_EQ(Sound_UI::toggle(overlay), std::optional<bool>(false));
    EXPECT_FLOAT_EQ(w.app->listener_volume(), 0);
    EXPECT_EQ(w.prefs->get_int("soundOnOff"), 1);
}

TEST(SoundToggle, ListenerVolumeOutlivesTheScene) {
    SoundWorld w(0);
    w.tap({"sound/button"});
    // The new scene has no Sound_UI that could apply the saved state again, so a volume of 0
    // afterwards can only have been kept outside the scene. The sound and icon pointers of this
    // world must not be used from here on.
    w.next_scene();
    w.frames(2);
    EXPECT_FLOAT_EQ(w.app->listener_volume(), 0);
    EXPECT_EQ(w.prefs->get_int("soundOnOff"), 1);
}

// ---------------------------------------------------------------------------------------------
// Timed buttons, panels and links

TEST(MenuPanels, TimedButtonsLeaveAfterThreeFourAndThreeSeconds) {
    MenuWorld w;
    GameObject& sound = w.make("sound");
    sound.set_active(false);
    Sound_UI& s = sound.add<Sound_UI>();
    s.iconImage = &w.make("icon", &sound).add<Image>();
    sound.set_active(true);
    GameObject& shop = w.make("shop");
    shop.add<Shop_UI>();
    w.make("label", &shop).add<Text>();
    GameObject& multi = w.make("multiplayer");
    multi.add<Multiplayer_UI>();

    // The checks fall a tenth of a second to either side of each limit: 2.9 and 3.1 seconds around
    // the three-second buttons, then 3.9 and 4.1 around the four-second shop. At 60 frames a
    // second that is a margin of six frames, enough to absorb rounding in the summed time.
    w.seconds(2.9f);
    EXPECT_TRUE(w.present("sound"));
    EXPECT_TRUE(w.present("shop"));
    EXPECT_TRUE(w.present("multiplayer"));
    w.seconds(0.2f);
    EXPECT_EQ(w.scene().find_path("sound"), nullptr);
    EXPECT_EQ(w.scene().find_path("sound/icon"), nullptr);  // with everything under it
    EXPECT_EQ(w.scene().find_path("multiplayer"), nullptr);
    EXPECT_TRUE(w.present("shop/label"));
    w.seconds(0.8f);
    EXPECT_TRUE(w.present("shop"));
    w.seconds(0.2f);
    EXPECT_EQ(w.scene().find_path("shop"), nullptr);
    EXPECT_EQ(w.scene().find_path("shop/label"), nullptr);
}

TEST(MenuPanels, TimedRemovalRunsOnGameTime) {
    MenuWorld w;
    GameObject& multi = w.make("multiplayer");
    multi.add<Multiplayer_UI>();
    w.frames(1);
    w.app->set_time_scale(0);  // paused: the timer stands still
    w.seconds(5);
    EXPECT_TRUE(w.present("multiplayer"));
    w.app->set_time_scale(0.5f);
    // At half speed 5.8 real seconds add 2.9 of game time, and with the single full-speed frame
    // before the pause the timer stands near 2.92, short of 3. The next 0.4 real seconds add 0.2
    // and carry it past the limit. Had the five paused seconds counted, the object would be long
    // gone.
    w.seconds(5.8f);
    EXPECT_TRUE(w.present("multiplayer"));
    w.seconds(0.4f);
    EXPECT_FALSE(w.present("multiplayer"));
}

TEST(MenuPanels, PanelsFollowTheSavedBestScoreAndRate) {
    struct Case {
        std::int32_t best, rate;
        bool sb_shown, rate_shown;
    };
    // The sb panel shows from a best score of 5, the rate panel from 6 and then only while the
    // saved rate is 0. The rows at 4, 5 and 6 sit on both sides of the two limits.
    const std::vector<Case> cases = {
        {0, 0, false, false}, {4, 0, false, false},  {5, 0, true, false},   {6, 0, true, true},
        {6, 1, true, false},  {250, 1, true, false}, {-3, 0, false, false},
    };
    for (const Case& c : cases) {
        const std::string what = "best " + std::to_string(c.best) + ", rate " + std::to_string(c.rate);
        MenuWorld w;
        w.prefs->set_int("score_Best", c.best);
        w.prefs->set_int("rate", c.rate);
        Manager& m = w.add_manager();
        GameObject& rate = w.make("rate");
        rate.add<Rate_UI>().Manager_ = &m;
        w.add_button(rate, "Rate_UI", "Rate_UI_Tap");
        GameObject& sb = w.make("sb");
        sb.add<SB_UI>();
        w.add_button(sb, "SB_UI", "Close", "close");
        w.frames(1);
        EXPECT_EQ(w.present("sb"), c.sb_shown) << what;
        EXPECT_EQ(w.present("sb/close"), c.sb_shown) << what;
        EXPECT_EQ(w.present("rate"), c.rate_shown) << what;
        EXPECT_EQ(w.present("rate/button"), c.rate_shown) << what;
        // Decided once: a best raised later in the scene changes nothing until the next load.
        w.prefs->set_int("score_Best", 10);
        w.frames(2);
        EXPECT_EQ(w.present("sb"), c.sb_shown) << what;
        EXPECT_EQ(w.present("rate"), c.rate_shown) << what;
    }
}

TEST(MenuPanels, RateRewardIsPaidOnce) {
    MenuWorld w;
    w.prefs->set_int("score_Best", 6);
    w.prefs->set_int("coins", 10);
    // The same scene is built twice over one preference store. Because add_manager() replaces
    // w.manager, the check of the coins after the second build reads the new scene's ledger, not
    // the old one.
    auto build = [&w] {
        Manager& m = w.add_manager();
        GameObject& rate = w.make("rate");
        rate.add<Rate_UI>().Manager_ = &m;
        w.add_button(rate, "Rate_UI", "Rate_UI_Tap");
        w.frames(1);
    };
    build();
    ASSERT_TRUE(w.present("rate"));
    w.tap({"rate/button", "rate/button"});  // a double tap lands in one frame
    // The reward is 500 on top of the 10 saved coins. Paying for both taps would give 1010, and
    // the page would appear twice in opened_urls().
    EXPECT_EQ(w.manager->coins, 510);
    EXPECT_EQ(w.prefs->get_int("coins"), 510);
    EXPECT_EQ(w.prefs->get_int("rate"), 1);
    EXPECT_EQ(w.app->opened_urls(), (std::vector<std::string>{kOwnUrl}));
    EXPECT_FALSE(w.present("rate"));
    w.tap({"rate/button"});  // gone: nothing more to tap
    EXPECT_EQ(w.prefs->get_int("coins"), 510);

    w.next_scene();  // the best still qualifies, but the panel has been used
    build();
    EXPECT_FALSE(w.present("rate"));
    EXPECT_EQ(w.manager->coins, 510);
    // The list of opened pages belongs to the App and carries over from the first scene, so a size
    // of 1 means the second scene added nothing.
    EXPECT_EQ(w.app->opened_urls().size(), 1u);
}

TEST(MenuPanels, CrossPromotionOpensTheOtherPageAndClosesUntilTheNextLoad) {
    MenuWorld w;
    w.prefs->set_int("score_Best", 5);
    auto build = [&w] {
        GameObject& sb = w.make("sb");
        sb.add<SB_UI>();
        w.add_button(sb, "SB_UI", "SB_UI_Tap", "panel_button");
        w.add_button(sb, "SB_UI", "Close", "close");
        w.frames(1);
    };
    build();
    w.tap({"sb/panel_button"});
    EXPECT_EQ(w.app->opened_urls(), (std::vector<std::string>{kOtherUrl}));
    EXPECT_TRUE(w.present("sb"));
    w.tap({"sb/close"});
    EXPECT_FALSE(w.present("sb"));
    w.next_scene();
    build();
    // Unlike the rate panel, closing this one saves nothing that would hide it later, so with the
    // best score still at 5 it is back in the next scene.
    EXPECT_TRUE(w.present("sb"));
}

TEST(MenuPanels, StoreLinkOpensTheConfiguredPageOnly) {
    {
        MenuWorld w;
        GameObject& link = w.make("link");
        link.add<Link_UI>();
        w.add_button(link, "Link_UI", "Link_UI_Tap");
        // Ten seconds is well beyond the three and four seconds after which the other menu buttons
        // leave.
        w.seconds(10);  // never removed
        w.tap({"link/button"});
        EXPECT_EQ(w.app->opened_urls(), (std::vector<std::string>{kOwnUrl}));
    }
    {
        // A deployment without a proper address: the platform refuses it and says so.
        TestWorld w(1, AppSettings{"ad", "", "javascript:alert(1)", {}});
        GameObject& link = w.make("link");
        link.add<Link_UI>();
        GameObject& sb = w.make("sb");
        sb.add<SB_UI>();
        // The score has to reach 5 before the frame runs. Otherwise the panel would remove itself
        // there, and the direct handler call below would have no live SB_UI to work on.
        w.prefs->set_int("score_Best", 9);
        w.frames(1);
        link.get<Link_UI>()->Link_UI_Tap();
        sb.get<SB_UI>()->SB_UI_Tap();
        EXPECT_TRUE(w.app->opened_urls().empty());
        // Two refused pages, the empty one and the one that is not a web address, should leave at
        // least a line each.
        EXPECT_GE(w.app->log_lines().size(), 2u);
    }
}

namespace {

// A scene list whose "1" and "2" are tiny scenes written for the test.
struct SceneListWorld : MenuWorld {
    std::filesystem::path dir;
    SceneListWorld() {
        // The process id keeps test processes running side by side out of each other's files.
        // Within one process the path is reused, which works because a world removes its directory
        // before the next one is built.
        dir = std::filesystem::path(testing::TempDir()) / ("ui_scenes_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        std::vector<SceneEntry> list;
        for (const char* name : {"0", "1", "2"}) {
            const auto file = dir / (std::string(name) + ".json");
            // The stream is a temporary, so the file is flushed and closed at the end of this
            // statement, before a scene can be loaded from it. For "1" the text is an object list
            // with the single object "scene_1".
            std::ofstream(file) << R"({"objects": [{"name": "scene_)" << name << R"("}]})";
            // The size is read before the entry is added, so the build index runs 0, 1, 2 in step
            // with the names.
            list.push_back({static_cast<int>(list.size()), name, file});
        }
        app->set_scene_list(std::move(list));
    }
    ~SceneListWorld() {
        // The overload with an error code keeps a failed removal from throwing out of the
        // destructor, which would end the whole test run.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

}  // namespace

TEST(MenuPanels, ShopAndMultiplayerButtonsLoadTheirScenes) {
    struct Case {
        const char* button_class;
        const char* handler;
        const char* scene;
    };
    for (const Case& c :
         {Case{"Shop_UI", "Shop_UI_Button_Tap", "1"}, Case{"Multiplayer_UI", "Multiplayer_UI_Button_Tap", "2"}}) {
        SceneListWorld w;
        GameObject& obj = w.make("menu_button");
        // The class is looked up by name so that one loop body serves both buttons. The result is
        // dereferenced directly, so the names in the table must be registered ones.
        w.scene().add_component(obj, *w.app->registry().find(c.button_class));
        w.add_button(obj, c.button_class, c.handler);
        w.frames(1);
        // The handler's scene load is complete when this single frame ends. The obj reference then
        // belongs to the replaced scene, and the checks below ask the App for the active one
        // again.
        w.tap({"menu_button/button"});  // a tap before the delay runs as usual
        ASSERT_NE(w.app->active_scene(), nullptr);
        EXPECT_EQ(w.app->active_scene()->name(), c.scene) << c.button_class;
        EXPECT_NE(w.scene().find_path(std::string("scene_") + c.scene), nullptr) << c.button_class;
    }
}
