// Fighters: vitals and death, the upgrade bonus, the rig set-up, the player pilot and the ground
// sensors, driven through real frames, Box2D contacts and delayed calls.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fighters/conn_obj.hpp"
#include "fighters/grab.hpp"
#include "fighters/ground_sensors.hpp"
#include "fighters/ignore_coll.hpp"
#include "fighters/player_0_stats.hpp"
#include "fighters/player_conn.hpp"
#include "fighters/rigi_com.hpp"
#include "fighters/stats.hpp"
#include "fighters_test_helpers.hpp"
#include "platform/services/input.hpp"
#include "platform/services/ui.hpp"
#include "run/admob.hpp"
#include "run/manager.hpp"
#include "run/scenes_conn.hpp"
#include "test_support.hpp"

using namespace ragbrawl;

using fighters_test::field;
using fighters_test::staged;

namespace {

// Each test stages a figure inactive, sets its values, switches it on and advances a TestWorld in
// frames of this length, so a count of frames is also a count of physics steps. The first frame
// after switching on turns the preset hp and stamina into capacities. Tests that probe later
// behaviour therefore run one frame before changing values, then check the effect frame by frame.
constexpr float kStep = 0.02f;  // one frame of this length runs exactly one fixed step

constexpr Color32 kRed{255, 0, 0, 255};
constexpr Color32 kWhite{255, 255, 255, 255};
// Neither of the colours the pilot paints in these tests, so a readout that is still green was not
// repainted.
constexpr Color32 kGreen{0, 255, 0, 255};

// Counts repeats as well, so an expected 1 also fails when a clip plays twice.
int plays_of(const TestWorld& w, const std::string& clip) {
    int n = 0;
    for (const PlayedClip& p : w.app->played_clips()) n += p.clip == clip;
    return n;
}

// Matches the whole line, not a part of it, so a longer log line that merely contains the text
// does not count.
bool logged(const TestWorld& w, const std::string& line) {
    for (const std::string& l : w.app->log_lines())
        if (l == line) return true;
    return false;
}

Collider2D& box(GameObject& o, Vec2 size) {
    Collider2D& c = o.add<Collider2D>();
    c.size = size;
    return c;
}

RigidBody2D& body(GameObject& o, int type = RigidBody2D::Dynamic, float gravity_scale = 1) {
    RigidBody2D& rb = o.add<RigidBody2D>();
    rb.body_type = type;
    rb.gravity_scale = gravity_scale;
    return rb;
}

// A figure root with Stats, Ignore_Coll, a head, a grab point and a death sound source; staged,
// so the caller sets values before switching it on.
struct Figure {
    GameObject* root;
    Stats* stats;
    Ignore_Coll* rig;
    GameObject* head;
    GameObject* hand;
    GameObject* grab;
};

// The hp and stamina passed here become hpFull and stamina_Full in the first frame, so they act as
// the figure's capacities as well as its starting values. The pointers returned lead into the
// scene of `w` and are of use only while that world lives.
Figure make_figure(TestWorld& w, float hp, float stamina) {
    Figure f;
    f.root = &staged(w.scene(), "fig");
    f.stats = &f.root->add<Stats>();
    f.rig = &f.root->add<Ignore_Coll>();
    AudioSource& src = f.root->add<AudioSource>();
    f.head = &w.make("head", f.root);
    box(*f.head, {1, 1});
    f.hand = &w.make("hand", f.root);
    box(*f.hand, {0.3f, 0.3f});
    f.grab = &w.make("grab_0", f.hand);
    f.grab->set_tag("grab");
    box(*f.grab, {0.2f, 0.2f}).is_trigger = true;
    f.grab->add<Grab>().i = 0;
    // Head and hand are set apart so that their boxes do not overlap. Neither has a rigid body, so
    // gravity leaves them where a test puts them.
    f.head->set_local_position({0, 1, 0});
    f.hand->set_local_position({2, 0, 0});
    f.stats->hp = hp;
    f.stats->stamina = stamina;
    f.stats->headObj = f.head;
    f.stats->Ignore_Coll_ = f.rig;
    f.stats->audio_Source = &src;
    // With a single entry the clip played at death can only be die_0, which lets the tests count
    // it by name.
    f.stats->dead_Audio = {"die_0"};
    f.rig->grab_Objs = {f.grab};
    return f;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Stats and Player_0_Stats

TEST(Stats, CapacitiesIncludeTheBoughtUpgrades) {
    struct Case {
        const char* name;
        bool player;
        int hp_upgrades;  // 0 = key never written
        int stamina_upgrades;
        float hp, stamina;
    };
    // Each bought upgrade is worth one point: 100 + 7 = 107 hp and 50 + 3 = 53 stamina. The bot
    // row stores the same upgrades but has no Player_0_Stats, so its values must stay at 100 and
    // 50.
    const std::vector<Case> cases{
        {"player without upgrades", true, 0, 0, 100, 50},
        {"player with upgrades", true, 7, 3, 107, 53},
        {"bot ignores the store", false, 7, 3, 100, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        // The store has to be filled before the root is switched on, because the bonus is added at
        // creation. A zero count skips the write, which covers the case of an absent key.
        if (c.hp_upgrades) w.prefs->set_int("player_0_Stats_HP", c.hp_upgrades);
        if (c.stamina_upgrades) w.prefs->set_int("player_0_Stats_Stamina", c.stamina_upgrades);
        Figure f = make_figure(w, 100, 50);
        if (c.player) f.root->add<Player_0_Stats>().Stats_ = f.stats;
        f.root->set_active(true);
        EXPECT_FLOAT_EQ(f.stats->hp, c.hp);   // the bonus lands at creation
        EXPECT_FLOAT_EQ(f.stats->hpFull, 0);  // capacities wait for the first-enabled hook
        // Checking hp again after this frame shows that the bonus is not added a second time when
        // the capacities are taken.
        w.frames(1, kStep);
        EXPECT_FLOAT_EQ(f.stats->hp, c.hp);
        EXPECT_FLOAT_EQ(f.stats->hpFull, c.hp);
        EXPECT_FLOAT_EQ(f.stats->stamina, c.stamina);
        EXPECT_FLOAT_EQ(f.stats->stamina_Full, c.stamina);
    }
}

TEST(Stats, EachFrameClampsStaminaToPlusMinusCapacity) {
    struct Case {
        float capacity, set_to, expect;
    };
    // The range is symmetric, so with capacity 50 a value of -80 becomes -50 while -20 is left
    // alone. Capacity 0 collapses the range, and both 5 and -5 end at 0.
    for (const Case c : {Case{50, 70, 50}, Case{50, -80, -50}, Case{50, -20, -20}, Case{0, 5, 0}, Case{0, -5, 0}}) {
        SCOPED_TRACE(testing::Message() << c.capacity << " " << c.set_to);
        TestWorld w;
        Figure f = make_figure(w, 100, c.capacity);
        f.root->set_active(true);
        // This frame must come before the new value is set. Otherwise 70 would itself be taken as
        // the capacity and nothing would be clamped.
        w.frames(1, kStep);
        f.stats->stamina = c.set_to;
        w.frames(1, kStep);
        EXPECT_FLOAT_EQ(f.stats->stamina, c.expect);
    }
}

TEST(Stats, DeathRunsOnceGrabsOffAtOnceCollidersOffThreeSecondsLater) {
    for (const bool silent : {false, true}) {
        SCOPED_TRACE(silent ? "empty death list" : "one death clip");
        TestWorld w;
        Figure f = make_figure(w, 100, 10);
        // With no clip to choose from, the rest of the death sequence must still run: grabs off at
        // once, colliders off later.
        if (silent) f.stats->dead_Audio.clear();
        f.root->set_active(true);
        w.frames(1, kStep);
        ASSERT_EQ(f.rig->ignore_Objs.size(), 3u);  // head, hand, grab point

        f.stats->hp = 0;  // exactly 0 is dead
        w.frames(1, kStep);
        EXPECT_TRUE(f.stats->close_b);
        EXPECT_FALSE(f.grab->active());
        EXPECT_EQ(plays_of(w, "die_0"), silent ? 0 : 1);
        EXPECT_TRUE(f.head->get<Collider2D>()->is_enabled());

        f.stats->hp = -40;  // later hits keep lowering; nothing revives or repeats
        // The two waits straddle the three-second delay: colliders are still on after about 2.9
        // seconds and off after about 3.1.
        w.seconds(2.9f, kStep);
        EXPECT_TRUE(f.head->get<Collider2D>()->is_enabled());
        w.seconds(0.2f, kStep);
        EXPECT_FALSE(f.head->get<Collider2D>()->is_enabled());
        EXPECT_FALSE(f.hand->get<Collider2D>()->is_enabled());
        // The grab object was already deactivated at death. Its collider is switched off as well
        // because it is one of the three entries in ignore_Objs.
        EXPECT_FALSE(f.grab->get<Collider2D>()->is_enabled());
        EXPECT_EQ(plays_of(w, "die_0"), silent ? 0 : 1);
        EXPECT_FLOAT_EQ(f.stats->hp, -40);
    }
}

// The limit is strict: a head at exactly -20 is still in play and -20.01 is out. The frame that
// notices the fall only writes hp, and the death check picks up the 0 one frame later, so close_b
// lags by a frame.
TEST(Stats, HeadBelowMinusTwentySetsHpToZeroAndDeathFollowsNextFrame) {
    struct Case {
        float head_y;
        bool falls_out;
    };
    for (const Case c : {Case{-20, false}, Case{-20.01f, true}}) {
        SCOPED_TRACE(c.head_y);
        TestWorld w;
        Figure f = make_figure(w, 100, 10);
        f.root->set_active(true);
        w.frames(1, kStep);
        f.head->set_position({0, c.head_y, 0});
        w.frames(1, kStep);
        EXPECT_FLOAT_EQ(f.stats->hp, c.falls_out ? 0 : 100);
        EXPECT_FALSE(f.stats->close_b);
        w.frames(1, kStep);
        EXPECT_EQ(f.stats->close_b, c.falls_out);
    }
}

// Setting hp to 0 for a fallen figure would raise -5 to 0. The rule must skip a figure that is
// already dead, and the second frame gives a late write the chance to show.
TEST(Stats, FallOutLeavesTheHpOfADeadFigureAlone) {
    TestWorld w;
    Figure f = make_figure(w, -5, 10);
    f.root->set_active(true);
    w.frames(1, kStep);
    ASSERT_TRUE(f.stats->close_b);
    f.head->set_position({0, -50, 0});
    w.frames(2, kStep);
    EXPECT_FLOAT_EQ(f.stats->hp, -5);
}

// ---------------------------------------------------------------------------------------------
// Rig set-up

TEST(IgnoreColl, CollectsActiveCollidersBelowTheRootOnceAtCreation) {
    // The list is filled depth first, parent before child and siblings in order of creation, which
    // is why the weapon comes between the arm and the twin. The indices checked below depend on
    // that order.
    TestWorld w;
    GameObject& root = staged(w.scene(), "fig");
    Ignore_Coll& rig = root.add<Ignore_Coll>();
    GameObject& arm = w.make("arm", &root);
    Collider2D& arm_c = box(arm, {1, 1});
    GameObject& weapon = w.make("weapon", &arm);
    Collider2D& weapon_c = box(weapon, {0.2f, 1});
    GameObject& twin = w.make("twin", &root);
    Collider2D& twin_a = box(twin, {1, 1});
    Collider2D& twin_b = box(twin, {2, 2});
    GameObject& off = w.make("off", &root);
    box(off, {1, 1});
    // Switched off on its own, so it stays inactive when the root is switched on and its collider
    // is not collected.
    off.set_active(false);
    arm.set_local_position({3, 0, 0});
    twin.set_local_position({6, 0, 0});
    root.set_active(true);

    ASSERT_EQ(rig.ignore_Objs.size(), 4u);  // inactive "off" left out
    EXPECT_EQ(rig.ignore_Objs[0].get(), &arm_c);
    EXPECT_EQ(rig.ignore_Objs[1].get(), &weapon_c);  // weapons below a part belong to the figure
    EXPECT_EQ(rig.ignore_Objs[2].get(), &twin_a);
    EXPECT_EQ(rig.ignore_Objs[3].get(), &twin_b);  // listed, but stands for the first collider

    w.frames(1, kStep);
    PhysicsWorld& ph = physics_of(w.scene());
    EXPECT_TRUE(ph.is_ignoring(arm_c, weapon_c));
    EXPECT_TRUE(ph.is_ignoring(weapon_c, twin_a));
    // Pairing goes through the first collider of each listed object, so the entry for twin_b
    // resolves to twin_a. The second collider therefore still collides with the rest of the
    // figure.
    EXPECT_FALSE(ph.is_ignoring(arm_c, twin_b));
    EXPECT_FALSE(ph.is_ignoring(weapon_c, twin_b));

    // Called directly, without a death, to show that the timer alone switches the listed colliders
    // off after three seconds.
    rig.Coll_Off_Timer();
    w.seconds(3.1f, kStep);
    EXPECT_FALSE(arm_c.is_enabled());
    EXPECT_FALSE(weapon_c.is_enabled());
    EXPECT_FALSE(twin_a.is_enabled());
    EXPECT_TRUE(twin_b.is_enabled());  // the second collider of an object is never switched off
}

// numb is the row where pairing starts, and each row is paired with every other entry. Starting at
// 2 with three parts gives 2-0 and 2-1 but never 0-1. A start at or past the end of the list pairs
// nothing.
TEST(IgnoreColl, PairsRowsFromTheStartingNumb) {
    struct Case {
        int numb;
        std::vector<std::pair<int, int>> ignored;  // unordered pairs i < j expected ignored
        // The counter stops at the last index, 2 for three parts, when it started in range. An
        // out-of-range start such as 3 or 7 is left as it was.
        int numb_after;
    };
    const std::vector<Case> cases{
        {0, {{0, 1}, {0, 2}, {1, 2}}, 2},
        {1, {{0, 1}, {0, 2}, {1, 2}}, 2},  // rows 1 and 2 reach row 0 from the other side
        {2, {{0, 2}, {1, 2}}, 2},
        {3, {}, 3},
        {7, {}, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.numb);
        TestWorld w;
        GameObject& root = staged(w.scene(), "fig");
        Ignore_Coll& rig = root.add<Ignore_Coll>();
        rig.numb = c.numb;
        std::vector<Collider2D*> cs;
        for (int i = 0; i < 3; ++i) {
            GameObject& part = w.make("part" + std::to_string(i), &root);
            // The boxes are 1 wide and 2 apart, so they never touch, and the ignored pairs can
            // only come from the rig set-up.
            part.set_local_position({2.0f * static_cast<float>(i), 0, 0});
            cs.push_back(&box(part, {1, 1}));
        }
        root.set_active(true);
        w.frames(1, kStep);
        for (int i = 0; i < 3; ++i)
            for (int j = i + 1; j < 3; ++j) {
                const bool want =
                    std::find(c.ignored.begin(), c.ignored.end(), std::make_pair(i, j)) != c.ignored.end();
                EXPECT_EQ(physics_of(w.scene()).is_ignoring(*cs[i], *cs[j]), want) << i << "-" << j;
                // Asked in both orders, because ignoring a pair must hold whichever collider is
                // named first.
                EXPECT_EQ(physics_of(w.scene()).is_ignoring(*cs[j], *cs[i]), want) << j << "-" << i;
            }
        EXPECT_EQ(rig.numb, c.numb_after);
    }
}

TEST(IgnoreColl, IgnoredPairsNeverTouch) {
    // Two overlapping dynamic parts of one figure fall together instead of pushing apart.
    TestWorld w;
    GameObject& root = staged(w.scene(), "fig");
    root.add<Ignore_Coll>();
    GameObject& a = w.make("a", &root);
    GameObject& b = w.make("b", &root);
    // With gravity scale 0 on both bodies, only a contact between them could change their x. The
    // boxes overlap by half their width, so one missed ignore would show as a shift within the 20
    // frames.
    body(a, RigidBody2D::Dynamic, 0);
    body(b, RigidBody2D::Dynamic, 0);
    box(a, {1, 1});
    box(b, {1, 1});
    b.set_local_position({0.5f, 0, 0});
    root.set_active(true);
    w.frames(20, kStep);
    EXPECT_FLOAT_EQ(a.position().x, 0);
    EXPECT_FLOAT_EQ(b.position().x, 0.5f);
}

// Only values below zero are refused. A start past the end of the list is accepted and simply
// pairs nothing.
TEST(IgnoreColl, NegativeNumbIsRejectedAtLoad) {
    TestWorld w;
    EXPECT_THROW(w.load(R"({"objects": [{"name": "fig", "components": [{"type": "Ignore_Coll", "numb": -1}]}]})"),
                 SceneError);
}

TEST(RigiCOM, PlacesTheCentreOfMassWhenFirstEnabled) {
    TestWorld w;
    GameObject& o = staged(w.scene(), "torso");
    body(o);
    box(o, {1, 2});
    o.add<Rigi_COM>().v2_COM = {0.25f, -0.5f};
    o.set_active(true);
    // The box is centred on the body, so its natural centre of mass is (0, 0). Switching the
    // object on does not change that yet; the offset from v2_COM arrives in the first frame.
    EXPECT_EQ(o.get<RigidBody2D>()->get_center_of_mass(), Vec2(0, 0));
    w.frames(1, kStep);
    const Vec2 com = o.get<RigidBody2D>()->get_center_of_mass();
    EXPECT_NEAR(com.x, 0.25f, 1e-5f);
    EXPECT_NEAR(com.y, -0.5f, 1e-5f);
}

// ---------------------------------------------------------------------------------------------
// Player pilot

namespace {

// The player's figure in a world without gravity: Stats and Player_Conn on the root, the lead
// body, a joystick, the two readouts and the run-flow objects.
struct Pilot {
    TestWorld w;
    GameObject* root;
    GameObject* lead;
    RigidBody2D* lead_rb;
    Stats* stats;
    Player_Conn* pc;
    Text* text_hp;
    Text* text_stamina;

    // Leaves the root inactive so a test can still change fields before start(). The stamina
    // passed here becomes the capacity in the first frame.
    explicit Pilot(float stamina = 100) {
        physics_of(w.scene()).set_gravity({0, 0});
        GameObject& hud = w.make("hud");
        text_hp = &w.make("hp", &hud).add<Text>();
        text_stamina = &w.make("stamina", &hud).add<Text>();
        text_hp->color = kGreen;
        text_stamina->color = kGreen;
        Joystick& stick = w.make("stick").add<Joystick>();

        root = &staged(w.scene(), "player");
        stats = &root->add<Stats>();
        Ignore_Coll& rig = root->add<Ignore_Coll>();
        pc = &root->add<Player_Conn>();
        lead = &w.make("torso (0)", root);
        lead_rb = &body(*lead, RigidBody2D::Dynamic, 0);
        box(*lead, {1, 1});
        stats->hp = 100;
        stats->stamina = stamina;
        // One body serves as both head and lead, so a drop below -20 triggers the fall-out rule of
        // Stats and that of Player_Conn together. A test that wants only one of them has to
        // silence the other.
        stats->headObj = lead;
        stats->Ignore_Coll_ = &rig;
        stats->objs = {lead};
        pc->objs = {lead};
        pc->Joystick_ = &stick;
        pc->move_f = 5;
        pc->balance_f = 3;
        pc->conn_b = true;
        pc->Stats_ = stats;
        pc->text_HP = text_hp;
        pc->text_Stamina = text_stamina;
    }
    // Runs the frame that takes the capacities. Values set after this call are clamped against
    // them instead of becoming new ones.
    void start() {
        root->set_active(true);
        w.frames(1, kStep);
    }
    // The button stays down over the following frames until release(). Only the first of those
    // frames counts as a press; the later ones are a hold.
    void hold(Vec2 stick) {
        w.input.fire1_held[0] = true;
        w.input.joystick[0] = stick;
    }
    // Leaves the joystick deflected, so whatever stops after this call stops because of the button
    // and not because of the stick.
    void release() { w.input.fire1_held[0] = false; }
};

void expect_vec(Vec2 got, Vec2 want) {
    EXPECT_NEAR(got.x, want.x, 1e-4f);
    EXPECT_NEAR(got.y, want.y, 1e-4f);
}

// A stamina value that one resting step (+9.5 per second) turns into exactly `target`.
float before_rest_step(float target) {
    // One resting step adds about 0.19. Subtracting it from the target is subject to rounding, so
    // adding it back may miss by a hair. The loops move s one representable float at a time until
    // the sum meets the target; for 30 that is close to 29.81.
    const float refill = 9.5f * kStep;
    float s = target - refill;
    while (s + refill < target) s = std::nextafter(s, 1e9f);
    while (s + refill > target) s = std::nextafter(s, -1e9f);
    return s;
}

}  // namespace

// Velocity is the stick times move_f plus boost: with boost 2 the diagonal gives 0.6 * 7 = 4.2 and
// -0.8 * 7 = -5.6. Boost then closes a fiftieth of its gap to 10, so 2 becomes 2.16. Stamina falls
// by 0.5 per unit of |x| + |y|, here 1.4 * 0.5 = 0.7, so a centred stick costs nothing.
TEST(PlayerConn, SteersTheLeadBodyAlongTheJoystick) {
    struct Case {
        const char* name;
        Vec2 stick;
        float boost;
        Vec2 lead_velocity;
        Vec2 velocity;  // after the step
        float boost_after;
        float stamina_after;
    };
    const std::vector<Case> cases{
        {"full right", {1, 0}, 0, {0, 0}, {5, 0}, 0.2f, 50 - 0.5f},
        {"diagonal uses the boost from before easing", {0.6f, -0.8f}, 2, {0, 0}, {4.2f, -5.6f}, 2.16f, 50 - 0.7f},
        {"centred holds the body still", {0, 0}, 4, {3, -1}, {0, 0}, 4.12f, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pilot p;
        p.start();
        // Set after start(), so 50 is a level well inside the capacity of 100 and neither the
        // drain nor the refill is hidden by the clamp.
        p.stats->stamina = 50;
        p.pc->boost_f = c.boost;
        p.lead_rb->set_velocity(c.lead_velocity);
        p.hold(c.stick);
        p.w.frames(1, kStep);
        expect_vec(p.lead_rb->velocity(), c.velocity);
        EXPECT_NEAR(p.pc->boost_f, c.boost_after, 1e-5f);
        EXPECT_NEAR(p.stats->stamina, c.stamina_after, 1e-4f);
        EXPECT_NEAR(p.pc->joystick_v_Summ, std::fabs(c.stick.x) + std::fabs(c.stick.y), 1e-6f);
        p.release();
        p.w.frames(1, kStep);
        EXPECT_EQ(p.pc->joystick_v_Summ, 0);  // reset in every step that does not steer
    }
}

// Speed is measured as |x| + |y| at the moment of the press, so (10, -8) gives 18 and reaches the
// limit while (-10, 7.9) gives 17.9 and does not. A reset puts boost to 0 before that step's
// easing, hence 0.2 afterwards; without one, 7 eases to 7.06.
TEST(PlayerConn, PressAtManhattanEighteenResetsTheBoost) {
    struct Case {
        const char* name;
        Vec2 lead_velocity;
        float stamina;
        bool armed;
        float boost_after;
        float speed_summ;      // measured at the press; -1 = no measurement
        bool pressed_earlier;  // "Fire1" went down a frame before (at rest) and is only held now
    };
    // The disarmed row uses 20 stamina on purpose: one resting step lifts it only to 20.19, well
    // under the re-arm level of 30, so the pilot cannot re-arm in the middle of the check.
    const std::vector<Case> cases{
        {"exactly 18", {10, -8}, 50, true, 0.2f, 18, false},
        {"17.9 keeps the boost", {-10, 7.9f}, 50, true, 7.06f, 17.9f, false},
        {"no stamina: no reset, no steering", {10, -8}, 0, true, 7, -1, false},
        {"disarmed: no reset, no steering", {10, -8}, 20, false, 7, -1, false},
        {"held, not pressed: no new measurement", {10, -8}, 50, true, 7.06f, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pilot p;
        p.start();
        if (c.pressed_earlier) {
            p.hold({1, 0});
            p.w.frames(1, kStep);
        }
        p.stats->stamina = c.stamina;
        p.pc->conn_b = c.armed;
        p.pc->boost_f = 7;
        // Written after the optional earlier press, whose steering would otherwise overwrite it.
        // In that row the measurement was made at rest, so speed_Summ stays 0 although the body is
        // now fast.
        p.lead_rb->set_velocity(c.lead_velocity);
        p.hold({1, 0});
        p.w.frames(1, kStep);
        EXPECT_NEAR(p.pc->boost_f, c.boost_after, 1e-5f);
        if (c.speed_summ >= 0) {
            EXPECT_NEAR(field<float>(*p.pc, "speed_Summ"), c.speed_summ, 1e-5f);
            EXPECT_NEAR(field<float>(*p.pc, "speed_x"), c.pressed_earlier ? 0 : std::fabs(c.lead_velocity.x), 1e-5f);
        } else {
            EXPECT_EQ(field<float>(*p.pc, "speed_Summ"), 0);
            expect_vec(p.lead_rb->velocity(), c.lead_velocity);  // not steered
        }
    }
}

TEST(PlayerConn, RunningDryDisarmsUntilStaminaClimbsAboveThirty) {
    Pilot p;
    p.start();
    // One full-deflection step costs 0.5, so this lands on exactly 0 and tests the edge between
    // empty and overdrawn.
    p.stats->stamina = 0.5f;
    p.hold({1, 0});
    p.w.frames(1, kStep);
    EXPECT_FLOAT_EQ(p.stats->stamina, 0);  // exactly 0 does not disarm
    EXPECT_TRUE(p.pc->conn_b);
    // Cleared so that the velocity after the next frame shows whether that step steered.
    p.lead_rb->set_velocity({0, 0});
    p.w.frames(1, kStep);  // no steering at 0; the refill lets the next step steer
    expect_vec(p.lead_rb->velocity(), {0, 0});
    EXPECT_NEAR(p.stats->stamina, 0.19f, 1e-6f);
    p.w.frames(1, kStep);
    // The step may start because 0.19 is above zero, and it still pays the full 0.5. Stamina ends
    // near -0.31, and going below zero is what disarms the pilot.
    EXPECT_LT(p.stats->stamina, 0);
    EXPECT_FALSE(p.pc->conn_b);
    EXPECT_EQ(p.text_stamina->color, kRed);
    // The first step left a boost of 0.2, so this one steers at 5 + 0.2 = 5.2.
    EXPECT_GT(p.lead_rb->velocity().x, 5);

    // Holding on while disarmed rests: 9.5 per second until above 30.
    int frames = 0;
    // The frame limit ends the loop if the pilot never re-arms, and the count check below then
    // fails instead of the test hanging.
    while (!p.pc->conn_b && frames < 1000) {
        p.lead_rb->set_velocity({0, 0});
        p.w.frames(1, kStep);
        ++frames;
        if (!p.pc->conn_b) expect_vec(p.lead_rb->velocity(), {0, 0});
    }
    EXPECT_EQ(frames, 160);  // from -0.31 in steps of 0.19 to just above 30
    EXPECT_GT(p.stats->stamina, 30);
    EXPECT_EQ(p.text_stamina->color, kWhite);
    const float before = p.stats->stamina;
    p.w.frames(1, kStep);
    EXPECT_LT(p.stats->stamina, before);  // steering again
}

// Re-arming needs more than 30, so exactly 30 changes nothing. The white repaint happens above 30
// and below 40; at 40 the pilot still re-arms but the text keeps its colour.
TEST(PlayerConn, RearmAndRepaintThresholdsAreAbsoluteStamina) {
    struct Case {
        float after_step;
        bool armed;
        Color32 colour;
    };
    for (const Case c :
         {Case{30, false, kGreen}, Case{30.5f, true, kWhite}, Case{39.9f, true, kWhite}, Case{40, true, kGreen}}) {
        SCOPED_TRACE(c.after_step);
        Pilot p;
        p.start();
        p.pc->conn_b = false;
        p.stats->stamina = before_rest_step(c.after_step);
        p.w.frames(1, kStep);
        // Compared exactly and fatally: if the step missed the value by one float, the checks at
        // the edges 30 and 40 would prove nothing.
        ASSERT_EQ(p.stats->stamina, c.after_step);
        EXPECT_EQ(p.pc->conn_b, c.armed);
        EXPECT_EQ(p.text_stamina->color, c.colour);
    }
}

TEST(PlayerConn, SmallCapacityNeverRearms) {
    Pilot p(20);  // capacity 20: the clamp keeps stamina below the re-arm threshold
    p.start();
    p.pc->conn_b = false;
    p.hold({1, 0});
    // Unclamped, five seconds of refill would add 47.5 and pass 30 easily. Only the capacity of 20
    // holds it back, so the pilot rests for good even with the button held.
    p.w.seconds(5, kStep);
    EXPECT_FALSE(p.pc->conn_b);
    EXPECT_FLOAT_EQ(p.stats->stamina, 20);
}

TEST(PlayerConn, GameOverRunsOnceAndReloadsTheSceneASecondLater) {
    Pilot p;
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "ragbrawl_fighters_test";
    std::filesystem::create_directories(dir);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the reload can read it.
    std::ofstream(dir / "fight.json") << R"({"objects": []})";
    p.w.app->set_scene_list({{0, "0", dir / "fight.json"}});
    GameObject& total = p.w.make("total");
    Manager& m = total.add<Manager>();
    m.score_UI_Text = &p.w.make("score").add<Text>();
    GameObject& flow = p.w.make("flow");
    p.pc->Scenes_Conn_ = &flow.add<Scenes_Conn>();
    p.pc->AdMob_ = &flow.add<AdMob>();
    p.start();
    m.Score_Plus(1);
    // Taken before the death so that the later checks count only the reload caused by the game
    // over.
    const std::uint64_t loads = p.w.app->scene_loads();

    p.stats->hp = 0;
    p.w.frames(1, kStep);
    EXPECT_EQ(p.text_hp->color, kRed);
    EXPECT_EQ(p.w.ads.count("show"), 1);

    // From now on the fixed step does nothing: no steering, no refill.
    const float stamina = p.stats->stamina = 50;
    p.hold({1, 0});
    // Together with the death frame this is about 0.82 seconds, still short of the one-second
    // delay. The next 0.3 seconds pass it, and the last 1.5 would reveal a second reload.
    p.w.seconds(0.8f, kStep);
    EXPECT_EQ(p.w.ads.count("show"), 1);
    expect_vec(p.lead_rb->velocity(), {0, 0});
    EXPECT_FLOAT_EQ(p.stats->stamina, stamina);
    EXPECT_EQ(p.w.app->scene_loads(), loads);

    p.w.seconds(0.3f, kStep);
    EXPECT_EQ(p.w.app->scene_loads(), loads + 1);
    p.w.seconds(1.5f, kStep);
    EXPECT_EQ(p.w.app->scene_loads(), loads + 1);
}

// The limit is strict, as it is for the head. A fall writes hp 0 and the end of the run follows a
// frame later, while a pilot already at -3 ends in the first frame and keeps -3 instead of being
// raised to 0.
TEST(PlayerConn, LeadBodyBelowMinusTwentyEndsTheRunNextFrame) {
    struct Case {
        float y;
        float hp;
        float hp_after;
    };
    for (const Case c : {Case{-20, 100, 100}, Case{-20.5f, 100, 0}, Case{-20.5f, -3, -3}}) {
        SCOPED_TRACE(testing::Message() << c.y << " " << c.hp);
        Pilot p;
        p.start();
        p.stats->close_b = true;  // keep the figure's own death and fall-out rules out of the way
        p.stats->hp = c.hp;
        p.lead->set_position({0, c.y, 0});
        p.w.frames(1, kStep);
        EXPECT_FLOAT_EQ(p.stats->hp, c.hp_after);
        EXPECT_EQ(field<bool>(*p.pc, "end_b"), c.hp <= 0);  // game over waits a frame after a fall
        p.w.frames(1, kStep);
        EXPECT_EQ(field<bool>(*p.pc, "end_b"), c.hp_after <= 0);
    }
}

TEST(PlayerConn, ContactWithLayerNineWritesNine) {
    for (const int layer : {9, 8}) {
        SCOPED_TRACE(layer);
        TestWorld w;
        physics_of(w.scene()).set_gravity({0, 0});
        GameObject& pilot = staged(w.scene(), "pilot");
        body(pilot);
        box(pilot, {1, 1});
        Stats& stats = pilot.add<Stats>();
        // Must be positive, or the figure would count as dead in its first frame.
        stats.hp = 10;
        stats.headObj = &pilot;
        Player_Conn& pc = pilot.add<Player_Conn>();
        pc.objs = {&pilot};
        pc.Stats_ = &stats;
        GameObject& wall = staged(w.scene(), "wall");
        wall.set_layer(layer);
        // Two boxes of width 1 with centres 0.8 apart overlap by 0.2, so contact starts without
        // any movement or gravity. Only the wall's layer differs between the two runs.
        wall.set_position({0.8f, 0, 0});
        box(wall, {1, 1});
        wall.set_active(true);
        pilot.set_active(true);
        w.frames(3, kStep);
        EXPECT_EQ(logged(w, "9"), layer == 9);
    }
}

// ---------------------------------------------------------------------------------------------
// Ground sensors

namespace {

// A figure whose parts stand on a floor; the lead body floats apart, without gravity.
struct Standing {
    TestWorld w;
    GameObject* root;
    Stats* stats;
    GameObject* lead;
    RigidBody2D* lead_rb;
    std::vector<GameObject*> parts;

    // The floor's top lies at y = 0, and the 0.5 boxes centred at 0.25 stand exactly on it. The
    // lead body at height 10 touches nothing and has no gravity, so its velocity changes only when
    // something sets it.
    Standing(const std::string& floor_name, int part_count) {
        GameObject& floor = staged(w.scene(), floor_name);  // the collider takes its size when woken
        floor.set_position({0, -0.5f, 0});
        box(floor, {40, 1});
        floor.set_active(true);
        root = &staged(w.scene(), "fig");
        stats = &root->add<Stats>();
        stats->hp = 100;
        stats->stamina = 100;
        // Differs from the 3 that the pilot test gives Player_Conn, so the resulting velocity
        // tells which component did the pushing.
        stats->balance_f = 4;
        lead = &w.make("lead", root);
        lead_rb = &body(*lead, RigidBody2D::Dynamic, 0);
        box(*lead, {1, 1});
        lead->set_local_position({0, 10, 0});
        stats->headObj = lead;
        stats->objs = {lead};
        for (int i = 0; i < part_count; ++i) {
            GameObject& part = w.make("part" + std::to_string(i), root);
            body(part);
            box(part, {0.5f, 0.5f});
            part.set_local_position({2.0f * static_cast<float>(i), 0.25f, 0});
            parts.push_back(&part);
        }
    }
    // Stamina gained over `n` steps once the parts rest on the floor.
    float gain_over(int n) {
        w.frames(5, kStep);
        stats->stamina = 10;
        w.frames(n, kStep);
        return stats->stamina - 10;
    }
};

}  // namespace

// The floor must be named exactly "ground"; a capital letter or a trailing space stops the push.
// Over 10 steps, 0.2 seconds, three sensors give 0.2 * (9.5 + 30) = 7.9 stamina, one gives 3.9 and
// none leaves the bare refill of 1.9.
TEST(GroundSensors, PlayerFeetAndTorsoPushThroughThePilot) {
    struct Case {
        const char* name;
        std::string floor;
        std::vector<std::string> sensors;
        int pushing;  // sensors expected to push
    };
    const std::vector<Case> cases{
        {"feet and torso", "ground", {"P_Foot_L_0", "P_Foot_R_0", "Torso_3"}, 3},
        {"one foot", "ground", {"P_Foot_R_0"}, 1},
        {"the head does nothing", "ground", {"P_Head"}, 0},
        {"other name", "Ground", {"P_Foot_L_0", "Torso_3"}, 0},
        {"trailing space", "ground ", {"P_Foot_L_0"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Standing s(c.floor, static_cast<int>(c.sensors.size()));
        Player_Conn& pc = s.root->add<Player_Conn>();
        pc.objs = {s.lead};
        pc.Stats_ = s.stats;
        pc.balance_f = 3;
        for (std::size_t i = 0; i < c.sensors.size(); ++i) {
            // Sensors are created by their registered type name, so one table can mix types. The
            // casts below then hand the pilot to whichever type was made.
            Component& sensor = s.parts[i]->add(*s.w.registry.find(c.sensors[i]));
            if (auto* ps = dynamic_cast<Player_Ground_Sensor*>(&sensor)) ps->Player_Conn_ = &pc;
            if (auto* head = dynamic_cast<P_Head*>(&sensor)) head->Player_Conn_ = &pc;
        }
        s.root->set_active(true);
        const int steps = 10;
        // Resting refill of the pilot (Fire1 up) plus 10 per second per pushing sensor.
        EXPECT_NEAR(s.gain_over(steps), steps * kStep * (9.5f + 10.0f * static_cast<float>(c.pushing)), 1e-3f);
        // A push sets the velocity and does not add to it, so three sensors still give 3 and not
        // 9.
        expect_vec(s.lead_rb->velocity(), c.pushing ? Vec2{0, 3} : Vec2{0, 0});
    }
}

// The push sets the lead body to (0, balance_f * x), so 4 * 1.5 = 6. Stamina rises by 0.2 per step
// and sensor whatever the multiplier, 4 in all over 10 steps with two sensors. There is no
// Player_Conn here, so no resting refill is mixed in.
TEST(GroundSensors, GroundingPushesThroughStatsWithItsMultiplier) {
    struct Case {
        const char* name;
        float x;
        float hp;
        Vec2 velocity;
        float gain_per_step;
    };
    const std::vector<Case> cases{
        {"multiplier 1.5", 1.5f, 100, {0, 6}, 0.2f},
        {"multiplier 0 stops the body", 0, 100, {0, 0}, 0.2f},
        {"dead figure", 1.5f, 0, {2, 2}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Standing s("ground", 2);
        Ignore_Coll& rig = s.root->add<Ignore_Coll>();
        s.stats->Ignore_Coll_ = &rig;
        for (GameObject* part : s.parts) {
            Grounding& g = part->add<Grounding>();
            g.Stats_ = s.stats;
            g.x = c.x;
        }
        s.root->set_active(true);
        s.w.frames(1, kStep);
        // Set after a first frame with the figure alive. The parts keep their colliders for three
        // seconds after death and this test runs far less, so a dead figure gets no push because
        // of its hp and not because contact was lost.
        s.stats->hp = c.hp;
        // Non-zero on both axes, so the test can tell a body that was stopped from one that was
        // left alone.
        s.lead_rb->set_velocity({2, 2});
        EXPECT_NEAR(s.gain_over(10), 10 * 2 * c.gain_per_step, 1e-3f);  // two sensors
        expect_vec(s.lead_rb->velocity(), c.velocity);
    }
}

// ---------------------------------------------------------------------------------------------
// Scene data

TEST(FightersSceneData, EveryFieldLoadsUnderItsName) {
    // The loader rejects unknown fields, so this pins every name the scene data may use.
    TestWorld w;
    // Keys are the member names without the trailing underscore, such as "Stats" for Stats_. A
    // reference is a path to an object, with ":Type" added when it means a component, and it may
    // point to an object that appears later in the text, as headObj does.
    Scene& s = w.load(R"({"objects": [
      {"name": "hud", "children": [{"name": "hp", "components": [{"type": "Text"}]},
                                   {"name": "st", "components": [{"type": "Text"}]}]},
      {"name": "flow", "components": [{"type": "Scenes_Conn"}, {"type": "AdMob"}, {"type": "Joystick"}]},
      {"name": "fig", "components": [
        {"type": "AudioSource"},
        {"type": "Ignore_Coll", "grab_Objs": ["/fig/head/grab"], "numb": 0, "ignore_Objs": []},
        {"type": "Stats", "hp": 80, "hpFull": 0, "stamina": 40, "stamina_Full": 0, "headObj": "/fig/head",
         "blood_Color": [0.5, 0, 0, 1], "b_dead": true, "close_b": false, "Ignore_Coll": "/fig:Ignore_Coll",
         "audio_Source": "/fig:AudioSource", "dead_Audio": ["die_0", "die_1"], "objs": ["/fig/head"], "balance_f": 6},
        {"type": "Player_0_Stats", "Stats": "/fig:Stats"},
        {"type": "Player_Conn", "objs": ["/fig/head"], "Joystick": "/flow:Joystick", "move_f": 7, "boost_f": 1,
         "force_f": 2, "balance_f": 3, "stamina_refresh_x": 4, "target_tap": [1, 2, 3], "norm": [0, 1, 0],
         "velo": [4, 5, 6], "joystick_v": [0.5, 0.5], "speed_x": 0, "speed_y": 0, "speed_Summ": 0,
         "joystick_x_abs": 0, "joystick_y_abs": 0, "joystick_v_Summ": 0, "conn_b": true, "Stats": "/fig:Stats",
         "end_b": false, "lead_Tran": "/fig/head", "text_HP": "/hud/hp:Text", "text_Stamina": "/hud/st:Text",
         "Scenes_Conn": "/flow:Scenes_Conn", "AdMob": "/flow:AdMob"}],
       "children": [
        {"name": "head", "components": [
          {"type": "RigidBody2D"}, {"type": "Collider2D"},
          {"type": "Rigi_COM", "v2_COM": [0, -0.2]},
          {"type": "Grounding", "Stats": "/fig:Stats", "x": 1.5},
          {"type": "P_Foot_L_0", "Player_Conn": "/fig:Player_Conn"},
          {"type": "P_Foot_R_0", "Player_Conn": "/fig:Player_Conn"},
          {"type": "Torso_3", "Player_Conn": "/fig:Player_Conn"},
          {"type": "P_Head", "Player_Conn": "/fig:Player_Conn"},
          {"type": "Conn_Obj", "conn_Obj": "/fig/head", "ps_Obj": "/fig/head/grab"}],
         "children": [{"name": "grab", "tag": "grab", "components": [{"type": "Grab", "i": 0}]}]}]}
    ]})");
    // No frame is run after loading, so the values read below are the loaded ones plus whatever
    // creation itself did.
    GameObject& fig = *s.find_path("fig");
    const Player_Conn& pc = *fig.get<Player_Conn>();
    EXPECT_EQ(pc.target_tap, Vec3(1, 2, 3));
    EXPECT_FLOAT_EQ(pc.stamina_refresh_x, 4);
    EXPECT_EQ(pc.Stats_.get(), fig.get<Stats>());
    EXPECT_EQ(fig.get<Stats>()->dead_Audio.size(), 2u);
    EXPECT_TRUE(fig.get<Stats>()->b_dead);
    EXPECT_EQ(s.find_path("fig/head")->get<Torso_3>()->Player_Conn_.get(), &pc);
    // Player_0_Stats ran at creation with an empty store: nothing added.
    EXPECT_FLOAT_EQ(fig.get<Stats>()->hp, 80);
}
