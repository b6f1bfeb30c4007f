// Opponents: the bot pilot's drive, rests, tiredness, successor request and pay-out; the bot
// spawner's sides, heights and special kinds; the three auxiliary movers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "fighters/stats.hpp"
#include "opponents/block.hpp"
#include "opponents/bot_0_conn.hpp"
#include "opponents/bots_spawn.hpp"
#include "opponents/extra_conn.hpp"
#include "opponents/fireball_defe.hpp"
#include "pickups/coins_spawn.hpp"
#include "run/manager.hpp"
#include "test_support.hpp"

using namespace ragbrawl;

namespace {

constexpr float kStep = App::kFixedStep;  // frames of exactly one fixed step each

// Live, switched-on copies of a template, found by the name copies inherit.
int count_copies(Scene& s, const std::string& name) {
    int n = 0;
    for (GameObject* o : s.roots())
        if (o->name() == name && o->active() && !o->destroy_pending()) ++n;
    return n;
}

// Death pays before the successor is requested, so a payout that lifts the score to 6 or more
// already allows a special kind.
int count_successors(Scene& s) { return count_copies(s, "k0") + count_copies(s, "k1") + count_copies(s, "k2"); }

std::vector<GameObject*> copies(Scene& s, const std::string& name) {
    std::vector<GameObject*> out;
    for (GameObject* o : s.roots())
        if (o->name() == name && o->active() && !o->destroy_pending()) out.push_back(o);
    return out;
}

GameObject& make_template(TestWorld& w, const std::string& name) {
    GameObject& t = w.make(name);
    t.set_active(false);
    return t;
}

// The shared scene objects a bot needs: the ledger on "total", the spawner with three plain
// templates, a coin dropper with a plain coin template, and a target marker.
struct Arena {
    Manager* manager;
    Bots_Spawn* spawner;
    Coins_Spawn* coins;
    GameObject* target;
};

Arena make_arena(TestWorld& w, std::int32_t score) {
    physics_of(w.scene()).set_gravity({0, 0});
    GameObject& hud = w.make("hud");
    Text& text = hud.add<Text>();
    GameObject& total = w.make("total");
    Manager& m = total.add<Manager>();
    m.score_UI_Text = &text;
    m.score = score;

    GameObject& spawn_obj = w.make("bots_spawn");
    Bots_Spawn& bs = spawn_obj.add<Bots_Spawn>();
    bs.bot_0_Pref = &make_template(w, "k0");
    bs.bot_1_Pref = &make_template(w, "k1");
    bs.bot_2_Pref = &make_template(w, "k2");
    bs.Manager_ = &m;
    bs.x = 40;

    GameObject& coins_obj = w.make("coins_spawn");
    coins_obj.set_position({3, 4, 0});
    Coins_Spawn& cs = coins_obj.add<Coins_Spawn>();
    cs.coin_0_Pref = &make_template(w, "coin");

    GameObject& target = w.make("target");
    return {&m, &bs, &cs, &target};
}

struct Bot {
    GameObject* root;
    Stats* stats;
    Bot_0_Conn* pilot;
    GameObject* lead;
    RigidBody2D* lead_rb;
    GameObject* head;
};

// A bot figure: root with Stats and the pilot, a weightless lead body and a body-less head.
Bot make_bot(TestWorld& w, const Arena& a, float hp, float stamina) {
    GameObject& root = w.make("bot");
    GameObject& lead = w.make("torso (0)", &root);
    RigidBody2D& rb = lead.add<RigidBody2D>();
    GameObject& head = w.make("head", &root);
    head.set_position({0, 1, 0});
    Stats& st = root.add<Stats>();
    st.hp = hp;
    st.stamina = stamina;
    Bot_0_Conn& p = root.add<Bot_0_Conn>();
    p.Manager_ = a.manager;
    p.Stats_ = &st;
    p.Bots_Spawn_ = a.spawner;
    p.head_Obj = &head;
    p.target = a.target;
    p.objs = {&lead};
    p.conn_b = true;
    p.score_Price = 2;
    p.coins_Price = 0;
    p.Coins_Spawn_ = a.coins;
    return {&root, &st, &p, &lead, &rb, &head};
}

double now(TestWorld& w) { return w.scene().game_time(); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Bot_0_Conn

TEST(BotPilot, SceneDataNamesInDeclaredOrder) {
    TestWorld w;
    Bot_0_Conn probe;
    FieldCollector fc;
    probe.describe(fc);
    std::vector<std::string> names;
    for (const Field& s : fc.fields) names.push_back(s.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Manager", "Stats", "Bots_Spawn", "head_Obj", "target", "objs",
                                               "lead_Tran", "vT", "vR", "speed", "dead_b", "conn_b", "rest_b",
                                               "spawn_b", "score_Price", "coins_Price", "Coins_Spawn"}));
    const ComponentType& t = w.registry.of<Bot_0_Conn>();
    for (const char* step :
         {"Attack_Start", "Rest_Start", "Attack_Burst", "Rest_Short", "Aim_Refresh", "Death", "Coins_Drop"})
        EXPECT_GE(t.find_step(step), 0) << step;
}

// A bot entering a run that has scored charges at once at 20-25 along the 3D-normalised aim; one
// entering a run at score 0 stands still for 1.5-2.5 s first.
TEST(BotPilot, EntryDriveDependsOnTheRunScore) {
    for (std::uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        {
            TestWorld w(seed);
            Arena a = make_arena(w, 3);
            a.target->set_position({27, 0, 5});  // outside the rest strip, z off the plane
            Bot b = make_bot(w, a, 100, 1000);
            w.frames(1, kStep);
            Bot_0_Conn& p = *b.pilot;
            EXPECT_FALSE(p.rest_b);
            EXPECT_GE(p.speed, 20.0f);
            EXPECT_LE(p.speed, 25.0f);
            EXPECT_EQ(p.lead_Tran, ObjRef(b.lead));
            EXPECT_EQ(p.vR.z, 0.0f);
            EXPECT_LE(std::fabs(p.vR.x), 3.0f);
            EXPECT_LE(std::fabs(p.vR.y), 2.0f);
            const Vec3 aim = Vec3{27, 0, 5} + p.vR;  // from a lead body at the origin
            const float len = aim.length();
            EXPECT_NEAR(p.vT.x, aim.x / len, 1e-5);
            EXPECT_NEAR(p.vT.y, aim.y / len, 1e-5);
            EXPECT_NEAR(p.vT.z, aim.z / len, 1e-5);
            const Vec2 vel = b.lead_rb->velocity();
            EXPECT_NEAR(vel.x, p.vT.x * p.speed, 1e-3);
            EXPECT_NEAR(vel.y, p.vT.y * p.speed, 1e-3);
        }
        {
            TestWorld w(seed);
            Arena a = make_arena(w, 0);
            a.target->set_position({27, 0, 0});
            Bot b = make_bot(w, a, 100, 1000);
            double started = -1;
            for (int i = 0; i < 150 && started < 0; ++i) {
                w.frames(1, kStep);
                if (!b.pilot->rest_b)
                    started = now(w);
                else
                    EXPECT_EQ(b.lead_rb->velocity(), Vec2(0, 0));
            }
            EXPECT_GE(started, 1.5);
            EXPECT_LE(started, 2.5 + 2 * kStep + 1e-6);
            w.frames(1, kStep);
            EXPECT_GT(b.lead_rb->velocity().length(), 5.0f);  // drives from the first burst on
        }
    }
}

// The entry speed lasts until the first burst 1-1.5 s in; from then on the speed is redrawn in
// 10-20 every 0.1-1 s.
TEST(BotPilot, BurstsRedrawTheSpeed) {
    TestWorld w(7);
    Arena a = make_arena(w, 1);
    a.target->set_position({27, 0, 0});
    Bot b = make_bot(w, a, 100, 1000);
    w.frames(1, kStep);
    const float entry_speed = b.pilot->speed;
    std::vector<double> changes;
    float last = entry_speed;
    for (int i = 0; i < 500; ++i) {
        w.frames(1, kStep);
        if (b.pilot->speed != last) {
            changes.push_back(now(w));
            last = b.pilot->speed;
            EXPECT_GE(last, 10.0f);
            EXPECT_LE(last, 20.0f);
        }
        EXPECT_FALSE(b.pilot->rest_b);  // the target at x = 27 never allows a short rest
    }
    ASSERT_GE(changes.size(), 10u);
    EXPECT_GE(changes[0], 1.0);
    EXPECT_LE(changes[0], 1.5 + 2 * kStep + 1e-6);
    for (std::size_t k = 1; k < changes.size(); ++k) {
        EXPECT_GE(changes[k] - changes[k - 1], 0.1 - 1e-6);
        EXPECT_LE(changes[k] - changes[k - 1], 1.0 + kStep + 1e-6);
    }
}

// The aim's random offset (up to 3 sideways, 2 up or down) is redrawn every 0-2 s by one chain.
TEST(BotPilot, AimOffsetRefreshesEveryTwoSecondsAtMost) {
    TestWorld w(14);
    Arena a = make_arena(w, 1);
    a.target->set_position({27, 0, 0});
    Bot b = make_bot(w, a, 100, 100000);
    w.frames(1, kStep);
    std::vector<double> changes{now(w)};
    Vec3 last = b.pilot->vR;
    float max_x = 0, max_y = 0;
    while (now(w) < 40) {
        w.frames(1, kStep);
        const Vec3 vr = b.pilot->vR;
        if (!(vr == last)) {
            changes.push_back(now(w));
            last = vr;
            EXPECT_EQ(vr.z, 0);
            EXPECT_LE(std::fabs(vr.x), 3.0f);
            EXPECT_LE(std::fabs(vr.y), 2.0f);
            max_x = std::max(max_x, std::fabs(vr.x));
            max_y = std::max(max_y, std::fabs(vr.y));
        }
    }
    for (std::size_t k = 1; k < changes.size(); ++k) EXPECT_LE(changes[k] - changes[k - 1], 2.0 + kStep + 1e-4);
    EXPECT_GT(changes.size(), 28u);  // mean gap 1 s
    EXPECT_LT(changes.size(), 55u);
    EXPECT_GT(max_x, 2.5f);
    EXPECT_GT(max_y, 1.6f);
}

// Short rests happen only while the target is inside -25 < x < 25 below height 10.
TEST(BotPilot, ShortRestsOnlyInsideTheRestStrip) {
    struct Case {
        Vec3 target;
        bool rests;
    };
    const Case cases[] = {
        {{0, 0, 0}, true},    {{24.9f, 9.9f, 0}, true}, {{-24.9f, -50, 0}, true}, {{27, 0, 0}, false},
        {{-25, 0, 0}, false}, {{25, 0, 0}, false},      {{0, 10, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("target " + std::to_string(c.target.x) + ", " + std::to_string(c.target.y));
        TestWorld w(11);
        Arena a = make_arena(w, 1);
        a.target->set_position(c.target);
        Bot b = make_bot(w, a, 100, 100000);
        // A rest lasts from one burst to the next, and every burst redraws the speed, so one rest
        // is a run of frames with rest_b set and the same speed (a burst may go straight into
        // another rest).
        std::vector<int> rest_runs;
        int run = 0;
        float run_speed = -1;
        for (int i = 0; i < 1000; ++i) {  // 20 s
            w.frames(1, kStep);
            const bool same_rest = b.pilot->rest_b && b.pilot->speed == run_speed;
            if (run > 0 && !same_rest) {
                rest_runs.push_back(run);
                run = 0;
            }
            if (b.pilot->rest_b) {
                ++run;
                run_speed = b.pilot->speed;
            }
        }
        if (c.rests) {
            ASSERT_GE(rest_runs.size(), 3u);
            for (int r : rest_runs) {
                EXPECT_GE(r * kStep, 0.5f - 1e-4f);
                EXPECT_LE(r * kStep, 1.5f + kStep + 1e-4f);
            }
        } else {
            EXPECT_TRUE(rest_runs.empty() && run == 0);
        }
    }
}

// Stamina costs 15/s while driving toward a target inside -30 < x < 30 below height 10, and
// nothing while driving toward one outside. The first burst comes 1 s in at the earliest, so the
// bot drives throughout the 0.9 s measured.
TEST(BotPilot, StaminaStripDecidesTheCost) {
    struct Case {
        Vec3 target;
        float cost;
    };
    const Case cases[] = {
        {{30, 0, 0}, 0},        {{-30, 0, 0}, 0},           {{0, 10, 0}, 0},       {{0, 50, 0}, 0},
        {{29.9f, 0, 0}, 13.5f}, {{-29.9f, 9.9f, 0}, 13.5f}, {{0, -100, 0}, 13.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("target " + std::to_string(c.target.x) + ", " + std::to_string(c.target.y));
        TestWorld w(3);
        Arena a = make_arena(w, 1);
        a.target->set_position(c.target);
        Bot b = make_bot(w, a, 100, 100);
        w.frames(45, kStep);
        EXPECT_NEAR(b.stats->stamina, 100 - c.cost, 1e-3);
        EXPECT_TRUE(b.pilot->conn_b);
    }
}

// With stamina 40 the bot tires when stamina passes below 0 (about 2.7 s of driving) and drives
// again once back above 30 (about 2 s later); while tired it leaves the lead body alone. A bot
// whose capacity is exactly 30 re-arms too, about as late: each step adds its 0.3 before the
// check, and only the frame's clamp brings stamina back to 30.
TEST(BotPilot, TiresBelowZeroAndRearmsAboveThirty) {
    struct Case {
        float capacity;
        int steps_to_tire;
        float at_rearm;  // stamina seen after the re-arming frame; 0 = anything above 30
    };
    for (const Case c : {Case{40, 134, 0}, Case{30, 101, 30}}) {
        SCOPED_TRACE("capacity " + std::to_string(c.capacity));
        TestWorld w(5);
        Arena a = make_arena(w, 1);
        a.target->set_position({27, 0, 0});
        Bot b = make_bot(w, a, 100, c.capacity);
        double tired = -1, rearmed = -1;
        bool checked_idle = false;
        for (int i = 0; i < 400 && rearmed < 0; ++i) {
            w.frames(1, kStep);
            if (tired < 0 && !b.pilot->conn_b) {
                tired = now(w);
                EXPECT_LT(b.stats->stamina, 0.0f);
            } else if (tired >= 0 && b.pilot->conn_b) {
                rearmed = now(w);
                if (c.at_rearm > 0) {
                    EXPECT_EQ(b.stats->stamina, c.at_rearm);
                } else {
                    EXPECT_GT(b.stats->stamina, 30.0f);
                }
            } else if (tired >= 0 && !checked_idle && now(w) > tired + 1) {
                // Tired halfway back (stamina about 15): the lead body's velocity is left alone.
                EXPECT_GT(b.stats->stamina, 10.0f);
                EXPECT_LT(b.stats->stamina, 20.0f);
                b.lead_rb->set_velocity({0, 0});
                w.frames(1, kStep);
                EXPECT_EQ(b.lead_rb->velocity(), Vec2(0, 0));
                EXPECT_FALSE(b.pilot->conn_b);
                checked_idle = true;
            }
        }
        EXPECT_TRUE(checked_idle);
        EXPECT_NEAR(tired, c.steps_to_tire * kStep, 1.5 * kStep);  // capacity / 0.3 per step
        EXPECT_NEAR(rearmed - tired, 101 * kStep, 2.5 * kStep);    // back above 30 at 0.3 per step
        w.frames(1, kStep);
        EXPECT_GT(b.lead_rb->velocity().length(), 5.0f);  // driving again
    }
}

// Both thresholds are strict: stamina at exactly 0 does not tire a driving bot, and exactly 30
// after a step does not re-arm a tired one (the next step's 30.3 does).
TEST(BotPilot, ExactThresholdsNeitherTireNorRearm) {
    struct Case {
        const char* name;
        bool armed;
        float after_step;  // stamina after the step watched
        bool armed_after;
    };
    const float refill = 15 * kStep;
    for (const Case& c :
         {Case{"exactly 0 while driving", true, 0, true}, Case{"exactly 30 while tired", false, 30, false}}) {
        SCOPED_TRACE(c.name);
        TestWorld w(5);
        Arena a = make_arena(w, 1);
        a.target->set_position({30, 0, 0});  // outside the stamina strip: driving costs nothing
        Bot b = make_bot(w, a, 100, 100);
        w.frames(1, kStep);
        b.pilot->conn_b = c.armed;
        b.lead_rb->set_velocity({0, 0});
        float before = c.armed ? c.after_step : c.after_step - refill;
        while (!c.armed && before + refill < c.after_step) before = std::nextafter(before, 1e9f);
        while (!c.armed && before + refill > c.after_step) before = std::nextafter(before, -1e9f);
        b.stats->stamina = before;
        w.frames(1, kStep);
        ASSERT_EQ(b.stats->stamina, c.after_step);
        EXPECT_EQ(b.pilot->conn_b, c.armed_after);
        EXPECT_EQ(b.lead_rb->velocity().length() > 1.0f, c.armed);  // only an armed bot drives
        w.frames(40, kStep);                                        // armed from the next step on, driving at no cost
        EXPECT_TRUE(b.pilot->conn_b);
        EXPECT_EQ(b.stats->stamina, c.armed ? c.after_step : c.after_step + refill);
    }
}

// The successor is requested once, in the frame hp first reaches 20 or below.
TEST(BotPilot, RequestsItsSuccessorAtTwenty) {
    struct Case {
        float hp;
        int successors;
    };
    for (const Case& c : {Case{20, 1}, Case{20.5f, 0}, Case{5, 1}, Case{0, 1}, Case{-3, 1}}) {
        SCOPED_TRACE("hp " + std::to_string(c.hp));
        TestWorld w(2);
        Arena a = make_arena(w, 0);
        Bot b = make_bot(w, a, 100, 100);
        w.frames(3, kStep);
        EXPECT_FALSE(b.pilot->spawn_b);
        b.stats->hp = c.hp;
        w.frames(1, kStep);
        EXPECT_EQ(count_copies(w.scene(), "k0"), c.successors);
        EXPECT_EQ(b.pilot->spawn_b, c.successors == 1);
        w.frames(60, kStep);
        EXPECT_EQ(count_copies(w.scene(), "k0"), c.successors);
    }
}

// From above 20 straight to 0: successor and death in the same frame, each exactly once.
TEST(BotPilot, JumpToZeroRequestsOnceAndPaysOnce) {
    TestWorld w(2);
    Arena a = make_arena(w, 4);
    Bot b = make_bot(w, a, 30, 100);
    b.pilot->score_Price = 3;
    w.frames(2, kStep);
    b.stats->hp = 0;
    w.frames(1, kStep);
    EXPECT_TRUE(b.pilot->dead_b);
    EXPECT_TRUE(b.pilot->spawn_b);
    EXPECT_EQ(a.manager->score, 7);
    EXPECT_EQ(count_successors(w.scene()), 1);
    w.frames(100, kStep);  // hp stays at 0: Death runs every frame but pays once
    EXPECT_EQ(a.manager->score, 7);
    EXPECT_EQ(count_successors(w.scene()), 1);
}

// Coin draws at death: the first in the death frame, the rest 0-0.3 s apart, one per unit.
TEST(BotPilot, DeathDrawsOneCoinPerUnit) {
    struct Case {
        std::int32_t price;
        std::int32_t after_death_frame;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{6, 5}}) {
        SCOPED_TRACE("coins_Price " + std::to_string(c.price));
        TestWorld w(9);
        Arena a = make_arena(w, 0);
        Bot b = make_bot(w, a, 0, 100);
        b.pilot->coins_Price = c.price;
        b.pilot->score_Price = 5;
        w.frames(1, kStep);
        const double died = now(w);
        EXPECT_EQ(a.manager->score, 5);
        EXPECT_EQ(b.pilot->coins_Price, c.after_death_frame);
        double emptied = b.pilot->coins_Price == 0 ? died : -1;
        for (int i = 0; i < 150 && emptied < 0; ++i) {
            w.frames(1, kStep);
            if (b.pilot->coins_Price == 0) emptied = now(w);
        }
        ASSERT_GE(emptied, died);
        EXPECT_LE(emptied - died, std::max(0, c.price - 1) * (0.3 + kStep) + 1e-6);
        w.frames(20, kStep);
        EXPECT_EQ(b.pilot->coins_Price, 0);
        EXPECT_EQ(a.manager->score, 5);
        if (c.price == 0) {
            EXPECT_EQ(count_copies(w.scene(), "coin"), 0);
        }
    }
}

// Every draw goes through the dropper, which yields a coin one time in three: 300 draws give
// about 100 coins (sd about 8).
TEST(BotPilot, CoinDrawsGoThroughTheDropper) {
    TestWorld w(21);
    Arena a = make_arena(w, 0);
    Bot b = make_bot(w, a, 0, 100);
    b.pilot->coins_Price = 300;
    w.seconds(70, 0.1f);
    EXPECT_EQ(b.pilot->coins_Price, 0);
    const std::vector<GameObject*> coins = copies(w.scene(), "coin");
    EXPECT_GT(coins.size(), 70u);
    EXPECT_LT(coins.size(), 130u);
    for (GameObject* c : coins) EXPECT_EQ(c->position(), Vec3(3, 4, -9));
}

// The head's height: at -20 nothing happens; below it the bot dies (seen in the next frame) and
// requests its successor in the frame of the fall; below -50 the whole figure goes.
TEST(BotPilot, HeadHeightKillsAndRemoves) {
    struct Case {
        float head_y;
        bool dead;
        bool removed;
    };
    for (const Case& c :
         {Case{-20, false, false}, Case{-20.01f, true, false}, Case{-50, true, false}, Case{-50.01f, true, true}}) {
        SCOPED_TRACE("head y " + std::to_string(c.head_y));
        TestWorld w(4);
        Arena a = make_arena(w, 0);
        Bot b = make_bot(w, a, 60, 100);
        const ObjRef root = b.root;
        w.frames(2, kStep);
        b.head->set_position({0, c.head_y, 0});
        w.frames(1, kStep);
        EXPECT_EQ(count_copies(w.scene(), "k0"), c.dead ? 1 : 0);
        if (c.removed) {
            EXPECT_FALSE(root);
            continue;
        }
        ASSERT_TRUE(root);
        EXPECT_EQ(b.stats->hp, c.dead ? 0.0f : 60.0f);
        EXPECT_FALSE(b.pilot->dead_b);  // death is seen in the next frame
        w.frames(1, kStep);
        EXPECT_EQ(b.pilot->dead_b, c.dead);
        EXPECT_EQ(count_copies(w.scene(), "k0"), c.dead ? 1 : 0);
    }
}

// Removing a dead bot cancels the coin draws it still had pending.
TEST(BotPilot, RemovalCancelsPendingCoinDraws) {
    TestWorld w(4);
    Arena a = make_arena(w, 0);
    Bot b = make_bot(w, a, 0, 100);
    b.pilot->coins_Price = 200;
    const ObjRef root = b.root;
    w.seconds(3, kStep);
    const int dropped = count_copies(w.scene(), "coin");
    EXPECT_GT(dropped, 0);
    ASSERT_GT(b.pilot->coins_Price, 100);
    b.head->set_position({0, -60, 0});
    w.frames(1, kStep);
    EXPECT_FALSE(root);
    w.seconds(5, kStep);
    EXPECT_EQ(count_copies(w.scene(), "coin"), dropped);
}

// ---------------------------------------------------------------------------------------------
// Bots_Spawn

TEST(BotWaves, SceneDataNamesInDeclaredOrder) {
    TestWorld w;
    Bots_Spawn probe;
    FieldCollector fc;
    probe.describe(fc);
    std::vector<std::string> names;
    for (const Field& s : fc.fields) names.push_back(s.name);
    EXPECT_EQ(names, (std::vector<std::string>{"bot_0_Pref", "bot_1_Pref", "bot_2_Pref", "Manager", "i", "z", "x"}));
    const ComponentType& t = w.registry.of<Bots_Spawn>();
    for (const char* step : {"Bot_Spawn", "Bot_0_Spawn", "Bot_1_Spawn", "Bot_2_Spawn"}) EXPECT_GE(t.find_step(step), 0);
}

// Below score 6 every request is an ordinary bot at x = -40 or 40 (drawn anew each time),
// 40-50 high, and z is left alone.
TEST(BotWaves, BelowSixOnlyOrdinaryBots) {
    TestWorld w(13);
    Arena a = make_arena(w, 5);
    a.spawner->z = 2;
    w.frames(1);
    const int n = 400;
    int right = 0;
    for (int k = 0; k < n; ++k) {
        a.spawner->Bot_Spawn();
        ASSERT_TRUE(a.spawner->x == 40 || a.spawner->x == -40);
        if (a.spawner->x == 40) ++right;
        EXPECT_EQ(a.spawner->z, 2);
    }
    EXPECT_GT(right, n * 0.4);
    EXPECT_LT(right, n * 0.6);
    EXPECT_EQ(count_copies(w.scene(), "k1") + count_copies(w.scene(), "k2"), 0);
    const std::vector<GameObject*> bots = copies(w.scene(), "k0");
    ASSERT_EQ(bots.size(), static_cast<std::size_t>(n));
    float lo = 1e9f, hi = -1e9f;
    int on_right = 0;
    for (GameObject* b : bots) {
        const Vec3 p = b->position();
        EXPECT_TRUE(p.x == 40 || p.x == -40);
        if (p.x == 40) ++on_right;
        EXPECT_EQ(p.z, 0);
        lo = std::min(lo, p.y);
        hi = std::max(hi, p.y);
    }
    EXPECT_EQ(on_right, right);
    EXPECT_GE(lo, 40.0f);
    EXPECT_LT(lo, 41.0f);
    EXPECT_LE(hi, 50.0f);
    EXPECT_GT(hi, 49.0f);
}

// From score 6 on, a request after z ordinary bots in a row yields a special bot with a chance
// of 1 in (5 - z); the special kinds split evenly and come 60-100 high. Over the chain a third
// of all bots are special. Tolerances are four to five standard deviations.
TEST(BotWaves, SpecialKindChancesGrowUntilOneComes) {
    TestWorld w(17);
    Arena a = make_arena(w, 6);
    w.frames(1);
    const int n = 6000;
    int calls_at[5] = {0, 0, 0, 0, 0};
    int special_at[5] = {0, 0, 0, 0, 0};
    int special = 0;
    for (int k = 0; k < n; ++k) {
        const int z = a.spawner->z;
        ASSERT_GE(z, 0);
        ASSERT_LE(z, 4);
        a.spawner->Bot_Spawn();
        ++calls_at[z];
        if (a.spawner->z == 0) {
            ++special_at[z];
            ++special;
        } else {
            EXPECT_EQ(a.spawner->z, z + 1);
        }
    }
    EXPECT_NEAR(special / double(n), 1.0 / 3.0, 0.03);
    EXPECT_EQ(special_at[4], calls_at[4]);  // after four ordinary bots a special one is certain
    for (int z = 0; z < 4; ++z) {
        SCOPED_TRACE("z " + std::to_string(z));
        const double p = 1.0 / (5 - z);
        const double sd = std::sqrt(p * (1 - p) / calls_at[z]);
        EXPECT_NEAR(special_at[z] / double(calls_at[z]), p, 4 * sd);
    }
    const std::vector<GameObject*> k1 = copies(w.scene(), "k1");
    const std::vector<GameObject*> k2 = copies(w.scene(), "k2");
    EXPECT_EQ(static_cast<int>(k1.size() + k2.size()), special);
    EXPECT_EQ(count_copies(w.scene(), "k0"), n - special);
    EXPECT_NEAR(k1.size() / double(special), 0.5, 0.06);
    float lo = 1e9f, hi = -1e9f;
    for (const auto* list : {&k1, &k2})
        for (GameObject* b : *list) {
            lo = std::min(lo, b->position().y);
            hi = std::max(hi, b->position().y);
        }
    EXPECT_GE(lo, 60.0f);
    EXPECT_LT(lo, 62.0f);
    EXPECT_LE(hi, 100.0f);
    EXPECT_GT(hi, 98.0f);
}

// The spawner's own first bot comes 25-30 s after it is first enabled, on the side x holds then.
TEST(BotWaves, DelayedFirstBotUsesTheCurrentSide) {
    for (bool request_between : {false, true}) {
        SCOPED_TRACE(request_between ? "a request in between" : "no request");
        TestWorld w(31);
        Arena a = make_arena(w, 0);
        a.spawner->x = 40;
        w.frames(50, kStep);  // 1 s
        int side = 40;
        if (request_between) {
            for (int k = 0; k < 20 && a.spawner->x == 40; ++k) a.spawner->Bot_Spawn();  // until it flips
            ASSERT_EQ(a.spawner->x, -40);
            side = -40;
        }
        auto on_side = [&] {
            int n = 0;
            for (GameObject* b : copies(w.scene(), "k0"))
                if (b->position().x == static_cast<float>(side)) ++n;
            return n;
        };
        const int before = count_copies(w.scene(), "k0");
        const int before_on_side = on_side();
        double arrived = -1;
        while (now(w) < 31 && arrived < 0) {
            w.frames(1, kStep);
            if (count_copies(w.scene(), "k0") > before) arrived = now(w);
        }
        EXPECT_GE(arrived, 25.0);
        EXPECT_LE(arrived, 30.0 + 2 * kStep + 1e-6);
        EXPECT_EQ(on_side(), before_on_side + 1);
        w.seconds(40, 0.1f);
        EXPECT_EQ(count_copies(w.scene(), "k0"), before + 1);  // the timer fires once
    }
}

// Over many seeds the first bot's delay covers 25-30 s, never less.
TEST(BotWaves, FirstBotDelaySpansTwentyFiveToThirtySeconds) {
    double earliest = 1e9, latest = 0;
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        TestWorld w(seed);
        make_arena(w, 0);
        while (count_copies(w.scene(), "k0") == 0 && now(w) < 31) w.frames(1, kStep);
        ASSERT_EQ(count_copies(w.scene(), "k0"), 1) << "seed " << seed;
        earliest = std::min(earliest, now(w));
        latest = std::max(latest, now(w));
    }
    EXPECT_GE(earliest, 25.0);
    EXPECT_LT(earliest, 25.5);
    EXPECT_LE(latest, 30.0 + 2 * kStep + 1e-6);
    EXPECT_GT(latest, 29.5);
}

// A bot template given as scene data: each copy drives its own lead body with its own vitals,
// while the ledger, the spawner and the target stay shared.
TEST(BotWaves, CopiesOfASceneTemplateFightOnTheirOwn) {
    TestWorld w(3);
    w.load(R"json({
      "physics": {"gravity": [0, 0]},
      "objects": [
        {"name": "hud", "components": [{"type": "Text"}]},
        {"name": "total", "components": [{"type": "Manager", "score": 2, "score_UI_Text": "hud:Text"}]},
        {"name": "target", "position": [27, 0]},
        {"name": "coins", "components": [{"type": "Coins_Spawn"}]},
        {"name": "spawner", "components": [{"type": "Bots_Spawn", "bot_0_Pref": "bot_0", "bot_1_Pref": "bot_0",
                                            "bot_2_Pref": "bot_0", "Manager": "total:Manager", "x": 40}]},
        {"name": "bot_0", "active": false, "components": [
           {"type": "Stats", "hp": 100, "stamina": 100, "headObj": "bot_0/head"},
           {"type": "Bot_0_Conn", "Manager": "total:Manager", "Stats": "bot_0:Stats", "Bots_Spawn": "spawner:Bots_Spawn",
            "head_Obj": "bot_0/head", "target": "target", "objs": ["bot_0/torso (0)"], "conn_b": true,
            "score_Price": 1, "coins_Price": 3, "Coins_Spawn": "coins:Coins_Spawn"}],
         "children": [
           {"name": "torso (0)", "components": [{"type": "RigidBody2D"}, {"type": "Collider2D"}]},
           {"name": "head", "position": [0, 1]}]}
      ]})json");
    w.frames(1, kStep);
    Scene& s = w.scene();
    Bots_Spawn& spawner = *s.find("spawner")->get<Bots_Spawn>();
    spawner.Bot_Spawn();
    spawner.Bot_Spawn();
    const std::vector<GameObject*> bots = copies(s, "bot_0");
    ASSERT_EQ(bots.size(), 2u);
    w.frames(10, kStep);
    for (GameObject* bot : bots) {
        const Bot_0_Conn& p = *bot->get<Bot_0_Conn>();
        EXPECT_EQ(p.Stats_.get(), bot->get<Stats>());
        EXPECT_EQ(p.head_Obj.get(), bot->child("head"));
        ASSERT_EQ(p.objs.size(), 1u);
        EXPECT_EQ(p.objs[0].get(), bot->child("torso (0)"));
        EXPECT_EQ(p.lead_Tran.get(), bot->child("torso (0)"));
        EXPECT_EQ(p.Manager_.get(), s.find("total")->get<Manager>());
        EXPECT_EQ(p.Bots_Spawn_.get(), &spawner);
        EXPECT_EQ(p.target.get(), s.find("target"));
        EXPECT_EQ(p.Coins_Spawn_.get(), s.find("coins")->get<Coins_Spawn>());
        EXPECT_GT(bot->child("torso (0)")->get<RigidBody2D>()->velocity().length(), 10.0f);  // charging
        EXPECT_LT(bot->get<Stats>()->stamina, 100.0f);
    }
    EXPECT_EQ(s.find_path("bot_0/torso (0)")->position(), Vec3(0, 0, 0));  // the template stays put
}

TEST(BotWaves, MissingTemplateMakesNoBot) {
    TestWorld w(1);
    Arena a = make_arena(w, 0);
    a.spawner->bot_0_Pref = ObjRef();
    w.frames(1);
    w.scene().run_step(*a.spawner, w.registry.of<Bots_Spawn>().find_step("Bot_Spawn"));
    EXPECT_EQ(count_copies(w.scene(), "k0"), 0);
    EXPECT_TRUE(a.spawner->x == 40 || a.spawner->x == -40);  // the side was drawn before the gap
}

// ---------------------------------------------------------------------------------------------
// Auxiliary movers

namespace {

struct Mover {
    GameObject* body;
    RigidBody2D* rb;
    GameObject* target;
    Stats* stats;
    Extra_Conn* conn;
};

Mover make_mover(TestWorld& w, float hp, Vec3 scene_vT) {
    physics_of(w.scene()).set_gravity({0, 0});
    GameObject& fig = w.make("fig");
    Stats& st = fig.add<Stats>();
    st.hp = hp;
    GameObject& body = w.make("body", &fig);
    RigidBody2D& rb = body.add<RigidBody2D>();
    rb.set_mass(1000);
    GameObject& target = w.make("target");
    target.set_position({0, 100, 0});
    Extra_Conn& ec = fig.add<Extra_Conn>();
    ec.objs = {&body};
    ec.target = &target;
    ec.vT = scene_vT;
    ec.Stats_ = &st;
    return {&body, &rb, &target, &st, &ec};
}

}  // namespace

// The thrust made when first enabled uses the aim the scene data left, before any frame aims.
TEST(Movers, FirstThrustUsesTheSceneAim) {
    for (Vec3 vT : {Vec3{1, 0, 0}, Vec3{0, -1, 0}, Vec3{0.6f, 0.8f, 0}, Vec3{0, 0, 0}}) {
        SCOPED_TRACE("vT " + std::to_string(vT.x) + ", " + std::to_string(vT.y));
        TestWorld w(8);
        Mover m = make_mover(w, 50, vT);
        ASSERT_FLOAT_EQ(m.rb->get_mass(), 1000);
        w.frames(1, kStep);
        const float f = m.conn->force;
        EXPECT_GE(f, 10000.0f);
        EXPECT_LE(f, 50000.0f);
        const Vec2 expect = Vec2{vT.x, vT.y} * (f / 1000 * kStep);
        EXPECT_NEAR(m.rb->velocity().x, expect.x, 1e-4);
        EXPECT_NEAR(m.rb->velocity().y, expect.y, 1e-4);
    }
}

// A dead mover never thrusts, but its aim keeps following the target with an offset redrawn
// every 0-2 s.
TEST(Movers, DeadMoverOnlyAims) {
    TestWorld w(8);
    Mover m = make_mover(w, 0, {1, 0, 0});
    m.conn->vC = {0, 0, 2};
    std::vector<Vec3> offsets;
    std::vector<double> changes{0};
    for (int k = 0; k < 10; ++k) {
        m.target->set_position({static_cast<float>(k * 3 - 10), 5, 1});
        for (int f = 0; f < 50; ++f) {
            const Vec3 before = m.conn->vR;
            w.frames(1, kStep);
            if (!(m.conn->vR == before)) changes.push_back(now(w));
        }
        EXPECT_EQ(m.rb->velocity(), Vec2(0, 0));
        const Extra_Conn& c = *m.conn;
        EXPECT_EQ(c.vR.z, 0);
        EXPECT_LE(std::fabs(c.vR.x), 2.0f);
        EXPECT_LE(std::fabs(c.vR.y), 2.0f);
        // The frame aims with the offset in force before that frame's delayed calls.
        const Vec3 offset = c.vR;
        w.frames(1, kStep);
        const Vec3 aim = m.target->position() - m.body->position() + c.vC + offset;
        EXPECT_NEAR(c.vT.x, aim.x / aim.length(), 1e-5);
        EXPECT_NEAR(c.vT.y, aim.y / aim.length(), 1e-5);
        EXPECT_NEAR(c.vT.z, aim.z / aim.length(), 1e-5);
        if (offsets.empty() || !(offsets.back() == c.vR)) offsets.push_back(c.vR);
    }
    EXPECT_GE(offsets.size(), 4u);
    for (std::size_t k = 1; k < changes.size(); ++k) EXPECT_LE(changes[k] - changes[k - 1], 2.0 + kStep + 1e-4);
    EXPECT_GT(changes.size(), 5u);
    EXPECT_LT(changes.size(), 16u);  // one chain, mean gap 1 s
}

// Thrusts of 10000-50000 come 0-5 s apart while the figure lives; the first that finds it dead
// ends the chain for good, even if its hit points come back. Over 80-odd thrusts both ranges
// are covered nearly to their ends.
TEST(Movers, ThrustChainEndsAtDeath) {
    TestWorld w(12);
    Mover m = make_mover(w, 50, {1, 0, 0});
    std::vector<double> thrusts;
    std::vector<float> forces;
    float last = -1;
    auto watch = [&](double until) {
        while (now(w) < until) {
            w.frames(1, kStep);
            if (m.conn->force != last) {
                last = m.conn->force;
                thrusts.push_back(now(w));
                forces.push_back(last);
            }
        }
    };
    watch(200);
    ASSERT_GE(thrusts.size(), 60u);
    double longest = 0;
    for (std::size_t k = 1; k < thrusts.size(); ++k) {
        EXPECT_LE(thrusts[k] - thrusts[k - 1], 5.0 + kStep + 1e-4);
        longest = std::max(longest, thrusts[k] - thrusts[k - 1]);
    }
    EXPECT_GT(longest, 4.5);
    const auto [weakest, strongest] = std::minmax_element(forces.begin(), forces.end());
    EXPECT_GE(*weakest, 10000.0f);
    EXPECT_LT(*weakest, 12000.0f);
    EXPECT_LE(*strongest, 50000.0f);
    EXPECT_GT(*strongest, 48000.0f);
    m.stats->hp = 0;
    watch(206);  // the pending thrust finds the figure dead within 5 s
    const std::size_t at_death = thrusts.size();
    m.stats->hp = 80;
    const Vec2 drift = m.rb->velocity();
    watch(230);
    EXPECT_EQ(thrusts.size(), at_death);
    EXPECT_NEAR(m.rb->velocity().x, drift.x, 1e-4);
    EXPECT_NEAR(m.rb->velocity().y, drift.y, 1e-4);
}

// A constant pull along the 2D direction to the target; nothing when the body sits on it.
TEST(Movers, FireballPullsTowardItsTarget) {
    struct Case {
        Vec3 target;
        Vec2 dir;
    };
    // Within 0.00001 of the body counts as on it.
    for (const Case& c :
         {Case{{3, 4, 0}, {0.6f, 0.8f}}, Case{{-2, 0, 7}, {-1, 0}}, Case{{0, 0, 0}, {0, 0}}, Case{{0, 0, -9}, {0, 0}},
          Case{{0.000008f, 0, 0}, {0, 0}}, Case{{0, -0.00002f, 0}, {0, -1}}}) {
        SCOPED_TRACE("target " + std::to_string(c.target.x) + ", " + std::to_string(c.target.y));
        TestWorld w;
        physics_of(w.scene()).set_gravity({0, 0});
        GameObject& ball = w.make("fireball");
        RigidBody2D& rb = ball.add<RigidBody2D>();
        rb.set_mass(2);
        GameObject& target = w.make("target");
        target.set_position(c.target);
        Fireball_Defe& f = ball.add<Fireball_Defe>();
        f.force = 50;
        f.rb = &rb;
        f.targ_Tran = &target;
        f.this_Tran = &ball;
        w.frames(1, kStep);
        EXPECT_NEAR(f.v.x, c.dir.x, 1e-6);
        EXPECT_NEAR(f.v.y, c.dir.y, 1e-6);
        EXPECT_NEAR(rb.velocity().x, c.dir.x * 50 / 2 * kStep, 1e-5);
        EXPECT_NEAR(rb.velocity().y, c.dir.y * 50 / 2 * kStep, 1e-5);
    }
}

TEST(Movers, BlockGoesOnlyBelowMinusThirty) {
    for (float y : {-30.0f, -30.01f, 5.0f, -100.0f}) {
        SCOPED_TRACE("y " + std::to_string(y));
        TestWorld w;
        GameObject& holder = w.make("block");
        GameObject& watched = w.make("watched");
        watched.set_position({4, y, 0});
        holder.add<Block>().tran = &watched;
        const ObjRef ref = &holder;
        w.frames(2);
        EXPECT_EQ(static_cast<bool>(ref), y >= -30);
        EXPECT_TRUE(ObjRef(&watched));
    }
}
