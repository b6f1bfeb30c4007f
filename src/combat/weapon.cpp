/*
 * Resolves weapon contacts in two stages. A contact is filtered and measured first, then handed to
 * the block or soft path by the struck object's tag; both paths take the `close_b` lock and
 * schedule its release. A soft hit may also schedule a severing step, which runs after the contact
 * has returned and finds its target through `coll_Obj`. Emitters, slow motion and sound are scene
 * objects looked up by name, so `on_start` must run before the first contact.
 */
#include "combat/weapon.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "combat/body_hit_color.hpp"
#include "fighters/conn_obj.hpp"
#include "fighters/stats.hpp"
#include "pickups/item.hpp"

namespace ragbrawl {

namespace {

constexpr int kStrikeLayer = 8;
constexpr float kMinImpactSpeed = 10;  // strictly above resolves an impact
constexpr float kSeverSpeed = 30;      // strictly above severs a dead figure's part
constexpr float kLockSeconds = 1;
constexpr float kSeverDelay = 0.05f;

constexpr float kBlockPushStruck = 100;
constexpr float kBlockPushHolder = -300;
constexpr float kSoftPushStruck = 300;
constexpr float kSoftPushHolder = -250;
constexpr float kBlockSparkSpeedFactor = 3;

constexpr float kHitVolume = 0.3f;
constexpr float kBreakVolume = 0.75f;
constexpr float kBlockVolume = 0.45f;

GameObject& find_named(Scene& scene, const char* name) {
    if (GameObject* o = scene.find(name)) return *o;
    throw MissingReference(std::string("scene object named \"") + name + "\"");
}

// Moves an emitter to a contact point (keeping its depth) and fires one burst of `count`.
void burst_at(GameObject& emitter_obj, ParticleSystem& emitter, Vec2 point, float speed_multiplier,
              std::int16_t count) {
    emitter_obj.set_position({point.x, point.y, emitter_obj.position().z});
    emitter.start_speed_multiplier = speed_multiplier;
    emitter.set_single_burst(count);
    emitter.play();
}

}  // namespace

std::int32_t Weapon::truncate_count(float value) {
    // NaN must leave here: it would fail both range tests below and reach the cast.
    if (std::isnan(value)) return 0;
    constexpr double kLo = std::numeric_limits<std::int32_t>::min();
    constexpr double kHi = std::numeric_limits<std::int32_t>::max();
    const double v = static_cast<double>(value);
    if (v <= kLo) return std::numeric_limits<std::int32_t>::min();
    if (v >= kHi) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(v);  // truncates toward zero
}

void Weapon::on_start() {
    GameObject* holder = object().parent();
    if (!holder) throw MissingReference("parent of weapon '" + object().path() + "' (the holder body)");
    parent_Rigi = holder->get<RigidBody2D>();

    blood_0_ps_Obj = &find_named(scene(), "blood_0_ps");
    blood_Ps = blood_0_ps_Obj->get<ParticleSystem>();
    block_0_ps_Obj = &find_named(scene(), "block_0_ps");
    block_Ps = block_0_ps_Obj->get<ParticleSystem>();
    slow_Mo = find_named(scene(), "total").get<Slow_Mo>();
    Body_Hit_Audio_ = find_named(scene(), "body_Hit_Audio").get<Body_Hit_Audio>();
}

void Weapon::on_contact_begin(const Contact2D& contact) {
    GameObject* other = contact.other;
    if (!other || other->layer() != kStrikeLayer || other->name() == "weapon" || close_b) return;

    // Stored before the tag and speed tests, so a contact that resolves to nothing still replaces
    // it. While `close_b` is set the filter above keeps it unchanged, which the delayed severing
    // steps rely on.
    coll_Obj = other;
    const Vec2 v = parent_Rigi->velocity();
    velo_X = std::fabs(v.x);
    velo_Y = std::fabs(v.y);
    // Absolute parts make direction irrelevant: (6, -5) gives 11 and can resolve, (6, -4) gives
    // exactly 10 and does not.
    hit_Speed = velo_X + velo_Y;

    if (other->compare_tag("block") && hit_Speed > kMinImpactSpeed)
        resolve_block(contact);
    else if (other->compare_tag("soft") && hit_Speed > kMinImpactSpeed)
        resolve_soft(contact);
}

void Weapon::resolve_block(const Contact2D& contact) {
    close_b = true;
    invoke(&Weapon::Close_Off, kLockSeconds);

    // Reads the velocity again to get its signs back, since the pushes need a direction and the
    // contact handler kept absolute values.
    const Vec2 v = parent_Rigi->velocity();
    velo_X = v.x;
    velo_Y = v.y;
    recoil_Dir = {velo_X, velo_Y};

    coll_Obj->require<RigidBody2D>().add_force(recoil_Dir * kBlockPushStruck);
    parent_Rigi->add_force(recoil_Dir * kBlockPushHolder);

    slow_Mo->Slow_Mo_Go(hit_Speed);

    // Each factor is truncated before multiplying, in 64 bits so the product cannot overflow:
    // speed 25.7 and damage 3.5 give 25 * 3 = 75 sparks.
    const std::int64_t sparks =
        static_cast<std::int64_t>(truncate_count(hit_Speed)) * static_cast<std::int64_t>(truncate_count(damage));
    for (int i = 0; i < contact.point_count; ++i) {
        burst_at(*block_0_ps_Obj, *block_Ps, contact.points[static_cast<std::size_t>(i)],
                 hit_Speed * kBlockSparkSpeedFactor, burst_count(sparks));
        // Sits inside the loop, so a contact with two points asks for two block sounds.
        play(kBlockVolume, &Body_Hit_Audio::body_Block_Audio);
    }
}

void Weapon::resolve_soft(const Contact2D& contact) {
    close_b = true;
    invoke(&Weapon::Close_Off, kLockSeconds);
    recoil_b = true;
    invoke(&Weapon::Recoil_Off, kLockSeconds);

    const Vec2 v = parent_Rigi->velocity();
    velo_X = v.x;
    velo_Y = v.y;
    recoil_Dir = {velo_X, velo_Y};

    slow_Mo->Slow_Mo_Go(hit_Speed);

    if (recoil_b) {
        coll_Obj->require<RigidBody2D>().add_force(recoil_Dir * kSoftPushStruck);
        parent_Rigi->add_force(recoil_Dir * kSoftPushHolder);
    }

    const std::int16_t drops = burst_count(truncate_count(hit_Speed));
    for (int i = 0; i < contact.point_count; ++i)
        burst_at(*blood_0_ps_Obj, *blood_Ps, contact.points[static_cast<std::size_t>(i)], hit_Speed, drops);

    GameObject& part = *coll_Obj;
    flash(part);

    Stats& stats = figure_stats(part);
    // A head hit is charged in two calls: speed 20 with damage 2 takes 40, then 80, so 120 in all,
    // while `hit_Damage` stays 40.
    hit_Damage = hit_Speed * damage;
    stats.take_damage(hit_Damage);
    const bool head = part.name() == "head";
    if (head) stats.take_damage(2 * hit_Damage);

    Body_Hit_Audio& audio = *Body_Hit_Audio_;
    audio.audio_Source->set_volume(kHitVolume);
    audio.PlayRandomAudio(audio.hit_clips(&stats, holder_figure()));

    // Tested after the damage, so the blow that kills can also sever. The 0.05 s delay ends well
    // inside the 1 s lock, so `coll_Obj` still names this part when the step runs.
    if (stats.dead() && hit_Speed > kSeverSpeed) invoke(head ? &Weapon::Head_Off : &Weapon::Limb_Off, kSeverDelay);
}

const Stats* Weapon::holder_figure() const {
    // A figure's own weapon sits under one of its parts; a caught one under a loose item, whose
    // Item names the figure holding it.
    for (const GameObject* o = object().parent(); o; o = o->parent()) {
        // Stats is tried before Item on each ancestor, and the first of either ends the walk, so
        // an item with no holder gives null without looking higher.
        if (const Stats* s = o->get<Stats>()) return s;
        if (const Item* item = o->get<Item>()) return item->Stats_.get();
    }
    return nullptr;
}

void Weapon::flash(GameObject& part) {
    Body_Hit_Color& hit_color = part.add<Body_Hit_Color>();
    // The colour comes from Stats on the part's direct parent, so a part passed here must sit
    // right below its figure root.
    hit_color.blood_Color = figure_stats(part).blood_Color;
}

void Weapon::play(float volume, const AudioClipList Body_Hit_Audio::*list) {
    Body_Hit_Audio& audio = *Body_Hit_Audio_;
    audio.audio_Source->set_volume(volume);
    audio.PlayRandomAudio(audio.*list);
}

void Weapon::Close_Off() { close_b = false; }

void Weapon::Recoil_Off() { recoil_b = false; }

// The neck joint belongs to the torso, a sibling of the head, so it is found through the parent; a
// limb carries its own joint.
void Weapon::Head_Off() {
    GameObject& head = *coll_Obj;
    log(head.name());

    GameObject* root = head.parent();
    GameObject* torso = root ? root->child("torso (0)") : nullptr;
    if (!torso) throw MissingReference("\"torso (0)\" beside '" + head.path() + "'");
    HingeJoint2D& neck = torso->require<HingeJoint2D>();
    // An already disabled joint stays silent, so striking a severed head again does not repeat the
    // break sound.
    if (neck.is_enabled()) play(kBreakVolume, &Body_Hit_Audio::body_Break_Audio);
    neck.set_enabled(false);

    const Conn_Obj* link = head.get<Conn_Obj>();
    // Both references are needed here before anything flashes; `Limb_Off` flashes with `conn_Obj`
    // alone and treats the effect as optional.
    if (link && link->ps_Obj.get() && link->conn_Obj.get()) {
        conn_Obj = link->conn_Obj;
        flash(*conn_Obj);
        link->ps_Obj->set_active(true);
    }
}

void Weapon::Limb_Off() {
    GameObject& limb = *coll_Obj;
    HingeJoint2D& joint = limb.require<HingeJoint2D>();
    if (joint.is_enabled()) play(kBreakVolume, &Body_Hit_Audio::body_Break_Audio);
    joint.set_enabled(false);

    const Conn_Obj* link = limb.get<Conn_Obj>();
    if (link && link->conn_Obj.get()) {
        conn_Obj = link->conn_Obj;
        flash(*conn_Obj);
        if (GameObject* ps = link->ps_Obj.get()) ps->set_active(true);
    }
}

void Weapon::Mass_Chenge() { object().require<RigidBody2D>().set_mass(0.5f); }

}  // namespace ragbrawl
