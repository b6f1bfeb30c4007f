// The shipped fight scene and fighter rigs: loaded from assets/ through the scene list and driven
// through real frames and Box2D, so a broken reference, a mislabelled part or a rig that cannot
// stand shows up here rather than on a phone.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "combat/weapon.hpp"
#include "fighters/grab.hpp"
#include "fighters/ignore_coll.hpp"
#include "fighters/stats.hpp"
#include "main/game_setup.hpp"
#include "opponents/bot_0_conn.hpp"
#include "opponents/extra_conn.hpp"
#include "platform/services/physics.hpp"
#include "platform/services/rendering.hpp"
#include "test_support.hpp"

using namespace ragbrawl;

namespace {

const std::string kAssets = RAGBRAWL_ASSET_DIR;

// Records every solid contact of the body part it sits on.
class Contact_Log : public Component {
public:
    static constexpr const char* kTypeName = "Contact_Log";
    std::vector<std::string> touched;  // paths of the other objects

    template <class V>
    void describe(V&) {}
    void on_contact_begin(const Contact2D& c) override { note(c); }
    void on_contact_persist(const Contact2D& c) override { note(c); }

private:
    void note(const Contact2D& c) {
        if (c.other) touched.push_back(c.other->path());
    }
};

struct FightWorld : TestWorld {
    FightWorld() {
        registry.add<Contact_Log>();
        app->set_scene_list(load_scene_list(kAssets));
        app->set_prefab_dir(kAssets + "/prefabs");
        const SceneEntry* entry = app->scene_entry(0);
        if (!entry) throw std::runtime_error("scene list has no build index 0");
        app->load_scene_now(*entry);
    }
    GameObject& at(const std::string& path) {
        GameObject* o = scene().find_path(path);
        if (!o) throw std::runtime_error("fight scene has no object " + path);
        return *o;
    }
    // The standing bot would charge the player within a few seconds; rig checks keep it out.
    void without_standing_bot() { at("bot").set_active(false); }
    // A switched-on copy of a template with nobody else in the arena and no pilot; `continuous`
    // false takes the world above its body limit for the time-of-impact pass.
    // The time-of-impact pass always on, never on, or as the scene asks (only where needed).
    enum class Pass { Always, Never, Scene };
    GameObject& alone(const std::string& tmpl, Pass pass) {
        without_standing_bot();
        at("player").set_active(false);
        if (pass == Pass::Always) physics_of(scene()).set_continuous(true);
        if (pass == Pass::Never) physics_of(scene()).set_continuous_limit(0);
        GameObject& copy = scene().instantiate(at(tmpl), Vec3{0, 30, 0});
        if (Bot_0_Conn* pilot = copy.get<Bot_0_Conn>()) scene().remove_component(*pilot);
        copy.set_active(true);
        return copy;
    }
    std::string faults() const {
        std::string out;
        for (const std::string& l : app->log_lines())
            if (l.find("fault") != std::string::npos || l.find("physics:") != std::string::npos) out += l + "\n";
        return out;
    }
};

std::vector<GameObject*> body_parts(const GameObject& figure) {
    std::vector<GameObject*> parts;
    for (GameObject* c : figure.children())
        if (c->get<RigidBody2D>()) parts.push_back(c);
    return parts;
}

float lowest_foot(const GameObject& figure) {
    return std::min(figure.child("foot_L")->position().y, figure.child("foot_R")->position().y);
}

const char* const kFigures[] = {"player", "bot", "Bots_Spawn/bot_0_Pref", "Bots_Spawn/bot_1_Pref",
                                "Bots_Spawn/bot_2_Pref"};

// ---------------------------------------------------------------------------------------------

TEST(FightScene, LoadsAndRunsWithoutFaults) {
    FightWorld w;
    EXPECT_EQ(w.scene().build_index(), 0);
    for (const char* name : {"total", "ground", "blood_0_ps", "block_0_ps", "body_Hit_Audio", "player", "camera"})
        EXPECT_NE(w.scene().find(name), nullptr) << name;
    EXPECT_NE(w.at("total").get<Slow_Mo>(), nullptr);
    EXPECT_NE(w.at("blood_0_ps").get<ParticleSystem>(), nullptr);
    EXPECT_NE(w.at("block_0_ps").get<ParticleSystem>(), nullptr);
    w.seconds(2);
    EXPECT_EQ(w.faults(), "");
}

TEST(FightScene, EveryRigPartIsASoftBodyOnLayer8AndOnlyWeaponsAndGripsHangBelow) {
    FightWorld w;
    for (const char* path : kFigures) {
        SCOPED_TRACE(path);
        GameObject& fig = w.at(path);
        ASSERT_NE(fig.get<Stats>(), nullptr);
        const Ignore_Coll* ic = fig.get<Ignore_Coll>();
        ASSERT_NE(ic, nullptr);
        const std::vector<GameObject*> parts = body_parts(fig);
        EXPECT_GE(parts.size(), 12u);
        EXPECT_LE(parts.size(), 15u);
        for (GameObject* p : parts) {
            SCOPED_TRACE(p->name());
            EXPECT_EQ(p->layer(), 8);
            EXPECT_EQ(p->tag(), "soft");
            EXPECT_EQ(p->get<RigidBody2D>()->body_type, RigidBody2D::Dynamic);
            EXPECT_EQ(p->get_all<Collider2D>().size(), 1u);
            EXPECT_NE(p->get<SpriteRenderer>(), nullptr);
            // The torso's joint holds the head; every other part's joint hangs it on a sibling.
            HingeJoint2D* hj = p->get<HingeJoint2D>();
            if (p->name() == "head") continue;
            ASSERT_NE(hj, nullptr);
            ASSERT_NE(hj->connected_body.get(), nullptr);
            EXPECT_EQ(hj->connected_body->object().parent(), &fig);
            if (p->name() == "torso (0)") {
                EXPECT_EQ(hj->connected_body->object().name(), "head");
            }
        }
        std::vector<Collider2D*> colliders;
        fig.get_in_children(colliders, true);
        for (Collider2D* c : colliders) {
            GameObject& o = c->object();
            if (o.parent() == &fig) continue;
            SCOPED_TRACE(o.path());
            if (o.name() == "weapon") {
                EXPECT_EQ(o.layer(), 8);
                EXPECT_NE(o.tag(), "soft");
                EXPECT_NE(o.get<Weapon>(), nullptr);
                EXPECT_NE(o.get<SpriteRenderer>(), nullptr);
            } else {
                EXPECT_TRUE(c->is_trigger);
                EXPECT_NE(o.tag(), "soft");
            }
        }
        ASSERT_EQ(ic->grab_Objs.size(), 2u);
        for (std::size_t i = 0; i < ic->grab_Objs.size(); ++i) {
            GameObject* g = ic->grab_Objs[i].get();
            ASSERT_NE(g, nullptr);
            EXPECT_TRUE(g->compare_tag("grab"));
            ASSERT_NE(g->get<Grab>(), nullptr);
            EXPECT_EQ(g->get<Grab>()->i, static_cast<int>(i));
            EXPECT_EQ(g->parent()->parent(), &fig);
        }
    }
}

// Each figure kind, left alone on the ground, balances upright: its head stays well above its feet.
TEST(FightScene, EveryFigureKindStandsOnTheGround) {
    FightWorld w;
    w.without_standing_bot();
    std::vector<GameObject*> figures{&w.at("player")};
    float x = 14;
    for (const char* tmpl : {"Bots_Spawn/bot_0_Pref", "Bots_Spawn/bot_1_Pref", "Bots_Spawn/bot_2_Pref"}) {
        GameObject& copy = w.scene().instantiate(w.at(tmpl), Vec3{x, 0, 0});
        copy.set_active(true);
        // Without their pilots the bots stand still; their Stats and ground sensors keep balancing.
        Bot_0_Conn* pilot = copy.get<Bot_0_Conn>();
        ASSERT_NE(pilot, nullptr) << tmpl;
        w.scene().remove_component(*pilot);
        if (Extra_Conn* e = copy.get<Extra_Conn>()) w.scene().remove_component(*e);
        figures.push_back(&copy);
        x += 9;
    }
    w.seconds(3);
    for (int frame = 0; frame < 60; ++frame) {
        for (GameObject* fig : figures) {
            SCOPED_TRACE(fig->name());
            const float head = fig->child("head")->position().y;
            const float above_torso = head - fig->child("torso (0)")->position().y;
            ASSERT_GT(above_torso, 0.3f) << "the head hangs beside or below the torso";
            ASSERT_GT(head, lowest_foot(*fig) + 2.5f);
            ASSERT_GT(lowest_foot(*fig), -0.2f);
        }
        w.frames(1);
    }
    EXPECT_EQ(w.faults(), "");
}

TEST(FightScene, HoldingTheJoystickRightFliesThePlayerRightAndCostsStamina) {
    FightWorld w;
    w.without_standing_bot();
    w.seconds(1.5f);
    GameObject& lead = w.at("player/torso (0)");
    Stats& stats = *w.at("player").get<Stats>();
    const float x0 = lead.position().x;
    const float stamina0 = stats.stamina;
    w.input.fire1_held[0] = true;
    w.input.joystick[0] = {1, 0};
    w.seconds(1);
    EXPECT_GT(lead.position().x - x0, 8.0f);
    EXPECT_GT(lead.get<RigidBody2D>()->velocity().x, 10.0f);
    EXPECT_LT(stats.stamina, stamina0 - 10);
    EXPECT_GT(w.at("player/head").position().y, 0.5f);
}

// Ignore_Coll pairs a figure's colliders: a standing figure touches the ground, never itself.
TEST(FightScene, AStandingFigureHasNoContactsWithItself) {
    FightWorld w;
    w.without_standing_bot();
    std::vector<Contact_Log*> logs;
    for (GameObject* p : body_parts(w.at("player"))) logs.push_back(&p->add<Contact_Log>());
    w.seconds(3);
    bool on_ground = false;
    for (Contact_Log* log : logs)
        for (const std::string& other : log->touched) {
            EXPECT_NE(other.rfind("player/", 0), 0u) << log->object().name() << " touched " << other;
            on_ground = on_ground || other == "ground";
        }
    EXPECT_TRUE(on_ground);
}

}  // namespace

namespace {

// Every solid collider of a copy: the figure's parts and weapons, an item's weapon parts.
std::vector<Collider2D*> solid_colliders(GameObject& root) {
    std::vector<Collider2D*> all, solid;
    root.get_in_children(all, true);
    for (Collider2D* c : all)
        if (!c->is_trigger && c->world_bounds()) solid.push_back(c);
    return solid;
}

float lowest_point(const std::vector<Collider2D*>& colliders) {
    float y = 1e9f;
    for (const Collider2D* c : colliders) y = std::min(y, c->world_bounds()->min.y);
    return y;
}

// Sets every body of the copy moving at `v`.
void launch(GameObject& root, Vec2 v) {
    std::vector<RigidBody2D*> bodies;
    root.get_in_children(bodies, true);
    for (RigidBody2D* rb : bodies) rb->set_velocity(v);
}

}  // namespace

// Box2D moves a body at most 2 m per fixed step however fast it goes; the fastest hits reach that
// cap. Nothing may pass through the arena's ground at that speed, with the time-of-impact pass on
// (ordinary fights) or off (crowds above the world's body limit).
TEST(FightScene, NothingPassesThroughTheGroundAtTheSpeedCap) {
    struct Case {
        const char* subject;
        Vec2 direction;
        float height;  // of the subject's lowest point above the ground, three capped steps before impact
    } cases[] = {
        {"Bots_Spawn/bot_0_Pref", {0, -1}, 0.3f},       {"Bots_Spawn/bot_0_Pref", {0, -1}, 1.1f},
        {"Bots_Spawn/bot_0_Pref", {0, -1}, 1.9f},       {"Bots_Spawn/bot_0_Pref", {-0.6f, -0.8f}, 0.7f},
        {"Bots_Spawn/bot_0_Pref", {0.6f, -0.8f}, 1.5f}, {"Items_Spawn/boton_0", {0, -1}, 0.1f},
        {"Items_Spawn/boton_0", {0, -1}, 0.5f},         {"Items_Spawn/boton_0", {0.6f, -0.8f}, 1.3f},
        {"Items_Spawn/nunchucks_0", {0, -1}, 0.9f},     {"Items_Spawn/knout_0", {0, -1}, 0.2f},
        {"Items_Spawn/knout_0", {-0.6f, -0.8f}, 1.7f},
    };
    using Pass = FightWorld::Pass;
    for (const Pass pass : {Pass::Always, Pass::Never, Pass::Scene}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.subject) +
                         (pass == Pass::Always  ? ", time of impact on"
                          : pass == Pass::Never ? ", time of impact off"
                                                : ", time of impact where needed") +
                         ", height " + std::to_string(c.height) + ", direction " + std::to_string(c.direction.x));
            FightWorld w;
            GameObject& copy = w.alone(c.subject, pass);
            const std::vector<Collider2D*> solid = solid_colliders(copy);
            ASSERT_FALSE(solid.empty());
            const Vec3 p = copy.position();
            const float flight = 3 * 2.0f * -c.direction.y;  // three steps at the cap, downward part
            copy.set_position({p.x, p.y + c.height + flight - lowest_point(solid), p.z});
            launch(copy, c.direction * 150.0f);
            const float start = lowest_point(solid);
            w.frames(1, App::kFixedStep);
            EXPECT_NEAR(start - lowest_point(solid), 2.0f * -c.direction.y, 0.15f) << "not moving at the cap";
            float deepest = 1e9f;
            for (int step = 0; step < 60; ++step) {
                w.frames(1, App::kFixedStep);
                deepest = std::min(deepest, lowest_point(solid));
            }
            if (pass != Pass::Scene) {
                EXPECT_EQ(physics_of(w.scene()).continuous_active(), pass == Pass::Always);
            }
            EXPECT_GT(deepest, -2.6f) << "sank deeper than one capped step";
            for (const Collider2D* col : solid)
                EXPECT_GT(col->world_bounds()->min.y, -0.3f) << col->object().path() << " ended below the ground";
        }
    }
}

// The ground's sides are the arena's walls. A hit at the cap into a side, at any depth below the
// top, never leaves a part inside the ground or beyond it.
TEST(FightScene, NothingPassesIntoTheGroundsSidesAtTheSpeedCap) {
    const auto inside = [](const Collider2D::Bounds& b) {
        const Vec2 c = (b.min + b.max) * 0.5f;
        return c.x > -44.7f && c.x < 44.7f && c.y < -0.3f && c.y > -7.7f;
    };
    using Pass = FightWorld::Pass;
    for (const Pass pass : {Pass::Always, Pass::Never, Pass::Scene})
        for (const char* subject : {"Bots_Spawn/bot_0_Pref", "Items_Spawn/boton_0", "Items_Spawn/knout_0"})
            for (const float depth : {0.6f, 2.0f, 4.0f, 6.5f}) {
                SCOPED_TRACE(std::string(subject) +
                             (pass == Pass::Always  ? ", time of impact on"
                              : pass == Pass::Never ? ", time of impact off"
                                                    : ", time of impact where needed") +
                             ", " + std::to_string(depth) + " m below the top");
                FightWorld w;
                GameObject& copy = w.alone(subject, pass);
                const std::vector<Collider2D*> solid = solid_colliders(copy);
                float right = -1e9f, low = 1e9f;
                for (const Collider2D* c : solid) {
                    right = std::max(right, c->world_bounds()->max.x);
                    low = std::min(low, c->world_bounds()->min.y);
                }
                // Three capped steps left of the left wall, the lowest point `depth` below the top.
                const Vec3 p = copy.position();
                copy.set_position({p.x - 45.0f - 6.0f - right, p.y - depth - low, p.z});
                launch(copy, {150, 0});
                for (int step = 0; step < 60; ++step) {
                    w.frames(1, App::kFixedStep);
                    for (const Collider2D* c : solid) {
                        const Collider2D::Bounds b = *c->world_bounds();
                        ASSERT_FALSE(b.max.x > 45.0f && b.max.y < -0.3f)
                            << c->object().path() << " came out the far side";
                    }
                }
                for (const Collider2D* c : solid)
                    EXPECT_FALSE(inside(*c->world_bounds())) << c->object().path() << " ended inside the ground";
            }
}
