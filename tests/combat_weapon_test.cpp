// Weapon impacts through real Box2D contacts: a kinematic holder (its velocity stays as set, so
// the measured speed is known) carries a weapon into the parts of a figure, a shield and a few
// broken set-ups.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "combat/body_hit_audio.hpp"
#include "combat/body_hit_color.hpp"
#include "combat/slow_mo.hpp"
#include "combat/weapon.hpp"
#include "fighters/conn_obj.hpp"
#include "fighters/ignore_coll.hpp"
#include "fighters/stats.hpp"
#include "fighters_test_helpers.hpp"
#include "pickups/item.hpp"
#include "test_support.hpp"

using namespace ragbrawl;

using fighters_test::staged;

namespace {

constexpr float kStep = 0.02f;
constexpr Color kBlood{0.6f, 0.05f, 0.1f, 1};

// Records the contacts the weapon's collider begins, as the weapon sees them.
class Probe : public Component {
public:
    static constexpr const char* kTypeName = "Probe";
    struct Seen {
        GameObject* other;
        int points;
        Vec2 last_point;
    };
    std::vector<Seen> begins;
    template <class V>
    void describe(V&) {}
    void on_contact_begin(const Contact2D& c) override {
        begins.push_back(
            {c.other, c.point_count, c.point_count ? c.points[static_cast<std::size_t>(c.point_count - 1)] : Vec2{}});
    }
};

RigidBody2D& body(GameObject& o, int type, float mass = 5) {
    RigidBody2D& rb = o.add<RigidBody2D>();
    rb.body_type = type;
    rb.mass = mass;
    return rb;
}

Collider2D& box(GameObject& o, Vec2 size = {1, 1}) {
    Collider2D& c = o.add<Collider2D>();
    c.size = size;
    return c;
}

GameObject& soft_part(TestWorld& w, const std::string& name, GameObject* parent, Vec2 pos) {
    GameObject& p = w.make(name, parent);
    p.set_layer(8);
    p.set_tag("soft");
    p.set_local_position({pos, 0});
    body(p, RigidBody2D::Dynamic);
    box(p);
    p.add<SpriteRenderer>().color = {0.2f, 0.4f, 0.6f, 1};
    return p;
}

int plays_of(const TestWorld& w, const std::string& clip, float volume = -1) {
    int n = 0;
    for (const PlayedClip& p : w.app->played_clips())
        n += p.clip == clip && (volume < 0 || std::fabs(p.volume - volume) < 1e-6f);
    return n;
}

int count_logged(const TestWorld& w, const std::string& line) {
    int n = 0;
    for (const std::string& l : w.app->log_lines()) n += l == line;
    return n;
}

// The whole contract in a world without gravity. Everything is staged; `start()` wakes it.
struct Arena {
    TestWorld w;
    GameObject* root;  // all staged objects hang below, so one switch wakes them together
    ParticleSystem* blood;
    ParticleSystem* sparks;
    Slow_Mo* slow;
    AudioSource* source;
    GameObject* fig;
    Stats* stats;
    GameObject* head;
    GameObject* torso;
    GameObject* leg;
    GameObject* spurt;
    GameObject* decoy;
    GameObject* shield;
    GameObject* holder;
    RigidBody2D* holder_rb;
    GameObject* weapon_obj;
    Weapon* weapon;
    Probe* probe;

    explicit Arena(float damage = 1, bool box_weapon = false) {
        w.registry.add<Probe>();
        physics_of(w.scene()).set_gravity({0, 0});

        GameObject& fx = staged(w.scene(), "fx");
        GameObject& blood_obj = w.make("blood_0_ps", &fx);
        blood_obj.set_local_position({0, 0, 5});
        blood = &blood_obj.add<ParticleSystem>();
        GameObject& block_obj = w.make("block_0_ps", &fx);
        block_obj.set_local_position({0, 0, -3});
        sparks = &block_obj.add<ParticleSystem>();
        GameObject& total = w.make("total", &fx);
        slow = &total.add<Slow_Mo>();
        slow->t = slow->y = 1;
        slow->slow_mo_b = true;  // rates 0: the target stays where an impact puts it
        GameObject& audio_obj = w.make("body_Hit_Audio", &fx);
        source = &audio_obj.add<AudioSource>();
        Body_Hit_Audio& audio = audio_obj.add<Body_Hit_Audio>();
        audio.audio_Source = source;
        audio.body_Hit_Audio = {"hit_0"};
        audio.body_Break_Audio = {"break_0"};
        audio.body_Block_Audio = {"block_0"};
        root = &fx;

        fig = &w.make("fig", &fx);
        stats = &fig->add<Stats>();
        Ignore_Coll& rig = fig->add<Ignore_Coll>();
        head = &soft_part(w, "head", fig, {0, 0});
        torso = &soft_part(w, "torso (0)", fig, {0, -1.5f});
        leg = &soft_part(w, "leg", fig, {0, -3});
        decoy = &soft_part(w, "decoy", fig, {0, 2.5f});
        spurt = &w.make("spurt", head);
        spurt->set_active(false);
        HingeJoint2D& neck = torso->add<HingeJoint2D>();
        neck.anchor = {0, 0.75f};
        HingeJoint2D& hip = leg->add<HingeJoint2D>();
        hip.anchor = {0, 0.75f};
        Conn_Obj& head_link = head->add<Conn_Obj>();
        head_link.conn_Obj = torso;
        head_link.ps_Obj = spurt;
        leg->add<Conn_Obj>().conn_Obj = torso;  // no spurt object: the flash still comes
        stats->hp = 1000;
        stats->blood_Color = kBlood;
        stats->headObj = head;
        stats->Ignore_Coll_ = &rig;

        shield = &w.make("shield", &fx);
        shield->set_layer(8);
        shield->set_tag("block");
        shield->set_local_position({0, 6, 0});
        body(*shield, RigidBody2D::Dynamic);
        box(*shield);

        holder = &w.make("arm", &fx);
        holder->set_local_position({-10, 0, 0});
        holder_rb = &body(*holder, RigidBody2D::Kinematic);
        weapon_obj = &w.make("weapon", holder);
        if (box_weapon) {
            box(*weapon_obj, {0.5f, 0.5f});
        } else {
            Collider2D& c = weapon_obj->add<Collider2D>();
            c.shape = Collider2D::Circle;
            c.radius = 0.25f;
        }
        weapon = &weapon_obj->add<Weapon>();
        weapon->damage = damage;
        probe = &weapon_obj->add<Probe>();
    }
    void start() {
        // Set up after construction so tests can change values first.
        HingeJoint2D& neck = *torso->get<HingeJoint2D>();
        neck.connected_body = head->get<RigidBody2D>();
        leg->get<HingeJoint2D>()->connected_body = torso->get<RigidBody2D>();
        root->set_active(true);
        w.frames(1, kStep);
    }
    // Drives the weapon from just left of `target` at `speed` (rising at `rise`) until its
    // collider begins a contact with it (or a few steps pass), then takes the holder out of the
    // way. True on contact; `struck_at_hit` keeps the target's velocity at that moment.
    bool strike(GameObject& target, float speed, float rise = 0) {
        for (GameObject* part : {head, torso, leg, decoy, shield}) {
            part->get<RigidBody2D>()->set_velocity({0, 0});
            part->get<RigidBody2D>()->set_angular_velocity(0);
        }
        const Vec2 at = target.position().xy();
        holder->set_position({at.x - 0.8f, at.y, 0});  // a 0.05 gap to the target's left side
        holder_rb->set_velocity({speed, rise});
        const std::size_t before = probe->begins.size();
        bool hit = false;
        for (int i = 0; i < 6 && !hit; ++i) {
            w.frames(1, kStep);
            for (std::size_t k = before; k < probe->begins.size(); ++k) hit |= probe->begins[k].other == &target;
        }
        struck_at_hit = target.get<RigidBody2D>() ? target.get<RigidBody2D>()->velocity() : Vec2{};
        holder_rb->set_velocity({0, 0});
        holder->set_position({-10, 0, 0});
        w.frames(1, kStep);  // the contact ends away from the figure; the pushes act in this step
        return hit;
    }
    Vec2 struck_at_hit;
    const Probe::Seen& last_contact() const { return probe->begins.back(); }
    int flashes_on(GameObject& part) const { return static_cast<int>(part.get_all<Body_Hit_Color>().size()); }
};

}  // namespace

TEST(Weapon, SoftHitTakesSpeedTimesDamageAndThreeTimesOnTheHead) {
    struct Case {
        const char* name;
        const char* part;
        float speed, damage;
        float hp_loss;
        int drops;   // blood particles per contact point; -1 = no impact at all
        float rise;  // vertical part of the holder's velocity; `speed` is |vx| + |vy|
    };
    const std::vector<Case> cases{
        {"head", "head", 25.9f, 1.9f, 3 * 25.9f * 1.9f, 25, 0},
        {"torso", "torso (0)", 25.9f, 1.9f, 25.9f * 1.9f, 25, 0},
        {"just above 10", "head", 10.5f, 1, 31.5f, 10, 0},
        {"damage 0 still bleeds and sounds", "torso (0)", 20, 0, 0, 20, 0},
        {"exactly 10 resolves nothing", "head", 10, 1, 0, -1, 0},
        {"diagonal: 7 across and 7 down is 14, not its length 9.9", "torso (0)", 14, 1, 14, 14, -7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Arena a(c.damage);
        a.start();
        GameObject& part = *a.fig->child(c.part);
        ASSERT_TRUE(a.strike(part, c.speed - std::fabs(c.rise), c.rise));
        const bool impact = c.drops >= 0;
        EXPECT_NEAR(a.stats->hp, 1000 - c.hp_loss, 1e-3f);
        EXPECT_EQ(a.weapon->coll_Obj.get(), &part);
        EXPECT_FLOAT_EQ(a.weapon->hit_Speed, c.speed);
        EXPECT_EQ(a.weapon->close_b, impact);
        EXPECT_EQ(a.weapon->recoil_b, impact);
        EXPECT_EQ(plays_of(a.w, "hit_0", 0.3f), impact ? 1 : 0);
        EXPECT_EQ(a.flashes_on(part), impact ? 1 : 0);
        const int points = a.last_contact().points;
        ASSERT_GE(points, 1);
        EXPECT_EQ(a.blood->plays, impact ? points : 0);
        if (!impact) continue;
        EXPECT_FLOAT_EQ(a.weapon->hit_Damage, c.speed * c.damage);
        EXPECT_EQ(a.blood->burst_count, c.drops);
        EXPECT_FLOAT_EQ(a.blood->start_speed_multiplier, c.speed);
        const Vec3 at = a.blood->object().position();
        EXPECT_NEAR(at.x, a.last_contact().last_point.x, 1e-5f);
        EXPECT_NEAR(at.y, a.last_contact().last_point.y, 1e-5f);
        EXPECT_FLOAT_EQ(at.z, 5);  // the emitter keeps its own depth
        ASSERT_NE(part.get<Body_Hit_Color>(), nullptr);
        EXPECT_EQ(part.get<Body_Hit_Color>()->blood_Color, kBlood);
        EXPECT_EQ(a.sparks->plays, 0);
    }
}

TEST(Weapon, TheHitSoundTellsAHitThePlayerDealtFromOneTaken) {
    // Whose weapon and whose part: the struck figure, the holder's own figure (the holder part
    // carries its Stats, as a figure's root carries it above its hands) or a caught item's holder.
    enum class Player { None, Struck, Holder, ItemHolder, HolderWithoutClips };
    struct Case {
        const char* name;
        Player player;
        const char* clip;
    };
    const Case cases[] = {
        {"no player named: the plain hit", Player::None, "hit_0"},
        {"the player is struck: taken", Player::Struck, "hit_taken_0"},
        {"the player's own weapon: dealt", Player::Holder, "hit_dealt_0"},
        {"a weapon the player caught: dealt", Player::ItemHolder, "hit_dealt_0"},
        {"no dealt clips: the plain hit stands in", Player::HolderWithoutClips, "hit_0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Arena a;
        Body_Hit_Audio& audio = *a.w.scene().find_path("fx/body_Hit_Audio")->get<Body_Hit_Audio>();
        audio.body_Hit_Dealt_Audio = {"hit_dealt_0"};
        audio.body_Hit_Taken_Audio = {"hit_taken_0"};
        Stats* player = nullptr;
        switch (c.player) {
            case Player::None:
                break;
            case Player::Struck:
                player = a.stats;
                break;
            case Player::Holder:
            case Player::HolderWithoutClips:
                player = &a.holder->add<Stats>();
                break;
            case Player::ItemHolder: {
                GameObject& me = a.w.make("me", a.root);
                player = &me.add<Stats>();
                player->hp = 100;
                Item& item = a.holder->add<Item>();
                item.rbs = {a.holder_rb};
                item.Stats_ = player;
                break;
            }
        }
        if (c.player == Player::HolderWithoutClips) audio.body_Hit_Dealt_Audio.clear();
        if (player && player != a.stats) player->hp = 100;
        audio.player_Stats = player;
        a.start();
        ASSERT_TRUE(a.strike(*a.torso, 20));
        EXPECT_EQ(plays_of(a.w, c.clip, 0.3f), 1);
        for (const char* other : {"hit_0", "hit_dealt_0", "hit_taken_0"}) {
            if (std::string(other) == c.clip) continue;
            EXPECT_EQ(plays_of(a.w, other), 0) << other;
        }
    }
}

TEST(Weapon, SoftHitPushesTheStruckPart) {
    // The kinematic holder alone drags a free part along at its own speed; the recoil force adds
    // recoil * 300 over one step on top (mass 5: +1.2 x speed).
    struct Case {
        float speed;
        bool pushed;
    };
    for (const Case c : {Case{10, false}, Case{20, true}}) {
        SCOPED_TRACE(c.speed);
        Arena a;
        a.start();
        a.holder->set_position({-0.8f, 2.5f, 0});
        a.holder_rb->set_velocity({c.speed, 0});
        a.w.frames(3, kStep);
        ASSERT_FALSE(a.probe->begins.empty());
        const float vx = a.decoy->get<RigidBody2D>()->velocity().x;
        if (c.pushed)
            EXPECT_GT(vx, 1.8f * c.speed);
        else
            EXPECT_LT(vx, 1.2f * c.speed);
    }
}

TEST(Weapon, ImpactPushesBothSidesAlongTheHoldersVelocity) {
    // A dynamic holder (mass 5, like the parts) so that its recoil shows. Both forces act over the
    // step after the contact, in which the holder is taken out of the way: each side's velocity
    // then changes by force x step / mass, the force being the holder's velocity at the hit times
    // the side's factor.
    struct Case {
        const char* name;
        bool block;
        float struck_factor, holder_factor;
    };
    for (const Case c : {Case{"soft hit", false, 300, -250}, Case{"block", true, 100, -300}}) {
        SCOPED_TRACE(c.name);
        Arena a;
        a.holder_rb->body_type = RigidBody2D::Dynamic;
        a.start();
        GameObject& target = c.block ? *a.shield : *a.decoy;
        ASSERT_TRUE(a.strike(target, 40));
        const Vec2 recoil = a.weapon->recoil_Dir;
        ASSERT_GT(a.weapon->hit_Speed, 10);  // the holder shares its momentum with the target
        ASSERT_GT(recoil.x, 5);
        const Vec2 struck = target.get<RigidBody2D>()->velocity() - a.struck_at_hit;
        EXPECT_NEAR(struck.x, recoil.x * c.struck_factor * kStep / 5, 0.01f * recoil.x);
        EXPECT_NEAR(a.holder_rb->velocity().x, recoil.x * c.holder_factor * kStep / 5, 0.01f * recoil.x);
        EXPECT_NEAR(struck.y, recoil.y * c.struck_factor * kStep / 5, 0.01f * recoil.x);
    }
}

TEST(Weapon, BlockThrowsSparksAndPlaysABlockClipPerContactPoint) {
    struct Case {
        float speed, damage;
        int sparks;
    };
    for (const Case c : {Case{25.9f, 1.9f, 25}, Case{12, 3.7f, 36}, Case{12, 0.5f, 0}}) {
        SCOPED_TRACE(testing::Message() << c.speed << " x " << c.damage);
        Arena a(c.damage, /*box_weapon=*/true);
        a.start();
        ASSERT_TRUE(a.strike(*a.shield, c.speed));
        const int points = a.last_contact().points;
        EXPECT_EQ(points, 2);  // flat face on flat face
        EXPECT_TRUE(a.weapon->close_b);
        EXPECT_FALSE(a.weapon->recoil_b);
        EXPECT_EQ(a.sparks->plays, points);
        EXPECT_EQ(a.sparks->burst_count, c.sparks);
        EXPECT_FLOAT_EQ(a.sparks->start_speed_multiplier, c.speed * 3);
        EXPECT_EQ(plays_of(a.w, "block_0", 0.45f), points);
        const Vec3 at = a.sparks->object().position();
        EXPECT_NEAR(at.x, a.last_contact().last_point.x, 1e-5f);
        EXPECT_NEAR(at.y, a.last_contact().last_point.y, 1e-5f);
        EXPECT_FLOAT_EQ(at.z, -3);
        EXPECT_EQ(a.blood->plays, 0);
        EXPECT_EQ(plays_of(a.w, "hit_0"), 0);
        EXPECT_FLOAT_EQ(a.stats->hp, 1000);
        EXPECT_GT(a.shield->get<RigidBody2D>()->velocity().x, 0);
    }
}

TEST(Weapon, FastImpactsSetTheSlowMotionTarget) {
    struct Case {
        const char* name;
        bool block;
        float speed;
        bool enabled;
        float y;
    };
    const std::vector<Case> cases{
        {"block at 46", true, 46, true, 46 / -29.0f + 1}, {"soft hit at 46", false, 46, true, 46 / -29.0f + 1},
        {"soft hit at 58", false, 58, true, -1},          {"exactly 45", true, 45, true, 1},
        {"slow motion off", false, 46, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Arena a;
        a.slow->slow_mo_b = c.enabled;
        a.start();
        ASSERT_TRUE(a.strike(c.block ? *a.shield : *a.torso, c.speed));
        EXPECT_NEAR(a.slow->y, c.y, 1e-5f);
    }
}

TEST(Weapon, ImpactLocksTheWeaponForOneSecondOfGameTime) {
    // A soft hit and a block both lock the weapon; each must also re-arm it a second later.
    struct Case {
        const char* name;
        bool block;
        float hp_after;  // the head takes three times the damage; a block takes none
    };
    for (const Case c : {Case{"after a soft hit", false, 1000 - 60}, Case{"after a block", true, 1000}}) {
        SCOPED_TRACE(c.name);
        Arena a;
        a.start();
        GameObject& first = c.block ? *a.shield : *a.head;
        ASSERT_TRUE(a.strike(first, 20));
        const double hit_at = a.w.scene().game_time();
        const float hp = a.stats->hp;
        EXPECT_NEAR(hp, c.hp_after, 1e-3f);

        a.w.frames(20, kStep);
        ASSERT_TRUE(a.strike(*a.torso, 20));  // within the second: ignored entirely
        EXPECT_FLOAT_EQ(a.stats->hp, hp);
        EXPECT_EQ(a.weapon->coll_Obj.get(), &first);
        EXPECT_EQ(a.flashes_on(*a.torso), 0);
        EXPECT_TRUE(a.weapon->close_b);
        EXPECT_EQ(a.weapon->recoil_b, !c.block);

        for (int i = 0; a.w.scene().game_time() < hit_at + 0.84 && i < 1000; ++i) a.w.frames(1, kStep);
        ASSERT_TRUE(a.strike(*a.decoy, 20));  // late in the second: still ignored
        EXPECT_FLOAT_EQ(a.stats->hp, hp);
        EXPECT_EQ(a.weapon->coll_Obj.get(), &first);
        EXPECT_EQ(a.flashes_on(*a.decoy), 0);
        EXPECT_TRUE(a.weapon->close_b);

        for (int i = 0; a.w.scene().game_time() < hit_at + 1.02 && i < 1000; ++i) a.w.frames(1, kStep);
        EXPECT_FALSE(a.weapon->close_b);
        EXPECT_FALSE(a.weapon->recoil_b);
        ASSERT_TRUE(a.strike(*a.torso, 20));
        EXPECT_NEAR(a.stats->hp, hp - 20, 1e-3f) << "the weapon did not re-arm";
        EXPECT_EQ(a.weapon->coll_Obj.get(), a.torso);
    }
}

TEST(Weapon, ContactFilterIgnoresOtherLayersAndWeapons) {
    struct Case {
        const char* name;
        std::string target_name;
        int layer;
        std::string tag;
        bool accepted;
        bool impact;
    };
    const std::vector<Case> cases{
        {"soft part", "decoy", 8, "soft", true, true},
        {"another weapon", "weapon", 8, "soft", false, false},
        {"layer 0", "decoy", 0, "soft", false, false},
        {"untagged on layer 8", "decoy", 8, "", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Arena a;
        a.decoy->set_name(c.target_name);
        a.decoy->set_layer(c.layer);
        a.decoy->set_tag(c.tag);
        a.start();
        ASSERT_TRUE(a.strike(*a.decoy, 20));
        EXPECT_EQ(a.weapon->coll_Obj.get(), c.accepted ? a.decoy : nullptr);
        EXPECT_EQ(a.weapon->close_b, c.impact);
        EXPECT_NEAR(a.stats->hp, c.impact ? 980 : 1000, 1e-3f);
        EXPECT_EQ(a.blood->plays > 0, c.impact);
    }
}

TEST(Weapon, FastHitOnADeadFigureSeversThePartShortlyAfter) {
    struct Case {
        const char* name;
        const char* part;
        float hp, speed;
        bool severs;
    };
    const std::vector<Case> cases{
        {"head at 31", "head", 10, 31, true},
        {"head at exactly 30", "head", 10, 30, false},
        {"leg at 31", "leg", 10, 31, true},
        {"leg left at exactly 0", "leg", 31, 31, true},
        {"alive after the hit", "leg", 1000, 40, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Arena a;
        a.stats->hp = c.hp;
        a.start();
        GameObject& part = *a.fig->child(c.part);
        const bool head = std::string(c.part) == "head";
        HingeJoint2D& joint = head ? *a.torso->get<HingeJoint2D>() : *part.get<HingeJoint2D>();
        ASSERT_TRUE(a.strike(part, c.speed));
        a.w.frames(3, kStep);
        EXPECT_EQ(joint.is_enabled(), !c.severs);
        EXPECT_EQ(plays_of(a.w, "break_0", 0.75f), c.severs ? 1 : 0);
        EXPECT_EQ(count_logged(a.w, "head"), c.severs && head ? 1 : 0);
        EXPECT_EQ(a.flashes_on(*a.torso), c.severs ? 1 : 0);
        EXPECT_EQ(a.weapon->conn_Obj.get(), c.severs ? a.torso : nullptr);
        EXPECT_EQ(a.spurt->active_self(), c.severs && head);
        if (c.severs) {
            const Body_Hit_Color* flash = a.torso->get<Body_Hit_Color>();
            ASSERT_NE(flash, nullptr);
            EXPECT_EQ(flash->blood_Color, kBlood);
        }
    }
}

TEST(Weapon, SecondFastHitOnASeveredHeadFlashesAgainWithoutABreakSound) {
    Arena a;
    a.stats->hp = 10;
    a.start();
    ASSERT_TRUE(a.strike(*a.head, 31));
    a.w.frames(3, kStep);
    ASSERT_FALSE(a.torso->get<HingeJoint2D>()->is_enabled());
    const float hp = a.stats->hp;
    a.w.seconds(1.2f, kStep);  // lock over; the first flash on the torso is gone (hp ratio 0)
    ASSERT_EQ(a.flashes_on(*a.torso), 0);

    ASSERT_TRUE(a.strike(*a.head, 31));
    a.w.frames(3, kStep);
    EXPECT_NEAR(a.stats->hp, hp - 93, 1e-3f);
    EXPECT_EQ(plays_of(a.w, "hit_0"), 2);    // every soft hit sounds, dead or alive
    EXPECT_EQ(plays_of(a.w, "break_0"), 1);  // the joint was already off
    EXPECT_EQ(count_logged(a.w, "head"), 2);
    EXPECT_EQ(a.flashes_on(*a.torso), 1);
}

TEST(Weapon, MissingPiecesStopTheImpactWhereTheyAreNeeded) {
    Arena a;
    // A soft pad without its own body, riding on a carrier body, and a soft crate with no figure
    // root above it.
    GameObject& carrier = a.w.make("carrier", a.root);
    carrier.set_local_position({0, 10, 0});
    body(carrier, RigidBody2D::Dynamic);
    GameObject& pad = a.w.make("pad", &carrier);
    pad.set_layer(8);
    pad.set_tag("soft");
    box(pad);
    pad.add<SpriteRenderer>();
    GameObject& holder_of_crate = a.w.make("shelf", a.root);
    GameObject& crate = soft_part(a.w, "crate", &holder_of_crate, {0, 14});
    a.start();

    ASSERT_TRUE(a.strike(pad, 46));
    EXPECT_TRUE(a.weapon->close_b);  // lock and slow motion came before the body was needed
    EXPECT_TRUE(a.weapon->recoil_b);
    EXPECT_NEAR(a.slow->y, 46 / -29.0f + 1, 1e-5f);
    EXPECT_EQ(a.blood->plays, 0);
    EXPECT_EQ(a.flashes_on(pad), 0);
    EXPECT_EQ(plays_of(a.w, "hit_0"), 0);

    a.w.seconds(1.1f, kStep);
    ASSERT_TRUE(a.strike(crate, 20));
    EXPECT_GT(a.blood->plays, 0);  // blood, forces and the flash come before the figure's Stats
    EXPECT_EQ(a.flashes_on(crate), 1);
    EXPECT_EQ(plays_of(a.w, "hit_0"), 0);
    EXPECT_FLOAT_EQ(a.stats->hp, 1000);
}

TEST(Weapon, ParticleCountsTruncateTowardZeroAndWrapAtSixteenBits) {
    struct Case {
        float value;
        std::int32_t truncated;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Case c : {Case{25.9f, 25}, Case{-3.7f, -3}, Case{0.99f, 0}, Case{1e20f, INT32_MAX},
                         Case{-1e20f, INT32_MIN}, Case{nan, 0}}) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Weapon::truncate_count(c.value), c.truncated);
    }
    EXPECT_EQ(Weapon::burst_count(25), 25);
    EXPECT_EQ(Weapon::burst_count(35000), -30536);
    EXPECT_EQ(Weapon::burst_count(65536 + 7), 7);
    EXPECT_EQ(Weapon::burst_count(-1), -1);
    EXPECT_EQ(Weapon::burst_count(std::int64_t{INT32_MAX} * INT32_MAX), 1);
}

TEST(Weapon, MassChengeSetsTheWeaponsOwnBodyToHalfAUnit) {
    TestWorld w;
    GameObject& o = staged(w.scene(), "weapon");
    body(o, RigidBody2D::Dynamic, 3);
    box(o);
    Weapon& weapon = o.add<Weapon>();
    o.set_active(true);
    weapon.Mass_Chenge();
    EXPECT_FLOAT_EQ(o.get<RigidBody2D>()->get_mass(), 0.5f);
}
