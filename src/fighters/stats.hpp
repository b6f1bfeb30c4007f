// A figure's vitals on its figure root: hit points and stamina with their capacities, the
// per-frame stamina clamp, death (once) and falling out of the arena, and the balance push that
// bot ground sensors call.
#pragma once

#include <vector>

#include "fighters/ignore_coll.hpp"
#include "platform/core/runtime.hpp"
#include "platform/services/audio.hpp"
#include "platform/services/physics.hpp"

namespace ragbrawl {

class Stats : public Component {
public:
    static constexpr const char* kTypeName = "Stats";
    // A figure whose head (a pilot's lead body) is below this has fallen out of the arena.
    static constexpr float kFallOutY = -20;
    // Stamina a balance push refills per second, the player's twin push too.
    static constexpr float kBalanceRefillPerSecond = 10;

    float hp = 0;
    float hpFull = 0;
    float stamina = 0;
    float stamina_Full = 0;
    ObjRef headObj;
    Color blood_Color;
    bool b_dead = false;   // carried by scene data; nothing reads it
    bool close_b = false;  // death latch
    Ref<Ignore_Coll> Ignore_Coll_;
    Ref<AudioSource> audio_Source;
    AudioClipList dead_Audio;
    std::vector<ObjRef> objs;  // element 0: the lead body
    float balance_f = 0;

    template <class V>
    void describe(V& v) {
        v.field("hp", hp);
        v.field("hpFull", hpFull);
        v.field("stamina", stamina);
        v.field("stamina_Full", stamina_Full);
        v.field("headObj", headObj);
        v.field("blood_Color", blood_Color);
        v.field("b_dead", b_dead);
        v.field("close_b", close_b);
        v.field("Ignore_Coll", Ignore_Coll_);
        v.field("audio_Source", audio_Source);
        v.field("dead_Audio", dead_Audio);
        v.field("objs", objs);
        v.field("balance_f", balance_f);
        v.step("Death", &Stats::Death);
    }

    void on_start() override;
    void on_frame() override;

    // Every hit goes through here. The death it causes is found by the per-frame checks (this
    // one's, the pilots', the HUD's), each at its own time, never inside the hit.
    void take_damage(float amount) { hp -= amount; }
    // A figure is dead once its hit points are down to 0.
    bool dead() const { return hp <= 0; }

    // Lifts the lead body straight up at balance_f * multiplier and refills stamina by 10 per
    // second; nothing while the figure has no hit points left.
    void Stay_Balance(float multiplier);
    // One clip of the list, uniformly at random, on audio_Source; nothing for an empty list.
    void PlayRandomAudio(const AudioClipList& clips);

private:
    // Run by the per-frame check only, once (close_b latches before it).
    void Death();
};

// The rigid body of a pilot's lead body (element 0 of `objs`); throws MissingReference naming
// `owner` when the list is empty, the object is gone or it has no rigid body.
RigidBody2D& lead_body_of(const std::vector<ObjRef>& objs, const char* owner);
// The Stats of the figure a body part belongs to, on the part's parent (the figure root); throws
// MissingReference when there is no parent or it has no Stats.
Stats& figure_stats(const GameObject& part);

}  // namespace ragbrawl
