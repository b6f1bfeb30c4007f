// Pickups: coin drops, the coin's pop-in, scatter, homing and single count through real trigger
// overlaps; loose weapons caught by a hand's grab point, held, thrown and dropped; the weapon
// dropper.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "fighters/grab.hpp"
#include "fighters/ignore_coll.hpp"
#include "fighters/stats.hpp"
#include "pickups/coin.hpp"
#include "pickups/coins_spawn.hpp"
#include "pickups/item.hpp"
#include "pickups/item_double.hpp"
#include "pickups/items_spawn.hpp"
#include "run/manager.hpp"
#include "test_support.hpp"

using namespace ragbrawl;

namespace {

constexpr float kStep = App::kFixedStep;  // frames of exactly one fixed step each

std::vector<GameObject*> copies(Scene& s, const std::string& name) {
    std::vector<GameObject*> out;
    for (GameObject* o : s.roots())
        if (o->name() == name && o->active() && !o->destroy_pending()) out.push_back(o);
    return out;
}

int count_copies(Scene& s, const std::string& name) { return static_cast<int>(copies(s, name).size()); }

// Objects are built switched off and switched on once configured, so that colliders and bodies
// are created from the final field values.
GameObject& make_off(TestWorld& w, const std::string& name, GameObject* parent = nullptr) {
    GameObject& o = w.make(name, parent);
    o.set_active(false);
    return o;
}

double now(TestWorld& w) { return w.scene().game_time(); }

// Counts the trigger overlaps that begin on its object, by the other collider's object name.
class TriggerLog : public Component {
public:
    static constexpr const char* kTypeName = "TriggerLog";
    std::vector<std::string> others;
    template <class V>
    void describe(V&) {}
    void on_trigger_begin(Collider2D& other) override { others.push_back(other.object().name()); }
    int count(const std::string& name) const {
        return static_cast<int>(std::count(others.begin(), others.end(), name));
    }
};

Manager& make_ledger(TestWorld& w) {
    GameObject& hud = w.make("hud");
    Text& text = hud.add<Text>();
    GameObject& total = w.make("total");
    Manager& m = total.add<Manager>();
    m.score_UI_Text = &text;
    return m;
}

std::vector<std::string> field_names(TestWorld& w, const char* type) {
    const ComponentType* t = w.registry.find(type);
    if (!t) return {};
    std::unique_ptr<Component> c = t->create();
    std::vector<std::string> names;
    for (const Field& s : t->fields_of(*c)) names.push_back(s.name);
    return names;
}

}  // namespace

TEST(Pickups, SceneDataNamesInDeclaredOrder) {
    TestWorld w;
    struct Case {
        const char* type;
        std::vector<std::string> fields;
        std::vector<std::string> steps;
    };
    const Case cases[] = {
        {"Coins_Spawn", {"coin_0_Pref", "roll"}, {"Coin_0_Spawn"}},
        {"Coin",
         {"force", "force_Rush", "v", "v_Spawn", "rb", "targ_Tran", "this_Tran", "ps_Tran", "targ_Coll", "tr",
          "Manager", "taken_b", "scatter_b", "grow_b", "scale_Shrink", "scale_Full", "scale_Grow", "scatter_Mult"},
         {"Grow_Start", "Scatter_End"}},
        {"Item",
         {"item_objs", "grab_Obj", "Ignore_Coll", "Stats", "item_numb", "x", "b_lock", "v2_COM", "remove_Velo", "hjs",
          "rbs"},
         {"Item_Add", "Item_Remove_1", "Release_Check", "Release_End"}},
        {"Item_Double", {"Item"}, {}},
        {"Items_Spawn",
         {"boton_0_Pref", "nunchucks_0_Pref", "knout_0_Pref", "roll", "spawn_X"},
         {"Items_Drop", "Boton_0_Spawn", "Nunchucks_0_Spawn", "Knout_0_Spawn"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(field_names(w, c.type), c.fields);
        const ComponentType* t = w.registry.find(c.type);
        ASSERT_NE(t, nullptr);
        for (const std::string& s : c.steps) EXPECT_GE(t->find_step(s), 0) << s;
    }
}

// ---------------------------------------------------------------------------------------------
// Coins_Spawn

// One call in three yields a coin, always at depth -9 at the dropper's x and y; a call that
// yields none changes nothing but the roll.
TEST(Coins, DropperYieldsOneCoinInThree) {
    TestWorld w(19);
    GameObject& dropper = w.make("bot_coins");
    dropper.set_position({5, 7, 3});
    Coins_Spawn& cs = dropper.add<Coins_Spawn>();
    GameObject& tmpl = w.make("coin");
    tmpl.set_active(false);
    cs.coin_0_Pref = &tmpl;
    w.frames(1);
    const int n = 1500;
    int made = 0;
    int rolls[3] = {0, 0, 0};
    for (int k = 0; k < n; ++k) {
        const int before = count_copies(w.scene(), "coin");
        cs.Coin_0_Spawn();
        ASSERT_GE(cs.roll, 0);
        ASSERT_LE(cs.roll, 2);
        ++rolls[cs.roll];
        const int after = count_copies(w.scene(), "coin");
        EXPECT_EQ(after - before, cs.roll == 0 ? 1 : 0);
        made += after - before;
    }
    EXPECT_NEAR(made / double(n), 1.0 / 3.0, 0.05);  // sd about 0.012
    EXPECT_NEAR(rolls[1] / double(n), 1.0 / 3.0, 0.05);
    for (GameObject* c : copies(w.scene(), "coin")) EXPECT_EQ(c->position(), Vec3(5, 7, -9));
    EXPECT_FALSE(tmpl.active());
}

// ---------------------------------------------------------------------------------------------
// Coin

namespace {

struct CoinKit {
    Manager* manager;
    GameObject* collector;
    Collider2D* collector_coll;
    GameObject* tmpl;
};

// A coin template (weightless body, trigger collider, trail off, particle child) homing on a
// static collector box.
CoinKit make_coin_kit(TestWorld& w, float natural_scale, Vec3 collector_at, Vec2 collector_size, float force,
                      float force_rush, float damping = 0) {
    physics_of(w.scene()).set_gravity({0, 0});
    w.registry.add<TriggerLog>();
    Manager& m = make_ledger(w);
    GameObject& collector = make_off(w, "collector");
    collector.set_position(collector_at);
    Collider2D& cc = collector.add<Collider2D>();
    cc.size = collector_size;
    collector.set_active(true);

    GameObject& tmpl = w.make("coin");
    tmpl.set_active(false);
    tmpl.set_local_scale({natural_scale, natural_scale, 1});
    RigidBody2D& rb = tmpl.add<RigidBody2D>();
    rb.gravity_scale = 0;
    rb.linear_damping = damping;
    Collider2D& col = tmpl.add<Collider2D>();
    col.shape = Collider2D::Circle;
    col.radius = 0.25f;
    col.is_trigger = true;
    TrailRenderer& tr = tmpl.add<TrailRenderer>();
    tr.emitting = false;
    GameObject& ps = w.make("ps", &tmpl);
    ps.add<ParticleSystem>();
    tmpl.add<TriggerLog>();
    Coin& coin = tmpl.add<Coin>();
    coin.force = force;
    coin.force_Rush = force_rush;
    coin.rb = &rb;
    coin.targ_Tran = &collector;
    coin.this_Tran = &tmpl;
    coin.ps_Tran = &ps;
    coin.targ_Coll = &cc;
    coin.tr = &tr;
    coin.Manager_ = &m;
    return {&m, &collector, &cc, &tmpl};
}

struct LiveCoin {
    GameObject* obj;
    Coin* coin;
    RigidBody2D* rb;
    TrailRenderer* tr;
    GameObject* ps;
    TriggerLog* log;
};

LiveCoin spawn_coin(TestWorld& w, const CoinKit& kit, Vec3 at) {
    GameObject& c = w.scene().instantiate(*kit.tmpl, at);
    c.set_active(true);
    return {&c, c.get<Coin>(), c.get<RigidBody2D>(), c.get<TrailRenderer>(), c.child("ps"), c.get<TriggerLog>()};
}

}  // namespace

// The pop-in eases from 0 toward 3 and stops at the first step that reaches the natural scale;
// only then does the trail come on. A natural scale of 3 never completes.
TEST(Coins, PopInEasesPastTheNaturalScale) {
    struct Case {
        float natural;
        int steps;  // steps until the scale reaches the natural scale; 0 = never
        float final_scale;
    };
    for (const Case& c : {Case{1, 21, 1.03723f}, Case{0.5f, 10, 0.54878f}, Case{3, 0, 0}}) {
        SCOPED_TRACE("natural scale " + std::to_string(c.natural));
        TestWorld w(3);
        CoinKit kit = make_coin_kit(w, c.natural, {500, 0, 0}, {1, 1}, 0, 0);
        LiveCoin coin = spawn_coin(w, kit, {0, 0, -9});
        // The copy's own references point into the copy, the shared ones stay.
        EXPECT_EQ(coin.coin->rb.get(), coin.rb);
        EXPECT_EQ(coin.coin->this_Tran.get(), coin.obj);
        EXPECT_EQ(coin.coin->ps_Tran.get(), coin.ps);
        EXPECT_EQ(coin.coin->tr.get(), coin.tr);
        EXPECT_EQ(coin.coin->targ_Coll.get(), kit.collector_coll);
        float last = 0;
        int reached = 0;
        for (int step = 1; step <= 200; ++step) {
            w.frames(1, kStep);
            const float s = coin.obj->local_scale().x;
            EXPECT_EQ(coin.obj->local_scale(), Vec3(s, s, 1));
            if (reached == 0) {
                EXPECT_GT(s, last);
                EXPECT_FALSE(coin.tr->emitting) << "step " << step;
                if (s >= c.natural) reached = step;
            } else {
                EXPECT_EQ(s, last);  // the pop-in scale is kept
                EXPECT_TRUE(coin.tr->emitting) << "step " << step;
            }
            last = s;
        }
        EXPECT_EQ(coin.coin->scale_Full, c.natural);
        EXPECT_EQ(reached, c.steps);
        if (c.steps > 0)
            EXPECT_NEAR(last, c.final_scale, 2e-4);
        else
            EXPECT_LT(last, 3.0f);
        EXPECT_FALSE(coin.coin->taken_b);
    }
}

// A coin first flies toward a point up to 3 to either side and from 0.1 below to 3 above its
// birth point with force x scatter_Mult, and from 0.1-2 s on toward the collector with force.
TEST(Coins, ScatterThenHome) {
    for (std::uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        TestWorld w(seed);
        const Vec3 home{30, -10, 0};
        CoinKit kit = make_coin_kit(w, 1, home, {1, 1}, 2, 50);
        const Vec3 birth{4, 6, -9};
        LiveCoin coin = spawn_coin(w, kit, birth);
        const float m = coin.rb->get_mass();
        ASSERT_GT(m, 0);
        w.frames(1, kStep);
        const Coin& c = *coin.coin;
        EXPECT_TRUE(c.scatter_b);
        EXPECT_GE(c.v_Spawn.x, birth.x - 3);
        EXPECT_LE(c.v_Spawn.x, birth.x + 3);
        EXPECT_GE(c.v_Spawn.y, birth.y - 0.1f - 1e-5f);
        EXPECT_LE(c.v_Spawn.y, birth.y + 3);
        EXPECT_GE(c.scatter_Mult, 0.5f);
        EXPECT_LE(c.scatter_Mult, 2.0f);
        const Vec2 dir0 = mathx::normalized(c.v_Spawn - birth.xy());
        const Vec2 v1 = coin.rb->velocity();
        EXPECT_NEAR(v1.x, dir0.x * 2 * c.scatter_Mult / m * kStep, 1e-4);
        EXPECT_NEAR(v1.y, dir0.y * 2 * c.scatter_Mult / m * kStep, 1e-4);

        const double start = now(w) - kStep;
        while (c.scatter_b && now(w) < 5) w.frames(1, kStep);
        EXPECT_GE(now(w) - start, 0.1);
        EXPECT_LE(now(w) - start, 2.0 + 2 * kStep + 1e-6);
        for (int k = 0; k < 5; ++k) {
            const Vec2 before = coin.rb->velocity();
            const Vec2 dir = mathx::normalized((home - coin.obj->position()).xy());
            w.frames(1, kStep);
            const Vec2 dv = coin.rb->velocity() - before;
            EXPECT_NEAR(dv.x, dir.x * 2 / m * kStep, 1e-4);
            EXPECT_NEAR(dv.y, dir.y * 2 / m * kStep, 1e-4);
        }
    }
}

// A coin flying home passes a foreign collider without effect, is counted once when it meets its
// collector, and a second overlap with the collector counts nothing. It then shrinks away in five
// steps, its particle effect and trail with it.
TEST(Coins, CountedOnceThroughARealOverlap) {
    TestWorld w(6);
    CoinKit kit = make_coin_kit(w, 1, {8, 0, 0}, {2, 2}, 3, 40, 2);
    GameObject& decoy = make_off(w, "decoy");
    decoy.set_position({4, 0, 0});
    decoy.add<Collider2D>().size = {0.5f, 30};
    decoy.set_active(true);
    LiveCoin coin = spawn_coin(w, kit, {0, 0, -9});
    const ObjRef alive = coin.obj;
    int frames = 0;
    while (!coin.coin->taken_b && frames < 1000) {
        w.frames(1, kStep);
        ++frames;
        if (!coin.coin->taken_b) {
            EXPECT_EQ(kit.manager->coins, 0);
        }
    }
    ASSERT_TRUE(coin.coin->taken_b);
    EXPECT_GE(coin.log->count("decoy"), 1);
    EXPECT_EQ(coin.log->count("collector"), 1);
    EXPECT_EQ(kit.manager->coins, 1);
    EXPECT_EQ(w.prefs->get_int("coins"), 1);
    EXPECT_EQ(coin.coin->force, 40);

    // Out of the collector and straight back in: a second overlap begins and is ignored.
    coin.obj->set_position({20, 0, -9});
    w.frames(1, kStep);
    coin.obj->set_position({8, 0, -9});
    w.frames(1, kStep);
    ASSERT_TRUE(alive);
    EXPECT_EQ(coin.log->count("collector"), 2);
    EXPECT_EQ(kit.manager->coins, 1);
    const float s = coin.obj->local_scale().x;
    EXPECT_NEAR(s, 0.5644f, 1e-4);  // two shrink steps from the natural scale 1
    EXPECT_EQ(coin.ps->local_scale(), Vec3(s, s, 1));
    EXPECT_EQ(coin.tr->start_width, s);
    EXPECT_EQ(coin.tr->time, s);
    w.frames(2, kStep);
    EXPECT_TRUE(alive);
    w.frames(1, kStep);
    EXPECT_FALSE(alive);
    EXPECT_EQ(kit.manager->coins, 1);
}

// A coin born inside its collector is taken in its first step, during the pop-in and the
// scatter: the shrink starts from the natural scale, and the rush force pulls it toward the
// scatter point times scatter_Mult.
TEST(Coins, TakenDuringPopInAndScatter) {
    TestWorld w(10);
    CoinKit kit = make_coin_kit(w, 1, {0, 0, 0}, {3, 3}, 1, 100);
    LiveCoin coin = spawn_coin(w, kit, {0, 0, -9});
    const ObjRef alive = coin.obj;
    const float m = coin.rb->get_mass();
    w.frames(1, kStep);
    ASSERT_TRUE(coin.coin->taken_b);
    EXPECT_EQ(kit.manager->coins, 1);
    EXPECT_NEAR(coin.obj->local_scale().x, 0.06f, 1e-5);  // one pop-in step
    ASSERT_TRUE(coin.coin->scatter_b);

    const Vec2 before = coin.rb->velocity();
    const Vec2 dir = mathx::normalized(coin.coin->v_Spawn - coin.obj->position().xy());
    w.frames(1, kStep);
    const Vec2 dv = coin.rb->velocity() - before;
    const float a = 100 * coin.coin->scatter_Mult / m * kStep;
    EXPECT_NEAR(dv.x, dir.x * a, 1e-3);
    EXPECT_NEAR(dv.y, dir.y * a, 1e-3);

    const float shrink[] = {0.78f, 0.5644f, 0.35311f, 0.14605f};
    for (int k = 0; k < 4; ++k) {
        if (k > 0) w.frames(1, kStep);
        SCOPED_TRACE("shrink step " + std::to_string(k + 1));
        ASSERT_TRUE(alive);
        EXPECT_NEAR(coin.obj->local_scale().x, shrink[k], 1e-4);
        EXPECT_NEAR(coin.ps->local_scale().x, shrink[k], 1e-4);
        EXPECT_NEAR(coin.tr->start_width, shrink[k], 1e-4);
    }
    w.frames(1, kStep);
    EXPECT_FALSE(alive);
    EXPECT_EQ(kit.manager->coins, 1);
}

// ---------------------------------------------------------------------------------------------
// Item, Item_Double

namespace {

struct Holder {
    GameObject* root;
    Stats* stats;
    Ignore_Coll* ic;
    std::vector<GameObject*> hands;
    std::vector<RigidBody2D*> hand_rbs;
    std::vector<GameObject*> grabs;
};

// A figure root with Stats and Ignore_Coll, a torso, and one hand per position, each with a grab
// point (trigger, tagged "grab") whose Grab index is its place in grab_Objs.
Holder make_holder(TestWorld& w, const std::vector<Vec2>& hand_at, float hp = 100) {
    Holder h;
    h.root = &make_off(w, "fig");
    GameObject& torso = w.make("torso (0)", h.root);
    torso.set_position({0, 10, 0});
    torso.add<RigidBody2D>();
    torso.add<Collider2D>();
    for (std::size_t k = 0; k < hand_at.size(); ++k) {
        GameObject& hand = w.make("hand " + std::to_string(k), h.root);
        hand.set_position({hand_at[k].x, hand_at[k].y, 0});
        h.hand_rbs.push_back(&hand.add<RigidBody2D>());
        hand.add<Collider2D>().size = {0.3f, 0.3f};
        GameObject& grab = w.make("grab", &hand);
        grab.set_tag("grab");
        Collider2D& gc = grab.add<Collider2D>();
        gc.size = {0.3f, 0.3f};
        gc.is_trigger = true;
        grab.add<Grab>().i = static_cast<std::int32_t>(k);
        h.hands.push_back(&hand);
        h.grabs.push_back(&grab);
    }
    h.ic = &h.root->add<Ignore_Coll>();  // collects the colliders when switched on
    for (GameObject* g : h.grabs) h.ic->grab_Objs.push_back(g);
    h.stats = &h.root->add<Stats>();
    h.stats->hp = hp;
    h.stats->headObj = &torso;
    h.stats->Ignore_Coll_ = h.ic;
    h.root->set_active(true);
    return h;
}

// A weapon template: main body with the main grip (trigger), a solid head part, and optionally a
// second grip on its own body with an Item_Double. All joints are off.
GameObject& make_item_template(TestWorld& w, bool two_grips, float remove_velo = 5) {
    GameObject& root = w.make(two_grips ? "nunchucks" : "baton");
    root.set_active(false);
    RigidBody2D& rb = root.add<RigidBody2D>();
    Collider2D& grip = root.add<Collider2D>();
    grip.size = {0.4f, 0.4f};
    grip.is_trigger = true;
    HingeJoint2D& hj = root.add<HingeJoint2D>();
    hj.enabled = false;
    GameObject& head = w.make("head", &root);
    head.set_local_position({1, 0, 0});
    head.add<Collider2D>().size = {0.5f, 0.5f};
    Item& item = root.add<Item>();
    item.item_objs = {&root, &head};
    item.v2_COM = {0.5f, 0};
    item.remove_Velo = remove_velo;
    item.hjs = {&hj};
    item.rbs = {&rb};
    if (two_grips) {
        GameObject& g2 = w.make("grip2", &root);
        g2.set_local_position({2, 0, 0});
        RigidBody2D& rb2 = g2.add<RigidBody2D>();
        Collider2D& c2 = g2.add<Collider2D>();
        c2.size = {0.4f, 0.4f};
        c2.is_trigger = true;
        HingeJoint2D& hj2 = g2.add<HingeJoint2D>();
        hj2.enabled = false;
        g2.add<Item_Double>().Item_ = &item;
        item.item_objs.push_back(&g2);
        item.hjs.push_back(&hj2);
        item.rbs.push_back(&rb2);
    }
    return root;
}

Item& drop_item(TestWorld& w, GameObject& tmpl, Vec2 at) {
    GameObject& copy = w.scene().instantiate(tmpl, {at.x, at.y, 0});
    copy.set_active(true);
    return *copy.get<Item>();
}

bool ignoring_holder(TestWorld& w, const Item& item, const Holder& h) {
    bool all = true;
    for (const ObjRef& part : item.item_objs)
        for (const Ref<Collider2D>& c : h.ic->ignore_Objs)
            all = all && physics_of(w.scene()).is_ignoring(*part->get<Collider2D>(), *c);
    return all;
}

bool ignoring_none(TestWorld& w, const Item& item, const Holder& h) {
    for (const ObjRef& part : item.item_objs)
        for (const Ref<Collider2D>& c : h.ic->ignore_Objs)
            if (physics_of(w.scene()).is_ignoring(*part->get<Collider2D>(), *c)) return false;
    return true;
}

void zero_gravity(TestWorld& w) { physics_of(w.scene()).set_gravity({0, 0}); }

}  // namespace

// The main grip touching a living hand's grab point catches the item: hinged to the hand, kept
// out of contact with all of the holder's colliders, the grab point off.
TEST(Items, CatchThroughTheGrabPointTrigger) {
    TestWorld w(2);
    zero_gravity(w);
    Holder h = make_holder(w, {{0, 0}});
    Item& item = drop_item(w, make_item_template(w, false), {0.1f, 0});
    EXPECT_FALSE(item.b_lock);
    EXPECT_TRUE(ignoring_none(w, item, h));
    w.frames(1, kStep);
    ASSERT_TRUE(item.b_lock);
    EXPECT_EQ(item.x, 0);
    EXPECT_TRUE(item.hjs[0]->is_enabled());
    EXPECT_TRUE(item.hjs[0]->has_joint());
    EXPECT_EQ(item.hjs[0]->connected_body.get(), h.hand_rbs[0]);
    EXPECT_FALSE(h.grabs[0]->active());
    EXPECT_EQ(item.grab_Obj.get(), h.grabs[0]);
    EXPECT_EQ(item.Stats_.get(), h.stats);
    EXPECT_EQ(item.Ignore_Coll_.get(), h.ic);
    EXPECT_EQ(item.item_numb, 1);  // left at the last part
    EXPECT_TRUE(ignoring_holder(w, item, h));
    const Vec2 com = item.rbs[0]->get_center_of_mass();
    EXPECT_NEAR(com.x, 0.5f, 1e-5);
    EXPECT_NEAR(com.y, 0, 1e-5);

    // The hinge really holds: the item's hinge point (its origin) follows the hand.
    const float reach = (item.object().position() - h.hands[0]->position()).length();
    for (int k = 0; k < 50; ++k) {
        h.hand_rbs[0]->set_velocity({0, 3});
        w.frames(1, kStep);
    }
    EXPECT_GT(h.hands[0]->position().y, 2.5f);
    EXPECT_NEAR((item.object().position() - h.hands[0]->position()).length(), reach, 0.1);
}

// A grab point's trigger is only in the physics world while a loose item is within reach of
// it; a held item or one far away keeps it out, and an item that comes near is still caught.
TEST(Items, GrabPointsLeaveTheWorldUntilALooseItemIsNear) {
    TestWorld w(2);
    zero_gravity(w);
    Holder h = make_holder(w, {{0, 0}, {0.8f, 0}});
    Collider2D& trigger = *h.grabs[0]->get<Collider2D>();
    w.frames(3, kStep);
    EXPECT_TRUE(trigger.dormant()) << "no item in the scene";
    GameObject& tmpl = make_item_template(w, false);
    Item& far = drop_item(w, tmpl, {40, 0});
    w.frames(3, kStep);
    EXPECT_TRUE(trigger.dormant()) << "a loose item far away";
    EXPECT_FALSE(far.b_lock);

    Item& near = drop_item(w, tmpl, {0.1f, 0});
    for (int k = 0; k < 3 && !near.b_lock; ++k) w.frames(1, kStep);
    ASSERT_TRUE(near.b_lock) << "an item dropped on a dormant grab point is caught within steps";
    EXPECT_EQ(near.grab_Obj.get(), h.grabs[0]);
    w.frames(3, kStep);
    Collider2D& free_hand = *h.grabs[1]->get<Collider2D>();
    EXPECT_TRUE(free_hand.dormant()) << "the near item is held, the other one far away";
    far.object().set_position({3, 0, 0});
    w.frames(2, kStep);
    EXPECT_FALSE(free_hand.dormant()) << "a loose item came within reach";
}

// From 10 s after the catch the item is examined once a second: a sideways speed of the gripped
// body above remove_Velo (either way) throws it off, a dead holder drops it, anything else keeps
// it. The throw test comes first.
TEST(Items, HoldThrowAndDropRules) {
    struct Case {
        const char* name;
        Vec2 velocity;
        float dies_at;  // < 0: stays alive
        bool thrown;
        bool dropped;
    };
    const Case cases[] = {
        {"still hand keeps it", {0, 0}, -1, false, false},
        {"exactly remove_Velo keeps it", {5, 0}, -1, false, false},
        {"exactly -remove_Velo keeps it", {-5, 0}, -1, false, false},
        {"vertical speed never counts", {0, 40}, -1, false, false},
        {"fast to the right throws", {5.5f, 0}, -1, true, false},
        {"fast to the left throws", {-5.5f, 3}, -1, true, false},
        {"dead holder drops it", {0, 0}, 5, false, true},
        {"throw before the life test", {6, 0}, 9.5f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w(4);
        zero_gravity(w);
        Holder h = make_holder(w, {{0, 0}});
        Item& item = drop_item(w, make_item_template(w, false), {0.1f, 0});
        w.frames(1, kStep);
        ASSERT_TRUE(item.b_lock);
        const double caught = now(w);
        bool moved_away = false;
        auto run_until = [&](double t) {
            while (now(w) < t - 1e-6) {
                if (c.dies_at >= 0 && now(w) >= c.dies_at) h.stats->hp = 0;
                if (item.hjs[0]->is_enabled()) {
                    h.hand_rbs[0]->set_velocity(c.velocity);
                    item.rbs[0]->set_velocity(c.velocity);
                } else if (c.thrown && !moved_away) {
                    // Out of the hand's reach, so that the grab point coming back on does not
                    // catch it again.
                    item.object().set_position({100, 100, 0});
                    moved_away = true;
                }
                w.frames(1, kStep);
            }
        };
        run_until(caught + 9.96);
        EXPECT_TRUE(item.b_lock);
        EXPECT_TRUE(item.hjs[0]->is_enabled());
        EXPECT_FALSE(h.grabs[0]->active());
        run_until(caught + 10.04);
        const bool held = !c.thrown && !c.dropped;
        EXPECT_EQ(item.hjs[0]->is_enabled(), held);
        EXPECT_EQ(item.b_lock, !c.dropped);
        EXPECT_EQ(ignoring_holder(w, item, h), !c.thrown);
        EXPECT_TRUE(c.thrown || !ignoring_none(w, item, h));
        EXPECT_FALSE(h.grabs[0]->active());
        if (c.dropped) {
            EXPECT_EQ(item.x, 0);
            EXPECT_EQ(item.item_numb, 0);
        }
        run_until(caught + 11.04);
        EXPECT_EQ(item.b_lock, held);
        EXPECT_EQ(h.grabs[0]->active(), c.thrown);  // back on only after a throw
        EXPECT_EQ(item.hjs[0]->is_enabled(), held);
        if (held) {
            run_until(caught + 15.04);
            EXPECT_TRUE(item.b_lock);
            EXPECT_TRUE(item.hjs[0]->is_enabled());
        }
    }
}

// Past the first check the item is examined every second: a swing that starts at 12.5 s throws
// it at the check 13 s after the catch, not before. (Each check runs at the first frame at or
// after its due time and schedules the next from there, so checks trail by a frame or so each.)
TEST(Items, ExaminedEverySecondAfterTheHold) {
    TestWorld w(4);
    zero_gravity(w);
    Holder h = make_holder(w, {{0, 0}});
    Item& item = drop_item(w, make_item_template(w, false), {0.1f, 0});
    w.frames(1, kStep);
    ASSERT_TRUE(item.b_lock);
    const double caught = now(w);
    auto run_until = [&](double t, Vec2 v) {
        while (now(w) < t - 1e-6) {
            h.hand_rbs[0]->set_velocity(v);
            item.rbs[0]->set_velocity(v);
            w.frames(1, kStep);
        }
    };
    run_until(caught + 12.5, {0, 0});
    run_until(caught + 12.96, {7, 0});
    EXPECT_TRUE(item.hjs[0]->is_enabled());
    run_until(caught + 13.2, {7, 0});
    EXPECT_FALSE(item.hjs[0]->is_enabled());
    EXPECT_TRUE(item.b_lock);
}

// After a throw neither the item nor the hand can catch for 1 s; then the hand, still touching
// the grip, catches it again.
TEST(Items, CatchAgainOneSecondAfterAThrow) {
    TestWorld w(4);
    zero_gravity(w);
    Holder h = make_holder(w, {{0, 0}});
    Item& item = drop_item(w, make_item_template(w, false), {0.1f, 0});
    w.frames(1, kStep);
    ASSERT_TRUE(item.b_lock);
    while (item.hjs[0]->is_enabled() && now(w) < 12) {
        h.hand_rbs[0]->set_velocity({8, 0});
        item.rbs[0]->set_velocity({8, 0});
        w.frames(1, kStep);
    }
    ASSERT_FALSE(item.hjs[0]->is_enabled());
    const double thrown = now(w);
    // Hand and item drift on together, slowly (resting bodies fall asleep, and sleeping bodies
    // start no overlaps).
    auto drift = [&] {
        h.hand_rbs[0]->set_velocity({0.5f, 0});
        item.rbs[0]->set_velocity({0.5f, 0});
    };
    while (now(w) < thrown + 0.9) {
        drift();
        w.frames(1, kStep);
    }
    EXPECT_TRUE(item.b_lock);
    EXPECT_FALSE(item.hjs[0]->is_enabled());
    EXPECT_FALSE(h.grabs[0]->active());
    while (now(w) < thrown + 1.1) {
        drift();
        w.frames(1, kStep);
    }
    EXPECT_TRUE(item.b_lock);
    EXPECT_TRUE(item.hjs[0]->is_enabled());
    EXPECT_FALSE(h.grabs[0]->active());
    EXPECT_TRUE(ignoring_holder(w, item, h));
}

// Two hands on the two grips of one item in the same step: the first overlap catches it, the
// second finds it locked.
TEST(Items, TwoHandsTwoGripsOneCatch) {
    for (std::uint32_t seed : {1u, 2u}) {
        TestWorld w(seed);
        zero_gravity(w);
        Holder h = make_holder(w, {{0.1f, 0}, {2.1f, 0}});
        Item& item = drop_item(w, make_item_template(w, true), {0, 0});
        w.frames(1, kStep);
        ASSERT_TRUE(item.b_lock);
        const int on = int(item.hjs[0]->is_enabled()) + int(item.hjs[1]->is_enabled());
        EXPECT_EQ(on, 1);
        ASSERT_TRUE(item.x == 0 || item.x == 1);
        EXPECT_TRUE(item.hjs[static_cast<std::size_t>(item.x)]->is_enabled());
        EXPECT_EQ(item.hjs[static_cast<std::size_t>(item.x)]->connected_body.get(),
                  h.hand_rbs[static_cast<std::size_t>(item.x)]);
        EXPECT_EQ(int(h.grabs[0]->active()) + int(h.grabs[1]->active()), 1);
        EXPECT_FALSE(h.grabs[static_cast<std::size_t>(item.x)]->active());
        EXPECT_EQ(item.item_numb, 2);
        EXPECT_TRUE(ignoring_holder(w, item, h));
    }
}

// A dead figure's hand catches nothing with the main grip, but a second grip does not look at
// hit points: a grab point that is still on catches with it.
TEST(Items, DeadHandOnlyCatchesTheSecondGrip) {
    struct Case {
        const char* name;
        Vec2 hand_at;
        bool caught;
    };
    for (const Case& c : {Case{"main grip", {0.1f, 0}, false}, Case{"second grip", {2.1f, 0}, true}}) {
        SCOPED_TRACE(c.name);
        TestWorld w(5);
        zero_gravity(w);
        Holder h = make_holder(w, {c.hand_at}, 0);
        Item& item = drop_item(w, make_item_template(w, true), {0, 0});
        w.frames(10, kStep);
        EXPECT_EQ(item.b_lock, c.caught);
        EXPECT_EQ(item.hjs[1]->is_enabled(), c.caught);
        EXPECT_FALSE(item.hjs[0]->is_enabled());
        EXPECT_EQ(item.x, c.caught ? 1 : 0);
        EXPECT_FALSE(h.grabs[0]->active());  // the dead figure's grab points go off anyway
        if (c.caught) {
            // Dead from the start: the first check drops it.
            while (now(w) < 10.1) w.frames(1, kStep);
            EXPECT_FALSE(item.b_lock);
            EXPECT_FALSE(item.hjs[1]->is_enabled());
            EXPECT_EQ(item.x, 0);
        }
    }
}

// Only grab points catch: a hand collider without the tag touching either grip changes nothing.
TEST(Items, UntaggedCollidersCatchNothing) {
    for (Vec2 hand_at : {Vec2{0.1f, 0}, Vec2{2.1f, 0}}) {
        SCOPED_TRACE("hand at x " + std::to_string(hand_at.x));
        TestWorld w(5);
        zero_gravity(w);
        Holder h = make_holder(w, {hand_at});
        h.grabs[0]->set_tag("");
        Item& item = drop_item(w, make_item_template(w, true), {0, 0});
        w.frames(10, kStep);
        EXPECT_FALSE(item.b_lock);
        EXPECT_EQ(item.x, 0);
        EXPECT_FALSE(item.hjs[0]->is_enabled());
        EXPECT_FALSE(item.hjs[1]->is_enabled());
        EXPECT_TRUE(h.grabs[0]->active());
    }
}

// An item that falls below -40 goes, even while held; its holder's grab point stays off.
TEST(Items, FallingOutWhileHeldRemovesIt) {
    TestWorld w(2);
    zero_gravity(w);
    Holder h = make_holder(w, {{0, 0}});
    Item& item = drop_item(w, make_item_template(w, false), {0.1f, 0});
    w.frames(1, kStep);
    ASSERT_TRUE(item.b_lock);
    const ObjRef obj = &item.object();
    auto drop_to = [&](float y) {  // hand and item together, so that the hinge stays at rest
        h.hands[0]->set_position({0, y, 0});
        obj->set_position({0.1f, y, 0});
        h.hand_rbs[0]->set_velocity({0, 0});
        item.rbs[0]->set_velocity({0, 0});
        w.frames(1, kStep);
    };
    drop_to(-39.9f);
    ASSERT_TRUE(obj);
    drop_to(-40.5f);
    EXPECT_FALSE(obj);
    w.seconds(15, kStep);
    EXPECT_FALSE(h.grabs[0]->active());
}

// ---------------------------------------------------------------------------------------------
// Items_Spawn

namespace {

struct Dropper {
    Items_Spawn* spawn;
};

Dropper make_dropper(TestWorld& w) {
    GameObject& obj = w.make("items_spawn");
    Items_Spawn& s = obj.add<Items_Spawn>();
    for (const char* name : {"boton", "nunchucks", "knout"}) {
        GameObject& t = w.make(name);
        t.set_active(false);
        if (std::string(name) == "boton") s.boton_0_Pref = &t;
        if (std::string(name) == "nunchucks") s.nunchucks_0_Pref = &t;
        if (std::string(name) == "knout") s.knout_0_Pref = &t;
    }
    return {&s};
}

std::vector<GameObject*> dropped(Scene& s) {
    std::vector<GameObject*> out;
    for (const char* name : {"boton", "nunchucks", "knout"})
        for (GameObject* o : copies(s, name)) out.push_back(o);
    return out;
}

}  // namespace

// The first weapon falls 5 s after the dropper starts and one more every 15 s, over one side of
// the arena, 60-70 high.
TEST(ItemDrops, FirstAfterFiveThenEveryFifteen) {
    TestWorld w(23);
    make_dropper(w);
    struct Check {
        double t;
        std::size_t count;
    };
    for (const Check& c :
         {Check{4.9, 0}, Check{5.1, 1}, Check{19.9, 1}, Check{20.1, 2}, Check{34.9, 2}, Check{35.1, 3}}) {
        while (now(w) < c.t) w.frames(1, kStep);
        EXPECT_EQ(dropped(w.scene()).size(), c.count) << "at " << c.t << " s";
    }
    for (GameObject* o : dropped(w.scene())) {
        const Vec3 p = o->position();
        EXPECT_TRUE((p.x >= -29 && p.x <= -20) || (p.x >= 20 && p.x <= 29)) << p.x;
        EXPECT_GE(p.y, 60);
        EXPECT_LE(p.y, 70);
        EXPECT_EQ(p.z, 0);
    }
}

// Each drop picks one of the three kinds with equal chance and one side with equal chance.
TEST(ItemDrops, KindsAndSidesAreEven) {
    TestWorld w(29);
    Dropper d = make_dropper(w);
    w.frames(1);
    const int n = 3000;
    for (int k = 0; k < n; ++k) d.spawn->Items_Drop();
    for (const char* name : {"boton", "nunchucks", "knout"})
        EXPECT_NEAR(count_copies(w.scene(), name) / double(n), 1.0 / 3.0, 0.05) << name;  // sd about 0.009
    int right = 0;
    float lo = 1e9f, hi = -1e9f, inner_lo = 1e9f, inner_hi = -1e9f, ylo = 1e9f, yhi = -1e9f;
    for (GameObject* o : dropped(w.scene())) {
        const Vec3 p = o->position();
        ASSERT_TRUE((p.x >= -29 && p.x <= -20) || (p.x >= 20 && p.x <= 29)) << p.x;
        if (p.x > 0) {
            ++right;
            inner_lo = std::min(inner_lo, p.x);
        } else {
            inner_hi = std::max(inner_hi, p.x);
        }
        lo = std::min(lo, p.x);
        hi = std::max(hi, p.x);
        ylo = std::min(ylo, p.y);
        yhi = std::max(yhi, p.y);
    }
    EXPECT_NEAR(right / double(n), 0.5, 0.05);
    EXPECT_LT(lo, -28.9f);
    EXPECT_GT(hi, 28.9f);
    EXPECT_LT(inner_lo, 20.1f);
    EXPECT_GT(inner_hi, -20.1f);
    EXPECT_GE(ylo, 60.0f);
    EXPECT_LT(ylo, 60.1f);
    EXPECT_LE(yhi, 70.0f);
    EXPECT_GT(yhi, 69.9f);
}

// A missing template stops the drop before it schedules the next one: the cycle is over, even
// once the templates are back.
TEST(ItemDrops, MissingTemplateEndsTheCycle) {
    TestWorld w(23);
    Dropper d = make_dropper(w);
    const ObjRef b = d.spawn->boton_0_Pref, n = d.spawn->nunchucks_0_Pref, k = d.spawn->knout_0_Pref;
    d.spawn->boton_0_Pref = d.spawn->nunchucks_0_Pref = d.spawn->knout_0_Pref = ObjRef();
    w.seconds(6, kStep);
    EXPECT_TRUE(dropped(w.scene()).empty());
    d.spawn->boton_0_Pref = b;
    d.spawn->nunchucks_0_Pref = n;
    d.spawn->knout_0_Pref = k;
    w.seconds(40, 0.1f);
    EXPECT_TRUE(dropped(w.scene()).empty());
}
