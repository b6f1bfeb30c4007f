// The shipped scene data: the shop scene, the menu and HUD prefabs, the coin and the three loose
// weapons, loaded from assets/ and driven through real frames, taps and physics.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "fighters/stats.hpp"
#include "main/game_setup.hpp"
#include "pickups/coins_spawn.hpp"
#include "pickups/item.hpp"
#include "platform/services/physics.hpp"
#include "platform/services/prefs.hpp"
#include "platform/services/rendering.hpp"
#include "platform/services/ui.hpp"
#include "run/manager.hpp"
#include "run/saved_keys.hpp"
#include "test_support.hpp"
#include "ui/stats_tablo.hpp"

using namespace ragbrawl;

namespace {

// Runs the shipped scenes and prefabs in a headless-style test world and checks what a player
// would see and what gets saved. A test builds its own ContentWorld, writes any saved values
// first, then loads a listed scene or one of the inline JSON scenes, and only then advances
// frames. The order matters because components read their saved values when they start, so a value
// written after the load could be missed. Results are read back through object paths, saved keys,
// physics positions and the app log, where a "fault" line fails the tests that look for one.
const std::string kAssets = RAGBRAWL_ASSET_DIR;

// The constructor registers the scene list and the prefab directory before any load, so
// load_listed can find scenes by name and the inline scenes can refer to entries such as
// {"prefab": "menu"}.
struct ContentWorld : TestWorld {
    ContentWorld() {
        app->set_scene_list(load_scene_list(kAssets));
        app->set_prefab_dir(kAssets + "/prefabs");
    }

    // Throws on an unknown name instead of dereferencing a null entry, so a missing scene ends the
    // test with the name in the message. Names are strings: "1" is the shop and has build index 1.
    Scene& load_listed(const std::string& name) {
        const SceneEntry* entry = app->scene_entry(name);
        if (!entry) throw std::runtime_error("scene list has no scene " + name);
        return app->load_scene_now(*entry);
    }
    // Assigning the list replaces whatever was queued, so one call means one tap followed by one
    // frame. Two purchases therefore need two calls.
    void tap(const std::string& path) {
        input.taps = {path};
        frames(1);
    }
    GameObject* at(const std::string& path) { return scene().find_path(path); }
    // False covers both a missing object and an inactive one. Where the difference matters, use
    // at(), which also returns inactive objects, as the coin test does for its template.
    bool present(const std::string& path) {
        GameObject* o = at(path);
        return o && o->active();
    }
    // Returns a marker naming the path instead of failing, so a comparison against the wanted
    // label prints which object or component was absent.
    std::string text_at(const std::string& path) {
        GameObject* o = at(path);
        if (!o) return "<no object " + path + ">";
        Text* t = o->get<Text>();
        return t ? t->text : "<no Text on " + path + ">";
    }
    // Matches a part of a line anywhere in the log collected so far, so a check at the end of a
    // test also covers the loading and the first frames.
    bool logged(const std::string& part) const {
        const auto& lines = app->log_lines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }
    std::string log_text() const {
        std::string out;
        for (const std::string& l : app->log_lines()) out += l + "\n";
        return out;
    }
};

// ---------------------------------------------------------------------------------------------
// Shop scene

TEST(ShopScene, LoadsWithTheBoardShowingTheSavedPrices) {
    ContentWorld w;
    w.prefs->set_int("coins", 42);
    w.prefs->set_int("score_Best", 9);
    w.prefs->set_int(saved_key::hp_level.key, 2);
    w.prefs->set_int(saved_key::stamina_level.key, 1);
    Scene& s = w.load_listed("1");
    EXPECT_EQ(s.build_index(), 1);
    w.frames(2);
    // The price is the saved level times a fixed step, 3 for hp and 5 for stamina: level 2 gives 2
    // * 3 = 6 and level 1 gives 1 * 5 = 5.
    EXPECT_EQ(w.text_at("board/hp_text"), "hp +1  Price 6");
    EXPECT_EQ(w.text_at("board/stamina_text"), "stamina +1  Price 5");
    // The second and third numbers are the saved best score and the coins. The first stays 0 here
    // because nothing has been scored.
    EXPECT_EQ(w.text_at("wallet/score"), "0/9/42");
    EXPECT_EQ(w.text_at("title"), "Upgrade Shop");
    ASSERT_NE(s.find("total"), nullptr);
    EXPECT_NE(s.find("total")->get<Manager>(), nullptr);
    EXPECT_NE(s.find("camera")->get<Camera>(), nullptr);
    EXPECT_FALSE(w.logged("fault")) << w.log_text();
}

TEST(ShopScene, BuyButtonsSpendTheShownPriceAndSaveTheLevel) {
    struct Case {
        const char* what;
        std::int32_t coins, hp_level, stamina_level;
        std::vector<std::string> taps;  // one per frame
        std::int32_t want_coins, want_hp, want_stamina;
        const char* want_hp_label;
        const char* want_stamina_label;
    };
    // A purchase costs the price of the level held before it. Stamina at level 3 costs 3 * 5 = 15,
    // so 20 coins leave 5, and the label moves on to 4 * 5 = 20. Two hp taps from level 1 cost 3
    // and then 6, which uses up exactly 9 coins. With 5 coins against a price of 6, neither the
    // coins nor the level may change.
    const std::vector<Case> cases = {
        {"first hp level is free", 0, 0, 0, {"board/hp_buy"}, 0, 1, 0, "hp +1  Price 3", "stamina +1  Price 0"},
        {"exact coins buy hp", 6, 2, 0, {"board/hp_buy"}, 0, 3, 0, "hp +1  Price 9", "stamina +1  Price 0"},
        {"one coin short buys nothing", 5, 2, 0, {"board/hp_buy"}, 5, 2, 0, "hp +1  Price 6", "stamina +1  Price 0"},
        {"stamina at level 3", 20, 0, 3, {"board/stamina_buy"}, 5, 0, 4, "hp +1  Price 0", "stamina +1  Price 20"},
        {"two taps pay two prices",
         9,
         1,
         0,
         {"board/hp_buy", "board/hp_buy"},
         0,
         3,
         0,
         "hp +1  Price 9",
         "stamina +1  Price 0"},
        {"the label is no button",
         50,
         1,
         1,
         {"board/hp_text", "board/stamina_text"},
         50,
         1,
         1,
         "hp +1  Price 3",
         "stamina +1  Price 5"},
    };
    for (const Case& c : cases) {
        // A new world per case keeps coins and levels bought in one case out of the next.
        ContentWorld w;
        w.prefs->set_int("coins", c.coins);
        w.prefs->set_int(saved_key::hp_level.key, c.hp_level);
        w.prefs->set_int(saved_key::stamina_level.key, c.stamina_level);
        w.load_listed("1");
        w.frames(1);
        // No frame is run after the last tap, so the saved values, the board labels and the wallet
        // must all be up to date within the frame that handled the purchase.
        for (const std::string& t : c.taps) w.tap(t);
        EXPECT_EQ(w.prefs->get_int("coins"), c.want_coins) << c.what;
        EXPECT_EQ(w.prefs->get_int(saved_key::hp_level.key), c.want_hp) << c.what;
        EXPECT_EQ(w.prefs->get_int(saved_key::stamina_level.key), c.want_stamina) << c.what;
        EXPECT_EQ(w.text_at("board/hp_text"), c.want_hp_label) << c.what;
        EXPECT_EQ(w.text_at("board/stamina_text"), c.want_stamina_label) << c.what;
        EXPECT_EQ(w.text_at("wallet/score"), "0/0/" + std::to_string(c.want_coins)) << c.what;
    }
}

// A tap that arrives in the first frame of a scene (queued while it loaded) must meet the
// components after their first-enabled hooks: the board has read its prices, the ledger its coins.
TEST(SceneStart, TapsInTheFirstFrameMeetStartedComponents) {
    struct Case {
        const char* what;
        const char* first_scene;
        std::vector<std::string> taps;  // one per frame, from the scene's first frame on
        std::int32_t coins, best, hp_level, stamina_level;
        std::int32_t want_coins, want_hp, want_stamina, want_rate;
        int want_build_index;
    };
    // The wanted coins follow the shop's steps: 500 - 5 * 3 = 485, 12 - 2 * 5 = 2, and 100 - 4 * 3
    // = 88. The rate case needs a best score high enough for the panel to be offered, hence 7, and
    // adds 500 to 2000. In the last case the second tap names an object of the shop, so the scene
    // change must be complete by the very next frame.
    const std::vector<Case> cases = {
        {"hp bought in the shop's first frame", "1", {"board/hp_buy"}, 500, 0, 5, 0, 485, 6, 0, 0, 1},
        {"stamina bought in the shop's first frame", "1", {"board/stamina_buy"}, 12, 0, 0, 2, 2, 0, 3, 0, 1},
        {"rate reward in the fight's first frame", "0", {"menu/rate"}, 2000, 7, 0, 0, 2500, 0, 0, 1, 0},
        {"a purchase in the first frame after a scene change",
         "0",
         {"menu/shop", "board/hp_buy"},
         100,
         0,
         4,
         0,
         88,
         5,
         0,
         0,
         1},
    };
    for (const Case& c : cases) {
        ContentWorld w;
        w.prefs->set_int("coins", c.coins);
        w.prefs->set_int("score_Best", c.best);
        w.prefs->set_int(saved_key::hp_level.key, c.hp_level);
        w.prefs->set_int(saved_key::stamina_level.key, c.stamina_level);
        w.load_listed(c.first_scene);
        // Tapping starts straight after the load with no frame in between. Adding a warm-up frame
        // here would let the components start early and the test would no longer cover the first
        // frame.
        for (const std::string& t : c.taps) w.tap(t);
        EXPECT_EQ(w.app->active_build_index(), c.want_build_index) << c.what << "\n" << w.log_text();
        EXPECT_EQ(w.prefs->get_int("coins"), c.want_coins) << c.what;
        EXPECT_EQ(w.prefs->get_int(saved_key::hp_level.key), c.want_hp) << c.what;
        EXPECT_EQ(w.prefs->get_int(saved_key::stamina_level.key), c.want_stamina) << c.what;
        EXPECT_EQ(w.prefs->get_int("rate"), c.want_rate) << c.what;
        EXPECT_FALSE(w.logged("tap ignored")) << c.what << "\n" << w.log_text();
    }
}

TEST(ShopScene, EscapeOrTheBackButtonGoesBackToTheFightScene) {
    // Both ways out are tried in separate worlds, since the first one already leaves the shop.
    for (const bool by_button : {false, true}) {
        ContentWorld w;
        w.load_listed("1");
        w.frames(2);
        if (by_button)
            w.input.taps = {"back"};
        else
            w.input.escape_down = true;
        w.frames(2);
        EXPECT_EQ(w.app->active_build_index(), 0) << (by_button ? "button: " : "escape: ") << w.log_text();
        // Leaving the shop must change the scene and must not be taken as a request to end the
        // app.
        EXPECT_FALSE(w.app->quit_requested());
    }
}

// ---------------------------------------------------------------------------------------------
// Menu and HUD prefabs over a small fight-like scene

// The player figure stub and the override keys the fight scene uses for the readouts.
const char* kMenuScene = R"json({
  "objects": [
    {"name": "total", "components": [{"type": "Manager", "score_UI_Text": "/hud/score:Text"}]},
    {"name": "player", "components": [{"type": "Stats", "hp": 87.4, "stamina": 42.6, "headObj": "player"}]},
    {"prefab": "hud",
     "overrides": {"hp": {"HP_UI": {"Stats": "/player:Stats"}, "HUD_Gauge": {"Stats": "/player:Stats"}},
                   "stamina": {"Stamina_UI": {"Stats": "/player:Stats"}, "HUD_Gauge": {"Stats": "/player:Stats"}}}},
    {"prefab": "menu"}
  ]
})json";

TEST(MenuPrefab, TimedButtonsShowAtStartAndLeaveAfterThreeAndFourSeconds) {
    ContentWorld w;
    w.load(kMenuScene);
    w.frames(1);
    for (const char* b : {"menu/sound", "menu/shop", "menu/multiplayer", "menu/link"}) EXPECT_TRUE(w.present(b)) << b;
    // A fresh store has no best score: neither panel is offered.
    EXPECT_FALSE(w.present("menu/rate"));
    EXPECT_FALSE(w.present("menu/promo"));

    // The checks straddle the limits by about 0.2 seconds: at 2.8 the buttons are still there, at
    // 3.2 the sound and multiplayer buttons are gone, and at 4.2 the shop button has followed. The
    // margin keeps frame rounding from deciding the result.
    w.seconds(2.8f);
    for (const char* b : {"menu/sound", "menu/shop", "menu/multiplayer"}) EXPECT_TRUE(w.present(b)) << b;
    w.seconds(0.4f);
    EXPECT_FALSE(w.present("menu/sound"));
    EXPECT_FALSE(w.present("menu/sound/icon"));
    EXPECT_FALSE(w.present("menu/multiplayer"));
    EXPECT_TRUE(w.present("menu/shop"));
    w.seconds(1.0f);
    EXPECT_FALSE(w.present("menu/shop"));
    // The link button has no time limit within this span and must outlast the other three.
    EXPECT_TRUE(w.present("menu/link"));
    EXPECT_FALSE(w.logged("fault")) << w.log_text();
}

TEST(MenuPrefab, HudShowsThePlayerAndTheScoreLine) {
    ContentWorld w;
    w.prefs->set_int("score_Best", 3);
    w.prefs->set_int("coins", 1234);
    w.load(kMenuScene);
    w.frames(2);
    // The readouts round to the nearest whole number: 87.4 shows as 87 and 42.6 as 43, which
    // cutting off the fraction would turn into 42. The values reach the HUD through the prefab
    // overrides in the scene, so this also checks that those references resolve.
    EXPECT_EQ(w.text_at("hud/hp"), "hp 87");
    EXPECT_EQ(w.text_at("hud/stamina"), "Stamina 43");
    EXPECT_EQ(w.text_at("hud/score"), "0/3/1234");
}

TEST(MenuPrefab, PanelsFollowTheSavedBestScore) {
    struct Case {
        std::int32_t best, rate;
        bool promo, rate_panel;
    };
    // The cases sit on both sides of the limits: the promo panel appears from a best score of 5,
    // the rate panel from 6. A saved rate of 1 keeps the rate panel away even at 8, while the
    // promo panel does not depend on it.
    for (const Case& c :
         std::vector<Case>{{4, 0, false, false}, {5, 0, true, false}, {6, 0, true, true}, {8, 1, true, false}}) {
        ContentWorld w;
        w.prefs->set_int("score_Best", c.best);
        w.prefs->set_int("rate", c.rate);
        w.load(kMenuScene);
        w.frames(1);
        const std::string what = "best " + std::to_string(c.best) + ", rate " + std::to_string(c.rate);
        EXPECT_EQ(w.present("menu/promo"), c.promo) << what;
        EXPECT_EQ(w.present("menu/promo/close"), c.promo) << what;
        EXPECT_EQ(w.present("menu/rate"), c.rate_panel) << what;
        if (c.rate_panel) {
            EXPECT_EQ(w.text_at("menu/rate/text"), "Rate Ragbrawl and get 500 coins!");
        }
    }
}

TEST(MenuPrefab, ButtonsRunTheirHandlers) {
    ContentWorld w;
    // A best score of 7 is above both panel limits, so the promo and rate buttons exist to be
    // tapped.
    w.prefs->set_int("score_Best", 7);
    w.prefs->set_int("coins", 5);
    w.load(kMenuScene);
    w.frames(1);

    Image* icon = w.at("menu/sound/icon")->get<Image>();
    EXPECT_EQ(icon->sprite, "icon_sound_on");
    w.tap("menu/sound");
    EXPECT_EQ(icon->sprite, "icon_sound_off");
    EXPECT_FLOAT_EQ(w.app->listener_volume(), 0);
    // The saved value is 1 when the sound is off, so a fresh store, which reads 0, starts with
    // sound.
    EXPECT_EQ(w.prefs->get_int("soundOnOff"), 1);
    w.tap("menu/sound");
    EXPECT_EQ(icon->sprite, "icon_sound_on");
    EXPECT_FLOAT_EQ(w.app->listener_volume(), 1);

    w.tap("menu/link");
    w.tap("menu/promo");
    EXPECT_EQ(w.app->opened_urls(), (std::vector<std::string>{"https://example.org/own", "https://example.org/other"}));

    w.tap("menu/rate");
    // The reward is added to the saved total, 5 + 500 = 505. The score line and the panel must
    // follow in the same frame, as no further one is run before they are checked.
    EXPECT_EQ(w.prefs->get_int("coins"), 505);
    EXPECT_EQ(w.prefs->get_int("rate"), 1);
    EXPECT_EQ(w.text_at("hud/score"), "0/7/505");
    EXPECT_FALSE(w.present("menu/rate"));

    // The close button lies inside the promo panel, so its tap must not run the panel's own
    // handler as well. Link, promo and rate account for three opened pages; a fourth would mean
    // the close tap had leaked through.
    w.tap("menu/promo/close");
    EXPECT_FALSE(w.present("menu/promo"));
    EXPECT_EQ(w.app->opened_urls().size(), 3u);  // the rate tap opened the own page once more
    EXPECT_FALSE(w.logged("tap ignored")) << w.log_text();
}

TEST(MenuPrefab, ShopButtonOpensTheShopScene) {
    ContentWorld w;
    w.load(kMenuScene);
    w.frames(1);
    w.tap("menu/shop");
    // Leaves one frame after the tap for the change to be finished before the new scene is
    // examined.
    w.frames(1);
    EXPECT_EQ(w.app->active_build_index(), 1) << w.log_text();
    EXPECT_NE(w.at("board"), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Coin prefab

// A collector on the player's torso, a solid wall between it and the coin's birth point, and a
// coin dropper using the prefab as its template.
const char* kCoinScene = R"json({
  "objects": [
    {"name": "label", "components": [{"type": "Text"}]},
    {"name": "total", "components": [{"type": "Manager", "score_UI_Text": "/label:Text"}]},
    {"name": "player", "children": [
      {"name": "torso (0)", "position": [5, 1],
       "components": [{"type": "RigidBody2D", "body_type": "kinematic"}],
       "children": [{"name": "collector", "layer": 11,
                     "components": [{"type": "Collider2D", "shape": "circle", "radius": 1, "is_trigger": true}]}]}]},
    {"name": "wall", "position": [0, 0],
     "components": [{"type": "Collider2D", "shape": "box", "size": [1, 30]}]},
    {"name": "decoy", "position": [-4, 0],
     "components": [{"type": "Collider2D", "shape": "circle", "radius": 2, "is_trigger": true}]},
    {"name": "spawner", "position": [-4, 0, 3],
     "components": [{"type": "Coins_Spawn", "coin_0_Pref": "coin_tmpl"}]},
    {"prefab": "coin", "name": "coin_tmpl"}
  ]
})json";

TEST(CoinPrefab, HomesInOnTheCollectorAndCountsOnce) {
    ContentWorld w;
    w.prefs->set_int("coins", 10);
    w.load(kCoinScene);
    w.frames(1);
    // at() finds the template although it is inactive, while find() passes over inactive objects.
    // The copy has the same name, so later find() calls mean the live coin and at() is what still
    // reaches the template once the coin is gone.
    GameObject* tmpl = w.at("coin_tmpl");
    ASSERT_NE(tmpl, nullptr);
    EXPECT_FALSE(tmpl->active());

    Coins_Spawn* spawn = w.scene().find("spawner")->get<Coins_Spawn>();
    // A call may produce no coin, so it is repeated up to 60 times. Stopping at the first coin
    // matters, because a second one could raise the total on its own and hide a double count.
    for (int i = 0; i < 60 && !w.scene().find("coin_tmpl"); ++i) spawn->Coin_0_Spawn();
    GameObject* coin = w.scene().find("coin_tmpl");  // the copy: the template stays inactive
    ASSERT_NE(coin, nullptr) << "no coin in 60 draws";
    ASSERT_NE(coin, tmpl);
    // The spawner sits at z 3, so the coin has its own depth and does not take over the spawner's.
    EXPECT_FLOAT_EQ(coin->position().z, -9);
    TrailRenderer* trail = coin->get<TrailRenderer>();
    ASSERT_NE(trail, nullptr);
    EXPECT_FALSE(trail->emitting);

    bool trail_came_on = false;
    float closest = 1e9f;
    // Runs for at most 480 frames and stops once the total changes. On the way from x -4 to the
    // collector at x 5 stands a solid box from x -0.5 to 0.5 and y -15 to 15. The coin is looked
    // up again in each frame because it may disappear, and the distance serves only the failure
    // message.
    for (int f = 0; f < 8 * 60 && w.prefs->get_int("coins") == 10; ++f) {
        w.frames(1);
        if (GameObject* c = w.scene().find("coin_tmpl")) {
            trail_came_on = trail_came_on || c->get<TrailRenderer>()->emitting;
            closest = std::min(closest, (c->position().xy() - Vec2{5, 1}).length());
        }
    }
    EXPECT_EQ(w.prefs->get_int("coins"), 11) << "closest approach " << closest;
    EXPECT_TRUE(trail_came_on);
    EXPECT_EQ(w.text_at("label"), "0/0/11");

    // A further second gives the coin time to vanish and would show a repeated count while it
    // still overlaps the collector: the total has to stay at 11.
    w.seconds(1);
    EXPECT_EQ(w.scene().find("coin_tmpl"), nullptr) << "the taken coin shrinks away";
    EXPECT_EQ(w.prefs->get_int("coins"), 11);
    ASSERT_EQ(w.at("coin_tmpl"), tmpl);
    EXPECT_FALSE(tmpl->active());
    // The trail was switched on for the copy. The template must be unchanged, or later coins would
    // start with it on.
    EXPECT_FALSE(tmpl->get<TrailRenderer>()->emitting);
    EXPECT_FALSE(w.logged("fault")) << w.log_text();
}

// ---------------------------------------------------------------------------------------------
// Loose weapon prefabs

// The objects a weapon looks up by name, a kinematic hand with a grab point, and the three
// weapon templates.
const char* kWeaponScene = R"json({
  "objects": [
    {"name": "label", "components": [{"type": "Text"}]},
    {"name": "total", "components": [{"type": "Manager", "score_UI_Text": "/label:Text"},
                                     {"type": "Slow_Mo", "t": 1, "y": 1, "slow_go": 5, "slow_back": 1}]},
    {"name": "blood_0_ps", "components": [{"type": "ParticleSystem"}]},
    {"name": "block_0_ps", "components": [{"type": "ParticleSystem"}]},
    {"name": "body_Hit_Audio", "components": [{"type": "AudioSource"},
                                              {"type": "Body_Hit_Audio", "audio_Source": "body_Hit_Audio"}]},
    {"name": "ground", "position": [0, -10],
     "components": [{"type": "Collider2D", "shape": "box", "size": [80, 2]}]},
    {"name": "fighter",
     "components": [{"type": "Stats", "hp": 100, "stamina": 100, "headObj": "fighter"},
                    {"type": "Ignore_Coll", "grab_Objs": ["fighter/hand/grab"]}],
     "children": [
       {"name": "hand", "position": [12, 0],
        "components": [{"type": "RigidBody2D", "body_type": "kinematic"}],
        "children": [{"name": "grab", "tag": "grab",
                      "components": [{"type": "Collider2D", "shape": "circle", "radius": 0.4, "is_trigger": true},
                                     {"type": "Grab", "i": 0}]}]}]},
    {"prefab": "baton", "name": "baton"},
    {"prefab": "nunchucks", "name": "nunchucks"},
    {"prefab": "knout", "name": "knout"}
  ]
})json";

// Pairs a template's name with the number of grips expected, which must match both the joint list
// and the body list of its Item.
struct WeaponCase {
    const char* prefab;
    std::size_t grips;
};
const std::vector<WeaponCase> kWeapons = {{"baton", 1}, {"nunchucks", 2}, {"knout", 1}};

// The template must exist in the loaded scene and carry an Item on its root, as neither pointer is
// checked. The copy is switched on explicitly, whatever state the template is in. The returned
// reference belongs to the scene and must not outlive the world.
Item& copy_of(ContentWorld& w, const char* tmpl, Vec2 at, float rotation) {
    GameObject& copy = w.scene().instantiate(*w.at(tmpl), {at.x, at.y, 0}, rotation);
    copy.set_active(true);
    return *copy.get<Item>();
}

TEST(WeaponPrefabs, FallAndRestOnTheGroundLooseAndInOnePiece) {
    for (const WeaponCase& c : kWeapons) {
        ContentWorld w;
        w.load(kWeaponScene);
        w.frames(1);
        // At x -10 the weapon falls far from the hand at x 12, so it cannot be caught and lands on
        // the ground, which spans x -40 to 40.
        Item& item = copy_of(w, c.prefab, {-10, 0}, 0);
        ASSERT_EQ(item.hjs.size(), c.grips) << c.prefab;
        ASSERT_EQ(item.rbs.size(), c.grips) << c.prefab;
        w.seconds(4);
        const Vec3 p = item.object().position();
        // The ground box is centred at y -10 and 2 high, so its top is at -9. The lower limit
        // allows the weapon's origin to sit a little below that, and the upper one demands that it
        // came down from 0 to within 2 units of the top.
        EXPECT_GT(p.y, -9.5f) << c.prefab << " fell through the ground";
        EXPECT_LT(p.y, -7.0f) << c.prefab << " did not come down";
        EXPECT_FALSE(item.b_lock) << c.prefab;
        for (const auto& j : item.hjs) EXPECT_FALSE(j->has_joint()) << c.prefab << ": grip joint on while loose";
        // Every body of the weapon stays close to the main body: the flail and chain hold.
        for (RigidBody2D* rb : [&] {
                 std::vector<RigidBody2D*> all;
                 item.object().get_in_children(all, false);
                 return all;
             }())
            EXPECT_LT((rb->position() - p.xy()).length(), 3.5f) << c.prefab << ": " << rb->object().path();
        // Every striking part found the scene objects it needs.
        EXPECT_FALSE(w.logged("fault")) << c.prefab << "\n" << w.log_text();
    }
}

TEST(WeaponPrefabs, GripsCatchOnAGrabPointAndHang) {
    struct Case {
        const char* prefab;
        float rotation;  // radians: upside down brings the second grip of the nunchucks first
        std::int32_t grip;
    };
    // The number is an index into the grips, so the turned nunchucks must report 1, which proves
    // that the second grip works and not just the first.
    const std::vector<Case> cases = {
        {"baton", 0, 0}, {"nunchucks", 0, 0}, {"nunchucks", mathx::kPi, 1}, {"knout", 0, 0}};
    for (const Case& c : cases) {
        const std::string what = std::string(c.prefab) + " grip " + std::to_string(c.grip);
        ContentWorld w;
        w.load(kWeaponScene);
        w.frames(1);
        // Starts 2.5 units straight above the grab point at (12, 0), so gravity carries a grip
        // through its small circle of radius 0.4.
        Item& item = copy_of(w, c.prefab, {12, 2.5f}, c.rotation);
        w.seconds(3);
        EXPECT_TRUE(item.b_lock) << what;
        EXPECT_EQ(item.x, c.grip) << what;
        // Guards the indexing in the next check: with too few grips the test stops here instead of
        // reading past the end.
        ASSERT_LT(static_cast<std::size_t>(c.grip), item.hjs.size()) << what;
        EXPECT_TRUE(item.hjs[static_cast<std::size_t>(c.grip)]->has_joint()) << what;
        EXPECT_FALSE(w.present("fighter/hand/grab")) << what << ": the grab point is off while held";
        // The kinematic hand does not fall, so a held weapon stays near y 0. One that slipped
        // would end up below -7, as in the loose weapon test, and -5 separates the two outcomes.
        EXPECT_GT(item.object().position().y, -5.0f) << what << ": the weapon hangs from the hand";
        EXPECT_FALSE(w.logged("fault")) << what << "\n" << w.log_text();
    }
}

// ---------------------------------------------------------------------------------------------
// Duel scene

TEST(DuelScene, TwoPlayersSteerTheirOwnFiguresWithTheirOwnSticks) {
    ContentWorld w;
    Scene& s = w.load_listed("2");
    EXPECT_EQ(s.build_index(), 2);
    w.frames(5);
    GameObject* torso_0 = w.at("player_0/torso (0)");
    GameObject* torso_1 = w.at("player_1/torso (0)");
    ASSERT_NE(torso_0, nullptr);
    ASSERT_NE(torso_1, nullptr);
    EXPECT_EQ(w.text_at("hud/p1_hp"), "hp 100");
    EXPECT_EQ(w.text_at("hud/p2_stamina"), "Stamina 100");
    const float x0 = torso_0->position().x, x1 = torso_1->position().x;

    // Both input arrays are indexed by player, with entry 0 for the left figure and entry 1 for
    // the right one in this test.
    w.input.fire1_held = {true, true};
    w.input.joystick = {Vec2{-1, 0}, Vec2{1, 0}};  // apart, each toward its own side
    w.seconds(0.5f);
    EXPECT_LT(torso_0->position().x, x0 - 2) << "player 1 moves left";
    EXPECT_GT(torso_1->position().x, x1 + 2) << "player 2 moves right";
    // The camera target sits between the two torsos.
    const Vec3 mid = w.at("Multiplayer_Cam_Target")->position();
    // The tolerance of 1 unit accepts a target that is near the midpoint without matching it
    // exactly.
    EXPECT_NEAR(mid.x, (torso_0->position().x + torso_1->position().x) / 2, 1.0f);

    // Only player 2 holds "Fire1": only the second figure steers.
    const float held_x0 = torso_0->position().x, held_x1 = torso_1->position().x;
    // Both sticks are reversed but only the second player holds the button. The second figure must
    // overcome its motion to the right and still end 2 units further left. The first may keep
    // drifting left from before, so only its movement to the right is limited.
    w.input.fire1_held = {false, true};
    w.input.joystick = {Vec2{1, 0}, Vec2{-1, 0}};
    w.seconds(0.5f);
    EXPECT_LT(torso_1->position().x, held_x1 - 2) << "player 2 steers on their own";
    EXPECT_LT(torso_0->position().x, held_x0 + 0.5f)
        << "player 1's stick points right, but without Fire1 it does not steer";
    EXPECT_FALSE(w.logged("fault")) << w.log_text();
}

TEST(DuelScene, ADefeatRestartsTheDuelAndEscapeLeavesIt) {
    ContentWorld w;
    w.load_listed("2");
    w.frames(2);
    // Taken after the first load, so exactly one more is expected. A defeat that kept triggering
    // while hp is 0 would raise the count further within the 1.5 seconds.
    const std::uint64_t loads = w.app->scene_loads();
    w.at("player_1")->get<Stats>()->hp = 0;
    w.seconds(1.5f);
    EXPECT_EQ(w.app->scene_loads(), loads + 1) << w.log_text();
    EXPECT_EQ(w.app->active_build_index(), 2);
    EXPECT_EQ(w.text_at("hud/p2_hp"), "hp 100");  // a fresh duel

    // Pressed in the restarted duel, so this also shows that the reloaded scene still responds to
    // input.
    w.input.escape_down = true;
    w.frames(2);
    EXPECT_EQ(w.app->active_build_index(), 0) << w.log_text();
}

}  // namespace
