// What a new player meets in the first minutes: a calm start without the scene's own bot, the
// hints in turn and kept as seen, hints naming keys only for players who use them; the fight as
// a phone shows it (both fighters in view in portrait, figures large enough to read); and danger
// readable at a glance (the hp gauge pulsing, the edges flashing on a hit taken, the arena's
// ends marked before the fall, the player's hit flash unlike the bots' shirts).
#include <cmath>
#include <string>
#include <vector>

#include "combat/weapon.hpp"
#include "feel_screens_support.hpp"
#include "fighters/stats.hpp"
#include "opponents/bot_0_conn.hpp"
#include "platform/app/scene_draw.hpp"
#include "platform/services/physics.hpp"
#include "platform/services/rendering.hpp"
#include "run/manager.hpp"
#include "ui/fall_out_warning.hpp"
#include "ui/first_run_hint.hpp"
#include "ui/hit_edge_flash.hpp"
#include "ui/hud_gauge.hpp"

using namespace ragbrawl;

namespace {

// A path that finds nothing counts as inactive, so a false result also covers an object that has
// left the scene.
bool active(ShippedScene& s, const std::string& path) {
    GameObject* o = s.scene().find_path(path);
    return o && o->active();
}

// Living bots in play, the spawner's inactive templates aside.
int bots_in_play(ShippedScene& s) {
    int n = 0;
    s.scene().for_each<Bot_0_Conn>([&](const Bot_0_Conn& b) {
        // The active test comes first, so `Stats_` of an inactive template is not read.
        if (b.object().active() && !b.Stats_->dead()) ++n;
    });
    return n;
}

// Null once the hint object is gone, which the tests read as "no hints left". Fetch it again after
// a load, since the new fight has its own object.
First_Run_Hint* hint(ShippedScene& s) {
    GameObject* o = s.scene().find_path("first_hint");
    return o ? o->get<First_Run_Hint>() : nullptr;
}

// An unset key reads as 0, so a hint this device has not met needs no setup; a seen one reads 1.
double seen(ShippedScene& s, std::size_t h) { return s.app->device_settings().get(First_Run_Hint::kSeenKeys[h], 0); }

// A device that has ended `runs` runs, in a fresh fight.
void device_with_runs(ShippedScene& s, double runs) {
    // The count has to be stored before the load, because the fight decides on the scene's bot as
    // it starts.
    s.app->device_settings().set("runs", runs);
    s.load(0);
}

}  // namespace

struct CalmCase {
    const char* name;
    double runs_ended;
    bool scene_bot_fights;
};

class CalmStart : public ::testing::TestWithParam<CalmCase> {};

TEST_P(CalmStart, TheScenesBotWaitsForTheDevicesThirdRun) {
    ShippedScene s;
    device_with_runs(s, GetParam().runs_ended);
    s.frames(2);
    EXPECT_EQ(active(s, "bot"), GetParam().scene_bot_fights);
    // Counting the living bots as well shows that the spawner has added none in these two frames,
    // which the check by path would miss.
    EXPECT_EQ(bots_in_play(s), GetParam().scene_bot_fights ? 1 : 0);
}

// The change lies between one and two ended runs: with 1 ended the second run is still calm, with
// 2 ended the third has the bot. The 40 shows that the count is a threshold and not a single
// match.
INSTANTIATE_TEST_SUITE_P(FirstRuns, CalmStart,
                         ::testing::Values(CalmCase{"new_device", 0, false}, CalmCase{"one_run_ended", 1, false},
                                           CalmCase{"two_runs_ended", 2, true}, CalmCase{"many_runs", 40, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FirstRuns, ACalmRunStillGetsTheSpawnersFirstBot) {
    ShippedScene s;
    // Half a second short of the earliest spawn at 25 s. The wait of 6 s below then reaches 30.5
    // s, half a second past the latest.
    s.seconds(24.5f);
    EXPECT_EQ(bots_in_play(s), 0) << "nobody to fight before the spawner's delay";
    // The calm stretch must not cost an idle player any health either.
    EXPECT_EQ(s.at("player").get<Stats>()->hp, s.at("player").get<Stats>()->hpFull);
    ASSERT_TRUE(s.until([&] { return bots_in_play(s) == 1; }, 6)) << "the first bot 25-30 s in";
}

TEST(FirstRuns, HintsComeInTurnEachWhenThePlayerHasDoneTheLastAndAreKept) {
    ShippedScene s;
    s.frames(2);
    First_Run_Hint* h = hint(s);
    ASSERT_NE(h, nullptr);
    // The reference is kept for the whole test: the hints change the text of this one object, so
    // `line.text` follows the current hint.
    const Text& line = *s.at("first_hint/panel/drag").get<Text>();
    EXPECT_EQ(h->current(), First_Run_Hint::Steer);
    EXPECT_EQ(line.text, "Drag anywhere to fly");
    EXPECT_TRUE(active(s, "first_hint/panel"));

    s.input.fire1_held[0] = true;
    s.input.joystick[0] = {1, 0};
    s.frames(3);
    // Letting go of everything keeps the steering from leaking into the later steps, where some
    // other action has to complete the hint.
    s.input = {};
    EXPECT_EQ(seen(s, First_Run_Hint::Steer), 1);
    EXPECT_FALSE(active(s, "first_hint/panel")) << "a pause between hints";

    // Hitting waits for something to hit: the calm start has no bot yet.
    s.seconds(5);
    // `kHints`, one past the last hint, stands for none showing. Steer is done by now and Hit is
    // held back for want of a bot.
    EXPECT_EQ(h->current(), First_Run_Hint::kHints);
    s.at("bot").set_active(true);
    ASSERT_TRUE(s.until([&] { return h->current() == First_Run_Hint::Hit; }, 3));
    EXPECT_EQ(line.text, "Hit the bots with your weapons");
    // With the bot gone again no real hit can complete the hint during the next 30 frames, and the
    // hint has to stay although its reason to appear has left.
    s.at("bot").set_active(false);
    s.frames(30);
    EXPECT_EQ(h->current(), First_Run_Hint::Hit) << "shown until done or its time is up";
    std::vector<Weapon*> weapons;
    s.at("player").get_in_children(weapons, false);
    ASSERT_FALSE(weapons.empty());
    weapons.front()->recoil_b = true;  // what a landed soft hit leaves
    s.frames(1);
    EXPECT_EQ(seen(s, First_Run_Hint::Hit), 1);
    // Completing one hint marks that one alone; the next still has to be shown.
    EXPECT_EQ(seen(s, First_Run_Hint::Rest), 0);

    Stats& player = *s.at("player").get<Stats>();
    ASSERT_TRUE(s.until([&] { return h->current() == First_Run_Hint::Rest; }, 3));
    EXPECT_EQ(line.text, "Rest on the ground for stamina");
    // At a fifth of full there is room to win stamina back, which is what completes this hint.
    player.stamina = player.stamina_Full * 0.2f;
    // Resting on the ground wins stamina back well before the hint's own time runs out.
    ASSERT_TRUE(s.until([&] { return seen(s, First_Run_Hint::Rest) == 1; }, h->max_time - 1));
    // The wait above ends a second before the hint would time out, so "seen" came from resting;
    // the raised stamina confirms it.
    EXPECT_GT(player.stamina, player.stamina_Full * 0.2f);

    ASSERT_TRUE(s.until([&] { return h->current() == First_Run_Hint::Coins; }, 3));
    EXPECT_EQ(line.text, "Coins buy upgrades in the Shop");
    // Time alone, well within the hint's limit, must not mark it; the coin added below does.
    s.frames(10);
    EXPECT_EQ(seen(s, First_Run_Hint::Coins), 0);
    s.at("total").get<Manager>()->Coins_Plus(1);
    s.frames(2);
    EXPECT_EQ(seen(s, First_Run_Hint::Coins), 1);
    // Looked up afresh because `h` pointed to the component that has now left the scene; do not
    // read `h` from here on.
    EXPECT_EQ(hint(s), nullptr) << "no hints left";

    // The seen marks live in the device settings, which outlast the scene, so the new fight starts
    // with no hint object.
    s.load(0);
    s.frames(2);
    EXPECT_EQ(hint(s), nullptr) << "kept as seen on this device";
}

TEST(FirstRuns, AHintNotDoneGoesAfterItsTimeAndOneCutShortByDeathComesBack) {
    ShippedScene s;
    s.frames(2);
    First_Run_Hint* h = hint(s);
    ASSERT_NE(h, nullptr);
    s.seconds(h->max_time - 0.5f);
    EXPECT_EQ(h->current(), First_Run_Hint::Steer);
    // Half a second before the limit the hint still shows; this second carries it half a second
    // past, and timing out counts as seen just as doing it does.
    s.seconds(1);
    EXPECT_EQ(seen(s, First_Run_Hint::Steer), 1) << "shown its full time: seen";

    // Steer was marked by its timeout. Marking Hit by hand makes Rest the first unseen hint, and
    // Rest needs no bot in play.
    s.app->device_settings().set(First_Run_Hint::kSeenKeys[First_Run_Hint::Hit], 1);
    s.load(0);
    h = hint(s);
    ASSERT_TRUE(s.until([&] { return h->current() == First_Run_Hint::Rest; }, 3)) << "the first hint not seen";
    s.at("player").get<Stats>()->hp = 0;
    s.frames(2);
    EXPECT_FALSE(active(s, "first_hint/panel")) << "never over the game-over card";
    // Death hides the panel without marking the hint, unlike a timeout, and this is what lets it
    // return in the next run.
    EXPECT_EQ(seen(s, First_Run_Hint::Rest), 0);
    s.load(0);
    h = hint(s);
    ASSERT_TRUE(s.until([&] { return h->current() == First_Run_Hint::Rest; }, 3)) << "comes back next run";
}

struct InputKindCase {
    const char* name;
    RawInput raw;
    bool key_hints;
};

class HintsByInputKind : public ::testing::TestWithParam<InputKindCase> {};

TEST_P(HintsByInputKind, KeysAreNamedOnlyToPlayersWhoUsedThem) {
    ShippedScene s;
    // Noted before the first frame, so the hint panel is judged with the kind of input already
    // known.
    s.app->note_input(GetParam().raw);
    s.frames(2);
    EXPECT_EQ(active(s, "first_hint/panel/keys"), GetParam().key_hints);
    // Space goes in through `s.input` and not `note_input`, so opening the pause does not itself
    // make the player a key user; the rows expecting false depend on that.
    s.input.space_down = true;
    s.frames(1);
    ASSERT_TRUE(active(s, "pause/panel"));
    EXPECT_EQ(active(s, "pause/panel/card/escape"), GetParam().key_hints) << "\"Esc / Back\"";
    // The input kind has to survive a change of scene, so the duel is checked without noting the
    // input again.
    s.load(2);
    s.frames(2);
    EXPECT_TRUE(active(s, "hud/hint"));
    EXPECT_EQ(active(s, "hud/hint/keys"), GetParam().key_hints) << "the duel's \"Back (Esc)\"";
}

namespace {
RawInput raw_of(std::vector<PointerEvent> pointer, std::vector<KeyEvent> keys) {
    RawInput r;
    r.pointer = std::move(pointer);
    r.keys = std::move(keys);
    return r;
}
using PK = PointerEvent::Kind;
}  // namespace

// The controller row sends a key event whose second field is 0 instead of `kKeyboard`, so a button
// press does not count as using keys. The last row does send a keyboard key, but together with a
// finger, and the finger wins.
INSTANTIATE_TEST_SUITE_P(
    FirstRuns, HintsByInputKind,
    ::testing::Values(
        InputKindCase{"nothing_yet", {}, false},
        InputKindCase{"mouse_drag", raw_of({{PK::Down, 0, {10, 10}}, {PK::Move, 0, {60, 10}}}, {}), false},
        InputKindCase{"controller_button", raw_of({}, {{"a", 0, true}}), false},
        InputKindCase{"a_key", raw_of({}, {{"W", kKeyboard, true}}), true},
        InputKindCase{"a_finger_and_a_key", raw_of({{PK::Down, 7, {10, 10}}}, {{"AC Back", kKeyboard, true}}), false}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

struct View {
    DrawList list;
    int w = 0, h = 0;
    // Whether a world point lies inside the drawn view, `margin` world units from its edges.
    bool shows(Vec2 p, float margin = 0) const {
        // The list stores only the half height; the half width follows from the screen's shape. A
        // half height of 8 on 720x1280 gives 8 * 720 / 1280 = 4.5 units to each side.
        const float half_w = list.view_half_height * static_cast<float>(w) / static_cast<float>(h);
        return std::fabs(p.x - list.view_center.x) <= half_w - margin &&
               std::fabs(p.y - list.view_center.y) <= list.view_half_height - margin;
    }
    // The full view height is twice the half height: 360 pixels over a half height of 9 make 20
    // pixels per unit.
    float pixels_per_unit() const { return static_cast<float>(h) / (2 * list.view_half_height); }
};

// The size is passed to the collecting step as well as kept in the view, so `shows` and
// `pixels_per_unit` work with the same screen the list was made for.
View view_of(ShippedScene& s, int w, int h) {
    View v;
    v.w = w;
    v.h = h;
    collect_draw_list(s.scene(), s.app->interpolation_alpha(), w, h, v.list);
    return v;
}

Vec2 at(ShippedScene& s, const std::string& path) {
    const Vec3 p = s.at(path).position();
    return {p.x, p.y};
}

}  // namespace

TEST(PhoneView, PortraitShowsThePlayerAndTheFirstBotAtTheStart) {
    struct Screen {
        const char* name;
        int w, h;
    };
    // CSS pixels of two phones held upright, at their pixel ratios, and a landscape desktop.
    const Screen screens[] = {{"360x640 at 2", 720, 1280}, {"412x915 at 2.625", 1082, 2402}, {"1280x720", 1280, 720}};
    // The sizes are CSS pixels times the ratio, rounded: 412 * 2.625 = 1081.5 becomes 1082, and
    // 915 * 2.625 = 2401.9 becomes 2402.
    for (const Screen& sc : screens) {
        SCOPED_TRACE(sc.name);
        ShippedScene s;
        s.app->device_settings().set("runs", 2);  // past the calm runs: the scene's bot is there
        s.load(0);
        for (const float t : {0.0f, 0.5f, 1.0f}) {
            SCOPED_TRACE("at " + std::to_string(t) + " s");
            // The steps add up within one fight: one frame first, then half a second twice, so the
            // samples fall near 0, 0.5 and 1 s. The view is collected anew each time because
            // camera and fighters move.
            s.seconds(t == 0 ? 1.0f / 60 : 0.5f);
            const View v = view_of(s, sc.w, sc.h);
            for (const char* part : {"player/head", "player/foot_L", "bot/head", "bot/foot_R"})
                EXPECT_TRUE(v.shows(at(s, part), 0.5f)) << part;
        }
    }
}

TEST(PhoneView, AZoomedOutFightStillDrawsFiguresLargeEnoughToRead) {
    ShippedScene s;
    s.frames(2);
    s.at("camera").get<Camera>()->orthographic_size = 18;  // the follow camera's widest
    const View v = view_of(s, 800, 360);
    const float figure = at(s, "player/head").y - at(s, "player/foot_L").y;
    // Drawn at the camera's own size of 18, a 360 pixel high screen would have 360 / 36 = 10
    // pixels per unit and a figure would need 5 units to reach 50. The scale is therefore taken
    // from the drawn view, which may be tighter.
    EXPECT_GE(figure * v.pixels_per_unit(), 50) << "pixels from foot to head at 800x360";
    // The drawing may narrow its view but must not write that back, or the follow camera would go
    // on from a size it never chose.
    EXPECT_EQ(s.at("camera").get<Camera>()->orthographic_size, 18) << "the size itself stays the camera's";
}

// ---- Danger cues ----

namespace {

// A quiet fight: the scene's bot off, so nothing but the test touches the player.
struct QuietFight : ShippedScene {
    // The spawner keeps running here. Its first bot comes after more than 24.5 s, so a test stays
    // quiet as long as it is shorter than that.
    QuietFight() {
        at("bot").set_active(false);
        frames(2);
    }
    Stats& player() { return *at("player").get<Stats>(); }
};

// Strict on both sides, so pale or orange pixels do not count: (200, 60, 60) is red, (255, 120,
// 120) is not.
bool is_red(Rgb c) { return c.r > 110 && c.g < 70 && c.b < 70; }

}  // namespace

TEST(DangerCues, TheHpGaugePulsesRedBelowThirtyPercentWhileAlive) {
    QuietFight s;
    const HUD_Gauge& gauge = *s.at("hud/hp").get<HUD_Gauge>();
    const Image& back = *s.at("hud/hp").get<Image>();
    // A copy, while `back` is a reference: the live colour is compared with this one after the
    // pulse has come and gone.
    const Color32 calm = back.color;
    // 32% and 28% sit close on either side of the 30% limit, so a limit moved by a few points
    // fails the test.
    s.player().hp = s.player().hpFull * 0.32f;
    s.frames(20);
    EXPECT_FALSE(gauge.low());
    EXPECT_EQ(back.color, calm);
    s.player().hp = s.player().hpFull * 0.28f;
    int redder = 0, calmer = 0;
    std::uint8_t last = back.color.r;
    for (int f = 0; f < 60; ++f) {  // a second: the pulse goes both ways
        s.frames(1);
        // Frames where the red channel stays the same count for neither side, so both totals come
        // from real changes; a colour that merely turned red once would leave `calmer` too low.
        redder += back.color.r > last;
        calmer += back.color.r < last;
        last = back.color.r;
    }
    EXPECT_TRUE(gauge.low());
    EXPECT_GT(redder, 5);
    EXPECT_GT(calmer, 5);
    s.player().hp = 0;
    s.frames(2);
    EXPECT_FALSE(gauge.low()) << "no pulse behind the game-over card";
    // Death must also put the calm colour back, not just stop the pulse at whatever shade it had
    // reached.
    EXPECT_EQ(back.color, calm);
}

TEST(DangerCues, AHitTakenFlashesTheScreensEdgesRedForAMoment) {
    struct Case {
        const char* name;
        float hp_change;
        bool flash;
    };
    const Case cases[] = {{"a graze", -1, true}, {"a heavy hit", -40, true}, {"healing", 10, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuietFight s;
        // Starting at 80 keeps the player alive through the heavy hit, which leaves 40; a death
        // would suppress the flash under test.
        s.player().hp = 80;
        s.seconds(1);  // that drop flashes too; let it fade
        const Hit_Edge_Flash& flash = *s.at("hit_edge").get<Hit_Edge_Flash>();
        ASSERT_EQ(flash.strength(), 0);
        const Shot before = s.shoot(800, 360, "hit_edge_before");
        // The strip is the left 2% of the screen, 16 by 360 pixels, or 5760 in all. Fewer than 20
        // red ones before the hit make the 200 asked for afterwards meaningful.
        EXPECT_LT(before.count(0, 0, 0.02f, 1, is_red), 20) << "no red edge before a hit";

        s.player().hp += c.hp_change;
        s.frames(1);
        EXPECT_EQ(flash.strength() > 0, c.flash);
        if (!c.flash) continue;
        // A loss of 1 hp has to show too, so the strength has a floor and does not shrink in
        // proportion to the hit.
        EXPECT_GE(flash.strength(), flash.weakest);
        const Shot shot = s.shoot(800, 360, std::string("hit_edge_") + (c.hp_change < -10 ? "heavy" : "graze"));
        EXPECT_GT(shot.count(0, 0, 0.02f, 1, is_red), 200) << "left edge";
        EXPECT_GT(shot.count(0.98f, 0, 1, 1, is_red), 200) << "right edge";
        // Compared with the shot taken before the hit, because the fight itself may hold red
        // pixels; 10 more are allowed for what moved in a frame.
        EXPECT_LE(shot.count(0.3f, 0.3f, 0.7f, 0.7f, is_red), before.count(0.3f, 0.3f, 0.7f, 0.7f, is_red) + 10)
            << "the fight in the middle stays clear";
        s.seconds(flash.fade_time + 0.05f);
        EXPECT_EQ(flash.strength(), 0) << "gone within its fade";
    }
    QuietFight s;
    const Hit_Edge_Flash& flash = *s.at("hit_edge").get<Hit_Edge_Flash>();
    s.player().hp = 99;
    s.frames(1);
    const float graze = flash.strength();
    // This drop is 40 and comes while the graze is still fading, so a harder hit must outdo a
    // running flash.
    s.player().hp = 59;
    s.frames(1);
    EXPECT_GT(flash.strength(), graze) << "a harder hit flashes harder";
    s.player().hp = 0;
    s.frames(1);
    // A loss of 59 is the largest here, yet the strength is 0: death cuts off the flash still
    // running from the frame before.
    EXPECT_EQ(flash.strength(), 0) << "the killing blow is the game-over card's";
}

TEST(DangerCues, TheArenasEndsAreMarkedAndFlyingOutWarns) {
    struct Case {
        const char* name;
        float x, vx;
        int heading;  // -1 left, 1 right, 0 no warning
    };
    // Position and speed count together, with the ends at -45 and 45. From 40 at speed 10 the end
    // is 0.5 s away; from -10 at -60 it is 35 units or about 0.6 s, and both warn. From -10 at -3
    // it is nearly 12 s, and there is no warning. Past the end the warning shows even at rest.
    const Case cases[] = {
        {"hovering in the middle", 0, 0, 0},
        {"near the right end, flying on", 40, 10, 1},
        {"near the right end, flying back", 40, -10, 0},
        {"at the right end, drifting back in", 43, -2, 0},
        {"past the left end", -47, 0, -1},
        {"fast toward the left from the middle", -10, -60, -1},
        {"slowly toward the left from the middle", -10, -3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuietFight s;
        const Fall_Out_Warning& w = *s.at("fall_warning").get<Fall_Out_Warning>();
        EXPECT_EQ(w.left_end(), -45);
        EXPECT_EQ(w.right_end(), 45);
        EXPECT_EQ(s.at("arena_edge_L").position().x, -45);
        EXPECT_EQ(s.at("arena_edge_R").position().x, 45);
        // High in the air, where nothing but gravity changes the flight for a frame.
        GameObject& player = s.at("player");
        const Vec3 lead = s.at("player/torso (0)").position();
        // Moves the whole player by the torso's distance from (c.x, 15), so the torso lands there
        // and the root keeps its offset from it. With the torso at 2 and the root at 1.5, a target
        // of 40 puts the root at 39.5.
        player.set_position(player.position() + Vec3{c.x - lead.x, 15 - lead.y, 0});
        // The bodies share one velocity, so the limbs do not tug the torso off its course. The
        // lambda's vector lives until the loop ends.
        for (RigidBody2D* b : [&] {
                 std::vector<RigidBody2D*> bodies;
                 player.get_in_children(bodies, false);
                 return bodies;
             }())
            b->set_velocity({c.vx, 0});
        s.frames(1);
        EXPECT_EQ(w.heading_out(), c.heading);
        EXPECT_EQ(s.at("fall_warning/label").active(), c.heading != 0);
    }
}

TEST(DangerCues, EveryArenaInTurnHasItsEndsMarked) {
    for (const double runs : {0.0, 1.0, 2.0}) {  // the scene's own arena, then the others in turn
        SCOPED_TRACE("runs ended " + std::to_string(runs));
        ShippedScene s;
        s.app->device_settings().set("runs", runs);
        s.load(0);
        s.frames(2);
        const Fall_Out_Warning& w = *s.at("fall_warning").get<Fall_Out_Warning>();
        // The ends are those of the floor the player stands on, or beyond it (platforms).
        float floor_l = 0, floor_r = 0, top_l = -1e9f, top_r = -1e9f;
        // Kept for a second pass: which ground reaches an end is known only after the whole floor
        // has been measured.
        std::vector<const Collider2D*> grounds;
        s.scene().for_each<Collider2D>([&](const Collider2D& c) {
            const GameObject& g = c.object();
            // Inactive grounds are left out, so the floor measured is that of the arena in play.
            if (g.name() != "ground" || !g.active()) return;
            grounds.push_back(&c);
            // The offset shifts the collider from its object and half the width leads to its edge:
            // centre 0 and width 90 give -45. Both extremes start from 0, so the floor is expected
            // to span the middle.
            floor_l = std::min(floor_l, g.position().x + c.offset.x - c.size.x / 2);
            floor_r = std::max(floor_r, g.position().x + c.offset.x + c.size.x / 2);
        });
        for (const Collider2D* c : grounds) {  // the highest surface at each end carries its marker
            const float x = c->object().position().x + c->offset.x,
                        top = c->object().position().y + c->offset.y + c->size.y / 2;
            // Exact comparison works because this repeats the sum that made `floor_l`, in the same
            // order. Where several grounds share an end, the highest top is kept.
            if (x - c->size.x / 2 == floor_l) top_l = std::max(top_l, top);
            if (x + c->size.x / 2 == floor_r) top_r = std::max(top_r, top);
        }
        EXPECT_EQ(s.at("arena_edge_L").position().y, top_l);
        EXPECT_EQ(s.at("arena_edge_R").position().y, top_r);
        // Also catches a scene where no ground was found: `floor_l` would still be 0 and the
        // comparisons below would say little.
        ASSERT_LT(floor_l, -20);
        EXPECT_EQ(w.left_end(), floor_l);
        EXPECT_EQ(w.right_end(), floor_r);
        EXPECT_EQ(s.at("arena_edge_L").position().x, floor_l);
        EXPECT_EQ(s.at("arena_edge_R").position().x, floor_r);
    }
}

TEST(DangerCues, ThePlayersHitFlashIsUnlikeTheBotsShirts) {
    QuietFight s;
    const Color flash = s.player().blood_Color;
    // Reading the spawner's templates covers the three kinds of bot without waiting for them to
    // appear.
    for (const char* bot : {"Bots_Spawn/bot_0_Pref", "Bots_Spawn/bot_1_Pref", "Bots_Spawn/bot_2_Pref"}) {
        SCOPED_TRACE(bot);
        const Color shirt = s.at(std::string(bot) + "/torso (0)").get<SpriteRenderer>()->color;
        // The sum of the channel differences, from 0 for equal colours to 3 for black against
        // white. (1, 1, 1) against (1, 0.5, 0.5) gives 1.0 and would pass.
        const float d = std::fabs(flash.r - shirt.r) + std::fabs(flash.g - shirt.g) + std::fabs(flash.b - shirt.b);
        EXPECT_GT(d, 0.8f) << "a hit player would read as a bot";
    }
}
