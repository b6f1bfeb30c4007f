// Turns a contact between a weapon and a struck object on layer 8 into the combat result: a
// block (sparks, block sound) or a soft hit (blood, flash, damage by speed, hit sound, severing
// of a dead figure's part), both pushing the two sides apart and locking the weapon for 1 s.
#pragma once

#include "combat/body_hit_audio.hpp"
#include "combat/slow_mo.hpp"
#include "platform/core/math.hpp"
#include "platform/core/runtime.hpp"
#include "platform/services/physics.hpp"
#include "platform/services/rendering.hpp"

namespace ragbrawl {

class Weapon : public Component {
public:
    static constexpr const char* kTypeName = "Weapon";

    float damage = 0;
    bool close_b = false;   // lock: every contact is ignored while set
    bool recoil_b = false;  // set by a soft hit for 1 s
    ObjRef coll_Obj;        // struck by the last accepted contact
    ObjRef blood_0_ps_Obj;
    ObjRef block_0_ps_Obj;
    Ref<Body_Hit_Audio> Body_Hit_Audio_;
    Ref<RigidBody2D> parent_Rigi;  // the holder: the weapon object's parent body
    float hit_Damage = 0;
    float velo_X = 0;
    float velo_Y = 0;
    float hit_Speed = 0;  // Manhattan speed of the holder at the impact
    Vec2 recoil_Dir;
    Ref<ParticleSystem> blood_Ps;
    Ref<ParticleSystem> block_Ps;
    Ref<Slow_Mo> slow_Mo;
    ObjRef conn_Obj;  // the part across the joint of the last severed part

    template <class V>
    void describe(V& v) {
        v.field("damage", damage);
        v.field("close_b", close_b);
        v.field("recoil_b", recoil_b);
        v.field("coll_Obj", coll_Obj);
        v.field("blood_0_ps_Obj", blood_0_ps_Obj);
        v.field("block_0_ps_Obj", block_0_ps_Obj);
        v.field("Body_Hit_Audio", Body_Hit_Audio_);
        v.field("parent_Rigi", parent_Rigi);
        v.field("hit_Damage", hit_Damage);
        v.field("velo_X", velo_X);
        v.field("velo_Y", velo_Y);
        v.field("hit_Speed", hit_Speed);
        v.field("recoil_Dir", recoil_Dir);
        v.field("blood_Ps", blood_Ps);
        v.field("block_Ps", block_Ps);
        v.field("slow_Mo", slow_Mo);
        v.field("conn_Obj", conn_Obj);
        v.step("Close_Off", &Weapon::Close_Off);
        v.step("Recoil_Off", &Weapon::Recoil_Off);
        v.step("Head_Off", &Weapon::Head_Off);
        v.step("Limb_Off", &Weapon::Limb_Off);
        v.step("Mass_Chenge", &Weapon::Mass_Chenge);
    }

    void on_start() override;
    void on_contact_begin(const Contact2D& contact) override;

    // Sets the mass of the rigid body on the weapon object itself to 0.5.
    void Mass_Chenge();

    // Particle count of a burst: `value` truncated toward zero to an integer, as a 16-bit signed
    // count (wrapping). Out-of-range floats are clamped into the 32-bit range first and NaN reads
    // as 0, where a plain cast would be undefined.
    static std::int32_t truncate_count(float value);
    static std::int16_t burst_count(std::int64_t count) {
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint64_t>(count) & 0xFFFFu));
    }

private:
    void Close_Off();
    void Recoil_Off();
    void Head_Off();
    void Limb_Off();

    void resolve_block(const Contact2D& contact);
    void resolve_soft(const Contact2D& contact);
    // Puts a new hit flash on `part` in the blood colour of its figure.
    void flash(GameObject& part);
    void play(float volume, const AudioClipList Body_Hit_Audio::*list);
    // The figure whose weapon this is: the nearest figure above it, or the holder of the loose
    // item it belongs to; null when nobody holds it.
    const Stats* holder_figure() const;
};

}  // namespace ragbrawl
